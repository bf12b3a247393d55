// What a fresh Windows of each profile keeps in its registry, as far as the programs on the
// machine look: version values, the usual folders, and the keys that always exist.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/fixtures/Registry.h"
#include "platform/fixtures/Services.h"

namespace plat {

namespace {

// One shell folder as it is both recorded and created: root, key and name say where the registry
// value goes, and path is its data and the directory to make. key and name are bare pointers, so
// they must outlive the list; string literals and the constants below do.
struct Folder {
    RegRoot root;
    const char* key;
    const char* name;
    std::string path;
};

const char* const kWindowsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char* const kNtKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const char* const kMachineFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char* const kUserFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// Relative to the Users root, where the subtree of a user comes first in the path; kUserFolders is
// the same place seen from the CurrentUser root.
const char* const kDefaultUserFolders = ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The shell folders of the profile's family, for the machine's user.
std::vector<Folder> shellFolders(const OsProfile& p, const std::string& user) {
    std::vector<Folder> f;
    const std::string& win = p.windowsDir;
    // The 9x family returns early and ignores `user`: all its folders except Personal hang
    // directly under the Windows directory. Desktop, Programs and Start Menu are listed once per
    // root and three more for the current user only, which gives 2 * 3 + 3 = 9 entries.
    if (!p.nt) {
        for (RegRoot root : {RegRoot::CurrentUser, RegRoot::Users}) {
            const char* key = root == RegRoot::Users ? kDefaultUserFolders : kUserFolders;
            f.push_back({root, key, "Desktop", win + "\\Desktop"});
            f.push_back({root, key, "Programs", win + "\\Start Menu\\Programs"});
            f.push_back({root, key, "Start Menu", win + "\\Start Menu"});
        }
        f.push_back({RegRoot::CurrentUser, kUserFolders, "SendTo", win + "\\SendTo"});
        f.push_back({RegRoot::CurrentUser, kUserFolders, "Personal", "C:\\My Documents"});
        f.push_back({RegRoot::CurrentUser, kUserFolders, "AppData", win + "\\Application Data"});
        return f;
    }
    // The NT branches only fill these strings and the pushes at the end are shared. One left empty
    // must be tested before its push, as commonAppData is.
    std::string home, common, programs, sendTo, personal, appData, commonPrograms, commonAppData;
    // With a Windows directory of "C:\WINNT" and user "Ann", nt4 gives the home
    // "C:\WINNT\Profiles\Ann". An NT profile with a name not tested here takes the "Documents and
    // Settings" layout, so a new profile with another layout needs a branch both here and in the
    // next block.
    if (p.name == "nt4") {
        home = win + "\\Profiles\\" + user;
        common = win + "\\Profiles\\All Users";
    } else if (p.name == "vista") {
        home = "C:\\Users\\" + user;
        common = "C:\\Users\\Public";
    } else {
        home = "C:\\Documents and Settings\\" + user;
        common = "C:\\Documents and Settings\\All Users";
    }
    if (p.name == "vista") {
        const std::string roaming = home + "\\AppData\\Roaming";
        programs = roaming + "\\Microsoft\\Windows\\Start Menu\\Programs";
        sendTo = roaming + "\\Microsoft\\Windows\\SendTo";
        personal = home + "\\Documents";
        appData = roaming;
        commonPrograms = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
        commonAppData = "C:\\ProgramData";
    } else {
        programs = home + "\\Start Menu\\Programs";
        sendTo = home + "\\SendTo";
        personal = home + (p.name == "nt4" ? "\\Personal" : "\\My Documents");
        appData = home + "\\Application Data";
        commonPrograms = common + "\\Start Menu\\Programs";
        // On nt4 the string stays empty, and the list then has no "Common AppData" entry at all
        // rather than one with an empty path.
        if (p.name != "nt4") commonAppData = common + "\\Application Data";
    }
    f.push_back({RegRoot::CurrentUser, kUserFolders, "Desktop", home + "\\Desktop"});
    f.push_back({RegRoot::CurrentUser, kUserFolders, "Programs", programs});
    f.push_back({RegRoot::CurrentUser, kUserFolders, "SendTo", sendTo});
    f.push_back({RegRoot::CurrentUser, kUserFolders, "Personal", personal});
    f.push_back({RegRoot::CurrentUser, kUserFolders, "AppData", appData});
    f.push_back({RegRoot::LocalMachine, kMachineFolders, "Common Desktop", common + "\\Desktop"});
    f.push_back({RegRoot::LocalMachine, kMachineFolders, "Common Programs", commonPrograms});
    if (!commonAppData.empty()) f.push_back({RegRoot::LocalMachine, kMachineFolders, "Common AppData", commonAppData});
    return f;
}

// "C:\A\B" -> <machine>/drive_c/A/B
void makeFolder(Machine& machine, const std::string& winPath) {
    // Paths too short or without a colon in second place are ignored. The drive letter itself is
    // not looked at: each accepted path ends up under drive_c.
    if (winPath.size() < 3 || winPath[1] != ':') return;
    std::filesystem::path host = machine.root() / "drive_c";
    std::string rest = winPath.substr(3);
    std::size_t start = 0;
    // Adds one component at a time, because a backslash is no separator to std::filesystem on a
    // POSIX host. For "Program Files\Common Files" the first pass takes characters 0 to 12 and
    // moves start to 14; the second finds no backslash, takes the rest up to 26 and ends the loop.
    while (start < rest.size()) {
        std::size_t end = rest.find('\\', start);
        if (end == std::string::npos) end = rest.size();
        host /= rest.substr(start, end - start);
        start = end + 1;
    }
    // With an error_code the call does not throw, and ec is not read: a directory that cannot be
    // made does not stop the seeding, and one that already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(host, ec);
}

}  // namespace

void seedRegistry(Machine& machine, const OsProfile& p) {
    RegistryMachineScope scope(machine);
    // The commit is the last statement of the function, so an early return added in between would
    // leave without it. The directories are made straight on the host disk and are not part of the
    // store.
    Transaction tx(machine.store());

    // A 32-bit program on 64-bit Windows sees the 32-bit program folder.
    const std::string programFiles = p.is64 ? "C:\\Program Files (x86)" : "C:\\Program Files";
    regPutString(RegRoot::LocalMachine, kWindowsKey, "ProgramFilesDir", programFiles);
    regPutString(RegRoot::LocalMachine, kWindowsKey, "CommonFilesDir", programFiles + "\\Common Files");
    // Missing parents are created too, so this one call also makes the program folder itself.
    makeFolder(machine, programFiles + "\\Common Files");
    if (!p.nt) {
        regPutString(RegRoot::LocalMachine, kWindowsKey, "VersionNumber", p.versionNumber);
        regPutString(RegRoot::LocalMachine, kWindowsKey, "SubVersionNumber", p.subVersion);
        regPutString(RegRoot::LocalMachine, kWindowsKey, "ProductName", p.productName);
        regPutString(RegRoot::LocalMachine, kWindowsKey, "SystemRoot", p.windowsDir);
    } else {
        regPutString(RegRoot::LocalMachine, kNtKey, "CurrentVersion", p.currentVersion);
        regPutString(RegRoot::LocalMachine, kNtKey, "CurrentBuildNumber", p.currentBuild);
        regPutString(RegRoot::LocalMachine, kNtKey, "ProductName", p.productName);
        // Without a service pack string the value is left out, so a program asking for it gets
        // error 2 instead of an empty string.
        if (!p.csdVersion.empty()) regPutString(RegRoot::LocalMachine, kNtKey, "CSDVersion", p.csdVersion);
        regPutString(RegRoot::LocalMachine, kNtKey, "SystemRoot", p.windowsDir);
    }
    for (const auto& folder : shellFolders(p, machine.setting("user_name", "Administrator"))) {
        regPutString(folder.root, folder.key, folder.name, folder.path);
        makeFolder(machine, folder.path);
    }

    // Keys that every Windows has and that programs write into without creating them.
    RegKey base, key;
    // `base` is reused for each root, and `key` only receives the result. Creating a key that
    // exists just opens it, so the overlap with keys made by the values above does no harm. A root
    // that cannot be connected skips its own group only.
    if (regConnect("", RegRoot::LocalMachine, base)) {
        for (const char* path : {"SOFTWARE\\Classes", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                                 "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                 "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"})
            regCreateKey(base, path, key);
        if (p.nt) regCreateKey(base, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", key);
    }
    if (regConnect("", RegRoot::CurrentUser, base)) {
        if (p.nt) regCreateKey(base, "Environment", key);
        regCreateKey(base, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", key);
    }
    if (regConnect("", RegRoot::CurrentConfig, base)) regCreateKey(base, "Software", key);
    tx.commit();
}

}  // namespace plat
