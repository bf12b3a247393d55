#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringTokenizer.h"

namespace {

constexpr std::uint32_t Q = StringTokenizer::kQuotes, T = StringTokenizer::kTrim, E = StringTokenizer::kEscape;

std::vector<std::string> tokensOf(const char* text, char delimiter, std::uint32_t flags) {
    StringTokenizer tokenizer(text, delimiter, flags);
    std::vector<CStdString> tokens{"stale"};
    tokenizer.getAllTokens(tokens);
    return std::vector<std::string>(tokens.begin(), tokens.end());
}

}  // namespace

TEST(StringTokenizer, FlagCombinations) {
    const struct {
        const char* text;
        char delimiter;
        std::uint32_t flags;
        std::vector<std::string> tokens;
    } cases[] = {
        // Blanks: cut tokens lose trailing and later tokens leading blanks; the last keeps its tail.
        {" a , b ,c ", ',', 0, {" a", "b", "c "}},
        {" a , b ,c ", ',', T, {"a", "b", "c "}},
        {"a,,b", ',', 0, {"a", "", "b"}},
        {"a,", ',', 0, {"a"}},
        {",x", ',', 0, {"", "x"}},
        {"", ',', Q | T | E, {}},
        {"   ", ',', T, {}},
        {"4.10.2222", '.', 0, {"4", "10", "2222"}},
        // Quotes.
        {"\"x,y\",z", ',', Q, {"x,y", "z"}},
        {"\"x,y\",z", ',', 0, {"\"x", "y\"", "z"}},
        {"'x,y',z", ',', Q, {"x,y", "z"}},
        {"\"x,y", ',', Q, {"\"x", "y"}},               // no closing quote: the quote stays
        {"'x\",y'", ',', Q, {"x\",y"}},                // only the matching quote closes
        {"\"", ',', Q, {"\""}},                         // a lone quote is not a quoted token
        {"\"x\" ,z", ',', Q, {"x", "z"}},
        {"  \"x, y\" , z", ',', Q, {"  \"x", "y\"", "z"}},  // leading blanks hide the quote
        {"  \"x, y\" , z", ',', Q | T, {"x, y", "z"}},
        // Escapes.
        {"a\\,b,c", ',', E, {"a,b", "c"}},
        {"a\\,,b", ',', E, {"a,", "b"}},
        {"\\,a", ',', E, {",a"}},
        {"a\\,b,c", ',', 0, {"a\\", "b", "c"}},
        {" \\,a, b", ',', T | E, {",a", "b"}},
        {"\"a\\,b\",c", ',', E, {"\"a,b\"", "c"}},
        {"\"a\\,b\",c", ',', Q | E, {"a\\,b", "c"}},   // inside quotes the backslash stays
        {" 'p,q' , r\\,s ", ',', Q | T | E, {"p,q", "r,s "}},
        {"a\\\\b", '\\', E, {"a", "", "b"}},  // the delimiter before the rest escapes nothing
    };
    for (const auto& c : cases) EXPECT_EQ(tokensOf(c.text, c.delimiter, c.flags), c.tokens) << '[' << c.text << "] flags " << c.flags;
}

TEST(StringTokenizer, NextTokenAndFindDelimiterWorkOnTheRest) {
    StringTokenizer tokenizer("a\\,b,c", ',', E);
    EXPECT_EQ(tokenizer.findDelimiter(0), 3);
    EXPECT_EQ(tokenizer, "a,b,c");  // the escape's backslash is gone from the rest
    EXPECT_EQ(tokenizer.findDelimiter(4), -1);

    CStdString token("old");
    EXPECT_TRUE(tokenizer.nextToken(token));
    EXPECT_EQ(token, "a");
    EXPECT_EQ(tokenizer, "b,c");
    EXPECT_TRUE(tokenizer.nextToken(token));
    EXPECT_TRUE(tokenizer.nextToken(token));
    EXPECT_EQ(token, "c");
    EXPECT_FALSE(tokenizer.hasMoreTokens());
    EXPECT_FALSE(tokenizer.nextToken(token));
    EXPECT_EQ(token, "");
}
