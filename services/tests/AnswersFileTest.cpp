#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/tests/IniFileTestSupport.h"
#include "platform/TestMachine.h"
#include "services/AnswersFile.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> sectionsAndPrinters(IniFile& answers) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < answers.GetSectionCount(); ++i) names.push_back(answers.GetSectionAt(i)->GetName());
    for (const auto& [name, value] : IniPairs(answers.GetSection(AnswersFile::kPrintersSection))) names.push_back(name);
    return names;
}

}  // namespace

// Read, written and read again, an answers file keeps its sections and its printers, in either
// encoding. A second section whose name differs by a control character stays a section of its
// own; a printer's name stays itself whatever its value, and where a UTF-16 file cannot hold it
// as it is (a NUL, a byte the code page lacks) the file is written as ANSI, names encoded.
TEST(AnswersFileTest, SectionsAndPrintersComeBackAsTheyWere) {
    plat::TestMachine tm;
    const struct {
        std::string printer;
        bool staysWide;
    } cases[] = {
        {"B\xFCro Drucker", true},
        {"Office", true},
        {"[Lab] Colour Laser", false},
        {"#3 Laser", false},
        {"a\0b"s, false},
        {"\x81x", false},
        {"LC\x01\x1E\"[Lab] Colour Laser\"", true},
    };
    const std::string text =
        "[Printers]\r\nOffice=2\r\nLC\x01\x1E\"[Lab] Colour Laser\"=3\r\x10[Drivers\r\n"
        "[\x0Fprinters]\r\n\" Lab Colour\"=2\r\n";
    for (const auto& c : cases) {
        for (const bool wide : {false, true}) {
            SCOPED_TRACE(::testing::PrintToString(c.printer) + (wide ? " UTF-16" : " ANSI"));
            tm.writeFile("C:\\in.isf", wide ? utf16File(text) : text);
            IniFile answers;
            ASSERT_TRUE(AnswersFile::read(answers, "C:\\in.isf"));
            answers.SetValue(AnswersFile::kPrintersSection, c.printer, "2");
            ASSERT_TRUE(AnswersFile::write(answers, "C:\\out.isf"));
            EXPECT_EQ(tm.readFile("C:\\out.isf").starts_with("\xFF\xFE"), wide && c.staysWide);
            IniFile again;
            ASSERT_TRUE(AnswersFile::read(again, "C:\\out.isf"));
            EXPECT_EQ(sectionsAndPrinters(again), sectionsAndPrinters(answers));
            EXPECT_EQ(answers.GetSectionCount(), 2u);
        }
    }
}
