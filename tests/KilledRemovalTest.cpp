// The demo product's removal, silent or by an answers file, killed at the named points of its
// last steps (the uninstaller's own removal), then carried on as a person or Windows would: the
// program run again with the same command line while it is still there and the machine
// restarted, or the machine restarted first (a power cut) and then the program run again while
// it is there. Each machine must end as after an uninterrupted run and a restart, to the last
// line of the machine tool's snapshot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/KillPoint.h"
#include "platform/Machine.h"
#include "platform/Restart.h"
#include "tests/DemoMachineState.h"
#include "tests/DemoMachines.h"
#include "tests/SuiteServices.h"

namespace fs = std::filesystem;

namespace {

const char* const kDebugLog = "C:\\kill.log";

fs::path hostPath(const fs::path& machine, const std::string& winPath) {
    std::string rest = winPath.substr(3);
    for (char& c : rest)
        if (c == '\\') c = '/';
    return machine / "drive_c" / rest;
}

// How the removal is started: silent, or with the answers file the machine holds (demoAnswers:
// both printers of the suite's driver and only its two drivers without printers, so that driver
// goes because its printers go).
enum Mode { kSilent, kAnswers, kModes };
const char* const kModeNames[kModes] = {"/S:", "/I:"};
const std::string kAnswersSwitch = std::string("/I:") + demo::kGivenAnswers;

// Runs the suite's removal on the machine, killed at the point when it is not empty, started in
// the folder `cwd` when that is not empty; whether SIGKILL ended it.
bool runRemoval(const fs::path& machine, const std::string& killAt = "", const std::string& cwd = "",
                Mode mode = kSilent) {
    const std::string program = hostPath(machine, demo::kProgram).string();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (::chdir(machine.c_str()) != 0) ::_exit(126);
        if (killAt.empty()) {
            ::unsetenv(plat::kKillAtVariable);
        } else {
            ::setenv(plat::kKillAtVariable, killAt.c_str(), 1);
        }
        if (!cwd.empty()) ::setenv("UNINSTALLER_CWD", cwd.c_str(), 1);
        const std::string log = std::string("/O:") + kDebugLog;
        const std::string how = mode == kSilent ? "/S:" : kAnswersSwitch;
        ::execl(program.c_str(), program.c_str(), how.c_str(), log.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void restart(const fs::path& machine) {
    ASSERT_TRUE(plat::Machine::use(machine));
    EXPECT_TRUE(plat::restartMachine());
    plat::Machine::use({});
}

std::vector<std::string> endState(const fs::path& machine) {
    return demo::machineSnapshot(machine, {kDebugLog, demo::kAnswers});
}

// The suite's log as each case starts from.
enum Log {
    kShared,       // as installed: the other product is in it too
    kAlone,        // it records the suite alone and goes with the suite's removal
    kOthersItems,  // the uninstaller also records a file, a folder holding files and a
                   // system folder that are not the suite's alone: they stay
    kOwnServices,  // services of the suite whose program or library goes before their turn
    kLogs
};
const char* const kLogNames[kLogs] = {"shared", "alone", "others-items", "own-services"};

void editLog(const fs::path& machine, Log kind) {
    if (kind == kShared) return;
    ASSERT_TRUE(plat::Machine::use(machine));
    if (kind == kOwnServices) {
        demo::addSuiteServices();
        // A driver without printers and the status monitor: the log is saved first by the
        // record of what the services run.
        std::ofstream(hostPath(machine, demo::kGivenAnswers), std::ios::binary | std::ios::trunc)
            << "[Uninstall]\r\nDrivers=2\r\nStatus Monitor=2\r\n\r\n[Drivers]\r\nDemo Jet 200=2\r\n";
        plat::Machine::use({});
        return;
    }
    IniFile log;
    ASSERT_TRUE(log.Read(demo::kUlf));
    if (kind == kAlone) {
        log.SetValue("Shared Fonts_Special", "InstalledBy", "DEMOPRINT");
        for (const char* section : {"Viewer_Files,OTHERAPP", "Viewer_Reg,OTHERAPP", "Viewer_Special,OTHERAPP"})
            log.RemoveSection(section, false);
        log.GetSection("Install")->RemoveValue("Viewer,OTHERAPP");
    } else {
        log.SetValue("Uninstaller_Files,DEMOPRINT", "C:\\WINDOWS\\system32\\qdcommon.dll", "1");
        log.SetValue("Uninstaller_Files,DEMOPRINT", "C:\\Program Files", "2");
        log.SetValue("Uninstaller_Files,DEMOPRINT", "C:\\WINDOWS", "2");
    }
    EXPECT_TRUE(log.Write(demo::kUlf));
    plat::Machine::use({});
}

struct Case {
    const char* point;
    bool restartFirst;
    Log log;
    Mode mode = kSilent;
};

// The points in the order a run meets them: the spooler has deleted the first driver's files,
// not yet its entry (its own work, which a kill of its caller must not cut short on Windows);
// the components are removed, the log not yet saved; the Add/Remove Programs entry and the
// shortcuts are gone; the files are handed to the next restart; the log no longer records
// them; they are gone; the batch that would have deleted them is gone, its run-once entry not
// yet. When the log goes with the suite, the log itself tells the restart whether it still
// records them; what the uninstaller records and others keep, the restart keeps too.
const Case kCases[] = {
    {"spooler-driver-half-deleted", false, kShared},  {"spooler-driver-half-deleted", true, kShared},
    {"components-removed", false, kShared},           {"components-removed", true, kShared},
    {"uninstaller-unlinked", false, kShared},         {"uninstaller-unlinked", true, kShared},
    {"uninstaller-handed-over", false, kShared},      {"uninstaller-handed-over", true, kShared},
    {"uninstaller-record-gone", false, kShared},      {"uninstaller-record-gone", true, kShared},
    {"uninstaller-files-gone", false, kShared},       {"uninstaller-files-gone", true, kShared},
    {"uninstaller-batch-gone", false, kShared},       {"uninstaller-batch-gone", true, kShared},
    {"uninstaller-handed-over", false, kAlone},       {"uninstaller-handed-over", true, kAlone},
    {"uninstaller-record-gone", false, kAlone},       {"uninstaller-record-gone", true, kAlone},
    {"uninstaller-record-gone", false, kOthersItems}, {"uninstaller-record-gone", true, kOthersItems},
    // The printers are gone, and the answers file does not name their driver: the log tells.
    {"spooler-driver-half-deleted", false, kShared, kAnswers},
    {"spooler-driver-half-deleted", true, kShared, kAnswers},
    {"uninstaller-handed-over", false, kShared, kAnswers},
    // The drivers are gone, the services not yet: the log tells what the suite's services ran.
    {"drivers-removed", false, kOwnServices},
    {"drivers-removed", false, kOwnServices, kAnswers},
    {"drivers-removed", true, kOwnServices, kAnswers},
};

// The folder of the test's machines, removed however the test ends.
struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "killed-removal-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    fs::path path;
};

// The suite is installed once (with the answers file on the machine), its log edited on copies,
// each removed once without a kill in each mode its cases use; every case works on a copy of its
// log's machine.
TEST(KilledRemoval, EndsAsAnUninterruptedRunAfterARestart) {
    const Folder folder;
    ASSERT_FALSE(folder.path.empty());
    auto installed = [&](Log log) { return folder.path / kLogNames[log]; };
    ASSERT_TRUE(demo::install(installed(kShared), false));
    std::ofstream(hostPath(installed(kShared), demo::kGivenAnswers), std::ios::binary) << demo::demoAnswers();
    std::vector<std::string> reference[kLogs][kModes];
    for (const Log log : {kShared, kAlone, kOthersItems, kOwnServices}) {
        if (log != kShared) fs::copy(installed(kShared), installed(log), fs::copy_options::recursive);
        editLog(installed(log), log);
        for (const Mode mode : {kSilent, kAnswers}) {
            if (std::none_of(std::begin(kCases), std::end(kCases),
                             [&](const Case& c) { return c.log == log && c.mode == mode; }))
                continue;
            const fs::path machine = folder.path / "reference";
            fs::copy(installed(log), machine, fs::copy_options::recursive);
            ASSERT_FALSE(runRemoval(machine, "", "", mode));
            // (The answers of the own services' machine leave the suite's printers.)
            ASSERT_EQ(fs::exists(hostPath(machine, demo::kProgram)), log == kOwnServices && mode == kAnswers);
            ASSERT_EQ(fs::exists(hostPath(machine, demo::kUlf)), log != kAlone);
            restart(machine);
            if (log == kOwnServices) {
                ASSERT_TRUE(plat::Machine::use(machine));
                for (const auto& service : demo::kSuiteServices) {
                    plat::ServiceRecord record;
                    // The answers take the status monitor's services; the one on a file of the
                    // suite's driver stays.
                    if (!service.goes()) {
                        EXPECT_TRUE(plat::findService(service.name, record)) << service.name;
                    } else if (mode == kSilent || std::string(service.serviceRecord) == "Status Monitor") {
                        EXPECT_FALSE(plat::findService(service.name, record)) << service.name;
                    }
                }
                plat::Machine::use({});
            }
            reference[log][mode] = endState(machine);
            ASSERT_FALSE(reference[log][mode].empty());
            fs::remove_all(machine);
        }
    }

    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(kModeNames[c.mode]) + " killed at " + c.point +
                     (c.restartFirst ? ", restart first" : ", run again first") + ", log " + kLogNames[c.log]);
        const fs::path machine = folder.path / "trial";
        fs::copy(installed(c.log), machine, fs::copy_options::recursive);
        EXPECT_TRUE(runRemoval(machine, c.point, "", c.mode)) << "the run did not reach its point";
        if (c.restartFirst) restart(machine);
        if (fs::exists(hostPath(machine, demo::kProgram))) { EXPECT_FALSE(runRemoval(machine, "", "", c.mode)); }
        restart(machine);
        EXPECT_EQ(demo::snapshotChanges(reference[c.log][c.mode], endState(machine)), std::vector<std::string>{});
        fs::remove_all(machine);
    }
}

// Every file below a folder of the machine, as paths relative to its drive.
std::set<std::string> filesBelow(const fs::path& machine, const std::string& winFolder) {
    std::set<std::string> files;
    const fs::path root = hostPath(machine, winFolder);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file()) files.insert(fs::relative(it->path(), machine / "drive_c").string());
    }
    return files;
}

// An entry a broken or hostile log adds to the uninstaller's files. The batch that deletes them
// at the next start once held it as it stood: the quote ended the name and started a wildcard
// over the system folder, the wildcard took every program there, and the relative folder,
// judged from the product's folder, was taken from the root where the batch runs: all of
// Windows. The removal itself deletes none of it, and neither may the batch.
struct Hostile {
    const char* what;
    const char* entry;
    const char* kind;  // the log's "1" file, "2" folder
    const char* cwd;   // where the removal is started
};
const Hostile kHostile[] = {
    {"a quote in a name", "C:\\Program Files\\Demo Printer Suite\\Uninstall\\y\" \"C:\\WINDOWS\\system32\\*.*", "1", ""},
    {"a wildcard", "C:\\WINDOWS\\system32\\*.exe", "1", ""},
    {"a relative folder", "..\\WINDOWS", "2", "C:\\Program Files\\Demo Printer Suite"},
};

TEST(KilledRemoval, TheRestartsBatchDeletesOnlyWhatTheRemovalWould) {
    const Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const fs::path installed = folder.path / "installed";
    ASSERT_TRUE(demo::install(installed, false));
    // The system folder's programs, which the uninterrupted removal keeps.
    std::set<std::string> programs;
    for (const auto& file : filesBelow(installed, "C:\\WINDOWS\\system32"))
        if (demo::lower(file).ends_with(".exe")) programs.insert(file);
    ASSERT_FALSE(programs.empty());
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.what);
        const fs::path edited = folder.path / "edited";
        fs::copy(installed, edited, fs::copy_options::recursive);
        ASSERT_TRUE(plat::Machine::use(edited));
        IniFile log;
        ASSERT_TRUE(log.Read(demo::kUlf));
        log.SetValue("Uninstaller_Files,DEMOPRINT", h.entry, h.kind);
        ASSERT_TRUE(log.Write(demo::kUlf));
        plat::Machine::use({});

        const fs::path reference = folder.path / "reference";
        fs::copy(edited, reference, fs::copy_options::recursive);
        ASSERT_FALSE(runRemoval(reference, "", h.cwd));
        restart(reference);
        const std::vector<std::string> expected = endState(reference);
        const std::set<std::string> windows = filesBelow(reference, "C:\\WINDOWS");
        for (const auto& program : programs) ASSERT_TRUE(windows.count(program)) << program;

        for (const bool restartFirst : {true, false}) {
            SCOPED_TRACE(restartFirst ? "restart first" : "run again first");
            const fs::path machine = folder.path / "trial";
            fs::copy(edited, machine, fs::copy_options::recursive);
            EXPECT_TRUE(runRemoval(machine, "uninstaller-record-gone", h.cwd)) << "the run did not reach its point";
            if (restartFirst) restart(machine);
            if (fs::exists(hostPath(machine, demo::kProgram))) { EXPECT_FALSE(runRemoval(machine, "", h.cwd)); }
            restart(machine);
            // Windows is as the removal leaves it; the uninstaller's own files are gone.
            EXPECT_EQ(filesBelow(machine, "C:\\WINDOWS"), windows);
            EXPECT_FALSE(fs::exists(hostPath(machine, demo::kProgram)));
            EXPECT_EQ(demo::snapshotChanges(expected, endState(machine)), std::vector<std::string>{});
            fs::remove_all(machine);
        }
        fs::remove_all(reference);
        fs::remove_all(edited);
    }
}

}  // namespace
