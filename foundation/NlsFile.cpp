/*
 * Keeps one process-wide table of interface texts and fills it in layers: the chosen language's
 * file first, then the common and OEM files on top. InitializeFromFiles settles on a code and
 * drives LoadFile, whose language argument decides between starting a new table and adding to the
 * current one. SwitchLanguage runs the same path again on the folder of the last language file, so
 * a language must have been loaded before it. GetString resolves a text at lookup, not at load.
 */
#include "foundation/NlsFile.h"

#include <cstdlib>

#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/IniFile.h"
#include "foundation/LanguageCodes.h"
#include "foundation/PathObject.h"
#include "foundation/Resolver.h"
#include "foundation/TextFile.h"

namespace {

struct LanguageTable {
    IniFile table;
    CStdString language;
    CStdString languageCode;
    CStdString lastFile;
    CStdStringList available{1};
    CStdString firstLanguage;  // the language used before the first switch
};

LanguageTable& languageTable() {
    static LanguageTable state;
    return state;
}

CStdString inFolder(const CStdString& folder, const char* name) {
    PathObject path;
    path.setFolder(folder);
    path.setFileName(name);
    return path.getFullPath();
}

// "0x0c" -> "000c", "0x0804" -> "0804"; "0000" for a language without a row.
CStdString languageCodeOf(const CStdString& language) {
    CStdString code = GetLanguageInfo(language, kLangInfoWinCode).Mid(2);
    while (code.size() < 4) code.insert(code.begin(), '0');
    return code;
}

}  // namespace

namespace NlsFile {

bool InitializeFromFiles(const CStdString& folder, const CStdString& wanted) {
    LanguageTable& state = languageTable();
    CStdString language = wanted.empty() ? GetUserLocaleName() : wanted;

    CStdString converted;
    char* numberEnd = nullptr;
    // A mapped value is taken as it stands; the number reading below applies to unmapped values
    // alone.
    if (QuickReadIniString(inFolder(folder, "LangConv.ini"), "Conversion", language, converted)) {
        getDebugLog() << "- Passed in language: " << language << ", using language " << converted << std::endl;
        language = converted;
    } else {
        // A leading decimal number (blanks and a sign allowed, as a "%d" scan reads it) is a LANGID.
        const long langId = std::strtol(language.c_str(), &numberEnd, 10);
        // strtol leaves numberEnd at the start when it finds no number, so "de_AT" stays as it is,
        // while "1031" becomes the locale name of LANGID 1031.
        if (numberEnd != language.c_str()) language = LocaleNameFromLangId(static_cast<std::uint16_t>(langId));
    }

    state.available.clear();
    for (FileFinder finder(PathObject(inFolder(folder, "*.nls"))); finder.hasEntry; finder.next()) {
        const CStdString name = finder.getFileName();
        // These two are layers for whatever language is chosen; listed here, they could be
        // selected as languages themselves.
        if (CompareNoCaseChars(name.c_str(), "Common.nls") == 0 || CompareNoCaseChars(name.c_str(), "OEM.nls") == 0)
            continue;
        // "pt_BR.nls" gives "pt_BR"; a name that starts with its dot has no code and is left out.
        const std::size_t dot = name.find('.');
        if (dot != std::string::npos && dot >= 1) state.available.insert(name.Left(static_cast<int>(dot)));
    }

    const CStdString chosen = SelectLanguage(state.available, language);
    // SelectLanguage falls back to "en", so the code is not empty and this call clears the old
    // table. It must come before the two merges, which would otherwise be wiped.
    LoadFile(inFolder(folder, (chosen + ".nls").c_str()), chosen);
    LoadFile(inFolder(folder, "Common.nls"), "");
    LoadFile(inFolder(folder, "OEM.nls"), "");
    return true;
}

bool LoadFile(const CStdString& path, const CStdString& language) {
    LanguageTable& state = languageTable();
    if (!language.empty()) {
        // The state changes before the file is read, so after a failed read the new language is
        // current with an empty table.
        state.table.Clear();
        state.languageCode = languageCodeOf(language);
        state.lastFile = path;
        state.language = language;
    }
    return state.table.Read(path);
}

bool SwitchLanguage(const CStdString& requested) {
    LanguageTable& state = languageTable();
    CStdString language = requested.empty() ? state.firstLanguage : requested;
    if (language.empty() || language == state.language) return false;
    // Copied now because the reload overwrites state.language.
    const CStdString old = state.language;
    InitializeFromFiles(PathObject(state.lastFile).getFolder(), language);
    getDebugLog() << "NlsFile::SwitchLanguage: Language changed from '" << old << "' to '" << language << "'."
                  << std::endl;
    // Set at the first switch and then kept: after "en" to "de" to "fr", an empty request still
    // returns to "en".
    if (state.firstLanguage.empty()) state.firstLanguage = old;
    return true;
}

CStdString GetLanguage() {
    return languageTable().language;
}

CStdString GetLanguageCode() {
    return languageTable().languageCode;
}

CStdStringList GetLanguageList() {
    return languageTable().available;
}

CStdString GetString(const CStdString& key) {
    // Most keys are "Section.Name": both parts are cut out once, without the detour over a
    // copy of the whole key.
    const std::size_t dot = key.find('.');
    // "Setup.Title.Text" is cut at its first dot into "Setup" and "Title.Text"; a key with no dot,
    // or with one in front, is looked up whole in "Global".
    if (dot == std::string::npos || dot == 0) return GetString(CStdString("Global"), key);
    return GetString(CStdString(key.data(), dot), CStdString(key.data() + dot + 1, key.size() - dot - 1));
}

CStdString GetString(const CStdString& section, const CStdString& name) {
    CStdString text;
    const IniSection* found = languageTable().table.GetSection(section);
    if (!found || !found->GetValue(name, text)) return CStdString();
    // Done before resolving, so a backslash and "n" inside a resolved value, such as a path, is
    // not turned into a line break.
    if (text.find('\\') != std::string::npos) text.Replace("\\n", "\n");
    return text.empty() ? text : resolveText(text);
}

}  // namespace NlsFile

// The result refers to one of the two arguments, so both must outlive its use, and reusing the
// buffer changes an earlier result.
const CStdString& componentLabel(const CStdString& name, CStdString& text) {
    static const CStdString kSection("Components");
    text = NlsFile::GetString(kSection, name);
    return text.empty() ? name : text;
}

bool isNotHashEnclosed(const CStdString& text) {
    // The length test keeps a lone "#", which is its own first and last character, from counting
    // as enclosed.
    return !(text.size() > 1 && text.front() == '#' && text.back() == '#');
}

CStdString fillPlaceholders(const CStdString& text, const std::vector<CStdString>& values) {
    CStdString out;
    std::size_t next = 0;
    // The scan walks the template alone, so a "%" inside an inserted value is not expanded. With
    // the single value "3", "%s of %d%%" becomes "3 of %d%".
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char kind = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '%' && kind == '%') {
            out += '%';
            ++i;
        } else if (c == '%' && (kind == 's' || kind == 'd' || kind == 'u') && next < values.size()) {
            out += values[next++];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}
