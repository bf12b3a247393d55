/*
 * Finds window titles by walking a snapshot of the running processes and, for each one whose
 * executable name occurs in the given text, enumerating the windows with enumWindowsProc. The
 * callback receives only a window and a process id, so it hands its result back through the shared
 * list in titles(), which is emptied at the start of every search. Each matching process adds at
 * most one title, so two instances of a program can add two.
 */
#include "services/WindowOP.h"

#include "foundation/DebugLog.h"
#include "foundation/OSInfo.h"
#include "platform/RunningPrograms.h"
#include "platform/SystemLibrary.h"

namespace {

std::vector<CStdString>& titles() {
    static std::vector<CStdString> list;
    return list;
}

}  // namespace

std::vector<CStdString> WindowOP::GetAllWindowsVisible(CStdString& names) {
    titles().clear();
    if (names.empty()) return titles();

    void* kernel = plat::loadSystemLibrary("kernel32");
    const auto create = reinterpret_cast<plat::CreateToolhelp32SnapshotFunction>(
        plat::getSystemProcAddress(kernel, "CreateToolhelp32Snapshot"));
    const auto first = reinterpret_cast<plat::Process32Function>(plat::getSystemProcAddress(kernel, "Process32First"));
    const auto next = reinterpret_cast<plat::Process32Function>(plat::getSystemProcAddress(kernel, "Process32Next"));
    const char* missing = !create ? "CreateToolhelp32Snapshot" : !first ? "Process32First" : !next ? "Process32Next"
                                                                                                     : nullptr;
    if (missing) {
        getDebugLog() << "WindowOP::" << "GetAllWindowsVisible:" << "Failed to load " << missing << std::endl;
        return titles();
    }

    plat::ToolhelpSnapshot snapshot = create(plat::kTh32csSnapProcess, 0);
    if (!snapshot) {
        getDebugLog() << "WindowOP::" << "GetAllWindowsVisible:" << "Failed to retrieve process snapshot" << std::endl;
        return titles();
    }
    // Changes the caller's text in place, so that it compares with the upper-cased executable
    // names below. The early returns above leave it as it was given.
    names.MakeUpper();
    const bool nineX = OSInfo().Is9x();
    plat::ProcessEntry32 entry;
    for (bool more = first(snapshot, entry); more; more = next(snapshot, entry)) {
        CStdString exe = entry.exeFile;
        // Windows 9x reports the full path here: "C:\WINDOWS\NOTEPAD.EXE" becomes "NOTEPAD.EXE". A
        // name without a backslash is kept whole.
        if (nineX) {
            const std::size_t slash = exe.rfind('\\');
            if (slash != std::string::npos) exe = exe.substr(slash + 1);
        }
        exe.MakeUpper();
        // An empty name would be found at position 0 of any text and so match every search.
        if (exe.empty()) continue;
        // Containment, not equality: "PAD.EXE" is found in "NOTEPAD.EXE".
        if (names.find(exe) != std::string::npos)
            plat::enumWindows(&WindowOP::enumWindowsProc, static_cast<std::intptr_t>(entry.pid));
    }
    plat::closeToolhelpSnapshot(snapshot);
    return titles();
}

bool WindowOP::enumWindowsProc(std::uint32_t window, std::intptr_t processId) {
    // Windows of all processes come through here; true moves on to the next one.
    if (plat::getWindowProcessId(window) != static_cast<std::uint32_t>(processId)) return true;
    void* user = plat::loadSystemLibrary("USER32.DLL");
    if (!user) return false;
    const auto getInfo = reinterpret_cast<plat::GetWindowInfoFunction>(plat::getSystemProcAddress(user, "GetWindowInfo"));
    plat::WindowInfo info;
    // Without GetWindowInfo no window counts as visible, and the search ends with no titles.
    if (getInfo && getInfo(window, info) && (info.style & plat::kWsVisible)) {
        char title[1024];
        // A visible window without a title is passed over, and a later window of the process may
        // still supply one.
        if (plat::getWindowText(window, title, sizeof title) > 0) {
            titles().push_back(title);
            return false;
        }
    }
    return true;
}
