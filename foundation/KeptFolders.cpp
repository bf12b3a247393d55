#include "foundation/KeptFolders.h"

#include <string_view>

#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "platform/AsciiCase.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/Spooler.h"
#include "platform/SystemFolders.h"

namespace {

const char* const kWindowsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

std::string parentOf(const std::string& folder) {
    const std::size_t slash = folder.rfind('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

// "\\computer\share" without anything below it.
bool isShareRoot(const std::string& full) {
    if (full.size() < 2 || full[0] != '\\' || full[1] != '\\') return false;
    const std::size_t computerEnd = full.find('\\', 2);
    return computerEnd == std::string::npos || full.find('\\', computerEnd + 1) == std::string::npos;
}

// `folder` is `kept` or holds it somewhere below.
bool isOrHolds(const std::string& folder, const std::string& kept) {
    if (kept.size() < folder.size()) return false;
    if (kept.size() > folder.size() && kept[folder.size()] != '\\') return false;
    return plat::equalsNoCaseAscii(std::string_view(kept).substr(0, folder.size()), folder);
}

}  // namespace

// Built from the machine's own answers rather than SystemPath objects, which work out the
// Windows version for each folder: a removal holds this list for every folder it wipes.
KeptFolders::KeptFolders() {
    const std::string windows = normalFolderPath(plat::windowsDirectory());
    const std::string system = normalFolderPath(plat::systemDirectory());
    folders_ = {windows, system, normalFolderPath(plat::tempPath())};
    Registry registry;
    for (const char* name : {"ProgramFilesDir", "CommonFilesDir"})
        folders_.push_back(normalFolderPath(registry.ReadString("HKLM", kWindowsKey, name)));
    // What Windows itself and other products' installers and uninstallers rely on.
    if (!windows.empty()) {
        for (const char* sub : {"Driver Cache\\amd64", "Driver Cache\\i386", "Driver Cache\\x64", "Fonts", "Help",
                                "inf", "Installer", "System", "Temp"})
            folders_.push_back(windows + "\\" + sub);
    }
    if (!system.empty()) {
        for (const char* sub : {"catroot", "config", "drivers", "DriverStore\\FileRepository", "spool\\PRINTERS",
                                "spool\\drivers\\color"})
            folders_.push_back(system + "\\" + sub);
    }
    // The spooler's folders (on the NT family below "spool"; the 9x family keeps its drivers
    // in the system folder) and the version folders where every product's drivers lie.
    std::string drivers, processors;
    if (plat::getPrinterDriverDirectory("", drivers)) {
        drivers = normalFolderPath(drivers);
        folders_.push_back(drivers);
        if (!plat::equalsNoCaseAscii(drivers, system)) {
            for (const char* version : {"\\2", "\\3"}) folders_.push_back(drivers + version);
            folders_.push_back(parentOf(drivers) + "\\WIN40\\0");
        }
    }
    if (plat::printProcessorDirectory(processors)) folders_.push_back(normalFolderPath(processors));
    for (const auto& folder : SystemPath::allShellFolders()) folders_.push_back(normalFolderPath(folder));
    std::string profile;
    // The native program folder of 64-bit Windows, which the registry's 32-bit view hides.
    for (const char* name : {"ALLUSERSPROFILE", "ProgramW6432"})
        if (plat::getEnvironmentVariable(name, profile)) folders_.push_back(normalFolderPath(profile));
    if (plat::getEnvironmentVariable("USERPROFILE", profile)) {
        const std::string home = normalFolderPath(profile);
        folders_.push_back(home);
        profiles_ = parentOf(home);
        if (profiles_.size() <= 3) profiles_.clear();  // profiles straight on a drive: none to tell apart
    }
    std::erase_if(folders_, [](const std::string& folder) { return folder.empty(); });
}

KeptFolders::Reason KeptFolders::reasonFor(const CStdString& folder) const {
    const std::string full = normalFolderPath(folder);
    if (full.size() <= 3 || isShareRoot(full)) return kRoot;
    for (const auto& kept : folders_)
        if (isOrHolds(full, kept)) return kNeeded;
    // Every profile: the folders right below the profiles' folder.
    if (!profiles_.empty() && plat::equalsNoCaseAscii(parentOf(full), profiles_)) return kNeeded;
    return kNotKept;
}

const char* KeptFolders::explain(Reason reason) {
    return reason == kRoot ? "a drive or share root" : "a folder Windows, other products or the users need";
}

std::string normalFolderPath(const std::string& folder) {
    if (folder.empty()) return {};
    std::string full = plat::fullWindowsPath(folder);
    while (full.size() > 3 && full.back() == '\\') full.pop_back();
    return full;
}

bool matchesAnyFile(const CStdString& pattern) {
    return !pattern.empty() && pattern.find_first_not_of("*?.") == std::string::npos;
}
