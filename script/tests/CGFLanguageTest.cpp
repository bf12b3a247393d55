#include <gtest/gtest.h>

#include "script/tests/CGFTestSupport.h"

namespace {

using cgftest::CGFTest;
using Lines = std::vector<std::string>;

// Adds the built-in "put": it puts its arguments of the form "name=value" into the results.
void addPut(CGFControl& driver) {
    driver.AddFunction("put", [](std::vector<CStdString>& arguments, BuiltinResults& results) {
        for (const auto& argument : arguments) {
            const std::size_t equals = argument.find('=');
            if (equals == CStdString::npos) continue;
            results[argument.substr(0, equals)] = argument.substr(equals + 1);
        }
        return 7;
    });
}

TEST_F(CGFTest, SyntaxErrorsAndWhatRunsBeforeThem) {
    struct Case {
        const char* text;
        Lines calls;
        const char* error;  // the one log line; empty for none
    } cases[] = {
        {"x = 1", {}, "syntax error, unexpected $end, expecting ';'"},
        {"if x { }", {}, "syntax error, unexpected '}'"},
        {"", {}, "syntax error, unexpected $end"},
        {"f(); g(2);", {"f()", "g(2)"}, ""},
        {"f(); ;", {"f()"}, "syntax error, unexpected ';', expecting $end"},
        {"f(); }", {"f()"}, "syntax error, unexpected '}', expecting $end"},
        {"f();\tg();", {"f()"}, "syntax error, unexpected $undefined, expecting $end"},
        {"f(); x = ;", {}, "syntax error, unexpected ';'"},
        {"f(); x = 1 + 2 + 3;", {}, "syntax error, unexpected '+', expecting ';'"},
        {"f(); x = (1 + 2);", {}, "syntax error, unexpected '+', expecting ')'"},
        {"f(); if x { g(); } else g();", {}, "syntax error, unexpected FNCT, expecting '{'"},
        {"f(g());", {}, "syntax error, unexpected FNCT, expecting ')' or ','"},
        {"x = f() + 1;", {}, "syntax error, unexpected '+', expecting ';'"},
        {"x = a < b < c;", {}, "syntax error, unexpected '<', expecting ';'"},
        {"unknown(1);", {}, "syntax error, unexpected '(', expecting '?'"},
        {"f(1) g();", {}, "syntax error, unexpected FNCT, expecting ';'"},
        {"f(); /* open", {"f()"}, ""},
        {"f(); x = /* open", {}, "syntax error, unexpected $end"},
        {"return; f(ref 1);", {}, "syntax error, unexpected NUMBER, expecting VAR or NUMVAR or STRVAR"},
    };
    for (const auto& c : cases) {
        machine_.writeFile(scripttest::kLog, "");
        calls_.clear();
        run(c.text);
        EXPECT_EQ(calls_, c.calls) << c.text;
        Lines log = logLines();
        if (!log.empty() && log.front() == "C-like comment was not closed.") log.erase(log.begin());
        EXPECT_EQ(log, *c.error ? Lines{c.error} : Lines{}) << c.text;
    }
}

TEST_F(CGFTest, StatementsRunOnceInTheOrderWritten) {
    run("f(1); if 1 { f(2); f(3); if 0 { f(0); } else { f(4); } } f(5); n = 3; "
        "while n > 0 { f(n); n = n - 1; } return; f(6);");
    EXPECT_EQ(calls_, (Lines{"f(1)", "f(2)", "f(3)", "f(4)", "f(5)", "f(3)", "f(2)", "f(1)", "f(6)"}));
}

TEST_F(CGFTest, ConditionsTestNumbersOnly) {
    struct Case {
        const char* setup;
        Lines ifElse;       // if c { f(then); } else { f(else); }
        const char* choice;  // r = c ? 1 : 2;
        Lines loop;         // while c { g(); c = 0; }
    } cases[] = {
        {"c = 0;", {"f(else)"}, "N:2", {}},
        {"c = 7;", {"f(then)"}, "N:1", {"g()"}},
        {"c = \"1\";", {"f(else)"}, "N:1", {}},
        {"", {"f(else)"}, "N:1", {}},  // never assigned
    };
    for (const auto& c : cases) {
        CGFControl driver;
        std::vector<std::string> calls;
        for (const char* name : {"f", "g"})
            driver.AddFunction(name, [&calls, name](std::vector<CStdString>& a, BuiltinResults&) {
                calls.push_back(std::string(name) + "(" + (a.empty() ? "" : a[0]) + ")");
                return 0;
            });
        driver.Initialize(variables_);
        driver.Parse({std::string(c.setup) + " if c { f(\"then\"); } else { f(\"else\"); } r = c ? 1 : 2;"});
        EXPECT_EQ(calls, c.ifElse) << c.setup;
        EXPECT_EQ(driver.FindSymbol("r")->number, c.choice[2] - '0') << c.setup;
        calls.clear();
        driver.Parse({std::string(c.setup) + " while c { g(); c = 0; }"});
        EXPECT_EQ(calls, c.loop) << c.setup;
    }
}

TEST_F(CGFTest, Operators) {
    run("s = \"ab\"; t = s; n = 5; m = n; u = 0;");
    EXPECT_EQ(valueOf("t"), "T:ab");
    EXPECT_EQ(driver_.FindSymbol("t")->text, driver_.FindSymbol("s")->text);  // the same text, shared
    EXPECT_EQ(valueOf("m"), "N:5");

    struct Case {
        const char* expression;
        const char* value;  // "-" when the assignment gets no value
    } cases[] = {
        {"7 / 2", "N:3"},
        {"-7 / 2", "N:-3"},
        {"2147483647 + 1", "N:-2147483648"},
        {"-2147483647 - 2", "N:2147483647"},
        {"65536 * 65536", "N:0"},
        {"-(1)", "N:-1"},
        {"- - 4", "N:4"},
        {"6 & 3", "N:2"},
        {"6 | 3", "N:7"},
        {"\"12\" + 1", "N:13"},
        {"\"-5\" * 2", "N:-10"},
        {"\"+5\" - n", "N:0"},
        {"\"99999999999\" + 0", "N:2147483647"},
        {"s + 1", "T:ab1"},
        {"1 + s", "T:1ab"},
        {"s + s", "T:abab"},
        {"\" 5\" + 1", "T: 51"},
        {"\"-\" + 1", "T:-1"},
        {"never + 1", "T:1"},
        {"\"ABC\" == \"abc\"", "N:1"},
        {"s != \"AB\"", "N:0"},
        {"\"10\" > \"9\"", "N:1"},
        {"\"10\" > \"9a\"", "N:0"},
        {"n >= 5", "N:1"},
        {"n <= 4", "N:0"},
        {"n < 6", "N:1"},
        {"!0", "N:1"},
        {"!\"\"", "N:1"},
        {"!\"a\"", "N:0"},
        {"!n", "N:0"},
        {"!never", "N:1"},
        {"n ? s : 1", "T:ab"},
        {"1 / 0", "-"},
        {"-s", "-"},
        {"s - 1", "-"},
        {"s * 2", "-"},
        {"-2147483647 - 1 / -1", "-"},  // one operator per level: a syntax error
    };
    for (const auto& c : cases) {
        run("r = 42; r = " + std::string(c.expression) + ";");
        const std::string expected = std::string(c.value) == "-" ? "N:42" : c.value;
        EXPECT_EQ(valueOf("r"), expected) << c.expression;
    }
    machine_.writeFile(scripttest::kLog, "");
    run("r = 1 / u;");
    run("r = s / 2;");
    EXPECT_EQ(logLines(), (Lines{"CGFControl::Evaluate: Division by zero.",
                                 "CGFControl::Evaluate: Operator / needs numbers: ab, 2"}));
    // The most negative number divided by -1 wraps instead of trapping.
    run("a = -2147483647 - 1; b = -1; r = a / b;");
    EXPECT_EQ(valueOf("r"), "N:-2147483648");
}

TEST_F(CGFTest, CallsPassTheirArgumentsAsTexts) {
    run("f(1, \"a\", never, -2);");
    EXPECT_EQ(calls_, (Lines{"f(1,a,,-2)"}));
    calls_.clear();
    run("f(1 + 2, \"x\" == \"X\", \"a\\\"b\"); g(,1);");
    EXPECT_EQ(calls_, (Lines{"f(3,1,a\\\"b)", "g(1)"}));
    // An argument without value is left out.
    calls_.clear();
    run("f(1, 2 / 0, 3);");
    EXPECT_EQ(calls_, (Lines{"f(1,3)"}));

    // The call's value is the function's result; the arguments are the function's to change.
    driver_.AddFunction("twice", [](std::vector<CStdString>& arguments, BuiltinResults&) {
        arguments.push_back("changed");
        return static_cast<int>(arguments.size()) * 2;
    });
    run("r = twice(1, 2);");
    EXPECT_EQ(valueOf("r"), "N:6");
}

TEST_F(CGFTest, ByReferenceResultsAreWrittenBack) {
    addPut(driver_);
    // The function sees the variable's name; one result of that name becomes its text.
    run("r = put(ref v, \"v=first\");");
    EXPECT_EQ(valueOf("v"), "T:first");
    EXPECT_EQ(valueOf("r"), "N:7");
    EXPECT_TRUE(cgfResults().empty());

    // The flag stays on the symbol: later calls pass the name too.
    run("f(v);");
    EXPECT_EQ(calls_, (Lines{"f(v)"}));

    // Results are matched in the map's order (descending names): written back when the
    // arguments come in that order, else only up to the first mismatch; all are removed.
    run("put(ref b1, ref a1, \"a1=A\", \"b1=B\");");
    EXPECT_EQ(valueOf("a1"), "T:A");
    EXPECT_EQ(valueOf("b1"), "T:B");
    run("put(ref a2, ref b2, \"a2=A\", \"b2=B\");");
    EXPECT_EQ(valueOf("a2"), "T:A");
    EXPECT_EQ(valueOf("b2"), "VAR");
    EXPECT_TRUE(cgfResults().empty());

    // The names must match exactly, case and all.
    run("put(ref Cased, \"cased=x\");");
    EXPECT_EQ(valueOf("Cased"), "VAR");
    EXPECT_TRUE(cgfResults().empty());

    // Another count than the by-reference arguments writes nothing and leaves the results.
    run("put(ref w, \"w=1\", \"extra=2\");");
    EXPECT_EQ(valueOf("w"), "VAR");
    EXPECT_EQ(cgfResults().size(), 2u);
    cgfResults().clear();
    run("put(\"loose=1\");");
    EXPECT_EQ(cgfResults().count("LOOSE"), 1u);

    // A result that was there before the call is not the call's.
    cgfResults().clear();
    cgfResults()["z"] = "old";
    run("put(ref z, \"z=new\");");
    EXPECT_EQ(valueOf("z"), "VAR");
    EXPECT_EQ(cgfResults().at("z"), "new");

    // In a loop every round gathers its own references.
    cgfResults().clear();
    run("n = 3; while n > 0 { put(ref q, \"q=round\"); n = n - 1; }");
    EXPECT_EQ(valueOf("q"), "T:round");
    EXPECT_TRUE(cgfResults().empty());

    // A number variable passed by reference becomes a text.
    run("k = 5; put(ref k, \"k=five\");");
    EXPECT_EQ(valueOf("k"), "T:five");
}

TEST_F(CGFTest, NestingGuards) {
    auto nestedIfs = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "if 1 { ";
        text += "f(); ";
        for (int i = 0; i < levels; ++i) text += "} ";
        return text + "f();";
    };
    run(nestedIfs(CGFControl::kMaxNesting));
    EXPECT_EQ(calls_, (Lines{"f()", "f()"}));
    EXPECT_EQ(logLines(), Lines{});

    calls_.clear();
    run(nestedIfs(CGFControl::kMaxNesting + 1));
    EXPECT_EQ(calls_, Lines{});
    EXPECT_EQ(logLines(), Lines{"syntax error, nesting deeper than 200 levels"});

    machine_.writeFile(scripttest::kLog, "");
    run("x = " + std::string(CGFControl::kMaxNesting, '-') + "1;");
    EXPECT_EQ(valueOf("x"), "N:1");
    run("x = " + std::string(CGFControl::kMaxNesting + 1, '-') + "1;");
    EXPECT_EQ(valueOf("x"), "N:1");
    EXPECT_EQ(logLines(), Lines{"syntax error, nesting deeper than 200 levels"});

    // Far deeper texts, closed or not, are syntax errors too.
    run(nestedIfs(10000));
    std::string open;
    for (int i = 0; i < 10000; ++i) open += "while 1 { ";
    run(open);
    EXPECT_EQ(calls_, Lines{});
}

TEST_F(CGFTest, LoopsStopAfterTheirRounds) {
    driver_.setRoundLimit(10);
    run("while 1 { f(); } while 1 { g(); } h();");
    EXPECT_EQ(calls_.size(), 11u);
    EXPECT_EQ(calls_.back(), "h()");
    EXPECT_EQ(logLines(), (Lines{"CGFControl::Execute: Loops stopped after 10 rounds in one section.",
                                 "CGFControl::Execute: Loops stopped after 10 rounds in one section."}));
    // Each section has its own rounds; a nested loop shares them with the outer one, whose
    // first round took one.
    calls_.clear();
    run("while 1 { while 1 { f(); } }");
    EXPECT_EQ(calls_.size(), 9u);
}

TEST_F(CGFTest, TextsThatWouldGrowWithoutBoundGiveNoValue) {
    driver_.setRoundLimit(100);
    run("s = \"ab\"; while 1 { s = s + s; }");
    ASSERT_EQ(valueOf("s").substr(0, 2), "T:");
    EXPECT_LE(valueOf("s").size() - 2, CGFControl::kMaxTextLength);
    EXPECT_GT(valueOf("s").size() - 2, CGFControl::kMaxTextLength / 2);
}

}  // namespace
