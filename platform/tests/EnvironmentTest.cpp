/*
 * Checks environment lookup, string expansion and the computer and user name calls against
 * simulated Windows machines. Each test builds a TestMachine from a profile such as "xp" or "98",
 * and the plat calls, which take no machine argument, then act on it. A failing call is checked in
 * two steps: first its return value, then the code in lastError(). The machine has to exist before
 * the first plat call and stay in scope until the last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/TestMachine.h"

namespace {

// Uses the two-call pattern: a null buffer of size 0 asks for the size, and the second call fills
// a buffer of exactly that size. The size counts the terminator, so "C:\WINDOWS\inf", 14
// characters, needs 15.
std::string expanded(const std::string& source) {
    std::uint32_t needed = plat::expandEnvironmentStrings(source, nullptr, 0);
    std::vector<char> buffer(needed);
    EXPECT_EQ(plat::expandEnvironmentStrings(source, buffer.data(), needed), needed);
    return std::string(buffer.data());
}

}  // namespace

TEST(Environment, FreshMachinesHaveTheirProfilesVariables) {
    {
        // Each machine lives in its own block, so it is gone before the next profile is set up.
        plat::TestMachine tm("xp");
        std::string value;
        ASSERT_TRUE(plat::getEnvironmentVariable("systemroot", value));
        EXPECT_EQ(value, "C:\\WINDOWS");
        ASSERT_TRUE(plat::getEnvironmentVariable("TEMP", value));
        EXPECT_EQ(value, "C:\\WINDOWS\\Temp");
        // The variable exists only for a 32-bit process on 64-bit Windows, so plain xp reports
        // 203, variable not found, while xp64 below has it.
        EXPECT_FALSE(plat::getEnvironmentVariable("PROCESSOR_ARCHITEW6432", value));
        EXPECT_EQ(plat::lastError(), 203u);
    }
    {
        plat::TestMachine tm("2000");
        std::string value;
        ASSERT_TRUE(plat::getEnvironmentVariable("windir", value));
        EXPECT_EQ(value, "C:\\WINNT");
    }
    {
        plat::TestMachine tm("98");
        std::string value;
        EXPECT_FALSE(plat::getEnvironmentVariable("SystemRoot", value));
        ASSERT_TRUE(plat::getEnvironmentVariable("WINDIR", value));
        EXPECT_EQ(value, "C:\\WINDOWS");
    }
    {
        plat::TestMachine tm("xp64");
        std::string value;
        ASSERT_TRUE(plat::getEnvironmentVariable("PROCESSOR_ARCHITEW6432", value));
        EXPECT_EQ(value, "AMD64");
        ASSERT_TRUE(plat::getEnvironmentVariable("ProgramFiles", value));
        EXPECT_EQ(value, "C:\\Program Files (x86)");
    }
}

TEST(Environment, ExpansionUsesTheMachinesTableNotTheHosts) {
    plat::TestMachine tm("xp");
    ASSERT_TRUE(plat::setEnvironmentVariable("Media", "D:\\Disk1"));
    ::setenv("HOST_ONLY_VARIABLE", "host", 1);
    // Names match in any case, and a reference that cannot be resolved stays in the text with its
    // percent signs.
    const struct {
        const char* source;
        const char* result;
    } cases[] = {
        {"%SystemRoot%\\inf", "C:\\WINDOWS\\inf"},
        {"%MEDIA%;%media%", "D:\\Disk1;D:\\Disk1"},
        {"%HOST_ONLY_VARIABLE%", "%HOST_ONLY_VARIABLE%"},
        {"%Unset%Media%", "%UnsetD:\\Disk1"},  // the closing sign of an unset name opens the next
        {"50% off", "50% off"},
        {"%%", "%%"},
        {"", ""},
        {"no references", "no references"},
    };
    for (const auto& c : cases) EXPECT_EQ(expanded(c.source), c.result) << c.source;
    ::unsetenv("HOST_ONLY_VARIABLE");

    // An empty value removes the variable.
    ASSERT_TRUE(plat::setEnvironmentVariable("Media", ""));
    EXPECT_EQ(expanded("%Media%"), "%Media%");
}

TEST(Environment, ExpansionReportsTheSizeItNeeds) {
    plat::TestMachine tm("xp");
    char small[8] = "unused";
    std::uint32_t needed = plat::expandEnvironmentStrings("%SystemRoot%\\system32", small, sizeof small);
    // The path has 19 characters, so 20 is returned, well over the 8 bytes offered.
    EXPECT_EQ(needed, std::string("C:\\WINDOWS\\system32").size() + 1);
    EXPECT_STREQ(small, "unused");  // nothing written when it does not fit
    std::vector<char> fits(needed);
    EXPECT_EQ(plat::expandEnvironmentStrings("%SystemRoot%\\system32", fits.data(), needed), needed);
    EXPECT_STREQ(fits.data(), "C:\\WINDOWS\\system32");
    // A null buffer is a size query only when the size is 0. With a size of 5 it is an invalid
    // parameter: 0 is returned and the error is 87.
    EXPECT_EQ(plat::expandEnvironmentStrings("x", nullptr, 5), 0u);
    EXPECT_EQ(plat::lastError(), 87u);
}

TEST(Environment, ComputerAndUserNamesMustFitTheBuffer) {
    plat::TestMachine tm("xp");
    tm.machine().setSetting("computer_name", "PRINTHOST");
    std::string name;
    EXPECT_TRUE(plat::getComputerName(name, 16));
    EXPECT_EQ(name, "PRINTHOST");
    // With its terminator this name needs 17, one more than the 16 offered.
    tm.machine().setSetting("computer_name", "ABCDEFGHIJKLMNOP");  // 16 characters
    EXPECT_FALSE(plat::getComputerName(name, 16));
    EXPECT_EQ(plat::lastError(), 111u);
    EXPECT_TRUE(plat::getUserName(name, 514));
    EXPECT_EQ(name, "Administrator");
    // "Administrator" has 13 characters and needs 14. The error is 122 here but 111 for the
    // computer name, so callers cannot test for one shared code.
    EXPECT_FALSE(plat::getUserName(name, 13));
    EXPECT_EQ(plat::lastError(), 122u);
}
