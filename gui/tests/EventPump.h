#pragma once
// The bounded event pump of every GUI test: the toolkit handles the display's events, the
// queued ones and idle time round by round, and a wait ends when its condition holds or its
// rounds are spent, never after a fixed sleep.

#include <chrono>
#include <functional>

#include <wx/app.h>
#include <wx/evtloop.h>

namespace guitest {

// Rounds until the condition holds, at most the given number; true when it held. A round
// waits at most 20 ms for an event, dispatches what came, then the queued events and idle
// time (sizes settle and destroyed windows go when the toolkit is idle).
inline bool pumpUntil(const std::function<bool()>& done, int rounds = 500) {
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (int i = 0; i < rounds; ++i) {
        if (done()) return true;
        loop.DispatchTimeout(20);
        while (loop.Pending()) loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        loop.ProcessIdle();
    }
    return done();
}

// Rounds until the condition holds or the time is up (a round ends early on a busy display, so
// a count of rounds is no bound of time there); whether it held.
inline bool pumpFor(const std::function<bool()>& done, std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (!pumpUntil(done, 5))
        if (std::chrono::steady_clock::now() > end) return false;
    return true;
}

// The given number of rounds, for what an action set off to settle.
inline void pumpEvents(int rounds = 20) { pumpUntil([] { return false; }, rounds); }

}  // namespace guitest
