#include "platform/Files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>

#include "platform/Errors.h"
#include "platform/Paths.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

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

bool fail(std::uint32_t code) {
    setLastError(code);
    return false;
}

bool failErrno(const std::error_code& ec) { return fail(errnoToWin(ec.value())); }

// Missing file: 2 when its folder exists, else 3.
std::uint32_t missingError(const fs::path& host) {
    std::error_code ec;
    return fs::is_directory(host.parent_path(), ec) ? kErrorFileNotFound : kErrorPathNotFound;
}

bool wildMatch(const char* p, const char* n) {
    while (*p) {
        if (*p == '*') {
            while (*p == '*') ++p;
            if (!*p) return true;
            for (const char* s = n; *s; ++s) {
                if (wildMatch(p, s)) return true;
            }
            return wildMatch(p, n + std::char_traits<char>::length(n));
        }
        if (!*n) return false;
        if (*p != '?' && fold(*p) != fold(*n)) return false;
        ++p;
        ++n;
    }
    return *n == '\0';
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
    if (wildMatch(pattern.c_str(), name.c_str())) return true;
    // "name.*" also matches "name" without an extension.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        return wildMatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    return false;
}

std::uint32_t getFileAttributes(const std::string& path) {
    fs::path host;
    if (!toHost(path, host)) return kInvalidAttributes;
    std::error_code ec;
    auto st = fs::symlink_status(host, ec);
    if (!fs::exists(st)) {
        setLastError(missingError(host));
        return kInvalidAttributes;
    }
    if (fs::is_directory(st)) return kAttrDirectory;
    return kAttrArchive;
}

bool setFileAttributes(const std::string& path, std::uint32_t attributes) {
    (void)attributes;
    return getFileAttributes(path) != kInvalidAttributes;
}

std::FILE* openFile(const std::string& path, const char* mode) {
    fs::path host;
    if (!toHost(path, host)) return nullptr;
    std::FILE* f = std::fopen(host.c_str(), mode);
    if (!f) setLastError(errno == ENOENT ? missingError(host) : errnoToWin(errno));
    return f;
}

bool readFile(const std::string& path, std::string& bytes) {
    std::FILE* f = openFile(path, "rb");
    if (!f) return false;
    bytes.clear();
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok ? true : fail(kErrorInvalidData);
}

bool writeFileAtomic(const std::string& path, const std::string& bytes) {
    fs::path host;
    if (!toHost(path, host)) return false;
    std::error_code ec;
    if (!fs::is_directory(host.parent_path(), ec)) return fail(kErrorPathNotFound);
    std::string temp = (host.parent_path() / (".~" + host.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(errnoToWin(errno));
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(errnoToWin(errno));
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (::fsync(::fileno(f)) == 0) && ok;
    int savedErrno = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), host.c_str()) != 0) {
        if (ok) savedErrno = errno;
        ::unlink(temp.c_str());
        return fail(errnoToWin(savedErrno ? savedErrno : EIO));
    }
    return true;
}

bool deleteFile(const std::string& path) {
    fs::path host;
    if (!toHost(path, host)) return false;
    std::error_code ec;
    auto st = fs::symlink_status(host, ec);
    if (!fs::exists(st)) return fail(missingError(host));
    if (fs::is_directory(st)) return fail(kErrorAccessDenied);
    if (!fs::remove(host, ec)) return failErrno(ec);
    return true;
}

bool copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    fs::path src, dst;
    if (!toHost(from, src) || !toHost(to, dst)) return false;
    std::error_code ec;
    if (!fs::is_regular_file(src, ec)) return fail(missingError(src));
    if (fs::exists(dst, ec) && failIfExists) return fail(kErrorFileExists);
    if (!fs::is_directory(dst.parent_path(), ec)) return fail(kErrorPathNotFound);
    if (!fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec)) return failErrno(ec);
    return true;
}

bool moveFile(const std::string& from, const std::string& to, bool replaceExisting) {
    fs::path src, dst;
    if (!toHost(from, src) || !toHost(to, dst)) return false;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(src, ec))) return fail(missingError(src));
    if (fs::exists(dst, ec) && !replaceExisting) return fail(kErrorAlreadyExists);
    if (!fs::is_directory(dst.parent_path(), ec)) return fail(kErrorPathNotFound);
    fs::rename(src, dst, ec);
    if (ec) return failErrno(ec);
    return true;
}

bool createDirectory(const std::string& path) {
    fs::path host;
    if (!toHost(path, host)) return false;
    std::error_code ec;
    if (fs::exists(host, ec)) return fail(kErrorAlreadyExists);
    if (!fs::is_directory(host.parent_path(), ec)) return fail(kErrorPathNotFound);
    if (!fs::create_directory(host, ec)) return failErrno(ec);
    return true;
}

bool removeDirectory(const std::string& path) {
    fs::path host;
    if (!toHost(path, host)) return false;
    std::error_code ec;
    auto st = fs::symlink_status(host, ec);
    if (!fs::exists(st)) return fail(missingError(host));
    if (!fs::is_directory(st)) return fail(kErrorDirectoryInvalid);
    if (!fs::is_empty(host, ec)) return fail(kErrorDirNotEmpty);
    if (!fs::remove(host, ec)) return failErrno(ec);
    return true;
}

std::vector<FindEntry> findFiles(const std::string& pattern) {
    std::vector<FindEntry> out;
    std::string p = pattern;
    std::replace(p.begin(), p.end(), '/', '\\');
    auto cut = p.rfind('\\');
    std::string folder = cut == std::string::npos ? std::string(".") : p.substr(0, cut + 1);
    std::string mask = cut == std::string::npos ? p : p.substr(cut + 1);
    if (mask.empty()) return out;
    fs::path host;
    if (!toHost(folder, host)) return out;
    std::error_code ec;
    if (!fs::is_directory(host, ec)) {
        setLastError(kErrorPathNotFound);
        return out;
    }
    for (const auto& entry : fs::directory_iterator(host, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(".~", 0) == 0) continue;  // our own temporary files
        if (!matchWildcard(mask, name)) continue;
        FindEntry e;
        e.name = name;
        std::error_code sec;
        auto st = entry.symlink_status(sec);
        e.attributes = fs::is_directory(st) ? kAttrDirectory : kAttrArchive;
        if (fs::is_regular_file(st)) e.size = entry.file_size(sec);
        auto t = fs::last_write_time(entry.path(), sec);
        if (!sec)
            e.writeTime = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::file_clock::to_sys(t).time_since_epoch())
                              .count();
        out.push_back(e);
    }
    std::sort(out.begin(), out.end(), [](const FindEntry& a, const FindEntry& b) {
        for (std::size_t i = 0; i < a.name.size() && i < b.name.size(); ++i) {
            char x = fold(a.name[i]), y = fold(b.name[i]);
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
