#include "foundation/StringTokenizer.h"

StringTokenizer::StringTokenizer(const CStdString& text, char delimiter, std::uint32_t flags)
    : CStdString(text), delimiter_(delimiter), flags_(flags) {}

int StringTokenizer::findDelimiter(int start) {
    std::size_t pos = start < 0 ? 0 : static_cast<std::size_t>(start);
    for (;;) {
        pos = find(delimiter_, pos);
        if (pos == npos) return -1;
        if (!(flags_ & kEscape) || pos == 0 || (*this)[pos - 1] != '\\') return static_cast<int>(pos);
        erase(pos - 1, 1);  // the escaped delimiter is now at pos - 1; go on just after it
    }
}

bool StringTokenizer::nextToken(CStdString& token) {
    token.clear();
    if (flags_ & kTrim) TrimLeft();
    if (empty()) return false;

    char quote = '\0';
    if (front() == '"' || front() == '\'') quote = front();
    const bool quoted = (flags_ & kQuotes) && quote != '\0';

    std::size_t searchFrom = 0;
    if (quoted) {
        const std::size_t closing = find(quote, 1);
        if (closing != npos) searchFrom = closing;
    }

    const int cut = findDelimiter(static_cast<int>(searchFrom));
    if (cut < 0) {
        token.assign(*this);
        clear();
    } else {
        token.assign(*this, 0, static_cast<std::size_t>(cut));
        token.TrimRight();
        erase(0, static_cast<std::size_t>(cut) + 1);
    }

    if (quoted && token.size() > 1 && token.front() == quote && token.back() == quote)
        token = token.substr(1, token.size() - 2);

    TrimLeft();
    return true;
}

void StringTokenizer::getAllTokens(std::vector<CStdString>& tokens) {
    tokens.clear();
    CStdString token;
    // Empty tokens count, but a rest of blanks that the trim flag removes yields none.
    while (hasMoreTokens()) {
        if (nextToken(token)) tokens.push_back(token);
    }
}
