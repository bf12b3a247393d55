/*
 * Hands argument lists to the application object's ParseCommandLine and checks the state it
 * leaves: mode flags, language, base name, the answers model, the debug log's file and the
 * name=value text with its variable map. Files and the current folder are set up on the test
 * machine before the parse, because the parse itself reads the answers files and redirects the
 * log. Arguments take effect in the order given, so a later one can replace or add to what an
 * earlier one set.
 */
#include <gtest/gtest.h>

#include "app/tests/AppTestSupport.h"
#include "platform/Paths.h"
#include "services/AnswersFile.h"

namespace {

using apptest::AppTest;

class CommandLineTest : public AppTest {
protected:
    // The program name takes the place of argv[0], so the tests list only the real arguments. The
    // parse goes into the fixture's own app() object, which the test then inspects.
    void parse(std::vector<CStdString> arguments) {
        arguments.insert(arguments.begin(), "uninstaller.exe");
        EXPECT_TRUE(app().ParseCommandLine(arguments));
    }
};

TEST_F(CommandLineTest, SwitchesSetTheModeLanguageBaseNameAndInstances) {
    // Switch letters match in either case, and the last of two equal switches wins: /L:de followed
    // by /L:ja leaves "ja". Without a colon only the letter after the slash counts for M, so
    // "/mine" works like "/M".
    struct Case {
        std::vector<CStdString> arguments;
        bool silent, gui, multiple;
        const char* language;
        const char* baseName;
    } cases[] = {
        {{}, false, true, false, "", "uninstall"},
        {{"/S:anything"}, true, false, false, "", "uninstall"},
        {{"/s:"}, true, false, false, "", "uninstall"},
        {{"/S"}, false, true, false, "", "uninstall"},  // no colon: nothing
        {{"/M"}, false, true, true, "", "uninstall"},
        {{"/mine"}, false, true, true, "", "uninstall"},
        {{"/M:"}, false, true, false, "", "uninstall"},  // a colon third: a switch M, which is none
        {{"/"}, false, true, false, "", "uninstall"},
        {{"/X:y", "plain"}, false, true, false, "", "uninstall"},
        {{"/L:de", "/r:setup", "/L:ja"}, false, true, false, "ja", "setup"},
    };
    // Each case parses into an object of its own instead of app(), so a flag set by one case
    // cannot show up in the next.
    for (const auto& c : cases) {
        UninstallApp fresh;
        std::vector<CStdString> arguments = c.arguments;
        arguments.insert(arguments.begin(), "uninstaller.exe");
        fresh.ParseCommandLine(arguments);
        std::string shown;
        for (const auto& a : c.arguments) shown += a + " ";
        EXPECT_EQ(fresh.silentMode, c.silent) << shown;
        EXPECT_EQ(fresh.guiAllowed, c.gui) << shown;
        EXPECT_EQ(fresh.allowMultipleInstances, c.multiple) << shown;
        EXPECT_EQ(fresh.language, c.language) << shown;
        EXPECT_EQ(fresh.baseName, c.baseName) << shown;
        EXPECT_TRUE(fresh.answersFile.GetFileName().empty()) << shown;
        EXPECT_TRUE(fresh.nameValueText.empty()) << shown;
    }
}

TEST_F(CommandLineTest, AnswersFilesAreReadIntoOneModelAndABareNameLiesInTheProgramFolder) {
    machine_.writeFile("C:\\Program Files\\Acme\\Bin\\first.isf", "[Uninstall]\r\nTools=1\r\n");
    machine_.writeFile("C:\\Other\\second.isf", "[Uninstall]\r\nFonts=1\r\n[Extra]\r\nA=b\r\n");
    // The blanks around first.isf are dropped and the bare name is looked up beside the program,
    // in Bin. The second file adds Fonts to the section that already holds Tools, and the model
    // keeps the name of the file read last.
    parse({"/I: first.isf ", "/i:C:\\Other\\second.isf"});
    EXPECT_FALSE(app().guiAllowed);
    EXPECT_FALSE(app().silentMode);
    EXPECT_EQ(app().answersFile.GetFileName(), "C:\\Other\\second.isf");
    EXPECT_EQ(app().answersFile.GetValue("Uninstall", "Tools"), "1");
    EXPECT_EQ(app().answersFile.GetValue("Uninstall", "Fonts"), "1");
    EXPECT_EQ(app().answersFile.GetValue("Extra", "A"), "b");
}

// An answers file holds a printer's or driver's name the INI format cannot hold as it is in its
// quoted form: the model holds the name, and writes it back in that form, once.
TEST_F(CommandLineTest, PrintersAndDriversOfAnAnswersFileAreReadAsTheirNames) {
    // The same quoted entry stands under [Printers] and under [Lab]: it is decoded in the first
    // and kept as written in the second.
    const std::string text =
        "[Printers]\r\nOffice=2\r\n\"Lab%3DColour\"=2\r\n\"[Lab] Colour Laser\"=3\r\n\r\n"
        "[Drivers]\r\n\"#Jet\"=2\r\n\r\n[Lab]\r\n\"Lab%3DColour\"=2\r\n\r\n";
    machine_.writeFile("C:\\given.isf", text);
    parse({"/I:C:\\given.isf"});
    std::vector<std::string> printers;
    for (const auto& [name, value] : IniPairs(app().answersFile.GetSection("Printers"))) printers.push_back(name);
    EXPECT_EQ(printers, (std::vector<std::string>{"Office", "Lab=Colour", "[Lab] Colour Laser"}));
    EXPECT_EQ(app().answersFile.GetValue("Printers", "[Lab] Colour Laser"), "3");
    EXPECT_EQ(app().answersFile.GetValue("Drivers", "#Jet"), "2");
    // Other sections hold what they hold.
    EXPECT_EQ(app().answersFile.GetValue("Lab", "\"Lab%3DColour\""), "2");
    // Writing must give back the input byte for byte. An unquoted Lab=Colour would be split at its
    // first "=" when read again, and a name quoted twice would come back with quotes in it.
    ASSERT_TRUE(AnswersFile::write(app().answersFile, "C:\\again.isf"));
    EXPECT_EQ(machine_.readFile("C:\\again.isf"), text);
}

TEST_F(CommandLineTest, AMissingAnswersFileKeepsItsNameAndLeavesTheModelEmpty) {
    parse({"/I:C:\\nowhere\\none.isf"});
    EXPECT_EQ(app().answersFile.GetFileName(), "C:\\nowhere\\none.isf");
    EXPECT_EQ(app().answersFile.GetSectionCount(), 0u);
}

TEST_F(CommandLineTest, ABareLogNameLiesInTheCurrentFolderAndGetsTheLinesFromNowOn) {
    // This file is there to make the folder exist; its content is not used.
    machine_.writeFile("C:\\Work\\keep.txt", "");
    ASSERT_TRUE(plat::setCurrentDirectory("C:\\Work"));
    parse({"/O:run.log"});
    EXPECT_EQ(getDebugLog().getFileName(), "C:\\Work\\run.log");
    getDebugLog() << "line after" << std::endl;
    EXPECT_EQ(machine_.readFile("C:\\Work\\run.log"), "line after\r\n");
}

TEST_F(CommandLineTest, TheDebugLogIsNeverReadAsTheAnswersFile) {
    // Reading the log as answers logs a line per line it cannot parse, into the file it reads.
    machine_.writeFile("C:\\Work\\x.log", "no section here\r\n[]\r\n");
    ASSERT_TRUE(plat::setCurrentDirectory("C:\\Work"));
    // The log has to be named first, so that its path is known when /I is compared with it. The
    // comparison ignores case: c:\work\X.LOG is the file C:\Work\x.log.
    parse({"/O:x.log", "/I:c:\\work\\X.LOG"});
    EXPECT_TRUE(app().answersFile.GetFileName().empty());
    EXPECT_TRUE(app().guiAllowed);
    EXPECT_EQ(app().answersFile.GetSectionCount(), 0u);
    EXPECT_EQ(getDebugLog().getFileName(), "C:\\Work\\x.log");
    EXPECT_EQ(machine_.readFile("C:\\Work\\x.log"),
              "no section here\r\n[]\r\n"
              "UninstallApp::ParseCommandLine: ignored /I:c:\\work\\X.LOG: it names the debug log\r\n");
}

TEST_F(CommandLineTest, NameValueArgumentsBecomeVariablesAndLinesOfTheEnginesText) {
    // Arguments split at their first "=", so path keeps "C:\a=b" and "=empty" has an empty name.
    // The text keeps both Mode lines, while the map ignores case and holds the later value, which
    // leaves four variables from five arguments.
    parse({"Mode=fast", "path=C:\\a=b", "=empty", "MODE=slow", "blank="});
    EXPECT_EQ(app().nameValueText, "Mode=fast\npath=C:\\a=b\n=empty\nMODE=slow\nblank=\n");
    const VariableMap& variables = *app().variableMap;
    EXPECT_EQ(variables.size(), 4u);
    EXPECT_EQ(variables.at("mode"), "slow");
    EXPECT_EQ(variables.at("PATH"), "C:\\a=b");
    EXPECT_EQ(variables.at(""), "empty");
    EXPECT_EQ(variables.at("blank"), "");
}

TEST_F(CommandLineTest, AnArgumentWithALineBreakCannotAddLinesToTheEnginesText) {
    // A lone carriage return at the end is refused as well, not only a line feed in the middle.
    parse({"user=me\nAdmin=1", "a=1\r", "ok=yes"});
    EXPECT_EQ(app().nameValueText, "ok=yes\n");
    EXPECT_EQ(app().variableMap->count("user"), 0u);
    EXPECT_EQ(app().variableMap->count("a"), 0u);
    // Logged by name only; the value may be a secret.
    EXPECT_TRUE(logHas("UninstallApp::ParseCommandLine: ignored the argument for user: it holds a line break"));
    for (const auto& line : logLines()) EXPECT_EQ(line.find("Admin"), std::string::npos) << line;
}

}  // namespace
