#pragma once
// The "RegisterFont" action: copies TrueType font files into a folder (normally the system's
// fonts folder), makes each font available to running programs and registers it under the
// system's Fonts key with the name read from the font file. The copies and the registry
// values are recorded in the uninstall log, so the removal takes both away.

#include <cstdint>
#include <vector>

#include "engine/RegistryAction.h"
#include "foundation/CStdStr.h"

class RegisterFontsAction : public RegistryAction {
public:
    // Fields after the keyword: source (a font file, or a pattern with "*"), target folder
    // (ending in "\" or "/": file names are appended to it).
    explicit RegisterFontsAction(std::vector<CStdString> parameters);

    bool Perform() override;
    bool isSame(const Action& other) const override;

    // The text of the first name record with the ID (8-bit text only); false when the file
    // cannot be read as a TrueType 1.0 font or has no record with the ID.
    virtual bool GetFontInfoFromFile(const CStdString& path, int nameId, CStdString& out);
    // Family, then a blank and the subfamily unless that is "Regular" or missing. False, with a log line,
    // when the family cannot be read: such a font is not registered.
    virtual bool GetFontName(const CStdString& path, CStdString& out);
    virtual bool RegisterFont(const CStdString& fontFile, const CStdString& fileName,
                              const CStdString& fontName);

    CStdString getFontName() const { return fontName_; }

private:
    CStdString source_;
    CStdString fontName_;
    CStdString target_;
};
