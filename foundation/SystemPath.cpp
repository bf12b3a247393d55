/*
 * Turns a numeric folder code into a path, asking Windows itself, the registry or the module's own
 * location. The constructor hands the code to ctor, which checks its range, makes one OSInfo and
 * one Registry and passes both to setByCode; the driver cabinet case calls back into setByCode for
 * its candidate folders. Answers obtained through platform calls pass through fitted, so a failed
 * or overlong one leaves an empty folder, and callers have to test for that. Listing the
 * registered shell folders is separate: it reads three registry keys directly and touches no
 * object.
 */
#include "foundation/SystemPath.h"

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/OSInfo.h"
#include "foundation/Registry.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Spooler.h"
#include "platform/SystemFolders.h"

namespace {

// The system's answers come in buffers of 260 characters; a longer one is a failure.
constexpr std::size_t kMaxPathChars = 260;

// The limit counts the closing NUL of a Windows path buffer, so 259 characters pass and 260 give
// an empty text instead of a cut-off path.
CStdString fitted(const std::string& folder) {
    return folder.size() < kMaxPathChars ? CStdString(folder) : CStdString();
}

const char* const kWindowsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char* const kMachineShellFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char* const kUserShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char* const kDefaultUserShellFolders =
    ".Default\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Desktop or Start-menu programs: the default user's on the 9x family and the common one on
// NT for all users, else the current user's.
CStdString shellFolder(const OSInfo& os, Registry& registry, bool allUsers, const char* userValue,
                          const char* commonValue) {
    // ReadString gives an empty text when the value cannot be read, so the folder is then empty
    // rather than falling back to another user's.
    if (allUsers && os.Is9x()) return registry.ReadString("HKU", kDefaultUserShellFolders, userValue);
    if (allUsers) return registry.ReadString("HKLM", kMachineShellFolders, commonValue);
    return registry.ReadString("HKCU", kUserShellFolders, userValue);
}

}  // namespace

SystemPath::SystemPath(int code, bool allUsers) { ctor(code, allUsers); }

// Reads through the platform layer because Registry offers no way to list values. Results come
// grouped by key: current user, machine, default user. The same value name can therefore appear
// more than once, told apart by the key it came from.
std::vector<SystemPath::ShellFolder> SystemPath::allShellFolders() {
    const struct {
        ShellFolder::Key which;
        plat::RegRoot root;
        const char* key;
    } keys[] = {
        {ShellFolder::kCurrentUser, plat::RegRoot::CurrentUser, kUserShellFolders},
        {ShellFolder::kMachine, plat::RegRoot::LocalMachine, kMachineShellFolders},
        {ShellFolder::kDefaultUser, plat::RegRoot::Users, kDefaultUserShellFolders},
    };
    std::vector<ShellFolder> folders;
    for (const auto& [which, root, key] : keys) {
        plat::RegKey base, values;
        // A key that cannot be opened is skipped without a log line, and the other keys still
        // contribute.
        if (!plat::regOpenPredefinedKey(root, base) || !plat::regOpenKey(base, key, plat::kRegRead, values))
            continue;
        std::vector<plat::RegValueEntry> entries;
        if (!plat::regListValues(values, entries)) continue;
        for (const auto& entry : entries) {
            std::string text(entry.data.begin(), entry.data.end());
            // Registry strings are normally stored with their closing NUL, which std::string would
            // keep as a character. Cutting at the first NUL makes the five bytes "C:\X" plus NUL a
            // text of four; data without a NUL stays whole.
            text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
            folders.push_back({which, entry.name, text});
        }
    }
    return folders;
}

void SystemPath::ctor(int code, bool allUsers) {
    // The cast covers both ends of the range in one test: -1 becomes 4294967295 and is refused
    // like 30. A refused code is logged and no folder is set.
    if (static_cast<unsigned int>(code) > 29u) {
        getDebugLog() << "SystemPath::ctor: invalid path code " << code << std::endl;
        return;
    }
    OSInfo os;
    Registry registry;
    setByCode(code, allUsers, os, registry);
}

// Each round starts from the folder the previous one left: two levels up from "C:\A\B\C" is
// "C:\A".
void SystemPath::goUp(int levels) {
    for (int i = 0; i < levels; ++i) setFolder(getParent().getFolder());
}

void SystemPath::setProgramFolder() {
    std::string module;
    if (!plat::moduleFileName(module) || !setFullPath(fitted(module))) setFolder("");
    // The module path ends in the program's file name, which is dropped so that only its folder
    // remains.
    setFileName("");
}

void SystemPath::setPrinterDriverFolder() {
    std::string folder;
    setFolder(plat::getPrinterDriverDirectory("", folder) ? fitted(folder) : CStdString());
}

// On 64-bit systems the candidates are tried in the order x64, amd64, i386, and the first two
// count only if the file exists. The last is not checked, so the result may name a file that is
// absent.
void SystemPath::setDriverCab(const OSInfo& os, Registry& registry) {
    if (!os.Is64Bit()) {
        setByCode(kDriverCache, false, os, registry);
        setFileName("driver.CAB");
        return;
    }
    setByCode(kDriverCacheX64, false, os, registry);
    setFileName("driver.CAB");
    if (FileOp::FileExists(*this)) return;
    // Only the folder is replaced here; the test below relies on the file name "driver.CAB" set
    // earlier still being in place.
    setByCode(kDriverCacheAmd64, false, os, registry);
    if (FileOp::FileExists(*this)) return;
    setByCode(kDriverCacheI386, false, os, registry);
    setFileName("driver32.CAB");
}

// Only the desktop and Start-menu cases look at allUsers; for other codes it changes nothing.
void SystemPath::setByCode(int code, bool allUsers, const OSInfo& os, Registry& registry) {
    const CStdString windows = fitted(plat::windowsDirectory());
    switch (code) {
        case kProgramParent:
        case kProgramParent2:
            setProgramFolder();
            goUp(2);
            break;
        case kCommonFiles: setFolder(registry.ReadString("HKLM", kWindowsKey, "CommonFilesDir")); break;
        case kCurrentDirectory: setFolder(fitted(plat::currentDirectory())); break;
        case kDesktop: setFolder(shellFolder(os, registry, allUsers, "Desktop", "Common Desktop")); break;
        case kDriverCab: setDriverCab(os, registry); break;
        case kDriverCache:
            setFolder(windows);
            appendFolder(os.Is64Bit() ? "Driver Cache\\x64" : "Driver Cache\\i386");
            break;
        case kDriverCacheI386:
            setFolder(windows);
            appendFolder("Driver Cache\\i386");
            break;
        case kDriverCacheAmd64:
            setFolder(windows);
            appendFolder("Driver Cache\\amd64");
            break;
        case kDriverCacheX64:
            setFolder(windows);
            appendFolder("Driver Cache\\x64");
            break;
        case kFonts:
            setFolder(windows);
            appendFolder("Fonts");
            break;
        case kProgramFolder: setProgramFolder(); break;
        case kPrinterDriver: setPrinterDriverFolder(); break;
        case kPrinterDriverVersion:
            setPrinterDriverFolder();
            if (os.GetType() == OSInfo::kWinNT4)
                appendFolder("2");
            else if (os.Is2000OrLater())
                appendFolder("3");
            // A system matching neither test keeps the driver directory itself, without a version
            // subfolder.
            break;
        case kPrintProcessor: {
            std::string folder;
            setFolder(plat::printProcessorDirectory(folder) ? fitted(folder) : CStdString());
            break;
        }
        case kProgramFiles: setFolder(registry.ReadString("HKLM", kWindowsKey, "ProgramFilesDir")); break;
        case kSendTo: setFolder(registry.ReadString("HKCU", kUserShellFolders, "SendTo")); break;
        case kSpooler:
            setPrinterDriverFolder();
            // On NT the driver directory typically ends in "spool\drivers\x64", so two levels up
            // is "spool" and, in the next case, one level up is "drivers". Elsewhere the directory
            // is used as it is.
            if (os.IsNT()) goUp(2);
            break;
        case kPrinterDrivers:
            setPrinterDriverFolder();
            if (os.IsNT()) goUp(1);
            break;
        case kStartMenuPrograms:
            setFolder(shellFolder(os, registry, allUsers, "Programs", "Common Programs"));
            break;
        case kSystem: setFolder(fitted(plat::systemDirectory())); break;
        case kInf:
            setFolder(windows);
            appendFolder("Inf");
            break;
        case kWindowsDrive: {
            // The drive as the C runtime splits it off: a letter and a colon, or nothing.
            const bool hasDrive = windows.size() >= 2 && windows[1] == ':';
            // "C:\Windows" gives "C:", without a trailing backslash.
            setFolder(hasDrive ? windows.Left(2) : CStdString());
            break;
        }
        case kTemp: setFolder(fitted(plat::tempPath())); break;
        case kWindows: setFolder(windows); break;
        case kPrinterDriverWin40:
            setPrinterDriverFolder();
            // Leaves the folder of the running system's architecture for its sibling:
            // "drivers\x64" becomes "drivers\Win40\0".
            goUp(1);
            appendFolder("Win40");
            appendFolder("0");
            break;
        case kPrinterDriver3:
            setPrinterDriverFolder();
            appendFolder("3");
            break;
        case kPrinterDriver2:
            setPrinterDriverFolder();
            appendFolder("2");
            break;
        case kCommonAppData: setFolder(registry.ReadString("HKLM", kMachineShellFolders, "Common AppData")); break;
        case kPersonal: {
            std::string folder;
            setFolder(plat::documentsFolder(folder) ? fitted(folder) : CStdString());
            break;
        }
        default: break;
    }
}
