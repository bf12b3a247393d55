#include "platform/Machine.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <span>

#include "platform/MachineTables.h"
#include "platform/Paths.h"

namespace plat {

namespace {

// One OS profile as constant data. Rows with nt false describe themselves through versionNumber
// and subVersion, rows with nt true through currentVersion and build; the fields of the other
// family stay empty.
struct ProfileRow {
    const char* name;
    bool nt;
    const char* versionNumber;
    const char* subVersion;
    const char* currentVersion;
    const char* build;
    const char* productName;
    const char* csd;
    bool allows64;
};

// Names must be lower case, because osProfile lowers the request and then compares exactly. The
// row order is also the order of osProfileNames.
const ProfileRow kProfiles[] = {
    {"95", false, "4.00.950", "", "", "", "Microsoft Windows 95", "", false},
    {"98", false, "4.10.1998", " ", "", "", "Microsoft Windows 98", "", false},
    {"98se", false, "4.10.2222", " A ", "", "", "Microsoft Windows 98", "", false},
    {"me", false, "4.90.3000", "", "", "", "Microsoft Windows ME", "", false},
    {"nt4", true, "", "", "4.0", "1381", "Microsoft Windows NT", "Service Pack 6", false},
    {"2000", true, "", "", "5.0", "2195", "Microsoft Windows 2000", "", false},
    {"xp", true, "", "", "5.1", "2600", "Microsoft Windows XP", "Service Pack 2", true},
    {"2003", true, "", "", "5.2", "3790", "Microsoft Windows Server 2003", "Service Pack 1", true},
    {"vista", true, "", "", "6.0", "6000", "Windows Vista (TM) Business", "", true},
};

// Every setting a program or a person may set; the initial values are those of a fresh
// Windows of an English (United States) user who is an administrator.
constexpr SettingInfo kSettings[] = {
    {"os", SettingInfo::kText, nullptr, nullptr, "the OS profile the machine was created with (create --os)"},
    {"os_64bit", SettingInfo::kFlag, nullptr, nullptr, "1 on 64-bit Windows (from the OS profile)"},
    {"windows_dir", SettingInfo::kText, nullptr, nullptr, "the Windows folder (from the OS profile)"},
    {"system_dir", SettingInfo::kText, nullptr, nullptr, "the system folder (from the OS profile)"},
    {"administrator", SettingInfo::kFlag, nullptr, "1", "1 when the user is an administrator"},
    {"user_langid", SettingInfo::kNumber, nullptr, "0x0409", "the user's language id (0x0407 German, ...)"},
    {"system_langid", SettingInfo::kNumber, nullptr, "0x0409", "the system's language id"},
    {"locale_name", SettingInfo::kText, nullptr, "en-US", "the user's locale name"},
    {"ansi_codepage", SettingInfo::kNumber, nullptr, "1252", "the ANSI code page of file names and texts"},
    {"computer_name", SettingInfo::kText, nullptr, "PRINTHOST", "the computer's name"},
    {"user_name", SettingInfo::kText, nullptr, "Administrator", "the logged-on user's name"},
    {"fast_clock", SettingInfo::kFlag, nullptr, "0", "1: sleeps and timed waits return at once (tests)"},
    {"local_time", SettingInfo::kTime, nullptr, "", "a fixed local time for dates in logs and texts; empty: the host's"},
    {"memory_mb", SettingInfo::kNumber, nullptr, "512", "physical memory in MB"},
    {"processor_mhz", SettingInfo::kNumber, nullptr, "2400", "processor speed in MHz"},
    {"processor_architecture", SettingInfo::kChoice, "x86|AMD64", nullptr, "the processor (from the OS profile)"},
    {"wmi_fails", SettingInfo::kFlag, nullptr, "0", "1: asking the processor speed through WMI fails"},
    {"free_disk_mb", SettingInfo::kNumber, nullptr, "20480", "free space of each fixed drive in MB"},
    {"message_boxes", SettingInfo::kChoice, "|journal", nullptr,
     "journal: message boxes go to the journal unseen, answered by message_box_answer"},
    {"message_box_answer", SettingInfo::kChoice, "|ok|yes|no|cancel", nullptr,
     "the answer of journalled message boxes; empty: their default button"},
    {"missing_exports", SettingInfo::kText, nullptr, nullptr,
     "exports of the system's libraries that are missing, \",\"-separated (SetupGetFileCompressionInfoExA...)"},
    {"missing_libraries", SettingInfo::kText, nullptr, nullptr,
     "system libraries that cannot be loaded, \",\"-separated (advapi32.dll...)"},
    {"registry_delete_refusals", SettingInfo::kNumber, nullptr, nullptr,
     "the next so many registry key deletions fail with error 5 (a key another program holds), counted down"},
    {"winsock_error", SettingInfo::kNumber, nullptr, nullptr,
     "non-zero: starting WinSock fails with this error (10091 network not ready...)"},
    {"shell_link_refuses", SettingInfo::kText, nullptr, nullptr,
     "properties the shell's link object refuses to set, \",\"-separated "
     "(path, arguments, workingdirectory, description, icon)"},
    {"add_port_answer", SettingInfo::kText, nullptr, nullptr,
     "the port name a user types into a port monitor's add-port dialog; empty: the user cancels"},
    {"restart_requested", SettingInfo::kFlag, nullptr, nullptr, "1 after a program asked for a restart ('restart' clears it)"},
    {"update_driver_error", SettingInfo::kNumber, nullptr, nullptr,
     "non-zero: a driver update of devices fails with this error (1796, 1223 cancelled by the user...)"},
    {"update_driver_reboot", SettingInfo::kFlag, nullptr, nullptr, "1: a driver update of devices asks for a restart"},
    {"print_pictures", SettingInfo::kFlag, nullptr, nullptr,
     "1: a document the program prints itself also leaves a PNG picture of its first page in the machine's folder "
     "printed/ (Windows' own test page, through rundll32, leaves none)"},
};

// Guards currentSlot and discoveryDone. It is not recursive, so code that holds it must not call
// chooseCurrent or use. As a function's static it exists from the first call, whatever the order
// of static initialisation.
std::mutex& currentLock() {
    static std::mutex m;
    return m;
}

// Owns the current machine; Machine::current_ is only a plain copy of this pointer and must be
// cleared before the slot lets its machine go.
std::unique_ptr<Machine>& currentSlot() {
    static std::unique_ptr<Machine> slot;
    return slot;
}

// Each Machine built in this process takes the next number, starting at 1, and that includes the
// temporary one in Machine::create.
std::atomic<std::uint64_t> lastMachineId{0};

// Set by the first search and by each call of use. A search that found nothing is therefore not
// repeated, and detaching with an empty path is not undone by a later search.
bool& discoveryDone() {
    static bool done = false;
    return done;
}

// The environment variable wins and is returned unchecked; chooseCurrent tests for machine.db.
// Otherwise the search climbs from the program's own folder: for /m/drive_c/App/un it tries
// /m/drive_c/App, /m/drive_c and then /m.
std::filesystem::path discover() {
    if (const char* env = std::getenv("UNINSTALLER_MACHINE"); env && *env) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "machine.db", ec)) return dir;
        // The root folder is its own parent, so without this stop the loop would never end.
        if (dir == dir.root_path()) break;
    }
    return {};
}

// An error is dropped on purpose of the signature: callers get no result, and a folder that
// already exists is no error.
void makeFolder(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
}

}  // namespace

// Splits an optional "64" off the lower-cased name and looks up the rest: "XP64" becomes "xp" with
// is64 set. Returns false for an unknown name or a 64-bit request the row does not allow, such as
// "nt464", and leaves the output untouched then.
bool osProfile(const std::string& requested, OsProfile& out) {
    std::string name = lowerCaseAscii(requested);
    bool is64 = false;
    if (name.size() > 2 && name.compare(name.size() - 2, 2, "64") == 0) {
        is64 = true;
        name.resize(name.size() - 2);
    }
    for (const auto& row : kProfiles) {
        if (name != row.name) continue;
        if (is64 && !row.allows64) return false;
        out = OsProfile{};
        out.name = row.name;
        out.is64 = is64;
        out.nt = row.nt;
        out.versionNumber = row.versionNumber;
        out.subVersion = row.subVersion;
        out.currentVersion = row.currentVersion;
        out.currentBuild = row.build;
        out.productName = row.productName;
        out.csdVersion = row.csd;
        // The folders follow from the family and are not in the table. Both must stay full paths
        // with the system folder inside the Windows folder, because Machine::create cuts them by
        // position.
        if (!row.nt) {
            out.windowsDir = "C:\\WINDOWS";
            out.systemDir = "C:\\WINDOWS\\SYSTEM";
        } else if (name == "nt4" || name == "2000") {
            out.windowsDir = "C:\\WINNT";
            out.systemDir = "C:\\WINNT\\system32";
        } else {
            out.windowsDir = "C:\\WINDOWS";
            out.systemDir = "C:\\WINDOWS\\system32";
        }
        if (is64) out.productName += " x64";
        return true;
    }
    return false;
}

std::span<const SettingInfo> knownSettings() { return kSettings; }

// The pointer leads into the constant table, so it stays valid and is not to be freed; null means
// the name is unknown.
const SettingInfo* findSetting(const std::string& name) {
    for (const auto& setting : kSettings) {
        if (equalsNoCaseAscii(setting.name, name)) return &setting;
    }
    return nullptr;
}

std::string settingValuesText(const SettingInfo& setting) {
    switch (setting.kind) {
        case SettingInfo::kFlag: return "0|1";
        case SettingInfo::kNumber: return "a number (decimal or 0x...)";
        case SettingInfo::kTime: return "YYYY-MM-DD HH:MM:SS, or empty";
        case SettingInfo::kChoice: {
            // A kChoice row must have a choices string, since a null pointer cannot become a
            // std::string. A leading bar means that empty is allowed: "|journal" is shown as
            // "journal, or empty".
            std::string text = setting.choices;
            if (!text.empty() && text.front() == '|') return text.substr(1) + ", or empty";
            return text;
        }
        case SettingInfo::kText: break;
    }
    return "text";
}

// Checks a value against its setting's kind without storing it. The reason is written only on a
// refusal, so a caller must not read it after true. Text settings take anything.
bool settingValueFits(const SettingInfo& setting, const std::string& value, std::string& why) {
    bool fits = true;
    switch (setting.kind) {
        case SettingInfo::kFlag: fits = value == "0" || value == "1"; break;
        case SettingInfo::kNumber: {
            char* end = nullptr;
            errno = 0;
            (void)std::strtoll(value.c_str(), &end, 0);
            // Base 0 takes "1033" and "0x0409" alike, and reads a leading 0 as octal, so "010" is
            // 8. strtoll would skip a leading space, hence the separate test; errno catches
            // overflow and the end pointer catches trailing text as in "12ab".
            fits = !value.empty() && value[0] != ' ' && errno == 0 && *end == '\0';
            break;
        }
        case SettingInfo::kTime: {
            int y, mo, d, h, mi, se;
            char tail = 0;
            // Exactly six conversions are wanted: the extra %c would make it seven if anything
            // followed the seconds. Second 60 passes, which leaves room for a leap second.
            fits = value.empty() || (std::sscanf(value.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se,
                                                 &tail) == 6 &&
                                     mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h < 24 && mi >= 0 &&
                                     mi < 60 && se >= 0 && se < 61);
            break;
        }
        case SettingInfo::kChoice: {
            fits = false;
            const std::string choices = setting.choices;
            // The bound includes the string's length, so that an empty choice at the end would be
            // seen too. "|journal" yields an empty piece at 0 and "journal" at 1; then the
            // position becomes 9, past the length of 8, and the loop ends.
            for (std::size_t at = 0; at <= choices.size();) {
                std::size_t bar = choices.find('|', at);
                if (bar == std::string::npos) bar = choices.size();
                if (equalsNoCaseAscii(std::string_view(choices).substr(at, bar - at), value)) fits = true;
                at = bar + 1;
            }
            break;
        }
        case SettingInfo::kText: break;
    }
    if (!fits) why = std::string(setting.name) + " takes " + settingValuesText(setting) + ", not \"" + value + "\"";
    return fits;
}

// Lists what osProfile accepts: each row's name, followed by the same name with "64" where the row
// allows it.
std::vector<std::string> osProfileNames() {
    std::vector<std::string> names;
    for (const auto& row : kProfiles) {
        names.emplace_back(row.name);
        if (row.allows64) names.emplace_back(std::string(row.name) + "64");
    }
    return names;
}

// Opens the store but reports no failure itself; whoever builds a Machine has to ask store_->ok().
// Tables are upgraded only in a store that opened.
Machine::Machine(const std::filesystem::path& root) : root_(root), id_(++lastMachineId) {
    store_ = std::make_unique<Store>(root_ / "machine.db", machineTables());
    if (store_->ok()) upgradeMachineTables(*store_);
}

// Makes a new machine folder without making it current. An existing machine.db is refused, so a
// machine is not overwritten. On failure the error text is set, and folders made up to then
// remain.
bool Machine::create(const std::filesystem::path& root, const std::string& profileName, std::string& error) {
    OsProfile profile;
    if (!osProfile(profileName, profile)) {
        error = "unknown OS profile: " + profileName;
        return false;
    }
    std::error_code ec;
    if (std::filesystem::exists(root / "machine.db", ec)) {
        error = "a machine already exists in " + root.string();
        return false;
    }
    std::filesystem::create_directories(root / "drive_c", ec);
    std::filesystem::create_directories(root / "run", ec);
    if (ec) {
        error = "cannot create " + root.string() + ": " + ec.message();
        return false;
    }
    // Made absolute so that the machine still finds its files after the process changes its
    // working directory.
    Machine machine(std::filesystem::absolute(root));
    if (!machine.store_->ok()) {
        error = "cannot open the machine store: " + machine.store_->openError();
        return false;
    }
    {
        // The drive and all initial settings are written in one transaction, so a store whose
        // commit fails does not keep a part of them.
        Transaction tx(machine.store());
        Statement drive(machine.store(), "INSERT INTO drives(letter, host, type) VALUES('C', 'drive_c', 'fixed')");
        drive.run();
        const std::pair<const char*, std::string> fromProfile[] = {
            {"os", profile.name},
            {"os_64bit", profile.is64 ? "1" : "0"},
            {"windows_dir", profile.windowsDir},
            {"system_dir", profile.systemDir},
            {"processor_architecture", profile.is64 ? "AMD64" : "x86"},
        };
        for (const auto& [name, value] : fromProfile) machine.setSetting(name, value);
        // A null initial value writes no row, and readers get their own fallback; an empty string,
        // as for local_time, does write a row. The settings taken from the profile have null here,
        // so this loop does not overwrite them.
        for (const auto& setting : kSettings) {
            if (setting.initial) machine.setSetting(setting.name, setting.initial);
        }
        if (!tx.commit()) {
            error = "cannot write the machine store";
            return false;
        }
    }
    // The folders every Windows of the profile has.
    const auto c = root / "drive_c";
    // Drops "C:\", so "C:\WINDOWS" gives "WINDOWS". The next line drops the Windows folder and one
    // backslash: "C:\WINDOWS\system32" from position 11 gives "system32".
    const std::string winName = profile.windowsDir.substr(3);
    const std::string sysName = profile.systemDir.substr(profile.windowsDir.size() + 1);
    makeFolder(c / winName / sysName);
    makeFolder(c / winName / "Temp");
    makeFolder(c / winName / "inf");
    makeFolder(c / winName / "Fonts");
    makeFolder(c / "Program Files");
    // Runs last, so the hooks find the settings committed and the standard folders in place.
    runCreateHooks(machine, profile);
    return true;
}

std::atomic<Machine*> Machine::current_{nullptr};

// Searches for a machine at most once per process, and not at all after a call of use. The result,
// which may be null, is published in current_ while the lock is still held.
Machine* Machine::chooseCurrent() {
    std::lock_guard<std::mutex> guard(currentLock());
    if (!currentSlot() && !discoveryDone()) {
        discoveryDone() = true;
        auto root = discover();
        std::error_code ec;
        if (!root.empty() && std::filesystem::exists(root / "machine.db", ec))
            currentSlot() = std::make_unique<Machine>(std::filesystem::absolute(root));
    }
    // Release order makes the finished Machine visible before its pointer to a thread that loads
    // the pointer with acquire.
    current_.store(currentSlot().get(), std::memory_order_release);
    return currentSlot().get();
}

// For callers that cannot go on without a machine: with none it prints how to get one and ends the
// process with status 2, so the reference is always to a real machine.
Machine& Machine::require() {
    Machine* m = current();
    if (!m) {
        std::fprintf(stderr,
                     "No stand-in Windows machine: set UNINSTALLER_MACHINE to a machine folder "
                     "(made with 'machine create DIR --os xp'), or run the program from a machine's drive.\n");
        std::exit(2);
    }
    return *m;
}

// Replaces the current machine, or detaches it for an empty path. Pointers and references to the
// previous machine end here, so callers must not keep them across this call. A folder without
// machine.db returns false and leaves the previous machine current.
bool Machine::use(const std::filesystem::path& root) {
    std::lock_guard<std::mutex> guard(currentLock());
    discoveryDone() = true;
    if (root.empty()) {
        current_.store(nullptr, std::memory_order_release);
        currentSlot().reset();
        return true;
    }
    std::error_code ec;
    if (!std::filesystem::exists(root / "machine.db", ec)) return false;
    // Cleared first because the assignment below destroys the old Machine; a thread loading the
    // pointer meanwhile gets null instead of a dead object.
    current_.store(nullptr, std::memory_order_release);
    currentSlot() = std::make_unique<Machine>(std::filesystem::absolute(root));
    current_.store(currentSlot().get(), std::memory_order_release);
    return currentSlot()->store_->ok();
}

// Built on first use without a lock of its own, so the caller must hold settingsLock_, as setting
// and setSetting do.
SharedCounter& Machine::settingsCounter() {
    if (!settingsCounter_) settingsCounter_ = std::make_unique<SharedCounter>(runFolder() / ".settings.gen");
    return *settingsCounter_;
}

// Answers from the cached table while the counter still shows the value seen when the cache was
// filled, and otherwise reads the whole table again. The fallback stands in only for a setting
// with no row; a stored empty value is returned as empty.
std::string Machine::setting(const std::string& name, const std::string& fallback) {
    const std::string key = lowerCaseAscii(name);
    std::uint64_t now = 0;
    {
        std::lock_guard<std::mutex> guard(settingsLock_);
        if (settingsCounter().ok()) {
            // Taken before the query. If a setting changes while the rows are read, the cache is
            // filed under the older count and the next call reads again; a count taken afterwards
            // could hide that change.
            now = settingsCounter().value();
            if (settingsRead_ && now == settingsSeen_) {
                auto it = settings_.find(key);
                return it == settings_.end() ? fallback : it->second;
            }
        }
    }
    // Read without holding the settings' lock: a caller may hold the store's.
    std::unordered_map<std::string, std::string> fresh;
    {
        Statement q(store(), "SELECT name, value FROM settings");
        while (q.step()) fresh[lowerCaseAscii(q.getText(0))] = q.getText(1);
    }
    auto it = fresh.find(key);
    std::string value = it == fresh.end() ? fallback : it->second;
    std::lock_guard<std::mutex> guard(settingsLock_);
    // Without a working counter a change elsewhere could not be noticed, so nothing is cached and
    // each call reads the table.
    if (settingsCounter().ok()) {
        settings_ = std::move(fresh);
        settingsSeen_ = now;
        settingsRead_ = true;
    }
    return value;
}

// Base 0 reads "0x0409" as 1033. An absent or empty value, or one with text after the number,
// gives the fallback.
std::int64_t Machine::settingInt(const std::string& name, std::int64_t fallback) {
    std::string v = setting(name);
    if (v.empty()) return fallback;
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 0);
    return (end && *end == '\0') ? n : fallback;
}

// Compares whole items, ignoring ASCII case: "advapi32.dll" is found in
// "winspool.drv,ADVAPI32.DLL", but "advapi32" is not. Spaces around commas are not trimmed and
// would prevent a match.
bool Machine::settingLists(const std::string& name, std::string_view item) {
    const std::string list = setting(name);
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        if (equalsNoCaseAscii(std::string_view(list).substr(start, comma - start), item)) return true;
        start = comma + 1;
    }
    return false;
}

// Inserts or replaces the row but does not check the value; settingValueFits is the separate test
// for that.
bool Machine::setSetting(const std::string& name, const std::string& value) {
    Statement q(store(),
                "INSERT INTO settings(name, value) VALUES(?, ?) ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    q.bind(1, name).bind(2, value);
    const bool ok = q.run();
    std::lock_guard<std::mutex> guard(settingsLock_);
    // Bumped after the write, so a reader that notices the new count does not query too early. A
    // failed write bumps it as well, which costs only another read.
    settingsCounter().bump();
    settingsRead_ = false;
    return ok;
}

// Reads the table directly, past the cache, and gives only settings that have a row.
std::vector<std::pair<std::string, std::string>> Machine::settings() {
    std::vector<std::pair<std::string, std::string>> out;
    Statement q(store(), "SELECT name, value FROM settings ORDER BY name");
    while (q.step()) out.emplace_back(q.getText(0), q.getText(1));
    return out;
}

// Kind and text are bound as parameters, so quotes in a path or message need no escaping. False
// means the row was not written.
bool Machine::journal(const std::string& kind, const std::string& text) {
    Statement q(store(), "INSERT INTO journal(kind, text) VALUES(?, ?)");
    q.bind(1, kind).bind(2, text);
    return q.run();
}

std::vector<std::pair<std::string, std::string>> Machine::journalEntries(const std::string& kind) {
    std::vector<std::pair<std::string, std::string>> out;
    // An empty kind selects the whole journal. Only the other query has a placeholder, which is
    // why the bind below is conditional.
    Statement q(store(), kind.empty() ? "SELECT kind, text FROM journal ORDER BY id"
                                      : "SELECT kind, text FROM journal WHERE kind = ? ORDER BY id");
    if (!kind.empty()) q.bind(1, kind);
    while (q.step()) out.emplace_back(q.getText(0), q.getText(1));
    return out;
}

}  // namespace plat
