#pragma once
// The machine's clock. With the setting fast_clock=1 sleeps return at once and advance a
// virtual tick count instead, so waits and time-outs cost nothing in tests. The setting
// local_time ("YYYY-MM-DD HH:MM:SS") fixes the local time the machine reports.

#include <cstdint>
#include <ctime>

namespace plat {

void sleepMs(std::uint32_t ms);
// A pause an operation makes as part of its own work (between printers it pauses, a service's
// polls, an action's fixed waits): it sleeps as sleepMs does, and the thread's work meter
// counts it as the operation's own pause (WorkMeter::pausedMs), not as time the thread waited.
void pauseMs(std::uint32_t ms);
// Milliseconds since an arbitrary start, monotonic. With the fast clock it counts only the
// time slept, so a loop that waits on it must sleep.
std::uint64_t tickCount();
std::tm localTime();
// Re-reads the clock settings (after a test or tool changed them in this process).
void reloadClockSettings();

}  // namespace plat
