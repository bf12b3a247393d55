// The host's PrintTestPage with an image: the page is drawn and lands in the machine's print
// sink on the paper of the user's locale; a printer that cannot print is logged.
#include <gtest/gtest.h>
#include <wx/image.h>

#include "platform/Spooler.h"
#include "script/tests/ScriptTestSupport.h"

namespace {

using scripttest::RecordingExtension;
using scripttest::ScriptTest;
using Lines = std::vector<std::string>;

class PrintTestPageCommandTest : public ScriptTest {
protected:
    PrintTestPageCommandTest() {
        extension_.answer = -1;
        EXPECT_TRUE(loadScript("[ScriptVersion]\r\nVersion=0.1\r\n", &extension_));
        EXPECT_TRUE(plat::seedPrinter({.name = "Printer1"}));
        wxImage image(40, 30);
        image.SetRGB(wxRect(0, 0, 40, 30), 0, 0, 255);
        EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(machine_.host("C:\\img.bmp").string()), wxBITMAP_TYPE_BMP));
    }

    void run(const std::string& line) {
        ScriptControl::pendingCommands().push_back(line);
        ScriptControl::RunScript(nullptr);
    }
    Lines printed() {
        Lines texts;
        for (const auto& [kind, text] : machine_.machine().journalEntries("print")) texts.push_back(text);
        return texts;
    }

    RecordingExtension extension_;
};

}  // namespace

TEST_F(PrintTestPageCommandTest, PrintsOnThePaperOfTheUsersLocaleAndLeavesThePrinterTheDefault) {
    ASSERT_TRUE(machine_.machine().setSetting("locale_name", "es-MX"));
    run("PrintTestPage,Printer1,C:\\img.bmp");
    ASSERT_TRUE(machine_.machine().setSetting("locale_name", "de-DE"));
    run("PrintTestPage,Printer1,C:\\img.bmp");
    EXPECT_EQ(printed(), (Lines{"Printer1\tPrinter1\tLetter\t-3", "Printer1\tPrinter1\tA4\t-3"}));
    std::string defaultPrinter;
    ASSERT_TRUE(plat::getDefaultPrinter(defaultPrinter));
    EXPECT_EQ(defaultPrinter, "Printer1");
    EXPECT_TRUE(logLines().empty());

    run("PrintTestPage,Nobody,C:\\img.bmp");
    EXPECT_EQ(printed().size(), 2u);
    EXPECT_EQ(logLines(),
              (Lines{"SetDefaultPrinter: the spooler did not make 'Nobody' the default printer, error 1801",
                     "MachinePrinter::Print: printer Nobody did not take the document, error 1801",
                     "ScriptControl::RunScript:PrintImageTestPage: Printer not setup properly"}));
}

// A page is drawn at the printer's resolution: printing is the event's work, and the event
// stops printing once its budget is spent.
TEST_F(PrintTestPageCommandTest, PagesPrintedAreTheEventsWork) {
    ScriptControl::setWorkLimit(ScriptControl::kPrintedDocumentWork);
    for (int i = 0; i < 5; ++i) ScriptControl::pendingCommands().push_back("PrintTestPage,Printer1,C:\\img.bmp");
    ScriptControl::RunScript(nullptr);
    EXPECT_EQ(printed().size(), 1u);
    EXPECT_EQ(logLines(), Lines{"ScriptControl: Script stopped: the work of one event went beyond " +
                                std::to_string(ScriptControl::kPrintedDocumentWork) + " steps."});
}
