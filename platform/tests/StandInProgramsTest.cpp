#include <gtest/gtest.h>

#include <string>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/StandInPrograms.h"
#include "platform/TestMachine.h"
#include "platform/tests/MachineToolRun.h"

using namespace plat;

namespace {

// Runs a command line and waits: the exit code, or -1 when it did not start.
std::int64_t run(const std::string& commandLine, const std::string& folder = "") {
    ProcessOptions options;
    options.currentDirectory = folder;
    Process process;
    if (!createProcess(commandLine, options, process)) return -1;
    std::uint32_t exitCode = 0;
    EXPECT_TRUE(waitProcess(process, 0xFFFFFFFFu, exitCode));
    // The unsigned 32-bit code is widened to 64 bits, so even 4294967295 stays distinct from the
    // -1 for a program that did not start.
    return exitCode;
}

// Gives a bracketed text instead of failing, so a comparison shows whether the key or just the
// value is missing.
std::string regText(const char* key, const char* name) {
    RegKey base, k;
    if (!regConnect("", RegRoot::LocalMachine, base) || !regOpenKey(base, key, 0x20019, k)) return "(no key)";
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    if (!regGetValue(k, name, type, data)) return "(no value)";
    // Reads up to the first zero byte, which drops the terminator stored with the string. The data
    // must therefore contain one.
    return std::string(reinterpret_cast<const char*>(data.data()));
}

}  // namespace

TEST(StandInPrograms, TheProgramJournalsHowItWasStartedAndExitsWithItsWholeCode) {
    TestMachine tm("xp");
    StandInBehaviour told;
    // Larger than the eight bits a POSIX exit status carries: cut down, 3010 would come back as
    // 194 and 1603 as 67.
    told.exitCode = 3010;
    ASSERT_TRUE(installStandInProgram("C:\\Program Files\\Demo\\setup.exe", told));
    EXPECT_EQ(run("\"C:\\Program Files\\Demo\\setup.exe\" /q \"two words\"", "C:\\WINDOWS"), 3010);
    told.exitCode = 1603;
    ASSERT_TRUE(installStandInProgram("C:\\Tools\\fail.exe", told));
    EXPECT_EQ(run("C:\\Tools\\fail.exe"), 1603);
    const auto entries = tm.machine().journalEntries("program");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second,
              "\"C:\\Program Files\\Demo\\setup.exe\" /q \"two words\"\tcwd=C:\\WINDOWS\tas=current");
    // This run names no folder, so just the command line before the first tab is compared.
    EXPECT_EQ(entries[1].second.substr(0, entries[1].second.find('\t')), "C:\\Tools\\fail.exe");
}

TEST(StandInPrograms, TheMachineToolPutsTheProgramWhereAFixtureAsks) {
    TestMachine tm("xp");
    // The tool prints nothing when it succeeds.
    EXPECT_EQ(runMachineTool(tm, "stand-in", "'C:\\Program Files\\Demo\\setup.exe' --exit 3010 --run-ms 0"), "");
    EXPECT_EQ(run("\"C:\\Program Files\\Demo\\setup.exe\" /q"), 3010);
    const struct {
        const char* arguments;
        const char* reason;  // the line before the usage line
    } wrong[] = {
        {"", ""},
        {"C:\\a.exe --exit", "machine stand-in: --exit needs a value\n"},
        {"C:\\a.exe --exit -1", "machine stand-in: --exit wants a number from 0 to 4294967295, not \"-1\"\n"},
        {"C:\\a.exe --colour red", "machine stand-in: unknown option --colour\n"},
    };
    for (const auto& w : wrong) {
        // Compares the whole output: the mark of a failed run, the reason if there is one, and the
        // usage line.
        EXPECT_EQ(runMachineTool(tm, "stand-in", w.arguments),
                  std::string("exit 512: ") + w.reason + "usage: machine stand-in DIR PATH [--exit N] [--run-ms N]\n")
            << w.arguments;
    }
    // One entry for the one run above: neither placing the program nor the refused calls may count
    // as a start.
    EXPECT_EQ(tm.machine().journalEntries("program").size(), 1u);
}

// Started by hand, without the machine's environment, every stand-in says it has no machine
// and fails, and leaves the machine as it was.
TEST(StandInPrograms, StartedWithoutItsMachineEachSaysSoAndFails) {
    TestMachine tm("xp");
    ASSERT_TRUE(installStandInProgram("C:\\Tools\\setup.exe", StandInBehaviour{}));
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\Tools\\setup.exe", "program"},
        {"C:\\WINDOWS\\system32\\msiexec.exe", "msiexec"},
        {"C:\\WINDOWS\\system32\\rundll32.exe", "rundll32"},
        {"C:\\WINDOWS\\system32\\cmd.exe", "cmd"},
        {"C:\\WINDOWS\\system32\\expand.exe", "expand"},
    };
    // Counted after the installation, so whatever that may have written is not taken for an entry
    // of the programs below.
    const std::size_t journal = tm.machine().journalEntries("").size();
    for (const auto& c : cases) {
        // env -u removes the variable for the started program alone, and tm.host() turns the
        // Windows path into the host path that the shell needs.
        EXPECT_EQ(runShellCommand("env -u UNINSTALLER_MACHINE '" + tm.host(c.path).string() + "' /q"),
                  std::string("exit 512: stand-in ") + c.name +
                      ": no stand-in Windows machine: set UNINSTALLER_MACHINE to the machine's folder (the machine "
                      "sets it for the programs it starts)\n")
            << c.path;
    }
    EXPECT_EQ(tm.machine().journalEntries("").size(), journal);
}

TEST(StandInPrograms, MsiexecComesWithWindowsInstallerAndAnswersWithThePackagesCode) {
    {
        // A 98 machine comes without Windows Installer, so both its registry key and its program
        // must be absent. The block ends this machine before the xp one is made.
        TestMachine tm("98");
        EXPECT_EQ(regText("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer", "InstallerLocation"), "(no key)");
        EXPECT_EQ(getFileAttributes("C:\\WINDOWS\\SYSTEM\\msiexec.exe"), kInvalidAttributes);
    }
    TestMachine tm("xp");
    const std::string location = regText("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer", "InstallerLocation");
    ASSERT_EQ(location, "C:\\WINDOWS\\system32");
    // The packages differ in one respect each: no exit code, which means 0; a code of its own and
    // a space in the path; no name; and no valid first line. Line ends are CR LF in one and LF in
    // others.
    tm.writeFile("C:\\Pkg\\ok.msi", "MSIPACKAGE 1\r\nName=Demo Tools\r\n");
    tm.writeFile("C:\\Pkg\\Reboot Me.msi", "MSIPACKAGE 1\nName=Late\nExitCode=3010\n");
    tm.writeFile("C:\\Pkg\\fails.msi", "MSIPACKAGE 1\nExitCode=1603\n");
    tm.writeFile("C:\\Pkg\\junk.msi", "PK\x03\x04");
    const struct {
        std::string arguments;
        std::int64_t exitCode;
        // The name part appears just when the package could be read. With no package argument the
        // path is empty, which leaves two spaces after "install".
        const char* journal;
    } cases[] = {
        {"/i C:\\Pkg\\ok.msi /q", 0, "install C:\\Pkg\\ok.msi quiet name=Demo Tools exit=0"},
        {"/i \"C:\\Pkg\\Reboot Me.msi\" /q", 3010, "install C:\\Pkg\\Reboot Me.msi quiet name=Late exit=3010"},
        {"/I C:\\Pkg\\fails.msi", 1603, "install C:\\Pkg\\fails.msi name= exit=1603"},
        {"/i C:\\Pkg\\missing.msi /q", 1619, "install C:\\Pkg\\missing.msi quiet exit=1619"},
        {"/i C:\\Pkg\\junk.msi /q", 1620, "install C:\\Pkg\\junk.msi quiet exit=1620"},
        {"/q", 1639, "install  quiet exit=1639"},
    };
    for (const auto& c : cases) {
        // The command line leaves out ".exe", so starting the program has to find the file without
        // its extension.
        EXPECT_EQ(run(location + "\\msiexec " + c.arguments), c.exitCode) << c.arguments;
        const auto entries = tm.machine().journalEntries("msiexec");
        ASSERT_FALSE(entries.empty());
        // The journal grows from case to case, so the entry of this run is the last one.
        EXPECT_EQ(entries.back().second, c.journal);
    }
}

TEST(StandInPrograms, PackageFormat) {
    // The first line must match exactly, with or without a line end. Keys ignore case, while
    // unknown keys and blank lines are passed over. A line without "=" refuses the file, and so
    // does an exit code that is empty, negative or above 4294967295, the largest 32-bit number.
    const struct {
        const char* text;
        bool reads;
        const char* name;
        std::uint32_t exitCode;
    } cases[] = {
        {"MSIPACKAGE 1\r\nName=A\r\nExitCode=3010\r\n", true, "A", 3010},
        {"MSIPACKAGE 1\nexitcode=4294967295\nColour=blue\n\n", true, "", 4294967295u},
        {"MSIPACKAGE 1", true, "", 0},
        {"MSIPACKAGE 2\nName=A\n", false, "", 0},
        {"", false, "", 0},
        {"MSIPACKAGE 1\nExitCode=4294967296\n", false, "", 0},
        {"MSIPACKAGE 1\nExitCode=-1\n", false, "", 0},
        {"MSIPACKAGE 1\nExitCode=\n", false, "", 0},
        {"MSIPACKAGE 1\njust words\n", false, "", 0},
    };
    for (const auto& c : cases) {
        MsiPackage package;
        EXPECT_EQ(parseMsiPackage(c.text, package), c.reads) << c.text;
        // Name and code are compared for accepted texts alone; nothing is expected of the package
        // after a refusal.
        if (c.reads) {
            EXPECT_EQ(package.name, c.name);
            EXPECT_EQ(package.exitCode, c.exitCode);
        }
    }
}
