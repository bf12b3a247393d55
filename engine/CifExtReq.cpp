/*
 * Decides whether a list of textual requirements holds and, if not, which message explains it.
 * Each statement is classified by statementKind: one with its own message must hold by itself,
 * while plain ones form a group of alternatives closed by an error statement. IsExtReqSatisfied
 * walks the list, passes the parts to evaluateStatTokens and compareValues, and leaves the message
 * and the labels of held statements in the object, so getErrorMessage and getLabels have something
 * to give after it has run. The walk relies on the order of statements that isValid checks.
 */
#include "engine/CifExtReq.h"

#include <cstdint>
#include <limits>

#include "foundation/DebugLog.h"
#include "foundation/StringTokenizer.h"

namespace {

// Used for every split in this file, so that checking and evaluating cut a statement into the same
// parts.
constexpr std::uint32_t kSplitFlags = StringTokenizer::kTrim | StringTokenizer::kEscape;

std::vector<CStdString> split(const CStdString& text, char delimiter) {
    std::vector<CStdString> parts;
    StringTokenizer(text, delimiter, kSplitFlags).getAllTokens(parts);
    return parts;
}

CStdString trimmed(CStdString text) {
    text.TrimLeft();
    text.TrimRight();
    return text;
}

bool isOneOf(const CStdString& word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word.EqualsNoCase(w)) return true;
    return false;
}

bool isOperator(const CStdString& word) { return isOneOf(word, {"EQ", "NE", "LT", "GT", "LTE", "GTE", "HAS"}); }
bool isType(const CStdString& word) { return isOneOf(word, {"STR", "NUM", "VER", "LST"}); }

// White space, an optional sign and decimal digits; what follows the digits is ignored and a
// text without digits is 0. Saturates instead of overflowing.
std::int64_t toNumber(const CStdString& text) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Below this limit, ten times the value plus a digit still fits in 64 bits. From there on
    // further digits are skipped, so numbers of more than 18 digits may compare as equal.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < kLimit) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// "10.0.190" becomes 10, 0, 190, so that positions compare as numbers and 1.10 ranks above 1.9. A
// piece without digits counts as 0.
std::vector<std::int64_t> toVersion(const CStdString& text) {
    std::vector<std::int64_t> numbers;
    for (const auto& piece : split(text, '.')) numbers.push_back(toNumber(piece));
    return numbers;
}

// -1, 0 or +1 at the first differing position; 0 when every common position is equal.
int compareCommon(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

bool compareVersions(const CStdString& op, const CStdString& left, const CStdString& right) {
    const auto a = toVersion(left);
    const auto b = toVersion(right);
    const int common = compareCommon(a, b);
    if (op.EqualsNoCase("EQ")) return a == b;
    if (op.EqualsNoCase("NE")) return a != b;
    if (op.EqualsNoCase("LT")) return common != 0 ? common < 0 : a.size() < b.size();
    if (op.EqualsNoCase("GT")) return common != 0 ? common > 0 : a.size() > b.size();
    if (op.EqualsNoCase("LTE")) return common != 0 ? common < 0 : a.size() <= b.size();
    if (op.EqualsNoCase("GTE")) return common != 0 ? common > 0 : a.size() >= b.size();
    return false;  // HAS
}

bool compareNumbers(const CStdString& op, std::int64_t a, std::int64_t b) {
    if (op.EqualsNoCase("EQ")) return a == b;
    if (op.EqualsNoCase("NE")) return a != b;
    if (op.EqualsNoCase("LT")) return a < b;
    if (op.EqualsNoCase("GT")) return a > b;
    if (op.EqualsNoCase("LTE")) return a <= b;
    if (op.EqualsNoCase("GTE")) return a >= b;
    return false;  // HAS
}

// Quotes let a statement name an empty right side: "" becomes an empty text, which EQ matches with
// an empty left value. Several quotes in a row are removed together.
CStdString withoutQuotes(const CStdString& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == '"') ++first;
    while (last > first && text[last - 1] == '"') --last;
    return text.substr(first, last - first);
}

// The error type after the message: -2 for "true", else -1. The message is the first piece.
int messageAndResult(const CStdString& text, CStdString& message) {
    const auto pieces = split(text, ':');
    message = pieces.empty() ? CStdString() : trimmed(pieces[0]);
    return (pieces.size() == 2 && trimmed(pieces[1]).EqualsNoCase("true")) ? -2 : -1;
}

// The text after the first ":" of an error statement.
CStdString errorText(const CStdString& statement) {
    const std::size_t colon = statement.find(':');
    return colon == std::string::npos ? CStdString() : CStdString(statement.substr(colon + 1));
}

}  // namespace

CifExtReq::CifExtReq(const std::vector<CStdString>& statements) : statements_(statements) {}

// Tests for "Error" before splitting at commas, since an error statement is free text and has no
// parts to count. Otherwise a filled fourth part makes the statement stand alone; with an empty
// one it is an alternative, which can still carry a label in the fifth part.
int CifExtReq::statementKind(const CStdString& statement) {
    CStdString text = statement;
    text.TrimLeft();
    if (CStdString(text.substr(0, text.find(':'))).EqualsNoCase("Error")) return kError;
    const auto parts = split(text, ',');
    if (parts.size() < 2) return kInvalid;
    if (parts.size() < 4) return kAlternative;
    return parts[3].empty() ? kAlternative : kWithMessage;
}

// Needs no object state, which lets the SetLabel define function share it. The operator may carry
// a type after a colon, as in "GTE:VER"; without exactly one such type the values compare as
// texts.
bool CifExtReq::compareValues(const CStdString& left, const CStdString& opSpec, const CStdString& right) {
    const auto pieces = split(opSpec, ':');
    const CStdString op = pieces.empty() ? CStdString() : trimmed(pieces[0]);
    const CStdString type = pieces.size() == 2 ? trimmed(pieces[1]) : CStdString("STR");
    // Tested before the type: an unknown operator sets no condition, so the comparison holds
    // whatever the type says.
    if (!isOperator(op)) return true;

    if (type.EqualsNoCase("NUM")) {
        // An empty side fails for every operator, NE included, so a value that could not be read
        // is not taken for the number 0.
        if (left.empty() || right.empty()) return false;
        return compareNumbers(op, toNumber(left), toNumber(right));
    }
    if (type.EqualsNoCase("VER")) {
        if (left.empty() || right.empty()) return false;
        return compareVersions(op, left, right);
    }
    if (type.EqualsNoCase("LST")) {
        if (!op.EqualsNoCase("HAS")) return false;
        // With "a|b|c" on the left, HAS:LST holds for "B" on the right. Whole items are compared,
        // so a part of an item does not match.
        for (const auto& item : split(left, '|'))
            if (item.EqualsNoCase(right)) return true;
        return false;
    }
    if (type.EqualsNoCase("STR")) {
        if (op.EqualsNoCase("EQ")) return left.EqualsNoCase(withoutQuotes(right));
        if (op.EqualsNoCase("NE")) return !left.EqualsNoCase(withoutQuotes(right));
        return false;  // texts have no order
    }
    // A type word of its own only reaches here through SetLabel: nothing can hold for it.
    return false;
}

// Returns 0 when the statement holds, otherwise -1 or -2 for the caller to act on. The parts are
// padded and trimmed in place so that the five positions can be read.
int CifExtReq::evaluateStatTokens(std::vector<CStdString>& parts) {
    if (parts.size() < 5) parts.resize(5);
    for (std::size_t i = 0; i < 5; ++i) parts[i] = trimmed(parts[i]);
    if (compareValues(parts[0], parts[1], parts[2])) {
        // Labels are kept in the order in which their statements held.
        if (!parts[4].empty()) labels_.push_back(parts[4]);
        return 0;
    }
    int result = -1;
    // An alternative has no message of its own, so its failure leaves errorMessage_ untouched; the
    // group's error statement supplies the text.
    if (!parts[3].empty()) {
        result = messageAndResult(parts[3], errorMessage_);
        getDebugLog() << "CifExtReq::evaluateStatTokens: " << errorMessage_ << std::endl;
    }
    return result;
}

// Returns 0 when the requirements hold, or the -1 or -2 of the first failure that counts.
int CifExtReq::IsExtReqSatisfied() {
    std::size_t i = 0;
    while (i < statements_.size()) {
        const CStdString& statement = statements_[i];
        const int kind = statementKind(statement);
        // The walk lands on an error statement when no alternative before it held, because a held
        // one jumps past it. An error statement without alternatives before it therefore fails
        // outright.
        if (kind == kError) {
            const int result = messageAndResult(errorText(statement), errorMessage_);
            getDebugLog() << "CifExtReq::IsExtReqSatisfied: " << errorMessage_ << std::endl;
            return result;
        }
        auto parts = split(statement, ',');
        const int r = evaluateStatTokens(parts);
        if (kind == kWithMessage) {
            if (r != 0) return r;
            ++i;
            continue;
        }
        if (r != 0) {
            ++i;
            continue;
        }
        // An alternative held: the group's error statement is skipped.
        std::size_t next = i + 1;
        while (next < statements_.size() && statementKind(statements_[next]) != kError) ++next;
        // For alternative, alternative, error, condition, a success at index 0 finds the error at
        // 2 and goes on at 3. The remaining alternatives are not evaluated, so their labels are
        // not collected. If nothing follows the error, all requirements are met.
        if (next + 1 >= statements_.size()) return 0;
        i = next + 1;
    }
    return 0;
}

// Checks form and order without evaluating any value. It goes on after a fault so that one run
// logs the faults of all statements, at most one for each.
bool CifExtReq::isValid() {
    bool valid = true;
    auto fault = [&](const CStdString& statement, const char* text) {
        getDebugLog() << "CifExtReq::isValid: " << text << " ## " << statement << " ##" << std::endl;
        valid = false;
    };
    for (std::size_t i = 0; i < statements_.size(); ++i) {
        const CStdString& statement = statements_[i];
        const int kind = statementKind(statement);
        if (kind == kInvalid) {
            fault(statement, "The statement is invalid.");
            continue;
        }
        const auto parts = split(statement, ',');
        // An error statement must stay in one piece, so a comma that splits its message counts as
        // a fault.
        if (kind == kError ? parts.size() > 1 : (parts.size() < 2 || parts.size() > 5)) {
            fault(statement, "The statement has a wrong number of parameters.");
            continue;
        }
        if (kind != kError) {
            const auto op = split(parts[1], ':');
            if (op.empty() || !isOperator(trimmed(op[0]))) {
                fault(statement, "The NON ERROR-statement contains an invalid comparison operator.");
                continue;
            }
            if (op.size() == 2 && !isType(trimmed(op[1]))) {
                fault(statement, "The NON ERROR-statement contains an invalid comparison type.");
                continue;
            }
            if (parts.size() > 3 && !parts[3].empty()) {
                const auto type = split(parts[3], ':');
                if (type.size() == 2 && !isOneOf(trimmed(type[1]), {"true", "false"})) {
                    fault(statement, "The NON ERROR-statement contains an invalid error type.");
                    continue;
                }
            }
        }
        const bool last = i + 1 == statements_.size();
        const int nextKind = last ? kInvalid : statementKind(statements_[i + 1]);
        // An error statement may not follow another one or a statement with its own message, since
        // it has no alternatives to close. An alternative must be followed by another alternative
        // or by the group's error, so it can be neither last nor directly before a statement with
        // a message.
        const bool badSequence = ((kind == kError || kind == kWithMessage) && nextKind == kError) ||
                                 (kind == kAlternative && (last || nextKind == kWithMessage));
        if (badSequence) fault(statement, "The statement is not in a valid sequence.");
    }
    return valid;
}

// The caller's text is overwritten even when there is no message; the return value tells the two
// cases apart.
bool CifExtReq::getErrorMessage(CStdString& message) const {
    message = errorMessage_;
    return !errorMessage_.empty();
}

// Appends, so labels from several requirement lists can be collected in one vector. The result
// tells whether this object added any, not whether the vector has content.
bool CifExtReq::getLabels(std::vector<CStdString>& labels) const {
    labels.insert(labels.end(), labels_.begin(), labels_.end());
    return !labels_.empty();
}
