/*
 * Names a broadcast message, writes it with its text to the current machine's journal, and turns a
 * missing machine or a failed journal write into the invalid-handle error.
 */
#include "platform/Broadcast.h"

#include <cstdio>

#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/RunningPrograms.h"

namespace plat {

bool broadcastMessageTimeout(std::uint32_t message, const std::string& text, std::uint32_t /*flags*/,
                             std::uint32_t /*timeoutMs*/) {
    Machine* m = Machine::current();
    if (!m) return fail(kErrorInvalidHandle);
    std::string name;
    if (message == kWmSettingChange) {
        name = "WM_SETTINGCHANGE";
    } else if (message >= 0xC000 && !(name = registeredMessageName(message)).empty()) {
        // A registered message goes by the name it was registered under.
    } else {
        char buffer[16];
        // Pads to at least four hex digits, so 0x10 is logged as 0x0010; eight digits still fit
        // the buffer.
        std::snprintf(buffer, sizeof buffer, "0x%04X", message);
        name = buffer;
    }
    return m->journal("broadcast", text.empty() ? name : name + " " + text) ? succeed() : fail(kErrorInvalidHandle);
}

}  // namespace plat
