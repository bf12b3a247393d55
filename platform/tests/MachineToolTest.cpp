/*
 * Runs the machine tool as a child process on the folder of a fresh test machine and judges it by
 * its exit code, its two output streams and what the machine holds afterwards. A table row gives
 * the tool's words; runTool turns them into arguments and brings back a ToolRun to compare. The
 * tool is another process, so its changes reach the test only through the machine's folder, which
 * the test then reads by the library or by a further run of the tool. One test covers help and
 * refusals with code 2, the other accepted commands with code 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/Spooler.h"
#include "platform/TestMachine.h"
#include "platform/tests/ChildProcess.h"

using childprocess::machineTool;
using childprocess::runChild;

namespace {

// The streams are kept apart so that a test can tell usage asked for, on standard output, from
// usage given as an error.
struct ToolRun {
    int code = 0;
    std::string out, err;
};

// The tool with its words; "DIR" stands for the test machine's folder.
ToolRun runTool(const plat::TestMachine& tm, const std::vector<std::string>& words) {
    std::vector<std::string> args{machineTool()};
    // Only a word that is exactly "DIR" is replaced, so the tables need no machine path: {"set",
    // "DIR", "fast_clock", "yes"} becomes the tool's path, set, the root folder, fast_clock, yes.
    for (const auto& w : words) args.push_back(w == "DIR" ? tm.root().string() : w);
    ToolRun run;
    run.code = runChild(args, &run.out, {}, &run.err);
    return run;
}

}  // namespace

// What a person meets first: usage and help on demand, a typo refused with what was meant.
TEST(MachineTool, HelpAndUsageMistakes) {
    // One machine serves every row, so a setting or driver written by a refused command would
    // still be there for the checks after the loop.
    plat::TestMachine tm("xp");
    const struct {
        std::vector<std::string> words;
        int code;
        const char* inOut;  // expected in standard output
        const char* inErr;  // expected in standard error
    } cases[] = {
        {{}, 2, "", "usage: machine VERB DIR"},
        {{"--help"}, 0, "machine set DIR NAME VALUE", ""},
        {{"help"}, 0, "UNINSTALLER_CWD", ""},
        {{"help", "set"}, 0, "message_box_answer", ""},
        {{"help", "settings"}, 0, "fast_clock", ""},
        {{"help", "create"}, 0, "vista64", ""},
        {{"help", "printer"}, 0, "--default", ""},
        {{"printer", "--help"}, 0, "usage: machine printer", ""},
        {{"help", "nonsense"}, 2, "", "no verb called nonsense"},
        {{"nonsense", "DIR"}, 2, "", "no verb called nonsense"},
        {{"set", "DIR"}, 2, "", "usage: machine set"},
        {{"set", "DIR", "fastclock", "1"}, 2, "", "no setting called fastclock"},
        {{"set", "DIR", "fastclock", "1"}, 2, "", "  message_boxes\n"},
        {{"set", "DIR", "fast_clock", "yes"}, 2, "", "fast_clock takes 0|1"},
        {{"set", "DIR", "local_time", "2024-13-01 10:00:00"}, 2, "", "local_time takes"},
        {{"set", "DIR", "message_box_answer", "maybe"}, 2, "", "message_box_answer takes"},
        {{"set", "DIR", "user_langid", "0x04O7"}, 2, "", "user_langid takes a number"},
        {{"show", "DIR", "nonsense"}, 2, "", "nothing called nonsense"},
        {{"driver", "DIR", "add", "D", "--version", "3x"}, 2, "", "--version wants a number"},
        {{"driver", "DIR", "add", "D", "--verison", "3"}, 2, "", "unknown option --verison"},
        {{"driver", "DIR", "add", "D", "--version"}, 2, "", "--version needs a value"},
        {{"job", "DIR", "add", "P", "doc", "--status", "4294967296"}, 2, "", "--status wants a number"},
        {{"lock", "DIR", "C:\\x", "34"}, 2, "", "32 (sharing) or 33 (lock)"},
        {{"service", "DIR", "add", "S", "--start", "sometimes"}, 2, "", "auto, demand or disabled"},
        {{"spooler-fault", "DIR", "EnumPrinters", "--error", "5", "--times", "-1x"}, 2, "", "--times wants"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& w : c.words) line += w + " ";
        const ToolRun run = runTool(tm, c.words);
        EXPECT_EQ(run.code, c.code) << line << "\n" << run.err;
        // An empty expected string is found in any text, so "" in a row leaves that stream
        // unchecked; it does not demand that it be empty.
        EXPECT_NE(run.out.find(c.inOut), std::string::npos) << line << "\n" << run.out;
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << line << "\n" << run.err;
    }
    // Nothing refused was written.
    EXPECT_EQ(tm.machine().setting("fastclock"), "");
    // The refused value "0x04O7" has a letter O in it: a parser stopping at the first bad
    // character would have stored 4 here.
    EXPECT_EQ(tm.machine().setting("user_langid"), "0x0409");
    for (const auto& driver : plat::listPrinterDrivers()) EXPECT_NE(driver.name, "D");
}

TEST(MachineTool, SettingsAndOptionsThatAreRightAreTaken) {
    plat::TestMachine tm("xp");
    const std::vector<std::vector<std::string>> runs = {
        {"set", "DIR", "Message_Box_Answer", "Yes"},
        {"set", "DIR", "local_time", "2024-03-05 14:30:00"},
        {"set", "DIR", "local_time", ""},
        {"set", "DIR", "user_langid", "0x0407"},
        // Options anywhere among the words, repeated ones kept in order, numbers in any base.
        {"driver", "DIR", "--version", "0x2", "add", "Jet", "--dependent", "a.dll", "--dependent", "b.dll"},
        {"spooler-fault", "DIR", "EnumPrinters", "--error", "1722", "--times", "-1"},
    };
    // The order matters: local_time is given a value first, then cleared by the next command.
    for (const auto& words : runs) {
        const ToolRun run = runTool(tm, words);
        EXPECT_EQ(run.code, 0) << words[0] << " " << words[2] << "\n" << run.err;
    }
    // The name was given as Message_Box_Answer and is found in lower case, while the value keeps
    // its capital.
    EXPECT_EQ(tm.machine().setting("message_box_answer"), "Yes");
    EXPECT_EQ(tm.machine().setting("local_time"), "");
    EXPECT_EQ(tm.machine().settingInt("user_langid"), 0x0407);
    const ToolRun drivers = runTool(tm, {"show", "DIR", "drivers"});
    EXPECT_NE(drivers.out.find("Jet\t"), std::string::npos) << drivers.out;
    // Given as 0x2 and ahead of "add", yet shown in decimal.
    EXPECT_NE(drivers.out.find("version=2"), std::string::npos) << drivers.out;
    // The tab shows that a.dll is followed by another field, so the second --dependent did not
    // replace the first.
    EXPECT_NE(drivers.out.find("a.dll\t"), std::string::npos) << drivers.out;
    EXPECT_NE(drivers.out.find("b.dll"), std::string::npos) << drivers.out;
}
