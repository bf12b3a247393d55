/*
 * Serves sleeps, tick counts and local time from settings that are read once and kept in one
 * shared state. Each public time function calls load first, so the settings are in place before it
 * looks at them. Under the fast clock a sleep only adds to the virtual count, which tickCount then
 * reads back.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/Machine.h"
#include "platform/WorkMeter.h"

namespace plat {

namespace {

struct ClockSettings {
    std::atomic<bool> loaded{false};
    std::atomic<bool> fast{false};
    std::atomic<bool> fixed{false};
    std::tm fixedTime{};
};

ClockSettings& state() {
    static ClockSettings s;
    return s;
}

std::atomic<std::uint64_t>& virtualMs() {
    static std::atomic<std::uint64_t> v{0};
    return v;
}

void load() {
    auto& s = state();
    if (s.loaded) return;
    bool fast = false, fixed = false;
    std::tm t{};
    if (Machine* m = Machine::current()) {
        fast = m->setting("fast_clock") == "1";
        std::string lt = m->setting("local_time");
        int y, mo, d, h, mi, se;
        // All six numbers must parse; otherwise the setting is ignored and localTime reports the
        // host's time.
        if (!lt.empty() && std::sscanf(lt.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se) == 6) {
            // struct tm counts years from 1900 and months from 0, so 2024-03-05 is stored as year
            // 124, month 2.
            t.tm_year = y - 1900;
            t.tm_mon = mo - 1;
            t.tm_mday = d;
            t.tm_hour = h;
            t.tm_min = mi;
            t.tm_sec = se;
            t.tm_isdst = -1;
            std::time_t tt = timegm(&t);
            gmtime_r(&tt, &t);  // fills the week day and the day of the year
            fixed = true;
        }
    }
    s.fixedTime = t;
    s.fixed = fixed;
    s.fast = fast;
    // Set last: a thread that finds it true skips loading and reads the values written above.
    s.loaded = true;
}

}  // namespace

void reloadClockSettings() {
    state().loaded = false;
    load();
}

namespace {

void sleepFor(std::uint32_t ms) {
    if (state().fast) {
        virtualMs() += ms;
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

void sleepMs(std::uint32_t ms) {
    load();
    threadWorkMeter().waitedMs += ms;
    sleepFor(ms);
}

void pauseMs(std::uint32_t ms) {
    load();
    threadWorkMeter().pausedMs += ms;
    sleepFor(ms);
}

std::uint64_t tickCount() {
    load();
    // With the fast clock only slept time counts, so measured waits do not depend on how
    // busy the host is.
    if (state().fast) return virtualMs().load();
    static const auto start = std::chrono::steady_clock::now();
    auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Time slept under the fast clock stays in the sum, so it is not lost when the setting is
    // switched off.
    return static_cast<std::uint64_t>(real) + virtualMs().load();
}

std::tm localTime() {
    load();
    if (state().fixed) return state().fixedTime;
    std::time_t now = std::time(nullptr);
    std::tm out{};
    localtime_r(&now, &out);
    return out;
}

}  // namespace plat
