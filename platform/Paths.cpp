#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/Assert.h"
#include "platform/Errors.h"
#include "platform/KillPoint.h"
#include "platform/Machine.h"
#include "platform/NetShares.h"
#include "platform/fixtures/NetShares.h"
#include "platform/fixtures/Paths.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

std::mutex& cwdLock() {
    static std::mutex m;
    return m;
}

// A child started by the machine inherits its parent's Windows current folder.
std::string& cwd() {
    static std::string dir = [] {
        const char* inherited = std::getenv("UNINSTALLER_CWD");
        return std::string(inherited && *inherited ? inherited : "C:\\");
    }();
    return dir;
}

bool validComponent(const std::string& c) {
    for (unsigned char ch : c) {
        if (ch < 0x20 || ch == '<' || ch == '>' || ch == ':' || ch == '"' || ch == '|') return false;
    }
    return true;
}

bool isUncPath(const std::string& p) { return p.size() >= 2 && p[0] == '\\' && p[1] == '\\'; }

// "\\computer\share\a" from the components of a UNC path.
std::string uncPath(const std::vector<std::string>& parts) {
    std::string out = "\\";
    for (const auto& c : parts) out += "\\" + c;
    return out;
}

// Splits an absolute or relative Windows path into drive letter and normalised components.
// A UNC path ("\\computer\share\...") gives the drive 0 and the computer and the share as
// its first two components, which ".." never climbs above.
bool splitWindowsPath(const std::string& winPath, char& drive, std::vector<std::string>& parts) {
    std::string p = winPath;
    for (char& c : p) {
        if (c == '/') c = '\\';
    }
    std::string rest;
    std::size_t floor = 0;
    if (isUncPath(p)) {
        drive = 0;
        rest = p.substr(1);
        floor = 2;
    } else if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
        drive = upperAscii(p[0]);
        rest = p.substr(2);
    } else {
        std::string base = currentDirectory();
        if (isUncPath(base)) {
            drive = 0;
            floor = 2;
            if (!p.empty() && p[0] == '\\') {
                // Relative to the root of the current share.
                const std::size_t computerEnd = base.find('\\', 2);
                const std::size_t shareEnd = computerEnd == std::string::npos ? computerEnd : base.find('\\', computerEnd + 1);
                rest = base.substr(1, shareEnd == std::string::npos ? std::string::npos : shareEnd - 1) + p;
            } else {
                rest = base.substr(1) + "\\" + p;
            }
        } else {
            drive = upperAscii(base[0]);
            rest = (!p.empty() && p[0] == '\\') ? p : base.substr(2) + "\\" + p;
        }
    }
    parts.clear();
    std::size_t i = 0;
    while (i <= rest.size()) {
        std::size_t j = rest.find('\\', i);
        if (j == std::string::npos) j = rest.size();
        std::string c = rest.substr(i, j - i);
        i = j + 1;
        if (c.empty() || c == ".") continue;
        if (c == "..") {
            if (parts.size() > floor) parts.pop_back();
            continue;
        }
        // Windows drops trailing dots and blanks of a name.
        while (!c.empty() && (c.back() == '.' || c.back() == ' ')) c.pop_back();
        if (c.empty()) continue;
        if (!validComponent(c)) {
            setLastError(kErrorInvalidName);
            return false;
        }
        parts.push_back(c);
    }
    if (drive == 0 && parts.size() < 2) {
        setLastError(kErrorBadNetPath);  // a computer without a share
        return false;
    }
    return true;
}

}  // namespace

namespace {

// scanHostFolder of a folder open for reading.
bool scanOpenFolder(int fd, std::size_t bufferBytes, const std::function<bool(const char* name, unsigned char type)>& visit) {
    const std::unique_ptr<char[]> buffer(new char[bufferBytes]);  // filled by the kernel: not cleared first
    bool more = true;
    while (more) {
        const ssize_t got = ::getdents64(fd, buffer.get(), bufferBytes);
        if (got < 0) return false;
        if (got == 0) break;
        for (ssize_t at = 0; at < got && more;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            more = visit(entry->d_name, entry->d_type);
        }
    }
    return true;
}

}  // namespace

bool scanHostFolder(const std::string& host, std::size_t bufferBytes,
                    const std::function<bool(const char* name, unsigned char type)>& visit) {
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool read = scanOpenFolder(fd, bufferBytes, visit);
    const int error = errno;
    ::close(fd);
    errno = error;
    return read;
}

namespace {

// A folder already walked: its host path and its Windows spelling on the drive, and which
// folder the walk found there (device and inode).
struct KnownFolder {
    std::string host;
    std::string key;
    std::size_t driveLength = 0;  // host's first bytes naming its drive's folder (0: not known)
    dev_t device = 0;
    ino_t inode = 0;
};

// The drive table of the current machine, read once per machine: every path mapping needs
// it. A drive added by this process refreshes it; one added by another process while this
// one runs is seen by the next process.
//
// Beside it, the folders this process has walked to, by drive letter and lower-cased
// components ("c:\program files\app"), so a file in a known folder costs two status calls.
// What must stay true for an entry to be used: its host path still leads to the very folder
// the walk found (the same device and inode, the path's last name not a link). That is asked
// at every use, since another process or the host may rename the folder, or any folder above
// it, and put a link or another folder in its place: a link leads to another folder (or is
// one), so the path is walked afresh, which refuses a link on the way. The file asked for is
// then looked for in it under the spelling given, or the folder's names (FolderNames) tell it
// is there in another spelling or missing; anything else walks the path afresh too.
struct DriveCache {
    std::mutex lock;
    std::string machineRoot;
    std::vector<Drive> drives;
    bool nested = false;  // a drive lies inside another one: keys come from toWindows
    std::unordered_map<std::string, KnownFolder> folders;
    // Raised by every forgetDrives, so drives read before it are not kept after it.
    std::uint64_t generation = 0;
    // Raised by every change of the drives or the folders kept, so a copy of an entry taken
    // outside the lock (resolveInKnownFolder's last folder) is known to be stale.
    std::atomic<std::uint64_t> version{0};
    // Raised whenever the drive table is read again or forgotten (drivesVersion).
    std::atomic<std::uint64_t> drivesVersion{0};
    // Spaces out the checks after changes (Debug builds).
    CheckPacer pacer;
};

constexpr std::size_t kMaxKnownFolders = 8192;

DriveCache& driveCache() {
    static DriveCache cache;
    return cache;
}

std::vector<Drive> readDrives(Machine& m) {
    std::vector<Drive> out;
    Statement q(m.store(), "SELECT letter, host, type, label FROM drives ORDER BY letter");
    while (q.step()) {
        Drive d;
        d.letter = q.getText(0).empty() ? 'C' : upperAscii(q.getText(0)[0]);
        fs::path host = q.getText(1);
        d.host = host.is_absolute() ? host : m.root() / host;
        d.type = q.getText(2);
        d.label = q.getText(3);
        out.push_back(d);
    }
    return out;
}

bool nestedDrives(const std::vector<Drive>& drives) {
    for (const auto& a : drives) {
        for (const auto& b : drives) {
            if (&a == &b) continue;
            auto rel = b.host.lexically_normal().lexically_relative(a.host.lexically_normal());
            if (!rel.empty() && *rel.begin() != "..") return true;
        }
    }
    return false;
}

// The cache for the current machine; the caller holds its lock in guard. The drives are read
// from the store with the cache's lock let go: a thread inside a store transaction looks
// paths up, so waiting for the store while holding the cache could deadlock with it.
DriveCache& currentCache(Machine& m, std::unique_lock<std::mutex>& guard) {
    DriveCache& cache = driveCache();
    while (cache.machineRoot != m.root().native()) {
        const std::uint64_t generation = cache.generation;
        guard.unlock();
        std::vector<Drive> drives = readDrives(m);
        const bool nested = nestedDrives(drives);
        guard.lock();
        if (cache.generation != generation) continue;  // forgotten meanwhile: read again
        cache.drives = std::move(drives);
        cache.nested = nested;
        cache.folders.clear();
        ++cache.version;
        ++cache.drivesVersion;
        cache.machineRoot = m.root().string();
    }
    return cache;
}

void forgetDrives() {
    DriveCache& cache = driveCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    cache.machineRoot.clear();
    cache.folders.clear();
    ++cache.generation;
    ++cache.version;
    ++cache.drivesVersion;
}

// The names of the folders a case-insensitive lookup has read, so that looking up a missing
// name (before each file a copy makes, after each folder a removal deletes) does not read
// the whole folder again. An inotify watch on each folder tells every change to it, whoever
// makes it (this process, another program of the machine, or the host): changes of names are
// applied, anything else (the folder removed or moved, the queue overflowing) forgets it.
// The events of a change are queued before the call that made it returns, so a lookup that
// reads them first sees every change made before it. A folder is known by its inode as well
// as its path: one moved away with its parent and another made under the old path is not
// taken for it. Without inotify (or past its limits) each lookup reads the folder, as before.
// Set in a child made by fork (and before the first use): the queue must be made anew.
bool folderNamesForked = true;

class FolderNames {
public:
    FolderNames() { ::pthread_atfork(nullptr, nullptr, [] { folderNamesForked = true; }); }

    // Looks for `name` ignoring case in the folder `host` (whose status was just read as
    // `folder`): true with its spelling when it is there, false when it is not. Null when the
    // names cannot be kept: the caller reads the folder itself.
    std::optional<bool> find(const std::string& host, const struct stat& folder, const std::string& name,
                             std::string& found) {
        std::lock_guard<std::mutex> guard(lock_);
        if (!ready()) return std::nullopt;
        drain();
        auto it = folders_.find(host);
        if (it == folders_.end() || it->second.device != folder.st_dev || it->second.inode != folder.st_ino) {
            if (it != folders_.end()) forget(it);
            it = load(host, folder);
            if (it == folders_.end()) return std::nullopt;
        }
        auto names = it->second.names.find(lowerCaseAscii(name));
        if (names == it->second.names.end() || names->second.empty()) return false;
        found = names->second.front();
        return true;
    }

private:
    struct Folder {
        dev_t device = 0;
        ino_t inode = 0;
        int watch = -1;
        // Lower-cased name to its spellings: the host may hold names that differ in case only.
        std::unordered_map<std::string, std::vector<std::string>> names;
    };
    using Folders = std::unordered_map<std::string, Folder>;

    static constexpr std::size_t kMaxFolders = 1024;
    static constexpr std::uint32_t kEvents =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

    // A process made by fork shares the parent's queue: it starts its own and forgets what
    // it inherited, so neither takes the other's events.
    bool ready() {
        if (folderNamesForked) {
            if (fd_ >= 0) ::close(fd_);
            folders_.clear();
            byWatch_.clear();
            fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            folderNamesForked = false;
        }
        return fd_ >= 0;
    }

    Folders::iterator load(const std::string& host, const struct stat& folder) {
        if (folders_.size() >= kMaxFolders) forgetAll();
        // Watched before it is read: a change during the read is applied after it.
        const int watch = ::inotify_add_watch(fd_, host.c_str(), kEvents);
        if (watch < 0) return folders_.end();
        if (auto other = byWatch_.find(watch); other != byWatch_.end()) {
            // The same folder under another path: one entry per watch.
            folders_.erase(other->second);
            byWatch_.erase(other);
        }
        Folder entry;
        entry.device = folder.st_dev;
        entry.inode = folder.st_ino;
        entry.watch = watch;
        const bool read = scanHostFolder(host, 32768, [&](const char* name, unsigned char) {
            entry.names[lowerCaseAscii(name)].emplace_back(name);
            return true;
        });
        if (!read) {
            ::inotify_rm_watch(fd_, watch);
            return folders_.end();
        }
        folders_.insert_or_assign(host, std::move(entry));
        byWatch_[watch] = host;
        drain();  // changes made while it was read
        return folders_.find(host);
    }

    void forget(Folders::iterator it) {
        ::inotify_rm_watch(fd_, it->second.watch);
        byWatch_.erase(it->second.watch);
        folders_.erase(it);
    }

    void forgetAll() {
        for (const auto& [host, folder] : folders_) ::inotify_rm_watch(fd_, folder.watch);
        folders_.clear();
        byWatch_.clear();
    }

    void drain() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) return;  // EAGAIN: nothing more
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                apply(*event);
            }
        }
    }

    void apply(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            forgetAll();
            return;
        }
        auto owner = byWatch_.find(event.wd);
        if (owner == byWatch_.end()) return;
        auto it = folders_.find(owner->second);
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
            if (!(event.mask & IN_IGNORED)) ::inotify_rm_watch(fd_, event.wd);
            byWatch_.erase(owner);
            if (it != folders_.end()) folders_.erase(it);
            return;
        }
        if (it == folders_.end() || event.len == 0) return;
        const std::string name(event.name);
        auto& spellings = it->second.names[lowerCaseAscii(name)];
        auto same = std::find(spellings.begin(), spellings.end(), name);
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            if (same == spellings.end()) spellings.push_back(name);
        } else if (same != spellings.end()) {
            spellings.erase(same);
        }
    }

    std::mutex lock_;
    int fd_ = -1;
    Folders folders_;
    std::unordered_map<int, std::string> byWatch_;
};

FolderNames& folderNames() {
    static FolderNames names;
    return names;
}

// A host path with a name appended as std::filesystem::path's "/" appends it: behind a
// separator unless the path is empty or ends in one. Kept as text: a path object splits itself
// into its components on every append.
void appendName(std::string& host, std::string_view name) {
    if (!host.empty() && host.back() != '/') host += '/';
    host += name;
}

std::string withName(const std::string& host, std::string_view name) {
    std::string out;
    out.reserve(host.size() + 1 + name.size());
    out = host;
    appendName(out, name);
    return out;
}

// The status of a stat result, as std::filesystem gives it (defined below).
fs::file_status statusOf(const struct stat& st);

// The status of a host path, links not followed, as std::filesystem::symlink_status gives it.
fs::file_status hostStatus(const std::string& host) {
    struct stat st {};
    if (::lstat(host.c_str(), &st) == 0) return statusOf(st);
    return errno == ENOENT || errno == ENOTDIR ? fs::file_status(fs::file_type::not_found) : fs::file_status();
}

// Looks for a name in a folder ignoring case: the name as spelt there and its status.
bool findNoCase(const std::string& folder, const std::string& name, std::string& found, fs::file_status& status) {
    struct stat st {};
    std::optional<bool> known;
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) known = folderNames().find(folder, st, name, found);
    if (known) {
        if (!*known) return false;
        status = hostStatus(withName(folder, found));
        return fs::exists(status);
    }
    bool match = false;
    unsigned char type = DT_UNKNOWN;
    scanHostFolder(folder, 32768, [&](const char* entry, unsigned char entryType) {
        if (!equalsNoCaseAscii(entry, name)) return true;
        found = entry;
        type = entryType;
        match = true;
        return false;
    });
    if (!match) return false;
    switch (type) {
        case DT_DIR: status = fs::file_status(fs::file_type::directory); break;
        case DT_REG: status = fs::file_status(fs::file_type::regular); break;
        case DT_LNK: status = fs::file_status(fs::file_type::symlink); break;
        default: status = hostStatus(withName(folder, found));
    }
    return fs::exists(status);
}

// What a byte is in a plain path: 0 part of a name, 1 a separator, 2 one no name may hold.
constexpr std::array<unsigned char, 256> kPathByte = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = 2;
    for (char c : {'<', '>', ':', '"', '|'}) table[static_cast<unsigned char>(c)] = 2;
    table['\\'] = table['/'] = 1;
    return table;
}();

// A byte of a folder's cache key: folded to lower case, "/" taken as "\\".
constexpr std::array<char, 256> kKeyByte = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = lowerAscii(static_cast<char>(c));
    table['/'] = '\\';
    return table;
}();

// A path in the plain absolute form "X:\\a\\b\\name" (no ".", "..", empty, trailing-dot or
// invalid component): the cache key of its folder, as folderCacheKey makes it, and its last
// name, without splitting it up. False for anything else, which takes the full split.
bool splitPlain(const std::string& winPath, char& letter, std::string& folderKey, std::string& leaf) {
    const std::size_t n = winPath.size();
    if (n < 4 || !std::isalpha(static_cast<unsigned char>(winPath[0])) || winPath[1] != ':' ||
        kPathByte[static_cast<unsigned char>(winPath[2])] != 1)
        return false;
    letter = upperAscii(winPath[0]);
    // A name must not be empty nor end in a dot or a blank (which also rules out "." and "..").
    auto nameEndsWell = [&](std::size_t separator, std::size_t end) {
        return end > separator + 1 && winPath[end - 1] != '.' && winPath[end - 1] != ' ';
    };
    std::size_t lastSeparator = 2;
    for (std::size_t i = 3; i < n; ++i) {
        const unsigned char kind = kPathByte[static_cast<unsigned char>(winPath[i])];
        if (kind == 0) continue;
        if (kind == 2 || !nameEndsWell(lastSeparator, i)) return false;
        lastSeparator = i;
    }
    if (!nameEndsWell(lastSeparator, n)) return false;
    leaf.assign(winPath, lastSeparator + 1, n - lastSeparator - 1);
    folderKey.assign(winPath, 0, lastSeparator);
    for (char& c : folderKey) c = kKeyByte[static_cast<unsigned char>(c)];
    return true;
}

fs::file_status statusOf(const struct stat& st) {
    fs::file_type type = fs::file_type::unknown;
    if (S_ISREG(st.st_mode)) type = fs::file_type::regular;
    else if (S_ISDIR(st.st_mode)) type = fs::file_type::directory;
    else if (S_ISLNK(st.st_mode)) type = fs::file_type::symlink;
    else if (S_ISFIFO(st.st_mode)) type = fs::file_type::fifo;
    else if (S_ISSOCK(st.st_mode)) type = fs::file_type::socket;
    else if (S_ISBLK(st.st_mode)) type = fs::file_type::block;
    else if (S_ISCHR(st.st_mode)) type = fs::file_type::character;
    return fs::file_status(type, static_cast<fs::perms>(st.st_mode & 07777));
}

std::string folderCacheKey(char letter, const std::vector<std::string>& parts, std::size_t count) {
    std::string key(1, lowerAscii(letter));
    key += ':';
    for (std::size_t i = 0; i < count; ++i) {
        key += '\\';
        for (char c : parts[i]) key += lowerAscii(c);
    }
    return key;
}

// After a change of the drive cache: in Debug builds, it is checked now and then. The caller
// does not hold its lock.
void checkDriveCacheAfterChange() {
#if UNINSTALLER_CHECKS
    {
        std::lock_guard<std::mutex> guard(driveCache().lock);
        if (!driveCache().pacer.due()) return;
        driveCache().pacer.ran(driveCache().folders.size());
    }
    UNINSTALLER_CHECK(checkDriveCache());
#endif
}

}  // namespace

std::string checkDriveCache() {
    Machine* m = Machine::current();
    DriveCache& cache = driveCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    std::string found;
    if (cache.machineRoot.empty() && !cache.folders.empty()) found += "folders kept without a drive table; ";
    // The table itself is the store's as read; another process may have changed the store
    // since, which this process sees only when it next forgets its drives.
    if (!m || cache.machineRoot != m->root().native()) return found;
    if (cache.nested != nestedDrives(cache.drives)) found += "the drives' nesting is not the table's; ";
    if (cache.folders.size() > kMaxKnownFolders) found += "more folders kept than allowed; ";
    for (const auto& [folderKey, folder] : cache.folders) {
        // "C:\\Program Files\\App": the drive, then the names as found on it.
        const Drive* drive = nullptr;
        for (const auto& d : cache.drives) {
            if (folder.key.size() >= 2 && folder.key[1] == ':' && d.letter == upperAscii(folder.key[0])) drive = &d;
        }
        if (!drive) {
            found += "\"" + folder.key + "\" is on no drive; ";
            continue;
        }
        std::vector<std::string> parts;
        for (std::size_t at = 2; at < folder.key.size();) {
            const std::size_t next = folder.key.find('\\', at + 1);
            parts.push_back(folder.key.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next == std::string::npos ? folder.key.size() : next;
        }
        fs::path host = drive->host;
        for (const auto& part : parts) host /= part;
        if (folderCacheKey(drive->letter, parts, parts.size()) != folderKey)
            found += "\"" + folder.key + "\" is kept under \"" + folderKey + "\"; ";
        if (host.native() != folder.host)
            found += "\"" + folder.key + "\" is kept at " + folder.host + ", its drive has it at " + host.native() + "; ";
    }
    return found;
}

std::uint64_t drivesVersion() {
    Machine* m = Machine::current();
    if (!m) return 0;
    // The current machine's drive table: another machine's is read (and told) first.
    std::unique_lock<std::mutex> guard(driveCache().lock);
    return currentCache(*m, guard).drivesVersion.load();
}

std::vector<Drive> drives() {
    Machine* m = Machine::current();
    if (!m) return {};
    std::unique_lock<std::mutex> guard(driveCache().lock);
    return currentCache(*m, guard).drives;
}

bool findDrive(char letter, Drive& out) {
    Machine* m = Machine::current();
    if (!m) return false;
    letter = upperAscii(letter);
    std::unique_lock<std::mutex> guard(driveCache().lock);
    for (const auto& d : currentCache(*m, guard).drives) {
        if (d.letter == letter) {
            out = d;
            return true;
        }
    }
    return false;
}

bool addDrive(char letter, const std::string& hostFolder, const std::string& type, const std::string& label) {
    Machine* m = Machine::current();
    if (!m) return false;
    fs::path host = hostFolder;
    std::error_code ec;
    fs::create_directories(host.is_absolute() ? host : m->root() / host, ec);
    bool ok = false;
    {
        // The statement (and the store's lock) ends before the cache is touched.
        Statement q(m->store(),
                    "INSERT INTO drives(letter, host, type, label) VALUES(?, ?, ?, ?) "
                    "ON CONFLICT(letter) DO UPDATE SET host = excluded.host, type = excluded.type, label = excluded.label");
        q.bind(1, std::string(1, upperAscii(letter)))
            .bind(2, hostFolder)
            .bind(3, type)
            .bind(4, label);
        ok = q.run();
    }
    forgetDrives();
    return ok;
}

namespace {

// The host path and key of a name in a folder of that host path and key; its status unknown.
void entryOfFolder(const std::string& host, const std::string& key, std::string_view name, ResolvedPath& out) {
    out.host.reserve(host.size() + 1 + name.size());
    out.host.assign(host).append(1, '/').append(name);
    out.key.reserve(key.size() + 1 + name.size());
    out.key.assign(key).append(1, '\\').append(name);
    out.status = fs::file_status(fs::file_type::unknown);
    out.folderFound = false;
}

// The host path and key of a name in a known folder (key from folderCacheKey), without
// touching the disk; false when the folder is not known. `nested` tells whether the key must
// come from toWindows instead; `found`, when given, which folder the walk found there.
bool inKnownFolder(Machine& m, const std::string& folderKey, const std::string& name, ResolvedPath& out,
                   bool& nested, std::pair<dev_t, ino_t>* found = nullptr) {
    std::unique_lock<std::mutex> guard(driveCache().lock);
    DriveCache& cache = currentCache(m, guard);
    auto it = cache.folders.find(folderKey);
    if (it == cache.folders.end()) return false;
    nested = cache.nested;
    entryOfFolder(it->second.host, it->second.key, name, out);
    out.rootLength = it->second.driveLength;
    if (found) *found = {it->second.device, it->second.inode};
    return true;
}

// The entry of a known folder whose path still leads to the folder found there; false when the
// folder is not known or not that one, or the entry is not in it under that spelling.
bool findInKnownFolder(Machine& m, const std::string& folderKey, const std::string& name, ResolvedPath& out) {
    bool nested = false;
    std::pair<dev_t, ino_t> walked;
    if (!inKnownFolder(m, folderKey, name, out, nested, &walked)) return false;
    const std::size_t cut = out.host.size() - name.size() - 1;
    struct stat folder {};
    out.host[cut] = '\0';  // the folder's path, for a moment
    const int folderRead = ::lstat(out.host.c_str(), &folder);
    out.host[cut] = '/';
    if (folderRead != 0 || folder.st_dev != walked.first || folder.st_ino != walked.second) return false;
    struct stat st {};
    if (::lstat(out.host.c_str(), &st) != 0) {
        // Not under this spelling: the folder's names tell whether it is there under another
        // or missing, without walking the path again.
        if (errno != ENOENT || nested) return false;
        const std::string folderHost = out.host.substr(0, cut);
        std::string spelling;
        const std::optional<bool> known = folderNames().find(folderHost, folder, name, spelling);
        if (!known) return false;
        if (!*known) {
            out.status = fs::file_status(fs::file_type::not_found);
            out.folderFound = true;
            return true;
        }
        out.host.replace(cut + 1, std::string::npos, spelling);
        out.key.replace(out.key.size() - name.size(), std::string::npos, spelling);
        if (::lstat(out.host.c_str(), &st) != 0) return false;
    }
    out.status = statusOf(st);
    if (nested && !toWindows(out.host, out.key)) out.key.clear();
    return true;
}

}  // namespace

namespace {

// Walks the components from `first` on below a root folder, one status call each (the exact
// spelling first, then a scan of the folder), extending the host path and the key. The
// folder of the last component is remembered under folderKey when that is not empty. False
// (last error 3) when a link stands in the way.
bool walkComponents(Machine& m, const std::vector<std::string>& parts, std::size_t first, const std::string& folderKey,
                    std::string& host, std::string& key, fs::file_status& status, bool& folderFound) {
    bool existing = true;
    folderFound = false;
    const std::size_t rootLength = host.size();
    std::string next;
    for (std::size_t i = first; i < parts.size(); ++i) {
        const std::string& c = parts[i];
        if (existing) {
            next.assign(host);
            appendName(next, c);
            status = hostStatus(next);
            std::string name = c;
            if (!fs::exists(status)) {
                existing = findNoCase(host, c, name, status);
                folderFound = !existing && i + 1 == parts.size();
                if (existing) {
                    next.assign(host);
                    appendName(next, name);
                }
            }
            if (existing) {
                if (fs::is_symlink(status) && i + 1 < parts.size()) {
                    setLastError(kErrorPathNotFound);  // links are never followed out of the machine
                    return false;
                }
                host.swap(next);
                key += '\\';
                key += name;
                struct stat folder {};
                if (!folderKey.empty() && i + 2 == parts.size() && fs::is_directory(status) &&
                    ::lstat(host.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
                    {
                        std::lock_guard<std::mutex> guard(driveCache().lock);
                        DriveCache& cache = driveCache();
                        if (cache.machineRoot == m.root().native()) {
                            if (cache.folders.size() >= kMaxKnownFolders) cache.folders.clear();
                            cache.folders[folderKey] = KnownFolder{host, key, rootLength, folder.st_dev, folder.st_ino};
                            ++cache.version;
                        }
                    }
                    checkDriveCacheAfterChange();
                }
                continue;
            }
        }
        appendName(host, c);
        key += '\\';
        key += c;
    }
    if (parts.size() == first) {
        status = hostStatus(host);
        key += "\\";
    } else if (!existing) {
        status = fs::file_status(fs::file_type::not_found);
    }
    return true;
}

// A path on a share of a network computer, reachable only while the machine holds a
// connection to that computer. Its folders are never remembered: the connection may go.
bool resolveSharePath(Machine& m, const std::vector<std::string>& parts, ResolvedPath& out) {
    fs::path share;
    if (!connectedShareFolder(m, parts[0], parts[1], share)) return false;
    std::string host = share.native();
    std::string key = "\\\\" + parts[0] + "\\" + parts[1];
    fs::file_status status;
    if (!walkComponents(m, parts, 2, std::string(), host, key, status, out.folderFound)) return false;
    out.status = status;
    out.key = std::move(key);
    out.rootLength = share.native().size();
    out.host = std::move(host);
    return true;
}

}  // namespace

bool resolvePath(const std::string& winPath, ResolvedPath& out) {
    Machine* m = Machine::current();
    {
        char letter = 'C';
        std::string folderKey, leaf;
        if (m && splitPlain(winPath, letter, folderKey, leaf) && findInKnownFolder(*m, folderKey, leaf, out))
            return true;
    }
    char letter = 'C';
    std::vector<std::string> parts;
    if (!splitWindowsPath(winPath, letter, parts)) return false;
    if (!m) {
        setLastError(kErrorPathNotFound);
        return false;
    }
    if (letter == 0) return resolveSharePath(*m, parts, out);
    const std::string folderKey = parts.empty() ? std::string() : folderCacheKey(letter, parts, parts.size() - 1);
    if (!parts.empty() && findInKnownFolder(*m, folderKey, parts.back(), out)) return true;
    std::string host;
    std::string key;
    bool nested = false;
    {
        std::unique_lock<std::mutex> guard(driveCache().lock);
        DriveCache& cache = currentCache(*m, guard);
        nested = cache.nested;
        const Drive* drive = nullptr;
        for (const auto& d : cache.drives) {
            if (d.letter == letter) drive = &d;
        }
        if (!drive) {
            setLastError(kErrorPathNotFound);
            return false;
        }
        host = drive->host.native();
        key = std::string(1, letter) + ":";
    }
    fs::file_status status;
    const std::size_t rootLength = host.size();
    if (!walkComponents(*m, parts, 0, folderKey, host, key, status, out.folderFound)) return false;
    out.status = status;
    out.rootLength = rootLength;
    if (nested) {
        if (!toWindows(host, out.key)) out.key.clear();
    } else {
        out.key = std::move(key);
    }
    out.host = std::move(host);
    return true;
}

namespace {

// The known folder a plain path last found, as its text spelt it: the files of a removal come
// folder by folder, and each would otherwise split, fold and look up the same folder again.
// What must stay true for a path to take it: the same machine, a drive cache unchanged since
// (version: no drive re-read, no folder forgotten or walked anew), and the path's text up to
// its last separator byte for byte `text`, with one plain name behind it; then the path names
// the same known folder, spelt the same. Whether that folder is still the one at its path is
// not known here: unlinkInKnownFolder asks the disk just before it deletes.
struct LastKnownFolder {
    std::uint64_t version = 0;    // the drive cache's when it was taken
    std::uint64_t machineId = 0;  // the machine's it was found on (Machine::id; 0: none)
    std::string text;  // the path up to its last separator, byte for byte
    std::string host;
    std::string key;
};

// A last name of a plain path, as splitPlain takes one: not empty, no separator or byte no name
// may hold, not ending in a dot or a blank.
bool plainLeaf(std::string_view leaf) {
    if (leaf.empty() || leaf.back() == '.' || leaf.back() == ' ') return false;
    return std::all_of(leaf.begin(), leaf.end(), [](char c) { return kPathByte[static_cast<unsigned char>(c)] == 0; });
}

// A thread's room for resolveInKnownFolder: the folder found last and the result.
struct KnownFolderRoom {
    LastKnownFolder last;
    ResolvedPath out;
    // out's host path and key are those of an entry of the last folder: only the name at
    // their end changes for the next file of that folder.
    bool outInLast = false;
    // How many bytes of last.host name its drive's folder (0: not known), and that folder
    // opened for the last folder's deletions (-1: not yet). A drive's folder is never renamed
    // while the machine runs.
    std::size_t driveLength = 0;
    int driveFd = -1;
    // The last folder, opened name by name from the drive's folder without following a link
    // (-1: not yet), and which folder that is. What must stay true for a deletion through it:
    // last.host, looked up from the drive's folder just before, still leads to that very
    // folder. Then the file goes from the folder its path names, as a fresh walk would find
    // it; a swap after that look-up leaves the deletion in the folder held, inside the machine.
    int folderFd = -1;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    // The folder the last deletion outside a known folder opened name by name (unlinkResolved),
    // with the folder it was opened from: the first file of a folder goes that way, and the
    // next one, finding the folder known, holds this one rather than opening it again.
    struct Spare {
        std::string host;  // the folder's host path
        std::size_t rootLength = 0;
        int rootFd = -1;
        int folderFd = -1;
        void close() {
            if (rootFd >= 0) ::close(rootFd);
            if (folderFd >= 0) ::close(folderFd);
            rootFd = folderFd = -1;
        }
    } spare;

    void newLastFolder(std::size_t length) {
        closeFolders();
        driveLength = length;
        struct stat st {};
        if (length > 0 && spare.folderFd >= 0 && spare.rootLength == length && spare.host == last.host &&
            ::fstat(spare.folderFd, &st) == 0) {
            // Taken as held: heldFolder still asks whether the path leads to it before a deletion.
            driveFd = std::exchange(spare.rootFd, -1);
            folderFd = std::exchange(spare.folderFd, -1);
            folderDevice = st.st_dev;
            folderInode = st.st_ino;
        }
        spare.close();
    }
    // The last folder for a deletion in it (above), or -1 with errno set when its path leads
    // through a link or to no folder (ENOTDIR, ENOENT).
    int heldFolder();
    void closeFolders() {
        if (driveFd >= 0) ::close(driveFd);
        if (folderFd >= 0) ::close(folderFd);
        driveFd = folderFd = -1;
    }
    ~KnownFolderRoom() {
        closeFolders();
        spare.close();
    }
};

// The calling thread's room. Asked for once per call: the compiler finds a thread-local again
// after every call it makes, which costs more than the call.
[[gnu::noinline]] KnownFolderRoom& knownFolderRoom() {
    thread_local KnownFolderRoom room;
    return room;
}

// `text` up to `at`, then `name`: written over the old name where that was at least as long.
void replaceTail(std::string& text, std::size_t at, std::string_view name) {
    if (at + name.size() <= text.size()) {
        std::memcpy(text.data() + at, name.data(), name.size());
        text.erase(at + name.size());
    } else {
        text.erase(at).append(name);
    }
}

}  // namespace

const ResolvedPath* resolveInKnownFolder(const std::string& winPath) {
    Machine* m = Machine::current();
    if (!m) return nullptr;
    KnownFolderRoom& room = knownFolderRoom();
    LastKnownFolder& last = room.last;
    ResolvedPath& out = room.out;
    // The path of a file in the folder found last: its text up to a separator, and a plain name
    // behind it (which holds no separator, so that one is the last).
    const std::size_t cut = last.text.size();
    if (last.machineId == m->id() && winPath.size() > cut && kPathByte[static_cast<unsigned char>(winPath[cut])] == 1 &&
        last.version == driveCache().version.load() && std::memcmp(winPath.data(), last.text.data(), cut) == 0) {
        const std::string_view name = std::string_view(winPath).substr(cut + 1);
        if (plainLeaf(name)) {
            if (room.outInLast) {
                replaceTail(out.host, last.host.size() + 1, name);
                replaceTail(out.key, last.key.size() + 1, name);
            } else {
                entryOfFolder(last.host, last.key, name, out);
                room.outInLast = true;
            }
            return &out;
        }
    }
    room.outInLast = false;
    char letter = 'C';
    std::string folderKey, leaf;
    const std::uint64_t version = driveCache().version.load();
    const bool plain = splitPlain(winPath, letter, folderKey, leaf);
    if (!plain) {
        std::vector<std::string> parts;
        if (!splitWindowsPath(winPath, letter, parts) || parts.empty() || letter == 0) return nullptr;
        folderKey = folderCacheKey(letter, parts, parts.size() - 1);
        leaf = parts.back();
    }
    bool nested = false;
    if (!inKnownFolder(*m, folderKey, leaf, out, nested) || nested) return nullptr;
    const std::size_t driveLength = out.rootLength;
    if (plain) {
        last.version = version;
        last.machineId = m->id();
        last.text.assign(winPath, 0, winPath.size() - leaf.size() - 1);
        last.host.assign(out.host, 0, out.host.size() - leaf.size() - 1);
        last.key.assign(out.key, 0, out.key.size() - leaf.size() - 1);
        room.outInLast = true;
        // Only a drive folder the host path goes on from with a separator is walked from.
        const bool below = driveLength > 0 && driveLength < last.host.size() && last.host[driveLength] == '/';
        room.newLastFolder(below ? driveLength : 0);
    }
    return &out;
}

int unlinkInKnownFolder(const ResolvedPath& entry) {
    KnownFolderRoom& room = knownFolderRoom();
    if (&entry == &room.out && room.outInLast && room.driveLength > 0) {
        const int folder = room.heldFolder();
        if (folder < 0) return -1;
        return ::unlinkat(folder, entry.host.c_str() + room.last.host.size() + 1, 0);
    }
    return unlinkResolved(entry, 0);
}

namespace {

// The folder `below` names under the open folder `root` ("a/b/c", empty for root itself),
// opened name by name without following a link: O_PATH, or -1 with errno (ENOTDIR for a name
// that is a link or no folder, ENOENT for one missing).
int openNamesBelow(int root, const char* below, std::size_t length) {
    int fd = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    std::string name;
    for (std::size_t at = 0; fd >= 0 && at < length;) {
        const char* end = static_cast<const char*>(std::memchr(below + at, '/', length - at));
        const std::size_t next = end ? static_cast<std::size_t>(end - below) : length;
        if (next > at) {
            name.assign(below + at, next - at);
            const int inner = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const int error = errno;
            ::close(fd);
            fd = inner;
            errno = error == ELOOP ? ENOTDIR : error;
        }
        at = next + 1;
    }
    return fd;
}

}  // namespace

int KnownFolderRoom::heldFolder() {
    if (driveFd < 0) {
        const std::string drive = last.host.substr(0, driveLength);
        driveFd = ::open(drive.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (driveFd < 0) return -1;
    }
    const char* below = last.host.c_str() + driveLength + 1;
    struct stat st {};
    if (folderFd >= 0) {
        // The path's last name not followed: a link there is not the folder held.
        if (::fstatat(driveFd, below, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == folderDevice &&
            st.st_ino == folderInode)
            return folderFd;
        ::close(folderFd);
        folderFd = -1;
    }
    const int fd = openNamesBelow(driveFd, below, last.host.size() - driveLength - 1);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    folderFd = fd;
    folderDevice = st.st_dev;
    folderInode = st.st_ino;
    return folderFd;
}

namespace {

// The folder of a resolved entry opened from the folder its path was walked from (see
// unlinkResolved), and where the entry's name starts in its host path; -1 with errno. That
// root folder, opened on the way, is closed, or handed to `rootOut` when given.
int openEntryFolder(const ResolvedPath& entry, std::size_t& leaf, int* rootOut = nullptr) {
    const std::string& host = entry.host;
    const std::size_t root = entry.rootLength;
    const std::size_t slash = host.rfind('/');
    // Only an entry below its root, with a name of its own, has a folder to act in: never the
    // root itself.
    if (root == 0 || slash == std::string::npos || slash + 1 >= host.size() || slash + 1 < root ||
        (host[root - 1] != '/' && host[root] != '/')) {
        errno = EACCES;
        return -1;
    }
    leaf = slash + 1;
    const int rootFd = ::open(host.substr(0, root).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) return -1;
    const int fd = openNamesBelow(rootFd, host.c_str() + root, slash > root ? slash - root : 0);
    const int error = errno;
    if (rootOut && fd >= 0) {
        *rootOut = rootFd;
    } else {
        ::close(rootFd);
    }
    errno = error;
    return fd;
}

// Everything in the folder `name` of the open folder `parent`, then that folder itself; 0 or
// the first errno.
int removeTreeAt(int parent, const char* name, std::uint64_t& removed) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP ? ENOTDIR : errno;
    // Read whole before anything goes: a listing does not promise the names behind a deletion.
    std::vector<std::pair<std::string, unsigned char>> entries;
    int first = scanOpenFolder(fd, 32768, [&](const char* entry, unsigned char type) {
        entries.emplace_back(entry, type);
        return true;
    }) ? 0 : errno;
    for (const auto& [entry, type] : entries) {
        bool folder = type == DT_DIR;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            folder = ::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        const int error = folder ? removeTreeAt(fd, entry.c_str(), removed)
                                 : (::unlinkat(fd, entry.c_str(), 0) == 0 ? (++removed, 0) : errno);
        if (error && !first) first = error;
    }
    ::close(fd);
    if (::unlinkat(parent, name, AT_REMOVEDIR) == 0) {
        ++removed;
    } else if (!first) {
        first = errno;
    }
    return first;
}

}  // namespace

EntryFolder::EntryFolder(const ResolvedPath& entry) {
    std::size_t leaf = 0;
    fd_ = openEntryFolder(entry, leaf);
    if (fd_ >= 0) {
        name_ = entry.host.c_str() + leaf;
        // The folder is open; what the write does from here goes by it, not by the path.
        killPoint("entry-folder-open");
    }
}

EntryFolder::~EntryFolder() {
    if (fd_ >= 0) ::close(fd_);
}

int unlinkResolved(const ResolvedPath& entry, int flags) {
    std::size_t leaf = 0;
    int root = -1;
    const int folder = openEntryFolder(entry, leaf, &root);
    if (folder < 0) return -1;
    const int done = ::unlinkat(folder, entry.host.c_str() + leaf, flags);
    const int error = errno;
    KnownFolderRoom::Spare& spare = knownFolderRoom().spare;
    spare.close();
    spare.host.assign(entry.host, 0, leaf - 1);
    spare.rootLength = entry.rootLength;
    spare.rootFd = root;
    spare.folderFd = folder;
    errno = error;
    return done;
}

int renameResolved(const ResolvedPath& from, const ResolvedPath& to) {
    const EntryFolder fromFolder(from);
    if (fromFolder.fd() < 0) return -1;
    const EntryFolder toFolder(to);
    if (toFolder.fd() < 0) return -1;
    return ::renameat(fromFolder.fd(), fromFolder.name(), toFolder.fd(), toFolder.name());
}

int removeTreeResolved(const ResolvedPath& entry, std::uint64_t& removed) {
    const EntryFolder folder(entry);
    if (folder.fd() < 0) return -1;
    struct stat st {};
    int error = 0;
    const char* name = folder.name();
    if (::fstatat(folder.fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = removeTreeAt(folder.fd(), name, removed);
    } else if (::unlinkat(folder.fd(), name, 0) == 0) {
        ++removed;
    } else {
        error = errno;
    }
    errno = error;
    return error ? -1 : 0;
}

bool toHost(const std::string& winPath, fs::path& out) {
    ResolvedPath resolved;
    if (!resolvePath(winPath, resolved)) return false;
    out = std::move(resolved.host);
    return true;
}

bool toWindows(const fs::path& host, std::string& out) {
    std::error_code ec;
    fs::path abs = fs::absolute(host, ec).lexically_normal();
    for (const auto& d : drives()) {
        fs::path root = d.host.lexically_normal();
        auto rel = abs.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..") continue;
        out = std::string(1, d.letter) + ":";
        if (rel == ".") {
            out += "\\";
            return true;
        }
        for (const auto& c : rel) {
            if (c == ".") continue;
            out += "\\" + c.string();
        }
        return true;
    }
    return false;
}

std::string fullWindowsPath(const std::string& winPath) {
    char letter = 'C';
    std::vector<std::string> parts;
    if (!splitWindowsPath(winPath, letter, parts)) return {};
    if (letter == 0) return uncPath(parts);
    std::string out(1, letter);
    out += ":";
    if (parts.empty()) return out + "\\";
    for (const auto& c : parts) out += "\\" + c;
    return out;
}

std::string currentDirectory() {
    std::lock_guard<std::mutex> guard(cwdLock());
    return cwd();
}

bool setCurrentDirectory(const std::string& winPath) {
    std::string full;
    {
        char letter = 'C';
        std::vector<std::string> parts;
        if (winPath.empty() || !splitWindowsPath(winPath, letter, parts)) return false;
        if (letter == 0) {
            full = uncPath(parts);
        } else {
            full = std::string(1, letter) + ":";
            for (const auto& c : parts) full += "\\" + c;
            if (parts.empty()) full += "\\";
        }
    }
    fs::path host;
    std::error_code ec;
    if (!toHost(full, host)) return false;
    if (!fs::is_directory(host, ec)) {
        setLastError(fs::exists(host, ec) ? kErrorDirectoryInvalid : kErrorFileNotFound);
        return false;
    }
    std::lock_guard<std::mutex> guard(cwdLock());
    cwd() = full;
    return true;
}

}  // namespace plat
