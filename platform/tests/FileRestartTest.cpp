/*
 * Runs batch files, command lines and simulated restarts on TestMachine profiles and judges them
 * by the files left on the host disk, the text printed and the exit codes. Commands reach the
 * interpreter directly, through createProcess, or through a RunOnce entry carried out by
 * restartMachine. NT and 9x profiles are tested apart because they differ in command syntax and in
 * where delayed file moves are stored. Paths are given in Windows form, and tm.host() turns them
 * into host paths for the std::filesystem checks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/CommandInterpreter.h"
#include "platform/Environment.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Process.h"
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
    // In a batch file "%%" stands for one percent sign, so the rmdir reaches "100% sure". An unset
    // variable expands to nothing here, unlike in expandEnvironmentStrings, which keeps the
    // reference: "%1 and %UNSET%%OS%" becomes "gone and Windows_NT".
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
    // The last rmdir has no /s, so it succeeds only if every earlier line, the read-only delete
    // included, has emptied the folder.
    EXPECT_FALSE(fs::exists(tm.host("C:\\app")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\Temp\\q.bat"))) << "the batch deleted itself";

    // A file that stays in use: the loop is cut short instead of running for ever.
    tm.writeFile("C:\\app\\busy.dll", "b");
    // With the lock in place del fails on each pass and the file still exists, so the goto would
    // repeat without end. The run has to stop by itself and return 1.
    plat::setFileLock("C:\\app\\busy.dll", 32);
    tm.writeFile("C:\\Temp\\loop.bat", ":Repeat0\r\ndel \"C:\\app\\busy.dll\"\r\nif exist \"C:\\app\\busy.dll\" goto :Repeat0\r\n");
    EXPECT_EQ(plat::runBatchFile("C:\\Temp\\loop.bat", {}, nullptr), 1);

    output.clear();
    // The folder name holds a space, so the path has to be kept as one argument. A jump to an
    // unknown label ends the batch, so the echo after it prints nothing.
    tm.writeFile("C:\\Temp\\x y\\b.bat", "goto nowhere\r\necho skipped\r\n");
    EXPECT_EQ(plat::runCommandInterpreter({"/c", "C:\\Temp\\x y\\b.bat"}, &output), 1);
    EXPECT_EQ(output, "The system cannot find the batch label specified - nowhere\r\n");
    output.clear();
    // Deleting a file that does not exist prints a message but still returns 0, whereas an unknown
    // command returns 9009.
    EXPECT_EQ(plat::runCommandInterpreter({"/C", "del", "C:\\none.txt"}, &output), 0);
    EXPECT_EQ(output, "Could Not Find C:\\none.txt\r\n");
    EXPECT_EQ(plat::runCommandInterpreter({"/C", "format", "C:"}, &output), 9009);

    // The answer comes from the last extension and ignores folder and case: "cmd" counts even
    // without one, but "cmd.exe.bat" is a batch file.
    EXPECT_TRUE(plat::isCommandInterpreter("C:\\WINDOWS\\COMMAND.COM"));
    EXPECT_TRUE(plat::isCommandInterpreter("cmd"));
    EXPECT_FALSE(plat::isCommandInterpreter("C:\\cmd.exe.bat"));
}

// Windows starts a batch file named by another spelling ("x.bat\\.", "x.bat/.", "y.cmd. ")
// through the interpreter with the whole command line, and the NT interpreter runs the
// commands chained on that line ("&", "&&", "||"; not inside quotes nor after "^").
TEST(CommandInterpreter, ABatchFileStartsThroughTheInterpreterWhichRunsTheLinesChainedCommands) {
    TestMachine tm("xp");
    for (const char* batch : {"C:\\t\\x.bat", "C:\\t\\y.cmd"})
        tm.writeFile(batch, "@echo off\r\ndel \"C:\\t\\ran-%1.txt\"\r\n");
    // Each spelling ends in dots, spaces or separators that Windows drops, so all of them lead to
    // x.bat or y.cmd.
    for (const char* program : {"C:\\t\\x.bat\\.", "C:\\t\\x.bat\\.\\.", "C:\\t\\x.bat/.", "C:\\t\\Y.CMD. "}) {
        SCOPED_TRACE(program);
        tm.writeFile("C:\\t\\ran-a.txt", "x");
        tm.writeFile("C:\\victim.txt", "v");
        plat::Process process;
        // "a" becomes %1, so the batch deletes ran-a.txt. The part after "&" is a command of its
        // own and deletes victim.txt.
        ASSERT_TRUE(plat::createProcess(std::string("\"") + program + "\" a & del C:\\victim.txt", {}, process));
        std::uint32_t code = 9;
        // The files may be checked only once the process has ended.
        ASSERT_TRUE(plat::waitProcess(process, 0xFFFFFFFFu, code));
        EXPECT_FALSE(fs::exists(tm.host("C:\\t\\ran-a.txt")));
        EXPECT_FALSE(fs::exists(tm.host("C:\\victim.txt")));
    }

    for (const char* file : {"C:\\t\\1.txt", "C:\\t\\R&D.txt", "C:\\t\\2.txt", "C:\\t\\3.txt", "C:\\t\\4.txt"})
        tm.writeFile(file, "x");
    std::string output;
    // The second "&" is inside quotes and belongs to the name R&D.txt, so this line holds two
    // commands, not three.
    plat::runCommandInterpreter({"/C", "del C:\\t\\1.txt & del \"C:\\t\\R&D.txt\""}, &output);
    // rd fails because the folder is not there, so "&&" skips 2.txt and "||" goes on to delete
    // 3.txt.
    plat::runCommandInterpreter({"/C", "rd C:\\t\\none && del C:\\t\\2.txt || del C:\\t\\3.txt"}, &output);
    // "^&" yields a plain ampersand, so the first echo prints the del command as text and 4.txt
    // survives.
    plat::runCommandInterpreter({"/C", "echo a ^& del C:\\t\\4.txt & echo b"}, &output);
    // Output is appended from call to call, so this string joins what all three lines printed. The
    // first printed nothing.
    EXPECT_EQ(output, "The system cannot find the file specified.\r\na & del C:\\t\\4.txt\r\nb\r\n");
    for (const char* gone : {"C:\\t\\1.txt", "C:\\t\\R&D.txt", "C:\\t\\3.txt"}) EXPECT_FALSE(fs::exists(tm.host(gone))) << gone;
    for (const char* kept : {"C:\\t\\2.txt", "C:\\t\\4.txt"}) EXPECT_TRUE(fs::exists(tm.host(kept))) << kept;
}

// On the 9x family the interpreter is command.com: no setlocal, no chaining, no NT switches;
// an unknown command prints "Bad command or file name" and the batch goes on.
TEST(CommandInterpreter, OnTheNineXFamilyItIsCommandCom) {
    TestMachine tm("98");
    for (const char* file : {"C:\\app\\a.txt", "C:\\app\\b.txt", "C:\\app\\tree\\ro.txt", "C:\\app\\ro.txt"})
        tm.writeFile(file, "x");
    for (const char* readOnly : {"C:\\app\\tree\\ro.txt", "C:\\app\\ro.txt"})
        ASSERT_TRUE(plat::setFileAttributes(readOnly, plat::kAttrReadOnly));
    tm.writeFile("C:\\WINDOWS\\TEMP\\q.bat",
                 "@echo off\r\nsetlocal DisableDelayedExpansion\r\ndel /f \"C:\\app\\a.txt\"\r\n"
                 "rd /s /q \"C:\\app\\tree\"\r\ncd /d C:\\app\r\nendlocal\r\ndel \"C:\\app\\b.txt\"\r\n"
                 "deltree /y \"C:\\app\\ro.txt\"\r\n");
    std::string output;
    plat::runCommandInterpreter({"/C", "C:\\WINDOWS\\TEMP\\q.bat"}, &output);
    // One message for each refused line, in order: setlocal, del /f, rd /s, cd /d and endlocal.
    // The switch is reported in capitals. The plain del and the deltree print nothing and do their
    // work, and deltree removes ro.txt although it is read-only.
    EXPECT_EQ(output,
              "Bad command or file name\r\nInvalid switch - /F\r\nInvalid switch - /S\r\nInvalid switch - /D\r\n"
              "Bad command or file name\r\n");
    for (const char* kept : {"C:\\app\\a.txt", "C:\\app\\tree\\ro.txt"}) EXPECT_TRUE(fs::exists(tm.host(kept))) << kept;
    for (const char* gone : {"C:\\app\\b.txt", "C:\\app\\ro.txt"}) EXPECT_FALSE(fs::exists(tm.host(gone))) << gone;

    output.clear();
    // Without chaining, everything after echo is its text, ampersand included.
    plat::runCommandInterpreter({"/C", "echo a & echo b"}, &output);
    EXPECT_EQ(output, "a & echo b\r\n");
    plat::runCommandInterpreter({"/C", "deltree", "/y", "C:\\app"}, &output);
    EXPECT_FALSE(fs::exists(tm.host("C:\\app")));
}

TEST(Restart, CarriesOutDelayedMovesAndRunOnceEntries) {
    TestMachine tm("xp");
    tm.writeFile("C:\\app\\a.dll", "old");
    tm.writeFile("C:\\app\\tmp1.tmp", "new");
    tm.writeFile("C:\\app\\gone.dll", "g");
    fs::create_directories(tm.host("C:\\app\\empty"));
    fs::create_directories(tm.host("C:\\app\\folder"));
    // The target is in use, so it cannot be replaced now. The move has to wait until the restart
    // has ended the lock.
    plat::setFileLock("C:\\app\\a.dll", 33, false);
    ASSERT_TRUE(plat::moveFileDelayed("C:\\app\\tmp1.tmp", "C:\\app\\a.dll"));
    // An empty target asks for deletion. The next entry shows that this also works for an empty
    // folder written with a trailing backslash.
    ASSERT_TRUE(plat::moveFileDelayed("C:\\app\\gone.dll", ""));
    ASSERT_TRUE(plat::moveFileDelayed("C:\\app\\empty\\", ""));
    // The batch deletes itself in its last line, when nothing more has to be read from it.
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
    // A RunOnce value is removed when it is carried out, or the batch would be started again at
    // the next restart.
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(tm.machine().setting("restart_requested"), "0");
    EXPECT_EQ(tm.machine().journalEntries("restart").size(), 1u);
    // Asserted before the indexing below. The first report line belongs to the move that was
    // queued first, so the queue order is kept.
    ASSERT_GE(report.size(), 4u);
    EXPECT_EQ(report[0], "move C:\\app\\tmp1.tmp to C:\\app\\a.dll");
}

TEST(Restart, NineXRunsTheRenameLinesOfWininit) {
    TestMachine tm("98");
    tm.writeFile("C:\\app\\a.dll", "old");
    tm.writeFile("C:\\app\\tmp1.tmp", "new");
    tm.writeFile("C:\\app\\x.dll", "x");
    tm.writeFile("C:\\app\\y.dll", "y");
    // In [rename] the left side is the new name and the right side the existing file, and NUL on
    // the left deletes. Both deletions use the key NUL, so the section has to be run line by line:
    // a lookup by key would find just one and leave x.dll or y.dll behind.
    tm.writeFile("C:\\WINDOWS\\wininit.ini",
                 "[other]\r\nNUL=C:\\app\\a.dll\r\n[rename]\r\nNUL=C:\\app\\x.dll\r\nNUL=C:\\app\\y.dll\r\n"
                 "C:\\app\\a.dll=C:\\app\\tmp1.tmp\r\n");
    ASSERT_TRUE(plat::restartMachine());
    EXPECT_EQ(tm.readFile("C:\\app\\a.dll"), "new");
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\x.dll")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\y.dll")));
    // The list ends up as wininit.bak, so the next restart has no lines to repeat.
    EXPECT_FALSE(fs::exists(tm.host("C:\\WINDOWS\\wininit.ini")));
    EXPECT_TRUE(fs::exists(tm.host("C:\\WINDOWS\\wininit.bak")));

    TestMachine nt("xp");  // NT never reads wininit.ini
    nt.writeFile("C:\\app\\x.dll", "x");
    nt.writeFile("C:\\WINDOWS\\wininit.ini", "[rename]\r\nNUL=C:\\app\\x.dll\r\n");
    // The machine made last is the current one, so this restarts nt although tm is still in scope.
    ASSERT_TRUE(plat::restartMachine());
    EXPECT_TRUE(fs::exists(nt.host("C:\\app\\x.dll")));
}
