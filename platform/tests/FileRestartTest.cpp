#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/CommandInterpreter.h"
#include "platform/Environment.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Restart.h"
#include "platform/TestMachine.h"

namespace fs = std::filesystem;
using plat::TestMachine;

TEST(CommandInterpreter, RunsTheBatchFilesTheUninstallerWrites) {
    TestMachine tm("xp");
    tm.writeFile("C:\\app\\a.dll", "a");
    tm.writeFile("C:\\app\\ro.txt", "r");
    plat::setFileAttributes("C:\\app\\ro.txt", plat::kAttrReadOnly);
    fs::create_directories(tm.host("C:\\app\\100% sure"));
    fs::create_directories(tm.host("C:\\app\\sub\\deeper"));
    tm.writeFile("C:\\app\\sub\\deeper\\x.txt", "x");
    tm.writeFile("C:\\Temp\\q.bat",
                 "@echo off\r\n"
                 ":Repeat0\r\n"
                 "del \"C:\\app\\a.dll\"\r\n"
                 "if exist \"C:\\app\\a.dll\" goto :Repeat0\r\n"
                 "\r\n"
                 "del /F \"C:\\app\\ro.txt\"\r\n"
                 "rmdir \"C:\\app\\100%% sure\"\r\n"
                 "rd /s /q \"C:\\app\\sub\"\r\n"
                 "if not exist \"C:\\app\\sub\" echo %1 and %UNSET%%OS%\r\n"
                 "rmdir \"C:\\app\"\r\n"
                 "del \"%0\"\r\n"
                 "echo never reached\r\n");
    std::string output;
    EXPECT_EQ(plat::runCommandInterpreter({"/C", "C:\\Temp\\q.bat", "gone"}, &output), 0);
    EXPECT_EQ(output, "gone and Windows_NT\r\n");
    EXPECT_FALSE(fs::exists(tm.host("C:\\app")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\Temp\\q.bat"))) << "the batch deleted itself";

    // A file that stays in use: the loop is cut short instead of running for ever.
    tm.writeFile("C:\\app\\busy.dll", "b");
    plat::setFileLock("C:\\app\\busy.dll", 32);
    tm.writeFile("C:\\Temp\\loop.bat", ":Repeat0\r\ndel \"C:\\app\\busy.dll\"\r\nif exist \"C:\\app\\busy.dll\" goto :Repeat0\r\n");
    EXPECT_EQ(plat::runBatchFile("C:\\Temp\\loop.bat", {}, nullptr), 1);

    output.clear();
    tm.writeFile("C:\\Temp\\x y\\b.bat", "goto nowhere\r\necho skipped\r\n");
    EXPECT_EQ(plat::runCommandInterpreter({"/c", "C:\\Temp\\x y\\b.bat"}, &output), 1);
    EXPECT_EQ(output, "The system cannot find the batch label specified - nowhere\r\n");
    output.clear();
    EXPECT_EQ(plat::runCommandInterpreter({"/C", "del", "C:\\none.txt"}, &output), 0);
    EXPECT_EQ(output, "Could Not Find C:\\none.txt\r\n");
    EXPECT_EQ(plat::runCommandInterpreter({"/C", "format", "C:"}, &output), 9009);

    EXPECT_TRUE(plat::isCommandInterpreter("C:\\WINDOWS\\COMMAND.COM"));
    EXPECT_TRUE(plat::isCommandInterpreter("cmd"));
    EXPECT_FALSE(plat::isCommandInterpreter("C:\\cmd.exe.bat"));
}

TEST(Restart, CarriesOutDelayedMovesAndRunOnceEntries) {
    TestMachine tm("xp");
    tm.writeFile("C:\\app\\a.dll", "old");
    tm.writeFile("C:\\app\\tmp1.tmp", "new");
    tm.writeFile("C:\\app\\gone.dll", "g");
    fs::create_directories(tm.host("C:\\app\\empty"));
    fs::create_directories(tm.host("C:\\app\\folder"));
    plat::setFileLock("C:\\app\\a.dll", 33, false);
    ASSERT_TRUE(plat::moveFileDelayed("C:\\app\\tmp1.tmp", "C:\\app\\a.dll"));
    ASSERT_TRUE(plat::moveFileDelayed("C:\\app\\gone.dll", ""));
    ASSERT_TRUE(plat::moveFileDelayed("C:\\app\\empty\\", ""));
    tm.writeFile("C:\\WINDOWS\\Temp\\unsttmp0.bat",
                 "rmdir \"C:\\app\\folder\"\r\ndel \"C:\\WINDOWS\\Temp\\unsttmp0.bat\"\r\n");
    ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                   "QenTmpDelBat",
                                   "C:\\WINDOWS\\command.com /C \"C:\\WINDOWS\\Temp\\unsttmp0.bat\""));
    tm.machine().setSetting("restart_requested", "1");

    std::vector<std::string> report;
    ASSERT_TRUE(plat::restartMachine(&report));
    EXPECT_EQ(tm.readFile("C:\\app\\a.dll"), "new");
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\tmp1.tmp")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\gone.dll")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\empty")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\folder"))) << "the batch ran through the interpreter";
    EXPECT_FALSE(fs::exists(tm.host("C:\\WINDOWS\\Temp\\unsttmp0.bat")));
    EXPECT_TRUE(plat::pendingMoves().empty());
    EXPECT_TRUE(plat::fileLocks().empty());
    plat::RegKey root, key;
    ASSERT_TRUE(plat::regConnect("", plat::RegRoot::LocalMachine, root));
    ASSERT_TRUE(plat::regOpenKey(root, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", plat::kRegRead, key));
    std::vector<plat::RegValueEntry> values;
    ASSERT_TRUE(plat::regListValues(key, values));
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(tm.machine().setting("restart_requested"), "0");
    EXPECT_EQ(tm.machine().journalEntries("restart").size(), 1u);
    ASSERT_GE(report.size(), 4u);
    EXPECT_EQ(report[0], "move C:\\app\\tmp1.tmp to C:\\app\\a.dll");
}

TEST(Restart, NineXRunsTheRenameLinesOfWininit) {
    TestMachine tm("98");
    tm.writeFile("C:\\app\\a.dll", "old");
    tm.writeFile("C:\\app\\tmp1.tmp", "new");
    tm.writeFile("C:\\app\\x.dll", "x");
    tm.writeFile("C:\\app\\y.dll", "y");
    tm.writeFile("C:\\WINDOWS\\wininit.ini",
                 "[other]\r\nNUL=C:\\app\\a.dll\r\n[rename]\r\nNUL=C:\\app\\x.dll\r\nNUL=C:\\app\\y.dll\r\n"
                 "C:\\app\\a.dll=C:\\app\\tmp1.tmp\r\n");
    ASSERT_TRUE(plat::restartMachine());
    EXPECT_EQ(tm.readFile("C:\\app\\a.dll"), "new");
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\x.dll")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\y.dll")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\WINDOWS\\wininit.ini")));
    EXPECT_TRUE(fs::exists(tm.host("C:\\WINDOWS\\wininit.bak")));

    TestMachine nt("xp");  // NT never reads wininit.ini
    nt.writeFile("C:\\app\\x.dll", "x");
    nt.writeFile("C:\\WINDOWS\\wininit.ini", "[rename]\r\nNUL=C:\\app\\x.dll\r\n");
    ASSERT_TRUE(plat::restartMachine());
    EXPECT_TRUE(fs::exists(nt.host("C:\\app\\x.dll")));
}
