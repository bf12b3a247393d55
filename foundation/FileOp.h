#pragma once
// File-system operations on PathObject paths: existence, folder creation, versions and
// times, copying with the handling of a target in use, removal of files and folder trees,
// temporary names. Each reports success as bool and logs the reason of a failure to the
// debug log. What cannot be done now is left to the next restart (RebootReplace.h).

#include <cstdint>

#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"
#include "foundation/SortedList.h"

class FileOp {
public:
    // Copy flags.
    static constexpr std::uint32_t kCopyIfVersionDiffers = 1;  // or the target is missing
    static constexpr std::uint32_t kCopyIfTimeDiffers = 2;     // or the target is missing
    static constexpr std::uint32_t kCopySharingAsLock = 4;     // a sharing violation also means "in use"
    static constexpr std::uint32_t kCopyRecheckWhenBusy = 8;   // target in use: copy only if versions or times differ
    // Remove flags.
    static constexpr std::uint32_t kRemoveNotAtReboot = 1;  // what cannot go now is not scheduled
    static constexpr std::uint32_t kRemoveAtReboot = 2;     // do not try now; schedule at once

    // True when the path names a file (or a folder) that exists.
    static bool FileExists(const PathObject& path);
    // True when the path's folder exists (made first with `create`).
    static bool DirExists(const PathObject& path, bool create);
    // Creates every missing folder of the path's folder part.
    static bool MakePath(const PathObject& path);

    // +1 when the first file was written later, -1 earlier, 0 when equal or unreadable.
    static int IsNewerTime(const PathObject& first, const PathObject& second);
    // The version text of the file's resource with "," made ".", or empty.
    static CStdString GetFileVersion(const PathObject& path);
    // Compares the two files' versions field by field: +1, -1 or 0. No version is oldest.
    static int CompareVersions(const PathObject& first, const PathObject& second);

    static bool ShouldCopy(const PathObject& source, const PathObject& target, std::uint32_t flags);
    static bool Copy(const PathObject& source, const PathObject& target, std::uint32_t flags);

    static bool RemoveFile(const PathObject& path, std::uint32_t flags);
    // RemoveFile of a full path as PathObject::getFullPath gives it.
    static bool RemoveFilePath(const CStdString& fullPath, std::uint32_t flags);
    // A file through RemoveFile, a folder (no file name) through deleteDir.
    static bool Remove(const PathObject& path, std::uint32_t flags);

    // Paths whose removal waits for the end of the run (no duplicates, case ignored).
    static SortedList<PathObject>& zombieList();
    static bool IsZombie(const PathObject& path);
    // Removes every path of the zombie list; true when the list is empty afterwards.
    static bool RemoveZombieFiles(bool unused);

    // Schedules moving the source over the target at the next restart, or deleting the
    // source when target is null. False when nothing could be scheduled.
    static bool replaceOnReboot(const CStdString& source, const char* target);
    // Installs a copy of the source as the target at the next restart.
    static bool CopyOnReboot(const PathObject& source, const PathObject& target, std::uint32_t flags);
};

// Removes an empty folder now, or schedules it for the next restart.
bool deleteDir(const PathObject& folder);
// Removes the folder when every entry counts as gone (removed sub-folders with `recurse`,
// zombie-list entries); true when it was removed. Refuses what WipeOutDirectory refuses.
bool RemoveEmptyDir(const PathObject& folder, bool recurse);
// Removes the folder with everything in it. Refuses the folders KeptFolders keeps (one log
// line); symbolic links are removed, never followed.
bool WipeOutDirectory(const PathObject& folder);

// A new empty file "tmpXXXX.tmp" in the path's folder; an empty path on failure.
PathObject get_temp_name(const PathObject& folder);
// The same in the temporary folder.
PathObject getTempFilePath();
