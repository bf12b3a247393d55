#include "foundation/KeptFolders.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>

#include "foundation/OSInfo.h"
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
    std::shared_ptr<const KeptFolders> folders;
    // What `machine` was last found from: the machine's drive table and its Windows folder as
    // they were then. While they stay, the place is the same and need not be found again.
    std::string windows;
    std::uint64_t drives = 0;
};

AtStart& atStart() {
    static AtStart taken;
    return taken;
}

// The shell folders that are a user's own, by their values' names: what a program puts there
// is the program's. The same keys name folders of Windows too (the fonts, the themes'
// resources, ...), which are no user's.
const char* const kUsersFolderNames[] = {"Administrative Tools",
                                         "AppData",
                                         "Desktop",
                                         "Favorites",
                                         "Local AppData",
                                         "Local Settings",
                                         "My Music",
                                         "My Pictures",
                                         "My Video",
                                         "Personal",
                                         "Programs",
                                         "SendTo",
                                         "Start Menu",
                                         "Startup",
                                         "Common Administrative Tools",
                                         "Common AppData",
                                         "Common Desktop",
                                         "Common Documents",
                                         "Common Favorites",
                                         "Common Programs",
                                         "Common Start Menu",
                                         "Common Startup",
                                         "CommonMusic",
                                         "CommonPictures",
                                         "CommonVideo"};

bool isUsersFolderName(const std::string& name) {
    return std::any_of(std::begin(kUsersFolderNames), std::end(kUsersFolderNames),
                       [&](const char* known) { return plat::equalsNoCaseAscii(name, known); });
}

}  // namespace

void KeptFolders::takeAtStart() {
    const std::uint64_t drives = plat::drivesVersion();
    const std::string windows = plat::windowsDirectory();
    AtStart& taken = atStart();
    {
        std::lock_guard<std::mutex> guard(taken.lock);
        if (taken.folders && taken.windows == windows && taken.drives == drives) return;
    }
    const std::string machine = hostPlace(normalFolderPath(windows));
    std::lock_guard<std::mutex> guard(taken.lock);
    if (!taken.folders || taken.machine != machine) {
        taken.folders.reset(new KeptFolders(Taken{}));
        taken.machine = machine;
    }
    taken.windows = windows;
    taken.drives = drives;
}

KeptFolders::KeptFolders() {
    takeAtStart();
    AtStart& taken = atStart();
    std::lock_guard<std::mutex> guard(taken.lock);
    // Shared, not copied: every wipe asks.
    taken_ = taken.folders;
}

KeptFolders::Place KeptFolders::placeOf(const std::string& full) { return {full, hostPlace(full)}; }

// Built from the machine's own answers rather than SystemPath objects, which work out the
// Windows version for each folder.
KeptFolders::KeptFolders(Taken) {
    const std::string windows = normalFolderPath(plat::windowsDirectory());
    const std::string system = normalFolderPath(plat::systemDirectory());
    // What Windows itself and other products' installers and uninstallers rely on.
    std::vector<std::string> windowsOwn;
    if (!windows.empty()) {
        for (const char* sub : {"Driver Cache\\amd64", "Driver Cache\\i386", "Driver Cache\\x64", "Fonts", "Help",
                                "inf", "Installer", "System"})
            windowsOwn.push_back(windows + "\\" + sub);
    }
    if (!system.empty()) {
        for (const char* sub : {"catroot", "config", "drivers", "DriverStore\\FileRepository", "spool\\PRINTERS",
                                "spool\\drivers\\color"})
            windowsOwn.push_back(system + "\\" + sub);
    }
    // The spooler's folders (on the NT family below "spool"; the 9x family keeps its drivers
    // in the system folder) and the version folders where every product's drivers lie.
    std::string drivers, processors;
    if (plat::getPrinterDriverDirectory("", drivers)) {
        drivers = normalFolderPath(drivers);
        windowsOwn.push_back(drivers);
        if (!plat::equalsNoCaseAscii(drivers, system)) {
            for (const char* version : {"\\2", "\\3"}) windowsOwn.push_back(drivers + version);
            windowsOwn.push_back(parentOf(drivers) + "\\WIN40\\0");
        }
    }
    if (plat::printProcessorDirectory(processors)) windowsOwn.push_back(normalFolderPath(processors));
    // The products' folders.
    std::vector<std::string> products;
    Registry registry;
    for (const char* name : {"ProgramFilesDir", "CommonFilesDir"})
        products.push_back(normalFolderPath(registry.ReadString("HKLM", kWindowsKey, name)));
    std::string value, home, allUsers;
    // The native program folder of 64-bit Windows, which the registry's 32-bit view hides.
    if (plat::getEnvironmentVariable("ProgramW6432", value)) products.push_back(normalFolderPath(value));
    if (plat::getEnvironmentVariable("ALLUSERSPROFILE", value)) allUsers = normalFolderPath(value);
    if (plat::getEnvironmentVariable("USERPROFILE", value)) {
        home = normalFolderPath(value);
        const std::string all = parentOf(home);
        if (all.size() > 3) profiles_ = placeOf(all);  // profiles straight on a drive: none to tell apart
    }
    const std::string temp = normalFolderPath(plat::tempPath());
    const std::string windowsTemp = windows.empty() ? std::string() : windows + "\\Temp";
    const std::vector<SystemPath::ShellFolder> shellFolders = SystemPath::allShellFolders();

    std::vector<std::string> folders = {windows, system, temp, windowsTemp, allUsers, home};
    folders.insert(folders.end(), windowsOwn.begin(), windowsOwn.end());
    folders.insert(folders.end(), products.begin(), products.end());
    for (const auto& folder : shellFolders) folders.push_back(normalFolderPath(folder.path));
    for (const auto& folder : folders)
        if (!folder.empty()) folders_.push_back(placeOf(folder));
    if (!windows.empty()) windows_ = placeOf(windows);

    // The exceptions to "below the Windows folder everything is kept": the temporary folder,
    // every program's scratch, and the users' own folders (the 9x family's Start menu and
    // application data lie there), where what a product made stays deletable. None opens what
    // is Windows': an exception never is or holds the Windows or system folder, a folder
    // Windows or the products need or the profiles' folder, and never lies in the system
    // folder or one of Windows' own.
    const auto place = [](const std::string& folder) { return placeOf(folder); };
    std::vector<Place> ownPlaces, productPlaces;
    std::transform(windowsOwn.begin(), windowsOwn.end(), std::back_inserter(ownPlaces), place);
    std::transform(products.begin(), products.end(), std::back_inserter(productPlaces), place);
    const Place systemPlace = placeOf(system);
    const auto opensWindows = [&](const std::string& folder) {
        if (folder.size() <= 3 || isShareRoot(folder)) return true;
        const Place exception = placeOf(folder);
        const auto holds = [](const Place& outer, const Place& inner) {
            return isOrHolds(outer.path, inner.path) ||
                   (!outer.host.empty() && !inner.host.empty() && isOrHolds(outer.host, inner.host, '/'));
        };
        if (holds(exception, windows_) || holds(exception, systemPlace) || holds(systemPlace, exception) ||
            holds(exception, profiles_))
            return true;
        for (const auto& own : ownPlaces)
            if (holds(exception, own) || holds(own, exception)) return true;
        return std::any_of(productPlaces.begin(), productPlaces.end(),
                           [&](const Place& product) { return holds(exception, product); });
    };
    // A users' own folder is one of the logged-on user's or All Users': never the system
    // account's profile (the default user's key on the NT family), nor a folder of Windows the
    // same keys name (the fonts, the themes' resources). On the NT family it lies in one of the
    // two profiles.
    const bool nt = !OSInfo().Is9x();
    const auto usersOwn = [&](const SystemPath::ShellFolder& folder) {
        if (!isUsersFolderName(folder.name) || (nt && folder.key == SystemPath::ShellFolder::kDefaultUser))
            return false;
        const std::string path = normalFolderPath(folder.path);
        return !nt || isOrHolds(home, path) || isOrHolds(allUsers, path);
    };
    std::vector<std::string> users = {temp, windowsTemp, home};
    for (const auto& folder : shellFolders)
        if (usersOwn(folder)) users.push_back(normalFolderPath(folder.path));
    for (const auto& folder : users)
        if (!opensWindows(folder)) users_.push_back(placeOf(folder));
}

KeptFolders::Reason KeptFolders::reasonOf(const CStdString& path, bool belowWindows) const {
    if (taken_) return taken_->reasonOf(path, belowWindows);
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
