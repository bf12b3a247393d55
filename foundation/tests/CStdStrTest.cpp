#include <gtest/gtest.h>

#include <clocale>
#include <map>

#include "foundation/CStdStr.h"

TEST(CStdStr, NullAndResourcePointersAreEmpty) {
    EXPECT_TRUE(CStdStr<char>(static_cast<const char*>(nullptr)).empty());
    EXPECT_TRUE(CStdStr<char>(reinterpret_cast<const char*>(100)).empty());
}

TEST(CStdStr, CompareNoCaseUsesSignedBytes) {
    EXPECT_EQ(CompareNoCaseChars("ABC", "abc"), 0);
    EXPECT_EQ(CompareNoCaseChars("abc", "abd"), -1);
    EXPECT_EQ(CompareNoCaseChars("ab", "abc"), -99);
    EXPECT_LT(CompareNoCaseChars("\xE9", "a"), 0);
}

TEST(CStdStr, CollateHasReversedSignAndUnsignedBytes) {
    EXPECT_GT(CStdStr<char>("abc").CollateNoCase("abd"), 0);
    EXPECT_LT(CStdStr<char>("abd").CollateNoCase("ABC"), 0);
    EXPECT_TRUE(CStdStr<char>("Ab").EqualsNoCase("aB"));
    EXPECT_LT(CStdStr<char>("\xE9").CollateNoCase("a"), 0);  // 0xE9 sorts after 'a' unsigned
}

TEST(CStdStr, NoCaseKeyOrderIteratesDescending) {
    std::map<CStdStr<char>, int, NoCaseKeyOrder> m{{"alpha", 1}, {"Beta", 2}, {"gamma", 3}};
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
        CStdStr<char> s;
        s.Format("%0*d", c.length, 7);
        EXPECT_EQ(s.size(), c.expected) << c.length;
        EXPECT_EQ(s.back(), c.length == static_cast<int>(c.expected) ? '7' : '0');
    }
    CStdStr<char> s;
    EXPECT_EQ(s.Format("%s-%d", "a", 5), "a-5");
    EXPECT_EQ(s.FormatNumber("%d", -3), "-3");
    EXPECT_EQ(s.FormatWithString("<%s>", CStdStr<char>("x")), "<x>");
}

TEST(CStdStr, ReplaceAll) {
    CStdStr<char> s("aaa");
    EXPECT_EQ(s.Replace("a", "aa"), 3);
    EXPECT_EQ(s, "aaaaaa");
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Replace(nullptr, "x"), 0);
    CStdStr<char> t("abcab");
    EXPECT_EQ(t.Replace("ab", nullptr), 2);
    EXPECT_EQ(t, "c");
    CStdStr<char> u("a.b.c");
    EXPECT_EQ(u.Replace('.', '\\'), 2);
    EXPECT_EQ(u, "a\\b\\c");
}

TEST(CStdStr, PartsClampTheirArguments) {
    const CStdStr<char> s("hello");
    EXPECT_EQ(s.Mid(-3, 2), "he");
    EXPECT_EQ(s.Mid(5, 1), "");
    EXPECT_EQ(s.Mid(6, 1), "");
    EXPECT_EQ(s.Mid(2, 100), "llo");
    EXPECT_EQ(s.Mid(2), "llo");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(10), "hello");
    EXPECT_EQ(s.Right(2), "lo");
}

TEST(CStdStr, TrimAndCaseFollowTheClassicLocaleEvenAfterSetlocale) {
    const char* previous = std::setlocale(LC_ALL, "C.UTF-8");
    CStdStr<char> blank(" \t\r\n\v\f ");
    EXPECT_EQ(blank.TrimRight(), "");
    CStdStr<char> nbsp("x\xA0");
    EXPECT_EQ(nbsp.TrimRight(), "x\xA0");
    CStdStr<char> left("\x0B\x0Cx \x1F");
    EXPECT_EQ(left.TrimLeft(), "x \x1F");
    CStdStr<char> mixed("stra\xDF" "e");
    EXPECT_EQ(mixed.MakeUpper(), "STRA\xDF" "E");
    EXPECT_EQ(mixed.MakeLower(), "stra\xDF" "e");
    if (previous) std::setlocale(LC_ALL, "C");
}

TEST(CStdStr, BufferEraseAndReverseFind) {
    CStdStr<char> s("abc");
    s.GetBuffer(10);
    EXPECT_EQ(s.size(), 10u);
    EXPECT_EQ(s.substr(3), std::string(7, '\0'));
    CStdStr<char> t("abc");
    t.GetBuffer(2);
    EXPECT_EQ(t, "abc");

    CStdStr<char> e("hello");
    EXPECT_EQ(e.EraseAt(10, 2), 5);
    EXPECT_EQ(e.EraseAt(-4, 2), 3);
    EXPECT_EQ(e, "llo");

    const CStdStr<char> r("a\\b\\c");
    EXPECT_EQ(r.ReverseFind("\\", 100), 3);
    EXPECT_EQ(r.ReverseFind("\\", 2), 1);
    EXPECT_EQ(r.ReverseFind("x", 100), -1);
    EXPECT_EQ(r.ReverseFind(nullptr, 2), 2);
    EXPECT_EQ(r.ReverseFind(nullptr, 100), 5);
}

TEST(CStdStr, AssignAndAppendFromOwnText) {
    CStdStr<char> s("hello world");
    s = s.c_str() + 6;
    EXPECT_EQ(s, "world");
    s += s.c_str() + 3;
    EXPECT_EQ(s, "worldld");
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "");
    EXPECT_EQ(CStdStr<char>("a") + static_cast<const char*>(nullptr), "a");
    EXPECT_EQ("x" + CStdStr<char>("y"), "xy");
}
