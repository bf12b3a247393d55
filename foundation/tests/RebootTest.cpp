#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/FileOp.h"
#include "foundation/RebootReplace.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "foundation/tests/FileOpTestSupport.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Restart.h"
#include "platform/TestMachine.h"

namespace fs = std::filesystem;
using plat::TestMachine;

namespace {

CStdString batchPath() {
    PathObject batch = SystemPath(SystemPath::kTemp);
    batch.setFileName("unsttmp0.bat");
    return batch.getFullPath();
}

}  // namespace

TEST(Reboot, DelayedMoveWhereTheSystemHasOne) {
    TestMachine tm("xp");
    MachineLog log(tm);
    setRebootRequired(false);
    const std::size_t lines = getWininitList().size();  // the list lives as long as the process
    EXPECT_FALSE(FileOp::replaceOnReboot("", nullptr));
    EXPECT_FALSE(isRebootRequired());
    tm.writeFile("C:\\app\\a.dll", "a");
    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\app\\a.dll", nullptr));
    EXPECT_TRUE(isRebootRequired());
    EXPECT_EQ(log.text(),
              "Attempting to move C:\\app\\a.dll to NULL on reboot.\r\n"
              "! Reboot Required: To replace locked file. Inside FileOp::replaceOnReboot; MoveFileEx call.\r\n");
    const auto moves = plat::pendingMoves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].source, "C:\\app\\a.dll");
    EXPECT_EQ(moves[0].target, "");
    EXPECT_EQ(getWininitList().size(), lines);
}

TEST(Reboot, NineXUsesWininitLinesAndTheRunOnceBatchFile) {
    TestMachine tm("98");
    MachineLog log(tm);
    setRebootRequired(false);
    tm.writeFile("C:\\app\\a.dll", "old");
    tm.writeFile("C:\\app\\x.dll", "x");
    tm.writeFile("C:\\app\\y.dll", "y");
    tm.writeFile("C:\\WINDOWS\\wininit.ini", "[rename]\r\nNUL=C:\\before.txt\r\n[other]\r\nkey=value\r\n");
    for (const char* f : {"C:\\app\\one", "C:\\app\\model del", "C:\\app\\100% sure"})
        fs::create_directories(tm.host(f));
    const std::size_t lines = getWininitList().size();  // the list lives as long as the process

    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\app\\x.dll", nullptr));
    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\app\\y.dll", nullptr));
    ASSERT_TRUE(FileOp::replaceOnReboot("c:\\APP\\X.DLL", nullptr));  // the same line in other letters
    ASSERT_TRUE(FileOp::CopyOnReboot(PathObject("C:\\app\\x.dll"), PathObject("C:\\app\\new.dll"), 0));
    EXPECT_TRUE(isRebootRequired());
    EXPECT_TRUE(
        log.has("! Reboot Required: To replace file on reboot. Inside FileOp::replaceOnReboot; wininit.ini "
                "change.\r\n"));
    ASSERT_EQ(getWininitList().size(), lines + 3);
    EXPECT_EQ(getWininitList()[lines], "NUL=C:\\app\\x.dll");
    EXPECT_EQ(getWininitList()[lines + 2], "C:\\app\\new.dll=C:\\app\\tmp1.tmp");  // a target not there yet, as given
    // Appended raw: both NUL lines stay, the other section is untouched.
    EXPECT_EQ(tm.readFile("C:\\WINDOWS\\wininit.ini"),
              "[rename]\r\nNUL=C:\\before.txt\r\nNUL=C:\\app\\x.dll\r\nNUL=C:\\app\\y.dll\r\n"
              "C:\\app\\new.dll=C:\\app\\tmp1.tmp\r\n[other]\r\nkey=value\r\n");

    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\app\\one\\", nullptr));
    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\app\\model del\\", nullptr));
    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\app\\100% sure\\", nullptr));
    const CStdString batch = batchPath();
    // The folder line holding "del" is kept; only the self-delete line moves to the end.
    // command.com has no "setlocal": the batch holds only lines it knows.
    EXPECT_EQ(tm.readFile(batch), "@echo off\r\nC:\r\ncd \"" + PathObject(batch).getFolder() +
                                      "\"\r\nrmdir \"C:\\app\\one\"\r\nrmdir \"C:\\app\\model del\"\r\n"
                                      "rmdir \"C:\\app\\100%% sure\"\r\ndel \"" +
                                      batch + "\"\r\n");
    Registry registry;
    EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "QenTmpDelBat"),
              "C:\\WINDOWS\\command.com /C \"" + batch + "\"");

    // The next start carries it all out, without an error line from the interpreter.
    std::vector<std::string> report;
    ASSERT_TRUE(plat::restartMachine(&report));
    for (const auto& line : report) EXPECT_EQ(line.find("Bad command"), std::string::npos) << line;
    EXPECT_TRUE(std::any_of(report.begin(), report.end(),
                            [](const std::string& line) { return line.rfind("RunOnce QenTmpDelBat: ", 0) == 0; }));
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\x.dll")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\y.dll")));
    EXPECT_EQ(tm.readFile("C:\\app\\new.dll"), "x");
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\one")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\model del")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\100% sure")));
    EXPECT_FALSE(fs::exists(tm.host(batch)));
    EXPECT_EQ(registry.ReadString("HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "QenTmpDelBat"), "");
}

// What the next start runs names only full paths of what the removal itself would take.
TEST(Reboot, TheRestartsListsHoldOnlyFullPathsOfWhatMayGo) {
    TestMachine tm("98");
    MachineLog log(tm);
    setRebootRequired(false);
    fs::create_directories(tm.host("C:\\app\\sub"));
    ASSERT_TRUE(plat::setCurrentDirectory("C:\\app\\sub"));
    for (const char* path : {"..\\..\\WINDOWS\\", "C:\\app\\..\\WINDOWS\\", "C:\\WINDOWS\\SYSTEM\\",
                             "C:\\app\\y\" \"C:\\WINDOWS\\SYSTEM\\*.*", "C:\\WINDOWS\\SYSTEM\\*.exe",
                             "C:\\app\\a\r\nNUL=C:\\WINDOWS\\SYSTEM\\KERNEL32.DLL", "..\\a.dll"}) {
        EXPECT_FALSE(FileOp::replaceOnReboot(path, nullptr)) << path;
    }
    tm.writeFile("C:\\app\\new.dll", "n");
    EXPECT_FALSE(FileOp::replaceOnReboot("C:\\app\\new.dll", "C:\\WINDOWS\\SYSTEM\\*.dll"));
    plat::setCurrentDirectory("C:\\");
    EXPECT_FALSE(isRebootRequired());
    EXPECT_FALSE(fs::exists(tm.host(batchPath())));
    EXPECT_FALSE(fs::exists(tm.host("C:\\WINDOWS\\wininit.ini")));
    EXPECT_TRUE(
        log.has("addToRebootBatFile: left out of the batch file: ..\\..\\WINDOWS (not a full path with a "
                "drive)\r\n"));
}

TEST(Reboot, NothingScheduledMeansNoRestart) {
    TestMachine tm("me");
    MachineLog log(tm);
    setRebootRequired(false);
    tm.writeFile("C:\\WINDOWS\\wininit.ini", "[rename]\r\n");
    plat::setFileAttributes("C:\\WINDOWS\\wininit.ini", plat::kAttrReadOnly);
    tm.writeFile("C:\\app\\z.dll", "z");
    const std::size_t lines = getWininitList().size();
    EXPECT_FALSE(FileOp::replaceOnReboot("C:\\app\\z.dll", nullptr));
    EXPECT_FALSE(isRebootRequired());
    EXPECT_EQ(getWininitList().size(), lines);
    EXPECT_TRUE(log.has("addToWininitList: file C:\\WINDOWS\\wininit.ini could not be saved!\r\n"));

    plat::createDirectory(batchPath());  // a folder where the batch file should go
    fs::create_directories(tm.host("C:\\app\\dir"));
    EXPECT_FALSE(FileOp::replaceOnReboot("C:\\app\\dir\\", nullptr));
    EXPECT_FALSE(isRebootRequired());
    EXPECT_TRUE(log.has("addToRebootBatFile: file " + batchPath() + " could not be saved!\r\n"));
}

TEST(Reboot, CopyOfABusyFileIsInPlaceAfterTheRestart) {
    TestMachine tm("xp");
    setRebootRequired(false);
    tm.writeFile("C:\\src\\a.dll", "new");
    tm.writeFile("C:\\app\\a.dll", "old");
    tm.writeFile("C:\\app\\b.dll", "old b");
    plat::setFileLock("C:\\app\\a.dll", 33, false);
    plat::setFileLock("C:\\app\\b.dll", 33, false);
    ASSERT_TRUE(FileOp::Copy(PathObject("C:\\src\\a.dll"), PathObject("C:\\app\\a.dll"), 0));
    ASSERT_TRUE(FileOp::CopyOnReboot(PathObject("C:\\src\\a.dll"), PathObject("C:\\app\\b.dll"), 0));
    EXPECT_EQ(tm.readFile("C:\\app\\a.dll"), "old");
    EXPECT_TRUE(isRebootRequired());
    ASSERT_EQ(plat::pendingMoves().size(), 2u);
    ASSERT_TRUE(plat::restartMachine());
    EXPECT_EQ(tm.readFile("C:\\app\\a.dll"), "new");
    EXPECT_EQ(tm.readFile("C:\\app\\b.dll"), "new");
    EXPECT_EQ(plat::findFiles("C:\\app\\*.tmp").size(), 0u);
}

// A place waits once to be deleted at the next start, however it is spelt and however often it
// is asked for: its deletion keeps its turn, or goes last when something inside it was scheduled
// since (and with it the folders holding it), so that each folder goes after what it holds. A
// move onto the place in between keeps both deletions. The start deletes each once, and none
// fails.
TEST(Reboot, APlaceIsScheduledForDeletionOnce) {
    TestMachine tm("xp");
    MachineLog log(tm);
    for (const char* file : {"C:\\app\\sub\\a.dll", "C:\\app\\b.dll", "C:\\keep\\c.dll", "C:\\keep\\new.dll"})
        tm.writeFile(file, "x");
    for (const char* path : {"C:\\app\\sub\\", "C:\\app\\sub\\a.dll", "C:\\app\\", "c:\\APP\\SUB\\.\\A.DLL",
                             "C:/app/sub", "C:\\app\\b.dll", "C:\\app\\b.dll. ", "C:\\app", "C:\\keep\\c.dll"})
        ASSERT_TRUE(FileOp::replaceOnReboot(path, nullptr)) << path;
    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\keep\\new.dll", "C:\\keep\\c.dll"));
    ASSERT_TRUE(FileOp::replaceOnReboot("C:\\KEEP\\C.DLL", nullptr));
    std::vector<std::string> scheduled;
    for (const auto& move : plat::pendingMoves()) scheduled.push_back(move.source + ">" + move.target);
    EXPECT_EQ(scheduled,
              (std::vector<std::string>{"C:\\app\\sub\\a.dll>", "C:\\app\\sub>", "C:\\app\\b.dll>", "C:\\app>",
                                        "C:\\keep\\c.dll>", "C:\\keep\\new.dll>C:\\keep\\c.dll", "C:\\KEEP\\C.DLL>"}));

    std::vector<std::string> report;
    ASSERT_TRUE(plat::restartMachine(&report));
    for (const auto& line : report) EXPECT_EQ(line.find("failed"), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(tm.host("C:\\app")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\keep\\c.dll")));
}

// The same on the 9x family, in the rename lines and the batch file.
TEST(Reboot, NineXListsAPlaceForDeletionOnce) {
    TestMachine tm("98");
    MachineLog log(tm);
    tm.writeFile("C:\\app\\sub\\a.dll", "a");
    for (const char* path :
         {"C:\\app\\sub\\a.dll", "C:\\app\\", "C:\\app\\sub\\", "c:\\APP\\SUB\\.\\A.DLL", "C:/APP/", "c:\\App\\Sub\\"})
        ASSERT_TRUE(FileOp::replaceOnReboot(path, nullptr)) << path;
    EXPECT_EQ(tm.readFile("C:\\WINDOWS\\wininit.ini"), "[rename]\r\nNUL=C:\\app\\sub\\a.dll\r\n");
    const CStdString batch = batchPath();
    EXPECT_EQ(tm.readFile(batch), "@echo off\r\nC:\r\ncd \"" + PathObject(batch).getFolder() +
                                      "\"\r\nrmdir \"C:\\app\\sub\"\r\nrmdir \"C:\\app\"\r\ndel \"" + batch + "\"\r\n");
}
