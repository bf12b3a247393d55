#pragma once
// Windows paths of the current machine <-> host paths. Each component is looked up ignoring
// case (exact spelling first); a component that does not exist yet keeps the spelling given.
// Nothing outside the machine's drives is reachable: ".." stops at the drive root and a
// symbolic link is never followed on the way to a path.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AsciiCase.h"

namespace plat {

struct Drive {
    char letter = 'C';
    std::filesystem::path host;  // absolute host folder
    std::string type;            // "fixed", "cdrom", "network", "removable"
    std::string label;
};

std::vector<Drive> drives();
// The current machine's drive table as this process read it: raised whenever it is read again
// (another machine's, or after a drive was added). Where a path leads is the same while this stays.
std::uint64_t drivesVersion();
bool findDrive(char letter, Drive& out);
// Maps a Windows path to the host. False, with the last error set (3 path not found, 123
// invalid name, 53 bad network path), when the path lies outside every drive.
bool toHost(const std::string& winPath, std::filesystem::path& out);
// The Windows path of a host path inside one of the drives; false for anything else.
bool toWindows(const std::filesystem::path& host, std::string& out);

// A Windows path mapped in one go: the host path, the path's Windows spelling on the drive
// (toWindows of the host path; empty when it has none) and the status of the entry (links
// not followed). The file calls need all three for every path they touch.
struct ResolvedPath {
    std::string host;
    std::string key;
    std::filesystem::file_status status;
    // For an entry that is not there: its folder was seen to exist on the way (false when
    // not known, not that it is missing).
    bool folderFound = false;
    // How many bytes of `host` name the folder the path was walked from (its drive's or its
    // share's folder; 0: none). What an entry is deleted or moved through is opened from there.
    std::size_t rootLength = 0;
};
bool resolvePath(const std::string& winPath, ResolvedPath& out);
// The host path and key of an entry of a folder this process has walked to before, without
// touching the disk (the status is left unknown, the entry may not exist, and its name keeps
// the spelling given); null when the folder is not known. For calls that act first and
// fall back to resolvePath when the entry is not there. The result is the calling thread's,
// made in the room its call before left, and stays until its next call.
const ResolvedPath* resolveInKnownFolder(const std::string& winPath);
// unlink(2) of what resolveInKnownFolder gave, by the same thread and before its next call,
// as unlinkResolved does it: the file goes from the folder its path names now, reached
// without a link; 0 or -1 with errno. The folder of a run of deletions is held open and asked
// for again only when its path no longer leads to it, so a folder renamed away between two
// deletions, and another or a link put in its place, is never deleted in: the path's own
// folder is, or the deletion fails (a link on the way). A cache changes what a deletion
// costs, never what it takes.
int unlinkInKnownFolder(const ResolvedPath& entry);

// Deletions and moves never leave the folder they found. The entry's folder is opened name by
// name from the folder its path was walked from, no link followed (a name on the way that is
// a link or no folder fails with ENOTDIR), and the entry is acted on relative to it: a folder
// swapped for a link since the path was resolved is never gone through, and one swapped while
// the call runs leaves it in the folder it opened. The entry itself, a link or not, is what
// goes or moves. 0 or -1 with errno, as the calls they stand for.
int unlinkResolved(const ResolvedPath& entry, int flags);  // unlinkat(2): 0 or AT_REMOVEDIR
int renameResolved(const ResolvedPath& from, const ResolvedPath& to);

// Writes act as deletions do: the folder of a resolved entry opened name by name from the
// folder its path was walked from, no link followed, at the moment of the write, and what the
// write creates, truncates, replaces or renames made relative to it. A folder swapped for a
// link before is never written through (fd() is -1 with errno ENOTDIR, or ENOENT for a folder
// missing); one swapped while the write runs leaves it in the folder opened, inside the
// machine. name() is the entry's name in it, part of the entry's host path: the entry must
// outlive this object.
class EntryFolder {
public:
    explicit EntryFolder(const ResolvedPath& entry);
    ~EntryFolder();
    EntryFolder(const EntryFolder&) = delete;
    EntryFolder& operator=(const EntryFolder&) = delete;
    int fd() const { return fd_; }
    const char* name() const { return name_; }

private:
    int fd_ = -1;
    const char* name_ = "";
};
// The entry and everything in it, links removed and never followed; the entries removed are
// added to `removed`. 0 or -1 with errno (of the first failure; the rest is still tried).
int removeTreeResolved(const ResolvedPath& entry, std::uint64_t& removed);

// The normalised absolute Windows form of a path ("c:/a/./b\\..\\x" -> "c:\\a\\x"); empty on failure.
std::string fullWindowsPath(const std::string& winPath);

// Reads the entries of a host folder (never through a link), a buffer of `bufferBytes` at a
// time, handing each name but "." and ".." with its d_type to `visit` until it returns false.
// False when the folder cannot be read.
bool scanHostFolder(const std::string& host, std::size_t bufferBytes,
                    const std::function<bool(const char* name, unsigned char type)>& visit);

// What differs between the drive table and known folders kept for the current machine and
// the same built afresh from the table (each folder's host path from its drive's and its
// names); empty when they agree.
std::string checkDriveCache();

// The process's current folder, used for relative paths ("C:\\" until set).
std::string currentDirectory();
bool setCurrentDirectory(const std::string& winPath);

}  // namespace plat
