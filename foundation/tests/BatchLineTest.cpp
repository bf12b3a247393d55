// Paths from data on batch lines: only full, normalised paths of what the removal would delete
// stand there, and the lines delete exactly the names they hold when the machine's command
// interpreter runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "foundation/BatchLine.h"
#include "foundation/KeptFolders.h"
#include "foundation/SystemPath.h"
#include "foundation/tests/FileOpTestSupport.h"
#include "platform/CommandInterpreter.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestMachine.h"

namespace fs = std::filesystem;

TEST(BatchLine, OnlyFullPathsOfWhatTheRemovalDeletesStandOnALine) {
    plat::TestMachine tm("xp");
    tm.writeFile("C:\\Acme\\bin\\tool.dll", "x");
    // The current folder is the product's: a relative path must not be judged from here.
    ASSERT_TRUE(plat::setCurrentDirectory("C:\\Acme\\bin"));
    const KeptFolders kept;
    struct Case {
        std::string path;
        BatchEntry kind;
        const char* refusal;  // nullptr: accepted
        const char* normal;   // the form the line holds
    };
    const Case cases[] = {
        {"C:\\Acme\\bin\\tool.dll", BatchEntry::kFile, nullptr, "C:\\Acme\\bin\\tool.dll"},
        {"c:/Acme/./x/../bin\\tool.dll", BatchEntry::kFile, nullptr, "C:\\Acme\\bin\\tool.dll"},
        {"C:\\Acme\\R&D (x86) ^ 100% !x! a|b", BatchEntry::kFile, "a name Windows refuses", nullptr},
        {"C:\\Acme\\R&D (x86) ^ 100% !x!", BatchEntry::kFolder, nullptr, "C:\\Acme\\R&D (x86) ^ 100% !x!"},
        {"C:\\Acme\\name. . ", BatchEntry::kFile, nullptr, "C:\\Acme\\name"},
        {"C:\\Acme\\bin\\y\" \"C:\\WINDOWS\\system32\\*.*", BatchEntry::kFile, "a double quote", nullptr},
        {"C:\\Acme\\bin\\y\" & format C:", BatchEntry::kFile, "a double quote", nullptr},
        {"C:\\WINDOWS\\system32\\*.exe", BatchEntry::kFile, "a wildcard", nullptr},
        {"C:\\Acme\\tool?.dll", BatchEntry::kFile, "a wildcard", nullptr},
        {"C:\\Acme\\a\nrd /s /q C:\\WINDOWS", BatchEntry::kFile, "a control character", nullptr},
        {"C:\\Acme\\a\rb", BatchEntry::kFile, "a control character", nullptr},
        {"C:\\Acme\\a\tb", BatchEntry::kFolder, "a control character", nullptr},
        {std::string("C:\\Acme\\a\x1a", 10), BatchEntry::kFile, "a control character", nullptr},
        {"C:\\Acme\\a\x7f", BatchEntry::kFile, "a control character", nullptr},
        {"..\\..\\WINDOWS", BatchEntry::kFolder, "not a full path with a drive", nullptr},
        {"tool.dll", BatchEntry::kFile, "not a full path with a drive", nullptr},
        {"\\WINDOWS", BatchEntry::kFolder, "not a full path with a drive", nullptr},
        {"C:WINDOWS", BatchEntry::kFolder, "not a full path with a drive", nullptr},
        {"\\\\?\\C:\\WINDOWS", BatchEntry::kFolder, "not a full path with a drive", nullptr},
        {"\\\\.\\C:", BatchEntry::kFile, "not a full path with a drive", nullptr},
        {"\\??\\C:\\WINDOWS", BatchEntry::kFolder, "not a full path with a drive", nullptr},
        {"\\\\server\\share\\Acme", BatchEntry::kFolder, "not a full path with a drive", nullptr},
        {"", BatchEntry::kFile, "no path", nullptr},
        {"C:\\Acme\\a<b", BatchEntry::kFile, "a name Windows refuses", nullptr},
        // Judged by the folder guard after normalisation.
        {"C:\\Acme\\..\\WINDOWS", BatchEntry::kFolder, "a folder Windows, other products or the users need", nullptr},
        {"C:\\WINDOWS\\system32\\.", BatchEntry::kFolder, "a folder Windows, other products or the users need",
         nullptr},
        {"C:\\WINDOWS", BatchEntry::kFile, "a folder Windows, other products or the users need", nullptr},
        {"C:\\..", BatchEntry::kFolder, "a drive or share root", nullptr},
        {"C:\\Acme\\bin", BatchEntry::kFile, "a folder", nullptr},
        {"C:\\Acme\\bin", BatchEntry::kFolder, nullptr, "C:\\Acme\\bin"},
        {"C:\\WINDOWS\\system32\\acme.dll", BatchEntry::kFile, nullptr, "C:\\WINDOWS\\system32\\acme.dll"},
    };
    for (const auto& c : cases) {
        std::string normal;
        const char* refusal = batchPathRefusal(c.path, c.kind, kept, normal);
        EXPECT_STREQ(refusal, c.refusal) << c.path;
        if (!c.refusal) {
            EXPECT_EQ(normal, c.normal) << c.path;
        }
    }

    MachineLog log(tm);
    EXPECT_EQ(batchLinePath("C:\\Acme\\a\nb*", BatchEntry::kFile, kept, "Who"), "");
    EXPECT_EQ(log.text(), "Who: left out of the batch file: C:\\Acme\\a?b* (a control character)\r\n");
    EXPECT_EQ(batchQuoted("C:\\100% %PATH%"), "\"C:\\100%% %%PATH%%\"");
    // The working folder is a place, not something deleted: the guard does not judge it.
    EXPECT_EQ(
        batchPreamble("C:\\WINDOWS\\Temp\\", "Who"),
        (std::vector<CStdString>{"@echo off", "setlocal DisableDelayedExpansion", "C:", "cd \"C:\\WINDOWS\\Temp\""}));
    EXPECT_TRUE(batchPreamble("WINDOWS\\Temp", "Who").empty());
    plat::setCurrentDirectory("C:\\");
}

// The lines run through the machine's interpreter, started from another folder: each deletes
// the name it holds, whatever the name's "&", "^", "(", ")", "%", "!" and blanks.
TEST(BatchLine, ALineDeletesTheNameItHoldsAndNothingElse) {
    plat::TestMachine tm("xp");
    const char* const names[] = {"C:\\Acme\\R&D (x86)\\a ^ b.dll", "C:\\Acme\\100%OS%.dll", "C:\\Acme\\%%.dll",
                                 "C:\\Acme\\!OS!.dll", "C:\\Acme\\x%1y.dll"};
    for (const char* name : names) tm.writeFile(name, "x");
    // What the names would become if the interpreter read them as variables.
    const char* const decoys[] = {"C:\\Acme\\100Windows_NT.dll", "C:\\Acme\\%.dll", "C:\\Acme\\Windows_NT.dll",
                                  "C:\\Acme\\xy.dll"};
    for (const char* decoy : decoys) tm.writeFile(decoy, "x");
    std::string text;
    for (const auto& line : batchPreamble("C:\\WINDOWS\\Temp", "Who")) text += line + "\r\n";
    for (const char* name : names) text += "del /f " + batchQuoted(name) + "\r\n";
    text += "rd /s /q " + batchQuoted("C:\\Acme\\R&D (x86)") + "\r\n";
    tm.writeFile("C:\\WINDOWS\\Temp\\t.bat", text);

    ASSERT_TRUE(plat::setCurrentDirectory("C:\\Acme"));
    std::string output;
    plat::runCommandInterpreter({"/C", "C:\\WINDOWS\\Temp\\t.bat"}, &output);
    EXPECT_EQ(output, "");
    for (const char* name : names) EXPECT_FALSE(fs::exists(tm.host(name))) << name;
    EXPECT_FALSE(fs::exists(tm.host("C:\\Acme\\R&D (x86)")));
    for (const char* decoy : decoys) EXPECT_TRUE(fs::exists(tm.host(decoy))) << decoy;
    // The batch's folder was its own.
    EXPECT_EQ(plat::currentDirectory(), "C:\\Acme");
    plat::setCurrentDirectory("C:\\");
}

// A batch program is told by the name Windows runs: quotes out, "." and ".." resolved, "/" as
// "\", trailing dots and blanks dropped. Its parameters may not hold what the interpreter
// reads as commands of its own; a whole command line is split where Windows splits it.
TEST(BatchLine, ABatchProgramIsToldByTheNameWindowsRuns) {
    plat::TestMachine tm("xp");
    for (const char* batch : {"C:\\t\\x.bat", "x.bat", "C:\\t\\x.bat\\.", "C:\\t\\x.bat\\.\\.", "C:\\t\\x.bat/.",
                              "C:\\t\\y.cmd\\.", "\"C:\\t\\x.bat\\.\"", "\"C:\\t\\x.bat\"\\.", "C:\\t\\X.BAT. . ",
                              "C:\\t\\sub\\..\\x.bat", "C:\\t\\x.bat\\..\\go.cmd", "\"C:\\R&D\\go.bat \""})
        EXPECT_TRUE(isBatchProgram(batch)) << batch;
    for (const char* other : {"C:\\t\\x.exe", "C:\\t\\x.bat\\..", "C:\\t\\x.bat\\x", "C:\\t\\x.bat.exe", "C:\\t\\bat",
                              "C:\\t\\x.batch", ""})
        EXPECT_FALSE(isBatchProgram(other)) << other;

    const std::string injected = "a & del C:\\victim.txt";
    EXPECT_TRUE(batchParametersRunCommands("\"C:\\t\\x.bat\\.\"", injected));
    EXPECT_FALSE(batchParametersRunCommands("\"C:\\t\\x.exe\"", injected));
    EXPECT_FALSE(batchParametersRunCommands("C:\\t\\x.bat\\.", "/q \"C:\\t\\a b.txt\""));
    for (const char* line : {"\"C:\\t\\x.bat\\.\" a & del C:\\victim.txt", "C:\\t\\x.bat/. a|b", "  x.cmd\\. >out",
                             "\"C:\\R&D\\x y\\go.bat\"\\. ^x"})
        EXPECT_TRUE(batchCommandLineRunsCommands(line)) << line;
    for (const char* line : {"\"C:\\R&D\\go.bat\" /q", "\"C:\\t\\x.exe\" a & b", "C:\\t\\x.bat", "", "   "})
        EXPECT_FALSE(batchCommandLineRunsCommands(line)) << line;
}

// The interpreter of each family runs the lines written for it without an error line:
// command.com (95, 98, ME) has no "setlocal" and no switches to force a delete or remove a
// tree, which its DELTREE does.
TEST(BatchLine, EachFamilysInterpreterRunsTheLinesWrittenForItWithoutAnError) {
    for (const char* os : {"xp", "2000", "95", "98", "me"}) {
        SCOPED_TRACE(os);
        plat::TestMachine tm(os);
        for (const char* file : {"C:\\Acme\\a.dll", "C:\\Acme\\ro 100%.dll", "C:\\Acme\\Tree\\sub\\x.dll"})
            tm.writeFile(file, "x");
        ASSERT_TRUE(plat::setFileAttributes("C:\\Acme\\ro 100%.dll", plat::kAttrReadOnly));
        const CStdString temp = SystemPath(SystemPath::kTemp).getFolder();
        const std::vector<CStdString> preamble = batchPreamble(temp, "Who");
        ASSERT_FALSE(preamble.empty());
        const bool nt = std::string(os) == "xp" || std::string(os) == "2000";
        EXPECT_EQ(std::count(preamble.begin(), preamble.end(), CStdString("setlocal DisableDelayedExpansion")), nt ? 1 : 0);
        std::string text;
        for (const auto& line : preamble) text += line + "\r\n";
        for (const char* file : {"C:\\Acme\\a.dll", "C:\\Acme\\ro 100%.dll"}) text += batchDeleteFileLine(file) + "\r\n";
        text += batchRemoveTreeLine("C:\\Acme\\Tree") + "\r\n";
        tm.writeFile(temp + "\\t.bat", text);
        std::string output;
        plat::runCommandInterpreter({"/C", temp + "\\t.bat"}, &output);
        EXPECT_EQ(output, "");
        EXPECT_TRUE(fs::exists(tm.host("C:\\Acme")));
        EXPECT_TRUE(fs::is_empty(tm.host("C:\\Acme"))) << text;
        plat::setCurrentDirectory("C:\\");
    }
}
