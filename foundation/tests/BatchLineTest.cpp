// Paths from data on batch lines: only full, normalised paths of what the removal would delete
// stand there, and the lines delete exactly the names they hold when the machine's command
// interpreter runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/BatchLine.h"
#include "foundation/KeptFolders.h"
#include "foundation/tests/FileOpTestSupport.h"
#include "platform/CommandInterpreter.h"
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
