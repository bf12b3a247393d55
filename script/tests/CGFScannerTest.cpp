/*
 * Tests the driver's scanner, mostly without running the texts: setCommandBuffer sets the text and
 * readToken is called until kTokenEnd. Names go into the driver's symbol table while they are
 * scanned and stay there for later texts, so a name's token follows what earlier statements
 * assigned to it. Errors are checked through the log, as is the optional trace of tokens.
 */
#include <gtest/gtest.h>

#include "script/tests/CGFTestSupport.h"

namespace {

using cgftest::CGFTest;
using Lines = std::vector<std::string>;

// The tokens of a text up to the end of the input: "IF", "N:12", "S:text", "VAR:name" (by
// the symbol's type), "'c'" or "#9" for other characters.
std::string tokensOf(CGFControl& driver, const std::string& text) {
    driver.setCommandBuffer(text);
    std::string out;
    // The bound keeps a scanner that never reports the end from hanging the test; the " ..."
    // returned then matches no expectation.
    for (int guard = 0; guard < 100; ++guard) {
        CGFTokenValue value;
        const int token = driver.readToken(value);
        if (!out.empty()) out += ' ';
        // For a name the token is its symbol's type, which is why kSymbol values stand beside
        // kToken values here; other single characters come back as their own code.
        switch (token) {
            case kTokenEnd: return out + "$end";
            case kTokenNumber: out += "N:" + std::to_string(value.number); break;
            case kTokenString: out += "S:" + *value.text; break;
            case kTokenIf: out += "IF"; break;
            case kTokenElse: out += "ELSE"; break;
            case kTokenWhile: out += "WHILE"; break;
            case kTokenReturn: out += "RETURN"; break;
            case kTokenRef: out += "REF"; break;
            case kTokenLessEqual: out += "LE"; break;
            case kTokenGreaterEqual: out += "GE"; break;
            case kTokenEqual: out += "EQ"; break;
            case kTokenNotEqual: out += "NE"; break;
            case kSymbolVariable: out += "VAR:" + value.symbol->name; break;
            case kSymbolFunction: out += "FNCT:" + value.symbol->name; break;
            case kSymbolNumber: out += "NUMVAR:" + value.symbol->name; break;
            case kSymbolText: out += "STRVAR:" + value.symbol->name; break;
            default:
                // Codes 33 to 126 print as characters. A tab gives "#9" and the byte E9 gives
                // "#233", so a byte above 127 must not turn negative on its way.
                if (token > 32 && token < 127) {
                    out += std::string("'") + static_cast<char>(token) + "'";
                } else {
                    out += "#" + std::to_string(token);
                }
        }
    }
    return out + " ...";
}

TEST_F(CGFTest, ScannerCutsTextIntoTokens) {
    struct Case {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"", "$end"},
        // Keywords need a following character that is no letter or digit.
        {"if(", "IF '(' $end"},
        {"IF x", "IF VAR:x $end"},
        {"if", "VAR:if $end"},
        {"x=y;else", "VAR:x '=' VAR:y ';' VAR:else $end"},
        {"iffy;", "VAR:iffy ';' $end"},
        {"if_x", "IF '_' VAR:x $end"},
        {"while(ref x)return;", "WHILE '(' REF VAR:x ')' RETURN ';' $end"},
        {"a<=b", "VAR:a '<' '=' VAR:b $end"},
        {"a <= b>= c== d !=(", "VAR:a LE VAR:b GE VAR:c EQ VAR:d NE '(' $end"},
        {"c==d", "VAR:c '=' '=' VAR:d $end"},
        // Numbers, decimal and hexadecimal, saturating; no octal.
        {"12ab", "N:12 VAR:ab $end"},
        {"0x1F;", "N:31 ';' $end"},
        {"0X10;", "N:16 ';' $end"},
        {"017;", "N:17 ';' $end"},
        {"0x", "N:0 $end"},
        {"0xq", "N:0 VAR:q $end"},
        {"99999999999;", "N:2147483647 ';' $end"},
        {"0x123456789;", "N:2147483647 ';' $end"},
        // Blanks: only the space; a space that ends the text ends the input.
        {"a\tb", "VAR:a #9 VAR:b $end"},
        {"a\r\nb", "VAR:a #13 #10 VAR:b $end"},
        {"a ", "VAR:a $end"},
        {"a  ;", "VAR:a ';' $end"},
        {"a/b", "VAR:a '/' VAR:b $end"},
        // Comments.
        {"/**/", "$end"},
        {"/* c */;", "';' $end"},
        {"/*x*/a", "VAR:a $end"},
        {"a/*/b", "VAR:a $end"},
        // String literals keep their backslashes.
        {"\"a\\\"b\";", "S:a\\\"b ';' $end"},
        {"\"\";", "S: ';' $end"},
        {"\"a\\\"b", "'\"' VAR:a '\\' $end"},
        {"\"abc", "$end"},
        {"\"", "$end"},
        {"\"a\\\"", "$end"},
        {"x\xe9;", "VAR:x #233 ';' $end"},
    };
    for (const auto& c : cases) EXPECT_EQ(tokensOf(driver_, c.text), c.tokens) << c.text;
}

TEST_F(CGFTest, ScanningErrorsAreLogged) {
    struct Case {
        const char* text;
        Lines log;
    } cases[] = {
        {"/**/", {}},
        {"a /* open", {"C-like comment was not closed."}},
        {"/*/", {"C-like comment was not closed."}},
        {"\"abc", {"Double quotes not found to match an open double quotes"}},
        {"x\"", {"Double quotes not found to match an open double quotes"}},
        {"\"a\\\"", {"Double quotes not found to match an open double quotes"}},
        {"\"a\\\"b", {"Double quotes not found to match an open double quotes"}},
    };
    for (const auto& c : cases) {
        machine_.writeFile(scripttest::kLog, "");
        // The tokens don't matter here, but the text must be read to its end for the errors to be
        // logged.
        tokensOf(driver_, c.text);
        EXPECT_EQ(logLines(), c.log) << c.text;
    }
}

TEST_F(CGFTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    EXPECT_EQ(tokensOf(driver_, "Max MAX max;"), "VAR:Max VAR:Max VAR:Max ';' $end");
    EXPECT_EQ(driver_.FindSymbol("mAX"), driver_.FindSymbol("Max"));
    // A symbol's current type is its token, in later texts too.
    run("Max = 3;");
    // Max was VAR above and is NUMVAR now because the run gave it a number; F finds the fixture's
    // function, named f.
    EXPECT_EQ(tokensOf(driver_, "max F("), "NUMVAR:Max FNCT:f '(' $end");
}

TEST_F(CGFTest, TheTokenTraceNamesEveryToken) {
    driver_.setTokenDebug(true);
    // Size counts the text's 20 characters, and 0x1F is traced by its value, 31.
    run("f(x, 0x1F, \"s\") <= ;");
    const Lines log = logLines();
    const Lines expectedStart = {
        "CGF Commands to be parsed: ",
        "        f(x, 0x1F, \"s\") <= ;",
        "Size> 20",
        "=======================================",
        "    VAR/FNCT/IDENTIFIER Token - Type = <261> Value= <f>",
        "    Single Token - Value= <(>",
        "    VAR/FNCT/IDENTIFIER Token - Type = <260> Value= <x>",
        "    Single Token - Value= <,>",
        "    Number Token - Id = <258> Value= <31>",
        "    Single Token - Value= <,>",
        "    StringLiteral Token - Id= <264> Value= <s>",
        "    Single Token - Value= <)>",
        "    Const Token - Id = <273> Name= <<=>",
    };
    // Only the start is compared, because <= can't follow a call and the syntax error adds to the
    // log. The size check must be fatal, or begin() + 13 could pass the end of a shorter log.
    ASSERT_GE(log.size(), expectedStart.size());
    EXPECT_EQ(Lines(log.begin(), log.begin() + expectedStart.size()), expectedStart);
}

}  // namespace
