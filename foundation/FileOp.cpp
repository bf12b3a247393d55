/*
 * Tests, creates, copies and deletes files and folders, and leaves to the next restart what cannot
 * be done while a file is in use. Copies pass ShouldCopy first and then fall back step by step
 * from a plain copy to replaceOnReboot; a delete that fails can end there too. The folder walks
 * treat paths in the shared zombieList() as gone already, so a folder holding only those can be
 * removed as well. Errors travel through the platform's last error code, which a later platform
 * call may overwrite, so it is read or saved before going on.
 */
#include "foundation/FileOp.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/KeptFolders.h"
#include "foundation/RebootReplace.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

// Makes `path` the current folder, failing as Windows does: 2/3 when it is missing, 267
// when it is not a folder.
bool switchToFolder(const CStdString& path) {
    const std::uint32_t attributes = plat::getFileAttributes(path);
    if (attributes == plat::kInvalidAttributes) return false;
    // A link to a folder is refused like a file. No call has failed at this point, so the code is
    // set by hand; MakePath reads it and stops instead of trying to create the folder.
    if (!(attributes & plat::kAttrDirectory) || (attributes & plat::kAttrReparsePoint)) {
        plat::setLastError(plat::kErrorDirectoryInvalid);
        return false;
    }
    return plat::setCurrentDirectory(path);
}

PathObject folderPath(const CStdString& folder) {
    PathObject p;
    p.setFolder(folder);
    return p;
}

// A folder entry of a listing as a folder-only path.
PathObject entryAsFolder(const FileFinder& finder) { return folderPath(finder.getPath().getFullPath()); }

// Links to folders do not count, so the walks never enter them and handle them as files.
bool isSubFolder(const FindRecord& record) {
    return (record.attributes & plat::kAttrDirectory) && !(record.attributes & plat::kAttrReparsePoint);
}

// A temporary name in the target's folder, its empty file removed so a copy can take it.
// Empty when no name could be made (logged).
PathObject freeTempName(const PathObject& target) {
    PathObject temp = get_temp_name(target);
    if (temp.hasFileName()) plat::deleteFile(temp.getFullPath());
    return temp;
}

bool sourceExists(const char* operation, const PathObject& source) {
    if (FileOp::FileExists(source)) return true;
    getDebugLog() << operation << ": source file " << source.getFullPath() << " does not exist" << std::endl;
    return false;
}

// Compares field by field as numbers, not as text: for "1.10" and "1.9" the first fields are equal
// and 10 > 9 gives 1. When all shared fields are equal the longer text wins, so "1.2" against
// "1.2.0" gives -1. Two empty texts are equal.
int compareVersionTexts(const CStdString& first, const CStdString& second) {
    StringTokenizer a(first, '.', 0);
    StringTokenizer b(second, '.', 0);
    CStdString fieldA, fieldB;
    while (true) {
        const bool hasA = a.nextToken(fieldA);
        const bool hasB = b.nextToken(fieldB);
        if (hasA && !hasB) return 1;
        if (!hasA) return hasB ? -1 : 0;
        const int x = std::atoi(fieldA.c_str());
        const int y = std::atoi(fieldB.c_str());
        if (x > y) return 1;
        if (x < y) return -1;
    }
}

}  // namespace

bool FileOp::FileExists(const PathObject& path) {
    if (!path.hasFileName()) return false;
    // Whatever has attributes counts, so a folder of that name is reported as existing too.
    return plat::getFileAttributes(path.getFullPath()) != plat::kInvalidAttributes;
}

bool FileOp::DirExists(const PathObject& path, bool create) {
    if (!path.hasFolder()) return false;
    if (create && !MakePath(path)) return false;
    const std::uint32_t attributes = plat::getFileAttributes(path.getFolder());
    return attributes != plat::kInvalidAttributes && (attributes & plat::kAttrDirectory);
}

// Walks from the root downwards, making each level the current folder to prove that it exists and
// creating those that are missing. Levels created before a failure stay.
bool FileOp::MakePath(const PathObject& path) {
    const CStdString remembered = plat::currentDirectory();
    CStdString text = path.getFolder();
    CStdString root;
    bool rootFound = true;
    if (!text.empty() && text[0] == '\\') {
        // In "\\server\share\dir" the search from index 2 finds the backslash after "server", so
        // the root is "\\server\" and "share\" is the first level walked.
        const std::size_t next = text.find('\\', 2);
        if (next == std::string::npos) {
            rootFound = false;
        } else {
            root = text.substr(0, next + 1);
        }
    } else if (text.size() >= 2 && text[1] == ':') {
        root = text.substr(0, text.size() >= 3 && text[2] == '\\' ? 3 : 2);
    } else {
        // A folder without a root is taken from the current folder once, so the walk does
        // not depend on the folder changes it makes itself.
        const std::string full = plat::fullWindowsPath(text.empty() ? std::string(".") : std::string(text));
        text = full;
        root = text.substr(0, 3);
    }
    CStdString rest = text.substr(root.size());
    CStdString accumulated = root;
    bool ok = rootFound;
    while (!rest.empty()) {
        // The first round sees everything below the root, so a comma anywhere in it stops the call
        // before a folder is created.
        if (rest.find(',') != std::string::npos) {
            getDebugLog() << "FileOp::MakePath: Invalid MakePath request with either comma(,) or a prefixed period(.) in path"
                          << std::endl;
            ok = false;
            break;
        }
        const std::size_t cut = rest.find('\\');
        // The backslash goes along with its level: "C:\a\b" is tried as "C:\a\" and then as
        // "C:\a\b".
        const std::size_t take = cut == std::string::npos ? rest.size() : cut + 1;
        accumulated += rest.substr(0, take);
        rest = rest.substr(take);
        if (switchToFolder(accumulated)) continue;
        const std::uint32_t code = plat::lastError();
        // Only a missing level may be created. Other codes, such as the one for a file in the way,
        // end the walk.
        if (code != plat::kErrorPathNotFound && code != plat::kErrorFileNotFound) {
            getDebugLog() << "FileOp::MakePath: could not switch to directory " << accumulated
                          << " (Error code: " << code << ")" << std::endl;
            ok = false;
            break;
        }
        if (!plat::createDirectory(accumulated)) {
            getDebugLog() << "FileOp::MakePath: tried to create directory " << accumulated
                          << " but failed.  (Error code: " << plat::lastError() << ")" << std::endl;
            ok = false;
            break;
        }
    }
    // The breaks above land here too, so the caller's current folder is restored after a failed
    // walk as well.
    plat::setCurrentDirectory(remembered);
    return ok;
}

// The result 0 stands for equal times and also for a time that could not be read, so ShouldCopy
// sees no difference in either case.
int FileOp::IsNewerTime(const PathObject& first, const PathObject& second) {
    std::int64_t a = 0, b = 0;
    if (!plat::getFileWriteTime(first.getFullPath(), a)) {
        getDebugLog() << "FileOp::IsNewerTime: could not get file time for " << first.getFullPath() << std::endl;
        return 0;
    }
    if (!plat::getFileWriteTime(second.getFullPath(), b)) {
        getDebugLog() << "FileOp::IsNewerTime: could not get file time for " << second.getFullPath() << std::endl;
        return 0;
    }
    return a > b ? 1 : (a < b ? -1 : 0);
}

CStdString FileOp::GetFileVersion(const PathObject& path) {
    if (!path.hasFileName()) return {};
    plat::VersionInfo info;
    if (!plat::getFileVersionInfo(path.getFullPath(), info) || info.translations.empty()) return {};
    char table[16];
    // The string table is named by language and code page as eight hex digits: 0x0409 and 0x04b0
    // give "040904b0". Only the first translation is asked.
    std::snprintf(table, sizeof table, "%08lx",
                  (static_cast<unsigned long>(info.translations[0].first) << 16) | info.translations[0].second);
    std::string text;
    if (!info.queryString(table, "FileVersion", text)) return {};
    CStdString version = text;
    // Some files write "5, 1, 2, 0"; with dots compareVersionTexts can split it, and atoi skips
    // the blanks that remain.
    version.Replace(",", ".");
    return version;
}

int FileOp::CompareVersions(const PathObject& first, const PathObject& second) {
    return compareVersionTexts(GetFileVersion(first), GetFileVersion(second));
}

// Without a compare flag the copy is always wanted. With one, the tests ask for a difference and
// not for a newer source, so an older source replaces a newer target; with both flags either
// difference is enough. Two files without version information count as the same version.
bool FileOp::ShouldCopy(const PathObject& source, const PathObject& target, std::uint32_t flags) {
    if (!(flags & (kCopyIfVersionDiffers | kCopyIfTimeDiffers))) return true;
    if (!FileExists(target)) return true;
    if ((flags & kCopyIfVersionDiffers) && CompareVersions(source, target) != 0) return true;
    if ((flags & kCopyIfTimeDiffers) && IsNewerTime(source, target) != 0) return true;
    return false;
}

// Tries a plain copy, then moves a busy target aside and copies again, and at last stores the new
// file under a temporary name to replace the target at the restart. True also covers a copy that
// was not needed and one that waits for the restart, so it does not prove that the target is new
// already.
bool FileOp::Copy(const PathObject& source, const PathObject& target, std::uint32_t flags) {
    // Without this a missing source could pass the version and time tests as "equal".
    if (!sourceExists("FileOp::Copy", source)) return false;
    if (!ShouldCopy(source, target, flags)) return true;
    const CStdString from = source.getFullPath();
    const CStdString to = target.getFullPath();
    if (plat::copyFile(from, to, false)) return true;

    const std::uint32_t code = plat::lastError();
    // A lock violation always means "in use"; a sharing violation does so only when the caller
    // asks for it, and otherwise ends the copy as a plain failure.
    const bool inUse = code == plat::kErrorLockViolation ||
                       (code == plat::kErrorSharingViolation && (flags & kCopySharingAsLock));
    if (!inUse) {
        getDebugLog() << "FileOp::Copy: CopyFile failed with code " << code << std::endl;
        return false;
    }
    // Both compare flags are passed whatever the caller's own were: a busy target that already
    // matches the source needs neither a rename nor a restart.
    if ((flags & kCopyRecheckWhenBusy) && !ShouldCopy(source, target, kCopyIfVersionDiffers | kCopyIfTimeDiffers))
        return true;

    getDebugLog() << "FileOp::Copy: destination file " << to << " is in use.  Trying to rename it..." << std::endl;
    PathObject temp = freeTempName(target);
    if (!temp.hasFileName()) return false;

    // Windows often lets a loaded file be renamed though not overwritten, and the temporary name
    // lies in the same folder, so no data has to move.
    if (plat::moveFile(to, temp.getFullPath(), false)) {
        if (plat::copyFile(from, to, false)) {
            // The old file may still be in use; RemoveFile then leaves it to the restart. Its
            // result does not matter here, as the new file is in place.
            RemoveFile(temp, 0);
            return true;
        }
        getDebugLog() << "FileOp::Copy: second CopyFile try failed with code " << plat::lastError() << std::endl;
        // The target must not be lost: the old file goes back to its name.
        if (!plat::moveFile(temp.getFullPath(), to, true)) {
            getDebugLog() << "FileOp::Copy: could not put " << to << " back from " << temp.getFullPath()
                          << " (Error code: " << plat::lastError() << ")" << std::endl;
            temp = freeTempName(target);  // keep the old file where it is
            if (!temp.hasFileName()) return false;
        }
    }

    getDebugLog() << "FileOp::Copy: that sucker just won't budge.  Replacing " << to << " with "
                  << temp.getFullPath() << " after reboot." << std::endl;
    // The temporary name is free again on each way here: the rename failed, the old file went
    // back, or a new name was made. So this copy does not overwrite the only old file.
    if (!plat::copyFile(from, temp.getFullPath(), false)) {
        getDebugLog() << "FileOp::Copy: third CopyFile try failed with code " << plat::lastError() << std::endl;
        return false;
    }
    if (!replaceOnReboot(temp.getFullPath(), to.c_str())) {
        // Without a registered replacement nothing would ever pick up the temporary copy, so it is
        // deleted.
        plat::deleteFile(temp.getFullPath());
        return false;
    }
    getDebugLog() << "! Reboot Required: To replace locked file. Inside FileOp::Copy." << std::endl;
    setRebootRequired(true);
    return true;
}

// Leaves the target alone even when it is free now: the new file waits beside it under a temporary
// name until the restart.
bool FileOp::CopyOnReboot(const PathObject& source, const PathObject& target, std::uint32_t flags) {
    if (!sourceExists("FileOp::CopyOnReboot", source)) return false;
    if (!ShouldCopy(source, target, flags)) return true;
    const PathObject temp = freeTempName(target);
    if (!temp.hasFileName()) return false;
    if (!plat::copyFile(source.getFullPath(), temp.getFullPath(), false)) {
        getDebugLog() << "FileOp::CopyOnReboot: failed to copy file " << source.getFullPath()
                      << " to temp; error:" << plat::lastError() << std::endl;
        return false;
    }
    if (replaceOnReboot(temp.getFullPath(), target.getFullPath().c_str())) return true;
    plat::deleteFile(temp.getFullPath());
    return false;
}

bool FileOp::RemoveFile(const PathObject& path, std::uint32_t flags) {
    return RemoveFilePath(path.getFullPath(), flags);
}

bool FileOp::RemoveFilePath(const CStdString& full, std::uint32_t flags) {
    const bool now = !(flags & kRemoveAtReboot);
    // Most files simply go: their attributes are read only when the first try fails (a removal
    // of a large product pays one call a file, not three).
    if (now && plat::deleteFile(full)) return true;
    // Saved before the attribute calls can overwrite it. With kRemoveAtReboot no delete has run
    // and the code means nothing, but then it is not used either.
    std::uint32_t code = plat::lastError();
    const std::uint32_t attributes = plat::getFileAttributes(full);
    // The read-only bit is cleared for a removal at the restart too, though the delete is repeated
    // only when it was wanted now.
    if (attributes != plat::kInvalidAttributes && (attributes & plat::kAttrReadOnly)) {
        plat::setFileAttributes(full, attributes & ~static_cast<std::uint32_t>(plat::kAttrReadOnly));
        if (now) {
            if (plat::deleteFile(full)) return true;
            code = plat::lastError();
        }
    }
    // A file that is missing is not registered for the restart, since there is nothing left to
    // delete.
    if (now && ((flags & kRemoveNotAtReboot) || code == plat::kErrorFileNotFound || code == plat::kErrorPathNotFound)) {
        plat::setLastError(code);  // the delete's, for the caller's line
        return false;
    }
    // No target name means deletion. True from here says that the removal was put off, not that
    // the file is gone.
    return replaceOnReboot(full, nullptr);
}

bool FileOp::Remove(const PathObject& path, std::uint32_t flags) {
    if (path.hasFileName()) return RemoveFile(path, flags);
    if (path.hasFolder()) return deleteDir(path);
    getDebugLog() << "FileOp::Remove: nothin' from nothin' leaves nothin'!" << std::endl;
    return false;
}

// Every caller gets the same list, built on first use; a change through the reference is seen by
// the folder walks and by IsZombie.
SortedList<PathObject>& FileOp::zombieList() {
    static SortedList<PathObject> list(SortedList<PathObject>::kRejectDuplicates);
    return list;
}

bool FileOp::IsZombie(const PathObject& path) { return zombieList().contains(path); }

bool FileOp::RemoveZombieFiles(bool /*unused*/) {
    // The loop runs over a copy and the shared list is emptied first, so the last line sees only
    // what was added during this run: an empty list means that nothing is waiting any more.
    SortedList<PathObject> copy = zombieList();
    zombieList().clear();
    getDebugLog() << "FileOp::RemoveZombieFiles: deleting files and directories..." << std::endl;
    for (const auto& path : copy) Remove(path, 0);
    getDebugLog() << "FileOp::RemoveZombieFiles: done." << std::endl;
    return zombieList().empty();
}

// Returns true whatever happens: a folder that cannot be removed now, for instance because it is
// not empty, is handed to replaceOnReboot.
bool deleteDir(const PathObject& folder) {
    const CStdString path = folder.getFolder();
    // A folder that is gone already (its parent too: 3) needs no restart.
    if (!plat::removeDirectory(path) && plat::lastError() != plat::kErrorFileNotFound &&
        plat::lastError() != plat::kErrorPathNotFound)
        FileOp::replaceOnReboot(path + "\\", nullptr);
    return true;
}

namespace {

// A file or folder this process could not delete yet lies in the folder or below it.
bool zombieBelow(const PathObject& folder) {
    // The closing backslash keeps neighbours out: for "C:\App" the path "C:\App2\x.dll" does not
    // match "C:\App\". A path shorter than the prefix is compared whole and cannot match.
    const std::string prefix = folder.getFolder() + "\\";
    for (const auto& zombie : FileOp::zombieList()) {
        const std::string path = zombie.getFullPath();
        if (plat::equalsNoCaseAscii(std::string_view(path).substr(0, prefix.size()), prefix)) return true;
    }
    return false;
}

bool removeEmptyTree(const PathObject& folder, bool recurse) {
    // A folder that holds anything but what is waiting for deletion stays; that is known
    // without listing it (a parent such as "Program Files" can hold thousands of entries).
    const std::uint32_t attributes = plat::getFileAttributes(folder.getFolder());
    if (attributes == plat::kInvalidAttributes &&
        (plat::lastError() == plat::kErrorFileNotFound || plat::lastError() == plat::kErrorPathNotFound))
        return true;  // gone already, as a removal of it would find
    // Without subfolders there is nothing to go into, and the first entries tell as much as
    // all of them: a folder that the components share is not listed at each one's end.
    if (recurse && plat::folderHoldsNoFolder(folder.getFolder())) recurse = false;
    // This shortcut applies only when the content is sure to keep the folder. With recurse, empty
    // subfolders could still go, and with a zombie below, the content may be nothing but entries
    // that wait for deletion; both cases need the listing.
    if (!recurse && !zombieBelow(folder) && attributes != plat::kInvalidAttributes &&
        (attributes & plat::kAttrDirectory) && !(attributes & plat::kAttrReparsePoint) &&
        !plat::pathIsDirectoryEmpty(folder.getFolder()))
        return false;
    PathObject pattern = folder;
    pattern.setFileName("*.*");
    // The loop goes on after the first entry that stays, so that with recurse the empty subfolders
    // behind it are still removed.
    bool allGone = true;
    for (FileFinder finder(pattern); finder.hasEntry; finder.next()) {
        if (finder.isDots()) continue;
        bool gone;
        if (isSubFolder(finder.findData)) {
            const PathObject sub = entryAsFolder(finder);
            // Without recurse even an empty subfolder keeps its parent, unless it is waiting for
            // deletion itself.
            gone = recurse ? removeEmptyTree(sub, true) : FileOp::IsZombie(sub);
        } else {
            gone = FileOp::IsZombie(finder.getPath());
        }
        if (!gone) allGone = false;
    }
    if (!allGone) return false;
    // Waiting entries may still lie in the folder; deleteDir then puts the folder off as well,
    // after its contents. The true below lets the parent count it as gone.
    FileOp::Remove(folder, 0);
    return true;
}

void wipeTree(const PathObject& folder) {
    // Needed for the folder the caller names; below it isSubFolder already keeps links out of the
    // recursion.
    const std::uint32_t attributes = plat::getFileAttributes(folder.getFolder());
    if (attributes != plat::kInvalidAttributes && (attributes & plat::kAttrReparsePoint)) {
        // A link to a folder: the link goes, what it points to stays.
        plat::deleteFile(folder.getFolder());
        return;
    }
    PathObject pattern = folder;
    pattern.setFileName("*.*");
    for (FileFinder finder(pattern); finder.hasEntry; finder.next()) {
        if (finder.isDots()) continue;
        if (isSubFolder(finder.findData)) {
            wipeTree(entryAsFolder(finder));
        } else {
            FileOp::Remove(finder.getPath(), 0);
        }
    }
    // The folder comes last because only an empty one can be removed. If a file in it had to wait
    // for the restart, deleteDir makes the folder wait too.
    FileOp::Remove(folder, 0);
}

// The refusals both folder walks share; false (logged) when the folder may not be walked.
bool acceptFolder(const char* operation, const char* verb, const PathObject& folder) {
    // With a file name in the path the walks would use just its folder part and so delete the
    // file's neighbours.
    if (!folder.hasFolder() || folder.hasFileName()) {
        getDebugLog() << operation << ": the parameter must be a directory!  Passed: " << folder.getFullPath()
                      << std::endl;
        return false;
    }
    // Asked once, for the folder where the walk starts; the recursion does not come back here for
    // subfolders.
    if (const KeptFolders::Reason reason = KeptFolders().reasonFor(folder.getFolder())) {
        getDebugLog() << operation << ": refusing to " << verb << " " << printablePath(folder.getFullPath()) << " ("
                      << KeptFolders::explain(reason) << ")" << std::endl;
        return false;
    }
    return true;
}

}  // namespace

// False means either that the folder was refused or that something in it has to stay; only the
// refusal is logged here.
bool RemoveEmptyDir(const PathObject& folder, bool recurse) {
    return acceptFolder("RemoveEmptyDir", "remove", folder) && removeEmptyTree(folder, recurse);
}

bool WipeOutDirectory(const PathObject& folder) {
    if (!acceptFolder("WipeOutDirectory", "wipe", folder)) return false;
    wipeTree(folder);
    // True says that the walk ran; single files or folders may still wait for the restart.
    return true;
}

// Only the folder part of the argument is used, so a target file can be passed as it is to get a
// name beside it. On failure the result has no file name, which is what callers test.
PathObject get_temp_name(const PathObject& folder) {
    std::string name;
    if (!plat::getTempFileName(folder.getFolder(), "tmp", 0, name)) {
        getDebugLog() << "get_temp_name: GetTempFileName in directory " << folder.getFolder() << " failed with code "
                      << plat::lastError() << std::endl;
        return PathObject();
    }
    return PathObject(CStdString(name));
}

PathObject getTempFilePath() { return get_temp_name(SystemPath(SystemPath::kTemp)); }
