#include "foundation/KeptFolders.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <mutex>
#include <optional>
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

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::string parentOf(const std::string& folder, char separator = '\\') {
    const std::size_t slash = folder.rfind(separator);
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

// "\\computer\share" without anything below it.
bool isShareRoot(const std::string& full) {
    if (full.size() < 2 || full[0] != '\\' || full[1] != '\\') return false;
    const std::size_t computerEnd = full.find('\\', 2);
    return computerEnd == std::string::npos || full.find('\\', computerEnd + 1) == std::string::npos;
}

// `folder` is `kept` or holds it somewhere below; `separator` parts their names.
bool isOrHolds(const std::string& folder, const std::string& kept, char separator = '\\') {
    if (folder.empty() || kept.size() < folder.size()) return false;
    if (kept.size() > folder.size() && kept[folder.size()] != separator) return false;
    return plat::equalsNoCaseAscii(std::string_view(kept).substr(0, folder.size()), folder);
}

// The length of the prefix that makes "\\?\C:\\x" the path "C:\\x" and "\\?\UNC\\srv\\share" the path
// "\\\\srv\\share" (so do "\\.\" and the same with "/"): Windows takes such a path as it stands,
// and names the same place by it. 0 for any other path.
std::size_t longPrefixLength(const std::string& path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() < 6 || !separator(path[0]) || !separator(path[1]) || (path[2] != '?' && path[2] != '.') ||
        !separator(path[3]))
        return 0;
    if (path.size() >= 8 && plat::equalsNoCaseAscii(std::string_view(path).substr(4, 3), "UNC") && separator(path[7]))
        return 8;
    // Anything else after the prefix is no file's path.
    return path[5] == ':' && std::isalpha(static_cast<unsigned char>(path[4])) ? 4 : 0;
}

std::string withoutLongPrefix(const std::string& path) {
    const std::size_t prefix = longPrefixLength(path);
    if (prefix == 8) return "\\\\" + path.substr(8);
    return prefix == 0 ? path : path.substr(prefix);
}

// The host place a Windows path leads to, without a trailing separator; empty when it leads
// nowhere on the machine.
std::string hostPlace(const std::string& full) {
    plat::ResolvedPath resolved;
    if (full.empty() || !plat::resolvePath(full, resolved)) return {};
    std::string host = std::move(resolved.host);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    return host;
}

// The kept folders this process took and the machine it took them on. A program serves one
// machine; a test process goes through many, each told by the place of its Windows folder.
struct AtStart {
    std::mutex lock;
    std::string machine;
    std::optional<KeptFolders> folders;
};

AtStart& atStart() {
    static AtStart taken;
    return taken;
}

}  // namespace

void KeptFolders::takeAtStart() {
    const std::string machine = hostPlace(normalFolderPath(plat::windowsDirectory()));
    AtStart& taken = atStart();
    std::lock_guard<std::mutex> guard(taken.lock);
    if (taken.folders && taken.machine == machine) return;
    taken.folders.emplace(KeptFolders(Taken{}));
    taken.machine = machine;
}

KeptFolders::KeptFolders() {
    takeAtStart();
    AtStart& taken = atStart();
    std::lock_guard<std::mutex> guard(taken.lock);
    *this = *taken.folders;
}

KeptFolders::Place KeptFolders::placeOf(const std::string& full) { return {full, hostPlace(full)}; }

// Built from the machine's own answers rather than SystemPath objects, which work out the
// Windows version for each folder.
KeptFolders::KeptFolders(Taken) {
    const std::string windows = normalFolderPath(plat::windowsDirectory());
    const std::string system = normalFolderPath(plat::systemDirectory());
    std::vector<std::string> folders = {windows, system, normalFolderPath(plat::tempPath())};
    Registry registry;
    for (const char* name : {"ProgramFilesDir", "CommonFilesDir"})
        folders.push_back(normalFolderPath(registry.ReadString("HKLM", kWindowsKey, name)));
    // What Windows itself and other products' installers and uninstallers rely on.
    if (!windows.empty()) {
        for (const char* sub : {"Driver Cache\\amd64", "Driver Cache\\i386", "Driver Cache\\x64", "Fonts", "Help",
                                "inf", "Installer", "System", "Temp"})
            folders.push_back(windows + "\\" + sub);
    }
    if (!system.empty()) {
        for (const char* sub : {"catroot", "config", "drivers", "DriverStore\\FileRepository", "spool\\PRINTERS",
                                "spool\\drivers\\color"})
            folders.push_back(system + "\\" + sub);
    }
    // The spooler's folders (on the NT family below "spool"; the 9x family keeps its drivers
    // in the system folder) and the version folders where every product's drivers lie.
    std::string drivers, processors;
    if (plat::getPrinterDriverDirectory("", drivers)) {
        drivers = normalFolderPath(drivers);
        folders.push_back(drivers);
        if (!plat::equalsNoCaseAscii(drivers, system)) {
            for (const char* version : {"\\2", "\\3"}) folders.push_back(drivers + version);
            folders.push_back(parentOf(drivers) + "\\WIN40\\0");
        }
    }
    if (plat::printProcessorDirectory(processors)) folders.push_back(normalFolderPath(processors));
    std::string profile;
    // The native program folder of 64-bit Windows, which the registry's 32-bit view hides.
    for (const char* name : {"ALLUSERSPROFILE", "ProgramW6432"})
        if (plat::getEnvironmentVariable(name, profile)) folders.push_back(normalFolderPath(profile));
    std::vector<std::string> users;
    if (plat::getEnvironmentVariable("USERPROFILE", profile)) {
        const std::string home = normalFolderPath(profile);
        folders.push_back(home);
        users.push_back(home);
        const std::string all = parentOf(home);
        if (all.size() > 3) profiles_ = placeOf(all);  // profiles straight on a drive: none to tell apart
    }
    const std::size_t windowsNeeds = folders.size();
    for (const auto& folder : SystemPath::allShellFolders()) folders.push_back(normalFolderPath(folder));
    for (const auto& folder : folders)
        if (!folder.empty()) folders_.push_back(placeOf(folder));
    // The users' folders below the Windows folder (the 9x family's Start menu and application
    // data): a product's own groups and folders there stay deletable. A shell folder that is
    // one of Windows' own (the fonts) is no user's.
    for (std::size_t i = windowsNeeds; i < folders.size(); ++i) {
        const bool windowsOwn =
            std::any_of(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(windowsNeeds),
                        [&](const std::string& f) { return plat::equalsNoCaseAscii(f, folders[i]); });
        if (!folders[i].empty() && !windowsOwn) users.push_back(folders[i]);
    }
    // The temporary folder is every program's scratch: what a program made there is its own.
    users.push_back(normalFolderPath(plat::tempPath()));
    if (!windows.empty()) users.push_back(windows + "\\Temp");
    for (const auto& folder : users)
        if (!folder.empty()) users_.push_back(placeOf(folder));
    if (!windows.empty()) windows_ = placeOf(windows);
}

KeptFolders::Reason KeptFolders::reasonOf(const CStdString& path, bool belowWindows) const {
    if (hasControlCharacter(path)) return kControlCharacter;
    const std::string full = normalFolderPath(path);
    if (full.size() <= 3 || isShareRoot(full)) return kRoot;
    const std::string host = hostPlace(full);
    for (const auto& kept : folders_)
        if (isOrHolds(full, kept.path) || isOrHolds(host, kept.host, '/')) return kNeeded;
    // Every profile: the folders right below the profiles' folder.
    if (!profiles_.path.empty() && plat::equalsNoCaseAscii(parentOf(full), profiles_.path)) return kNeeded;
    if (!profiles_.host.empty() && !host.empty() && plat::equalsNoCaseAscii(parentOf(host, '/'), profiles_.host))
        return kNeeded;
    const auto below = [&](const Place& place) {
        return (full.size() > place.path.size() && isOrHolds(place.path, full)) ||
               (!place.host.empty() && host.size() > place.host.size() && isOrHolds(place.host, host, '/'));
    };
    if (belowWindows && below(windows_) && std::none_of(users_.begin(), users_.end(), below)) return kNeeded;
    return kNotKept;
}

KeptFolders::Reason KeptFolders::reasonForMask(const CStdString& mask) const {
    if (hasControlCharacter(mask)) return kControlCharacter;
    // The name after the last separator, else after a drive ("C:*.dll").
    std::size_t nameStart = mask.find_last_of("\\/");
    if (nameStart == std::string::npos && mask.size() >= 2 && mask[1] == ':') nameStart = 1;
    return reasonFor(nameStart == std::string::npos ? CStdString(".") : CStdString(mask.substr(0, nameStart + 1)));
}

const char* KeptFolders::explain(Reason reason) {
    if (reason == kRoot) return "a drive or share root";
    if (reason == kControlCharacter) return "a path with a control character";
    return "a folder Windows, other products or the users need";
}

std::string normalFolderPath(const std::string& folder) {
    if (folder.empty()) return {};
    std::string full = plat::fullWindowsPath(withoutLongPrefix(folder));
    while (full.size() > 3 && full.back() == '\\') full.pop_back();
    return full;
}

std::string PlaceKeys::key(const CStdString& path) {
    if (hasControlCharacter(path)) return {};
    const std::string full = normalFolderPath(path);
    if (full.size() < 2) return {};
    // "C:" or "\\computer\share", then what lies below it.
    std::size_t rootEnd = 2;
    if (full[0] == '\\') {
        rootEnd = full.find('\\', 2);
        rootEnd = rootEnd == std::string::npos ? std::string::npos : full.find('\\', rootEnd + 1);
        if (rootEnd == std::string::npos) rootEnd = full.size();
    }
    std::string below = rootEnd + 1 < full.size() ? plat::lowerCaseAscii(full.substr(rootEnd)) : std::string();
    std::replace(below.begin(), below.end(), '\\', '/');
    return rootKey(full.substr(0, rootEnd)) + below;
}

std::string PlaceKeys::rootKey(const std::string& root) {
    const std::string lower = plat::lowerCaseAscii(root);
    for (const auto& [known, key] : roots_)
        if (known == lower) return key;
    // The host folder the root leads to, else its own text; either way parted by "/" only.
    std::string key = plat::lowerCaseAscii(hostPlace(root + "\\"));
    if (key.empty()) key = lower;
    std::replace(key.begin(), key.end(), '\\', '/');
    roots_.emplace_back(lower, key);
    return key;
}

std::string PlaceKeys::parentKey(const std::string& key) {
    const std::size_t slash = key.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : key.substr(0, slash);
}

bool isSamePlace(const CStdString& a, const CStdString& b) {
    PlaceKeys keys;
    const std::string first = keys.key(a);
    return !first.empty() && first == keys.key(b);
}

bool hasWildcard(const CStdString& path) {
    return path.find_first_of("*?", longPrefixLength(path)) != std::string::npos;
}

bool hasControlCharacter(const CStdString& text) { return std::any_of(text.begin(), text.end(), isControl); }

std::string printablePath(const CStdString& text) {
    std::string shown = text;
    std::replace_if(shown.begin(), shown.end(), isControl, '?');
    return shown;
}
