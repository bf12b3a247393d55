/*
 * Copies one font file, or all that match a pattern, and registers each with Windows under the
 * name read from the font itself. Perform makes the copy through a FileAction, GetFontName builds
 * the name from the file's name table, and RegisterFont loads the font and writes its registry
 * value. The name passes between these steps in fontName_, which isSame also compares.
 */
#include "engine/RegisterFontsAction.h"

#include <cstdio>
#include <memory>

#include "engine/FileAction.h"
#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/OSInfo.h"
#include "foundation/PathObject.h"
#include "foundation/TrueTypeNames.h"
#include "platform/Files.h"
#include "platform/Fonts.h"

namespace {

constexpr const char* kFontsKey9x = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts";
constexpr const char* kFontsKeyNT = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

bool isFolder(const FindRecord& record) { return (record.attributes & plat::kAttrDirectory) != 0; }

}  // namespace

RegisterFontsAction::RegisterFontsAction(std::vector<CStdString> parameters) {
    parameters.resize(2);
    weight_ = 1;
    source_ = parameters[0];
    target_ = parameters[1];
}

bool RegisterFontsAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const RegisterFontsAction*>(&other);
    return o && o->source_.EqualsNoCase(source_) && o->fontName_.EqualsNoCase(fontName_);
}

bool RegisterFontsAction::Perform() {
    // The copy is only prepared here. It runs after the source has been checked, so a pattern
    // without a match, or a single font without a readable name, copies nothing.
    FileAction copy({"COPY", source_, target_});
    if (source_.find('*') != std::string::npos) {
        FileFinder finder{PathObject(source_)};
        if (!finder.hasEntry) {
            getDebugLog() << "RegisterFontsAction::Perform: Source path is invalid: " << source_ << std::endl;
            return false;
        }
        copy.Perform();
        // One font that cannot be registered does not keep the others from it.
        for (; finder.hasEntry; finder.next()) {
            if (finder.isDots() || isFolder(finder.findData)) continue;
            const CStdString path = finder.getPath().getFullPath();
            // The name is read afresh for each file, as fontName_ still holds the last font's
            // until GetFontName replaces or clears it.
            if (GetFontName(path, fontName_)) RegisterFont(path, finder.getFileName(), fontName_);
        }
        return true;
    }

    // The search only learns the file's name as it is spelt on disk.
    FileFinder finder{PathObject(source_)};
    const CStdString fileName = finder.hasEntry ? finder.getFileName() : PathObject(source_).getFileName();
    if (finder.hasEntry && !GetFontName(source_, fontName_)) return false;
    copy.Perform();
    return RegisterFont(source_, fileName, fontName_);
}

bool RegisterFontsAction::GetFontInfoFromFile(const CStdString& path, int nameId, CStdString& out) {
    out.clear();
    if (path.empty()) {
        getDebugLog() << "RegisterFontsAction::GetFontInfoFromFile: fontFile is NULL.  Can't continue. ";
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(plat::openFile(path, "rb"), &std::fclose);
    if (!file) return false;
    std::FILE* f = file.get();
    // A result of 0 bytes tells the parser that the place cannot be reached. The reader borrows
    // the open file, so it must not outlive it.
    const TrueTypeReadAt readAt = [f](std::uint64_t offset, void* buffer, std::size_t size) -> std::size_t {
        if (offset > static_cast<std::uint64_t>(INT64_MAX) || std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0)
            return 0;
        return std::fread(buffer, 1, size, f);
    };
    std::string text;
    const TrueTypeName found = findTrueTypeName(readAt, static_cast<std::uint16_t>(nameId), text);
    out = text;
    return found != TrueTypeName::kMissing;
}

bool RegisterFontsAction::GetFontName(const CStdString& path, CStdString& out) {
    CStdString family, subfamily;
    // Names 1 and 2 of a TrueType font are its family and subfamily. The results can be ignored
    // because a failed read leaves the text empty.
    GetFontInfoFromFile(path, 1, family);
    GetFontInfoFromFile(path, 2, subfamily);
    if (family.empty()) {
        // Registered under a blank name, the font would share one value with every other
        // unreadable font and be lost to the removal of the next.
        getDebugLog() << "RegisterFontsAction::GetFontName: could not read the name of the font " << path << "."
                      << std::endl;
        out.clear();
        return false;
    }
    // Family "Arial" with subfamily "Bold" gives "Arial Bold"; with "Regular" it stays "Arial".
    out = family;
    // A font without a subfamily gets no trailing blank.
    if (!subfamily.empty() && !subfamily.EqualsNoCase("Regular")) out += " " + subfamily;
    return true;
}

bool RegisterFontsAction::RegisterFont(const CStdString& fontFile, const CStdString& fileName,
                                       const CStdString& fontName) {
    // The call returns how many fonts it added, so 0 is the failure.
    if (plat::addFontResource(fontFile) == 0) {
        getDebugLog() << "RegisterFontsAction::RegisterFont: failed to add font resource." << std::endl;
        return false;
    }
    const char* fontsKey = OSInfo().Is9x() ? kFontsKey9x : kFontsKeyNT;
    // These fields must be set before addKey, which writes from them: the font's name becomes the
    // value's name, and the bare file name, without its folder, the value's text.
    setParameters({"add", "HKLM", fontsKey, fontName, "STR", fileName});
    if (!addKey()) {
        getDebugLog() << "RegisterFontsAction::Perform: failed to make the registry " << " entry for the font "
                      << fontName << "." << std::endl;
        return false;
    }
    return true;
}
