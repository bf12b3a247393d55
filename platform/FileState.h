#pragma once
// What the machine keeps about files besides their bytes: attributes (root ignores Linux
// permissions, so read-only is enforced by this layer), simulated "in use" locks, version
// entries for files that are not PE images, last-write times, temporary names, short names
// and the moves and deletions waiting for the next restart.
//
// Entries are keyed by the file's Windows path as the drive spells it and follow the file
// through the calls of Files.h (copy, move, delete).

#include <cstdint>
#include <map>
#include <string>
#include <vector>


namespace plat {

// --- In-use locks -------------------------------------------------------------------------
// A locked path cannot be written, replaced or deleted: the call fails with the lock's
// error, 32 (sharing violation) or 33 (lock violation). A lock that allows renaming is what
// a loaded program image has: the file can be renamed and the lock goes with it.
struct FileLock {
    std::string path;
    std::uint32_t error = 33;
    bool allowRename = true;
};
bool setFileLock(const std::string& path, std::uint32_t error, bool allowRename = true);
bool clearFileLock(const std::string& path);
// Every process has ended (a restart): no file is in use any more.
void clearAllFileLocks();
// The lock's error for a path (0: not locked).
std::uint32_t fileLockError(const std::string& path);
std::vector<FileLock> fileLocks();

// --- Versions -----------------------------------------------------------------------------
struct VersionInfo {
    bool hasFixed = false;
    std::uint16_t fileVersion[4] = {0, 0, 0, 0};     // from VS_FIXEDFILEINFO
    std::uint16_t productVersion[4] = {0, 0, 0, 0};
    // "\VarFileInfo\Translation": (language, code page) pairs.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
    // "\StringFileInfo\<8 hex digits>\<name>": table name in lower case -> name -> value (ANSI).
    std::map<std::string, std::map<std::string, std::string>> strings;

    // A value of a string table ("040904b0", "FileVersion"), names compared ignoring case;
    // false when there is none.
    bool queryString(const std::string& table, const std::string& name, std::string& value) const;
};
// The version resource of a file: the store's entry when a fixture set one, else the PE
// image's VS_VERSIONINFO. False with the last error 2/3 (missing) or 1813 (no resource).
bool getFileVersionInfo(const std::string& path, VersionInfo& out);
// Parses the version resource of PE image bytes; false when there is none.
bool parsePeVersionInfo(const std::string& image, VersionInfo& out);
// Gives a file a version resource with one string table (language, code page) holding
// "FileVersion" = version text as given ("5, 1, 2600, 0"), and fixed numbers taken from it.
bool setFileVersionEntry(const std::string& path, const std::string& version, std::uint16_t language = 0x0409,
                         std::uint16_t codePage = 0x04B0);

// --- Times --------------------------------------------------------------------------------
// Last-write time as a Windows FILETIME value (100 ns units since 1601-01-01 UTC). Reading
// needs no access to the file's data, so a locked file has a time too.
bool getFileWriteTime(const std::string& path, std::int64_t& fileTime);
bool setFileWriteTime(const std::string& path, std::int64_t fileTime);

// --- Names --------------------------------------------------------------------------------
// GetTempFileName: creates an empty file "<prefix up to 3 chars><hex>.tmp" in the folder
// and returns its path; unique 0 picks the first free number. A unique number other than 0
// only makes the name, as on Windows. False with the last error (267 when the folder does
// not exist, 80 when every number is taken).
bool getTempFileName(const std::string& folder, const std::string& prefix, std::uint32_t unique, std::string& out);
// GetShortPathName: the drives keep no 8.3 names, so the short form is the path itself,
// as on a volume without short names. False with the last error 2/3 when it does not exist.
bool getShortPathName(const std::string& path, std::string& out);

// --- Delayed moves (replace or delete at restart) -----------------------------------------
struct PendingMove {
    std::string source;
    std::string target;  // empty: delete the source
    bool replaceExisting = true;
};
// MoveFileEx with "delay until reboot". Fails with 120 on the 9x family (which has no such
// call) and with 5 for a user who is not an administrator.
bool moveFileDelayed(const std::string& source, const std::string& target, bool replaceExisting = true);
std::vector<PendingMove> pendingMoves();
// Takes every pending move, in the order scheduled, and forgets them.
std::vector<PendingMove> takePendingMoves();

// --- Hooks of the file calls (Files.cpp) ----------------------------------------------------
namespace filestate {
// The key of a path: its Windows spelling on the drive; false when it lies on no drive.
bool key(const std::string& path, std::string& out);
// Stored attribute bits (read-only, hidden, system, archive); false when none are stored.
bool storedAttributes(const std::string& key, std::uint32_t& out);
// The stored attributes of the entries directly in a folder (key ending in "\"), by their
// lower-cased names: one query for a whole listing.
std::map<std::string, std::uint32_t> storedAttributesIn(const std::string& folderKey);
bool storeAttributes(const std::string& key, std::uint32_t attributes);
struct Lock {
    std::uint32_t error = 0;
    bool allowRename = true;
};
Lock lockOf(const std::string& key);
// Everything a deletion asks about a key, in one look: the stored attributes, the lock, and
// whether forget() would find anything to remove.
struct Stored {
    bool hasAttributes = false;
    std::uint32_t attributes = 0;
    Lock lock;
    bool forgettable = true;
};
Stored storedOf(const std::string& key);
// A lock on the key or on anything below it (a folder that holds an open file).
bool lockedBelow(const std::string& key);
// The file's bytes changed: a version entry no longer describes it.
void contentChanged(const std::string& key);
// The file or folder is gone (attributes, version entry).
void forget(const std::string& key);
// A file was copied: the target takes the source's attributes and version entry.
void copied(const std::string& fromKey, const std::string& toKey);
// A file or folder was renamed: its entries (and those below it, and renamable locks) follow it.
void moved(const std::string& fromKey, const std::string& toKey);
}  // namespace filestate

}  // namespace plat
