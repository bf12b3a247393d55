#pragma once
// The interface fonts by language. The wizard shows texts in scripts the toolkit's default
// font may lack (Chinese, Japanese, Korean, Thai, Greek, Cyrillic, Central European,
// Turkish, Hebrew, Arabic), so its two fonts and the character set its HTML texts declare
// follow the interface language: a face the language files name is used only when an
// installed font of that face covers the language; otherwise the first installed face that
// does.
//
// The toolkit cannot list faces by code page here, so the installed faces come from
// fontconfig, asked for the faces that cover the language; tests put a list of their own
// in its place.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/fontenum.h>
#include <wx/font.h>

#include "foundation/CStdStr.h"

// The code page of a language ("ja" -> 932, "zh_TW" -> 950, ...); the toolkit's default
// encoding for a language without one of its own.
wxFontEncoding encodingForLanguage(const CStdString& language);
// The character set an HTML page in the language declares ("Shift-JIS", "Windows-1252", ...).
CStdString charsetForLanguage(const CStdString& language);
// The language fontconfig is asked about for the faces of a language: the code page's
// script for the Chinese, Japanese, Korean and Thai code pages, else the language itself.
std::string fontLanguageForLanguage(const CStdString& language);

// The installed faces that cover a fontconfig language, in fontconfig's order, each once.
using FontFaceSource = std::function<std::vector<std::string>(const std::string& fontLanguage)>;
std::vector<std::string> fontconfigFaces(const std::string& fontLanguage);
// Replaces fontconfig (tests); an empty source restores it.
void setFontFaceSource(FontFaceSource source);

// The faces of one enumeration, in the order they were reported.
class FrontEndFontEnumerator : public wxFontEnumerator {
public:
    // Stores the face and asks for more.
    bool OnFacename(const wxString& face) override;
    // Reports every installed face that covers the language.
    void EnumerateForLanguage(const CStdString& language);
    // Whether a stored face equals the name, ignoring case.
    bool HasFace(const wxString& name) const;
    const std::vector<wxString>& faces() const { return faces_; }

private:
    std::vector<wxString> faces_;
};

// A font of the face for the language's code page; "Arial" when the face is empty, the first
// installed face of the language when the face is not installed for it; none when the
// language has no installed face at all.
std::unique_ptr<wxFont> makeFontForLanguage(const CStdString& language, const CStdString& face, int pointSize);

// Makes the two interface fonts and the two face names once per run, for the interface
// language of that moment (later language changes keep them). Does nothing until the
// toolkit runs.
void initInterfaceFonts();
// The toolkit's empty font until a font could be made for the language.
const wxFont& interfaceDefaultFont();
const wxFont& interfaceFixedFont();
// The faces the language files name for HTML texts and buttons ("DefaultFont", "FixedFont");
// empty when not set.
CStdString defaultFaceName();
CStdString fixedFaceName();
// Forgets the fonts and the face names, so the next initInterfaceFonts makes them again (tests).
void resetInterfaceFontsForTests();
