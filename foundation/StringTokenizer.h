#pragma once
// Cuts a text into tokens at one delimiter character. The string itself is the unread rest,
// which shrinks as tokens are taken.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/CStdStr.h"

class StringTokenizer : public CStdString {
public:
    // A token that begins with a double or single quote runs to the matching quote, and the
    // quotes are removed.
    static constexpr std::uint32_t kQuotes = 1;
    // White space before the first token is removed as well.
    static constexpr std::uint32_t kTrim = 2;
    // A backslash before the delimiter keeps it from cutting; the backslash is removed.
    static constexpr std::uint32_t kEscape = 4;

    StringTokenizer(const CStdString& text, char delimiter, std::uint32_t flags);

    bool hasMoreTokens() const { return !empty(); }
    // Cuts the next token off the rest; false, with an empty token, when nothing is left.
    // A token cut at a delimiter loses its trailing white space, and the rest its leading
    // white space, so only the last token keeps trailing blanks.
    bool nextToken(CStdString& token);
    void getAllTokens(std::vector<CStdString>& tokens);
    // Position of the next delimiter that cuts, at or after `start`, or -1. Removes the
    // backslashes of escaped delimiters it passes.
    int findDelimiter(int start);

private:
    std::size_t skipBlanks(std::size_t pos) const;
    bool cutToken(std::size_t& pos, CStdString& token);

    char delimiter_;
    std::uint32_t flags_;
    std::size_t restStart_ = 0;  // where the unread rest starts while a token is cut
};
