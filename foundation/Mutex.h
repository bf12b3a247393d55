#pragma once
// A named mutex of the machine: the application's single-instance lock, the script's mutex
// checks and the install engine's mutex action. On Windows 2000 and later the name is
// prefixed with "Global\" (shared by all terminal sessions).

#include "foundation/CStdStr.h"
#include "platform/NamedObjects.h"

class Mutex {
public:
    // Creates the mutex, not owned, or opens it when it exists; logs when there is no handle.
    explicit Mutex(const CStdString& name);
    ~Mutex() = default;  // closes the handle; ownership stays with the thread, as on Windows
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // True when the calling thread owns the mutex within the time.
    bool wait(unsigned int milliseconds);
    bool release();
    // Releases, then closes the handle.
    void close();

    // True when the mutex existed before this object opened it.
    bool existed() const { return existed_; }
    bool hasHandle() const { return handle_.valid(); }

private:
    plat::NamedMutex handle_;
    bool existed_ = false;
};
