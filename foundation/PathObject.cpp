/*
 * Holds a path as two texts, a folder without its trailing backslash and a file name, and converts
 * between these and a full path. splitPath does the cutting for setFullPath and getParent, and the
 * setters turn forward slashes in folders into backslashes. getFullPath relies on that form when
 * it puts a single backslash between the parts. A drive root is therefore stored as "C:".
 */
#include "foundation/PathObject.h"

#include <string_view>

#include "platform/Files.h"

namespace {

constexpr std::size_t kMaxPart = 255;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Where drive, directory, base name and extension lie in a path, as the C runtime's path
// splitter cuts it: the directory ends with a separator unless empty, the extension begins
// with "." unless empty, and each part but the drive is cut at 255 characters. The second
// byte of a double-byte character is never taken for a separator or a dot.
struct SplitPath {
    // These are views into the text passed to splitPath, so that text must stay alive and
    // unchanged while they are used.
    std::string_view drive, directory, baseName, extension;
};

SplitPath splitPath(std::string_view text) {
    SplitPath out;
    std::size_t start = 0;
    if (text.size() >= 2 && text[1] == ':') {
        out.drive = text.substr(0, 2);
        start = 2;
    }
    // The code page is needed just for bytes from 0x80 up; a plain ASCII path skips the query and
    // the lead-byte tests.
    bool multiByte = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            multiByte = true;
            break;
        }
    }
    const std::uint32_t codePage = multiByte ? plat::ansiCodePage() : 0;
    std::size_t lastSeparator = std::string::npos;
    std::size_t lastDot = std::string::npos;
    for (std::size_t i = start; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // In code page 932, for one, a second byte can have the value of a backslash, and cutting
        // there would split a character. A lead byte at the very end has no partner and is handled
        // as a single character.
        if (multiByte && plat::isLeadByte(c, codePage) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        if (isSeparator(static_cast<char>(c))) {
            lastSeparator = i;
            // A dot before a separator belongs to a folder name: "C:\app.v1\readme" has no
            // extension.
            lastDot = std::string::npos;
        } else if (c == '.') {
            lastDot = i;
        }
    }
    // "C:\dir\a.tar.gz" is cut into "C:", "\dir\", "a.tar" and ".gz". Without a separator the name
    // starts right after the drive.
    const std::size_t nameStart = lastSeparator == std::string::npos ? start : lastSeparator + 1;
    out.directory = text.substr(start, nameStart - start).substr(0, kMaxPart);
    const std::size_t nameEnd = lastDot == std::string::npos ? text.size() : lastDot;
    out.baseName = text.substr(nameStart, nameEnd - nameStart).substr(0, kMaxPart);
    if (lastDot != std::string::npos) out.extension = text.substr(lastDot).substr(0, kMaxPart);
    return out;
}

}  // namespace

PathObject::PathObject(const CStdString& fullPath) { setFullPath(fullPath); }

PathObject& PathObject::operator=(const PathObject& other) {
    if (this != &other) {
        folder_ = other.folder_;
        fileName_ = other.fileName_;
    }
    return *this;
}

void PathObject::convertSlashes(CStdString& text) {
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
}

void PathObject::removeTrailingSeparator(CStdString& text) {
    if (!text.empty() && text.back() == '\\') text.pop_back();
}

// The last separator decides what is folder and what is name: "C:/app/" gives folder "C:\app" and
// no name, but "C:/app" gives folder "C:" and name "app". Blank text returns false and leaves the
// object as it was.
bool PathObject::setFullPath(const CStdString& text) {
    // The text without the blanks around it.
    std::string_view path = text;
    while (!path.empty() && isCSpace(static_cast<unsigned char>(path.front()))) path.remove_prefix(1);
    while (!path.empty() && isCSpace(static_cast<unsigned char>(path.back()))) path.remove_suffix(1);
    if (path.empty()) return false;
    const SplitPath parts = splitPath(path);
    CStdString folder;
    folder.reserve(parts.drive.size() + parts.directory.size());
    folder.append(parts.drive).append(parts.directory);
    convertSlashes(folder);
    removeTrailingSeparator(folder);
    CStdString name;
    name.append(parts.baseName).append(parts.extension);
    folder_ = std::move(folder);
    fileName_ = std::move(name);
    return true;
}

// Takes the whole text as the folder, so a last part without a trailing separator is not mistaken
// for a file name. Blanks around it are kept.
bool PathObject::setFolder(const CStdString& folder) {
    folder_ = folder;
    convertSlashes(folder_);
    removeTrailingSeparator(folder_);
    return true;
}

bool PathObject::setFileName(const CStdString& name) {
    fileName_ = name;
    return true;
}

// Taken by value because it is reshaped here: "lang/de/" added to "C:\app" gives "C:\app\lang\de".
void PathObject::appendFolder(CStdString subFolder) {
    if (subFolder.empty()) return;
    convertSlashes(subFolder);
    if (subFolder[0] != '\\') subFolder.insert(subFolder.begin(), '\\');
    folder_ += subFolder;
    removeTrailingSeparator(folder_);
}

CStdString PathObject::getFullPath() const {
    if (fileName_.empty()) return folder_;
    return folder_ + "\\" + fileName_;
}

// Cuts the folder as if its last part were a file name: "C:\app\lang" leaves "C:\app\", whose
// trailing separator makes setFullPath read it all as folder. The parent of "C:" is "C:" again, so
// a loop going upwards must stop when nothing changes.
PathObject PathObject::getParent() const {
    const SplitPath parts = splitPath(folder_);
    PathObject parent;
    parent.setFullPath(CStdString(std::string(parts.drive).append(parts.directory)));
    return parent;
}

// "C:\app" gives "C:" and "\app"; "\\srv\share\dir" gives "\\srv\share" and "\dir". Joining the
// two always restores the folder.
void PathObject::splitRoot(CStdString& root, CStdString& rest) const {
    root.clear();
    rest = folder_;
    const std::size_t colon = folder_.find(':');
    if (colon != std::string::npos && colon > 0) {
        root = folder_.substr(0, colon + 1);
        rest = folder_.substr(colon + 1);
        return;
    }
    if (folder_.size() >= 2 && folder_[0] == '\\' && folder_[1] == '\\') {
        const std::size_t server = folder_.find('\\', 2);
        if (server == std::string::npos || server <= 2) return;
        const std::size_t share = folder_.find('\\', server + 1);
        // With nothing after the share name, the root stays empty and rest keeps the whole folder,
        // as for a relative path.
        if (share == std::string::npos) return;
        root = folder_.substr(0, share);
        rest = folder_.substr(share);
    }
}

int PathObject::compare(const PathObject& other) const {
    // Folders decide first and names break a tie, both without regard to case, so paths sort
    // grouped by folder.
    int result = folder_.CompareNoCase(other.folder_);
    if (result == 0) result = fileName_.CompareNoCase(other.fileName_);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}
