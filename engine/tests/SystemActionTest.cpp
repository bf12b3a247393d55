/*
 * Runs mutex, installer package, bidirectional support, restart, port, monitor and service actions
 * against a test machine whose programs, services and clock the tests control. Results are read
 * from what the machine notes down: its journal of started programs, files written by a test
 * library, snapshots and the debug log. Several tests put actions into a set to show whether a
 * failure or a pending restart affects those that follow. The restart flag and the clock setting
 * reach beyond one action, so they are put back. The final test measures time by the thread's work
 * meter instead.
 */
#include <filesystem>
#include <set>
#include <sstream>

#include "BuildPaths.h"
#include "engine/BidiUnstAction.h"
#include "engine/CustomFactory.h"
#include "engine/MonitorAction.h"
#include "engine/MsiPackageInstallAction.h"
#include "engine/MutexAction.h"
#include "engine/PortAction.h"
#include "engine/RebootAlertAction.h"
#include "engine/ServiceAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "foundation/Mutex.h"
#include "foundation/RebootReplace.h"
#include "foundation/Registry.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/Snapshot.h"
#include "platform/Spooler.h"
#include "platform/StandInPrograms.h"
#include "platform/TestPeer.h"
#include "platform/WorkMeter.h"
#include "platform/fixtures/Services.h"

namespace fs = std::filesystem;

// Some of the actions ask for a restart, and a pending one changes what a later service start
// does, so the flag is cleared around each test.
class SystemActionTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        setRebootRequired(false);
    }
    void TearDown() override {
        setRebootRequired(false);
        ActionTest::TearDown();
    }
    // Returns the texts of one kind of entry in the journal's order. Entries pile up over a test,
    // so a caller who wants those of one action has to remember the count from before it.
    std::vector<std::string> journal(const char* kind) {
        std::vector<std::string> out;
        for (const auto& [k, text] : tm().machine().journalEntries(kind)) out.push_back(text);
        return out;
    }
};

TEST_F(SystemActionTest, AMutexHeldByAnotherProcessIsNotWaitedForLongerThanHalfASecond) {
    // The mutex is held by another process, so real time has to pass for the half second to be
    // measured. The setting takes effect once it has been reloaded.
    tm().machine().setSetting("fast_clock", "0");
    plat::reloadClockSettings();
    plat::TestPeer holder(tm(), FOUNDATION_TEST_PEER, {"hold-mutex", "DemoSetup"});
    // Waiting for this line makes sure the other process has the mutex before the action tries for
    // it; otherwise the action might win it.
    ASSERT_EQ(holder.line(), "held");
    MutexAction action(Fields{"Create", "DemoSetup", "2000"});
    const std::uint64_t start = plat::tickCount();
    // Not getting the mutex is not a failure: the action gives up and still returns true.
    EXPECT_TRUE(action.Perform());
    const std::uint64_t took = plat::tickCount() - start;
    EXPECT_GE(took, 500u);
    EXPECT_LT(took, 2000u);  // it did not hold the mutex for its time
    // The closed input tells the holder to finish, and its exit code is read before the mutex is
    // tried again, so the second attempt finds it free.
    holder.closeInput();
    EXPECT_EQ(holder.exitCode(), 0);
    // From here on the action's two seconds need not be spent in real time.
    tm().machine().setSetting("fast_clock", "1");
    plat::reloadClockSettings();

    // Free, it is taken and let go after the time.
    EXPECT_TRUE(action.Perform());
    Mutex after("DemoSetup");
    // A wait of 0 succeeds only if the mutex is free at that moment, which proves that the action
    // has let go of it.
    EXPECT_TRUE(after.wait(0));
    after.close();

    // An unknown operation is logged by the constructor, and Perform then returns true, so a set
    // would not stop on it.
    MutexAction invalid(Fields{"Open", "DemoSetup", "10"});
    EXPECT_TRUE(invalid.Perform());
    EXPECT_TRUE(logged("MutexAction::ctor: Invalid operation: Open\r\n"));
    // The name and the operation are compared without regard to case, but the time counts.
    EXPECT_TRUE(action.isSame(MutexAction(Fields{"create", "demosetup", "2000"})));
    EXPECT_FALSE(action.isSame(MutexAction(Fields{"Create", "DemoSetup", "1000"})));
}

TEST_F(SystemActionTest, WindowsInstallerPackagesAndTheirExitCodes) {
    // A package is a small text file: its Name and ExitCode lines decide what the test installer
    // reports, and without an ExitCode line it ends with 0.
    tm().writeFile("C:\\Pkg\\ok.msi", "MSIPACKAGE 1\nName=Tools\n");
    tm().writeFile("C:\\Pkg\\Needs Restart.msi", "MSIPACKAGE 1\nName=Late\nExitCode=3010\n");
    tm().writeFile("C:\\Pkg\\fails.msi", "MSIPACKAGE 1\nExitCode=1603\n");
    plat::StandInBehaviour installer;
    ASSERT_TRUE(plat::installStandInProgram("C:\\Program Files\\Setup\\instmsi.exe", installer));
    // One behaviour object serves three programs: each ends with the code that was set when it was
    // installed, here 0, 3010 and 5.
    installer.exitCode = 3010;
    ASSERT_TRUE(plat::installStandInProgram("C:\\Setup\\instlate.exe", installer));
    installer.exitCode = 5;
    ASSERT_TRUE(plat::installStandInProgram("C:\\Setup\\instbad.exe", installer));
    // Exit code 3010 means success with a restart needed, so those rows return true and set the
    // flag, whether it came from the package or from the installer run before it. Other codes than
    // 0 are failures.
    const struct {
        const char* what;
        Fields fields;
        bool result;
        bool restart;
        const char* line;  // null: none
        // What msiexec was asked to do. It is empty where the action stops earlier: at an
        // installer that fails, or at a path with a double quote, which would end the quoted
        // argument and let the rest be read as options.
        std::vector<std::string> msiexec;
    } cases[] = {
        {"exit 0", {"C:\\Pkg\\ok.msi"}, true, false, nullptr, {"install C:\\Pkg\\ok.msi quiet name=Tools exit=0"}},
        {"exit 3010", {"C:\\Pkg\\Needs Restart.msi"}, true, true,
         "! Reboot Required: Due to MSI installation. Inside MsiPackageInstallAction::Perform.",
         {"install C:\\Pkg\\Needs Restart.msi quiet name=Late exit=3010"}},
        {"exit 1603", {"C:\\Pkg\\fails.msi"}, false, false, "Failed to install fails.msi (error code ",
         {"install C:\\Pkg\\fails.msi quiet name= exit=1603"}},
        {"the installer first", {"C:\\Program Files\\Setup\\instmsi.exe", "C:\\Pkg\\ok.msi"}, true, false, nullptr,
         {"install C:\\Pkg\\ok.msi quiet name=Tools exit=0"}},
        {"an installer that asks for a restart", {"C:\\Setup\\instlate.exe", "C:\\Pkg\\ok.msi"}, true, true,
         "! Reboot Required: Due to MSI installation.", {"install C:\\Pkg\\ok.msi quiet name=Tools exit=0"}},
        {"an installer that fails", {"C:\\Setup\\instbad.exe", "C:\\Pkg\\ok.msi"}, false, false,
         "Failed to install Windows Installer (error code ", {}},
        {"a package named with a quote", {"C:\\Pkg\\ok.msi\" /x \"y"}, false, false,
         "MsiPackageInstallAction::Perform: refused a path holding a double quote: C:\\Pkg\\ok.msi\" /x \"y", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one machine, so a restart asked for by one row would otherwise be seen by
        // the next.
        setRebootRequired(false);
        // The journal is not emptied between rows; the comparison below skips the entries that
        // were there before. In the second row, for instance, one is skipped.
        const std::size_t before = journal("msiexec").size();
        MsiPackageInstallAction action(c.fields);
        EXPECT_EQ(action.getWeight(), 1);
        EXPECT_EQ(action.Perform(), c.result) << debugLog();
        EXPECT_EQ(isRebootRequired(), c.restart);
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << debugLog();
        }
        const auto entries = journal("msiexec");
        EXPECT_EQ(std::vector<std::string>(entries.begin() + static_cast<std::ptrdiff_t>(before), entries.end()),
                  c.msiexec);
    }
    // Over all rows just three installers were started, in table order. A path with a space is
    // quoted, the others are not, and the working directory is the installer's own folder. The row
    // with the quote in its path left no entry.
    EXPECT_EQ(journal("program"),
              (std::vector<std::string>{
                  "\"C:\\Program Files\\Setup\\instmsi.exe\" \"/c:msiinst /delayrebootq\"\tcwd=C:\\Program Files\\Setup\tas=current",
                  "C:\\Setup\\instlate.exe \"/c:msiinst /delayrebootq\"\tcwd=C:\\Setup\tas=current",
                  "C:\\Setup\\instbad.exe \"/c:msiinst /delayrebootq\"\tcwd=C:\\Setup\tas=current"}));

    // Without the registered installer folder there is no msiexec to start.
    ASSERT_TRUE(Registry().DeleteValue("HKLM", "Software\\Microsoft\\Windows\\CurrentVersion\\Installer",
                                       "InstallerLocation"));
    // Last, because the removed value stays away for the rest of the test. The failure is reported
    // with code 2, the system's "file not found".
    EXPECT_FALSE(MsiPackageInstallAction(Fields{"C:\\Pkg\\ok.msi"}).Perform());
    EXPECT_TRUE(logged("Failed to install ok.msi (error code 2)\r\n")) << debugLog();
}

TEST_F(SystemActionTest, BidirectionalSupportIsRemovedThroughTheLibraryOrTheSetStops) {
    // Copies a real library from the build to the host file behind a Windows path. The folders are
    // made first, because the copy does not create them.
    auto installLibrary = [&](const char* hostFile, const std::string& winPath) {
        fs::create_directories(tm().host(winPath).parent_path());
        fs::copy_file(hostFile, tm().host(winPath), fs::copy_options::overwrite_existing);
    };
    // Sets up a running service and two libraries, one that can uninstall and one that lacks the
    // entry for it. It works on the machine of the moment, so it is called again after each change
    // of machine.
    auto seedBce = [&] {
        plat::ServiceConfig config;
        config.name = "qenbces";
        config.binaryPath = "C:\\Program Files\\Demo\\bces.exe";
        ASSERT_TRUE(plat::addService(config, plat::kServiceRunning));
        installLibrary(BCE_LIBRARY, "C:\\Program Files\\Demo\\Bce\\bce.dll");
        installLibrary(BCE_NOUNINSTALL_LIBRARY, "C:\\Program Files\\Demo\\Old\\bce.dll");
    };
    seedBce();
    BidiUnstAction action(Fields{"C:\\Program Files\\Demo\\Bce\\bce.dll"});
    EXPECT_EQ(action.getWeight(), 20);
    EXPECT_TRUE(action.Perform()) << debugLog();
    EXPECT_FALSE(action.failureIsFatal());
    // The test library writes its calls to a file beside itself: register, uninstall, unregister,
    // with the handle from the first passed to the other two.
    EXPECT_EQ(tm().readFile("C:\\Program Files\\Demo\\Bce\\bce-calls.txt"),
              "BceRegisterApp(-1)\nBceUninstallRVT(handle, 0, 0)\nBceUnregisterApp(handle)\n");
    EXPECT_FALSE(plat::serviceIsRunning("qenbces"));

    // In each row the removal fails for a different reason. The library is always signed off once
    // it has been registered, even when the uninstall entry is missing: that row logs -1 and still
    // shows the unregister call.
    const struct {
        const char* what;
        const char* os;
        const char* library;
        const char* usbPort;  // a printer on this port; null: none
        std::vector<std::string> lines;
        const char* calls;  // null: the library was not called
    } failures[] = {
        {"a USB printer on Windows 98", "98", "C:\\Program Files\\Demo\\Bce\\bce.dll", "usb001",
         {"BidiUnstAction::Perform: cannot uninstall Bidi becuase of USB printer: Office"}, nullptr},
        {"the library refuses", "xp", "C:\\Program Files\\Demo\\Bce\\bce.dll", nullptr,
         {"BidiUnstAction::Perform: BceUninstall returned code 3"},
         "BceRegisterApp(-1)\nBceUninstallRVT(handle, 0, 0)\nBceUnregisterApp(handle)\n"},
        {"no uninstall entry", "xp", "C:\\Program Files\\Demo\\Old\\bce.dll", nullptr,
         {"BidiUnstAction::Perform: BceUninstall returned code -1"}, "BceRegisterApp(-1)\nBceUnregisterApp(handle)\n"},
        {"no library", "xp", "C:\\Program Files\\Demo\\Gone\\bce.dll", nullptr,
         {"BidiUnstAction::Perform: Failed to find BCE DLL.", "\tDLL Path: C:\\Program Files\\Demo\\Gone\\bce.dll",
          "\tLoadLibraryEx error: 126"},
         nullptr},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        // Starts a new machine, so the service, the libraries and the file of calls from the row
        // before are gone.
        machineFor(f.os);
        seedBce();
        tm().writeFile("C:\\Program Files\\Demo\\Bce\\bce-code", "3\n");
        // The file holding 3 makes the library return that code, so it is kept for one row and
        // removed for the rest. The row is found by its label, so a change to that text has to be
        // made here as well.
        if (std::string(f.what) != "the library refuses") fs::remove(tm().host("C:\\Program Files\\Demo\\Bce\\bce-code"));
        if (f.usbPort) {
            // The port comes first, then the driver, and last the printer that uses both.
            ASSERT_TRUE(plat::seedPort({f.usbPort, "USB Monitor", "Virtual printer port for USB", 3}));
            seedDriver("Laser");
            seedPrinter("Office", "Laser", f.usbPort);
        }
        ActionSet set;
        set.add(new BidiUnstAction(Fields{f.library}));
        // A probe: if the set went on after the failure, this action would run and raise the
        // restart flag.
        set.add(new RebootAlertAction());
        EXPECT_EQ(set.Thaw("Demo", false), ActionSet::kFailed);
        EXPECT_FALSE(isRebootRequired());  // the set stopped before the next action
        for (const auto& line : f.lines) EXPECT_TRUE(logged(line + "\r\n")) << line << "\n" << debugLog();
        const std::string calls = PathObject(CStdString(f.library)).getFolder() + "\\bce-calls.txt";
        // A missing file of calls counts as empty, which matches the rows where the library must
        // not be called.
        EXPECT_EQ(fs::exists(tm().host(calls)) ? tm().readFile(calls) : std::string(), f.calls ? f.calls : "");
        // After a failure the service must be running, unlike after the successful removal above,
        // where it stays stopped.
        EXPECT_TRUE(plat::serviceIsRunning("qenbces"));
    }
}

TEST_F(SystemActionTest, ARebootActionAsksForARestartEachTime) {
    RebootAlertAction first, second;
    EXPECT_TRUE(first.Perform());
    EXPECT_TRUE(isRebootRequired());
    EXPECT_TRUE(second.Perform());
    const std::string line =
        "! Reboot Required: Forced reboot by component install - Reboot action. Inside RebootAlertAction::Perform.\r\n";
    // The whole log is compared, so the second action must log its line again although a restart
    // is already pending, and nothing else may be logged.
    EXPECT_EQ(debugLog(), line + line);
    // These actions have no fields that could tell them apart, so two of them are the same.
    EXPECT_TRUE(first.isSame(second));
    EXPECT_FALSE(first.isSame(MutexAction(Fields{"Create", "x", "0"})));
    EXPECT_EQ(first.getWeight(), 0);

    // A service start after it waits for the restart.
    plat::ServiceConfig config;
    config.name = "DemoSvc";
    config.binaryPath = "C:\\svc.exe";
    ASSERT_TRUE(plat::addService(config));
    ActionSet set;
    set.add(new RebootAlertAction());
    set.add(new ServiceAction(Fields{"Start", "DemoSvc"}));
    // The set still ends as done: a start put off because of the restart returns true and so does
    // not stop the set. That the service does not run can be seen only from its state and the log.
    EXPECT_EQ(set.Thaw("Demo", false), ActionSet::kDone);
    EXPECT_FALSE(plat::serviceIsRunning("DemoSvc"));
    EXPECT_TRUE(logged("ServiceAction::startService: Could not start service DemoSvc due to reboot.\r\n"));
}

TEST_F(SystemActionTest, APortAMonitorAndAServiceRemovedByTheirInverseActionsLeaveTheMachineAsItWas) {
    // Taken before anything is installed; the comparison at the end is made against this.
    const std::set<std::string> fresh = snapshotLines();
    // The monitor's library is the product's, as the copy of it its setup made records it.
    getUninstallLog().addItem(kUnstFile, "Demo", "C:\\WINDOWS\\system32\\demomon.dll");
    std::vector<std::unique_ptr<Action>> install;
    // The order matters: the monitor must be there before a port can be made on it, and the
    // service before it can be started.
    install.emplace_back(new MonitorAction(Fields{"Create", "Demo Port", "demomon.dll"}));
    install.emplace_back(new PortAction(Fields{"Create", "DEMO_1", "Demo Port", "", "10.1.1.1"}));
    install.emplace_back(new PortAction(Fields{"Create", "IP_10.1.1.2", "Standard TCP/IP Port", "", "10.1.1.2"}));
    // The three numbers are hexadecimal without a prefix, and the last field makes the service
    // depend on the spooler.
    install.emplace_back(new ServiceAction(Fields{"Create", "Demo Service", "F01FF", "10", "2",
                                                  "C:\\Program Files\\Demo\\svc.exe", "Demo things", "Spooler"}));
    install.emplace_back(new ServiceAction(Fields{"Start", "Demo Service"}));
    for (auto& action : install) ASSERT_TRUE(action->Perform()) << debugLog();
    // Guards the final check: if the snapshot did not notice the installation, finding no change
    // after the removal would mean nothing.
    EXPECT_NE(snapshotLines(), fresh);

    std::vector<std::unique_ptr<Action>> remove;
    // This port belongs to the system's own TCP/IP monitor, which stays, so it needs a deletion of
    // its own.
    remove.emplace_back(new PortAction(Fields{"Delete", "IP_10.1.1.2", "Standard TCP/IP Port"}));
    // The service was started above and is deleted without a Stop action before it.
    remove.emplace_back(new ServiceAction(Fields{"Delete", "Demo Service"}));
    remove.emplace_back(new MonitorAction(Fields{"Delete", "Demo Port"}));  // its ports go with it
    for (auto& action : remove) ASSERT_TRUE(action->Perform()) << debugLog();

    // The differences are collected as lines, so that a failure shows what was left behind and not
    // just that something was.
    const std::vector<std::string> changed = snapshotChanges(fresh, snapshotLines());
    EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
}

// The pauses an action makes as part of its own work are counted as its own, as the machine's
// clock has them, never as time the thread waited: the spooler's at each printer it pauses and
// resumes, a port monitor's removal waiting for the spooler, a service's polls by its wait
// hint, the bidirectional support's pauses, a restart's pause and a mutex held.
TEST_F(SystemActionTest, ThePausesOfAnActionAreItsOwn) {
    seedDriver("Laser");
    // Three printers make the time per printer visible: at 500 ms each, pausing or resuming them
    // all takes 1500 ms.
    for (const char* name : {"One", "Two", "Three"}) seedPrinter(name, "Laser", "LPT1:");
    plat::ServiceConfig slow;
    slow.name = "Slow";
    slow.binaryPath = "C:\\slow.exe";
    plat::ServiceBehaviour minute;
    // One poll a start or stop; a wait hint of a minute makes it six seconds.
    minute.startPolls = minute.stopPolls = 2;
    // The poll's pause follows from the hint, at a tenth of it: 60000 ms give the 6000 ms expected
    // for each stop or start below.
    minute.waitHint = 60000;
    ASSERT_TRUE(plat::addService(slow, plat::kServiceRunning, minute));
    plat::ServiceConfig bce;
    bce.name = "qenbces";
    bce.binaryPath = "C:\\Program Files\\Demo\\bces.exe";
    ASSERT_TRUE(plat::addService(bce, plat::kServiceRunning));
    fs::create_directories(tm().host("C:\\Demo"));
    fs::copy_file(BCE_LIBRARY, tm().host("C:\\Demo\\bce.dll"));

    // The first row adds up to 7000 ms: 1500 to pause the printers, 1000 for the spooler's stop,
    // 2000 for the monitor's removal, 1000 for the start and 1500 to resume. The restart of the
    // slow service takes 15000: a stop, the pause asked for and a start. The rows run in order on
    // one machine, and a start needs the stop before it to have something to do.
    const struct {
        const char* what;
        const char* keyword;
        Fields fields;
        std::uint64_t pausedMs;
    } cases[] = {
        // The spooler takes a poll of a second to stop and one to start.
        {"a monitor removed on three printers",
         "Monitor",
         {"Delete", "Work Port"},
         3 * 500 + 1000 + 2000 + 1000 + 3 * 500},
        {"the spooler stopped", "Service", {"Stop", "Spooler"}, 3 * 500 + 1000},
        {"the spooler started", "Service", {"Start", "Spooler"}, 1000 + 3 * 500},
        {"a service stopped with a minute's wait hint", "Service", {"Stop", "Slow"}, 6000},
        {"and started", "Service", {"Start", "Slow"}, 6000},
        {"restarted with a pause", "Service", {"Recycle", "Slow", "3000"}, 6000 + 3000 + 6000},
        {"bidirectional support removed", "BidiUnst", {"C:\\Demo\\bce.dll"}, 3000},
        {"a mutex held", "Mutex", {"Create", "Work", "2000"}, 2000},
    };
    plat::WorkMeter& meter = plat::threadWorkMeter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, while the meter itself is a reference to the live counts; with a second
        // reference the differences would always be 0.
        const plat::WorkMeter before = meter;
        EXPECT_TRUE(performAction(c.keyword, c.fields)) << debugLog();
        // The pause is compared exactly, so an extra poll or a missed printer shows. The time
        // waited gets some room, as it may include a little real waiting.
        EXPECT_EQ(meter.pausedMs - before.pausedMs, c.pausedMs);
        // A mutex is taken at once; nothing else is waited for.
        EXPECT_LT(meter.waitedMs - before.waitedMs, 100u);
    }
    // Both were stopped and started by the rows above, so running here shows that the last start
    // of each took hold.
    EXPECT_TRUE(plat::serviceIsRunning("Spooler"));
    EXPECT_TRUE(plat::serviceIsRunning("Slow"));
}
