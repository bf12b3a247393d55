#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string_view>

#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/KillPoint.h"
#include "platform/Paths.h"
#include "platform/WorkMeter.h"
#include "platform/fixtures/FileState.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

std::uint32_t errnoToWin(int e) {
    switch (e) {
        case ENOENT: return kErrorFileNotFound;
        case ENOTDIR: return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return kErrorAccessDenied;
        case EEXIST: return kErrorAlreadyExists;
        case ENOSPC: return kErrorDiskFull;
        case ENOTEMPTY: return kErrorDirNotEmpty;
        case ENAMETOOLONG: return kErrorInvalidName;
        default: return kErrorWriteFault;
    }
}

bool failErrno(const std::error_code& ec) { return fail(errnoToWin(ec.value())); }

// Missing file: 2 when its folder exists, else 3.
std::uint32_t missingError(const ResolvedPath& path) {
    std::error_code ec;
    return path.folderFound || fs::is_directory(fs::path(path.host).parent_path(), ec) ? kErrorFileNotFound
                                                                                       : kErrorPathNotFound;
}

// "*" and "?" ignoring case. One pass with a single way back: on a mismatch after a "*",
// that star takes one more character and the match resumes behind it. An earlier star never
// needs to take more, since a later star can absorb the same text; so the cost stays within
// the product of the two lengths, however many stars the mask holds.
bool wildMatch(std::string_view p, std::string_view n) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t pi = 0, ni = 0;
    std::size_t afterStar = kNone, resumeAt = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            afterStar = ++pi;
            resumeAt = ni;
        } else if (pi < p.size() && (p[pi] == '?' || lowerAscii(p[pi]) == lowerAscii(n[ni]))) {
            ++pi;
            ++ni;
        } else if (afterStar != kNone) {
            pi = afterStar;
            ni = ++resumeAt;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace

bool isLeadByte(unsigned char c, std::uint32_t codePage) {
    switch (codePage) {
        case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        case 936:
        case 949:
        case 950: return c >= 0x81 && c <= 0xFE;
        default: return false;
    }
}

bool matchWildcard(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*") return true;
    // Names and masks end at a NUL, as the C strings of the system calls do.
    const std::string_view mask(pattern.c_str()), text(name.c_str());
    if (wildMatch(mask, text)) return true;
    // "name.*" also matches "name" without an extension.
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && text.find('.') == std::string_view::npos)
        return wildMatch(mask.substr(0, mask.size() - 2), text);
    return false;
}

namespace {

constexpr std::uint32_t kStoredAttributeBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

// Attributes of an existing entry: the stored bits, else the defaults of a new entry.
std::uint32_t attributesFrom(const std::uint32_t* stored, const fs::file_status& st) {
    const bool link = fs::is_symlink(st);
    const std::uint32_t kind = link ? std::uint32_t{kAttrReparsePoint} : (fs::is_directory(st) ? std::uint32_t{kAttrDirectory} : 0u);
    if (stored) {
        const std::uint32_t bits = *stored | kind;
        return bits ? bits : kAttrNormal;
    }
    return fs::is_directory(st) ? kAttrDirectory : (kAttrArchive | kind);
}

std::uint32_t attributesOf(const std::string& key, const fs::file_status& st) {
    std::uint32_t stored = 0;
    const bool has = !key.empty() && filestate::storedAttributes(key, stored);
    return attributesFrom(has ? &stored : nullptr, st);
}

// What keeps an existing entry from being written, replaced or deleted: read-only (5) or
// a lock (32/33). 0 when nothing does.
std::uint32_t writeBlocker(const std::string& key, const fs::file_status& st) {
    if (attributesOf(key, st) & kAttrReadOnly) return kErrorAccessDenied;
    return filestate::lockOf(key).error;
}

struct Target : ResolvedPath {
    bool exists() const { return fs::exists(status); }
};

bool resolve(const std::string& path, Target& out) { return resolvePath(path, out); }

bool isWriteMode(const char* mode) {
    for (const char* m = mode; m && *m; ++m) {
        if (*m == 'w' || *m == 'a' || *m == '+') return true;
    }
    return false;
}

// Whether a C stdio mode creates its file or fails ("wbx": never someone else's file).
bool isExclusiveMode(const char* mode) { return mode[0] == 'w' && std::strchr(mode, 'x') != nullptr; }

// open(2) flags of a C stdio mode that writes ("wb", "wbx", "ab", "r+b", ...), as fopen takes it.
int writeFlags(const char* mode) {
    const bool both = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'w': return (both ? O_RDWR : O_WRONLY) | O_CREAT | (isExclusiveMode(mode) ? O_EXCL : O_TRUNC);
        case 'a': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default: return O_RDWR;
    }
}

// What a write does when its folder cannot be opened name by name (EntryFolder): a link or
// no folder on the way, or one missing, is a path not found.
bool failFolder(int error) {
    return fail(error == ENOENT || error == ENOTDIR ? kErrorPathNotFound : errnoToWin(error));
}

// A new temporary file beside `name` in the open folder, ".~name.XXXXXX" (our own temporary
// files, which listings skip), open for writing; its name in `temp`. -1 with errno.
int makeTemporary(int folder, const char* name, std::string& temp) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp.assign(".~").append(name).append(1, '.');
        for (int i = 0; i < 6; ++i) temp += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = ::openat(folder, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Copies a host file's bytes, mode and last-write time (Windows keeps it on a copy) into an
// open empty file; 0 or the errno. Written through the open descriptor: reopening the new file
// truncated makes the file system flush it to disk on close, which costs more than the copy.
int copyInto(const std::string& from, int out) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return errno;
    struct stat st {};
    int error = ::fstat(in, &st) != 0 ? errno : 0;
    if (!error) {
        WorkMeter& meter = threadWorkMeter();
        meter.bytesRead += static_cast<std::uint64_t>(st.st_size);
        meter.bytesWritten += static_cast<std::uint64_t>(st.st_size);
    }
    for (off_t left = st.st_size; !error && left > 0;) {
        const ssize_t done = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
        if (done > 0) {
            left -= done;
        } else if (done == 0) {
            break;  // the file got shorter meanwhile
        } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            char buffer[65536];
            for (ssize_t got; !error && (got = ::read(in, buffer, sizeof buffer)) != 0;) {
                if (got < 0) {
                    if (errno != EINTR) error = errno;
                    continue;
                }
                for (ssize_t at = 0; !error && at < got;) {
                    const ssize_t put = ::write(out, buffer + at, static_cast<std::size_t>(got - at));
                    if (put >= 0) at += put;
                    else if (errno != EINTR) error = errno;
                }
            }
            break;
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    if (!error && ::fchmod(out, st.st_mode & 07777) != 0) error = errno;
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (!error && ::futimens(out, times) != 0) error = errno;
    ::close(in);
    return error;
}

}  // namespace

std::uint32_t getFileAttributes(const std::string& path) {
    Target t;
    if (!resolve(path, t)) return kInvalidAttributes;
    if (!t.exists()) {
        setLastError(missingError(t));
        return kInvalidAttributes;
    }
    return attributesOf(t.key, t.status);
}

bool setFileAttributes(const std::string& path, std::uint32_t attributes) {
    Target t;
    if (!resolve(path, t)) return false;
    if (!t.exists()) return fail(missingError(t));
    if (t.key.empty()) return fail(kErrorAccessDenied);
    return filestate::storeAttributes(t.key, attributes & kStoredAttributeBits) ? true : fail(kErrorWriteFault);
}

std::FILE* openFile(const std::string& path, const char* mode) {
    Target t;
    if (!resolve(path, t)) return nullptr;
    const bool writing = isWriteMode(mode);
    const bool existed = t.exists();
    if (writing && existed && isExclusiveMode(mode)) {
        setLastError(kErrorAlreadyExists);
        return nullptr;
    }
    if (fs::is_symlink(t.status)) {
        setLastError(kErrorAccessDenied);  // never opened through: it may point off the drives
        return nullptr;
    }
    if (writing && existed) {
        if (fs::is_directory(t.status)) {
            setLastError(kErrorAccessDenied);
            return nullptr;
        }
        if (std::uint32_t blocked = writeBlocker(t.key, t.status)) {
            setLastError(blocked);
            return nullptr;
        }
    }
    std::FILE* f = nullptr;
    if (writing) {
        killPoint("file-write");
        const EntryFolder folder(t);
        if (folder.fd() < 0) {
            failFolder(errno);
            return nullptr;
        }
        // A link put in the entry's place meanwhile is refused as one found there.
        const int fd = ::openat(folder.fd(), folder.name(), writeFlags(mode) | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            setLastError(errno == ENOENT ? missingError(t) : errnoToWin(errno == ELOOP ? EACCES : errno));
            return nullptr;
        }
        f = ::fdopen(fd, mode);
        if (!f) {
            setLastError(errnoToWin(errno));
            ::close(fd);
            return nullptr;
        }
    } else if (!(f = std::fopen(t.host.c_str(), mode))) {
        setLastError(errno == ENOENT ? missingError(t) : errnoToWin(errno));
        return nullptr;
    }
    if (writing && !existed) ++threadWorkMeter().entriesChanged;
    if (writing && !t.key.empty()) {
        if (existed) {
            filestate::contentChanged(t.key);
        } else {
            filestate::forget(t.key);
        }
    }
    return f;
}

bool readFile(const std::string& path, std::string& bytes) {
    std::FILE* f = openFile(path, "rb");
    if (!f) return false;
    bytes.clear();
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    threadWorkMeter().bytesRead += bytes.size();
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok ? true : fail(kErrorInvalidData);
}

bool writeFileAtomic(const std::string& path, const std::string& bytes) {
    Target t;
    if (!resolve(path, t)) return false;
    const bool existed = t.exists();
    if (existed) {
        if (fs::is_directory(t.status)) return fail(kErrorAccessDenied);
        if (std::uint32_t blocked = writeBlocker(t.key, t.status)) return fail(blocked);
    }
    killPoint("file-write");
    const EntryFolder folder(t);
    if (folder.fd() < 0) return failFolder(errno);
    std::string temp;
    int fd = makeTemporary(folder.fd(), folder.name(), temp);
    if (fd < 0) return fail(errnoToWin(errno));
    killPoint("file-write-made");
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        const int error = errno;
        ::close(fd);
        ::unlinkat(folder.fd(), temp.c_str(), 0);
        return fail(errnoToWin(error));
    }
    WorkMeter& meter = threadWorkMeter();
    meter.bytesWritten += bytes.size();
    ++meter.entriesChanged;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (::fsync(::fileno(f)) == 0) && ok;
    int savedErrno = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || ::renameat(folder.fd(), temp.c_str(), folder.fd(), folder.name()) != 0) {
        if (ok) savedErrno = errno;
        ::unlinkat(folder.fd(), temp.c_str(), 0);
        return fail(errnoToWin(savedErrno ? savedErrno : EIO));
    }
    if (!t.key.empty()) {
        if (existed) {
            filestate::contentChanged(t.key);
        } else {
            filestate::forget(t.key);
        }
    }
    return true;
}

bool getFileSize(const std::string& path, std::uint64_t& size) {
    size = 0;
    Target t;
    if (!resolve(path, t)) return false;
    if (!t.exists()) return fail(missingError(t));
    if (!fs::is_regular_file(t.status)) return fail(kErrorAccessDenied);
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(t.host, ec);
    if (ec) return failErrno(ec);
    size = bytes;
    return true;
}

bool deleteFile(const std::string& path) {
    // In a known folder a file with nothing stored against it goes at once; anything else
    // (missing, another spelling, a folder, a refusal) takes the full way below. The paths are
    // made in the room the deletion before left.
    const ResolvedPath* known = resolveInKnownFolder(path);
    if (known && !known->key.empty()) {
        const filestate::Stored stored = filestate::storedOf(known->key);
        const bool readOnly = stored.hasAttributes && (stored.attributes & kAttrReadOnly);
        if (!readOnly && stored.lock.error == 0 && unlinkInKnownFolder(*known) == 0) {
            ++threadWorkMeter().entriesChanged;
            if (stored.forgettable) filestate::forget(known->key);
            return true;
        }
    }
    Target t;
    if (!resolve(path, t)) return false;
    if (!t.exists()) return fail(missingError(t));
    if (fs::is_directory(t.status)) return fail(kErrorAccessDenied);
    if (std::uint32_t blocked = writeBlocker(t.key, t.status)) return fail(blocked);
    // A link goes, never what it points to; nor is a link met on the way to it (it may have
    // been swapped in since the path was found). A missing entry is no error of its own.
    if (unlinkResolved(t, 0) != 0) return fail(errnoToWin(errno == ENOENT ? 0 : errno));
    ++threadWorkMeter().entriesChanged;
    if (!t.key.empty()) filestate::forget(t.key);
    return true;
}

bool copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    Target src, dst;
    if (!resolve(from, src) || !resolve(to, dst)) return false;
    std::error_code ec;
    if (!fs::is_regular_file(src.status)) {
        if (fs::is_directory(src.status) || fs::is_symlink(src.status)) return fail(kErrorAccessDenied);
        return fail(missingError(src));
    }
    if (dst.exists()) {
        if (failIfExists) return fail(kErrorFileExists);
        if (fs::is_directory(dst.status)) return fail(kErrorAccessDenied);
        if (std::uint32_t blocked = writeBlocker(dst.key, dst.status)) return fail(blocked);
        if (fs::is_symlink(dst.status) && unlinkResolved(dst, 0) != 0) return fail(errnoToWin(errno));
    }
    if (src.host == dst.host) return fail(kErrorSharingViolation);  // a file cannot be copied onto itself
    killPoint("file-write");
    const EntryFolder folder(dst);
    if (folder.fd() < 0) return failFolder(errno);
    if (!dst.exists()) {
        // Nothing to keep whole: made in place, and removed again when the copy fails.
        const int fd = ::openat(folder.fd(), folder.name(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            killPoint("file-write-made");
            const int error = copyInto(src.host, fd);
            if (::close(fd) != 0 || error) {
                ::unlinkat(folder.fd(), folder.name(), 0);
                return fail(errnoToWin(error ? error : EIO));
            }
            ++threadWorkMeter().entriesChanged;
            if (!src.key.empty() && !dst.key.empty()) filestate::copied(src.key, dst.key);
            return true;
        }
        if (errno != EEXIST) return failFolder(errno);
        // Made by someone else meanwhile: replaced whole, as an old target is.
        if (failIfExists) return fail(kErrorFileExists);
    }
    // Copy beside the target and rename over it, so a failed copy leaves the old target whole.
    std::string temp;
    const int fd = makeTemporary(folder.fd(), folder.name(), temp);
    if (fd < 0) return failFolder(errno);
    killPoint("file-write-made");
    const int error = copyInto(src.host, fd);
    if (::close(fd) != 0 || error) {
        ::unlinkat(folder.fd(), temp.c_str(), 0);
        return fail(errnoToWin(error ? error : EIO));
    }
    if (::renameat(folder.fd(), temp.c_str(), folder.fd(), folder.name()) != 0) {
        const int e = errno;
        ::unlinkat(folder.fd(), temp.c_str(), 0);
        return fail(errnoToWin(e));
    }
    ++threadWorkMeter().entriesChanged;
    if (!src.key.empty() && !dst.key.empty()) filestate::copied(src.key, dst.key);
    return true;
}

bool moveFile(const std::string& from, const std::string& to, bool replaceExisting) {
    Target src, dst;
    if (!resolve(from, src) || !resolve(to, dst)) return false;
    std::error_code ec;
    if (!src.exists()) return fail(missingError(src));
    if (fs::is_directory(src.status)) {
        if (filestate::lockedBelow(src.key)) return fail(kErrorAccessDenied);
    } else {
        filestate::Lock lock = filestate::lockOf(src.key);
        if (lock.error && !lock.allowRename) return fail(lock.error);
    }
    if (src.host == dst.host) return true;
    if (dst.exists()) {
        if (!replaceExisting) return fail(kErrorAlreadyExists);
        if (fs::is_directory(dst.status) || fs::is_directory(src.status)) return fail(kErrorAccessDenied);
        if (std::uint32_t blocked = writeBlocker(dst.key, dst.status)) return fail(blocked);
    }
    if (!fs::is_directory(fs::path(dst.host).parent_path(), ec)) return fail(kErrorPathNotFound);
    killPoint("file-write");
    if (renameResolved(src, dst) != 0) return fail(errnoToWin(errno));
    ++threadWorkMeter().entriesChanged;
    if (!src.key.empty() && !dst.key.empty()) filestate::moved(src.key, dst.key);
    return true;
}

bool createDirectory(const std::string& path) {
    Target t;
    if (!resolve(path, t)) return false;
    std::error_code ec;
    if (t.exists()) return fail(kErrorAlreadyExists);
    killPoint("file-write");
    const EntryFolder folder(t);
    if (folder.fd() < 0) return failFolder(errno);
    if (::mkdirat(folder.fd(), folder.name(), 0777) != 0) return fail(errnoToWin(errno));
    ++threadWorkMeter().entriesChanged;
    if (!t.key.empty()) filestate::forget(t.key);
    return true;
}

bool removeDirectory(const std::string& path) {
    Target t;
    if (!resolve(path, t)) return false;
    if (!t.exists()) return fail(missingError(t));
    if (!fs::is_directory(t.status)) return fail(kErrorDirectoryInvalid);
    if (std::uint32_t blocked = writeBlocker(t.key, t.status)) return fail(blocked);
    // The kernel refuses a folder that is not empty: it is not listed first.
    if (unlinkResolved(t, AT_REMOVEDIR) != 0) {
        const int error = errno;
        return fail(error == EEXIST ? kErrorDirNotEmpty : errnoToWin(error));
    }
    ++threadWorkMeter().entriesChanged;
    if (!t.key.empty()) filestate::forget(t.key);
    return true;
}

bool pathIsDirectoryEmpty(const std::string& path) {
    Target t;
    if (!resolve(path, t)) return false;
    if (!fs::is_directory(t.status)) return false;  // a link is not followed either
    bool empty = true;
    // A small buffer: the kernel hands over a few entries, not a whole large folder.
    const bool read = scanHostFolder(t.host, 1024, [&](const char* name, unsigned char) {
        if (std::strncmp(name, ".~", 2) == 0) return true;  // our own temporary files do not count
        empty = false;
        return false;
    });
    if (!read) return fail(errnoToWin(errno));
    return empty;
}

bool folderHoldsNoFolder(const std::string& path) {
    Target t;
    if (!resolve(path, t) || !fs::is_directory(t.status)) return false;
    struct stat st {};
    // Two links (its name and its own ".") and one more for each subfolder's "..".
    return ::lstat(t.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_nlink == 2;
}

std::vector<std::string> temporaryFileNames(const std::string& folder) {
    std::vector<std::string> names;
    Target t;
    if (!resolve(folder, t) || !fs::is_directory(t.status)) return names;  // a link is not followed either
    scanHostFolder(t.host, 4096, [&](const char* name, unsigned char type) {
        ++threadWorkMeter().entriesListed;
        if (std::strncmp(name, ".~", 2) == 0 && (type == DT_REG || type == DT_UNKNOWN)) names.emplace_back(name);
        return true;
    });
    return names;
}

std::vector<FindEntry> findFiles(const std::string& pattern) {
    std::vector<FindEntry> out;
    std::string p = pattern;
    std::replace(p.begin(), p.end(), '/', '\\');
    auto cut = p.rfind('\\');
    std::string folder = cut == std::string::npos ? std::string(".") : p.substr(0, cut + 1);
    std::string mask = cut == std::string::npos ? p : p.substr(cut + 1);
    if (mask.empty()) return out;
    ResolvedPath resolved;
    if (!resolvePath(folder, resolved)) return out;
    const fs::path host = resolved.host;
    // The status the path was just found with (not followed through a link), else asked now.
    fs::file_status folderStatus = resolved.status;
    std::error_code ec;
    if (folderStatus.type() == fs::file_type::none || folderStatus.type() == fs::file_type::unknown)
        folderStatus = fs::symlink_status(host, ec);
    if (fs::is_symlink(folderStatus) || !fs::is_directory(folderStatus)) {
        setLastError(kErrorPathNotFound);  // a linked folder is never listed through
        return out;
    }
    // The folder's key as the file state keeps it (also for a folder on a network share).
    std::string folderKey = resolved.key;
    if (!folderKey.empty() && folderKey.back() != '\\') folderKey += '\\';
    const auto stored = filestate::storedAttributesIn(folderKey);
    // One status call per entry, relative to the open folder, read straight from the kernel.
    const int folderFd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) {
        setLastError(kErrorPathNotFound);
        return out;
    }
    WorkMeter& meter = threadWorkMeter();
    constexpr std::size_t kBufferBytes = 32768;
    const std::unique_ptr<char[]> buffer(new char[kBufferBytes]);  // filled by the kernel: not cleared first
    for (ssize_t got; (got = ::getdents64(folderFd, buffer.get(), kBufferBytes)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
            at += entry->d_reclen;
            ++meter.entriesListed;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            if (std::strncmp(name, ".~", 2) == 0) continue;  // our own temporary files
            if (!matchWildcard(mask, name)) continue;
            FindEntry e;
            e.name = name;
            struct stat st {};
            if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                e.attributes = attributesFrom(nullptr, fs::file_status(fs::file_type::unknown));
                out.push_back(e);
                continue;
            }
            const fs::file_status status = S_ISDIR(st.st_mode)   ? fs::file_status(fs::file_type::directory)
                                           : S_ISLNK(st.st_mode) ? fs::file_status(fs::file_type::symlink)
                                           : S_ISREG(st.st_mode) ? fs::file_status(fs::file_type::regular)
                                                                 : fs::file_status(fs::file_type::unknown);
            std::string folded = name;
            for (char& c : folded) c = lowerAscii(c);
            const auto found = stored.find(folded);
            e.attributes = attributesFrom(found == stored.end() ? nullptr : &found->second, status);
            if (S_ISREG(st.st_mode)) e.size = static_cast<std::uint64_t>(st.st_size);
            if (S_ISLNK(st.st_mode)) {
                e.writeTime = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::file_clock::to_sys(fs::file_time_type()).time_since_epoch())
                                  .count();
            } else {
                // Whole seconds towards zero, as the time's duration is cut.
                e.writeTime = st.st_mtim.tv_sec + (st.st_mtim.tv_sec < 0 && st.st_mtim.tv_nsec > 0 ? 1 : 0);
            }
            out.push_back(e);
        }
    }
    ::close(folderFd);
    std::sort(out.begin(), out.end(), [](const FindEntry& a, const FindEntry& b) {
        for (std::size_t i = 0; i < a.name.size() && i < b.name.size(); ++i) {
            char x = lowerAscii(a.name[i]), y = lowerAscii(b.name[i]);
            if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        }
        return a.name.size() < b.name.size();
    });
    if (mask == "*" || mask == "*.*") {
        FindEntry dot{".", kAttrDirectory, 0, 0}, dotdot{"..", kAttrDirectory, 0, 0};
        out.insert(out.begin(), {dot, dotdot});
    }
    if (out.empty()) setLastError(kErrorFileNotFound);
    return out;
}

}  // namespace plat
