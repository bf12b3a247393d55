#pragma once
// A component's external requirements: statements about the machine checked before the
// component is installed. A statement compares two texts, numbers, versions or a list with
// an item ("5.1.2600, GTE:VER, 5.1, Windows XP is required"), optionally naming a failure
// message and a label that becomes true when it holds; an error statement ("Error:text")
// closes a group of alternatives and fails when no alternative before it held.

#include <vector>

#include "foundation/CStdStr.h"

class CifExtReq {
public:
    // Statement kinds (statementKind).
    enum Kind { kInvalid = 0, kWithMessage = 1, kAlternative = 2, kError = 3 };

    // Without statements: only for calling compareValues.
    CifExtReq() = default;
    explicit CifExtReq(const std::vector<CStdString>& statements);

    // Syntax check of every statement; each fault is logged.
    bool isValid();
    // 0 when the requirements hold, -1 when they fail, -2 when the failing statement's error
    // type is "true". Labels of the statements that hold are appended to the labels.
    int IsExtReqSatisfied();
    // One comparison of at least five parts (left, operator, right, message, label).
    int evaluateStatTokens(std::vector<CStdString>& parts);

    static int statementKind(const CStdString& statement);
    // The comparison of left and right by an operator with an optional type ("GTE:VER").
    static bool compareValues(const CStdString& left, const CStdString& opSpec, const CStdString& right);

    // The message of the last failure; false when there is none.
    bool getErrorMessage(CStdString& message) const;
    // Appends every label set so far; false when there are none.
    bool getLabels(std::vector<CStdString>& labels) const;

private:
    std::vector<CStdString> statements_;
    std::vector<CStdString> labels_;
    CStdString errorMessage_;
};
