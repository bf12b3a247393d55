#pragma once
// Window messages sent to every top-level window of the session (HWND_BROADCAST). No
// window of the machine answers; what was sent goes to the journal as a "broadcast" entry,
// such as "WM_SETTINGCHANGE Environment"; a registered message is named by its registered name.

#include <cstdint>
#include <string>

namespace plat {

constexpr std::uint32_t kWmSettingChange = 0x001A;
constexpr std::uint32_t kSmtoAbortIfHung = 0x0002;

// SendMessageTimeout to all top-level windows with a text parameter. Every window has
// answered (there are none that hang), so the result is true.
bool broadcastMessageTimeout(std::uint32_t message, const std::string& text, std::uint32_t flags,
                             std::uint32_t timeoutMs);

}  // namespace plat
