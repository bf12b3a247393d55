#pragma once
// What programs ask of the programs running in the machine's session and their top-level
// windows (records that fixtures and the `machine` tool seed, platform/fixtures/
// RunningPrograms.h, not host processes): a process snapshot (Toolhelp), the window list in Z
// order (topmost first), a window's owner, style and title, and registered window messages.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// --- Toolhelp (kernel32 exports, looked up by name: SystemLibrary.h) ------------------------

constexpr std::uint32_t kTh32csSnapProcess = 0x00000002;

struct ProcessEntry32 {
    std::uint32_t pid = 0;
    // The executable as the snapshot reports it: the file name on the NT family, the full
    // path on Windows 95, 98 and ME.
    std::string exeFile;
};

using ToolhelpSnapshot = void*;
// Null (an invalid handle) with the last error set when no snapshot can be taken.
ToolhelpSnapshot createToolhelp32Snapshot(std::uint32_t flags, std::uint32_t pid);
bool process32First(ToolhelpSnapshot snapshot, ProcessEntry32& entry);
bool process32Next(ToolhelpSnapshot snapshot, ProcessEntry32& entry);
bool closeToolhelpSnapshot(ToolhelpSnapshot snapshot);

using CreateToolhelp32SnapshotFunction = ToolhelpSnapshot (*)(std::uint32_t, std::uint32_t);
using Process32Function = bool (*)(ToolhelpSnapshot, ProcessEntry32&);

// --- Windows (user32) -------------------------------------------------------------------

constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kWsMinimize = 0x20000000;

struct WindowInfo {
    std::uint32_t style = 0;
};

// Calls the callback for each top-level window, topmost first, until it returns false.
// Returns false when the callback stopped it.
using EnumWindowsCallback = bool (*)(std::uint32_t window, std::intptr_t parameter);
bool enumWindows(EnumWindowsCallback callback, std::intptr_t parameter);
// The pid of the window's program; 0 for a window that does not exist.
std::uint32_t getWindowProcessId(std::uint32_t window);
// GetWindowInfo, an export of user32 looked up by name; false for a window that does not exist.
bool getWindowInfo(std::uint32_t window, WindowInfo& info);
using GetWindowInfoFunction = bool (*)(std::uint32_t, WindowInfo&);
// GetWindowTextA: copies at most size - 1 bytes of the title and a NUL; the length copied.
int getWindowText(std::uint32_t window, char* buffer, int size);

// RegisterWindowMessage: the same number (0xC000 to 0xFFFF) for the same name, ignoring case,
// in every process of every machine.
std::uint32_t registerWindowMessage(const std::string& name);
// The name a message number was registered under in this process; empty when none was.
std::string registeredMessageName(std::uint32_t message);

}  // namespace plat
