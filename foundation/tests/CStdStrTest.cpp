/*
 * Pins down the string class and its free comparison helpers, mainly where they differ from
 * std::string: null pointers, arguments out of range, the sign of comparisons and the bytes above
 * 0x7F. Most tests need nothing but their own strings. One changes the process's locales and puts
 * them back, and the last checks the fast helpers against plain loops on generated texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <locale>
#include <map>

#include "foundation/CStdStr.h"

TEST(CStdStr, NullAndResourcePointersAreEmpty) {
    EXPECT_TRUE(CStdString(static_cast<const char*>(nullptr)).empty());
    // A pointer value this small stands for a resource number, as in Windows calls, so the
    // constructor must not read from that address.
    EXPECT_TRUE(CStdString(reinterpret_cast<const char*>(100)).empty());
}

// The result is the difference of the first unequal bytes after folding, not just a sign: "ab"
// against "abc" compares the closing NUL with 'c', 0 - 99 = -99. As a signed byte 0xE9 is -23 and
// sorts before 'a'.
TEST(CStdStr, CompareNoCaseUsesSignedBytes) {
    EXPECT_EQ(CompareNoCaseChars("ABC", "abc"), 0);
    EXPECT_EQ(CompareNoCaseChars("abc", "abd"), -1);
    EXPECT_EQ(CompareNoCaseChars("ab", "abc"), -99);
    EXPECT_LT(CompareNoCaseChars("\xE9", "a"), 0);
}

// A positive result means that the left text sorts first, the opposite of strcmp.
TEST(CStdStr, CollateHasReversedSignAndUnsignedBytes) {
    EXPECT_GT(CStdString("abc").CollateNoCase("abd"), 0);
    EXPECT_LT(CStdString("abd").CollateNoCase("ABC"), 0);
    EXPECT_TRUE(CStdString("Ab").EqualsNoCase("aB"));
    EXPECT_LT(CStdString("\xE9").CollateNoCase("a"), 0);  // 0xE9 sorts after 'a' unsigned
}

// The map's order follows the reversed collation sign, so iteration runs from last to first. Keys
// equal but for case are one key, and the spelling inserted first stays.
TEST(CStdStr, NoCaseKeyOrderIteratesDescending) {
    std::map<CStdString, int, NoCaseKeyOrder> m{{"alpha", 1}, {"Beta", 2}, {"gamma", 3}};
    std::vector<std::string> order;
    for (auto& [k, v] : m) order.push_back(k);
    EXPECT_EQ(order, (std::vector<std::string>{"gamma", "Beta", "alpha"}));
    auto it = m.find("BETA");
    ASSERT_NE(it, m.end());
    EXPECT_EQ(it->first, "Beta");
    EXPECT_FALSE(m.emplace("ALPHA", 9).second);
}

TEST(CStdStr, FormatLadder) {
    const struct {
        int length;
        std::size_t expected;
    } cases[] = {{2048, 2048}, {2049, 2049}, {43008, 43008}, {50000, 43008}};
    for (auto c : cases) {
        CStdString s;
        s.Format("%0*d", c.length, 7);
        EXPECT_EQ(s.size(), c.expected) << c.length;
        // The width pads with zeros before the 7, so the last character shows whether the text is
        // whole: the 50000 case is cut at 43008 and ends in '0'.
        EXPECT_EQ(s.back(), c.length == static_cast<int>(c.expected) ? '7' : '0');
    }
    CStdString s;
    EXPECT_EQ(s.Format("%s-%d", "a", 5), "a-5");
    EXPECT_EQ(s.FormatNumber("%d", -3), "-3");
    EXPECT_EQ(s.FormatWithString("<%s>", CStdString("x")), "<x>");
}

TEST(CStdStr, ReplaceAll) {
    CStdString s("aaa");
    // Inserted text is not searched again, or replacing "a" by "aa" would never end.
    EXPECT_EQ(s.Replace("a", "aa"), 3);
    EXPECT_EQ(s, "aaaaaa");
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Replace(nullptr, "x"), 0);
    CStdString t("abcab");
    // A null replacement deletes the matches, whereas a null or empty search text above changes
    // nothing.
    EXPECT_EQ(t.Replace("ab", nullptr), 2);
    EXPECT_EQ(t, "c");
    CStdString u("a.b.c");
    EXPECT_EQ(u.Replace('.', '\\'), 2);
    EXPECT_EQ(u, "a\\b\\c");
}

TEST(CStdStr, PartsClampTheirArguments) {
    const CStdString s("hello");
    // A negative start becomes 0 and the count stays 2. A start past the end gives an empty text,
    // where std::string::substr would throw.
    EXPECT_EQ(s.Mid(-3, 2), "he");
    EXPECT_EQ(s.Mid(5, 1), "");
    EXPECT_EQ(s.Mid(6, 1), "");
    EXPECT_EQ(s.Mid(2, 100), "llo");
    EXPECT_EQ(s.Mid(2), "llo");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(10), "hello");
    EXPECT_EQ(s.Right(2), "lo");
}

namespace {

// A Latin-1 style character table: 0xA0 is space, 0xE9/0xC9 and 0xDF are letters that fold.
class Latin1Ctype : public std::ctype<char> {
public:
    Latin1Ctype() : std::ctype<char>(makeTable()) {}

private:
    // Static, because it runs before the base class is constructed. The table must outlive the
    // facet, which keeps only a pointer to it.
    static const mask* makeTable() {
        static mask table[table_size];
        std::copy(classic_table(), classic_table() + table_size, table);
        table[0xA0] = space | blank;
        table[0xE9] = alpha | lower | print | graph;
        table[0xC9] = alpha | upper | print | graph;
        return table;
    }
    char do_toupper(char c) const override { return c == '\xE9' ? '\xC9' : std::ctype<char>::do_toupper(c); }
    const char* do_toupper(char* b, const char* e) const override {
        for (; b != e; ++b) *b = do_toupper(*b);
        return e;
    }
    char do_tolower(char c) const override { return c == '\xC9' ? '\xE9' : std::ctype<char>::do_tolower(c); }
    const char* do_tolower(char* b, const char* e) const override {
        for (; b != e; ++b) *b = do_tolower(*b);
        return e;
    }
};

}  // namespace

TEST(CStdStr, TrimAndCaseFollowTheClassicLocaleUnderAnyGlobalLocale) {
    // The locale owns the facet and deletes it with its last copy.
    const std::locale latin1(std::locale::classic(), new Latin1Ctype);
    const std::locale previousGlobal = std::locale::global(latin1);
    // The first installed locale is taken; with none of them the test still runs under the C++
    // global locale set above.
    for (const char* name : {"de_DE.ISO-8859-1", "fr_FR.ISO-8859-1", "en_US.ISO-8859-1", "C.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) break;
    }

    for (int c = 1; c < 256; ++c) {
        // Only these six bytes may be trimmed; 0xA0 must stay, although the global locale's table
        // calls it a space.
        const bool space = c == 0x20 || (c >= 0x09 && c <= 0x0D);
        CStdString right("x");
        right += static_cast<char>(c);
        EXPECT_EQ(right.TrimRight().size(), space ? 1u : 2u) << c;
        CStdString left(1, static_cast<char>(c));
        left += 'x';
        EXPECT_EQ(left.TrimLeft().size(), space ? 1u : 2u) << c;
    }
    CStdString blank(" \t\r\n\v\f ");
    EXPECT_EQ(blank.TrimRight(), "");

    // The literal is split because the 'e' would otherwise be read as another digit of the hex
    // escape.
    CStdString mixed("stra\xDF" "e \xE9");
    EXPECT_EQ(mixed.MakeUpper(), "STRA\xDF" "E \xE9");
    EXPECT_EQ(mixed.MakeLower(), "stra\xDF" "e \xE9");
    EXPECT_NE(CompareNoCaseChars("\xC9", "\xE9"), 0);
    EXPECT_FALSE(CStdString("\xC9").EqualsNoCase("\xE9"));
    // The form that takes a locale does use it.
    EXPECT_EQ(CStdString("e\xE9").ToUpper(latin1), "E\xC9");

    // Both locales belong to the whole process and would leak into later tests. The checks above
    // are EXPECTs, so a failing one still reaches these lines.
    std::locale::global(previousGlobal);
    std::setlocale(LC_ALL, "C");
}

TEST(CStdStr, BufferEraseAndReverseFind) {
    CStdString s("abc");
    s.GetBuffer(10);
    // The buffer request lengthens the string itself, filling with NULs; a request below the
    // present length, as for t, does not shorten it.
    EXPECT_EQ(s.size(), 10u);
    EXPECT_EQ(s.substr(3), std::string(7, '\0'));
    CStdString t("abc");
    t.GetBuffer(2);
    EXPECT_EQ(t, "abc");

    CStdString e("hello");
    // A start past the end erases nothing, and a negative one counts as 0, so the second call
    // removes "he". Both return the new length.
    EXPECT_EQ(e.EraseAt(10, 2), 5);
    EXPECT_EQ(e.EraseAt(-4, 2), 3);
    EXPECT_EQ(e, "llo");

    const CStdString r("a\\b\\c");
    EXPECT_EQ(r.ReverseFind("\\", 100), 3);
    // The second argument is the last position where a match may begin, so the backslash at 3 is
    // passed over for the one at 1.
    EXPECT_EQ(r.ReverseFind("\\", 2), 1);
    EXPECT_EQ(r.ReverseFind("x", 100), -1);
    // Null is searched as an empty text, which matches at the given position or at the end,
    // whichever comes first.
    EXPECT_EQ(r.ReverseFind(nullptr, 2), 2);
    EXPECT_EQ(r.ReverseFind(nullptr, 100), 5);
}

TEST(CStdStr, AssignAndAppendFromOwnText) {
    CStdString s("hello world");
    // The source lies inside the string being overwritten, so the assignment must cope with
    // overlap; the append below must also survive its own buffer moving.
    s = s.c_str() + 6;
    EXPECT_EQ(s, "world");
    s += s.c_str() + 3;
    EXPECT_EQ(s, "worldld");
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "");
    EXPECT_EQ(CStdString("a") + static_cast<const char*>(nullptr), "a");
    EXPECT_EQ("x" + CStdString("y"), "xy");
    const std::string plain("-");
    EXPECT_EQ(CStdString("a") + plain + CStdString("bc").substr(1), "a-c");
    EXPECT_EQ(plain + CStdString("b"), "-b");
}

// The word-at-a-time helpers against a byte-at-a-time reading, on texts built to share long
// starts and to differ only in case, in bytes around 'A'..'Z', above 0x7F, and in NULs.
TEST(CStdStr, WordWiseCaseFoldingAgreesWithByteWise) {
    // The NUL is added as a character because one inside the literal would end the text there.
    const std::string alphabet = std::string("aAzZ@[`{\x7f\x80\xc1\xe1") + '\0' + "09\\_";
    std::uint32_t seed = 12345;
    // Takes bits 16 to 30, as the low bits of such a generator repeat quickly. The fixed seed
    // gives the same texts in each run.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    auto fold = [](std::string s) {
        for (char& c : s) c = toCLower(c);
        return s;
    };
    for (int round = 0; round < 4000; ++round) {
        std::string a;
        const std::size_t length = next() % 24;
        for (std::size_t i = 0; i < length; ++i) a += alphabet[next() % alphabet.size()];
        std::string b = a;
        for (char& c : b) {
            if (next() % 3 == 0) c = (next() % 2) ? toCUpper(c) : toCLower(c);
        }
        if (!b.empty() && next() % 2) b[next() % b.size()] = alphabet[next() % alphabet.size()];
        if (next() % 4 == 0) b += alphabet[next() % alphabet.size()];

        const bool equal = fold(a) == fold(b);
        EXPECT_EQ(equalNoCase(a.data(), a.size(), b.data(), b.size()), equal) << round;
        // Checked one way only, since unequal texts may share a hash.
        if (equal) {
            EXPECT_EQ(hashNoCase(a.data(), a.size()), hashNoCase(b.data(), b.size())) << round;
        }
        const std::size_t n = std::min(a.size(), b.size());
        const std::size_t same = identicalPrefix(a.data(), b.data(), n);
        // The prefix counts exact bytes, case included. This line catches a count that is too
        // short, the next one a count that is too long.
        EXPECT_TRUE(same == n || a[same] != b[same]) << round;
        EXPECT_EQ(a.compare(0, same, b, 0, same), 0) << round;
        int expected = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(toCLower(a[i])), y = static_cast<unsigned char>(toCLower(b[i]));
            if (x != y) {
                // Reversed like the collation: for "ab" against "abc" the lengths decide and 1 is
                // expected.
                expected = y < x ? -1 : 1;
                break;
            }
        }
        if (expected == 0 && a.size() != b.size()) expected = b.size() < a.size() ? -1 : 1;
        EXPECT_EQ(CollateNoCaseChars(a.data(), a.size(), b.data(), b.size()), expected) << round;
        // Both must stop at a NUL inside the text, even though the first is given the full
        // lengths, and agree in value, not just in sign.
        EXPECT_EQ(compareNoCaseTexts(a.c_str(), a.size(), b.c_str(), b.size()), CompareNoCaseChars(a.c_str(), b.c_str()))
            << round;
    }
}
