/*
 * Exercises three printer builtins, which take an argument list and return a number; GetModelItem
 * also leaves text in the results map. PrintTestPage has two routes: given a printer alone it
 * starts the Windows test page, and given an image as well it makes the printer the default and
 * calls the hook set by setTestPagePrinter. The tests put recordingPrinter in that place, which
 * stores its calls in hookCalls and answers with hookAnswer. Both are globals, so the fixture
 * resets them before each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Spooler.h"
#include "services/DriversIni.h"
#include "services/PrinterFunctions.h"
#include "services/tests/ServicesTestSupport.h"

namespace {

using Arguments = std::vector<CStdString>;

void seedTestPrinter(const std::string& name) {
    // An ASSERT in a helper leaves just the helper: a printer that could not be added fails the
    // test but does not stop SetUp.
    ASSERT_TRUE(plat::seedPrinter({.name = name}));
}

std::string defaultPrinter() {
    std::string name;
    return plat::getDefaultPrinter(name) ? name : "(none)";
}

// The printout hook of these tests: records what it was asked and answers as told.
struct HookCall {
    TestPageSettings settings;
    std::string title;
    std::string image;
    std::string defaultPrinterThen;
};
std::vector<HookCall> hookCalls;
PrintOutcome hookAnswer = PrintOutcome::kPrinted;

PrintOutcome recordingPrinter(const TestPageSettings& settings, const CStdString& title,
                              const CStdString& image) {
    // Reads the default printer at the moment of the call, which lets a test tell that the change
    // was made before printing and not after.
    hookCalls.push_back({settings, title, image, defaultPrinter()});
    return hookAnswer;
}

class PrinterFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hookCalls.clear();
        hookAnswer = PrintOutcome::kPrinted;
        setTestPagePrinter(recordingPrinter);
        seedTestPrinter("Printer1");
        seedTestPrinter("Printer2");
    }
    // The hook is not tied to the fixture object, so it has to be taken out here or it would
    // outlive the test.
    void TearDown() override { setTestPagePrinter(nullptr); }

    plat::TestMachine tm_{"xp"};
    BuiltinResults results_;
};

}  // namespace

TEST_F(PrinterFunctionsTest, RegistersTheThreeBuiltinsWithoutReplacingOnesAlreadyThere) {
    BuiltinFunctionRegistry registry;
    // Placed before registration and answering 7, where the real function would reject the empty
    // argument list with -1, so the check below shows that this entry was kept.
    registry.insert({"GetModelItem", [](Arguments&, BuiltinResults&) { return 7; }});
    EXPECT_TRUE(registerPrinterFunctions(registry));
    ASSERT_EQ(registry.size(), 3u);
    Arguments none;
    EXPECT_EQ(registry.at("GetModelItem")(none, results_), 7);
    EXPECT_EQ(registry.at("SetDefaultPrinter")(none, results_), -1);
    EXPECT_EQ(registry.at("PrintTestPage")(none, results_), -1);
}

TEST_F(PrinterFunctionsTest, WrongArgumentCountsPrintNothingAndLogNothing) {
    LogLines log(tm_);
    const Arguments wrong[] = {{}, {"Printer1", "C:\\img.bmp", "c"}};
    // The loop variable is a copy because the builtins take their arguments by non-const reference
    // and the array is const.
    for (Arguments a : wrong) EXPECT_EQ(builtinPrintTestPage(a, results_), -1) << a.size();
    Arguments twoPrinters{"Printer1", "Printer2"};
    EXPECT_EQ(builtinSetDefaultPrinter(twoPrinters, results_), -1);
    Arguments oneItem{"Model"};
    EXPECT_EQ(builtinGetModelItem(oneItem, results_), -1);
    EXPECT_TRUE(hookCalls.empty());
    // Seeding adds printers without choosing a default, so this shows that the rejected call
    // changed nothing.
    EXPECT_EQ(defaultPrinter(), "(none)");
    EXPECT_TRUE(results_.empty());
    EXPECT_TRUE(log.take().empty());
}

TEST_F(PrinterFunctionsTest, TheImageTestPageUsesLetterPaperInAmericanLocalesAndLeavesThePrinterTheDefault) {
    // Letter measures 215.9 by 279.4 mm, and the whole numbers here are cut off, not rounded. The
    // other locales keep the default paper id with the A4 size of 210 by 297.
    const struct {
        const char* locale;  // the machine's form
        int paperId;
        int widthMm;
        int heightMm;
    } cases[] = {
        {"es-MX", kPaperLetter, 215, 279}, {"en-US", kPaperLetter, 215, 279}, {"fr-CA", kPaperLetter, 215, 279},
        {"de-DE", kPaperDefault, 210, 297}, {"en-GB", kPaperDefault, 210, 297}, {"fr-FR", kPaperDefault, 210, 297},
    };
    for (const auto& c : cases) {
        hookCalls.clear();
        ASSERT_TRUE(tm_.machine().setSetting("locale_name", c.locale));
        Arguments a{"Printer1", "C:\\img.bmp"};
        EXPECT_EQ(builtinPrintTestPage(a, results_), 0) << c.locale;
        ASSERT_EQ(hookCalls.size(), 1u);
        const HookCall& call = hookCalls[0];
        EXPECT_EQ(call.settings.printer, "Printer1");
        EXPECT_EQ(call.settings.quality, -3);
        EXPECT_EQ(call.settings.paperId, c.paperId) << c.locale;
        EXPECT_EQ(call.settings.paperWidthMm, c.widthMm) << c.locale;
        EXPECT_EQ(call.settings.paperHeightMm, c.heightMm) << c.locale;
        EXPECT_EQ(call.title, "Printer1");
        EXPECT_EQ(call.image, "C:\\img.bmp");
        // The printer is the default before the page prints.
        EXPECT_EQ(call.defaultPrinterThen, "Printer1");
    }
    // Case is ignored, and an underscore works as well as the hyphen of the machine's form. en_029
    // shows that a numeric region can count, and es_ES that the language alone does not decide,
    // since es-MX uses Letter.
    EXPECT_TRUE(usesLetterPaper("ES_mx"));
    EXPECT_TRUE(usesLetterPaper("en_029"));
    EXPECT_FALSE(usesLetterPaper("es_ES"));
}

TEST_F(PrinterFunctionsTest, APrinterErrorIsMinusOneACancelledJobIsNotAndTheDefaultStaysChangedEitherWay) {
    const struct {
        PrintOutcome answer;
        int result;
    } cases[] = {
        {PrintOutcome::kPrinterError, -1},
        {PrintOutcome::kCancelled, 0},
    };
    for (const auto& c : cases) {
        // Set back in each round, so that finding Printer1 as the default afterwards must come
        // from this round's call.
        ASSERT_TRUE(plat::setDefaultPrinter("Printer2"));
        hookAnswer = c.answer;
        Arguments a{"Printer1", "C:\\img.bmp"};
        EXPECT_EQ(builtinPrintTestPage(a, results_), c.result);
        EXPECT_EQ(defaultPrinter(), "Printer1");
    }
    // Without a printout nothing prints: a printer error, logged.
    setTestPagePrinter(nullptr);
    LogLines log(tm_);
    Arguments a{"Printer1", "C:\\img.bmp"};
    EXPECT_EQ(builtinPrintTestPage(a, results_), -1);
    EXPECT_EQ(log.take(), std::vector<std::string>{
                              "PrintTestPage: no printout is available to print the test page on Printer1"});
}

TEST_F(PrinterFunctionsTest, TheWindowsTestPageAndTheDefaultPrinterAnswerZeroWhateverTheSpoolerDoes) {
    LogLines log(tm_);
    Arguments unknownTestPage{"Nobody"}, unknownDefault{"Nobody"};
    EXPECT_EQ(builtinPrintTestPage(unknownTestPage, results_), 0);
    EXPECT_EQ(builtinSetDefaultPrinter(unknownDefault, results_), 0);
    // Two calls leave one line: the test page of an unknown printer logs nothing, while the
    // default printer change does. Both answered 0, so a caller cannot learn of the failure from
    // the number.
    EXPECT_EQ(log.take(), std::vector<std::string>{
                              "SetDefaultPrinter: the spooler did not make 'Nobody' the default printer, error 1801"});
    Arguments known{"Printer2"};
    EXPECT_EQ(builtinSetDefaultPrinter(known, results_), 0);
    EXPECT_EQ(defaultPrinter(), "Printer2");

    // The Windows test page of a known printer reaches the machine's print sink through the
    // system's rundll32; it runs on its own, so its page is waited for.
    Arguments testPage{"Printer1"};
    EXPECT_EQ(builtinPrintTestPage(testPage, results_), 0);
    // The deadline keeps a page that never comes from hanging the test: the loop ends and the size
    // check fails. steady_clock is not moved by changes of the system time.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (tm_.machine().journalEntries("print").empty() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto pages = tm_.machine().journalEntries("print");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].second, "Printer1\tTest Page\tdefault\t0");
    EXPECT_TRUE(hookCalls.empty());
}

TEST_F(PrinterFunctionsTest, GetModelItemListsStreamsDriverNamesAndModels) {
    tm_.writeFile("C:\\Config\\Drivers.ini",
                  "[Manufacturer]\r\n1=Acme\r\n2=Zeta\r\n\r\n"
                  "[Acme]\r\n1=Acme 100\r\n2=Acme 200\r\n\r\n"
                  "[Zeta]\r\n1=Zeta Z1\r\n\r\n"
                  "[Acme 100]\r\nStreams=PS,PCL\r\nDefaultDriver=PCL\r\nPSName=Acme 100 PS\r\nPCLName=Acme 100 PCL\r\n\r\n"
                  "[Acme 200]\r\nStreams=PCL,PS,XPS\r\nDefaultDriver=PS\r\nPSName=Acme 200 PS\r\n\r\n"
                  "[Zeta Z1]\r\nStreams=PS\r\nDefaultDriver=PS\r\nPSName=Zeta PS\r\n");
    // The catalogue is global, so entries of an earlier test have to go before this test's file is
    // read.
    DriversIni::globalFile().Clear();
    ASSERT_TRUE(DriversIni::Initialize("C:\\Config\\Drivers.ini"));
    // The default driver comes first, then the other streams. Acme 200 has three streams with PS
    // as the default, so its Driver text starts with the PS name, and the two streams without a
    // name leave the empty fields after the bars. Unknown models and items give empty text and
    // still answer 0.
    const struct {
        const char* model;
        const char* item;
        const char* text;
    } cases[] = {
        {"Acme 100", "Streams", "PCL|PS"},
        {"Acme 100", "streams", "PCL|PS"},
        {"Acme 100", "Driver", "Acme 100 PCL|Acme 100 PS"},
        // A stream without a display name has none to show.
        {"Acme 200", "Driver", "Acme 200 PS||"},
        {"all", "Model", "Acme 100|Acme 200|Zeta Z1"},
        {"Acme 100", "Model", ""},
        {"Acme 100", "Colour", ""},
        {"Unknown", "Streams", ""},
    };
    for (const auto& c : cases) {
        BuiltinResults results;
        Arguments a{c.model, c.item};
        EXPECT_EQ(builtinGetModelItem(a, results), 0);
        // The key is written in lower case here and as retrievedInfo below, and both find the
        // text, so the map ignores case.
        EXPECT_EQ(results["retrievedinfo"], c.text) << c.model << " " << c.item;
    }
    // A second call into the same results keeps the first answer.
    Arguments first{"Acme 100", "Streams"}, second{"all", "Model"};
    builtinGetModelItem(first, results_);
    // Because the map is not emptied between calls, a caller needs a fresh one for each question.
    builtinGetModelItem(second, results_);
    EXPECT_EQ(results_["retrievedInfo"], "PCL|PS");
    DriversIni::globalFile().Clear();
}
