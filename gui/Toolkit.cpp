#include "gui/Toolkit.h"

#include <atomic>

#include <wx/init.h>

namespace {

std::atomic<bool>& running() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace

namespace Toolkit {

bool start(int& argc, char** argv) {
    if (!wxEntryStart(argc, argv)) return false;
    running() = true;
    return true;
}

void stop() {
    if (!running().exchange(false)) return;
    wxEntryCleanup();
}

bool isRunning() { return running().load(); }

}  // namespace Toolkit
