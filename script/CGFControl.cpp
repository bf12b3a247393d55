/*
 * Turns the text of a script section into trees and runs them. Initialize fills the symbol table
 * and the keywords; Parse then joins a section's lines and either runs the tree kept for that text
 * or has parseText drive the scanner and the generated parser, which calls runSection. Trees point
 * at symbol records, so replacing a symbol drops the kept trees. The buffer, read position and
 * current text are shared members that parseText saves and restores, because a running statement
 * can start another section.
 */
#include "script/CGFControl.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "foundation/DebugLog.h"
#include "gui/TestPagePrintout.h"
#include "script/CGFParser.hpp"
#include "script/ScriptControl.h"
#include "services/PrinterFunctions.h"

namespace {

// These tests cover ASCII only and do not depend on the locale; bytes above 127 are neither
// letters nor digits.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) { return isLetter(c) || isDigit(c); }
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Makes the key of symbols_, so "Foo" and "FOO" meet under "FOO". The record itself keeps the
// spelling it was given.
std::string upperName(const CStdString& name) {
    std::string key(name);
    for (char& c : key) c = upperAscii(c);
    return key;
}

// Give each token one spelling only: NextToken finds the length to skip by token number and would
// add up the lengths of two.
const std::pair<const char*, int> kKeywords[] = {
    {"if", kTokenIf},         {"else", kTokenElse},         {"while", kTokenWhile},
    {"return", kTokenReturn}, {"ref", kTokenRef},           {"<=", kTokenLessEqual},
    {">=", kTokenGreaterEqual}, {"==", kTokenEqual},        {"!=", kTokenNotEqual},
};

}  // namespace

// When the source holds no value, number and text here keep their old contents; only type, name
// and the reference flag are taken over.
void SymbolRecord::copyFrom(const SymbolRecord& other) {
    type = other.type;
    if (other.isValue()) {
        number = other.number;
        text = other.text;
    }
    name = other.name;
    byReference = other.byReference;
}

BuiltinResults& cgfResults() {
    // Never deleted, so destructors that run at process exit can still reach it.
    static BuiltinResults* results = new BuiltinResults;  // lives to the end of the process
    return *results;
}

CGFControl::CGFControl() = default;

CGFControl::~CGFControl() = default;

bool CGFControl::Initialize(VariableMap& variables) {
    // Must run before anything else enters a symbol, the scanner included: with a table that is
    // not empty, neither the variables nor the functions are added. Functions go in last because
    // AddFunction replaces a variable of the same name.
    if (symbols_.empty()) {
        for (const auto& [name, value] : variables) AddStringVariable(name, value);
        BuiltinFunctionRegistry registry;
        registerEngineFunctions(registry);
        installTestPagePrinter();
        registerPrinterFunctions(registry);
        registerAppFunctions(registry);
        registerCommandFunctions(registry);
        for (const auto& [name, function] : registry) AddFunction(name, function);
    }
    if (keywords_.empty()) {
        for (const auto& [text, token] : kKeywords) keywords_.emplace_back(text, token);
        // Texts read without keywords read differently now.
        parsedTexts_.clear();
        ++parsedGeneration_;
    }
    return true;
}

void CGFControl::Parse(const std::vector<CStdString>& lines) {
    ScriptControl::EventScope event;
    // parseDepth_ counts the Parse calls still running, so 32 can be active at once and the 33rd
    // is refused. This return and the one after the first charge come before the increment, so the
    // decrement at the end always has its match.
    if (parseDepth_ >= kMaxParseDepth) {
        getDebugLog() << "CGFControl::Parse: Sections nested too deeply; section not run." << std::endl;
        return;
    }
    CStdString text;
    // With no separator a token may span lines, and neighbours can merge: "return" followed by a
    // line "x" reads as the name "returnx".
    for (const auto& line : lines) text += line;
    if (tokenDebug_) {
        getDebugLog() << "CGF Commands to be parsed: " << std::endl;
        getDebugLog() << "        " << text << std::endl;
        getDebugLog() << "Size> " << text.size() << std::endl;
        getDebugLog() << "=======================================" << std::endl;
    }
    if (!ScriptControl::chargeWork(ScriptControl::workForText(text.size()))) return;
    // Only the outermost section renews the allowance. Otherwise a loop that runs sections would
    // get fresh rounds on each pass.
    if (parseDepth_ == 0) roundsLeft_ = roundLimit_;
    ++parseDepth_;
    // The traces show the reading itself, so a traced text is read every time.
    const bool traced = tokenDebug_ || parserDebug_;
    // Holds a share of the tree while it runs: a statement may replace a symbol, which empties
    // parsedTexts_ and would otherwise free the nodes being executed.
    std::shared_ptr<const ParsedText> kept;
    if (!traced) {
        const auto found = parsedTexts_.find(text);
        if (found != parsedTexts_.end()) kept = found->second;
    }
    // A kept text pays only the charge above. A new one pays for its reading too, 100 bytes
    // costing 100 / 8 = 12 steps, and is not run when that charge is refused.
    if (kept) {
        Execute(kept->statements);
    } else if (ScriptControl::chargeWork(static_cast<std::int64_t>(text.size() / kBytesPerParseStep))) {
        parseText(text);
    }
    --parseDepth_;
}

// The statements run inside parser.parse(), through runSection, so the section has already run
// when this returns. The nodes belong to parsed and go with it unless the text is kept.
void CGFControl::parseText(const CStdString& text) {
    // A built-in may run another section while this one runs: its text replaces the buffer
    // only for as long as it is parsed.
    CStdString outerBuffer = std::move(buffer_);
    const std::size_t outerPosition = position_;
    ParsedText* const outerParsing = parsing_;
    const bool outerScanFailed = scanFailed_;
    buffer_ = text;
    position_ = 0;
    auto parsed = std::make_shared<ParsedText>();
    parsing_ = parsed.get();
    scanFailed_ = false;
    // This text is not in parsedTexts_ yet, so clearing the map cannot drop it. If a symbol is
    // replaced meanwhile, the counter moves, say from 4 to 5, and the mismatch below keeps the
    // stale tree out.
    const std::size_t generation = parsedGeneration_;
    ++parsesRun_;
    int result;
    {
        yy::CGFParser parser(*this);
        parser.set_debug_level(parserDebug_ ? 1 : 0);
        result = parser.parse();
    }
    // Only a text that gave no log line is kept: running it again must log nothing either.
    // Another text's nodes go now; nothing refers to them once the parse is over.
    const bool keep = result == 0 && !scanFailed_ && parsed->statements && generation == parsedGeneration_ &&
                      !tokenDebug_ && !parserDebug_;
    // Restoring has to follow the decision above, which still reads this text's scanFailed_.
    buffer_ = std::move(outerBuffer);
    position_ = outerPosition;
    parsing_ = outerParsing;
    scanFailed_ = outerScanFailed;
    // A nested run of the same text may have stored its tree already; emplace leaves that entry in
    // place and this finished tree goes.
    if (keep) parsedTexts_.emplace(text, std::move(parsed));
}

void CGFControl::runSection(const StmtTree* statements) {
    // Noted before running, so parseText can tell that statements were reached; a text that never
    // gets here is not kept. parsing_ is null when called outside a parse.
    if (parsing_) parsing_->statements = statements;
    Execute(statements);
}

// The nodes of a text still being parsed are not counted until it is kept.
std::size_t CGFControl::nodesKept() const {
    std::size_t count = exprBlocks_.size() + stmtBlocks_.size();
    for (const auto& [text, parsed] : parsedTexts_) count += parsed->exprBlocks.size() + parsed->stmtBlocks.size();
    return count;
}

SymbolRecord* CGFControl::FindSymbol(const CStdString& name) const {
    const auto it = symbols_.find(upperName(name));
    return it == symbols_.end() ? nullptr : it->second;
}

// A replaced record stays in ownedSymbols_, so a tree that is running now can still use its
// pointer to it. A new name leaves the kept trees alone, as none of them can refer to it.
SymbolRecord* CGFControl::AddVariable(const CStdString& name) {
    auto& slot = symbols_[upperName(name)];
    if (slot) {
        // Trees kept refer to the record this one replaces.
        parsedTexts_.clear();
        ++parsedGeneration_;
    }
    ownedSymbols_.push_back(std::make_unique<SymbolRecord>(name));
    slot = ownedSymbols_.back().get();
    return slot;
}

SymbolRecord* CGFControl::AddStringVariable(const CStdString& name, const CStdString& value) {
    SymbolRecord* symbol = AddVariable(name);
    symbol->setText(makeText(value));
    return symbol;
}

SymbolRecord* CGFControl::AddFunction(const CStdString& name, BuiltinFunction function) {
    SymbolRecord* symbol = AddVariable(name);
    symbol->setFunction(std::move(function));
    return symbol;
}

// --- Scanner ---------------------------------------------------------------------------

int CGFControl::readToken(CGFTokenValue& value) {
    if (position_ >= buffer_.size()) return kTokenEnd;
    return NextToken(value);
}

// Skips one comment at the read position. False, with the token to return, when the input
// ends in or right after it.
bool CGFControl::scanComment(int& token) {
    const std::size_t close = buffer_.find("*/", position_ + 2);
    if (close == CStdString::npos) {
        getDebugLog() << "C-like comment was not closed." << std::endl;
        scanFailed_ = true;
        token = kTokenEnd;
        return false;
    }
    position_ = close + 2;
    if (position_ >= buffer_.size()) {
        token = kTokenEnd;
        return false;
    }
    return true;
}

// The keyword token at the read position, else 0. A keyword needs a character after it that
// is no letter or digit, so one ending the buffer is not taken.
int CGFControl::keywordAt() const {
    const std::size_t rest = buffer_.size() - position_;
    for (const auto& [text, token] : keywords_) {
        const std::size_t length = text.size();
        // Asking for one character more than the keyword keeps the look at the following character
        // inside the buffer.
        if (rest <= length) continue;
        bool same = true;
        for (std::size_t i = 0; i < length && same; ++i)
            same = upperAscii(buffer_[position_ + i]) == upperAscii(text[i]);
        if (same && !isLetterOrDigit(buffer_[position_ + length])) return token;
    }
    return 0;
}

// Reads digits without a sign. "0x1F" takes base 16 and skips the prefix, giving 1 * 16 + 15 = 31;
// "0x" with no digits after it gives 0.
int CGFControl::scanNumber(CGFTokenValue& value) {
    const std::size_t start = position_;
    std::size_t end = start;
    int base = 10;
    const bool hexPrefix =
        buffer_[start] == '0' && start + 1 < buffer_.size() && (buffer_[start + 1] == 'x' || buffer_[start + 1] == 'X');
    if (hexPrefix) {
        base = 16;
        end = start + 2;
        while (end < buffer_.size() && isHexDigit(buffer_[end])) ++end;
    } else {
        while (end < buffer_.size() && isDigit(buffer_[end])) ++end;
    }
    const std::string text = buffer_.substr(start, end - start);
    const char* digits = text.c_str() + (base == 16 ? 2 : 0);
    // Out-of-range values stop at the largest 32-bit value, as the system's conversion does.
    long long converted = 0;
    for (const char* p = digits; *p; ++p) {
        const int digit = isDigit(*p) ? *p - '0' : upperAscii(*p) - 'A' + 10;
        converted = converted * base + digit;
        // Checked after each digit, so the 64-bit sum cannot overflow however long the number is:
        // 2147483648 becomes 2147483647. The read position still moves past all the digits.
        if (converted > INT32_MAX) {
            converted = INT32_MAX;
            break;
        }
    }
    value.number = static_cast<std::int32_t>(converted);
    position_ = end;
    return kTokenNumber;
}

// The first quote not preceded by a backslash closes the text. Backslashes stay in the value, so
// the literal "a\"b" yields a\"b.
int CGFControl::scanString(CGFTokenValue& value) {
    const std::size_t open = position_;
    std::size_t close = CStdString::npos;
    std::size_t lastEscaped = CStdString::npos;
    for (std::size_t at = buffer_.find('"', open + 1); at != CStdString::npos; at = buffer_.find('"', at + 1)) {
        if (buffer_[at - 1] != '\\') {
            close = at;
            break;
        }
        lastEscaped = at;
    }
    if (close == CStdString::npos) {
        // No further quote at all, or an escaped one as the buffer's last character, counts as an
        // unclosed text and ends the input.
        if (lastEscaped == CStdString::npos || lastEscaped + 1 == buffer_.size()) {
            getDebugLog() << "Double quotes not found to match an open double quotes" << std::endl;
            scanFailed_ = true;
            return kTokenEnd;
        }
        // Only escaped quotes follow, with text after them: the quote stands alone.
        ++position_;
        return '"';
    }
    value.text = makeText(buffer_.substr(open + 1, close - open - 1));
    position_ = close + 1;
    return kTokenString;
}

// Skips spaces and comments in one loop, since they can alternate, then tries keywords and finally
// decides by the first character.
int CGFControl::NextToken(CGFTokenValue& value) {
    for (;;) {
        if (position_ >= buffer_.size()) return kTokenEnd;
        const char c = buffer_[position_];
        if (c == ' ') {
            if (position_ + 1 == buffer_.size()) return kTokenEnd;
            ++position_;
            continue;
        }
        if (c == '/' && position_ + 1 < buffer_.size() && buffer_[position_ + 1] == '*') {
            int token = 0;
            if (!scanComment(token)) return token;
            continue;
        }
        break;
    }
    const std::size_t start = position_;
    const char c = buffer_[position_];
    // Keywords come before names; otherwise "while" would be entered as a symbol.
    if (const int keyword = keywordAt()) {
        for (const auto& [text, token] : keywords_)
            if (token == keyword) position_ += text.size();
        if (tokenDebug_) traceToken(keyword, value, buffer_.substr(start, position_ - start));
        return keyword;
    }
    int token;
    if (isDigit(c)) {
        token = scanNumber(value);
    } else if (c == '"') {
        token = scanString(value);
    } else if (isLetter(c)) {
        std::size_t end = start + 1;
        while (end < buffer_.size() && (isLetterOrDigit(buffer_[end]) || buffer_[end] == '_')) ++end;
        const CStdString name = buffer_.substr(start, end - start);
        SymbolRecord* symbol = FindSymbol(name);
        // An unknown name becomes a symbol at first sight, so later tokens and sections find the
        // same record. The token returned is the symbol's type, which lets the parser tell the
        // kinds of symbol apart.
        if (!symbol) symbol = AddVariable(name);
        value.symbol = symbol;
        position_ = end;
        token = symbol->type;
    } else {
        ++position_;
        // The cast keeps bytes above 127 in the range 128 to 255, clear of negative numbers and of
        // the named tokens, which start at 258.
        token = static_cast<unsigned char>(c);
    }
    if (tokenDebug_ && token != kTokenEnd) traceToken(token, value, buffer_.substr(start, position_ - start));
    return token;
}

void CGFControl::traceToken(int token, const CGFTokenValue& value, const CStdString& text) const {
    DebugLog& log = getDebugLog();
    if (token == kTokenNumber) {
        log << "    Number Token - Id = <" << token << "> Value= <" << value.number << ">" << std::endl;
    } else if (token == kTokenString) {
        // Reading *value.text relies on scanString having set the text whenever it returns
        // kTokenString.
        log << "    StringLiteral Token - Id= <" << token << "> Value= <" << *value.text << ">" << std::endl;
    } else if (token >= kSymbolVariable && token <= kSymbolText && value.symbol) {
        log << "    VAR/FNCT/IDENTIFIER Token - Type = <" << token << "> Value= <" << value.symbol->name << ">"
            << std::endl;
    } else if (token > 255) {
        log << "    Const Token - Id = <" << token << "> Name= <" << text << ">" << std::endl;
    } else {
        log << "    Single Token - Value= <" << text << ">" << std::endl;
    }
}

// --- Nodes -------------------------------------------------------------------------------

ExprTree* CGFControl::makeExprNode(std::int32_t kind) {
    // Nodes made during a parse belong to that text and are freed with it; others live in the
    // driver's own blocks.
    return (parsing_ ? parsing_->exprBlocks : exprBlocks_).make(kind);
}

StmtTree* CGFControl::makeStmtNode(std::int32_t kind) {
    return (parsing_ ? parsing_->stmtBlocks : stmtBlocks_).make(kind);
}

ExprTree* CGFControl::makeVariableNode(SymbolRecord* symbol) {
    ExprTree* node = makeExprNode(kExpressionVariable);
    // Points at the record without owning it, which is why AddVariable must drop kept trees when
    // it replaces one.
    node->symbol = symbol;
    return node;
}

// Links operands that the node blocks own. They should come from the same parse as this node,
// because a text's nodes are freed together.
ExprTree* CGFControl::makeOperatorNode(const char* operatorText, ExprTree* first, ExprTree* second) {
    ExprTree* node = makeExprNode(kExpressionOperator);
    node->operatorText = operatorText;
    node->first = first;
    node->second = second;
    return node;
}

StmtTree* CGFControl::makeIfNode(ExprTree* condition, StmtTree* thenPart, StmtTree* elsePart) {
    StmtTree* node = makeStmtNode(kStatementIf);
    node->expression = condition;
    node->first = thenPart;
    node->elsePart = elsePart;
    return node;
}
