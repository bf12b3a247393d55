#pragma once
// The interpreter of the newer script language as the script host sees it. The host calls
// Initialize once, with the script variables, after loading a script of version 1 or more,
// and Parse with the lines of each section to run. A section is read by the scanner below,
// parsed by the generated parser into trees, and its statements run once the whole list of
// statements is read; a statement calls built-in functions registered by name.
//
// Symbols and texts that a section made stay for the rest of the run: a variable set by one
// section is seen by the next. A section's tree stays too and runs again when the section
// does, unless its text gave a log line (then it is read again each time, and its nodes go
// after each run). Used on the GUI thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/CStdStr.h"
#include "script/CGFSymbol.h"
#include "script/CGFTree.h"
#include "script/ScriptControl.h"
#include "script/ScriptExtension.h"
#include "services/BuiltinFunctionRegistry.h"

// The value a token carries to the parser: the integer of a number, the symbol of an
// identifier, the text of a string literal.
struct CGFTokenValue {
    std::int32_t number = 0;
    SymbolRecord* symbol = nullptr;
    CGFText text;
};

// Token numbers the scanner produces besides single characters.
enum CGFToken : int {
    kTokenEnd = 0,
    kTokenNumber = 258,
    kTokenString = 264,
    kTokenIf = 265,
    kTokenWhile = 266,
    kTokenReturn = 267,
    kTokenRef = 268,
    kTokenElse = 270,
    kTokenLessEqual = 273,
    kTokenGreaterEqual = 274,
    kTokenEqual = 275,
    kTokenNotEqual = 276,
};

// The results built-in functions hand back by name; lives for the whole process.
BuiltinResults& cgfResults();

// The language's own built-ins: "PrinterBusy" (does nothing, 0) and "ExitApp".
bool registerEngineFunctions(BuiltinFunctionRegistry& registry);
bool registerAppFunctions(BuiltinFunctionRegistry& registry);
// The block language's conditions, the extension's commands and the host's commands, each
// under its name; registered after the built-ins, which keep their names.
bool registerCommandFunctions(BuiltinFunctionRegistry& registry);

// Nodes made in blocks of many: a section of thousands of statements makes thousands of
// nodes, which live as long as the driver.
template <typename Node>
class NodeBlocks {
public:
    Node* make(std::int32_t kind) {
        if (blocks_.empty() || used_ == kBlockSize) {
            blocks_.push_back(std::make_unique<Block>());
            used_ = 0;
        }
        return &(*blocks_.back())[used_++].emplace(kind);
    }
    std::size_t size() const { return blocks_.empty() ? 0 : (blocks_.size() - 1) * kBlockSize + used_; }

private:
    static constexpr std::size_t kBlockSize = 256;
    using Block = std::array<std::optional<Node>, kBlockSize>;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::size_t used_ = 0;
};

class CGFControl : public ScriptDriver {
public:
    CGFControl();
    ~CGFControl() override;
    CGFControl(const CGFControl&) = delete;
    CGFControl& operator=(const CGFControl&) = delete;

    // The first call with an empty symbol table enters the variables as texts and then the
    // built-in functions and the wizard's commands and conditions (a function hides a
    // variable of its name); always true.
    bool Initialize(VariableMap& variables) override;
    // Parses the lines, joined with nothing between them, as one text and runs its
    // statements. Errors go to the debug log only. A text that parsed without a word in the
    // log is parsed once: its tree runs again when the same text comes again.
    void Parse(const std::vector<CStdString>& lines) override;
    // What the parser calls once it has read a section's statements: runs them.
    void runSection(const StmtTree* statements);

    // Symbols, by name ignoring case; a name keeps the spelling it was first entered with.
    SymbolRecord* FindSymbol(const CStdString& name) const;
    SymbolRecord* AddVariable(const CStdString& name);
    // Replaces a symbol already entered under the name.
    SymbolRecord* AddStringVariable(const CStdString& name, const CStdString& value);
    SymbolRecord* AddFunction(const CStdString& name, BuiltinFunction function);

    // The scanner over the command buffer: the next token's number (0 at the end of the
    // input and after a scanning error), with its value.
    int readToken(CGFTokenValue& value);
    int NextToken(CGFTokenValue& value);
    // Sets the command buffer and reads it from the start, as Parse does (scanner tests).
    void setCommandBuffer(const CStdString& text) {
        buffer_ = text;
        position_ = 0;
    }

    // New nodes, kept until the driver goes.
    ExprTree* makeExprNode(std::int32_t kind);
    StmtTree* makeStmtNode(std::int32_t kind);
    ExprTree* makeVariableNode(SymbolRecord* symbol);
    ExprTree* makeOperatorNode(const char* operatorText, ExprTree* first, ExprTree* second);
    StmtTree* makeIfNode(ExprTree* condition, StmtTree* thenPart, StmtTree* elsePart);

    // The value of an expression, or none.
    std::optional<SymbolRecord> Evaluate(const ExprTree* node);
    // Runs a statement; a block runs its whole chain. 0 for every statement.
    int Execute(const StmtTree* node);

    // Diagnosis switches: the scanner's token trace and the dump of each text parsed; the
    // generated parser's trace on the standard error stream.
    void setTokenDebug(bool on) { tokenDebug_ = on; }
    void setParserDebug(bool on) { parserDebug_ = on; }
    bool parserDebug() const { return parserDebug_; }

    // How often the generated parser ran, and the nodes kept now (the trees of the texts
    // parsed once, and nodes made outside a parse).
    std::size_t parsesRun() const { return parsesRun_; }
    std::size_t nodesKept() const;

    // Rounds all while loops of one section may run together before they stop.
    static constexpr std::int64_t kDefaultRoundLimit = 1000000;
    void setRoundLimit(std::int64_t rounds) { roundLimit_ = rounds; }

    // Reading a text costs a step of the event's work per this many bytes (about the time
    // of a statement run).
    static constexpr std::size_t kBytesPerParseStep = 8;

    // Deeper nesting of if, while and unary minus is a syntax error.
    static constexpr int kMaxNesting = 200;
    // Sections that run sections (through a built-in) stop at this depth.
    static constexpr int kMaxParseDepth = 32;
    // Computed texts longer than this give no value.
    static constexpr std::size_t kMaxTextLength = ScriptControl::kMaxTextLength;

private:
    bool scanComment(int& token);
    int scanNumber(CGFTokenValue& value);
    int scanString(CGFTokenValue& value);
    int keywordAt() const;
    void traceToken(int token, const CGFTokenValue& value, const CStdString& text) const;

    // The tree of one text and the nodes it is made of.
    struct ParsedText {
        NodeBlocks<ExprTree> exprBlocks;
        NodeBlocks<StmtTree> stmtBlocks;
        const StmtTree* statements = nullptr;
    };
    void parseText(const CStdString& text);

    std::optional<SymbolRecord> evaluateCall(const ExprTree* node);
    std::optional<SymbolRecord> evaluateOperator(const ExprTree* node);
    int executeStatement(const StmtTree* node);

    std::unordered_map<std::string, SymbolRecord*> symbols_;
    std::vector<std::unique_ptr<SymbolRecord>> ownedSymbols_;
    std::vector<std::pair<CStdString, int>> keywords_;
    NodeBlocks<ExprTree> exprBlocks_;  // nodes made outside a parse
    NodeBlocks<StmtTree> stmtBlocks_;
    // Texts parsed once, by their text. A tree refers to symbols, so a symbol replaced under
    // its name (or keywords entered late) drops them all.
    std::unordered_map<std::string, std::shared_ptr<const ParsedText>> parsedTexts_;
    std::size_t parsedGeneration_ = 0;
    ParsedText* parsing_ = nullptr;  // the text being parsed
    bool scanFailed_ = false;        // the scanner logged a line while reading it
    std::size_t parsesRun_ = 0;
    CStdString buffer_;
    std::size_t position_ = 0;
    bool tokenDebug_ = false;
    bool parserDebug_ = false;
    std::int64_t roundLimit_ = kDefaultRoundLimit;
    std::int64_t roundsLeft_ = kDefaultRoundLimit;
    int parseDepth_ = 0;
};
