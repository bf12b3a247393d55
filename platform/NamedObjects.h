#pragma once
// Named kernel objects of the machine: mutexes, auto-reset events and shared-memory blocks.
//
// An object is a file in the machine's run/ folder (mode 0600), so every process of the
// same machine sees it and no other machine does. An object exists while some handle to it
// is open in some process: each holder keeps a shared lock on the file, and a creator that
// finds no holder starts the object afresh. So a crashed process leaves nothing that blocks
// the next run; the last closer removes the file.
//
// Mutexes are robust, recursive, process-shared pthread mutexes inside the file: ownership
// belongs to a thread, a thread may take it again, and when the owning thread (or its
// process) dies the next waiter gets the mutex with WaitResult::Abandoned. Events are a
// futex word. Waits block in the kernel on real time: the other party of a wait runs in real
// time, so the machine's fast_clock does not shorten them.
//
// "Global\" and "Local\" name prefixes are dropped: the machine has one session. Names are
// case-sensitive, as Windows object names are. Failures set the last error (Errors.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

enum class WaitResult {
    Signaled,   // the event was set / the mutex is now owned by the calling thread
    Abandoned,  // the mutex is now owned by the calling thread; its previous owner died holding it
    Timeout,
    Failed,     // no object (last error 6)
};

namespace detail {
struct NamedObjectState;
}

// What the three kinds share: a handle to one named object. Movable, not copyable; the
// destructor closes the handle.
class NamedHandle {
public:
    NamedHandle() = default;
    ~NamedHandle();
    NamedHandle(NamedHandle&& other) noexcept;
    NamedHandle& operator=(NamedHandle&& other) noexcept;
    NamedHandle(const NamedHandle&) = delete;
    NamedHandle& operator=(const NamedHandle&) = delete;

    bool valid() const { return state_ != nullptr; }
    // True when create() found the object already there (Windows' ERROR_ALREADY_EXISTS).
    bool existed() const { return existed_; }
    void close();

protected:
    enum class Kind : std::uint32_t { Mutex = 1, Event = 2, Memory = 3 };
    bool attach(Kind kind, const std::string& name, bool create, std::size_t size);
    void* payload() const;

    std::shared_ptr<detail::NamedObjectState> state_;
    bool existed_ = false;
};

class NamedMutex : public NamedHandle {
public:
    // Creates the mutex, not owned, or opens it when it exists (existed() tells which).
    bool create(const std::string& name);
    // Opens an existing mutex; false (last error 2) when there is none.
    bool open(const std::string& name);
    // Waits up to timeoutMs (kInfinite: without limit; 0: just tries) to own the mutex.
    WaitResult wait(std::uint32_t timeoutMs);
    // Gives up one level of ownership; false (last error 288) when the calling thread does
    // not own it, (6) without an object.
    bool release();
};

class NamedEvent : public NamedHandle {
public:
    // Creates an auto-reset event, initially clear, or opens it when it exists.
    bool create(const std::string& name);
    bool open(const std::string& name);
    // Signals the event; one waiter takes the signal and clears it.
    bool set();
    WaitResult wait(std::uint32_t timeoutMs);
};

class SharedMemory : public NamedHandle {
public:
    // Creates a zero-filled block of size bytes, or opens the existing one (whose size then
    // holds, as on Windows).
    bool create(const std::string& name, std::size_t size);
    bool open(const std::string& name);
    void* data() const { return payload(); }
    std::size_t size() const;
};

}  // namespace plat
