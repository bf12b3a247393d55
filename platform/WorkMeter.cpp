/*
 * Keeps one meter per thread, so counting needs no lock, and checks planned pauses against its
 * limits. MeteredWait adds elapsed real time to the same waitedMs that mayWait() tests.
 */
#include "platform/WorkMeter.h"

#include <ctime>

namespace plat {

WorkMeter& threadWorkMeter() {
    thread_local WorkMeter meter;
    return meter;
}

namespace {

// Whether `ms` more keeps `used` within `limit`; counts a refusal when it does not.
bool within(std::uint64_t used, std::uint64_t limit, std::uint64_t ms, std::uint64_t& refused) {
    // Once used <= limit the subtraction cannot wrap, whereas used + ms could. With limit 100 and
    // used 80, 20 passes and 21 is refused.
    if (used <= limit && ms <= limit - used) return true;
    ++refused;
    return false;
}

}  // namespace

bool mayWait(std::uint64_t ms) {
    WorkMeter& meter = threadWorkMeter();
    return within(meter.waitedMs, meter.waitLimitMs, ms, meter.waitsRefused);
}

bool mayPause(std::uint64_t ms) {
    WorkMeter& meter = threadWorkMeter();
    return within(meter.pausedMs, meter.pauseLimitMs, ms, meter.pausesRefused);
}

std::uint64_t threadCpuMicros() {
    timespec now{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

// Adds whole milliseconds only: a wait of 1.9 ms counts as 1.
MeteredWait::~MeteredWait() {
    threadWorkMeter().waitedMs += static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

}  // namespace plat
