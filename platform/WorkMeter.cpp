#include "platform/WorkMeter.h"

#include <ctime>

namespace plat {

WorkMeter& threadWorkMeter() {
    thread_local WorkMeter meter;
    return meter;
}

bool mayWait(std::uint64_t ms) {
    WorkMeter& meter = threadWorkMeter();
    if (meter.waitedMs <= meter.waitLimitMs && ms <= meter.waitLimitMs - meter.waitedMs) return true;
    ++meter.waitsRefused;
    return false;
}

std::uint64_t threadCpuMicros() {
    timespec now{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

MeteredWait::~MeteredWait() {
    threadWorkMeter().waitedMs += static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
}

}  // namespace plat
