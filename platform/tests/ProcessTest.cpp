#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/TestMachine.h"

using plat::TestMachine;

namespace fs = std::filesystem;

TEST(Process, CommandLineSplittingFollowsWindowsRules) {
    const struct {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b  c", {"a", "b", "c"}},
        {"\"C:\\Program Files\\x.exe\" /q", {"C:\\Program Files\\x.exe", "/q"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"C:\\dir\\ x", {"C:\\dir\\", "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::splitCommandLine(c.line), c.args) << c.line;
    std::vector<std::string> args{"C:\\Program Files\\a b\\", "x\"y", "", "plain"};
    EXPECT_EQ(plat::splitCommandLine(plat::joinCommandLine(args)), args);
}

TEST(Process, StartsHostExecutablesInsideTheMachineOnly) {
    plat::TestMachine tm("xp");
    // A stand-in program: a host shell script that records its arguments and working folder.
    tm.writeFile("C:\\Tools\\echo args.exe", "#!/bin/sh\necho \"$@\" > out.txt\npwd >> out.txt\nexit 7\n");
    fs::permissions(tm.host("C:\\Tools\\echo args.exe"), fs::perms::owner_all);
    plat::Process p;
    plat::ProcessOptions options;
    options.currentDirectory = "C:\\Tools";
    ASSERT_TRUE(plat::createProcess("\"C:\\tools\\Echo Args.exe\" one \"two three\"", options, p));
    std::uint32_t code = 0;
    ASSERT_TRUE(plat::waitProcess(p, 0xFFFFFFFFu, code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(tm.readFile("C:\\Tools\\out.txt"), "one two three\n" + tm.host("C:\\Tools").string() + "\n");

    EXPECT_FALSE(plat::createProcess("C:\\Tools\\missing.exe", {}, p));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
    tm.writeFile("C:\\Tools\\data.exe", "not a program");
    EXPECT_FALSE(plat::createProcess("C:\\Tools\\data.exe", {}, p));
    EXPECT_EQ(plat::lastError(), 193u);
    EXPECT_FALSE(plat::createProcess("/bin/sh -c true", {}, p));
    EXPECT_EQ(plat::loadLibrary("C:\\Tools\\none.dll"), nullptr);
    EXPECT_EQ(plat::lastError(), plat::kErrorModNotFound);
}

TEST(Process, BatchFilesRunThroughTheMachinesCommandInterpreter) {
    for (const char* profile : {"xp", "98"}) {
        plat::TestMachine tm(profile);
        const std::string interpreter = std::string(profile) == "xp" ? "C:\\WINDOWS\\system32\\cmd.exe"
                                                                       : "C:\\WINDOWS\\COMMAND.COM";
        ASSERT_TRUE(fs::exists(tm.host(interpreter))) << profile;
        tm.writeFile("C:\\Temp Files\\gone.txt", "x");
        tm.writeFile("C:\\Temp Files\\job.bat", "@echo off\r\nif exist \"C:\\Temp Files\\gone.txt\" del \"C:\\Temp Files\\gone.txt\"\r\nexit 3\r\n");
        plat::Process p;
        ASSERT_TRUE(plat::createProcess(plat::joinCommandLine({interpreter, "/C", "\"C:\\Temp Files\\job.bat\""}), {}, p));
        std::uint32_t code = 0;
        ASSERT_TRUE(plat::waitProcess(p, 0xFFFFFFFFu, code));
        EXPECT_EQ(code, 3u) << profile;
        EXPECT_FALSE(fs::exists(tm.host("C:\\Temp Files\\gone.txt"))) << profile;
    }
}

namespace {

// A stand-in program: a host shell script any user may run.
void writeScript(TestMachine& tm, const std::string& winPath, const std::string& body) {
    tm.writeFile(winPath, "#!/bin/sh\n" + body);
    fs::permissions(tm.host(winPath), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
}

}  // namespace

// A limited-user child runs as an unprivileged user with no group of its starter: the
// starter's supplementary groups would otherwise open to it whatever those groups may reach.
TEST(Process, ALimitedUserKeepsNoneOfTheStartersGroups) {
    if (::geteuid() != 0 || !::getpwnam("nobody")) GTEST_SKIP() << "needs root and the user nobody";
    TestMachine tm("xp");
    fs::permissions(tm.root(), fs::perms::owner_all | fs::perms::others_exec);  // the user may reach its program
    // Exit 0 only with no supplementary group, not as root and unable to become root again.
    writeScript(tm, "C:\\Tools\\whoami.exe",
                "groups=$(sed -n 's/^Groups:[[:space:]]*//p' /proc/self/status)\n"
                "[ -z \"$groups\" ] || exit 3\n"
                "[ \"$(id -u)\" != 0 ] || exit 4\n"
                "exit 0\n");
    // The starter gets supplementary groups in a process of its own, so this one keeps its own.
    auto startAsLimitedUser = [] {
        const gid_t groups[] = {4242, 4343};
        if (::setgroups(2, groups) != 0) std::_Exit(10);
        plat::ProcessOptions options;
        options.limitedUser = true;
        plat::Process p;
        std::uint32_t code = 0;
        if (!plat::createProcess("C:\\Tools\\whoami.exe", options, p)) std::_Exit(11);
        if (!plat::waitProcess(p, 0xFFFFFFFFu, code)) std::_Exit(12);
        std::_Exit(static_cast<int>(code));
    };
    EXPECT_EXIT(startAsLimitedUser(), ::testing::ExitedWithCode(0), "");
}

// Children are started while another thread changes the environment: a child that made its
// environment after the fork could wait forever for a lock the other thread held then (and
// its starter with it, waiting to hear that the program started).
TEST(Process, ChildrenStartWhileAnotherThreadChangesTheEnvironment) {
    TestMachine tm("xp");
    writeScript(tm, "C:\\Tools\\quick.exe", "exit 5\n");
    std::atomic<bool> stop{false};
    std::thread noise([&] {
        // A few values only: the C library keeps every value it was given.
        for (unsigned i = 0; !stop; ++i) ::setenv("PROCESS_TEST_NOISE", std::to_string(i % 16).c_str(), 1);
    });
    for (int i = 0; i < 100; ++i) {
        plat::Process p;
        ASSERT_TRUE(plat::createProcess("C:\\Tools\\quick.exe", {}, p)) << "child " << i;
        std::uint32_t code = 0;
        if (!plat::waitProcess(p, 10000, code)) {
            ::kill(p.pid, SIGKILL);
            plat::waitProcess(p, 0xFFFFFFFFu, code);
            ADD_FAILURE() << "child " << i << " never reached its program";
            break;
        }
        EXPECT_EQ(code, 5u);
    }
    stop = true;
    noise.join();
    ::unsetenv("PROCESS_TEST_NOISE");
}
