// Evaluation of expressions and execution of statements of the newer script language.
//
// Operators: numbers, and texts made only of an optional sign and digits, use 32-bit
// wrapping arithmetic and "/" truncates; division by zero gives no value. "+" with a text
// that is no number joins the two texts. Comparisons give 1 or 0, numeric when both sides
// are numbers, else the texts compared ignoring case. "!" gives 1 for 0 and for the empty
// text. A variable without value counts as the empty text.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

#include "foundation/DebugLog.h"
#include "script/CGFControl.h"
#include "script/ScriptControl.h"

namespace {

using Value = std::optional<SymbolRecord>;

SymbolRecord numberValue(std::int32_t number) {
    SymbolRecord value;
    value.setNumber(number);
    return value;
}

SymbolRecord textValue(CGFText text) {
    SymbolRecord value;
    value.setText(std::move(text));
    return value;
}

// A text of an optional sign and one or more digits, converted with saturation at the
// 32-bit limits; `read` is how many bytes were looked at.
bool numericText(const CStdString& text, std::int32_t& number, std::size_t& read) {
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
    if (at == text.size()) return false;
    long long magnitude = 0;
    for (; at < text.size(); ++at) {
        read = at + 1;
        const char c = text[at];
        if (c < '0' || c > '9') return false;
        if (magnitude <= static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1)
            magnitude = magnitude * 10 + (c - '0');
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<std::int32_t>::max()) {
        number = std::numeric_limits<std::int32_t>::max();
    } else if (signedValue < std::numeric_limits<std::int32_t>::min()) {
        number = std::numeric_limits<std::int32_t>::min();
    } else {
        number = static_cast<std::int32_t>(signedValue);
    }
    return true;
}

// An operand as the operators see it: a number, or else a text. The text is the value's own,
// never copied; a number's text is made only when a text operation needs it (textOf).
struct Operand {
    Operand() = default;
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;

    bool numeric = false;
    std::int32_t number = 0;
    const CStdString* text = &formatted;
    CStdString formatted;
};

// Reads the value into the operand; false once the event's work is spent. Reading a text for
// a number costs the bytes looked at.
bool readOperand(const SymbolRecord& value, Operand& operand) {
    if (value.type == kSymbolNumber) {
        operand.numeric = true;
        operand.number = value.number;
        return true;
    }
    if (value.type == kSymbolText && value.text) operand.text = value.text.get();
    std::size_t read = 0;
    operand.numeric = numericText(*operand.text, operand.number, read);
    return ScriptControl::chargeBytes(read);
}

void textOf(Operand& operand, const SymbolRecord& value) {
    if (value.type == kSymbolNumber) operand.formatted.Format("%d", value.number);
}

bool truth(const Operand& operand) { return operand.numeric ? operand.number != 0 : !operand.text->empty(); }

std::int32_t wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// The text an argument passes: a by-reference variable's name, a number in decimal, a text.
CStdString argumentText(const SymbolRecord& value) {
    if (value.byReference && value.isVariable()) return value.name;
    if (value.type == kSymbolNumber) {
        CStdString text;
        text.Format("%d", value.number);
        return text;
    }
    if (value.type == kSymbolText && value.text) return *value.text;
    return {};
}

}  // namespace

Value CGFControl::Evaluate(const ExprTree* node) {
    if (!node) return std::nullopt;
    switch (node->kind) {
        case kExpressionNumber:
            return numberValue(node->number);
        case kExpressionString:
            return textValue(node->text);
        case kExpressionVariable: {
            if (!node->symbol) return std::nullopt;
            SymbolRecord value;
            value.copyFrom(*node->symbol);
            return value;
        }
        case kExpressionConditional: {
            const Value condition = Evaluate(node->first);
            if (!condition) return std::nullopt;
            const bool zero = condition->type == kSymbolNumber && condition->number == 0;
            return Evaluate(zero ? node->third : node->second);
        }
        case kExpressionArguments: {
            Value last;
            for (const ExprTree* element = node->first; element; element = element->next) {
                Value value = Evaluate(element);
                if (value) last = std::move(value);
            }
            return last;
        }
        case kExpressionCall:
            return evaluateCall(node);
        case kExpressionOperator:
            return evaluateOperator(node);
        default:
            return std::nullopt;
    }
}

Value CGFControl::evaluateCall(const ExprTree* node) {
    const SymbolRecord* function = node->symbol;
    if (!function || function->type != kSymbolFunction || !function->function) return std::nullopt;

    std::vector<const ExprTree*> expressions;
    if (node->first && node->first->kind == kExpressionArguments) {
        for (const ExprTree* element = node->first->first; element; element = element->next)
            expressions.push_back(element);
    } else if (node->first) {
        expressions.push_back(node->first);
    }

    std::vector<CStdString> arguments;
    std::vector<SymbolRecord*> references;
    std::size_t bytes = 0;
    for (const ExprTree* expression : expressions) {
        const Value value = Evaluate(expression);
        if (!value) continue;
        if (value->byReference && expression->kind == kExpressionVariable && expression->symbol &&
            expression->symbol->isVariable())
            references.push_back(expression->symbol);
        arguments.push_back(argumentText(*value));
        bytes += arguments.back().size();
    }
    if (!ScriptControl::chargeWork(ScriptControl::kCommandWork + ScriptControl::workForText(bytes)))
        return std::nullopt;

    BuiltinResults& results = cgfResults();
    const std::size_t before = results.size();
    std::set<CStdString> earlierNames;
    if (!references.empty())
        for (const auto& entry : results) earlierNames.insert(entry.first);

    const int result = function->function(arguments, results);

    // Written back only when the function added exactly one result per by-reference
    // argument; the added results are matched to the arguments in the map's order.
    if (!references.empty() && results.size() > before && results.size() - before == references.size()) {
        std::size_t current = 0;
        for (auto it = results.begin(); it != results.end();) {
            if (earlierNames.count(it->first)) {
                ++it;
                continue;
            }
            if (current < references.size() && it->first == references[current]->name) {
                ScriptControl::chargeBytes(it->second.size());
                references[current]->setText(makeText(it->second));
                ++current;
            }
            it = results.erase(it);
        }
    }
    return numberValue(result);
}

Value CGFControl::evaluateOperator(const ExprTree* node) {
    const CStdString& op = node->operatorText;
    const Value left = Evaluate(node->first);
    if (!left) return std::nullopt;
    Operand a;
    if (!readOperand(*left, a)) return std::nullopt;
    if (op == "!") return numberValue(truth(a) ? 0 : 1);
    if (!node->second) {  // unary minus
        if (!a.numeric) {
            getDebugLog() << "CGFControl::Evaluate: Operator - needs a number: " << *a.text << std::endl;
            return std::nullopt;
        }
        return numberValue(wrap(-static_cast<std::int64_t>(a.number)));
    }
    const Value right = Evaluate(node->second);
    if (!right) return std::nullopt;
    Operand b;
    if (!readOperand(*right, b)) return std::nullopt;

    if (op == "&&") return numberValue(truth(a) && truth(b) ? 1 : 0);
    if (op == "||") return numberValue(truth(a) || truth(b) ? 1 : 0);

    const bool numeric = a.numeric && b.numeric;
    if (!numeric) {
        textOf(a, *left);
        textOf(b, *right);
    }
    int order = 0;
    if (numeric) {
        order = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    } else if (op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=") {
        // Compared up to the shorter text's end at most.
        if (!ScriptControl::chargeBytes(std::min(a.text->size(), b.text->size()))) return std::nullopt;
        order = a.text->CompareNoCase(*b.text);
    }
    if (op == "<") return numberValue(order < 0);
    if (op == ">") return numberValue(order > 0);
    if (op == "<=") return numberValue(order <= 0);
    if (op == ">=") return numberValue(order >= 0);
    if (op == "==") return numberValue(order == 0);
    if (op == "!=") return numberValue(order != 0);

    if (!numeric) {
        if (op == "+") {
            const std::size_t length = a.text->size() + b.text->size();
            if (length > kMaxTextLength) {
                getDebugLog() << "CGFControl::Evaluate: Text longer than " << kMaxTextLength << " characters."
                              << std::endl;
                return std::nullopt;
            }
            if (!ScriptControl::chargeBytes(length)) return std::nullopt;
            CStdString joined;
            joined.reserve(length);
            joined += *a.text;
            joined += *b.text;
            return textValue(makeText(std::move(joined)));
        }
        getDebugLog() << "CGFControl::Evaluate: Operator " << op << " needs numbers: " << *a.text << ", " << *b.text
                      << std::endl;
        return std::nullopt;
    }
    const std::int64_t x = a.number;
    const std::int64_t y = b.number;
    if (op == "+") return numberValue(wrap(x + y));
    if (op == "-") return numberValue(wrap(x - y));
    if (op == "*") return numberValue(wrap(x * y));
    if (op == "&") return numberValue(a.number & b.number);
    if (op == "|") return numberValue(a.number | b.number);
    if (op == "/") {
        if (y == 0) {
            getDebugLog() << "CGFControl::Evaluate: Division by zero." << std::endl;
            return std::nullopt;
        }
        return numberValue(wrap(x / y));
    }
    return std::nullopt;
}

int CGFControl::Execute(const StmtTree* node) {
    if (!node) return 0;
    if (node->kind != kStatementBlock) return executeStatement(node);
    // A block's chain may start with another block (the parser builds a list of statements
    // as blocks inside blocks): the chains are walked with a stack of our own, never one
    // frame per statement.
    int flag = 0;
    std::vector<const StmtTree*> chains{node->first};
    while (!chains.empty()) {
        const StmtTree* current = chains.back();
        if (!current) {
            chains.pop_back();
            continue;
        }
        chains.back() = current->next;
        if (ScriptControl::workSpent()) break;
        if (current->kind == kStatementBlock) {
            chains.push_back(current->first);
        } else {
            flag |= executeStatement(current);
        }
    }
    return flag;
}

int CGFControl::executeStatement(const StmtTree* node) {
    if (!ScriptControl::chargeWork(1)) return 0;
    switch (node->kind) {
        case kStatementIf: {
            const Value condition = Evaluate(node->expression);
            if (!condition) return 0;
            if (condition->type == kSymbolNumber && condition->number != 0) return Execute(node->first);
            return Execute(node->elsePart);
        }
        case kStatementWhile: {
            int flag = 0;
            for (;;) {
                const Value condition = Evaluate(node->expression);
                if (!condition || condition->type != kSymbolNumber || condition->number == 0) break;
                if (roundsLeft_ <= 0) {
                    getDebugLog() << "CGFControl::Execute: Loops stopped after " << roundLimit_
                                  << " rounds in one section." << std::endl;
                    break;
                }
                --roundsLeft_;
                if (!ScriptControl::chargeWork(1)) break;
                if (flag == 0) flag = Execute(node->first);
            }
            return flag;
        }
        case kStatementAssign: {
            const Value value = Evaluate(node->expression);
            if (!value || !node->target) return 0;
            SymbolRecord& target = *node->target;
            if (value->type == kSymbolNumber) {
                target.setNumber(value->number);
            } else if (value->type == kSymbolText) {
                target.setText(value->text);
            } else {
                target.type = kSymbolVariable;
                target.text.reset();
            }
            return 0;
        }
        case kStatementExpression:
            Evaluate(node->expression);
            return 0;
        case kStatementBlock:
            return Execute(node);
        default:  // return: nothing to do
            return 0;
    }
}
