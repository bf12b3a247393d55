#include "foundation/Shortcut.h"

#include <vector>

#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/FileOp.h"
#include "foundation/KeptFolders.h"
#include "foundation/SystemPath.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Shell.h"

namespace {

// The desktop and the Start-menu programs folder, for the current user and for all users.
std::vector<PathObject> protectedLinkFolders() {
    std::vector<PathObject> folders;
    for (int code : {SystemPath::kDesktop, SystemPath::kStartMenuPrograms}) {
        for (bool allUsers : {false, true}) folders.push_back(SystemPath(code, allUsers));
    }
    return folders;
}

// Folders the upward clean-up never removes: every shell folder, their parents up to the
// user profile, and the Windows folders.
bool isShellFolder(const PathObject& folder) {
    std::vector<PathObject> stops;
    for (int code : {SystemPath::kDesktop, SystemPath::kStartMenuPrograms, SystemPath::kSendTo,
                     SystemPath::kPersonal, SystemPath::kCommonAppData}) {
        for (bool allUsers : {false, true}) {
            SystemPath p(code, allUsers);
            stops.push_back(p);
            stops.push_back(p.getParent());  // "Start Menu", the user profile
        }
    }
    stops.push_back(SystemPath(SystemPath::kStartMenuPrograms).getParent().getParent());
    stops.push_back(SystemPath(SystemPath::kWindows));
    stops.push_back(SystemPath(SystemPath::kSystem));
    stops.push_back(SystemPath(SystemPath::kProgramFiles));
    for (const auto& s : stops) {
        if (s.hasFolder() && s.getFolder().CompareNoCase(folder.getFolder()) == 0) return true;
    }
    return false;
}

bool hasRoot(const PathObject& path) {
    CStdString root, rest;
    path.splitRoot(root, rest);
    return !root.empty() && (rest.empty() || rest[0] == '\\');
}

}  // namespace

void Shortcut::SetLinkLocation(const PathObject& folder, const CStdString& linkName) {
    location = folder;
    linkFile = PathObject();
    linkFile.setFolder(folder.getFolder());
    linkFile.setFileName(linkName + ".LNK");
}

bool Shortcut::CreateLink() {
    PathObject folder;
    folder.setFolder(linkFile.getFolder());
    if (!FileOp::DirExists(folder, true)) return false;

    // Each property is set on its own: a refused one is logged and the others are still tried,
    // so that one run shows every property the shell refused.
    plat::ShellLink link;
    bool failed = false;
    if (!plat::setShellLinkProperty(link, plat::LinkProperty::Path, target.getFullPath())) {
        getDebugLog() << "Shortcut::CreateLink: failed to set shortcut path: " << target.getFullPath() << std::endl;
        failed = true;
    }
    if (!arguments.empty() && !plat::setShellLinkProperty(link, plat::LinkProperty::Arguments, arguments)) {
        getDebugLog() << "Shortcut::CreateLink: failed to set shortcut arguments: " << arguments << std::endl;
        failed = true;
    }
    CStdString workingDirectory = target.getFolder();
    if (workingDirectory.size() == 2) workingDirectory += "\\";
    if (!plat::setShellLinkProperty(link, plat::LinkProperty::WorkingDirectory, workingDirectory)) {
        getDebugLog() << "Shortcut::CreateLink: failed to set working directory: " << workingDirectory << std::endl;
        failed = true;
    }
    if (!description.empty() && !plat::setShellLinkProperty(link, plat::LinkProperty::Description, description)) {
        getDebugLog() << "Shortcut::CreateLink: failed to set comment: " << description << std::endl;
        failed = true;
    }
    if (icon.hasFileName() &&
        !plat::setShellLinkProperty(link, plat::LinkProperty::Icon, icon.getFullPath(), iconNumber)) {
        getDebugLog() << "Shortcut::CraeteLink: failed to set icon path: " << icon.getFullPath() << std::endl;
        getDebugLog() << "\twith icon number: " << iconNumber << std::endl;
        failed = true;
    }
    if (failed) return false;
    // A link that could not be written is no link: the caller learns of it.
    if (!plat::saveShellLink(linkFile.getFullPath(), link)) {
        getDebugLog() << "Shortcut::CreateLink: failed to save the link " << linkFile.getFullPath() << " (error "
                      << plat::lastError() << ")" << std::endl;
        return false;
    }
    plat::notifyFolderChanged(location.getFullPath());
    return true;
}

bool RemoveLink(const PathObject& path) {
    for (const auto& folder : protectedLinkFolders()) {
        if (path.compare(folder) == 0) return false;
    }
    const CStdString full = path.getFullPath();
    // The shell's delete takes a folder with everything in it.
    if (full.find_first_of("*?") != std::string::npos || !hasRoot(path) || KeptFolders().keeps(full)) {
        getDebugLog() << "RemoveLink: refusing to remove " << printablePath(full) << std::endl;
        return false;
    }
    plat::setFileAttributes(full, plat::kAttrArchive);
    const std::uint32_t code = plat::shellDelete(full);
    if (code != 0) {
        getDebugLog() << "RemoveLink: SHFileOperation returned error code " << code << " for file " << full
                      << std::endl;
        return false;
    }
    return true;
}

void RemoveEmptyLinkFolders(PathObject folder) {
    folder.setFileName("");
    while (folder.hasFolder()) {
        // A drive root ("C:") or a share root ends the walk.
        CStdString root, rest;
        folder.splitRoot(root, rest);
        if (rest.empty() || rest == "\\" || isShellFolder(folder)) return;
        PathObject pattern;
        pattern.setFolder(folder.getFolder());
        pattern.setFileName("*.*");
        for (FileFinder finder(pattern); finder.hasEntry; finder.next()) {
            if (!finder.isDots()) return;
        }
        PathObject asFolder;
        asFolder.setFolder(folder.getFolder());
        if (!RemoveLink(asFolder)) return;
        folder = folder.getParent();
    }
}
