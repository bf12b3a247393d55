#pragma once
// The moment both start-up probes report: the window is shown on the screen and the event
// loop has nothing left to do. Header-only, so the empty-frame probe needs the toolkit alone.

#include <cstdio>
#include <functional>

#include <wx/evtloop.h>

namespace startbench {

// Dispatches events until the window is shown and none is pending, then prints "ready" and
// returns true; false when that did not happen within the rounds (20 ms each at most).
inline bool reportWhenIdle(const std::function<bool()>& shown, int rounds = 1500) {
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    for (int i = 0; i < rounds; ++i) {
        while (loop.Pending()) loop.Dispatch();
        while (loop.ProcessIdle()) {
        }
        if (shown() && !loop.Pending()) {
            std::printf("ready\n");
            std::fflush(stdout);
            return true;
        }
        loop.DispatchTimeout(20);
    }
    return false;
}

}  // namespace startbench
