/*
 * Turns the interface language into fonts. One table of language rows gives the code page, the
 * HTML character set and the language fontconfig is asked about; a language without a row gets
 * defaults. makeFontForLanguage lists the installed faces for that language through
 * FrontEndFontEnumerator and settles on one of them. initInterfaceFonts does this for the two
 * interface fonts and keeps them with the face names in one process-wide record, which the
 * accessors at the end read. Until it has run with the toolkit up, they return empty fonts and
 * names.
 */
#include "gui/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "foundation/NlsFile.h"
#include "gui/Toolkit.h"

namespace {

// One row of the language table: the prefixes (or whole codes) it matches, first match wins.
struct LanguageRow {
    // Compared with the first two characters of the language, ignoring case, so "el" matches
    // "el_GR".
    std::vector<const char*> prefixes;  // two-letter prefixes
    std::vector<const char*> codes;     // whole codes
    wxFontEncoding encoding;
    const char* charset;
    const char* fontLanguage;  // null: the language's own prefix
};

// Row order matters: "zh_TW" also has the prefix "zh", so the row of whole codes must stand before
// the "zh" row, or Traditional Chinese would get code page 936. Any other Chinese code, such as
// "zh_CN", falls through to that later row.
const std::vector<LanguageRow>& languageRows() {
    static const std::vector<LanguageRow>* rows = new std::vector<LanguageRow>{
        {{"ja"}, {}, wxFONTENCODING_CP932, "Shift-JIS", "ja"},
        {{}, {"zh_TW", "zh_HK"}, wxFONTENCODING_CP950, "Windows-950", "zh-tw"},
        {{"zh"}, {}, wxFONTENCODING_CP936, "Windows-936", "zh-cn"},
        {{"ko"}, {}, wxFONTENCODING_CP949, "Windows-949", "ko"},
        {{"th"}, {}, wxFONTENCODING_CP874, "Windows-874", "th"},
        {{"ru", "bg"}, {}, wxFONTENCODING_CP1251, "Windows-1251", nullptr},
        {{"pl", "cs", "hu", "ro", "sl"}, {}, wxFONTENCODING_CP1250, "Windows-1250", nullptr},
        {{"el"}, {}, wxFONTENCODING_CP1253, "Windows-1253", nullptr},
        {{"he"}, {}, wxFONTENCODING_CP1255, "Windows-1255", nullptr},
        {{"ar"}, {}, wxFONTENCODING_CP1256, "windows-1256", nullptr},
        {{"tr"}, {}, wxFONTENCODING_CP1254, "windows-1254", nullptr},
    };
    return *rows;
}

// Null when no row matches, as for "de" or an empty language. The table is never changed or freed,
// so the pointer stays good.
const LanguageRow* rowFor(const CStdString& language) {
    const CStdString prefix = language.Left(2);
    for (const LanguageRow& row : languageRows()) {
        for (const char* p : row.prefixes)
            if (prefix.CompareNoCase(p) == 0) return &row;
        for (const char* c : row.codes)
            if (language.CompareNoCase(c) == 0) return &row;
    }
    return nullptr;
}

// An empty function here means that fontconfig is asked.
FontFaceSource& faceSource() {
    static FontFaceSource* source = new FontFaceSource;
    return *source;
}

struct InterfaceFonts {
    // Set when the making is attempted, not when it succeeds.
    bool made = false;
    wxFont defaultFont;
    wxFont fixedFont;
    CStdString defaultFace;
    CStdString fixedFace;
};

InterfaceFonts& interfaceFonts() {
    static InterfaceFonts* fonts = new InterfaceFonts;  // lives to the end of the process
    return *fonts;
}

// A language text that names a face; one still enclosed in "#" is the key itself, not a face.
CStdString faceFromLanguageText(const char* key) {
    CStdString face = NlsFile::GetString(key);
    if (!isNotHashEnclosed(face)) face.clear();
    return face;
}

}  // namespace

wxFontEncoding encodingForLanguage(const CStdString& language) {
    const LanguageRow* row = rowFor(language);
    return row ? row->encoding : wxFONTENCODING_DEFAULT;
}

CStdString charsetForLanguage(const CStdString& language) {
    const LanguageRow* row = rowFor(language);
    return row ? row->charset : "Windows-1252";
}

std::string fontLanguageForLanguage(const CStdString& language) {
    const LanguageRow* row = rowFor(language);
    // "zh_HK" gives "zh-tw" from its row; "bg_BG" has a row without a font language and "de_DE"
    // has no row, so they give "bg" and "de".
    if (row && row->fontLanguage) return row->fontLanguage;
    CStdString own = language.Left(2);
    own.MakeLower();
    return own;
}

std::vector<std::string> fontconfigFaces(const std::string& fontLanguage) {
    std::vector<std::string> faces;
    // A failed fontconfig start looks the same to the caller as a language with no installed face.
    if (fontLanguage.empty() || !FcInit()) return faces;
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* languages = FcLangSetCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // The pattern takes its own copy of the language set, so both are still destroyed separately
    // below.
    if (pattern && languages && objects &&
        FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(fontLanguage.c_str())) &&
        FcPatternAddLangSet(pattern, FC_LANG, languages)) {
        if (FcFontSet* found = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < found->nfont; ++i) {
                FcChar8* family = nullptr;
                // A font may carry its family in several languages; the first is its own name.
                if (FcPatternGetString(found->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
                // The family text belongs to the font set, so it is copied before the set is
                // destroyed.
                std::string face(reinterpret_cast<const char*>(family));
                // Entries that differ only in their later family names can share the first one.
                // The linear search drops the repeats and keeps fontconfig's order, on which the
                // choice of a fallback face depends.
                if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
            }
            FcFontSetDestroy(found);
        }
    }
    // Any of the three may be null after a failed creation, hence the separate checks.
    if (objects) FcObjectSetDestroy(objects);
    if (languages) FcLangSetDestroy(languages);
    if (pattern) FcPatternDestroy(pattern);
    return faces;
}

// Takes effect at the next enumeration; interface fonts already made stay as they are until they
// are reset.
void setFontFaceSource(FontFaceSource source) { faceSource() = std::move(source); }

bool FrontEndFontEnumerator::OnFacename(const wxString& face) {
    faces_.push_back(face);
    return true;
}

// Faces are added to those already stored, so a fresh enumerator is needed for each language.
void FrontEndFontEnumerator::EnumerateForLanguage(const CStdString& language) {
    const std::string fontLanguage = fontLanguageForLanguage(language);
    const std::vector<std::string> found = faceSource() ? faceSource()(fontLanguage) : fontconfigFaces(fontLanguage);
    for (const std::string& face : found) {
        if (!OnFacename(wxString::FromUTF8(face))) break;
    }
}

bool FrontEndFontEnumerator::HasFace(const wxString& name) const {
    return std::any_of(faces_.begin(), faces_.end(), [&](const wxString& face) { return face.CmpNoCase(name) == 0; });
}

std::unique_ptr<wxFont> makeFontForLanguage(const CStdString& language, const CStdString& face, int pointSize) {
    const wxFontEncoding encoding = encodingForLanguage(language);
    wxString wanted = face.empty() ? wxString("Arial") : face.ToWxString();
    FrontEndFontEnumerator enumerator;
    enumerator.EnumerateForLanguage(language);
    // Must come before front() below, which needs at least one face.
    if (enumerator.faces().empty()) return nullptr;
    // With "ja" and an empty face, "Arial" is wanted; if no installed "Arial" covers Japanese, the
    // first face that does is taken.
    if (!enumerator.HasFace(wanted)) wanted = enumerator.faces().front();
    return std::make_unique<wxFont>(pointSize, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                                    wanted, encoding);
}

void initInterfaceFonts() {
    InterfaceFonts& fonts = interfaceFonts();
    // A call before the toolkit runs leaves `made` unset, so a later call can still do the work.
    if (fonts.made || !Toolkit::isRunning()) return;
    fonts.made = true;
    fonts.defaultFace = faceFromLanguageText("DefaultFont");
    fonts.fixedFace = faceFromLanguageText("FixedFont");
    const CStdString language = NlsFile::GetLanguage();
    // The fixed font is always made from "Courier New"; "FixedFont" only names the HTML face.
    if (auto made = makeFontForLanguage(language, fonts.defaultFace, 10)) fonts.defaultFont = *made;
    if (auto made = makeFontForLanguage(language, "Courier New", 10)) fonts.fixedFont = *made;
}

const wxFont& interfaceDefaultFont() { return interfaceFonts().defaultFont; }

const wxFont& interfaceFixedFont() { return interfaceFonts().fixedFont; }

// The name as the language text gives it, even when the font itself had to use another face.
CStdString defaultFaceName() { return interfaceFonts().defaultFace; }

CStdString fixedFaceName() { return interfaceFonts().fixedFace; }

// Assigns into the same record, so references handed out earlier stay valid but now show empty
// fonts.
void resetInterfaceFontsForTests() { interfaceFonts() = InterfaceFonts{}; }
