#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/TestMachine.h"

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
