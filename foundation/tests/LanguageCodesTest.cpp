/*
 * Checks the language code functions by running tables of inputs and expected results through
 * them, on up to two levels: single LANGIDs or codes, and whole sweeps over the 16-bit range that
 * notice added or lost entries. The number, name, info and matching functions are called with
 * explicit arguments. The last test instead sets the user's language on a test machine, which must
 * be alive while the user functions and the empty-code match read it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/LanguageCodes.h"
#include "platform/TestMachine.h"

namespace {

CStdStringList listOf(std::initializer_list<const char*> codes) {
    CStdStringList list(1);
    for (const char* c : codes) list.insert(c);
    return list;
}

}  // namespace

TEST(LanguageCodes, LanguageNumbers) {
    // A LANGID holds the primary language in its low 10 bits and the sublanguage above them.
    // 0x0414 and 0x0814 share primary language 0x14 and differ in the sublanguage, 1 against 2,
    // yet need the numbers 6 and 45. For 0x0407 and 0x1407 the sublanguage makes no difference.
    const struct {
        std::uint16_t langId;
        int number;
    } cases[] = {
        {0x0409, 0}, {0x0809, 0}, {0x0C0C, 1},  {0x0814, 45}, {0x0414, 6},  {0x140B, 0},
        {0x0407, 2}, {0x1407, 2}, {0x500A, 28}, {0x040D, 46}, {0x0C04, 14}, {0x0000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageNumberFromLangId(c.langId), c.number) << std::hex << c.langId;

    // Every number from 1 to 46 except 4 and 11 is reachable.
    std::set<int> numbers;
    // The counter is wider than the LANGID on purpose: a 16-bit one would wrap after 0xFFFF and
    // the loop would not end.
    for (unsigned id = 0; id <= 0xFFFF; ++id) numbers.insert(LanguageNumberFromLangId(static_cast<std::uint16_t>(id)));
    EXPECT_EQ(numbers.size(), 45u);  // 44 numbers and 0
    EXPECT_EQ(numbers.count(4), 0u);
    EXPECT_EQ(numbers.count(11), 0u);
    EXPECT_EQ(*numbers.rbegin(), 46);
}

TEST(LanguageCodes, LocaleNames) {
    const struct {
        std::uint16_t langId;
        const char* name;
    } cases[] = {
        {0x0809, "en_UK"}, {0x0421, "in"},    {0x2409, "en_JM"}, {0x2009, "en_JM"}, {0x0409, "en_US"},
        {0x0000, "en_US"}, {0x0403, "ca_AD"}, {0x0C1A, "sr_YU"}, {0x0812, "ko_KR"}, {0x500A, "es_PR"},
        {0x0407, "de_DE"}, {0x0C0A, "es_ES"}, {0x0436, "af_ZA"},
    };
    for (const auto& c : cases) EXPECT_STREQ(LocaleNameFromLangId(c.langId), c.name) << std::hex << c.langId;
    // 1031 is 0x0407, so this must agree with the de_DE row above.
    EXPECT_EQ(getLocaleNameOfLangId(1031), "de_DE");

    int listed = 0;
    // An id without a name of its own, such as 0x0000, gives en_US just as 0x0409 does, so the
    // count covers the ids with another name. Adding such an id to the table changes the 88.
    for (unsigned id = 0; id <= 0xFFFF; ++id)
        if (std::string(LocaleNameFromLangId(static_cast<std::uint16_t>(id))) != "en_US") ++listed;
    EXPECT_EQ(listed, 88);
}

TEST(LanguageCodes, CjkAndRightToLeft) {
    // The one-letter and empty codes check that a code too short to hold a language is simply
    // neither kind.
    const struct {
        const char* code;
        bool cjk;
        bool rtl;
    } cases[] = {
        {"AR_EG", false, true}, {"iw", false, true},   {"he_IL", false, true}, {"fa", false, false},
        {"h", false, false},    {"", false, false},    {"JA", true, false},    {"ko_KR", true, false},
        {"zh_TW", true, false}, {"z", false, false},   {"de", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCjkLanguage(c.code), c.cjk) << c.code;
        EXPECT_EQ(IsRightToLeftLanguage(c.code), c.rtl) << c.code;
        EXPECT_EQ(IsCjkOrRightToLeftLanguage(c.code), c.cjk || c.rtl) << c.code;
    }
}

TEST(LanguageCodes, LanguageInfoTable) {
    std::size_t rows = 0;
    const LanguageInfoRow* table = languageInfoTable(rows);
    // Stops the test here if the count is wrong, because table[114] below would otherwise be read
    // past the end.
    ASSERT_EQ(rows, 115u);  // header and 114 rows
    EXPECT_STREQ(table[0].cells[1], "ISO Code");
    EXPECT_STREQ(table[1].cells[0], "Afrikaans");
    EXPECT_STREQ(table[114].cells[0], "Zulu");

    // Columns run from 0 to 4; 5 and -1 give an empty text. A full code is tried before its
    // language: pt_BR has its own row, while pt_AO ends at plain Portuguese. Cell texts come back
    // unchanged, including the blank at the end of "0x35 ".
    const struct {
        const char* code;
        int column;
        const char* value;
    } cases[] = {
        {"ZH_tw", 4, "950"},
        {"en_US", 2, "0x09"},
        {"zu", 2, "0x35 "},
        {"xx_YY", 0, ""},
        {"q", 1, ""},
        {"de", 5, ""},
        {"de", -1, ""},
        {"zh_CN", 0, "Chinese (Simplified)"},
        {"zh_SG", 2, "0x0804"},
        {"pt_BR", 0, "Portuguese (Brazil)"},
        {"pt_AO", 0, "Portuguese"},
        {"iw", 0, "Hebrew"},
        {"iw", 1, "iw"},
        {"nb", 0, ""},
        {"az", 3, "49"},  // the first of two rows wins
        {"sr_YU", 4, "-1"},
        {"ga", 2, "0x3c"},
        {"ISO Code", 0, "Icelandic"},  // never the header row: "IS" finds Icelandic
        {"gd_XX", 3, "144"},
        {"in", 4, "1252"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetLanguageInfo(c.code, c.column), c.value) << c.code << " " << c.column;
}

TEST(LanguageCodes, MatchLanguage) {
    const CStdStringList deEnTw = listOf({"de", "en", "zh_TW"});
    // A match on the whole code returns the wanted spelling ("DE" stays "DE"), while a match by
    // language or group returns the supported entry. That is how zh_HK gets zh_TW, though plain zh
    // gets nothing from the same list.
    const struct {
        CStdStringList supported;
        const char* wanted;
        const char* expected;
    } cases[] = {
        {deEnTw, "de_AT", "de"},
        {deEnTw, "zh_HK", "zh_TW"},
        {deEnTw, "fr_FR", ""},
        {deEnTw, "DE", "DE"},
        {deEnTw, "zh", ""},
        {listOf({"no"}), "nn_NO", "no"},
        {listOf({"nn", "no"}), "nb", "nn"},
        {listOf({"he"}), "iw_IL", "he"},
        {listOf({"zh"}), "zh_TW", "zh"},  // group 0 has nothing supported; the underscore rule goes on
        {listOf({"de"}), "de_", "de"},
        {listOf({"de"}), "deu_AT", ""},  // underscore not at position 2
        {listOf({}), "de", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchLanguage(c.supported, c.wanted), c.expected) << c.wanted;
}

TEST(LanguageCodes, SelectLanguage) {
    // With no match for ja the choice falls to English if supported, then to the first entry, and
    // for an empty list to "en".
    EXPECT_EQ(SelectLanguage(listOf({"fr", "it"}), "ja"), "fr");
    EXPECT_EQ(SelectLanguage(listOf({}), "ja"), "en");
    EXPECT_EQ(SelectLanguage(listOf({"fr", "EN"}), "ja"), "en");
    EXPECT_EQ(SelectLanguage(listOf({"fr", "it"}), "it_CH"), "it");
}

TEST(LanguageCodes, UserLanguageFromTheMachine) {
    plat::TestMachine tm("xp");
    tm.machine().setSetting("user_langid", "0x0C07");
    tm.machine().setSetting("locale_name", "DE-at");
    EXPECT_EQ(GetUserLangId(), 0x0C07);
    EXPECT_EQ(GetUserLanguageNumber(), 2);
    EXPECT_EQ(GetUserLocaleNameFromTable(), "de_AT");
    EXPECT_EQ(GetUserLocaleName(), "de_AT");
    // An empty wanted code takes the user's locale.
    EXPECT_EQ(MatchLanguage(listOf({"de", "en"}), ""), "de");

    // Without a country from the system, the table's name stands in.
    tm.machine().setSetting("user_langid", "0x0809");
    // Each of these lacks the language, the country or both. The expected en_UK can't be built
    // from "-GB", so it shows that the name came from the table for 0x0809.
    for (const char* locale : {"en", "", "en-", "-GB"}) {
        tm.machine().setSetting("locale_name", locale);
        EXPECT_EQ(GetUserLocaleName(), "en_UK") << locale;
    }
}
