#include "script/ScriptBlock.h"

#include <cctype>
#include <memory>

#include "foundation/DebugLog.h"
#include "script/BlockConditions.h"
#include "script/CGFFile.h"
#include "script/ScriptNames.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void splitAtBlanks(const CStdStr<char>& text, std::vector<CStdStr<char>>& words) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isBlank(text[i])) {
            words.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
}

CStdStr<char> trimmed(CStdStr<char> text) {
    text.TrimLeft();
    text.TrimRight();
    return text;
}

// One block being parsed: nested chains are parsed on an explicit stack rather than by
// recursion, so a deeply nested section cannot exhaust the call stack.
struct Frame {
    ScriptBlock* block;
    std::unique_ptr<ScriptBlock> owned;  // nested blocks; the outermost is the caller's
    bool insideBraces;
    BlockStatement* current;
};

}  // namespace

ScriptBlock::ScriptBlock(const CGFFileSection* section, int startLine, const bool* restartFlag,
                         VariableMap* variables, ComponentInfoMap* components)
    : section_(section),
      startLine_(startLine),
      restartFlag_(restartFlag),
      variables_(variables),
      components_(components) {}

void ScriptBlock::tokenizeLine(const CStdStr<char>& rawLine, std::vector<CStdStr<char>>& words) {
    words.clear();
    const CStdStr<char> line = trimmed(rawLine);
    if (line == "{" || line == "}") {
        words.push_back(line);
        return;
    }
    const std::size_t paren = line.find('(');
    if (paren == CStdStr<char>::npos) {
        splitAtBlanks(line, words);
        return;
    }
    std::size_t blank = paren;
    while (blank > 0 && !isBlank(line[blank - 1])) --blank;
    if (blank == 0) {
        words.push_back(line);
        return;
    }
    splitAtBlanks(line.substr(0, blank - 1), words);
    words.push_back(line.substr(blank));
}

bool ScriptBlock::parseAction(const CStdStr<char>& text, CStdStr<char>& out) {
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == CStdStr<char>::npos || close == CStdStr<char>::npos || open == 0) return false;
    out = text.substr(0, open);
    if (close > open + 1) {
        out += ',';
        out += text.substr(open + 1, close - open - 1);
    }
    return true;
}

int ScriptBlock::Parse() {
    if (!section_) {
        getDebugLog() << "ScriptBlock::Parse: Invalid main section. Parsing failed miserably." << std::endl;
        return -1;
    }
    const std::vector<CStdStr<char>>& lines = section_->GetLines();
    const int count = static_cast<int>(lines.size());

    std::vector<Frame> frames;
    int i = 0;
    if (startLine_ == -1) {
        statements_.emplace_back();
        frames.push_back({this, nullptr, true, &statements_.back()});
    } else {
        i = startLine_;
        frames.push_back({this, nullptr, false, nullptr});
    }

    std::vector<CStdStr<char>> words;
    for (;;) {
        int stoppedAt = -1;
        if (i >= count) {
            stoppedAt = count;
        } else {
            Frame& frame = frames.back();
            const CStdStr<char> line = trimmed(lines[static_cast<std::size_t>(i)]);
            tokenizeLine(line, words);
            const bool isIf = words.front().EqualsNoCase(kKeywordIf);
            if (frame.insideBraces) {
                if (line == "}") {
                    stoppedAt = i;
                } else if (words.size() >= 2 && words[0] == "}" && words[1].EqualsNoCase(kKeywordElse)) {
                    words.resize(4);
                    BlockStatement& statement = frame.block->statements_.emplace_back();
                    statement.condition = words[3];
                    frame.current = &statement;
                    frame.insideBraces = false;
                } else if (!isIf) {
                    CStdStr<char> command;
                    if (parseAction(line, command)) {
                        // A block started on a line other than an "if" has no branch to fill.
                        if (frame.current) frame.current->commands.push_back(std::move(command));
                    } else {
                        getDebugLog() << "ScriptBlock::Parse: Failure parsing statement: " << line << std::endl;
                    }
                } else {
                    auto nested = std::make_unique<ScriptBlock>(section_, i, restartFlag_, variables_, components_);
                    ScriptBlock* block = nested.get();
                    frames.push_back({block, std::move(nested), false, nullptr});
                    // The nested block reads its opening "if" line again, outside braces.
                    continue;
                }
            } else if (isIf) {
                BlockStatement& statement = frame.block->statements_.emplace_back();
                if (words.size() > 1) statement.condition = words[1];
                frame.current = &statement;
            } else if (line == "{") {
                frame.insideBraces = true;
            }
        }

        if (stoppedAt >= 0) {
            if (frames.size() == 1) return stoppedAt;
            // A nested chain ended: its taken branch goes, in place, into the enclosing branch.
            std::unique_ptr<ScriptBlock> nested = std::move(frames.back().owned);
            frames.pop_back();
            if (BlockStatement* enclosing = frames.back().current) nested->Execute(enclosing->commands);
            i = stoppedAt;
        }
        ++i;
    }
}

void ScriptBlock::Execute(std::vector<CStdStr<char>>& target) {
    for (const BlockStatement& statement : statements_) {
        if (statement.condition.empty() || evalCondition(statement.condition)) {
            target.insert(target.end(), statement.commands.begin(), statement.commands.end());
            return;
        }
    }
}

bool ScriptBlock::evalCondition(const CStdStr<char>& condition) {
    CStdStr<char> action;
    if (!parseAction(condition, action) || action.empty()) {
        getDebugLog() << "ScriptBlock::evalCondition: parseAction failed for : " << condition << std::endl;
        return false;
    }
    std::vector<CStdStr<char>> arguments;
    std::size_t start = 0;
    for (std::size_t comma; (comma = action.find(',', start)) != CStdStr<char>::npos; start = comma + 1)
        arguments.push_back(action.substr(start, comma - start));
    arguments.push_back(action.substr(start));
    const CStdStr<char> name = arguments.front();
    arguments.erase(arguments.begin());

    if (name.EqualsNoCase(kConditionTrue)) return true;
    const BlockCondition* entry = findBlockCondition(name);
    if (!entry) {
        getDebugLog() << "ScriptBlock::evalCondition: Action name is invalid: " << name << std::endl;
        return false;
    }
    const int given = static_cast<int>(arguments.size());
    if (given < entry->minArguments || (entry->maxArguments >= 0 && given > entry->maxArguments)) return false;
    return entry->evaluate(*this, arguments);
}

bool ScriptBlock::compareStrings(CStdStr<char> left, CStdStr<char> right, const CStdStr<char>& op) {
    if (right.EqualsNoCase(kValueEmpty)) right.clear();
    left = trimmed(std::move(left));
    right = trimmed(std::move(right));
    const int order = CompareNoCaseChars(left.c_str(), right.c_str());
    const std::size_t found = left.find(right);
    if (op.EqualsNoCase(kOperatorEq)) return order == 0;
    if (op.EqualsNoCase(kOperatorNe)) return order != 0;
    if (op.EqualsNoCase(kOperatorLt)) return order < 0;
    if (op.EqualsNoCase(kOperatorGt)) return order > 0;
    if (op.EqualsNoCase(kOperatorIncludes)) return found != CStdStr<char>::npos;
    if (op.EqualsNoCase(kOperatorBegins)) return found == 0;
    // The first occurrence must be the one that ends the text; a right operand longer than
    // the left one never ends it.
    if (op.EqualsNoCase(kOperatorEnds))
        return found != CStdStr<char>::npos && found == left.size() - right.size();
    return false;
}

bool ScriptBlock::compareNumbers(std::int32_t left, const CStdStr<char>& op, std::int32_t right) {
    if (op.EqualsNoCase(kOperatorEq)) return left == right;
    if (op.EqualsNoCase(kOperatorNe)) return left != right;
    if (op.EqualsNoCase(kOperatorLt)) return left < right;
    if (op.EqualsNoCase(kOperatorGt)) return left > right;
    return false;
}
