#pragma once
// The trees the parser builds for a section of the newer script language: statement nodes
// whose expressions are expression nodes. Nodes refer to each other and to symbols without
// owning them; the driver keeps every node until it is destroyed.

#include <cstdint>

#include "foundation/CStdStr.h"
#include "script/CGFSymbol.h"

enum CGFStatementKind : std::int32_t {
    kStatementReturn = 267,
    kStatementIf = 852,
    kStatementWhile = 853,
    kStatementAssign = 854,
    kStatementExpression = 855,
    kStatementBlock = 856,
};

enum CGFExpressionKind : std::int32_t {
    kExpressionNumber = 258,
    kExpressionVariable = 260,
    kExpressionCall = 261,
    kExpressionString = 264,
    kExpressionOperator = 850,
    kExpressionConditional = 851,
    kExpressionArguments = 856,
};

class ExprTree {
public:
    explicit ExprTree(std::int32_t nodeKind) : kind(nodeKind) {}
    virtual ~ExprTree() = default;
    ExprTree(const ExprTree&) = delete;
    ExprTree& operator=(const ExprTree&) = delete;

    std::int32_t kind;
    SymbolRecord* symbol = nullptr;  // of a variable node; the function of a call
    std::int32_t number = 0;
    CGFText text;                    // of a string node
    CStdString operatorText;      // of an operator node
    // The condition of a conditional, the left or only operand, the arguments of a call (a
    // single argument or an argument list), the first element of an argument list.
    ExprTree* first = nullptr;
    ExprTree* second = nullptr;  // the right operand; the first alternative of a conditional
    ExprTree* third = nullptr;   // the second alternative of a conditional
    ExprTree* next = nullptr;    // the following element of an argument list
    ExprTree* last = nullptr;    // the last element of an argument list, for appending
    // Levels of unary minus below and at this node; the parser refuses deep nesting.
    int nesting = 0;
};

class StmtTree {
public:
    explicit StmtTree(std::int32_t nodeKind) : kind(nodeKind) {}
    virtual ~StmtTree() = default;
    StmtTree(const StmtTree&) = delete;
    StmtTree& operator=(const StmtTree&) = delete;

    std::int32_t kind;
    StmtTree* first = nullptr;     // then-part, loop body, first statement of a block
    StmtTree* elsePart = nullptr;  // of an if
    ExprTree* expression = nullptr;
    SymbolRecord* target = nullptr;  // of an assignment
    StmtTree* next = nullptr;        // the statement after this one in a block's chain
    // Levels of if, while and unary minus below and at this statement.
    int nesting = 0;
};
