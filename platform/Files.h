#pragma once
// File-system calls of the machine, on Windows paths. Every call maps the path through
// Paths.h, so nothing outside the machine's drives is touched. Failures set the last
// error (Errors.h) the way Windows would.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

enum FileAttribute : std::uint32_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
    kAttrNormal = 0x80,
    kAttrReparsePoint = 0x400,  // a symbolic link; never followed
};
constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;

// Attributes of a file or folder; kInvalidAttributes (last error 2 or 3) when it is missing.
// They are kept in the machine's store (FileState.h): a new file is "archive", a folder
// "directory", a file with no attribute left "normal".
std::uint32_t getFileAttributes(const std::string& path);
// Sets read-only, hidden, system and archive; the other bits are ignored.
bool setFileAttributes(const std::string& path, std::uint32_t attributes);

// The calls below that write, replace or delete fail with 5 on a read-only file and with
// 32/33 on a file another process has in use (FileState.h: setFileLock).

// Opens a file with a C stdio mode ("rb", "wb", "ab", "r+b"); null with the last error set.
std::FILE* openFile(const std::string& path, const char* mode);
// Reads a whole file.
bool readFile(const std::string& path, std::string& bytes);
// Writes a whole file: to a temporary file in the same folder, checked, then renamed over
// the target, so a failure leaves the old file as it was.
bool writeFileAtomic(const std::string& path, const std::string& bytes);

// The size of a file in bytes; false with the last error 2/3 when it is missing and 5 for a
// folder or a link (never followed).
bool getFileSize(const std::string& path, std::uint64_t& size);

bool deleteFile(const std::string& path);
// Keeps the source's attributes, version entry and last-write time; a failure leaves the
// old target whole.
bool copyFile(const std::string& from, const std::string& to, bool failIfExists);
bool moveFile(const std::string& from, const std::string& to, bool replaceExisting);
bool createDirectory(const std::string& path);
bool removeDirectory(const std::string& path);

// PathIsDirectoryEmpty: true when the folder exists and holds no entry; it stops at the
// first entry, where a listing would read them all.
bool pathIsDirectoryEmpty(const std::string& path);

// Whether the folder holds no folder, told from its link count without reading an entry (a
// link to a folder is no folder here). False where that cannot be told: no such folder, a
// link, or a disk that does not count a folder's subfolders in its links.
bool folderHoldsNoFolder(const std::string& path);

struct FindEntry {
    std::string name;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    std::int64_t writeTime = 0;  // seconds since 1970
};
// Entries of a folder whose names match a pattern with "*" and "?" (ignoring case), in a
// fixed order (by name, ignoring case). "." and ".." come first for a "*" pattern, as on Windows.
std::vector<FindEntry> findFiles(const std::string& pattern);
// The names of the files in a folder that begin with ".~" (our own temporary files, which
// findFiles skips); none when the folder cannot be read.
std::vector<std::string> temporaryFileNames(const std::string& folder);
// Windows wildcard match of a file name, ignoring case ("*.*" matches names without a dot too).
bool matchWildcard(const std::string& pattern, const std::string& name);

// The machine's ANSI code page (CodePage.h), repeated here for path splitters.
std::uint32_t ansiCodePage();
// True when the byte begins a double-byte character in the code page (932, 936, 949, 950);
// never for single-byte code pages.
bool isLeadByte(unsigned char c, std::uint32_t codePage);

}  // namespace plat
