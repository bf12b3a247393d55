/*
 * Drives ServiceControl through starting, stopping, creating, deleting and describing services on
 * a simulated machine. Fixtures register services with plat, together with a behaviour that sets
 * how long they stay pending or whether they refuse to stop. The operation then goes through
 * ServiceControl, and the outcome is mostly read back from plat's own service records, not from
 * the object under test. Machine, services, log capture and control object are set up in that
 * order where they are used. Dependents stopped along with a service are remembered by service
 * name, so a later ServiceControl object can start them again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "services/ServiceControl.h"
#include "services/tests/ServicesTestSupport.h"

using plat::kServiceRunning;
using plat::kServiceStartPending;
using plat::kServiceStopped;

namespace {

// Dependencies are names of services this one needs, so stopping one of those concerns this
// service too. The ASSERT ends only this helper on failure, not the calling test.
void addService(const std::string& name, std::uint32_t state, std::vector<std::string> deps = {},
                plat::ServiceBehaviour behaviour = {}) {
    plat::ServiceConfig c;
    c.name = name;
    c.binaryPath = "C:\\WINDOWS\\system32\\" + name + ".exe";
    c.dependencies = std::move(deps);
    ASSERT_TRUE(plat::addService(c, state, behaviour)) << name;
}

// Counts status reads, not time: the service stays pending for that many reads and then settles.
plat::ServiceBehaviour polls(std::uint32_t start, std::uint32_t stop) {
    plat::ServiceBehaviour b;
    b.startPolls = start;
    b.stopPolls = stop;
    return b;
}

// The stop request itself fails with this error, logged as 1061, and the service stays running.
plat::ServiceBehaviour refusesToStop() {
    plat::ServiceBehaviour b;
    b.stopError = plat::kErrorServiceCannotAcceptCtrl;
    return b;
}

// Returns 0 for a service that does not exist. No real service state has that value, so the tables
// can use it for "deleted" or "never created".
std::uint32_t stateOf(const std::string& name) {
    plat::ServiceRecord r;
    return plat::findService(name, r) ? r.status.currentState : 0;
}

// This access does not include the right to create: Create through it fails with error 5, so tests
// that create a service ask for kManagerCreateAccess. The returned object is normally a temporary
// that lives until the end of the calling expression.
ServiceControl control(const char* name) { return ServiceControl(name, "", ServiceControl::kManagerAccess); }

}  // namespace

// Each case: a fresh machine, a fixture, one operation, its result, the log lines it wrote
// and the states afterwards (0: the service no longer exists).
TEST(ServiceControl, OperationsGiveTheirResultsAndLogLines) {
    // The cases also fix which failures are forgiven. Starting a running service (1056) and
    // stopping a stopped one (1062) are logged but return true, because the wanted state is
    // already there. Delete(false) depends on its stop: if the service refuses, it is kept and the
    // result is false.
    struct Case {
        const char* title;
        // Fixture and operation are stored as functions because the table is built before any
        // machine exists; they may run only once the case has made its own.
        std::function<void()> fixture;
        std::function<bool()> operation;
        bool result;
        std::vector<std::string> log;
        // Names the services to look up after the operation, including dependents that it should
        // or should not have touched.
        std::map<std::string, std::uint32_t> states;
    };
    const Case cases[] = {
        {"start waits through the pending polls",
         [] { addService("Slow", kServiceStopped, {}, polls(3, 0)); },
         [] { return control("Slow").start(); }, true, {}, {{"Slow", kServiceRunning}}},
        {"start of a running service logs 1056 and counts as started",
         [] { addService("Run", kServiceRunning); },
         [] { return control("run").start(); }, true,
         {"ServiceControl::start: StartService of run returned 1056"}, {{"Run", kServiceRunning}}},
        {"start brings up the services it needs",
         [] {
             // Only Top is started by the test, yet Rpc must be running afterwards as well.
             addService("Rpc", kServiceStopped);
             addService("Top", kServiceStopped, {"Rpc"});
         },
         [] { return control("Top").start(); }, true, {}, {{"Rpc", kServiceRunning}, {"Top", kServiceRunning}}},
        {"stop without dependents",
         [] { addService("Alone", kServiceRunning, {}, polls(0, 2)); },
         [] { return control("Alone").stop(false); }, true, {}, {{"Alone", kServiceStopped}}},
        {"stop(false) of a stopped service logs the control failure and is true",
         [] { addService("Idle", kServiceStopped); },
         [] { return control("Idle").stop(false); }, true,
         {"ServiceControl::stop: failed to stop service Idle", "\tControlService returned code 1062"},
         {{"Idle", kServiceStopped}}},
        {"stop(false) while a dependent runs fails with 1051",
         [] {
             // Without permission to stop dependents, the running Child blocks the stop with 1051
             // and neither service changes state.
             addService("Base", kServiceRunning);
             addService("Child", kServiceRunning, {"Base"});
         },
         [] { return control("Base").stop(false); }, false,
         {"ServiceControl::stop: failed to stop service Base", "\tControlService returned code 1051"},
         {{"Base", kServiceRunning}, {"Child", kServiceRunning}}},
        {"stop(true) stops the dependents first",
         [] {
             // The three services need different numbers of status reads to stop (1, 2 and 0), so
             // the operation has to wait for a slow dependent before it goes on to the hub.
             addService("Hub", kServiceRunning, {}, polls(0, 1));
             addService("Leaf1", kServiceRunning, {"Hub"}, polls(0, 2));
             addService("Leaf2", kServiceRunning, {"Hub"});
         },
         [] { return control("Hub").stop(true); }, true, {},
         {{"Hub", kServiceStopped}, {"Leaf1", kServiceStopped}, {"Leaf2", kServiceStopped}}},
        {"stop(true) where the second dependent refuses: both come back, the service stays",
         [] {
             // The log tells what happened to each dependent. DepB refuses, so starting it again
             // reports 1056, already running. DepA gives no such line, so it had really been
             // stopped and was started again. Core is never asked to stop.
             addService("Core", kServiceRunning);
             addService("DepA", kServiceRunning, {"Core"});
             addService("DepB", kServiceRunning, {"Core"}, refusesToStop());
         },
         [] { return control("Core").stop(true); }, false,
         {"ServiceControl::stop: failed to stop service DepB", "\tControlService returned code 1061",
          "ServiceControl::start: StartService of DepB returned 1056"},
         {{"Core", kServiceRunning}, {"DepA", kServiceRunning}, {"DepB", kServiceRunning}}},
        {"a service that refuses to stop",
         [] { addService("Stubborn", kServiceRunning, {}, refusesToStop()); },
         [] { return control("Stubborn").stop(false); }, false,
         {"ServiceControl::stop: failed to stop service Stubborn", "\tControlService returned code 1061"},
         {{"Stubborn", kServiceRunning}}},
        {"Delete(false) of a running service stops it first",
         [] { addService("Old", kServiceRunning, {}, polls(0, 1)); },
         [] { return control("Old").Delete(false); }, true,
         {"ServiceControl::Delete: this service is running, first we will stop it."}, {{"Old", 0}}},
        {"Delete(false) of a service that will not stop",
         [] { addService("Sticky", kServiceRunning, {}, refusesToStop()); },
         [] { return control("Sticky").Delete(false); }, false,
         {"ServiceControl::Delete: this service is running, first we will stop it.",
          "ServiceControl::stop: failed to stop service Sticky", "\tControlService returned code 1061",
          "ServiceControl: not deleting service Sticky becuase it is still running."},
         {{"Sticky", kServiceRunning}}},
        {"Delete(true) deletes without looking at the state",
         [] { addService("Forced", kServiceStopped); },
         [] { return control("Forced").Delete(true); }, true, {}, {{"Forced", 0}}},
        {"Create on an existing service refuses",
         [] { addService("Exists", kServiceStopped); },
         [] {
             // Opened with the create right, so the refusal comes from the existing service and
             // not from missing access.
             ServiceControl s("Exists", "", ServiceControl::kManagerCreateAccess);
             return s.Create("", "C:\\x.exe", plat::kServiceAllAccess, 0x10, 3, nullptr);
         },
         false, {"ServiceControl::Create: tried to create a service that already exists!"}, {{"Exists", kServiceStopped}}},
        {"Create without the create right",
         [] {},
         [] { return control("NoRight").Create("", "C:\\x.exe", plat::kServiceAllAccess, 0x10, 3, nullptr); }, false,
         {"ServiceControl::Create: could not create service NoRight (Error 5)"}, {{"NoRight", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        plat::TestMachine tm("xp");
        c.fixture();
        // Capture starts after the fixture, so the expected lines come from the operation alone.
        LogLines log(tm);
        EXPECT_EQ(c.operation(), c.result);
        EXPECT_EQ(log.take(), c.log);
        for (const auto& [name, state] : c.states) EXPECT_EQ(stateOf(name), state) << name;
    }
}

// One object is used throughout: before Create its operations fail without a log line, and after
// Create the same object can set the description without being opened again.
TEST(ServiceControl, AMissingServiceIsOnlyGoodForCreate) {
    plat::TestMachine tm("xp");
    LogLines log(tm);
    ServiceControl s("Fresh", "", ServiceControl::kManagerCreateAccess);
    EXPECT_FALSE(s.start());
    EXPECT_FALSE(s.stop(true));
    EXPECT_FALSE(s.isRunning());
    EXPECT_FALSE(s.Delete(true));
    EXPECT_FALSE(s.SetDescription("x"));
    // 0 stands for no state reached, as there is no service to wait for.
    EXPECT_EQ(s.waitOnService(kServiceRunning), 0u);
    EXPECT_TRUE(log.take().empty());

    // The list ends with two zero characters: the written one closes "RpcSs" and the one the
    // compiler adds closes the list. Without the written one, a reader would run past the end of
    // the array.
    const char deps[] = "Spooler\0RpcSs\0";
    ASSERT_TRUE(s.Create("", "C:\\Program Files\\Vendor\\svc host.exe -k run", plat::kServiceAllAccess, 0x10, 2, deps));
    plat::ServiceRecord r;
    ASSERT_TRUE(plat::findService("Fresh", r));
    EXPECT_EQ(r.config.displayName, "Fresh");
    // Only the program part is quoted; the arguments stay outside, or they would become part of
    // the file name.
    EXPECT_EQ(r.config.binaryPath, "\"C:\\Program Files\\Vendor\\svc host.exe\" -k run");
    EXPECT_EQ(r.config.dependencies, (std::vector<std::string>{"Spooler", "RpcSs"}));
    EXPECT_EQ(r.config.startType, 2u);
    EXPECT_TRUE(s.SetDescription("Vendor helper"));
    // The record is a copy taken at lookup, so it has to be fetched again to show the new
    // description.
    ASSERT_TRUE(plat::findService("Fresh", r));
    EXPECT_EQ(r.config.description, "Vendor helper");
}

// Quotes go around the program part when it contains a blank. That part ends at ".exe" in any
// case, or at the end of the text when there is no ".exe". Blanks in the arguments alone change
// nothing, and a path already in quotes is left as it is.
TEST(ServiceControl, BinaryPathsWithBlanksAreQuoted) {
    plat::TestMachine tm("xp");
    // This file decides between two readings of an ambiguous path. Because it exists, "my.exe
    // dir\run.exe" is quoted as a whole; the same form with "other.exe" has no such file and is
    // split after the first ".exe".
    tm.writeFile("C:\\Program Files\\my.exe dir\\run.exe", "");
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\WINDOWS\\svc.exe", "C:\\WINDOWS\\svc.exe"},
        {"C:\\WINDOWS\\svc.exe -k a b", "C:\\WINDOWS\\svc.exe -k a b"},
        {"C:\\Program Files\\A\\svc.exe", "\"C:\\Program Files\\A\\svc.exe\""},
        {"C:\\Program Files\\A\\SVC.EXE /x", "\"C:\\Program Files\\A\\SVC.EXE\" /x"},
        {"C:\\Program Files\\my.exe dir\\run.exe", "\"C:\\Program Files\\my.exe dir\\run.exe\""},
        {"C:\\Program Files\\other.exe dir\\run.exe", "\"C:\\Program Files\\other.exe\" dir\\run.exe"},
        {"C:\\Program Files\\A\\drv.sys", "\"C:\\Program Files\\A\\drv.sys\""},
        {"\"C:\\Program Files\\A\\svc.exe\" -k", "\"C:\\Program Files\\A\\svc.exe\" -k"},
        {"C:\\Program Files\\A\\tool", "\"C:\\Program Files\\A\\tool\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ServiceControl::quoteBinaryPath(in), out) << in;
}

TEST(ServiceControl, DescriptionNeedsWindows2000OrLater) {
    for (const char* os : {"nt4", "xp"}) {
        plat::TestMachine tm(os);
        LogLines log(tm);
        // On nt4 the call must return false, leave the stored description alone and log nothing;
        // on xp it must return true and store the text.
        bool modern = std::string(os) == "xp";
        EXPECT_EQ(control("Spooler").SetDescription("Spools print jobs."), modern) << os;
        plat::ServiceRecord r;
        ASSERT_TRUE(plat::findService("Spooler", r));
        EXPECT_EQ(r.config.description == "Spools print jobs.", modern) << os;
        EXPECT_TRUE(log.take().empty()) << os;
    }
    // Here the service manager cannot be opened at all. The constructor logs code 120, and start()
    // then returns false without adding a line of its own.
    plat::TestMachine tm("98");
    LogLines log(tm);
    EXPECT_FALSE(control("Spooler").start());
    EXPECT_EQ(log.take(), std::vector<std::string>{"ServiceControl::ctor: OpenSCManager failed with code 120"});
}

TEST(ServiceControl, WaitPollsByTheWaitHintAndStopsWithoutProgress) {
    struct Case {
        // The sleep is a tenth of the hint, held between 1000 and 10000: 25000 gives 2500, 0 is
        // raised to 1000, and 300000 would give 30000 but is cut to 10000.
        std::uint32_t waitHint;
        // A stalling service stays pending without progress. The wait gives up after one sleep and
        // start() returns false.
        bool stalls;
        std::uint32_t polls;  // sleeps of the wait
        std::uint32_t interval;
        std::uint32_t state;  // after the start
    } cases[] = {
        {0, false, 1, 1000, kServiceRunning},
        {25000, false, 1, 2500, kServiceRunning},
        {300000, false, 1, 10000, kServiceRunning},
        {25000, false, 3, 2500, kServiceRunning},
        {0, true, 1, 1000, kServiceStartPending},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hint " << c.waitHint << " polls " << c.polls << " stalls " << c.stalls);
        plat::TestMachine tm("xp");
        plat::ServiceBehaviour b;
        // Each poll of the wait reads the status twice, the first read before any sleep once.
        b.startPolls = c.stalls ? 1 : 2 * c.polls;
        // For three polls startPolls is 6: the first read and both reads of polls one and two use
        // up five, poll three uses the sixth, and its second read finds the service running.
        b.waitHint = c.waitHint;
        b.stalls = c.stalls;
        addService("Svc", kServiceStopped, {}, b);
        ServiceControl s("Svc", "", ServiceControl::kManagerAccess);
        std::uint64_t before = plat::tickCount();
        EXPECT_EQ(s.start(), !c.stalls);
        std::uint64_t waited = plat::tickCount() - before;
        // The window is narrower than one more sleep. Three polls of 2500 must take at least 7500
        // and less than 8750, so a fourth sleep, ending at 10000, would be noticed.
        EXPECT_GE(waited, std::uint64_t{c.polls} * c.interval);
        EXPECT_LT(waited, std::uint64_t{c.polls} * c.interval + c.interval / 2);
        EXPECT_EQ(stateOf("Svc"), c.state);
    }
}

// Hand needs Arm and Arm needs Spine, so stopping Spine has to reach dependents of dependents. Off
// is already stopped and must stay out of the remembered list.
TEST(ServiceControl, AStopRemembersDependentsForTheNextStart) {
    plat::TestMachine tm("xp");
    addService("Spine", kServiceRunning);
    addService("Arm", kServiceRunning, {"Spine"});
    addService("Hand", kServiceRunning, {"Arm"});
    addService("Off", kServiceStopped, {"Spine"});
    ASSERT_TRUE(control("Spine").stop(true));
    // The order is the order of stopping: Hand goes before Arm, which it depends on. The lookup
    // ignores case and works although the object that did the stopping is gone.
    EXPECT_EQ(ServiceControl::stoppedDependentsOf("SPINE"), (std::vector<CStdString>{"Hand", "Arm"}));
    EXPECT_EQ(stateOf("Hand"), kServiceStopped);

    // A new object, named in another case, finds the remembered dependents and starts them too.
    ASSERT_TRUE(control("spine").start());
    EXPECT_EQ(stateOf("Arm"), kServiceRunning);
    EXPECT_EQ(stateOf("Hand"), kServiceRunning);
    EXPECT_EQ(stateOf("Off"), kServiceStopped);  // it was not running before
    // A successful start uses up the list, so a later start does not bring the same dependents
    // back a second time.
    EXPECT_TRUE(ServiceControl::stoppedDependentsOf("Spine").empty());
}
