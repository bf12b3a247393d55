/*
 * Turns the lines of a script section into if/else chains and picks the command lines to run. read
 * records the lines as ParsedBlocks without evaluating anything; Parse then replays those items
 * into statements_, evaluating the conditions of nested chains on the way. Execute evaluates the
 * outermost conditions and copies out the commands of the branch taken, so without an earlier
 * Parse it adds nothing. Both walks keep their own stack of frames for nested chains.
 */
#include "script/ScriptBlock.h"

#include <cctype>
#include <memory>

#include "foundation/DebugLog.h"
#include "script/BlockConditions.h"
#include "script/CGFFile.h"
#include "script/ScriptControl.h"
#include "script/ScriptNames.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Neighbouring blanks give an empty word between them, and an empty text gives one empty word. At
// least one word is therefore added, which lets read call words.front() on any line.
void splitAtBlanks(const CStdString& text, std::vector<CStdString>& words) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isBlank(text[i])) {
            words.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
}

CStdString trimmed(CStdString text) {
    text.TrimLeft();
    text.TrimRight();
    return text;
}

// Appends the command lines of the first branch that is taken.
void takeBranch(ScriptBlock& block, const std::vector<BlockStatement>& statements,
                std::vector<CStdString>& target) {
    // An empty condition is accepted without calling evalCondition, and the return keeps the
    // conditions of later branches from being evaluated at all.
    for (const BlockStatement& statement : statements) {
        if (statement.condition.empty() || block.evalCondition(statement.condition)) {
            target.insert(target.end(), statement.commands.begin(), statement.commands.end());
            return;
        }
    }
}

}  // namespace

// Each chain (the block itself first, then its nested chains) is what parsing meets, in line
// order: a new branch with its condition, a command line for the current branch, a line that
// does not parse, a nested chain. Items before the first branch have no branch to go to.
struct ParsedBlocks {
    struct Item {
        enum Kind { kBranch, kCommand, kFailure, kNested } kind;
        CStdString text;     // the condition, the command line, or the line that did not parse
        std::size_t chain = 0;  // kNested
    };
    // chains[0] is the block itself; a nested chain gets the next free index when its opening "if"
    // line is met inside braces.
    std::vector<std::vector<Item>> chains;
    int stoppedAt = 0;
};

ScriptBlock::ScriptBlock(const CGFFileSection* section, int startLine, const bool* restartFlag,
                         VariableMap* variables, ComponentInfoMap* components)
    : section_(section),
      startLine_(startLine),
      restartFlag_(restartFlag),
      variables_(variables),
      components_(components) {}

void ScriptBlock::tokenizeLine(const CStdString& rawLine, std::vector<CStdString>& words) {
    words.clear();
    const CStdString line = trimmed(rawLine);
    if (line == "{" || line == "}") {
        words.push_back(line);
        return;
    }
    const std::size_t paren = line.find('(');
    if (paren == CStdString::npos) {
        splitAtBlanks(line, words);
        return;
    }
    // Walks back from the first "(" to the start of its word. In "} else if Equal(a,b)" the "(" is
    // at 15 and the walk ends at 10, giving "}", "else", "if" and "Equal(a,b)"; blanks inside the
    // parentheses do not split the last word.
    std::size_t blank = paren;
    while (blank > 0 && !isBlank(line[blank - 1])) --blank;
    if (blank == 0) {
        words.push_back(line);
        return;
    }
    splitAtBlanks(line.substr(0, blank - 1), words);
    words.push_back(line.substr(blank));
}

// Cuts at the first "(" and the last ")", so inner parentheses survive: "Run(a(b),c)" gives
// "Run,a(b),c". Empty parentheses add no comma, so "Break()" gives "Break" and no empty argument.
// On false, out keeps its old value.
bool ScriptBlock::parseAction(const CStdString& text, CStdString& out) {
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == CStdString::npos || close == CStdString::npos || open == 0) return false;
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
    return Parse(*read(*section_, startLine_));
}

std::shared_ptr<const ParsedBlocks> ScriptBlock::read(const CGFFileSection& section, int startLine) {
    using Item = ParsedBlocks::Item;
    auto parsed = std::make_shared<ParsedBlocks>();
    const std::vector<CStdString>& lines = section.GetLines();
    const int count = static_cast<int>(lines.size());

    // One chain being read: nested chains are read on an explicit stack rather than by
    // recursion, so a deeply nested section cannot exhaust the call stack.
    struct Frame {
        std::size_t chain;
        bool insideBraces;
        bool inBranch;
    };
    std::vector<Frame> frames;
    parsed->chains.emplace_back();
    int i = 0;
    if (startLine == -1) {
        // A whole section is treated as the inside of a branch with an empty condition, so
        // commands outside any "if" have a branch to go to.
        parsed->chains[0].push_back({Item::kBranch, {}});
        frames.push_back({0, true, true});
    } else {
        i = startLine;
        frames.push_back({0, false, false});
    }

    std::vector<CStdString> words;
    for (;;) {
        int stoppedAt = -1;
        if (i >= count) {
            stoppedAt = count;
        } else {
            Frame& frame = frames.back();
            std::vector<Item>& items = parsed->chains[frame.chain];
            const CStdString line = trimmed(lines[static_cast<std::size_t>(i)]);
            tokenizeLine(line, words);
            const bool isIf = words.front().EqualsNoCase(kKeywordIf);
            if (frame.insideBraces) {
                if (line == "}") {
                    stoppedAt = i;
                } else if (words.size() >= 2 && words[0] == "}" && words[1].EqualsNoCase(kKeywordElse)) {
                    // Pads a plain "} else" to four words, so that words[3] exists and is empty,
                    // which means no condition. For "} else if Equal(a,b)" words[3] is the
                    // condition. The branch's commands start after a line holding only "{".
                    words.resize(4);
                    items.push_back({Item::kBranch, words[3]});
                    frame.inBranch = true;
                    frame.insideBraces = false;
                } else if (!isIf) {
                    CStdString command;
                    if (parseAction(line, command)) {
                        // A block started on a line other than an "if" has no branch to fill.
                        if (frame.inBranch) items.push_back({Item::kCommand, std::move(command)});
                    } else {
                        // Kept as an item instead of being logged here, so each replay by Parse
                        // reports it in line order.
                        items.push_back({Item::kFailure, line});
                    }
                } else {
                    const std::size_t nested = parsed->chains.size();
                    // items refers into parsed->chains, so this push has to come before
                    // emplace_back, which may move the chains and leave the reference dangling.
                    items.push_back({Item::kNested, {}, nested});
                    parsed->chains.emplace_back();
                    frames.push_back({nested, false, false});
                    // The nested chain reads its opening "if" line again, outside braces.
                    continue;
                }
            } else if (isIf) {
                items.push_back({Item::kBranch, words.size() > 1 ? words[1] : CStdString()});
                frame.inBranch = true;
            } else if (line == "{") {
                frame.insideBraces = true;
            }
        }

        // The end of the outermost chain finishes the reading. A nested chain hands its closing
        // line to the enclosing one, which goes on after it through ++i below. When the lines run
        // out, i passes count and the i >= count test closes the remaining frames one by one.
        if (stoppedAt >= 0) {
            if (frames.size() == 1) {
                parsed->stoppedAt = stoppedAt;
                return parsed;
            }
            frames.pop_back();
            i = stoppedAt;
        }
        ++i;
    }
}

int ScriptBlock::Parse(const ParsedBlocks& parsed) {
    using Item = ParsedBlocks::Item;
    // A nested chain's branches are made while it is read; when it ends, its taken branch
    // goes, in place, into the enclosing branch.
    struct Frame {
        std::size_t chain;
        std::size_t next;
        std::vector<BlockStatement> statements;
    };
    std::vector<Frame> frames;
    // Branches from an earlier Parse are moved in and kept; new ones are added behind them.
    frames.push_back({0, 0, std::move(statements_)});
    for (;;) {
        Frame& frame = frames.back();
        const std::vector<Item>& items = parsed.chains[frame.chain];
        if (frame.next == items.size()) {
            if (frames.size() == 1) break;
            // Moved out before pop_back destroys the frame that holds it.
            const std::vector<BlockStatement> nested = std::move(frame.statements);
            frames.pop_back();
            std::vector<BlockStatement>& enclosing = frames.back().statements;
            // The nested chain is settled here whether or not the enclosing branch is taken later.
            // If there is no enclosing branch, the nested conditions are not evaluated and the
            // commands are dropped.
            if (!enclosing.empty()) takeBranch(*this, nested, enclosing.back().commands);
            continue;
        }
        // next moves on before the switch, because a kNested item pushes onto frames and may
        // invalidate frame; the chain later resumes after the nested one.
        const Item& item = items[frame.next++];
        switch (item.kind) {
            case Item::kBranch:
                frame.statements.push_back({item.text, {}});
                break;
            case Item::kCommand:
                // back() needs a branch: read records a command only once inBranch is set, which
                // happens together with a kBranch item in the same chain.
                frame.statements.back().commands.push_back(item.text);
                break;
            case Item::kFailure:
                getDebugLog() << "ScriptBlock::Parse: Failure parsing statement: " << item.text << std::endl;
                break;
            case Item::kNested:
                frames.push_back({item.chain, 0, {}});
                break;
        }
    }
    statements_ = std::move(frames.front().statements);
    return parsed.stoppedAt;
}

void ScriptBlock::Execute(std::vector<CStdString>& target) { takeBranch(*this, statements_, target); }

bool ScriptBlock::evalCondition(const CStdString& condition) {
    // A condition may read files or list folders: an event whose work is spent asks no more.
    if (ScriptControl::workSpent()) return false;
    CStdString action;
    if (!parseAction(condition, action) || action.empty()) {
        getDebugLog() << "ScriptBlock::evalCondition: parseAction failed for : " << condition << std::endl;
        return false;
    }
    std::vector<CStdString> arguments;
    // Splits without trimming: "Equal(a, b)" yields "a" and " b", and "Equal(a,)" yields "a" and
    // an empty argument.
    std::size_t start = 0;
    for (std::size_t comma; (comma = action.find(',', start)) != CStdString::npos; start = comma + 1)
        arguments.push_back(action.substr(start, comma - start));
    arguments.push_back(action.substr(start));
    const CStdString name = arguments.front();
    arguments.erase(arguments.begin());

    if (name.EqualsNoCase(kConditionTrue)) return true;
    const BlockCondition* entry = findBlockCondition(name);
    if (!entry) {
        getDebugLog() << "ScriptBlock::evalCondition: Action name is invalid: " << name << std::endl;
        return false;
    }
    const int given = static_cast<int>(arguments.size());
    // A negative maxArguments means no upper limit. A wrong count answers false without a log
    // line.
    if (given < entry->minArguments || (entry->maxArguments >= 0 && given > entry->maxArguments)) return false;
    return entry->evaluate(*this, arguments);
}

bool ScriptBlock::compareStrings(CStdString left, CStdString right, const CStdString& op) {
    if (right.EqualsNoCase(kValueEmpty)) right.clear();
    left = trimmed(std::move(left));
    right = trimmed(std::move(right));
    const int order = CompareNoCaseChars(left.c_str(), right.c_str());
    // npos when right does not occur, which the kOperatorEnds test must rule out before comparing
    // sizes: if right is exactly one character longer than left, the unsigned subtraction wraps to
    // npos and would match.
    const std::size_t found = left.find(right);
    if (op.EqualsNoCase(kOperatorEq)) return order == 0;
    if (op.EqualsNoCase(kOperatorNe)) return order != 0;
    if (op.EqualsNoCase(kOperatorLt)) return order < 0;
    if (op.EqualsNoCase(kOperatorGt)) return order > 0;
    if (op.EqualsNoCase(kOperatorIncludes)) return found != CStdString::npos;
    if (op.EqualsNoCase(kOperatorBegins)) return found == 0;
    // The first occurrence must be the one that ends the text; a right operand longer than
    // the left one never ends it.
    if (op.EqualsNoCase(kOperatorEnds))
        return found != CStdString::npos && found == left.size() - right.size();
    return false;
}

// Knows only these four operators; a text operator such as kOperatorIncludes gives false.
bool ScriptBlock::compareNumbers(std::int32_t left, const CStdString& op, std::int32_t right) {
    if (op.EqualsNoCase(kOperatorEq)) return left == right;
    if (op.EqualsNoCase(kOperatorNe)) return left != right;
    if (op.EqualsNoCase(kOperatorLt)) return left < right;
    if (op.EqualsNoCase(kOperatorGt)) return left > right;
    return false;
}
