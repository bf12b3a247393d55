#include <gtest/gtest.h>

#include "foundation/RebootReplace.h"
#include "gui/GuiApplication.h"
#include "script/tests/CGFTestSupport.h"

namespace {

using cgftest::CGFTest;
using Lines = std::vector<std::string>;

// Records the exit requests.
class RecordingApplication : public GuiApplication {
public:
    WindowTemplate* FindTemplate(const CStdStr<char>&) override { return nullptr; }
    TemplateItem* FindTemplateItem(const CStdStr<char>&, const CStdStr<char>&) override { return nullptr; }
    bool ExitApp(bool confirm) override {
        exits.push_back(confirm ? "confirm" : "no confirm");
        return true;
    }
    bool ConfirmExit() override { return true; }
    bool& confirmExit() override { return confirm; }
    bool& closing() override { return closingFlag; }
    std::vector<CStdStr<char>>& windowHistory() override { return history; }

    std::vector<std::string> exits;
    bool confirm = true;
    bool closingFlag = false;
    std::vector<CStdStr<char>> history;
};

TEST_F(CGFTest, ExitAppAsksTheApplicationToEnd) {
    RecordingApplication application;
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
    EXPECT_EQ(driver.FindSymbol("ExitApp")->name, "ExitApp");
    EXPECT_EQ(driver.FindSymbol("PrinterBusy")->type, kSymbolFunction);
    // Later calls change no symbol.
    VariableMap other{{"Mode", "wizard"}};
    EXPECT_TRUE(driver.Initialize(other));
    EXPECT_EQ(*driver.FindSymbol("mode")->text, "silent");
    // Input texts take part in the language like any text.
    driver.Parse({"r = Count + 1; t = Mode + Count;"});
    EXPECT_EQ(driver.FindSymbol("r")->number, 4);
    EXPECT_EQ(*driver.FindSymbol("t")->text, "silent3");
}

TEST_F(CGFTest, LinesAreJoinedWithNothingBetweenThem) {
    driver_.Parse({"f(", ");"});
    EXPECT_EQ(calls_, Lines{"f()"});
    run("a = 1; ab = 2;");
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
    driver_.AddFunction("again", [&](std::vector<CStdStr<char>>&, BuiltinResults&) {
        ++depth;
        deepest = std::max(deepest, depth);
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
    machine_.writeFile(std::string(scripttest::kConfig) + "\\uninstall.cgf",
                       "[ScriptVersion]\r\nVersion=1.0\r\n"
                       "[Main.Load]\r\nn = 2;\r\nwhile n > 0 {\r\nnote(n);\r\nn = n - 1;\r\n}\r\n"
                       "[Main.Close]\r\nnote(\"closing\");\r\n");
    std::vector<std::string> notes;
    driver.AddFunction("note", [&notes](std::vector<CStdStr<char>>& a, BuiltinResults&) {
        notes.push_back(a.at(0));
        return 0;
    });
    VariableMap variables;
    ASSERT_TRUE(ScriptControl::Initialize(nullptr, nullptr, "uninstall.cgf", &driver, variables));
    EXPECT_FALSE(ScriptControl::runWindowLoad("Main"));
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));
    EXPECT_FALSE(ScriptControl::runWindowClose("Page"));
    EXPECT_EQ(notes, (Lines{"2", "1", "closing"}));
    EXPECT_TRUE(ScriptControl::pendingCommands().empty());
}

}  // namespace
