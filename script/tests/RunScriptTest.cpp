/*
 * Queues command lines and runs them through ScriptControl::RunScript, then checks what the
 * extension received, what was logged, what the trace holds and which result came back. A line
 * goes to the extension first, and its answer decides whether the host then runs the line itself.
 * The queue, the restart flag and the script host are global, so cases within one test see what
 * the case before left behind, while the fixture's destructor resets the host between tests. The
 * tests without a fixture cover the splitting of a line and the command table that the host looks
 * names up in.
 */
#include <gtest/gtest.h>

#include "foundation/RebootReplace.h"
#include "script/ScriptCommands.h"
#include "script/tests/ScriptTestSupport.h"

namespace {

using scripttest::RecordingExtension;
using scripttest::ScriptTest;
using Lines = std::vector<std::string>;

// An empty or blank last field is dropped, so "SetValue,Edit1," has one argument, while an empty
// field in the middle keeps its place, so "SetValue,Edit1,,x" has three. Blanks around the name
// and around a middle field go, but the last field keeps its trailing blank: "A , b ,c " gives
// "A", "b" and "c ".
TEST(CommandLines, SplitIntoNameAndArguments) {
    struct Case {
        const char* line;
        const char* name;
        Lines arguments;
    } cases[] = {
        {"ShowWindow,Main.Page2,true", "ShowWindow", {"Main.Page2", "true"}},
        {"SetValue,Edit1,", "SetValue", {"Edit1"}},
        {"SetValue,Edit1,,x", "SetValue", {"Edit1", "", "x"}},
        {",,x", "", {"", "x"}},
        {"A , b ,c ", "A", {"b", "c "}},
        {"A,b,  ", "A", {"b"}},
        {"Break", "Break", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        CStdString name;
        std::vector<CStdString> arguments;
        splitCommandLine(c.line, name, arguments);
        EXPECT_EQ(name, c.name) << c.line;
        EXPECT_EQ(Lines(arguments.begin(), arguments.end()), c.arguments) << c.line;
    }
}

TEST(CommandLines, TheTableKnowsEveryCommandOnceAndFindsNamesIgnoringCase) {
    EXPECT_EQ(hostCommands().size(), 48u);
    // Comparing addresses also proves the names distinct: of two entries with the same name, the
    // lookup could return just one, and the other would fail here.
    for (const HostCommand& command : hostCommands()) EXPECT_EQ(findHostCommand(command.name), &command);
    EXPECT_STREQ(findHostCommand("showwindow")->name, "ShowWindow");
    EXPECT_EQ(findHostCommand("Foo"), nullptr);
}

class RunScriptTest : public ScriptTest {
protected:
    // Loads the sections and queues the given lines directly.
    bool runLines(const Lines& lines) {
        // Lines go in already in the queued form "Name,arg", past the section parser, which would
        // expect "Name(arg)".
        for (const auto& line : lines) ScriptControl::pendingCommands().push_back(line);
        return ScriptControl::RunScript(nullptr);
    }
    // Version 0.1 selects the older language, the one in which queued lines are run. ASSERT_TRUE
    // returns from the function it stands in, so this helper has to be void.
    void load(const std::string& sections, ScriptExtension* extension) {
        ASSERT_TRUE(loadScript("[ScriptVersion]\r\nVersion=0.1\r\n" + sections, extension));
    }
    // Has to come before the run that is to be traced, because RunScript appends to an existing
    // trace and does not create one.
    void createTrace(const std::string& bytes = "") { machine_.writeFile(scripttest::tracePath(), bytes); }
    std::string trace() { return machine_.readFile(scripttest::tracePath()); }

    RecordingExtension extension_;
};

// Break inside a section started by RunSection ends the outer run too: with "A", "RunSection,X",
// "B", neither NotInX nor B is reached and the result is false. A missing section ends nothing, so
// B still runs and the result is true.
TEST_F(RunScriptTest, BreakEndsTheRunAlsoFromARunSection) {
    load("[X]\r\nInX(1)\r\nBreak()\r\nNotInX(1)\r\n[Self]\r\nRunSection(Self)\r\n", &extension_);
    extension_.answer = -1;  // the host runs everything; the extension only records
    struct Case {
        Lines lines;
        bool result;
        Lines reached;
    } cases[] = {
        {{"ShowWindow,A,true", "Break", "ShowWindow,B,true"}, false, {"ShowWindow,A,true", "Break"}},
        {{"A", "RunSection,X", "B"}, false, {"A", "RunSection,X", "InX,1", "Break"}},
        {{"A", "break,with,arguments", "B"}, false, {"A", "break,with,arguments"}},
        {{"A", "RunSection,Missing", "B"}, true, {"A", "RunSection,Missing", "B"}},
    };
    for (const auto& c : cases) {
        extension_.lines.clear();
        // The second line is the label because it is what tells the cases apart.
        EXPECT_EQ(runLines(c.lines), c.result) << c.lines[1];
        EXPECT_EQ(extension_.lines, c.reached) << c.lines[1];
        // The lines behind a Break are dropped from the queue; if they stayed, they would run at
        // the start of the next case.
        EXPECT_TRUE(ScriptControl::pendingCommands().empty());
    }
}

TEST_F(RunScriptTest, ASectionThatRunsItselfEndsWithALogLine) {
    load("[Self]\r\nRunSection(Self)\r\n", &extension_);
    extension_.answer = -1;
    EXPECT_TRUE(runLines({"RunSection,Self", "After"}));
    // RunSection,Self is recorded 32 times, counting the one queued here, and After once. The
    // section's single line in the next deeper run is the "1 command lines not run" of the log.
    // Reaching the limit is no Break, so the outer run goes on and returns true.
    EXPECT_EQ(extension_.lines.size(), 33u);  // 32 nested runs, then the line after them
    EXPECT_EQ(extension_.lines.back(), "After");
    EXPECT_EQ(logLines(), (Lines{"ScriptControl::RunScript: Sections nested too deeply; 1 command lines not run.",
                                 "ScriptControl::RunScript: Action name is invalid: After"}));
    EXPECT_TRUE(ScriptControl::pendingCommands().empty());
}

TEST_F(RunScriptTest, TheExtensionSeesEachLineFirst) {
    load("", &extension_);
    // 1 means the extension has dealt with the line, -1 passes it on to the host, which does not
    // know Foo and logs that, and 0 ends the run. Unlike Break, an end by 0 still returns true.
    extension_.answers = {1, -1, 0};
    EXPECT_TRUE(runLines({"Mine,1", "Foo,1", "Stop", "Never"}));
    EXPECT_EQ(extension_.lines, (Lines{"Mine,1", "Foo,1", "Stop"}));
    EXPECT_EQ(logLines(), Lines{"ScriptControl::RunScript: Action name is invalid: Foo"});
}

TEST_F(RunScriptTest, WrongArgumentCountsAreLoggedWhereTheTableSaysAndTheRunGoesOn) {
    load("", nullptr);
    // Of these 19 lines, 15 are logged. SetMaxSize, RunSection and both ExitApp lines have a wrong
    // count too but leave no log line. AddValue appears with too few and with too many arguments,
    // hence twice in the log.
    EXPECT_TRUE(runLines({"ShowMessage,a,b", "SetValue", "SetStyle,a", "SetCaption,a,b,c", "ClearControl",
                          "RemoveData,a", "UpdateListValue,a,b,c", "AddValue,a", "AddValue,a,b,c,d,e",
                          "EnableWindow,a", "ShowWindow,a,b,c", "PopupWindow", "ChangeWindow,a",
                          "SetFocus,a,b", "SetMaxSize,a", "RunSection", "ExitApp", "ExitApp,a,b,c",
                          "Foo,1"}));
    // SetStyle and SetCaption use a wording of their own, "passed" without a full stop, so the
    // texts cannot be merged into one.
    EXPECT_EQ(logLines(), (Lines{"ScriptControl::RunScript:ShowMessage: Invalid parameters.",
                                 "ScriptControl::RunScript:SetValue: Invalid parameters.",
                                 "ScriptControl::RunScript:SetStyle: Invalid parameters passed",
                                 "ScriptControl::RunScript:SetCaption: Invalid parameters passed",
                                 "ScriptControl::RunScript:ClearControl: Invalid parameters.",
                                 "ScriptControl::RunScript:RemoveData: Invalid parameters.",
                                 "ScriptControl::RunScript:UpdateListValue: Invalid parameters.",
                                 "ScriptControl::RunScript:AddValue: Invalid parameters.",
                                 "ScriptControl::RunScript:AddValue: Invalid parameters.",
                                 "ScriptControl::RunScript:EnableWindow: Invalid parameters.",
                                 "ScriptControl::RunScript:ShowWindow: Invalid parameters.",
                                 "ScriptControl::RunScript:PopupWindow: Invalid parameters.",
                                 "ScriptControl::RunScript:ChangeWindow: Invalid parameters.",
                                 "ScriptControl::RunScript:SetFocus: Invalid parameters.",
                                 "ScriptControl::RunScript: Action name is invalid: Foo"}));
}

TEST_F(RunScriptTest, ExitAppAssignsTheRestartFlag) {
    load("", nullptr);
    // The order of the cases matters, as the flag carries over from one to the next: true, false,
    // true, false, then unchanged. The second case shows that ExitApp also clears the flag.
    setRebootRequired(true);
    struct Case {
        const char* line;
        bool restart;
    } cases[] = {
        {"ExitApp,prompt,reboot", true}, {"ExitApp,noprompt", false}, {"exitapp,x,REBOOT", true},
        {"ExitApp,prompt", false},       {"ExitApp,a,b,c", false},  // a wrong count changes nothing
    };
    for (const auto& c : cases) {
        runLines({c.line});
        EXPECT_EQ(isRebootRequired(), c.restart) << c.line;
    }
}

TEST_F(RunScriptTest, TheTraceIsWrittenOnlyWhenItExists) {
    load("", &extension_);
    extension_.answer = -1;
    extension_.variables["Page"] = "Welcome";
    runLines({"ShowWindow,A,true"});
    EXPECT_FALSE(std::filesystem::exists(machine_.host(scripttest::tracePath())));
    EXPECT_TRUE(extension_.resolved.empty());  // nothing resolved for a trace not written

    createTrace("earlier\r\n");
    runLines({"ShowWindow,!Page,true", "Break", "Never"});
    // The trace shows resolved arguments, so !Page appears as Welcome, and it includes the Break
    // but nothing after it. The time is the fixture's fixed one, written month first: tm_mon 2 and
    // tm_mday 9 give 03/09.
    EXPECT_EQ(trace(), "earlier\r\n[03/09/2007 14:05:07] ShowWindow(Welcome,true)\r\n[03/09/2007 14:05:07] Break()\r\n");
    // The extension got the arguments as written.
    EXPECT_EQ(extension_.lines, (Lines{"ShowWindow,A,true", "ShowWindow,!Page,true", "Break"}));
}

TEST_F(RunScriptTest, TheTraceKeepsTheEncodingOfTheFileItFinds) {
    load("", &extension_);
    // These two bytes are the UTF-16 little-endian byte order mark; a file that starts with them
    // gets its new lines in that encoding.
    createTrace(std::string("\xFF\xFE", 2));
    runLines({"A,b"});
    const std::string narrow = "[03/09/2007 14:05:07] A(b)\r\n";
    std::string wide = "\xFF\xFE";
    // Each ASCII character becomes itself and a zero byte, so "A" is 41 00. The braces matter:
    // with parentheses, std::string would take c as a count of zero characters.
    for (char c : narrow) wide += std::string{c, '\0'};
    EXPECT_EQ(trace(), wide);
}

TEST_F(RunScriptTest, NothingRunsInTheNewerLanguage) {
    machine_.writeFile(std::string(scripttest::kConfig) + "\\uninstall.cgf", "[ScriptVersion]\r\nVersion=1.0\r\n");
    ASSERT_TRUE(ScriptControl::Initialize(nullptr, &extension_, "uninstall.cgf", nullptr, variables_));
    // A Break that ran would make RunScript return false, so the true below shows that the queued
    // line was not executed.
    ScriptControl::pendingCommands().push_back("Break");
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));
    EXPECT_TRUE(extension_.lines.empty());
}

}  // namespace
