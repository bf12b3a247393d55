#pragma once
// The stand-in Windows machine: a folder with the machine's drives (drive_c/, ...), its
// store (machine.db) and the named objects of running processes (run/).
//
// Which machine a process uses: UNINSTALLER_MACHINE when set, else the machine whose folder
// holds the running executable. Tests and tools may choose one explicitly with use().

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/SharedCounter.h"
#include "platform/Store.h"

namespace plat {

// What a Windows version looks like to the programs on it.
struct OsProfile {
    std::string name;            // "95", "98", "98se", "me", "nt4", "2000", "xp", "2003", "vista"
    bool is64 = false;           // 64-bit Windows (the program is a 32-bit process under WOW64)
    bool nt = true;              // NT family
    std::string versionNumber;   // 9x: "VersionNumber", such as "4.10.2222"
    std::string subVersion;      // 9x: "SubVersionNumber", such as " A "
    std::string currentVersion;  // NT: "CurrentVersion", such as "5.1"
    std::string currentBuild;    // NT: "CurrentBuildNumber"
    std::string productName;     // "ProductName"
    std::string csdVersion;      // NT: "CSDVersion", such as "Service Pack 2"
    std::string windowsDir;      // "C:\WINDOWS" or "C:\WINNT"
    std::string systemDir;       // "C:\WINDOWS\system32" or "C:\WINDOWS\SYSTEM"
};

// The profile for a name such as "xp", "xp64", "vista64", "98se"; false for an unknown name.
bool osProfile(const std::string& name, OsProfile& out);
std::vector<std::string> osProfileNames();

// A setting the machine knows: what Windows would answer from elsewhere, or a switch that
// tests and people use. `machine set` refuses any other name.
struct SettingInfo {
    enum Kind { kFlag, kNumber, kText, kTime, kChoice };
    const char* name;
    Kind kind;
    const char* choices;  // kChoice: the values allowed, "|"-separated ("" among them: unset)
    const char* initial;  // written when a machine is created; null: from the OS profile, or left unset
    const char* meaning;
};
std::span<const SettingInfo> knownSettings();
// The setting of a name, ignoring case; null for a name the machine does not know.
const SettingInfo* findSetting(const std::string& name);
// Whether a value suits a setting; false with the reason.
bool settingValueFits(const SettingInfo& setting, const std::string& value, std::string& why);
// What values a setting takes, for people ("0|1", "a number", "YYYY-MM-DD HH:MM:SS or empty"...).
std::string settingValuesText(const SettingInfo& setting);

class Machine {
public:
    // Creates a new machine in an empty or missing folder; false with a reason when it cannot.
    static bool create(const std::filesystem::path& root, const std::string& profile, std::string& error);

    // The machine this process uses (discovered on first call), or null when there is none.
    static Machine* current() {
        if (Machine* m = current_.load(std::memory_order_acquire)) return m;
        return chooseCurrent();
    }
    // As current(), but a program without a machine says so on stderr and exits non-zero.
    static Machine& require();
    // Makes the machine at root the current one (null root: forget it). False when root holds no machine.
    static bool use(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }
    // Tells this object from every other Machine the process made, even one of the same root
    // made later at the same address: a cache that checked root() once for it need not again.
    std::uint64_t id() const { return id_; }
    std::filesystem::path runFolder() const { return root_ / "run"; }
    Store& store() { return *store_; }

    // Settings: what Windows would answer from elsewhere (administrator, language, names...).
    std::string setting(const std::string& name, const std::string& fallback = "");
    std::int64_t settingInt(const std::string& name, std::int64_t fallback = 0);
    // Whether a setting that lists names (separated by ",", ignoring case) names this one.
    bool settingLists(const std::string& name, std::string_view item);
    bool setSetting(const std::string& name, const std::string& value);
    std::vector<std::pair<std::string, std::string>> settings();

    // The journal of side effects that have no host equivalent (broadcasts, restarts, help files...).
    bool journal(const std::string& kind, const std::string& text);
    std::vector<std::pair<std::string, std::string>> journalEntries(const std::string& kind = "");

    explicit Machine(const std::filesystem::path& root);

private:
    // current() when no machine is chosen yet: discovers it, under a lock.
    static Machine* chooseCurrent();
    // The machine chosen, read without a lock: every file call asks for it, often several
    // times. Set under the lock whenever the choice changes; null until then.
    static std::atomic<Machine*> current_;

    // The settings' change counter, made on first use; the caller holds settingsLock_.
    SharedCounter& settingsCounter();

    std::filesystem::path root_;
    std::uint64_t id_;
    std::unique_ptr<Store> store_;
    // The settings as last read, kept while no process of the machine changed one.
    std::mutex settingsLock_;
    std::unique_ptr<SharedCounter> settingsCounter_;
    bool settingsRead_ = false;
    std::uint64_t settingsSeen_ = 0;
    std::unordered_map<std::string, std::string> settings_;  // by lower-cased name
};

// Called once when a machine is created, after its settings and drives exist: each service
// of the layer seeds what a fresh Windows of the profile has (registry values, folders...).
void runCreateHooks(Machine& machine, const OsProfile& profile);

}  // namespace plat
