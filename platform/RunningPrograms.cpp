/*
 * Answers process and window queries from two tables of the current machine's store, one row per
 * running program and one per top-level window. The add and end functions change those rows. A
 * process snapshot copies the programs once and is then walked through an opaque pointer that the
 * caller must close, while the window calls query the store again every time. Registered message
 * names are kept apart, in this process's memory behind one mutex.
 */
#include "platform/RunningPrograms.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/fixtures/RunningPrograms.h"

namespace plat {

namespace {

constexpr std::uint32_t kErrorNoMoreFiles = 18;
constexpr std::uint32_t kErrorInvalidWindowHandle = 1400;

// Sets the last error itself when there is no current machine or its store is not ok, so callers
// only return their own failure value.
Machine* ready() {
    Machine* m = Machine::current();
    if (!m || !m->store().ok()) {
        setLastError(kErrorInvalidHandle);
        return nullptr;
    }
    return m;
}

bool is9xMachine(Machine& m) {
    OsProfile profile;
    return osProfile(m.setting("os"), profile) && !profile.nt;
}

// The object behind the opaque ToolhelpSnapshot pointer. Its entries are copied when the snapshot
// is taken, so programs added or ended later do not show in it.
struct ProcessList {
    std::vector<ProcessEntry32> entries;
    std::size_t next = 0;
};

bool nextEntry(ToolhelpSnapshot snapshot, ProcessEntry32& entry) {
    auto* list = static_cast<ProcessList*>(snapshot);
    if (!list) return fail(kErrorInvalidHandle);
    // At the end `next` stays put and `entry` is left untouched, so further calls keep failing
    // with the same error.
    if (list->next >= list->entries.size()) return fail(kErrorNoMoreFiles);
    entry = list->entries[list->next++];
    return succeed();
}

// Sets the last error on failure only; a caller that wants success recorded calls succeed()
// itself.
bool findWindow(std::uint32_t window, ProgramWindow& out) {
    Machine* m = ready();
    if (!m) return false;
    Statement q(m->store(), "SELECT handle, pid, title, visible, minimized FROM program_windows WHERE handle = ?");
    q.bind(1, window);
    if (!q.step()) return fail(kErrorInvalidWindowHandle);
    out.handle = static_cast<std::uint32_t>(q.getInt(0));
    out.pid = static_cast<std::uint32_t>(q.getInt(1));
    out.title = q.getText(2);
    out.visible = q.getInt(3) != 0;
    out.minimized = q.getInt(4) != 0;
    return true;
}

// A static inside a function is built at the first call, so registering a message does not depend
// on the order in which globals are initialised.
std::mutex& messageLock() {
    static std::mutex lock;
    return lock;
}

// Use the map only while holding messageLock().
std::unordered_map<std::uint32_t, std::string>& messageNames() {
    static std::unordered_map<std::uint32_t, std::string> names;
    return names;
}

}  // namespace

bool addRunningProgram(const std::string& path, std::uint32_t& pid) {
    Machine* m = ready();
    if (!m) return false;
    if (pid == 0) {
        Statement q(m->store(), "SELECT coalesce(max(pid), 996) FROM running_programs");
        if (!q.step()) return fail(kErrorInvalidHandle);
        // Adding 4 and clearing the low two bits gives a multiple of 4 above every pid in use: an
        // empty table gives 996 + 4 = 1000, and a highest pid of 1001 gives 1005, rounded down to
        // 1004.
        pid = static_cast<std::uint32_t>(q.getInt(0) + 4) & ~3u;
    }
    // When the insert is ignored RETURNING yields no row, which is how a pid already taken is
    // noticed.
    Statement q(m->store(), "INSERT OR IGNORE INTO running_programs(pid, path) VALUES(?, ?) RETURNING pid");
    q.bind(1, pid).bind(2, path);
    return q.step() ? succeed() : fail(kErrorAlreadyExists);
}

bool addProgramWindow(const ProgramWindow& window, std::uint32_t& handle) {
    Machine* m = ready();
    if (!m) return false;
    // Selecting from running_programs makes the insert depend on the owner: a pid without a
    // program inserts nothing and the call fails. The handle comes from the store; the one in
    // `window` is ignored.
    Statement q(m->store(),
                "INSERT INTO program_windows(pid, title, visible, minimized) "
                "SELECT pid, ?, ?, ? FROM running_programs WHERE pid = ? RETURNING handle");
    q.bind(1, window.title).bind(2, window.visible ? 1 : 0).bind(3, window.minimized ? 1 : 0).bind(4, window.pid);
    if (!q.step()) return fail(kErrorInvalidParameter);
    handle = static_cast<std::uint32_t>(q.getInt(0));
    return succeed();
}

bool endRunningProgram(std::uint32_t pid) {
    Machine* m = ready();
    if (!m) return false;
    Transaction tx(m->store());
    {
        Statement windows(m->store(), "DELETE FROM program_windows WHERE pid = ?");
        windows.bind(1, pid);
        if (!windows.run()) return fail(kErrorInvalidHandle);
    }
    bool ended = false;
    {
        Statement program(m->store(), "DELETE FROM running_programs WHERE pid = ? RETURNING pid");
        program.bind(1, pid);
        ended = program.step();
        // Stepping until no row is left completes the DELETE before the commit, since SQLite
        // refuses to commit while a writing statement is pending.
        while (program.step()) {
        }
    }
    if (!ended) return fail(kErrorInvalidParameter);
    return tx.commit() ? succeed() : fail(kErrorInvalidHandle);
}

void endAllPrograms(Machine& machine) {
    if (!machine.store().ok()) return;
    machine.store().exec("DELETE FROM program_windows; DELETE FROM running_programs;");
}

std::vector<RunningProgram> runningPrograms() {
    std::vector<RunningProgram> out;
    Machine* m = ready();
    if (!m) return out;
    Statement q(m->store(), "SELECT pid, path FROM running_programs ORDER BY pid");
    while (q.step()) out.push_back({static_cast<std::uint32_t>(q.getInt(0)), q.getText(1)});
    return out;
}

std::vector<ProgramWindow> programWindows() {
    std::vector<ProgramWindow> out;
    Machine* m = ready();
    if (!m) return out;
    // Descending handles stand in for the Z order: the window with handle 12 is listed above the
    // one with handle 11.
    Statement q(m->store(), "SELECT handle, pid, title, visible, minimized FROM program_windows ORDER BY handle DESC");
    while (q.step())
        out.push_back({static_cast<std::uint32_t>(q.getInt(0)), static_cast<std::uint32_t>(q.getInt(1)),
                       q.getText(2), q.getInt(3) != 0, q.getInt(4) != 0});
    return out;
}

ToolhelpSnapshot createToolhelp32Snapshot(std::uint32_t flags, std::uint32_t /*pid*/) {
    Machine* m = ready();
    if (!m) return nullptr;
    if (!(flags & kTh32csSnapProcess)) {
        setLastError(kErrorInvalidParameter);
        return nullptr;
    }
    auto list = std::make_unique<ProcessList>();
    const bool fullPaths = is9xMachine(*m);
    for (const auto& program : runningPrograms()) {
        std::string exe = program.path;
        // The NT family reports "notepad.exe" for "C:\Windows\notepad.exe"; a path without a
        // separator stays whole.
        if (!fullPaths) {
            const std::size_t slash = exe.find_last_of("\\/");
            if (slash != std::string::npos) exe.erase(0, slash + 1);
        }
        list->entries.push_back({program.pid, exe});
    }
    setLastError(kErrorSuccess);
    return list.release();
}

bool process32First(ToolhelpSnapshot snapshot, ProcessEntry32& entry) {
    // Rewinding lets one snapshot be walked again; a null snapshot falls through to nextEntry,
    // which reports the invalid handle.
    if (auto* list = static_cast<ProcessList*>(snapshot)) list->next = 0;
    return nextEntry(snapshot, entry);
}

bool process32Next(ToolhelpSnapshot snapshot, ProcessEntry32& entry) { return nextEntry(snapshot, entry); }

bool closeToolhelpSnapshot(ToolhelpSnapshot snapshot) {
    if (!snapshot) return fail(kErrorInvalidHandle);
    delete static_cast<ProcessList*>(snapshot);
    return succeed();
}

bool enumWindows(EnumWindowsCallback callback, std::intptr_t parameter) {
    // The loop runs over a copy of the list, so a callback may add or end programs without
    // disturbing it.
    for (const auto& window : programWindows()) {
        if (!callback(window.handle, parameter)) return false;
    }
    return true;
}

std::uint32_t getWindowProcessId(std::uint32_t window) {
    ProgramWindow found;
    return findWindow(window, found) ? found.pid : 0;
}

bool getWindowInfo(std::uint32_t window, WindowInfo& info) {
    ProgramWindow found;
    if (!findWindow(window, found)) return false;
    info.style = (found.visible ? kWsVisible : 0) | (found.minimized ? kWsMinimize : 0);
    return succeed();
}

int getWindowText(std::uint32_t window, char* buffer, int size) {
    ProgramWindow found;
    if (!buffer || size <= 0) return 0;
    // Emptied before the lookup, so a window that does not exist still leaves the caller a
    // terminated string.
    buffer[0] = '\0';
    if (!findWindow(window, found)) return 0;
    // One byte is kept for the NUL: the title "Notepad" with size 5 copies "Note" and returns 4.
    const std::size_t n = std::min<std::size_t>(found.title.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, found.title.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

std::uint32_t registerWindowMessage(const std::string& name) {
    if (name.empty()) {
        setLastError(kErrorInvalidParameter);
        return 0;
    }
    std::uint32_t hash = 2166136261u;  // FNV-1a over the upper-cased name
    for (char c : name) {
        hash = (hash ^ static_cast<unsigned char>(upperAscii(c))) * 16777619u;
    }
    // The remainder is below 0x4000, which keeps the result within 0xC000 to 0xFFFF: a hash of
    // 0x12345 leaves 0x2345 and gives 0xE345.
    const std::uint32_t message = 0xC000u + hash % 0x4000u;
    std::lock_guard<std::mutex> guard(messageLock());
    // emplace keeps an existing entry, so the spelling registered first is the one reported later.
    messageNames().emplace(message, name);
    return message;
}

std::string registeredMessageName(std::uint32_t message) {
    std::lock_guard<std::mutex> guard(messageLock());
    const auto it = messageNames().find(message);
    return it == messageNames().end() ? std::string() : it->second;
}

}  // namespace plat
