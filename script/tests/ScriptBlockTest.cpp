/*
 * Follows script text on its way to command lines: tokenizeLine splits a line into words,
 * parseAction turns "Name(a,b)" into "Name,a,b", Parse builds the statements and chains of a
 * section, and Execute writes out the commands of the branches that were chosen. Nothing is run
 * here; the result is a list of lines such as a host would queue. Sections are built in memory,
 * and a RecordingExtension supplies the variables and the restart flag and records which strings
 * get resolved. That record is how the tests see the order in which conditions are evaluated,
 * which runs from the innermost outwards.
 */
#include <gtest/gtest.h>

#include "script/tests/ScriptTestSupport.h"

namespace {

using scripttest::RecordingExtension;
using scripttest::ScriptTest;
using scripttest::sectionOf;

using Lines = std::vector<std::string>;

// A blank separates words until a word contains "(": from there the rest of the line belongs to
// that word, so "ShowWindow(A, 1) and more" stays whole. Blanks at the ends of the line are
// dropped, but two blanks between words leave an empty word, and so "}  else" has three words and
// is not recognised as an else. A blank before "(" cuts the name off from its arguments.
TEST(ScriptBlockWords, LinesSplitIntoWordsAndActions) {
    struct Case {
        const char* line;
        Lines words;
    } cases[] = {
        {"if CheckVariable(Mode, eq, silent)", {"if", "CheckVariable(Mode, eq, silent)"}},
        {"} else if IsAdmin()", {"}", "else", "if", "IsAdmin()"}},
        {"} else", {"}", "else"}},
        {"}  else", {"}", "", "else"}},
        {"  {  ", {"{"}},
        {"if IsAdmin ()", {"if", "IsAdmin", "()"}},
        {"ShowWindow(A, 1) and more", {"ShowWindow(A, 1) and more"}},
        {"a b(c d)", {"a", "b(c d)"}},
    };
    for (const auto& c : cases) {
        std::vector<CStdString> words;
        ScriptBlock::tokenizeLine(c.line, words);
        EXPECT_EQ(Lines(words.begin(), words.end()), c.words) << c.line;
    }
}

// The name in front of "(" and the text up to the outer ")" are joined by a comma, so inner
// parentheses survive: "F(a(b)c)" gives "F,a(b)c". Words behind the closing parenthesis are
// ignored, blanks in the arguments are kept, and empty parentheses add no comma. A missing name or
// a missing parenthesis makes the call fail.
TEST(ScriptBlockWords, ActionsBecomeCommandLines) {
    struct Case {
        const char* text;
        bool ok;
        const char* out;
    } cases[] = {
        {"ShowWindow(Main.Page2,1)", true, "ShowWindow,Main.Page2,1"},
        {"IsAdmin()", true, "IsAdmin"},
        {"SetFocus(Edit1) trailing words", true, "SetFocus,Edit1"},
        {"SetValue(Edit1, a b)", true, "SetValue,Edit1, a b"},
        {"F(a(b)c)", true, "F,a(b)c"},
        {"(x)", false, ""},
        {"IsAdmin", false, ""},
        {"Open(", false, ""},
        {"Close)", false, ""},
    };
    for (const auto& c : cases) {
        CStdString out;
        EXPECT_EQ(ScriptBlock::parseAction(c.text, out), c.ok) << c.text;
        // The output is compared for successful calls alone; what a failed call leaves in it is
        // not fixed by this test.
        if (c.ok) {
            EXPECT_EQ(out, c.out) << c.text;
        }
    }
}

// eq ignores case and surrounding blanks, and a right-hand "empty" stands for the empty string.
// Order is that of text, so "10" is less than "9" because '1' sorts before '9'. includes minds the
// case. The operator itself is not trimmed: " eq" is unknown, and an unknown operator gives false
// even for equal operands.
TEST(ScriptBlockCompare, StringsAndNumbers) {
    struct Case {
        const char* left;
        const char* op;
        const char* right;
        bool result;
    } cases[] = {
        {"Abc", "eq", "aBC", true},      {" abc ", "EQ", "abc", true},  {"", "eq", "empty", true},
        {"x", "eq", "EMPTY", false},     {"a", "ne", "b", true},        {"a", "lt", "b", true},
        {"10", "lt", "9", true},         {"b", "gt", "a", true},        {"hello", "includes", "ell", true},
        {"hello", "includes", "ELL", false},                            {"hello", "begins", "he", true},
        {"hello", "begins", "", true},   {"hello", "ends", "llo", true}, {"abab", "ends", "ab", false},
        {"ab", "ends", "abc", false},    {"abc", " eq", "abc", false},  {"abc", "like", "abc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptBlock::compareStrings(c.left, c.right, c.op), c.result)
            << c.left << " " << c.op << " " << c.right;

    // Here the operator stands between the operands, while compareStrings takes it last. As
    // numbers, 10 is greater than 9, the opposite of the text comparison above. Text operators
    // such as includes give false.
    EXPECT_TRUE(ScriptBlock::compareNumbers(10, "gt", 9));
    EXPECT_TRUE(ScriptBlock::compareNumbers(-1, "LT", 0));
    EXPECT_TRUE(ScriptBlock::compareNumbers(3, "eq", 3));
    EXPECT_TRUE(ScriptBlock::compareNumbers(3, "ne", 4));
    EXPECT_FALSE(ScriptBlock::compareNumbers(3, "includes", 3));
}

// Turns sections into command lines with the variables and the restart flag of extension_. Both
// are passed by pointer, so a test can change them between two runs, and extension_.resolved grows
// from run to run until a test clears it.
class ScriptBlockTest : public ScriptTest {
protected:
    // The command lines a section yields with the given variables.
    Lines run(const Lines& lines) {
        // The block gets a pointer to the section and reads it in Parse, so the section has to be
        // a named object that outlives the block.
        CGFFileSection section = sectionOf(lines);
        // -1 starts at the top level, before the first line; an index of 0 or more would start a
        // nested block at that line.
        ScriptBlock block(&section, -1, &extension_.restart, &extension_.variables, nullptr);
        // -1 is what Parse returns when it has no section at all; malformed lines do not lead to
        // it.
        EXPECT_NE(block.Parse(), -1);
        std::vector<CStdString> out;
        block.Execute(out);
        return {out.begin(), out.end()};
    }
    void setVariable(const char* name, const char* value) { extension_.variables[name] = value; }

    // The block itself is given no extension, so strings in conditions reach
    // extension_.resolveString through the script host. Initialize registers the extension even
    // though it finds no file.
    void SetUp() override {
        // No script file: only the extension matters here, and its missing-file line goes.
        ScriptControl::Initialize(nullptr, &extension_, "none.cgf", nullptr, variables_);
        std::filesystem::remove(machine_.host(scripttest::kLog));
    }

    RecordingExtension extension_;
};

// A line that fits no statement form costs one log line and is skipped, and parsing goes on behind
// it: after "else", "{" and "Nothing", B(2) is still collected. An unterminated block, in
// contrast, is not logged. In the last case the first "if" holds with an empty branch, so the
// chain is decided before A(1) is considered.
TEST_F(ScriptBlockTest, StatementFormsAndMalformedLines) {
    struct Case {
        Lines lines;
        Lines commands;
        Lines log;
    } cases[] = {
        {{"A(1)", "B(x, y z)", "C()"}, {"A,1", "B,x, y z", "C"}, {}},
        {{"A(1)", "else", "{", "Nothing", "B(2)"},
         {"A,1", "B,2"},
         {"ScriptBlock::Parse: Failure parsing statement: else", "ScriptBlock::Parse: Failure parsing statement: {",
          "ScriptBlock::Parse: Failure parsing statement: Nothing"}},
        // A top-level "}" ends the section.
        {{"A(1)", "}", "B(2)"}, {"A,1"}, {}},
        // "}" and "else" two blanks apart is no else-form.
        {{"if true()", "{", "A(1)", "}  else", "{", "B(2)", "}"},
         {"A,1", "B,2"},
         {"ScriptBlock::Parse: Failure parsing statement: }  else",
          "ScriptBlock::Parse: Failure parsing statement: {"}},
        // Unterminated: what was collected stays.
        {{"if true()", "{", "A(1)"}, {"A,1"}, {}},
        // An "if" without a condition word is unconditional.
        {{"if", "{", "A(1)", "}"}, {"A,1"}, {}},
        // Lines between "if" and "{" are not statements.
        {{"if true()", "Lost(1)", "{", "A(1)", "}"}, {"A,1"}, {}},
        // Several "if" lines before one "{": the earlier ones are empty branches of the chain.
        {{"if true()", "if true()", "{", "A(1)", "}"}, {}, {}},
    };
    for (const auto& c : cases) {
        // Removing the log before the run keeps the lines of earlier cases out of the comparison.
        std::filesystem::remove(machine_.host(scripttest::kLog));
        EXPECT_EQ(run(c.lines), c.commands) << c.lines.front();
        EXPECT_EQ(logLines(), c.log) << c.lines.front();
    }
}

TEST_F(ScriptBlockTest, ChainsTakeTheFirstBranchThatHolds) {
    // The chain covers four ways in: the opening if, an else with "if", an else with "when", which
    // works the same, and the bare else. After() lies outside, so it must follow whichever branch
    // was taken.
    const Lines chain = {"if CheckVariable(Mode,eq,silent)", "{", "A(1)",
                         "} else if CheckVariable(Mode,eq,quiet)", "{", "B(1)",
                         "} else when CheckVariable(Mode,eq,loud)", "{", "C(1)",
                         "} else", "{", "D(1)", "}", "After()"};
    struct Case {
        const char* mode;
        // For QUIET the first condition fails and the second holds because eq ignores case, which
        // gives B(1); the branches behind it are then left out.
        Lines commands;
    } cases[] = {
        {"silent", {"A,1", "After"}},
        {"QUIET", {"B,1", "After"}},
        {"loud", {"C,1", "After"}},
        {"other", {"D,1", "After"}},
    };
    for (const auto& c : cases) {
        setVariable("Mode", c.mode);
        EXPECT_EQ(run(chain), c.commands) << c.mode;
    }
    // Without a final else nothing of the chain is taken.
    setVariable("Mode", "other");
    EXPECT_EQ(run({"Before()", "if CheckVariable(Mode,eq,silent)", "{", "A(1)", "}", "After()"}),
              (Lines{"Before", "After"}));
}

TEST_F(ScriptBlockTest, NestedConditionsAreEvaluatedWhenParsedEvenInBranchesNotTaken) {
    // FindSubstring resolves its arguments, so the order of resolutions shows the order of
    // evaluation.
    const Lines lines = {"if FindSubstring(outer,zzz)",
                         "{",
                         "Outer(1)",
                         "if FindSubstring(inner1,inner)",
                         "{",
                         "Inner(1)",
                         "if FindSubstring(deepest,deep)",
                         "{",
                         "Deep(1)",
                         "}",
                         "}",
                         "} else",
                         "{",
                         "if FindSubstring(other,zzz)",
                         "{",
                         "Other(1)",
                         "} else",
                         "{",
                         "Fallback(1)",
                         "}",
                         "}"};
    // "outer" does not contain "zzz", so the else branch counts; there "other" does not contain
    // "zzz" either, which leaves Fallback(1).
    EXPECT_EQ(run(lines), (Lines{"Fallback,1"}));
    // Arguments come in pairs, text and then substring. The three-level branch is resolved from
    // the inside out although its outer condition turns out false, then the else branch, and the
    // outer condition last. Evaluating conditions on demand would change this list, and with it
    // what an extension gets to see.
    EXPECT_EQ(extension_.resolved,
              (Lines{"deepest", "deep", "inner1", "inner", "other", "zzz", "outer", "zzz"}));

    // The list holds the resolutions of the first run and has to be emptied for the exact
    // comparison below.
    extension_.resolved.clear();
    EXPECT_EQ(run({"if FindSubstring(outer,out)", "{", "Outer(1)", "if FindSubstring(inner,inn)", "{",
                   "Inner(1)", "}", "Tail(1)", "}"}),
              (Lines{"Outer,1", "Inner,1", "Tail,1"}));
    EXPECT_EQ(extension_.resolved, (Lines{"inner", "inn", "outer", "out"}));
}

// The section has 600001 lines: two for each of 200000 openings, the core and 200000 closings.
// Parsing, executing or destroying the tree with one recursive call per level would need 200000
// stack frames, so these steps have to keep their nesting in memory of their own.
TEST_F(ScriptBlockTest, DeepNestingNeedsNoDeepStack) {
    Lines lines;
    const int depth = 200000;
    for (int i = 0; i < depth; ++i) {
        lines.push_back("if true()");
        lines.push_back("{");
    }
    lines.push_back("Core(1)");
    for (int i = 0; i < depth; ++i) lines.push_back("}");
    EXPECT_EQ(run(lines), (Lines{"Core,1"}));
}

TEST_F(ScriptBlockTest, ParseReportsWhereItStopped) {
    CGFFileSection section = sectionOf({"A(1)", "}", "B(1)"});
    // The result is the index of the line that ended the block, here the "}" at index 1; B(1) is
    // not looked at.
    EXPECT_EQ(ScriptBlock(&section, -1, nullptr, nullptr, nullptr).Parse(), 1);
    CGFFileSection open = sectionOf({"A(1)", "if true()", "{"});
    // Without a closing brace the result is the number of lines, 3, both from the top level and
    // from the nested start at the "if" on index 1.
    EXPECT_EQ(ScriptBlock(&open, -1, nullptr, nullptr, nullptr).Parse(), 3);
    EXPECT_EQ(ScriptBlock(&open, 1, nullptr, nullptr, nullptr).Parse(), 3);

    // A nested start on a line that opens no chain collects nothing.
    CGFFileSection odd = sectionOf({"{", "A(1)", "if true()", "{", "B(1)", "}", "}"});
    ScriptBlock misplaced(&odd, 0, nullptr, nullptr, nullptr);
    // Inner braces are still counted: the "}" at index 5 closes the one at 3, and the block ends
    // at 6, the partner of the first line.
    EXPECT_EQ(misplaced.Parse(), 6);
    EXPECT_TRUE(misplaced.statements().empty());

    EXPECT_EQ(ScriptBlock(nullptr, -1, nullptr, nullptr, nullptr).Parse(), -1);
    // This one line is the whole log, so neither the unterminated section nor the misplaced start
    // wrote anything.
    EXPECT_EQ(logLines(), Lines{"ScriptBlock::Parse: Invalid main section. Parsing failed miserably."});
}

// Names of conditions ignore case. A variable that was not set and a control that is not
// registered both count as empty, with size and length 0. With an unknown list, "in" and "notin"
// are both false, so one cannot be used as the negation of the other. IsRebootSet ignores its
// arguments.
TEST_F(ScriptBlockTest, ConditionsWithoutControls) {
    setVariable("Mode", "Silent");
    setVariable("Blank", "");
    struct Case {
        const char* condition;
        bool result;
    } cases[] = {
        {"true()", true},
        {"TRUE()", true},
        {"CheckVariable(Mode,eq,silent)", true},
        {"checkvariable(Mode,EQ,silent)", true},
        {"CheckVariable(Never,eq,empty)", true},
        {"CheckVariable(Blank,eq,)", true},
        {"CheckVariable(Mode, eq, silent)", false},  // " eq" is no operator
        {"CheckVariable(Mode,eq,!Mode)", true},      // the value is resolved
        {"CheckVariable(Mode,eq)", false},           // wrong count: false, no log line
        {"FindSubstring(Hello World,WORLD)", true},
        {"FindSubstring(Hello,xyz)", false},
        {"IsRebootSet()", false},
        {"IsRebootSet(any,number,of,arguments)", false},
        {"CheckValue(NoSuchControl,eq,empty)", true},  // an unregistered control's value is empty
        {"CheckValue(NoSuchControl,in,NoSuchList)", false},
        {"CheckValue(NoSuchControl,notin,NoSuchList)", false},
        {"CheckSize(NoSuchControl,eq,0)", true},
        {"CheckLength(NoSuchControl,lt,1)", true},
        {"IsTreeItemChecked(NoSuchTree,A)", false},
        {"TreeNotChecked(NoSuchTree)", false},
        {"IsWindowActive(A,B)", false},
        {"IsAdmin", false},
        {"NoSuchCondition()", false},
        {"(x)", false},
    };
    for (const auto& c : cases) {
        // evalCondition works without a section, so a null one is enough as long as Parse is not
        // called.
        ScriptBlock block(nullptr, -1, &extension_.restart, &extension_.variables, nullptr);
        EXPECT_EQ(block.evalCondition(c.condition), c.result) << c.condition;
    }
    extension_.restart = true;
    // The flag is read through the pointer. A null pointer counts as not set, and without a
    // variable map CheckVariable is false even for a comparison with empty, which holds for an
    // unset variable when there is a map.
    EXPECT_TRUE(ScriptBlock(nullptr, -1, &extension_.restart, nullptr, nullptr).evalCondition("IsRebootSet()"));
    EXPECT_FALSE(ScriptBlock(nullptr, -1, nullptr, nullptr, nullptr).evalCondition("IsRebootSet()"));
    EXPECT_FALSE(ScriptBlock(nullptr, -1, nullptr, nullptr, nullptr).evalCondition("CheckVariable(X,eq,empty)"));

    // Three of the failures above are logged: no parentheses, an unknown name and a missing name.
    // Wrong counts and unknown operators are silent.
    EXPECT_EQ(logLines(), (Lines{"ScriptBlock::evalCondition: parseAction failed for : IsAdmin",
                                 "ScriptBlock::evalCondition: Action name is invalid: NoSuchCondition",
                                 "ScriptBlock::evalCondition: parseAction failed for : (x)"}));
}

// How the application's last removal ended, by its word, or one of several separated by "|"; a
// block that knows of no removal has had none.
TEST_F(ScriptBlockTest, CheckUninstallResultAsksHowTheLastRemovalEnded) {
    struct Case {
        const char* condition;
        // False leaves out the call of setRemovalOutcome; the outcome column then has no effect.
        bool withOutcome;
        RemovalOutcome outcome;
        bool result;
    } cases[] = {
        {"CheckUninstallResult(none)", false, RemovalOutcome::kRemoved, true},
        {"CheckUninstallResult(removed)", false, RemovalOutcome::kRemoved, false},
        {"CheckUninstallResult(none)", true, RemovalOutcome::kNone, true},
        {"CheckUninstallResult(removed)", true, RemovalOutcome::kRemoved, true},
        {"CheckUninstallResult(REMOVED)", true, RemovalOutcome::kRemoved, true},
        {"CheckUninstallResult(removed)", true, RemovalOutcome::kFailed, false},
        {"CheckUninstallResult(failed)", true, RemovalOutcome::kFailed, true},
        {"CheckUninstallResult(notwritten)", true, RemovalOutcome::kNotWritten, true},
        {"CheckUninstallResult(noengine)", true, RemovalOutcome::kNoEngine, true},
        {"CheckUninstallResult(refused)", true, RemovalOutcome::kRefused, true},
        {"CheckUninstallResult(notwritten|noengine|refused)", true, RemovalOutcome::kNoEngine, true},
        {"CheckUninstallResult(notwritten|noengine|refused)", true, RemovalOutcome::kFailed, false},
        {"CheckUninstallResult(removed |failed)", true, RemovalOutcome::kRemoved, false},  // "removed " is no word
        {"CheckUninstallResult()", true, RemovalOutcome::kNone, false},
        {"CheckUninstallResult(removed,failed)", true, RemovalOutcome::kRemoved, false},  // wrong count
    };
    // Words are compared whole and without regard to case, and one match among the alternatives is
    // enough: with kNoEngine, "notwritten|noengine|refused" holds through its second word. An
    // empty argument is no word and does not mean none.
    for (const auto& c : cases) {
        ScriptBlock block(nullptr, -1, &extension_.restart, &extension_.variables, nullptr);
        // The block receives a pointer, so the outcome has to stay alive until evalCondition has
        // run; here it lives in the table.
        if (c.withOutcome) block.setRemovalOutcome(&c.outcome);
        EXPECT_EQ(block.evalCondition(c.condition), c.result) << c.condition;
    }
    EXPECT_EQ(logLines(), Lines{});
}

TEST_F(ScriptBlockTest, ConditionWordWithABlankBeforeItsParenthesisFailsWhenEvaluated) {
    // The line splits into "if", "IsAdmin" and "()", and the condition is the second word alone.
    // Without parentheses it cannot be parsed, which counts as false, so the else branch is taken.
    EXPECT_EQ(run({"if IsAdmin ()", "{", "A(1)", "} else", "{", "B(1)", "}"}), Lines{"B,1"});
    EXPECT_EQ(logLines(), Lines{"ScriptBlock::evalCondition: parseAction failed for : IsAdmin"});
}

}  // namespace
