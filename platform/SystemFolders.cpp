/*
 * Finds the folders and program paths that Windows would report, as Windows paths. They come from
 * the machine's settings, the environment, the registry, the spooler, or from Linux's own record
 * of the running program and its libraries, translated to a machine drive. The one piece of state
 * kept here is the program path set by hand, which a mutex guards.
 */
#include "platform/SystemFolders.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Spooler.h"

namespace plat {

namespace {

// A static inside a function is built at its first use, so the lock also works for callers that
// run during static initialisation.
std::mutex& moduleLock() {
    static std::mutex m;
    return m;
}

// Hands out a reference to the shared string, so moduleLock must be held for as long as the result
// is used.
std::string& moduleOverride() {
    static std::string path;
    return path;
}

std::string machineSetting(const char* name) {
    Machine* m = Machine::current();
    return m ? m->setting(name) : std::string();
}

}  // namespace

std::string windowsDirectory() { return machineSetting("windows_dir"); }

std::string systemDirectory() { return machineSetting("system_dir"); }

std::string tempPath() {
    std::string folder;
    for (const char* name : {"TMP", "TEMP", "USERPROFILE"}) {
        // A variable that is set but empty is passed over like a missing one.
        if (getEnvironmentVariable(name, folder) && !folder.empty()) break;
        folder.clear();
    }
    if (folder.empty()) folder = windowsDirectory();
    // "C:\TEMP" becomes "C:\TEMP\". When no folder was found at all the result stays empty, not a
    // lone backslash.
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

bool moduleFileName(std::string& out) {
    {
        std::lock_guard<std::mutex> lock(moduleLock());
        if (!moduleOverride().empty()) {
            out = moduleOverride();
            return true;
        }
    }
    std::error_code ec;
    // On Linux this link names the executable of the calling process; toWindows then fails when it
    // lies on no machine drive.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && toWindows(exe, out)) return true;
    setLastError(kErrorFileNotFound);
    return false;
}

void setModuleFileName(const std::string& winPath) {
    std::lock_guard<std::mutex> lock(moduleLock());
    moduleOverride() = winPath;
}

bool libraryFileName(const void* address, std::string& out) {
    // Asks the dynamic loader which loaded object contains the address; it returns 0 when there is
    // none.
    Dl_info info{};
    if (::dladdr(address, &info) && info.dli_fname && *info.dli_fname) {
        // As the library was loaded: the machine's own spelling of its folders.
        if (toWindows(std::filesystem::path(info.dli_fname).lexically_normal(), out)) return true;
    }
    setLastError(kErrorModNotFound);
    return false;
}

bool printProcessorDirectory(std::string& out) {
    std::string drivers;
    if (!getPrinterDriverDirectory("", drivers)) return false;
    // The same environment folder as the drivers', under "prtprocs"; the 9x family keeps
    // both in the system folder.
    std::size_t spool = drivers.rfind("\\drivers\\");
    // "\drivers" is 8 characters long, so the rest keeps its backslash:
    // "C:\WINNT\system32\spool\drivers\w32x86" gives "C:\WINNT\system32\spool\prtprocs\w32x86".
    // The last "\drivers\" in the path counts.
    out = spool == std::string::npos ? drivers
                                     : drivers.substr(0, spool) + "\\prtprocs" + drivers.substr(spool + 8);
    return true;
}

bool documentsFolder(std::string& out) {
    RegKey root, key;
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    if (!regConnect("", RegRoot::CurrentUser, root) ||
        !regOpenKey(root, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", kRegRead, key) ||
        !regGetValue(key, "Personal", type, data))
        return false;
    // The value arrives as raw bytes that may include closing zeros; these are stripped, and a
    // value with nothing left counts as no folder.
    out.assign(data.begin(), data.end());
    while (!out.empty() && out.back() == '\0') out.pop_back();
    return !out.empty();
}

}  // namespace plat
