// The one conversion of the program's text to the toolkit's and back: the bytes are in the
// code page of the interface language (the machine's ANSI code page when the language has none).
#include <cstdlib>
#include <cstring>

#include <wx/string.h>

#include "foundation/CStdStr.h"
#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"
#include "gui/WxText.h"
#include "platform/CodePage.h"

namespace {

std::uint32_t interfaceCodePage() {
    const int codePage = std::atoi(GetLanguageInfo(NlsFile::GetLanguage(), kLangInfoCodePage).c_str());
    return codePage > 0 ? static_cast<std::uint32_t>(codePage) : 0;
}

}  // namespace

wxString CStdString::ToWxString() const {
    // Up to the first NUL, as the text would be read through its C string.
    const std::string text(c_str(), std::strlen(c_str()));
    const std::string utf8 = plat::ansiToUtf8(text, interfaceCodePage());
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

CStdString FromWxString(const wxString& text) { return plat::utf8ToAnsi(text.utf8_string(), interfaceCodePage()); }
