/*
 * Answers questions about languages from fixed tables: Windows language ids lead to a number or a
 * locale name, and ISO codes lead to a row of language data. The user's locale comes from the
 * platform's locale text, with the id table as the fallback when that text has no usable language
 * and country. MatchLanguage compares a wanted code, or the user's locale when none is given, with
 * the supported ones, first whole and then by its language part. SelectLanguage builds on it and
 * adds the last resorts, so its caller gets a choice even when nothing matches. The tables are
 * constant, and the equivalence groups are built once, at their first use.
 */
#include "foundation/LanguageCodes.h"

#include <cstdlib>

#include "platform/System.h"

namespace {

// One row for each full language id. Lookups compare the whole id, so every country variant needs
// its own row: 0x0407 and 0x0C07 are separate rows that both give 2.
struct LangIdNumber {
    std::uint16_t langId;
    int number;
};

// Numbers 4 and 11 are not used; English has none.
const LangIdNumber kLanguageNumbers[] = {
    {0x040C, 1},
    {0x080C, 1},
    {0x0C0C, 1},
    {0x100C, 1},
    {0x140C, 1},
    {0x0407, 2},
    {0x0807, 2},
    {0x0C07, 2},
    {0x1007, 2},
    {0x1407, 2},
    {0x0410, 3},
    {0x0810, 3},
    {0x0406, 5},
    {0x0414, 6},
    {0x0413, 7},
    {0x0813, 7},
    {0x041D, 8},
    {0x081D, 8},
    {0x040B, 9},
    {0x0816, 10},
    {0x0411, 12},
    {0x0804, 13},
    {0x1004, 13},
    {0x0404, 14},
    {0x0C04, 14},
    {0x0405, 15},
    {0x0408, 16},
    {0x040E, 17},
    {0x040F, 18},
    {0x0412, 19},
    {0x0812, 19},
    {0x0415, 20},
    {0x0416, 21},
    {0x0419, 22},
    {0x041B, 23},
    {0x041F, 24},
    {0x042A, 25},
    {0x0422, 26},
    {0x041E, 27},
    {0x040A, 28},
    {0x080A, 28},
    {0x0C0A, 28},
    {0x100A, 28},
    {0x140A, 28},
    {0x180A, 28},
    {0x1C0A, 28},
    {0x200A, 28},
    {0x240A, 28},
    {0x280A, 28},
    {0x2C0A, 28},
    {0x300A, 28},
    {0x340A, 28},
    {0x380A, 28},
    {0x3C0A, 28},
    {0x400A, 28},
    {0x440A, 28},
    {0x480A, 28},
    {0x4C0A, 28},
    {0x500A, 28},
    {0x0424, 29},
    {0x081A, 30},
    {0x0C1A, 31},
    {0x0418, 32},
    {0x0427, 33},
    {0x0426, 34},
    {0x0421, 35},
    {0x0438, 36},
    {0x0425, 37},
    {0x041A, 38},
    {0x0403, 39},
    {0x0402, 40},
    {0x0423, 41},
    {0x042D, 42},
    {0x041C, 43},
    {0x0436, 44},
    {0x0814, 45},
    {0x040D, 46},
};

// The name is a literal that lives as long as the program, which lets LocaleNameFromLangId hand
// out the bare pointer.
struct LangIdLocale {
    std::uint16_t langId;
    const char* name;
};

// Some names are not ISO pairs ("en_UK", "in"); product files are named after them as they are.
const LangIdLocale kLocaleNames[] = {
    {0x0401, "ar_SA"},
    {0x0402, "bg_BG"},
    {0x0403, "ca_AD"},
    {0x0404, "zh_TW"},
    {0x0405, "cs_CZ"},
    {0x0406, "da_DK"},
    {0x0407, "de_DE"},
    {0x0408, "el_GR"},
    {0x040A, "es_ES"},
    {0x040B, "fi_FI"},
    {0x040C, "fr_FR"},
    {0x040D, "he_IL"},
    {0x040E, "hu_HU"},
    {0x040F, "is_IS"},
    {0x0410, "it_IT"},
    {0x0411, "ja_JP"},
    {0x0412, "ko_KR"},
    {0x0413, "nl_NL"},
    {0x0414, "no_NO"},
    {0x0415, "pl_PL"},
    {0x0416, "pt_BR"},
    {0x0418, "ro_RO"},
    {0x0419, "ru_RU"},
    {0x041A, "hr_HR"},
    {0x041B, "sk_SK"},
    {0x041C, "sq_AL"},
    {0x041D, "sv_SE"},
    {0x041E, "th_TH"},
    {0x041F, "tr_TR"},
    {0x0421, "in"},
    {0x0422, "uk_UA"},
    {0x0423, "be_BY"},
    {0x0424, "sl_SI"},
    {0x0425, "et_EE"},
    {0x0426, "lv_LV"},
    {0x0427, "lt_LT"},
    {0x042A, "vi_VN"},
    {0x042D, "eu_ES"},
    {0x0436, "af_ZA"},
    {0x0438, "fo_FO"},
    {0x0804, "zh_CN"},
    {0x0807, "de_CH"},
    {0x0809, "en_UK"},
    {0x080A, "es_MX"},
    {0x080C, "fr_BE"},
    {0x0810, "it_CH"},
    {0x0812, "ko_KR"},
    {0x0813, "nl_BE"},
    {0x0814, "no_NO"},
    {0x0816, "pt_PT"},
    {0x081A, "sr_YU"},
    {0x081D, "sv_FI"},
    {0x0C04, "zh_HK"},
    {0x0C07, "de_AT"},
    {0x0C09, "en_AU"},
    {0x0C0A, "es_ES"},
    {0x0C0C, "fr_CA"},
    {0x0C1A, "sr_YU"},
    {0x1004, "zh_SG"},
    {0x1007, "de_LU"},
    {0x1009, "en_CA"},
    {0x100A, "es_GT"},
    {0x100C, "fr_CH"},
    {0x1407, "de_LI"},
    {0x1409, "en_NZ"},
    {0x140A, "es_CR"},
    {0x140C, "fr_LU"},
    {0x1809, "en_IE"},
    {0x180A, "es_PA"},
    {0x1C09, "en_ZA"},
    {0x1C0A, "es_DO"},
    {0x2009, "en_JM"},
    {0x200A, "es_VE"},
    {0x2409, "en_JM"},
    {0x240A, "es_CO"},
    {0x2809, "en_BZ"},
    {0x280A, "es_PE"},
    {0x2C09, "en_TT"},
    {0x2C0A, "es_AR"},
    {0x300A, "es_EC"},
    {0x340A, "es_CL"},
    {0x380A, "es_UY"},
    {0x3C0A, "es_PY"},
    {0x400A, "es_BO"},
    {0x440A, "es_SV"},
    {0x480A, "es_HN"},
    {0x4C0A, "es_NI"},
    {0x500A, "es_PR"},
};

// Row 0 is the header and is never searched. Zulu's Windows code carries a trailing blank.
const LanguageInfoRow kLanguageInfo[] = {
    {{"Language", "ISO Code", "Win Code", "Mac Code", "CodePage"}},
    {{"Afrikaans", "af", "0x36", "141", "1252"}},
    {{"Albanian", "sq", "0x1c", "36", "1250"}},
    {{"Amharic", "am", "0x5e", "85", "-1"}},
    {{"Arabic", "ar", "0x01", "12", "1256"}},
    {{"Armenian", "hy", "0x2b", "51", "0"}},
    {{"Assamese", "as", "0x4d", "68", "-1"}},
    {{"Azerbaijani", "az", "0x2c", "49", "-1"}},
    {{"Azerbaijani", "az", "0x2c", "50", "-1"}},
    {{"Basque", "eu", "0x2d", "129", "1252"}},
    {{"Bengali (Bangla)", "bn", "0x45", "67", "-1"}},
    {{"Bulgarian", "bg", "0x02", "44", "1251"}},
    {{"Burmese", "my", "0x55", "77", "-1"}},
    {{"Byelorussian (Belarusian)", "be", "0x23", "46", "1251"}},
    {{"Cambodian", "km", "0x53", "78", "-1"}},
    {{"Catalan", "ca", "0x03", "130", "1252"}},
    {{"Chinese (Simplified)", "zh", "0x0804", "33", "936"}},
    {{"Chinese (Traditional)", "zh_HK", "0x0404", "19", "950"}},
    {{"Chinese (Traditional)", "zh_TW", "0x0404", "19", "950"}},
    {{"Croatian", "hr", "0x1a", "18", "1250"}},
    {{"Czech", "cs", "0x05", "38", "1250"}},
    {{"Danish", "da", "0x06", "7", "1252"}},
    {{"Dutch", "nl", "0x13", "4", "1252"}},
    {{"English", "en", "0x09", "0", "1252"}},
    {{"Estonian", "et", "0x25", "27", "1257"}},
    {{"Faeroese", "fo", "0x38", "30", "1252"}},
    {{"Farsi", "fa", "0x29", "31", "1256"}},
    {{"Finnish", "fi", "0x0b", "13", "1252"}},
    {{"French", "fr", "0x0c", "1", "1252"}},
    {{"Frisian", "fy", "0x62", "-1", "-1"}},
    {{"Galician", "gl", "0x56", "140", "1252"}},
    {{"Gaelic (Scottish)", "gd", "0x3c", "144", "-1"}},
    {{"Gaelic (Scottish)", "gd", "0x043c", "144", "-1"}},
    {{"Georgian", "ka", "0x37", "52", "0"}},
    {{"German", "de", "0x07", "2", "1252"}},
    {{"Greek", "el", "0x08", "14", "1253"}},
    {{"Greek", "el", "0x08", "148", "1253"}},
    {{"Guarani", "gn", "0x74", "133", "-1"}},
    {{"Gujarati", "gu", "0x47", "69", "0"}},
    {{"Hausa", "ha", "0x68", "-1", "-1"}},
    {{"Hebrew", "he", "0x0d", "10", "1255"}},
    {{"Hebrew", "iw", "0x0d", "10", "1255"}},
    {{"Hindi", "hi", "0x39", "21", "0"}},
    {{"Hungarian", "hu", "0x0e", "26", "1250"}},
    {{"Icelandic", "is", "0x0f", "15", "1252"}},
    {{"Indonesian", "id", "0x21", "81", "1252"}},
    {{"Indonesian", "in", "0x21", "81", "1252"}},
    {{"Inuktitut", "iu", "0x5d", "143", "-1"}},
    {{"Irish", "ga", "0x3c", "35", "-1"}},
    {{"Irish", "ga", "0x083c", "146", "-1"}},
    {{"Italian", "it", "0x10", "3", "1252"}},
    {{"Japanese", "ja", "0x11", "11", "932"}},
    {{"Kannada", "kn", "0x4b", "73", "0"}},
    {{"Kashmiri", "ks", "0x60", "61", "-1"}},
    {{"Kazakh", "kk", "0x3f", "48", "1251"}},
    {{"Kirghiz", "ky", "0x40", "54", "1251"}},
    {{"Korean", "ko", "0x12", "23", "949"}},
    {{"Laothian", "lo", "0x54", "79", "-1"}},
    {{"Latin", "la", "0x76", "131", "-1"}},
    {{"Latvian (Lettish)", "lv", "0x26", "28", "1257"}},
    {{"Lithuanian", "lt", "0x27", "24", "1257"}},
    {{"Macedonian", "mk", "0x2f", "43", "-1"}},
    {{"Malay", "ms", "0x3e", "83", "1252"}},
    {{"Malay", "ms", "0x3e", "84", "1252"}},
    {{"Malayalam", "ml", "0x4c", "72", "-1"}},
    {{"Maltese", "mt", "0x3a", "16", "-1"}},
    {{"Marathi", "mr", "0x4e", "66", "0"}},
    {{"Mongolian", "mn", "0x50", "57", "1251"}},
    {{"Mongolian", "mn", "0x50", "58", "1251"}},
    {{"Nepali", "ne", "0x61", "64", "-1"}},
    {{"Norwegian", "no", "0x14", "9", "1252"}},
    {{"Oriya", "or", "0x48", "71", "-1"}},
    {{"Oromo (Afan, Galla)", "om", "0x72", "87", "-1"}},
    {{"Pashto (Pushto)", "ps", "0x63", "59", "-1"}},
    {{"Polish", "pl", "0x15", "25", "1250"}},
    {{"Portuguese", "pt", "0x16", "8", "1252"}},
    {{"Portuguese (Brazil)", "pt_BR", "0x416", "8", "1252"}},
    {{"Portuguese (Portugal)", "pt_PT", "0x816", "8", "1252"}},
    {{"Punjabi", "pa", "0x46", "70", "0"}},
    {{"Rhaeto-Romance", "rm", "0x17", "-1", "-1"}},
    {{"Romanian", "ro", "0x18", "37", "-1"}},
    {{"Russian", "ru", "0x19", "32", "1251"}},
    {{"Sanskrit", "sa", "0x4f", "65", "0"}},
    {{"Serbian", "sr", "0x1a", "42", "-1"}},
    {{"Serbian", "sr", "0x081a", "42", "1250"}},
    {{"Serbian", "sr", "0x0c1a", "42", "1251"}},
    {{"Sindhi", "sd", "0x59", "62", "-1"}},
    {{"Sinhalese", "si", "0x5b", "76", "-1"}},
    {{"Slovak", "sk", "0x1b", "39", "1250"}},
    {{"Slovenian", "sl", "0x24", "40", "1250"}},
    {{"Somali", "so", "0x77", "88", "-1"}},
    {{"Spanish", "es", "0x0a", "6", "1252"}},
    {{"Swahili (Kiswahili)", "sw", "0x41", "89", "1252"}},
    {{"Swedish", "sv", "0x1d", "5", "1252"}},
    {{"Tagalog", "tl", "0x64", "82", "-1"}},
    {{"Tajik", "tg", "0x28", "55", "-1"}},
    {{"Tamil", "ta", "0x49", "74", "0"}},
    {{"Tatar", "tt", "0x44", "135", "1251"}},
    {{"Telugu", "te", "0x4a", "75", "0"}},
    {{"Thai", "th", "0x1e", "22", "874"}},
    {{"Tibetan", "bo", "0x51", "63", "-1"}},
    {{"Tigrinya", "ti", "0x73", "86", "-1"}},
    {{"Tsonga", "ts", "0x31", "-1", "431"}},
    {{"Turkish", "tr", "0x1f", "17", "1254"}},
    {{"Turkmen", "tk", "0x42", "56", "-1"}},
    {{"Ukrainian", "uk", "0x22", "45", "1251"}},
    {{"Urdu", "ur", "0x20", "20", "1256"}},
    {{"Uzbek", "uz", "0x43", "47", "1254"}},
    {{"Vietnamese", "vi", "0x2a", "80", "1258"}},
    {{"Welsh", "cy", "0x52", "128", "-1"}},
    {{"Xhosa", "xh", "0x34", "-1", "-1"}},
    {{"Yiddish", "yi", "0x3d", "41", "-1"}},
    {{"Yiddish", "ji", "0x3d", "41", "-1"}},
    {{"Yoruba", "yo", "0x6a", "-1", "-1"}},
    {{"Zulu", "zu", "0x35 ", "-1", "-1"}},
};

// Counts the header too, so the last language stands at kLanguageInfoRows - 1 and a search must
// begin at index 1.
constexpr std::size_t kLanguageInfoRows = sizeof(kLanguageInfo) / sizeof(kLanguageInfo[0]);

// Given for every id without a row in kLocaleNames. 0x0409 has none and gets its name this way, so
// changing this text changes the answer for that id as well.
const char* const kDefaultLocaleName = "en_US";

// The equivalence groups, each a list that ignores case (so walked in ascending order).
const CStdStringList& equivalenceGroup(int index) {
    // The lambda runs once, at the first call, and the lists it fills are static, so the
    // references returned stay valid between calls. The index is not checked: it must be 0, 1 or
    // 2, and a new group needs the array size here and the loop bound in MatchLanguage raised
    // together.
    static const CStdStringList* groups = [] {
        static CStdStringList g[3] = {CStdStringList(1), CStdStringList(1), CStdStringList(1)};
        for (const char* s : {"zh_HK", "zh_TW"}) g[0].insert(s);
        for (const char* s : {"nb", "nn", "no"}) g[1].insert(s);
        for (const char* s : {"he", "iw"}) g[2].insert(s);
        return g;
    }();
    return groups[index];
}

// Searches from the top and ignores case; the first row with the code wins, so the order of rows
// matters where a code is listed more than once. "sr" gives the row with "0x1a", never the later
// "0x081a" or "0x0c1a" ones. Null when no row has the code.
const LanguageInfoRow* findLanguageRow(const char* code) {
    for (std::size_t i = 1; i < kLanguageInfoRows; ++i)
        if (CompareNoCaseChars(kLanguageInfo[i].cells[kLangInfoIsoCode], code) == 0) return &kLanguageInfo[i];
    return nullptr;
}

// Only the first two characters count, in either case, so "zh", "ZH" and "zh_TW" all match the
// prefix "zh". The prefixes must therefore be two characters long themselves; an empty code
// matches none of them.
bool firstTwoAre(const CStdString& code, std::initializer_list<const char*> prefixes) {
    CStdString head = code.Left(2);
    for (const char* p : prefixes)
        if (CompareNoCaseChars(head.c_str(), p) == 0) return true;
    return false;
}

}  // namespace

// The platform is asked at each call and nothing is remembered here, so the functions built on
// this one follow whatever it answers at that moment.
std::uint16_t GetUserLangId() {
    return plat::getUserDefaultLangId();
}

// 0 stands for "no number": English ids end here, and so does any id the table does not list, so a
// caller cannot tell the two apart by the result.
int LanguageNumberFromLangId(std::uint16_t langId) {
    for (const auto& row : kLanguageNumbers)
        if (row.langId == langId) return row.number;
    return 0;
}

int GetUserLanguageNumber() {
    return LanguageNumberFromLangId(GetUserLangId());
}

// Never null. There is no second try by the language part of the id: a country variant without its
// own row gets "en_US", even when other variants of its language are listed.
const char* LocaleNameFromLangId(std::uint16_t langId) {
    for (const auto& row : kLocaleNames)
        if (row.langId == langId) return row.name;
    return kDefaultLocaleName;
}

// The fallback of GetUserLocaleName for locale texts it cannot use. It is never empty, since an
// unlisted id still yields the default name.
CStdString GetUserLocaleNameFromTable() {
    return LocaleNameFromLangId(GetUserLangId());
}

CStdString GetUserLocaleName() {
    // The machine keeps the user's locale as "language-country" ("de-AT"); the system's
    // answers fit 20-byte buffers, so longer parts count as not given.
    constexpr std::size_t kBufferSize = 20;
    // Worked through for "de-AT": the separator is at 2, the language is "de", the country is
    // "AT", and the result is "de_AT".
    const CStdString locale = plat::getUserDefaultLocaleName();
    std::size_t sep = locale.find_first_of("-_");
    // The tests for a missing separator and an empty language must come before the cuts below,
    // which need a real position. With a limit of 20, a language part of 19 characters is the
    // longest accepted, which leaves room for the closing NUL of such a buffer.
    if (sep == std::string::npos || sep == 0 || sep >= kBufferSize) return GetUserLocaleNameFromTable();
    CStdString language = locale.Left(static_cast<int>(sep));
    CStdString country = locale.Mid(static_cast<int>(sep) + 1);
    if (country.empty() || country.size() >= kBufferSize) return GetUserLocaleNameFromTable();
    // Case is settled here so that the result has the same shape as most table names, lower-case
    // language and upper-case country, however the platform spelled it.
    language.MakeLower();
    country.MakeUpper();
    CStdString result;
    result.Format("%s_%s", language.c_str(), country.c_str());
    return result;
}

// The table's answer for an id the caller chooses; the user's own settings play no part. An
// unlisted id gives "en_US".
CStdString getLocaleNameOfLangId(std::uint16_t langId) {
    return LocaleNameFromLangId(langId);
}

bool IsCjkLanguage(const CStdString& code) {
    return firstTwoAre(code, {"ja", "ko", "zh"});
}

// Hebrew is tested under both of its codes, "he" and "iw", as the language table and the
// equivalence groups also carry both.
bool IsRightToLeftLanguage(const CStdString& code) {
    return firstTwoAre(code, {"he", "iw", "ar"});
}

bool IsCjkOrRightToLeftLanguage(const CStdString& code) {
    return IsCjkLanguage(code) || IsRightToLeftLanguage(code);
}

// The count includes the header at index 0, so a caller that lists languages starts at 1. The rows
// are static and stay owned by this module.
const LanguageInfoRow* languageInfoTable(std::size_t& rowCount) {
    rowCount = kLanguageInfoRows;
    return kLanguageInfo;
}

CStdString GetLanguageInfo(const CStdString& code, int column) {
    // A row is read by cells 0 to 4, the five of the header; any other column gives an empty text
    // instead of a read past the row.
    if (column < 0 || column > 4) return CStdString();
    const LanguageInfoRow* row = findLanguageRow(code.c_str());
    // A full code with its own row is found above and keeps its own data: "zh_TW" gives code page
    // "950". "zh_CN" has no row, so it is cut to "zh" and gives "936". Codes of two characters or
    // fewer are not tried again, as the cut would leave them unchanged.
    if (!row && code.size() >= 3) row = findLanguageRow(code.Left(2).c_str());
    return row ? CStdString(row->cells[column]) : CStdString();
}

// Returns the supported code that best fits, or an empty text. With "zh_TW" supported and "zh_HK"
// wanted, the first group leads to "zh_TW". With "zh_CN" wanted, no group holds the code, "zh" is
// tried next, and since that is neither supported nor in a group the result is empty.
CStdString MatchLanguage(const CStdStringList& supported, const CStdString& wanted) {
    CStdString code = wanted.empty() ? GetUserLocaleName() : wanted;
    // At most two passes: the code as given, then its first two characters. After that cut no "_"
    // can stand at position 2, so the code is cleared and the loop ends.
    while (!code.empty()) {
        // The exact code goes before the groups, so an equivalent is offered only when the wanted
        // one is not supported itself. The text returned is the wanted spelling, not the list's
        // entry.
        if (supported.contains(code)) return code;
        for (int g = 0; g < 3; ++g) {
            const CStdStringList& group = equivalenceGroup(g);
            if (!group.contains(code)) continue;
            // The group's order decides between several supported members: for "no", "nb" is taken
            // before "nn".
            for (const auto& member : group)
                if (supported.contains(member)) return member;
            break;  // only the first group holding the code counts
        }
        // Only a two-letter language parted by "_" is shortened: "no_NO" becomes "no", which then
        // reaches its group. "de-AT" or a three-letter language is given up at once, so callers
        // should pass the "de_AT" form.
        if (code.find('_') == 2)
            code = code.Left(2);
        else
            code.clear();
    }
    return CStdString();
}

// Falls back in a fixed order: a match, then "en", then the first supported code. With "de" and
// "fr" supported and "ja" wanted, the list's first entry is returned.
CStdString SelectLanguage(const CStdStringList& supported, const CStdString& wanted) {
    CStdString match = MatchLanguage(supported, wanted);
    if (!match.empty()) return match;
    // The test for an empty list also guards front() below, which needs an entry. "en" is then
    // returned although nothing is supported, so the result is not proof that the list holds it.
    if (supported.contains("en") || supported.empty()) return "en";
    return supported.front();
}
