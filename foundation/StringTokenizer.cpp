#include "foundation/StringTokenizer.h"

StringTokenizer::StringTokenizer(const CStdString& text, char delimiter, std::uint32_t flags)
    : CStdString(text), delimiter_(delimiter), flags_(flags) {}

int StringTokenizer::findDelimiter(int start) {
    std::size_t pos = start < 0 ? 0 : static_cast<std::size_t>(start);
    for (;;) {
        pos = find(delimiter_, pos);
        if (pos == npos) return -1;
        if (!(flags_ & kEscape) || pos <= restStart_ || (*this)[pos - 1] != '\\') return static_cast<int>(pos);
        erase(pos - 1, 1);  // the escaped delimiter is now at pos - 1; go on just after it
    }
}

std::size_t StringTokenizer::skipBlanks(std::size_t pos) const {
    while (pos < size() && isCSpace(static_cast<unsigned char>((*this)[pos]))) ++pos;
    return pos;
}

// The rest starts at `pos`, which moves past the token cut (and the blanks after it): a walk
// over all tokens copies each once rather than the whole rest after each.
bool StringTokenizer::cutToken(std::size_t& pos, CStdString& token) {
    token.clear();
    if (flags_ & kTrim) pos = skipBlanks(pos);
    if (pos >= size()) {
        pos = size();
        return false;
    }

    char quote = '\0';
    if ((*this)[pos] == '"' || (*this)[pos] == '\'') quote = (*this)[pos];
    const bool quoted = (flags_ & kQuotes) && quote != '\0';

    std::size_t searchFrom = pos;
    if (quoted) {
        const std::size_t closing = find(quote, pos + 1);
        if (closing != npos) searchFrom = closing;
    }

    restStart_ = pos;  // nothing before the rest escapes its first delimiter
    const int cut = findDelimiter(static_cast<int>(searchFrom));
    restStart_ = 0;
    if (cut < 0) {
        token.assign(*this, pos, npos);
        pos = size();
    } else {
        token.assign(*this, pos, static_cast<std::size_t>(cut) - pos);
        token.TrimRight();
        pos = static_cast<std::size_t>(cut) + 1;
    }

    if (quoted && token.size() > 1 && token.front() == quote && token.back() == quote)
        token = token.substr(1, token.size() - 2);

    pos = skipBlanks(pos);
    return true;
}

bool StringTokenizer::nextToken(CStdString& token) {
    std::size_t pos = 0;
    const bool cut = cutToken(pos, token);
    erase(0, pos);
    return cut;
}

void StringTokenizer::getAllTokens(std::vector<CStdString>& tokens) {
    tokens.clear();
    CStdString token;
    // Empty tokens count, but a rest of blanks that the trim flag removes yields none.
    std::size_t pos = 0;
    while (pos < size()) {
        if (cutToken(pos, token)) tokens.push_back(token);
    }
    clear();
}
