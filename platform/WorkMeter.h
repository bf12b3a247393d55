#pragma once
// What the calling thread's calls to the machine have done so far: the bytes its file calls
// read and wrote, the files and folders they made, removed or renamed, the folder entries
// they read, the programs it started (a document handed to the shell or a help file shown
// starts one as well), the documents it printed, the work of the machine's store (registry,
// spooler, services, devices), the time the thread spent waiting and the pauses its operations
// made as part of their own work. The calls count where
// they do the work, each thread into its own meter; a caller above reads it before and after
// its own calls and takes the difference, so nothing down here knows who asks or why.

#include <chrono>
#include <cstdint>
#include <limits>

namespace plat {

struct WorkMeter {
    std::uint64_t bytesRead = 0;
    std::uint64_t bytesWritten = 0;
    std::uint64_t entriesChanged = 0;
    std::uint64_t entriesListed = 0;
    std::uint64_t programsStarted = 0;
    std::uint64_t documentsPrinted = 0;
    // The store's virtual-machine steps (what a query really walks: rows scanned, values
    // compared), the same count on every machine; and its changes, each a write to disk.
    std::uint64_t storeSteps = 0;
    std::uint64_t storeChanges = 0;
    // Milliseconds slept (on the machine's clock, so a fast clock's sleeps count as asked)
    // and spent waiting for a program or a named object.
    std::uint64_t waitedMs = 0;
    // Pauses that a bound (below) refused.
    std::uint64_t waitsRefused = 0;
    // While set below the maximum, the thread's pauses must not take waitedMs beyond it.
    std::uint64_t waitLimitMs = std::numeric_limits<std::uint64_t>::max();
    // Milliseconds of the pauses operations made as part of their own work (plat::pauseMs), as
    // asked on the machine's clock: an operation's cost, not time the thread waited.
    std::uint64_t pausedMs = 0;
    // Own pauses that a bound (below) refused.
    std::uint64_t pausesRefused = 0;
    // While set below the maximum, an own pause the caller may leave out (mayPause) must not
    // take pausedMs beyond it.
    std::uint64_t pauseLimitMs = std::numeric_limits<std::uint64_t>::max();
};

// The calling thread's meter: the machine's calls count into it, callers read it.
WorkMeter& threadWorkMeter();

// Whether a pause of that many milliseconds stays within the thread's wait limit; when it
// would not, it is counted as refused and the caller does not pause. A pause that is
// allowed is not counted here: the sleep counts it.
bool mayWait(std::uint64_t ms);
// The same for an operation's own pause of a length it was given (a service's restart pause,
// a mutex held), against pauseLimitMs.
bool mayPause(std::uint64_t ms);

// The calling thread's processor time, in microseconds (real, whatever the machine's clock).
std::uint64_t threadCpuMicros();

// Counts the real time of a wait (for a program, a named object) into the thread's meter.
class MeteredWait {
public:
    MeteredWait() : start_(std::chrono::steady_clock::now()) {}
    ~MeteredWait();
    MeteredWait(const MeteredWait&) = delete;
    MeteredWait& operator=(const MeteredWait&) = delete;

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace plat
