// Program and batch-file starts on a test machine. The programs started are copies of this
// test executable: started with LAUNCHER_CHILD_OUT in its environment it writes what it was
// given (arguments, Windows current folder, user id) to that host file and exits at once,
// before any test runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Launcher.h"
#include "foundation/tests/FileOpTestSupport.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/TestMachine.h"

namespace fs = std::filesystem;

namespace {

// The first name both turns a started copy into a child and tells it where to report. The other
// two are optional: without them the child exits with 0 and does not sleep.
const char* const kChildOut = "LAUNCHER_CHILD_OUT";
const char* const kChildExit = "LAUNCHER_CHILD_EXIT";
const char* const kChildSleep = "LAUNCHER_CHILD_SLEEP_MS";

// The child runs before main and so has no argv; the kernel's copy of the command line holds the
// arguments separated by NUL bytes.
std::vector<std::string> ownArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
}

// Runs before main: a child writes its report and ends without starting the test runner.
const bool kIsChild = [] {
    // The fixture sets this variable after static initialisation, so the test process itself has
    // already passed this check and goes on to run tests.
    const char* out = std::getenv(kChildOut);
    if (!out) return false;
    {
        // The enclosing block closes the stream, and so writes out its buffer, before the rename.
        // The _Exit below would not flush it.
        std::ofstream file(std::string(out) + ".tmp", std::ios::binary);
        auto args = ownArguments();
        // Starts at 1 to leave out the program's own path.
        for (std::size_t i = 1; i < args.size(); ++i) file << "arg=" << args[i] << "\n";
        const char* cwd = std::getenv("UNINSTALLER_CWD");
        file << "cwd=" << (cwd ? cwd : "") << "\n";
        file << "uid=" << ::getuid() << "\n";
    }
    // Sleeping before the rename makes the report appear only at the end of the child's life, so a
    // missing report means that the child is still running or was not started.
    if (const char* sleep = std::getenv(kChildSleep)) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleep)));
    // Renamed into place so a poller never reads half a report.
    std::rename((std::string(out) + ".tmp").c_str(), out);
    const char* code = std::getenv(kChildExit);
    // Ends the process without static destructors or exit handlers, as the rest of the program has
    // not been initialised yet.
    std::_Exit(code ? std::atoi(code) : 0);
}();

// Gives each test its own machine and report path, and passes the path to started programs through
// the inherited environment. A test picks the child's exit code or sleep by setting the other
// variables before the start.
class LauncherTest : public ::testing::Test {
protected:
    explicit LauncherTest(const std::string& profile = "xp") : machine_(profile) {
        report_ = machine_.root() / "child-report.txt";
        ::setenv(kChildOut, report_.c_str(), 1);
        ::unsetenv(kChildExit);
        ::unsetenv(kChildSleep);
    }
    ~LauncherTest() override {
        ::unsetenv(kChildOut);
        ::unsetenv(kChildExit);
        ::unsetenv(kChildSleep);
    }

    // Puts a copy of this executable at a Windows path of the machine.
    void install(const std::string& winPath) {
        fs::path target = machine_.host(winPath);
        fs::create_directories(target.parent_path());
        // The link is resolved first so that the hard link is made to the executable itself and
        // not to the /proc entry. Linking avoids copying the whole file; where it fails, for
        // example across file systems, a copy is made.
        const fs::path self = fs::read_symlink("/proc/self/exe");
        std::error_code ec;
        fs::create_hard_link(self, target, ec);
        if (ec) fs::copy_file(self, target, fs::copy_options::overwrite_existing);
        // Others get execute permission so that a limited user can start the program too. With a
        // hard link the mode also applies to the test executable, since both names share one
        // inode.
        fs::permissions(target, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }

    // The child's report lines, waiting up to 10 s for a detached child to write them.
    std::vector<std::string> report(bool waitForIt = false) {
        // 1000 rounds of 10 ms make the 10 s. Without waitForIt the loop ends at once, and a
        // report that does not exist gives an empty list.
        for (int i = 0; waitForIt && i < 1000 && !fs::exists(report_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(report_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // rfind with position 0 can match only at the start of the line, so an argument that itself
    // contains "arg=" further on is not cut wrongly. The order of the arguments is kept.
    std::vector<std::string> args(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind("arg=", 0) == 0) out.push_back(l.substr(4));
        return out;
    }

    std::string value(const std::vector<std::string>& lines, const std::string& key) {
        for (const auto& l : lines)
            if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
        return "<none>";
    }

    plat::TestMachine machine_;
    fs::path report_;
};

class Launcher98Test : public LauncherTest {
protected:
    Launcher98Test() : LauncherTest("98") {}
};

TEST_F(LauncherTest, CommandLinesThatNameNoProgramGiveTheirStartErrors) {
    // 87 is the Windows error for an invalid parameter and 2 the one for a file not found. An
    // empty line counts as the first, a line of blanks as the second.
    struct Case {
        const char* line;
        std::uint32_t error;
    } cases[] = {
        {"", 87},
        {"   ", 2},
        {"C:\\nowhere\\missing.exe /x", 2},
        {"missing", 2},
    };
    for (const auto& c : cases) {
        Launcher launcher;
        // Starting from 99 shows that both results are written even when nothing starts.
        std::uint32_t startError = 99, exitCode = 99;
        launcher.LaunchProgram(c.line, {.wait = true}, startError, exitCode);
        EXPECT_EQ(startError, c.error) << "'" << c.line << "'";
        EXPECT_EQ(exitCode, 0u) << "'" << c.line << "'";
    }
    Launcher launcher;
    std::uint32_t startError = 0, exitCode = 0;
    launcher.LaunchProgram(nullptr, {}, startError, exitCode);
    EXPECT_EQ(startError, 87u);
}

TEST_F(LauncherTest, WaitedProgramGivesItsExitCodeAndRunsInItsOwnFolderWhenAsked) {
    install("C:\\Program Files\\My Tools\\child.exe");
    ::setenv(kChildExit, "3", 1);
    // Differs from the program's folder, so that both the change for the child and the return
    // afterwards can be seen.
    ASSERT_TRUE(plat::setCurrentDirectory("C:\\WINDOWS"));
    std::uint32_t exitCode = 0;
    EXPECT_EQ(runProgramAndWait("\"C:\\Program Files\\My Tools\\child.exe\" one \"two words\"", false, exitCode, true,
                                nullptr, 8, kDetachedNewGroup, false),
              0u);
    EXPECT_EQ(exitCode, 3u);
    auto lines = report();
    EXPECT_EQ(args(lines), (std::vector<std::string>{"one", "two words"}));
    EXPECT_TRUE(plat::equalsNoCaseAscii(value(lines, "cwd"), "C:\\Program Files\\My Tools")) << value(lines, "cwd");
    // The caller's folder comes back afterwards.
    EXPECT_TRUE(plat::equalsNoCaseAscii(plat::currentDirectory(), "C:\\WINDOWS")) << plat::currentDirectory();
}

TEST_F(LauncherTest, WithoutChangeFolderTheChildKeepsTheCallersFolder) {
    install("C:\\Tools\\child.exe");
    ASSERT_TRUE(plat::setCurrentDirectory("C:\\WINDOWS"));
    std::uint32_t exitCode = 0;
    EXPECT_EQ(runProgramAndWait("C:\\Tools\\child.exe", false, exitCode, false, nullptr, 0, 0, false), 0u);
    EXPECT_TRUE(plat::equalsNoCaseAscii(value(report(), "cwd"), "C:\\WINDOWS"));
}

TEST_F(LauncherTest, BatchFileRunsThroughTheSystemInterpreterWithTheWholeLineAfterSlashC) {
    // The interpreter is a copy of this executable as well, so its report shows exactly which
    // arguments the launcher passed to it. No setup.bat is written: the name alone sends the line
    // to the interpreter.
    install("C:\\WINDOWS\\system32\\cmd.exe");
    ::setenv(kChildExit, "4", 1);
    std::uint32_t exitCode = 0;
    // Not waited for, and still the batch result comes back: the interpreter is always waited for.
    Launcher launcher;
    std::uint32_t startError = 9;
    launcher.LaunchProgram("setup.bat /q", {}, startError, exitCode);
    EXPECT_EQ(startError, 0u);
    EXPECT_EQ(exitCode, 4u);
    // The whole line has to arrive as one argument after /C, not split at the blank.
    EXPECT_EQ(args(report()), (std::vector<std::string>{"/C", "setup.bat /q"}));

    // A quoted path with blanks stays one path for the batch test, the folder change and the
    // interpreter.
    fs::remove(report_);
    // The upper-case extension must be recognised as a batch file too.
    machine_.writeFile("C:\\My Setup\\Run Me.BAT", "@echo off\r\n");
    EXPECT_EQ(runProgramAndWait("\"C:\\My Setup\\Run Me.BAT\" /s", false, exitCode, true, nullptr, 0, 0, false), 0u);
    auto lines = report();
    // The quotes stay inside the argument, so that the interpreter can still tell the path from
    // /s.
    EXPECT_EQ(args(lines), (std::vector<std::string>{"/C", "\"C:\\My Setup\\Run Me.BAT\" /s"}));
    EXPECT_TRUE(plat::equalsNoCaseAscii(value(lines, "cwd"), "C:\\My Setup")) << value(lines, "cwd");
}

// Whoever starts it (a program to start at the end of the run among them), a batch file by the
// name Windows runs gets no parameters its interpreter would run as commands.
TEST_F(LauncherTest, NoStartHandsABatchFileParametersTheInterpreterWouldRunAsCommands) {
    install("C:\\WINDOWS\\system32\\cmd.exe");
    MachineLog log(machine_);
    machine_.writeFile("C:\\t\\x.bat", "@echo off\r\n");
    // Both spellings end in extra separators and dots that Windows drops, so they run x.bat
    // although the text does not end in .bat. The & and | would make the interpreter treat the
    // rest as further commands.
    for (const char* line : {"\"C:\\t\\x.bat\\.\" a & del C:\\victim.txt", "C:\\t\\x.bat/. a | b"}) {
        std::uint32_t exitCode = 5;
        // The waiting and the non-waiting start must both refuse with 87, an invalid parameter.
        EXPECT_EQ(runProgramAndWait(line, false, exitCode, true, nullptr, 0, 0, false), 87u) << line;
        EXPECT_EQ(runProgram(line, true, nullptr, 0, kDetachedNewGroup), 87u) << line;
        EXPECT_TRUE(log.has(std::string("Launch:LaunchProgram: refusing parameters the command interpreter would run "
                                        "as commands: ") + line + "\r\n"))
            << log.text();
    }
    EXPECT_FALSE(fs::exists(report_)) << "nothing started";
}

TEST_F(LauncherTest, BatchFileWithoutAnInterpreterShowsOnlyInTheExitCode) {
    fs::remove(machine_.host("C:\\WINDOWS\\system32\\cmd.exe"));
    std::uint32_t exitCode = 0;
    // The start error stays 0 here, so a caller has to look at the exit code, -1 as an unsigned
    // number, to notice that nothing ran.
    EXPECT_EQ(runProgramAndWait("setup.bat", false, exitCode, false, nullptr, 0, 0, false), 0u);
    EXPECT_EQ(exitCode, 0xFFFFFFFFu);
}

TEST_F(Launcher98Test, BatchFileOnThe9xFamilyUsesCommandComInTheWindowsFolder) {
    install("C:\\WINDOWS\\Command.com");
    // Begins at 7 so that the 0 below must come from the child, which has no exit code set.
    std::uint32_t exitCode = 7;
    EXPECT_EQ(runProgramAndWait("setup.bat /q", false, exitCode, false, nullptr, 0, 0, false), 0u);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(args(report()), (std::vector<std::string>{"/C", "setup.bat /q"}));
}

TEST_F(LauncherTest, ProgramNotWaitedForRunsOnByItself) {
    install("C:\\Tools\\child.exe");
    ::setenv(kChildSleep, "300", 1);
    EXPECT_EQ(runProgram("C:\\Tools\\child.exe later", true, nullptr, 0, kDetachedNewGroup), 0u);
    // Returned before the child finished.
    EXPECT_FALSE(fs::exists(report_));
    // Has to poll, as the child sleeps for 300 ms before its report appears.
    EXPECT_EQ(args(report(true)), (std::vector<std::string>{"later"}));
}

// Counts the calls of the hook that the launcher makes while it waits.
struct CountingLauncher : Launcher {
    int waits = 0;
    void onWait() override { ++waits; }
};

// The pump below captures nothing and leaves its results in function-local statics. They outlive a
// test, so the count is set to 0 before use.
int& pumpCalls() {
    static int calls = 0;
    return calls;
}
bool& pumpPaintOnly() {
    static bool paintOnly = false;
    return paintOnly;
}

TEST_F(LauncherTest, WaitWithPumpingHandsEverySecondToThePumpAndToOnWait) {
    install("C:\\Tools\\child.exe");
    ::setenv(kChildSleep, "2300", 1);
    pumpCalls() = 0;
    // The pump is set for the whole process, not for one launcher, and is therefore removed again
    // right after the run and before the checks.
    setLauncherMessagePump([](bool paintOnly) {
        ++pumpCalls();
        pumpPaintOnly() = paintOnly;
    });
    CountingLauncher launcher;
    std::uint32_t startError = 9, exitCode = 9;
    launcher.LaunchProgram("C:\\Tools\\child.exe",
                           {.wait = true, .pumpMessages = true, .paintOnly = true, .showCommand = 8}, startError,
                           exitCode);
    setLauncherMessagePump(nullptr);
    EXPECT_EQ(startError, 0u);
    EXPECT_EQ(exitCode, 0u);
    // A child of 2300 ms spans the waits ending at about 1 s and 2 s. A slow machine may add more,
    // hence a lower bound here and an exact comparison only between pump calls and waits.
    EXPECT_GE(launcher.waits, 2);
    EXPECT_EQ(pumpCalls(), launcher.waits);
    EXPECT_TRUE(pumpPaintOnly());
}

TEST_F(LauncherTest, LimitedUserTokenAppliesToProgramsAndBatchFilesAlike) {
    install("C:\\Tools\\child.exe");
    install("C:\\WINDOWS\\system32\\cmd.exe");
    // The limited user must reach the programs and be able to write its report.
    for (const char* winPath : {"C:\\Tools\\child.exe", "C:\\WINDOWS\\system32\\cmd.exe"}) {
        // Walks from the program's folder up to the machine's root, which is included because its
        // length equals the limit. The first parent above it has a shorter path and ends the loop.
        for (fs::path p = machine_.host(winPath).parent_path(); p.string().size() >= machine_.root().string().size();
             p = p.parent_path())
            fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    }
    // Lies outside the machine's root and is open to everyone, because the limited user must
    // create the temporary report and rename it here. The process id keeps parallel runs apart.
    fs::path shared = fs::temp_directory_path() / ("launcher-limited-" + std::to_string(::getpid()));
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all);
    report_ = shared / "report.txt";
    ::setenv(kChildOut, report_.c_str(), 1);
    AccessToken token;
    for (const char* line : {"C:\\Tools\\child.exe", "setup.bat"}) {
        // Without this the report of the first program could pass for that of the batch file.
        fs::remove(report_);
        std::uint32_t exitCode = 0;
        std::uint32_t startError =
            runProgramAndWait(line, false, exitCode, false, &token, 0, 0, false);
        // Only root can switch to another user, so the two outcomes differ: as root the child must
        // report a uid other than 0, otherwise it must not run at all.
        if (::geteuid() == 0) {
            EXPECT_EQ(startError, 0u) << line;
            EXPECT_NE(value(report(), "uid"), "0") << line;
        } else {
            // Never with full rights instead: the start fails.
            EXPECT_FALSE(fs::exists(report_)) << line;
        }
    }
    fs::remove_all(shared);
}

TEST_F(LauncherTest, HelpFileGoesToTheJournalAndOverlongNamesAreRefused) {
    showWinHelp(nullptr, "C:\\Help\\printer.hlp", 1, 42);
    // Windows paths are limited to 260 characters including the terminating zero, so 260 letters
    // are one too many and leave no journal entry.
    showWinHelp(nullptr, CStdString(std::string(260, 'x')), 1, 0);
    auto entries = machine_.machine().journalEntries("winhelp");
    ASSERT_EQ(entries.size(), 1u);
    // The entry joins the file, the command and the data with bars, here 1 and 42.
    EXPECT_EQ(entries[0].second, "C:\\Help\\printer.hlp|1|42");
}

}  // namespace
