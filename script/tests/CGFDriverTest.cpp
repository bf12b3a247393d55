/*
 * Tests how scripts reach the driver and what they share: built-ins against variables of the same
 * name, the joining of a section's lines, variables that outlive a section, and the limit on
 * sections that run sections. Most tests run text through a driver and read back symbols, recorded
 * calls and the log. Where a call needs an application, an extension or a script file,
 * ScriptControl::Initialize comes first and supplies it.
 */
#include <gtest/gtest.h>

#include "foundation/RebootReplace.h"
#include "script/tests/CGFTestSupport.h"

namespace {

using cgftest::CGFTest;
using cgftest::RecordingApplication;
using Lines = std::vector<std::string>;

// Except in the last case, the restart flag starts as the opposite of what the call must leave, so
// a call that never touched it would fail. The last case passes three arguments: result 1, one log
// line, no exit request, and the flag stays true.
TEST_F(CGFTest, ExitAppAsksTheApplicationToEnd) {
    RecordingApplication application;
    // False is expected, yet the application passed in is kept: the exit requests below are
    // recorded in it.
    ASSERT_FALSE(ScriptControl::Initialize(&application, nullptr, "none.cgf", nullptr, variables_));
    struct Case {
        const char* call;
        bool restartBefore;
        const char* exit;  // null: no request
        bool restartAfter;
        int result;
    } cases[] = {
        {"ExitApp()", true, "no confirm", false, 0},
        {"ExitApp(\"prompt\", \"reboot\")", false, "confirm", true, 0},
        {"exitapp(\"PROMPT\")", true, "confirm", false, 0},
        {"EXITAPP(\"noprompt\", \"Reboot\")", false, "no confirm", true, 0},
        {"ExitApp(1, 2, 3)", true, nullptr, true, 1},
    };
    for (const auto& c : cases) {
        machine_.writeFile(scripttest::kLog, "");
        application.exits.clear();
        setRebootRequired(c.restartBefore);
        run(std::string("r = ") + c.call + ";");
        EXPECT_EQ(application.exits, c.exit ? Lines{c.exit} : Lines{}) << c.call;
        EXPECT_EQ(isRebootRequired(), c.restartAfter) << c.call;
        EXPECT_EQ(valueOf("r"), "N:" + std::to_string(c.result)) << c.call;
        EXPECT_EQ(logLines(), c.exit ? Lines{} : Lines{"Number of arguments is incorrect"}) << c.call;
    }
    // PrinterBusy takes anything and does nothing.
    run("r = 5; r = PrinterBusy(1, \"x\", ref r);");
    EXPECT_EQ(valueOf("r"), "N:0");
}

TEST_F(CGFTest, InitializeEntersVariablesThenBuiltIns) {
    CGFControl driver;
    VariableMap variables{{"Mode", "silent"}, {"exitapp", "1"}, {"Count", "3"}};
    EXPECT_TRUE(driver.Initialize(variables));
    EXPECT_EQ(driver.FindSymbol("MODE")->type, kSymbolText);
    EXPECT_EQ(*driver.FindSymbol("mode")->text, "silent");
    EXPECT_EQ(driver.FindSymbol("count")->type, kSymbolText);
    // A built-in hides the variable of its name.
    EXPECT_EQ(driver.FindSymbol("ExitApp")->type, kSymbolFunction);
    // The lower-case "exitapp" came from the map; the symbol must carry the built-in's own
    // spelling.
    EXPECT_EQ(driver.FindSymbol("ExitApp")->name, "ExitApp");
    EXPECT_EQ(driver.FindSymbol("PrinterBusy")->type, kSymbolFunction);
    // Later calls change no symbol.
    VariableMap other{{"Mode", "wizard"}};
    EXPECT_TRUE(driver.Initialize(other));
    EXPECT_EQ(*driver.FindSymbol("mode")->text, "silent");
    // Input texts take part in the language like any text.
    driver.Parse({"r = Count + 1; t = Mode + Count;"});
    // Count is the text "3", which + reads as a number here: 3 + 1 = 4. "silent" is no number, so
    // Mode + Count joins to "silent3".
    EXPECT_EQ(driver.FindSymbol("r")->number, 4);
    EXPECT_EQ(*driver.FindSymbol("t")->text, "silent3");
}

TEST_F(CGFTest, LinesAreJoinedWithNothingBetweenThem) {
    driver_.Parse({"f(", ");"});
    EXPECT_EQ(calls_, Lines{"f()"});
    run("a = 1; ab = 2;");
    // Joined, this is "x = ab;", so x gets 2. A blank between the lines would make it "x = a b;",
    // a syntax error, and x would stay unset.
    driver_.Parse({"x = a", "b;"});
    EXPECT_EQ(valueOf("x"), "N:2");
}

TEST_F(CGFTest, SectionsShareTheirVariablesButRunOnlyTheirOwnStatements) {
    run("f(1); v = \"kept\";");
    run("f(v);");
    EXPECT_EQ(calls_, (Lines{"f(1)", "f(kept)"}));
}

TEST_F(CGFTest, SectionsThatRunSectionsStopAtTheirDepth) {
    int depth = 0;
    int deepest = 0;
    driver_.AddFunction("again", [&](std::vector<CStdString>&, BuiltinResults&) {
        ++depth;
        deepest = std::max(deepest, depth);
        // The outer run counts as a level itself. With a limit of 3, the run and two calls of
        // Parse from here would go through, depth would reach 3, and the third call from here
        // would be refused. The refusal unwinds normally, so the outer section still reaches
        // f("after") and the log gets one line.
        driver_.Parse({"again();"});
        --depth;
        return 0;
    });
    run("again(); f(\"after\");");
    EXPECT_EQ(deepest, CGFControl::kMaxParseDepth);
    EXPECT_EQ(calls_, Lines{"f(after)"});
    EXPECT_EQ(logLines(), Lines{"CGFControl::Parse: Sections nested too deeply; section not run."});
}

TEST_F(CGFTest, TheHostHandsSectionsOfVersionOneToTheDriver) {
    CGFControl driver;
    // The loop spans several lines, so it works only because the section is parsed as one text: "n
    // = 2;while n > 0 {note(n);n = n - 1;}" gives the notes 2 and 1.
    machine_.writeFile(std::string(scripttest::kConfig) + "\\uninstall.cgf",
                       "[ScriptVersion]\r\nVersion=1.0\r\n"
                       "[Main.Load]\r\nn = 2;\r\nwhile n > 0 {\r\nnote(n);\r\nn = n - 1;\r\n}\r\n"
                       "[Main.Close]\r\nnote(\"closing\");\r\n");
    std::vector<std::string> notes;
    driver.AddFunction("note", [&notes](std::vector<CStdString>& a, BuiltinResults&) {
        notes.push_back(a.at(0));
        return 0;
    });
    VariableMap variables;
    ASSERT_TRUE(ScriptControl::Initialize(nullptr, nullptr, "uninstall.cgf", &driver, variables));
    EXPECT_TRUE(ScriptControl::runWindowLoad("Main"));
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));
    EXPECT_TRUE(ScriptControl::runWindowClose("Page"));
    EXPECT_EQ(notes, (Lines{"2", "1", "closing"}));
    // Nothing is left queued: the driver ran the sections as they were handed over.
    EXPECT_TRUE(ScriptControl::pendingCommands().empty());
}

}  // namespace

namespace {

TEST_F(CGFTest, TheWizardsCommandsAndConditionsAreFunctions) {
    // A command's value: 1 when a command list would go on, 0 when it would stop; a wrong
    // argument count is logged as in the block language.
    run("a = ShowWindow(\"x\", \"true\"); b = Break(); c = ShowWindow(\"x\");");
    // 1 says only that a command list would go on: the window was invalid, as the log shows.
    EXPECT_EQ(valueOf("a"), "N:1");
    EXPECT_EQ(valueOf("b"), "N:0");
    EXPECT_EQ(valueOf("c"), "N:1");
    EXPECT_EQ(logLines(), (Lines{"ScriptControl::RunScript:ShowWindow: Window is invalid : x",
                                 "ScriptControl::RunScript:ShowWindow: Invalid parameters."}));

    // A condition's value: 1 when it holds; a wrong argument count never holds.
    scripttest::RecordingExtension extension;
    extension.variables["Mode"] = "Silent";
    extension.restart = true;
    ASSERT_FALSE(ScriptControl::Initialize(nullptr, &extension, "none.cgf", nullptr, variables_));
    run("a = IsRebootSet(); b = CheckVariable(\"mode\", \"eq\", \"silent\"); c = CheckVariable(\"Mode\", \"eq\");"
        "d = FindSubstring(\"abc\", \"x\");");
    EXPECT_EQ(valueOf("a"), "N:1");
    EXPECT_EQ(valueOf("b"), "N:1");
    EXPECT_EQ(valueOf("c"), "N:0");
    EXPECT_EQ(valueOf("d"), "N:0");
    // Commands reach the extension first, with their texts as arguments.
    run("SetValue(\"Box\", 1, \"two words\");");
    // The number 1 arrives as text, and "two words" stays one argument.
    EXPECT_EQ(extension.lines, Lines{"SetValue,Box,1,two words"});
}

}  // namespace
