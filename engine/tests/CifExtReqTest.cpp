/*
 * Checks requirement statements, from the comparison of two operands up to the verdict on a whole
 * list. A statement is either "left, operator, right" with an optional message and label, or
 * "Error:text", which closes a group of alternatives. The first two tests call the static helpers
 * directly. The others build a CifExtReq from a list and evaluate it before they ask for its
 * message and labels, or have the list validated, which writes its findings to the machine's log.
 */
#include <gtest/gtest.h>

#include "engine/CifExtReq.h"
#include "engine/tests/CifTestSupport.h"

namespace {

using Lines = std::vector<CStdString>;

// The operator may carry a type after a colon: VER, NUM, LST or STR, with STR as the default. The
// type decides both how the operands are read and which operators can hold.
TEST(CifExtReqTest, CompareValuesTable) {
    struct Case {
        const char* left;
        const char* op;
        const char* right;
        bool holds;
    };
    // Versions are compared part by part as numbers, so 1.10 is greater than 1.9 because 10 is
    // greater than 9. An empty operand makes a version or number comparison false, even NE.
    // Strings are compared without regard to case, and LT and GT do not hold for them, not even
    // for "abc" and "abd".
    const Case cases[] = {
        {"5.1.2600", "GTE:VER", "5.1", true},
        {"1.10", "GT:VER", "1.9", true},
        {"5.1", "LT:VER", "5.1.0", true},  // fewer parts is smaller
        {"5.1", "EQ:VER", "5.1.0", false},
        {"5.1", "LTE:VER", "5.1", true},
        {"5.2", "LTE:VER", "5.1.9", false},
        {"5.1.0", "GTE:VER", "5.1", true},
        {"5.1", "NE:VER", "5.1.0", true},
        {"", "LT:VER", "5", false},
        {"2", "HAS:VER", "2", false},
        {"0x10", "EQ:NUM", "0", true},  // only the digits before the x count
        {" -7", "LT:NUM", "+3", true},
        {"12", "GTE:num", "12", true},
        {"", "NE:NUM", "1", false},
        {"1", "NE:NUM", "", false},
        {"99999999999999999999999", "GT:NUM", "5", true},
        {"de_DE", "EQ", "DE_de", true},
        {"abc", "LT", "abd", false},
        {"abc", "GT:STR", "abb", false},
        {"abc", "EQ", "\"abc\"", true},  // quotes around the right operand go
        {"\"abc\"", "EQ", "abc", false},  // around the left they stay
        {"abc", "NE", "\"ABC\"", false},
        {"a|b|c", "HAS:LST", "B", true},
        {"a|b|c", "HAS:LST", "d", false},
        {"a|b|c", "EQ:LST", "a|b|c", false},
        {"x", "has", "x", false},  // HAS is for lists only
        {"x", "LIKE", "y", true},  // an unknown operator holds
        {"x", "LIKE:NUM", "y", true},
        {"x", "EQ:WORD", "x", false},  // an unknown type holds nothing
        {"x", " eq : str ", "X", true},
        {"x", "EQ:STR:NUM", "x", true},  // three pieces: the type is STR
    };
    for (const Case& c : cases)
        EXPECT_EQ(CifExtReq::compareValues(c.left, c.op, c.right), c.holds)
            << c.left << " " << c.op << " " << c.right;
}

// The kinds are 3 for an error statement, 1 for a comparison with a message, 2 for one without,
// and 0 for what is neither.
TEST(CifExtReqTest, StatementKinds) {
    struct Case {
        const char* statement;
        int kind;
    };
    // An empty fourth field counts as no message, so "x, EQ, y, , L" stays kind 2 although it has
    // a label. The backslash keeps "a\,b" in one piece, which is too little for a comparison.
    const Case cases[] = {
        {"Error:text", 3},   {"  error", 3},         {"Errors:x", 0},       {"x", 0},
        {"x, EQ", 2},        {"x, EQ, y", 2},        {"x, EQ, y, , L", 2},  {"x, EQ, y, msg", 1},
        {"x, EQ, y, msg, L", 1}, {"a\\,b", 0},       {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CifExtReq::statementKind(c.statement), c.kind) << c.statement;
}

// The result is 0 when the list is satisfied, -1 when it fails, and -2 when it fails on a text
// that ends in ":true".
struct Evaluation {
    Lines statements;
    int result;
    const char* message;  // "" when none
    Lines labels;
};

TEST(CifExtReqTest, EvaluationTable) {
    // In the first row "a, EQ, b" fails and "a, EQ, a" holds, so the error statement is skipped
    // and the evaluation goes on behind it, where "z, EQ, y, after" fails with its own message.
    // The suffix counts as the last piece alone: "Wrong value:TRUE:x" gives -1.
    const Evaluation cases[] = {
        // A group of alternatives closed by an error statement.
        {{"a, EQ, b", "a, EQ, a", "Error:Windows XP or later is required", "z, EQ, y, after"}, -1, "after", {}},
        {{"a, EQ, a", "b, EQ, c", "Error:Windows XP or later is required"}, 0, "", {}},
        {{"a, EQ, b", "a, EQ, c", "Error:Windows XP or later is required", "z, EQ, y, after"},
         -1, "Windows XP or later is required", {}},
        {{"Error:text:true"}, -2, "text", {}},
        {{"Error:text:false"}, -1, "text", {}},
        {{"Error: text "}, -1, "text", {}},
        {{"x, EQ, y, Wrong value"}, -1, "Wrong value", {}},
        {{"x, EQ, y, Wrong value:true"}, -2, "Wrong value", {}},
        {{"x, EQ, y, Wrong value:TRUE:x"}, -1, "Wrong value", {}},
        {{"x, EQ, x, , NET_OK", "Error:No network"}, 0, "", {"NET_OK"}},
        {{"x, EQ, y, , NET_OK", "Error:No network"}, -1, "No network", {}},
        // A statement with a message that holds goes on; its label counts.
        {{"x, EQ, x, fails, FIRST", "y, EQ, y, , SECOND", "Error:e", "z, EQ, z, , THIRD", "Error:f"},
         0, "", {"FIRST", "SECOND", "THIRD"}},
        // An alternative that holds skips to after the next error statement.
        {{"x, EQ, x", "q, EQ, r, never reached", "Error:e", "u, EQ, v, reached"}, -1, "reached", {}},
        // A comma written with a backslash is part of the operand.
        {{"a\\,b, EQ, a\\,b, differs"}, 0, "", {}},
        {{"a\\,b, EQ, a, differs"}, -1, "differs", {}},
        {{}, 0, "", {}},
    };
    cif_test::LoggedMachine m;
    for (const Evaluation& c : cases) {
        CifExtReq requirements(c.statements);
        EXPECT_EQ(requirements.IsExtReqSatisfied(), c.result) << ::testing::PrintToString(c.statements);
        CStdString message;
        // The return value tells whether there is a text at all, so a satisfied list returns false
        // and leaves the message empty.
        EXPECT_EQ(requirements.getErrorMessage(message), *c.message != '\0');
        EXPECT_EQ(message, c.message);
        Lines labels;
        EXPECT_EQ(requirements.getLabels(labels), !c.labels.empty());
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(CifExtReqTest, FailuresAreLoggedAndLabelsAccumulate) {
    cif_test::LoggedMachine m;
    CifExtReq group({"x, EQ, y, , A", "Error:No network:true"});
    EXPECT_EQ(group.IsExtReqSatisfied(), -2);
    CifExtReq message({"x, EQ, y, Wrong value"});
    EXPECT_EQ(message.IsExtReqSatisfied(), -1);
    // The whole log is compared. The failed alternative "x, EQ, y, , A" leaves no line of its own,
    // just the error statement that closes its group, and the ":true" is not part of the logged
    // text.
    EXPECT_EQ(m.log(),
              "CifExtReq::IsExtReqSatisfied: No network\r\n"
              "CifExtReq::evaluateStatTokens: Wrong value\r\n");

    // Each evaluation appends the labels again.
    CifExtReq labelled({"x, EQ, x, , L", "Error:e"});
    labelled.IsExtReqSatisfied();
    labelled.IsExtReqSatisfied();
    // The list starts filled to show that getLabels appends. After two evaluations L has been
    // collected twice, so a caller who evaluates again has to expect duplicates.
    Lines labels{"before"};
    EXPECT_TRUE(labelled.getLabels(labels));
    EXPECT_EQ(labels, (Lines{"before", "L", "L"}));
}

// Validation does not stop at the first fault: it goes through the whole list and logs one line
// for each faulty statement.
TEST(CifExtReqTest, ValidationLogsEveryFaultyStatement) {
    struct Case {
        Lines statements;
        std::vector<const char*> faults;  // "fault ## statement" for each logged line
    };
    // The sequence rules: a comparison without a message needs an error statement to close its
    // group, one with a message must not stand right before an error statement, and two error
    // statements must not follow each other. The fault is charged to the earlier statement of such
    // a pair.
    const Case cases[] = {
        {{"x, EQ, 5, msg", "a, EQ, b", "Error:e"}, {}},
        {{"x"}, {"The statement is invalid. ## x"}},
        {{"Error:a, b"}, {"The statement has a wrong number of parameters. ## Error:a, b"}},
        {{"a, EQ, b, m, L, extra"}, {"The statement has a wrong number of parameters. ## a, EQ, b, m, L, extra"}},
        {{"a, IS, b, m"}, {"The NON ERROR-statement contains an invalid comparison operator. ## a, IS, b, m"}},
        {{"a, EQ:TXT, b, m"}, {"The NON ERROR-statement contains an invalid comparison type. ## a, EQ:TXT, b, m"}},
        {{"a, EQ, b, m:maybe"}, {"The NON ERROR-statement contains an invalid error type. ## a, EQ, b, m:maybe"}},
        {{"a, EQ, b, m:FALSE", "a, NE:NUM, b, m:true"}, {}},
        {{"a, EQ, b"}, {"The statement is not in a valid sequence. ## a, EQ, b"}},
        {{"a, EQ, b", "c, EQ, d, m"}, {"The statement is not in a valid sequence. ## a, EQ, b"}},
        {{"c, EQ, d, m", "Error:e"}, {"The statement is not in a valid sequence. ## c, EQ, d, m"}},
        {{"Error:e", "Error:f"}, {"The statement is not in a valid sequence. ## Error:e"}},
        {{"x", "a, IS, b, m", "Error:a,b", "c, EQ, d"},
         {"The statement is invalid. ## x",
          "The NON ERROR-statement contains an invalid comparison operator. ## a, IS, b, m",
          "The statement has a wrong number of parameters. ## Error:a,b",
          "The statement is not in a valid sequence. ## c, EQ, d"}},
    };
    cif_test::LoggedMachine m;
    for (const Case& c : cases) {
        // The log is compared as a whole below, so the lines of the previous row have to go first.
        m.clearLog();
        CifExtReq requirements(c.statements);
        EXPECT_EQ(requirements.isValid(), c.faults.empty()) << ::testing::PrintToString(c.statements);
        std::string expected;
        for (const char* fault : c.faults) expected += std::string("CifExtReq::isValid: ") + fault + " ##\r\n";
        EXPECT_EQ(m.log(), expected);
    }
}

}  // namespace
