#include "platform/NamedObjects.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/WorkMeter.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace plat {

namespace detail {

// One object as this process sees it; shared by all handles of the process to the object.
struct NamedObjectState {
    std::string run;   // the machine's run/ folder
    std::string file;  // host path in run/
    std::uint32_t kind = 0;
    int fd = -1;  // holds a shared lock while the object is in use here
    void* base = nullptr;
    std::size_t mapSize = 0;
    std::size_t dataSize = 0;
    int handles = 0;
    // Levels of mutex ownership held by threads of this process. While any is held the
    // mapping stays: the owning thread's robust-mutex list points into it.
    std::atomic<int> owned{0};
};

}  // namespace detail

namespace {

using detail::NamedObjectState;

constexpr std::uint32_t kMagic = 0x4f4d4e57;  // "WNMO"
constexpr std::size_t kPayloadOffset = 64;

struct FileHeader {
    std::uint32_t magic;
    std::uint32_t kind;
    std::uint64_t dataSize;
};
static_assert(sizeof(FileHeader) <= kPayloadOffset);
static_assert(sizeof(pthread_mutex_t) + kPayloadOffset <= 4096);

std::mutex& tableLock() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::shared_ptr<NamedObjectState>>& table() {
    static std::map<std::string, std::shared_ptr<NamedObjectState>> t;
    return t;
}

const char* kindPrefix(std::uint32_t kind) {
    switch (kind) {
        case 1: return "mutex-";
        case 2: return "event-";
        default: return "memory-";
    }
}

// A file name that keeps the object name readable and cannot leave run/.
std::string encodeName(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '{' || c == '}' || (c == '.' && !out.empty());
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    if (out.size() > 200) {
        std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the whole name
        for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
        char tail[20];
        std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(h));
        out = out.substr(0, 150) + tail;
    }
    return out;
}

std::string objectName(const std::string& name) {
    for (const char* prefix : {"Global\\", "Local\\"}) {
        std::size_t n = std::strlen(prefix);
        if (name.compare(0, n, prefix) == 0) return name.substr(n);
    }
    return name;
}

// Serialises creation and removal of objects among all processes of the machine.
class Guard {
public:
    explicit Guard(const std::string& runFolder) {
        fd_ = ::open((runFolder + "/.objects.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~Guard() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

void initPayload(NamedObjectState& s) {
    auto* header = static_cast<FileHeader*>(s.base);
    char* payload = static_cast<char*>(s.base) + kPayloadOffset;
    if (s.kind == 1) {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(reinterpret_cast<pthread_mutex_t*>(payload), &attr);
        pthread_mutexattr_destroy(&attr);
    }
    // No fence is needed before the magic: the creator holds the file's exclusive lock until
    // the header is whole, and a second opener reads it only after taking its shared lock.
    header->kind = s.kind;
    header->dataSize = s.dataSize;
    header->magic = kMagic;
}

std::size_t payloadBytes(std::uint32_t kind, std::size_t dataSize) {
    switch (kind) {
        case 1: return sizeof(pthread_mutex_t);
        case 2: return sizeof(std::uint32_t);
        default: return dataSize;
    }
}

// Unmaps and closes; removes the file when no other process holds the object.
void destroy(NamedObjectState& s) {
    Guard guard(s.run);
    if (s.base) ::munmap(s.base, s.mapSize);
    s.base = nullptr;
    if (s.fd >= 0) {
        if (guard.ok() && ::flock(s.fd, LOCK_EX | LOCK_NB) == 0) ::unlink(s.file.c_str());
        ::close(s.fd);
    }
    s.fd = -1;
}

bool mapFile(NamedObjectState& s, std::size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, s.fd, 0);
    if (p == MAP_FAILED) return false;
    s.base = p;
    s.mapSize = size;
    return true;
}

// Opens or creates the object's file under the guard. Sets existed when another holder
// keeps the object alive.
bool openObject(NamedObjectState& s, bool create, bool& existed) {
    ::mkdir(s.run.c_str(), 0700);
    Guard guard(s.run);
    if (!guard.ok()) return fail(kErrorAccessDenied);
    int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    s.fd = ::open(s.file.c_str(), flags, 0600);
    if (s.fd < 0) return fail(errno == ENOENT ? kErrorFileNotFound : kErrorAccessDenied);
    ::fchmod(s.fd, 0600);
    bool alone = ::flock(s.fd, LOCK_EX | LOCK_NB) == 0;
    if (alone) {
        // Nobody holds it: whatever the file holds is left from a crash.
        if (!create) {
            ::unlink(s.file.c_str());
            ::close(s.fd);
            s.fd = -1;
            return fail(kErrorFileNotFound);
        }
        std::size_t size = kPayloadOffset + payloadBytes(s.kind, s.dataSize);
        if (::ftruncate(s.fd, 0) != 0 || ::ftruncate(s.fd, static_cast<off_t>(size)) != 0 || !mapFile(s, size)) {
            ::close(s.fd);
            s.fd = -1;
            return fail(kErrorNotEnoughMemory);
        }
        initPayload(s);
        ::flock(s.fd, LOCK_SH);
        existed = false;
        return true;
    }
    ::flock(s.fd, LOCK_SH);
    struct stat st {};
    FileHeader header{};
    bool ok = ::fstat(s.fd, &st) == 0 && static_cast<std::size_t>(st.st_size) >= kPayloadOffset &&
              ::pread(s.fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
              header.magic == kMagic && header.kind == s.kind &&
              kPayloadOffset + payloadBytes(s.kind, header.dataSize) <= static_cast<std::size_t>(st.st_size);
    if (ok) {
        s.dataSize = header.dataSize;
        ok = mapFile(s, kPayloadOffset + payloadBytes(s.kind, s.dataSize));
    }
    if (!ok) {
        ::close(s.fd);
        s.fd = -1;
        return fail(kErrorInvalidHandle);
    }
    existed = true;
    return true;
}

// Levels of mutex ownership the calling thread holds, per object. A release by a thread
// that owns nothing never reaches the mutex: unlocking a mutex one does not own is refused
// by robust mutexes, but is still a fault to the thread sanitizer and to other mutex kinds.
std::map<const NamedObjectState*, int>& ownedLevels() {
    thread_local std::map<const NamedObjectState*, int> levels;
    return levels;
}

// A timed lock. The thread sanitizer does not see pthread_mutex_clocklock, so it is told of
// the lock itself. A mutex whose owner already died is taken with the plain try first: the
// sanitizer sees that one, together with the owner's death.
int timedLock(pthread_mutex_t* m, const timespec& deadline) {
    int rc = pthread_mutex_trylock(m);
    if (rc != EBUSY) return rc;
#if defined(__SANITIZE_THREAD__)
    __tsan_mutex_pre_lock(m, __tsan_mutex_try_lock);
    rc = pthread_mutex_clocklock(m, CLOCK_MONOTONIC, &deadline);
    const bool locked = rc == 0 || rc == EOWNERDEAD;
    __tsan_mutex_post_lock(m, locked ? __tsan_mutex_try_lock : __tsan_mutex_try_lock | __tsan_mutex_try_lock_failed,
                           0);
#else
    rc = pthread_mutex_clocklock(m, CLOCK_MONOTONIC, &deadline);
#endif
    return rc;
}

timespec deadlineAfter(std::uint32_t ms) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += ms / 1000;
    ts.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

// Time left until a monotonic deadline; false when it has passed.
bool remaining(const timespec& deadline, timespec& left) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    left.tv_sec = deadline.tv_sec - now.tv_sec;
    left.tv_nsec = deadline.tv_nsec - now.tv_nsec;
    if (left.tv_nsec < 0) {
        left.tv_sec -= 1;
        left.tv_nsec += 1000000000L;
    }
    return left.tv_sec > 0 || (left.tv_sec == 0 && left.tv_nsec > 0);
}

}  // namespace

NamedHandle::~NamedHandle() { close(); }

NamedHandle::NamedHandle(NamedHandle&& other) noexcept : state_(std::move(other.state_)), existed_(other.existed_) {
    other.existed_ = false;
}

NamedHandle& NamedHandle::operator=(NamedHandle&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
        existed_ = other.existed_;
        other.existed_ = false;
    }
    return *this;
}

void NamedHandle::close() {
    if (!state_) return;
    std::lock_guard<std::mutex> lock(tableLock());
    auto s = std::move(state_);
    existed_ = false;
    if (--s->handles > 0 || s->owned.load() > 0) return;
    destroy(*s);
    auto it = table().find(s->file);
    if (it != table().end() && it->second == s) table().erase(it);
}

bool NamedHandle::attach(Kind kind, const std::string& name, bool create, std::size_t size) {
    close();
    Machine* m = Machine::current();
    if (!m) return fail(kErrorPathNotFound);
    std::string bare = objectName(name);
    if (bare.empty()) return fail(kErrorInvalidName);
    std::string run = m->runFolder().string();
    std::string file = run + "/" + kindPrefix(static_cast<std::uint32_t>(kind)) + encodeName(bare);

    std::lock_guard<std::mutex> lock(tableLock());
    auto it = table().find(file);
    if (it != table().end()) {
        ++it->second->handles;
        state_ = it->second;
        existed_ = true;
        setLastError(create ? kErrorAlreadyExists : kErrorSuccess);
        return true;
    }
    auto s = std::make_shared<NamedObjectState>();
    s->run = run;
    s->file = file;
    s->kind = static_cast<std::uint32_t>(kind);
    s->dataSize = size;
    bool existed = false;
    if (!openObject(*s, create, existed)) return false;
    s->handles = 1;
    table()[file] = s;
    state_ = s;
    existed_ = existed;
    setLastError(existed && create ? kErrorAlreadyExists : kErrorSuccess);
    return true;
}

void* NamedHandle::payload() const {
    return state_ ? static_cast<char*>(state_->base) + kPayloadOffset : nullptr;
}

bool NamedMutex::create(const std::string& name) { return attach(Kind::Mutex, name, true, 0); }
bool NamedMutex::open(const std::string& name) { return attach(Kind::Mutex, name, false, 0); }

WaitResult NamedMutex::wait(std::uint32_t timeoutMs) {
    if (!state_) {
        setLastError(kErrorInvalidHandle);
        return WaitResult::Failed;
    }
    auto* m = static_cast<pthread_mutex_t*>(payload());
    const MeteredWait waiting;
    int rc;
    if (timeoutMs == kInfinite) {
        rc = pthread_mutex_lock(m);
    } else if (timeoutMs == 0) {
        rc = pthread_mutex_trylock(m);
        if (rc == EBUSY) rc = ETIMEDOUT;
    } else {
        rc = timedLock(m, deadlineAfter(timeoutMs));
    }
    switch (rc) {
        case 0:
            ++state_->owned;
            ++ownedLevels()[state_.get()];
            return WaitResult::Signaled;
        case EOWNERDEAD:
            pthread_mutex_consistent(m);
            ++state_->owned;
            ++ownedLevels()[state_.get()];
            return WaitResult::Abandoned;
        case ETIMEDOUT:
            setLastError(kErrorWaitTimeout);
            return WaitResult::Timeout;
        default:
            setLastError(kErrorInvalidHandle);
            return WaitResult::Failed;
    }
}

bool NamedMutex::release() {
    if (!state_) return fail(kErrorInvalidHandle);
    auto& levels = ownedLevels();
    auto mine = levels.find(state_.get());
    if (mine == levels.end() || pthread_mutex_unlock(static_cast<pthread_mutex_t*>(payload())) != 0)
        return fail(kErrorNotOwner);
    if (--mine->second == 0) levels.erase(mine);
    --state_->owned;
    return true;
}

bool NamedEvent::create(const std::string& name) { return attach(Kind::Event, name, true, 0); }
bool NamedEvent::open(const std::string& name) { return attach(Kind::Event, name, false, 0); }

bool NamedEvent::set() {
    if (!state_) return fail(kErrorInvalidHandle);
    auto* word = static_cast<std::uint32_t*>(payload());
    std::atomic_ref<std::uint32_t>(*word).store(1);
    // Every waiter wakes and tries to take the signal; one wins, the rest sleep again. Waking
    // only one could strand the signal if that waiter died before taking it.
    ::syscall(SYS_futex, word, FUTEX_WAKE, 0x7fffffff, nullptr, nullptr, 0);
    return true;
}

WaitResult NamedEvent::wait(std::uint32_t timeoutMs) {
    if (!state_) {
        setLastError(kErrorInvalidHandle);
        return WaitResult::Failed;
    }
    auto* word = static_cast<std::uint32_t*>(payload());
    const MeteredWait waiting;
    std::atomic_ref<std::uint32_t> signal(*word);
    const timespec deadline = deadlineAfter(timeoutMs == kInfinite ? 0 : timeoutMs);
    for (;;) {
        std::uint32_t expected = 1;
        if (signal.compare_exchange_strong(expected, 0)) return WaitResult::Signaled;
        timespec left{};
        const timespec* limit = nullptr;
        if (timeoutMs != kInfinite) {
            if (!remaining(deadline, left)) {
                setLastError(kErrorWaitTimeout);
                return WaitResult::Timeout;
            }
            limit = &left;
        }
        // Sleeps only while the word is still 0; a set() in between makes it return at once.
        ::syscall(SYS_futex, word, FUTEX_WAIT, 0, limit, nullptr, 0);
    }
}

bool SharedMemory::create(const std::string& name, std::size_t size) {
    if (size == 0) return fail(kErrorInvalidParameter);
    return attach(Kind::Memory, name, true, size);
}

bool SharedMemory::open(const std::string& name) { return attach(Kind::Memory, name, false, 0); }

std::size_t SharedMemory::size() const { return state_ ? state_->dataSize : 0; }

}  // namespace plat
