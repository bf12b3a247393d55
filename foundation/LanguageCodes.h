#pragma once
// Language codes: "de", "zh_TW", "pt_BR" (ISO 639 language, optionally "_" and ISO 3166
// country). Fixed tables between Windows LANGIDs and these codes, the language information
// table, and the choice of the best supported language for a wanted one.

#include <cstddef>
#include <cstdint>

#include "foundation/CStdStr.h"
#include "foundation/CStdStringList.h"

// The user's default LANGID, as the machine reports it.
std::uint16_t GetUserLangId();

// Our own language number of a LANGID; 0 for every LANGID not listed (English included).
int LanguageNumberFromLangId(std::uint16_t langId);
int GetUserLanguageNumber();

// Locale name of a LANGID ("de_DE"); "en_US" for every LANGID not listed.
const char* LocaleNameFromLangId(std::uint16_t langId);
CStdString GetUserLocaleNameFromTable();
// Language and country of the user's locale as the machine names them ("de_AT"); the table's
// name when the machine gives no country.
CStdString GetUserLocaleName();
CStdString getLocaleNameOfLangId(std::uint16_t langId);

bool IsCjkLanguage(const CStdString& code);
bool IsRightToLeftLanguage(const CStdString& code);
bool IsCjkOrRightToLeftLanguage(const CStdString& code);

// Columns of the language information table.
enum LanguageInfoColumn {
    kLangInfoName = 0,
    kLangInfoIsoCode = 1,
    kLangInfoWinCode = 2,
    kLangInfoMacCode = 3,
    kLangInfoCodePage = 4,
};

struct LanguageInfoRow {
    const char* cells[5];
};

// The language information table: a header row followed by the searched rows, in order.
const LanguageInfoRow* languageInfoTable(std::size_t& rowCount);

// A cell of the row for the code (exact code first, then its first two characters when the
// code is longer than two); empty for a column outside 0..4 or when no row matches.
CStdString GetLanguageInfo(const CStdString& code, int column);

// The best supported code for the wanted one (the user's locale when empty), or empty.
CStdString MatchLanguage(const CStdStringList& supported, const CStdString& wanted);
// MatchLanguage; else "en" when supported; else the first supported code; else "en".
CStdString SelectLanguage(const CStdStringList& supported, const CStdString& wanted);
