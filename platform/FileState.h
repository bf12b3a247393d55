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
// a loaded program image has: the file can be renamed and the lock goes with it. Fixtures
// and the machine's restart set and clear them (platform/fixtures/FileState.h).
// The lock's error for a path (0: not locked).
std::uint32_t fileLockError(const std::string& path);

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
// The moves and deletions waiting for the next restart, in the order scheduled, as a program
// reads them from the value Windows keeps them in ("PendingFileRenameOperations"), each path in
// its full form.
std::vector<PendingMove> pendingMoves();
// Takes the last pending move from `source` to `target` (empty: the deletion of `source`), both
// as pendingMoves gives them, out of the list, as a program rewriting that value does. False
// with 2 when no such move is pending, 5 for a user who is not an administrator.
bool withdrawDelayedMove(const std::string& source, const std::string& target);

}  // namespace plat
