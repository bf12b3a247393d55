/*
 * Drives the service calls of a simulated Windows machine and compares the states, error codes and
 * records they leave. A test first makes a TestMachine for a named system; the service calls take
 * no machine argument and act on the current one. Services are seeded with addService, opened
 * through a manager handle, then started, stopped, listed or deleted by handle. State is read in
 * two ways: a status query on a handle, which also moves a pending service forward, and a lookup
 * of the record by name.
 */
#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Store.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"

using namespace plat;

namespace {

// Fills in a name, a program path built from it and the dependencies; the start type and the rest
// keep their defaults. config("Slow") gives C:\WINDOWS\system32\Slow.exe.
ServiceConfig config(const std::string& name, std::vector<std::string> deps = {}) {
    ServiceConfig c;
    c.name = name;
    c.binaryPath = "C:\\WINDOWS\\system32\\" + name + ".exe";
    c.dependencies = std::move(deps);
    return c;
}

// Opens a service with full access; the manager handle is closed again at once.
struct Opened {
    // Initialised before the constructor body runs, which needs it to open the service. Both
    // handles last as long as the object, and the destructor closes the service before the
    // manager.
    ScHandle scm = openSCManager("", kScManagerAllAccess);
    ScHandle svc = nullptr;
    // Opening the service is the last call made here, so a test can still read its error from
    // lastError after construction. On failure svc is null.
    explicit Opened(const std::string& name) { svc = openService(scm, name, kServiceAllAccess); }
    ~Opened() {
        if (svc) closeServiceHandle(svc);
        if (scm) closeServiceHandle(scm);
    }
};

// Gives 0 when there is no such service, so a comparison with kServiceRunning fails instead of
// reading a record that was not filled in.
std::uint32_t stateOf(const std::string& name) {
    ServiceRecord r;
    return findService(name, r) ? r.status.currentState : 0;
}

}  // namespace

TEST(Services, PendingTransitionsAdvanceOnePollPerQuery) {
    TestMachine tm("xp");
    ServiceBehaviour b;
    // Counts the queries that still report a pending state: with 2, the first two queries after a
    // start say pending and the third says running.
    b.startPolls = 2;
    b.stopPolls = 1;
    b.waitHint = 25000;
    ASSERT_TRUE(addService(config("Slow"), kServiceStopped, b));
    Opened s("Slow");
    ASSERT_NE(s.svc, nullptr);
    ASSERT_TRUE(startService(s.svc));

    ServiceStatus st;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;  // state, checkpoint per query
    // A query reports the state as it stands and then advances it, so the checkpoint is 0 on the
    // first query and 1 on the second. The third finds the service running, with the checkpoint
    // back at 0.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(queryServiceStatus(s.svc, st));
        seen.emplace_back(st.currentState, st.checkPoint);
        if (i == 0) {
            EXPECT_EQ(st.waitHint, 25000u);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                        {kServiceStartPending, 0}, {kServiceStartPending, 1}, {kServiceRunning, 0}}));
    EXPECT_EQ(st.waitHint, 0u);

    // The control call itself fills in the status, already stop pending. With stopPolls at 1 the
    // next query uses up the one poll and the second finds the service stopped.
    ASSERT_TRUE(controlService(s.svc, kServiceControlStop, st));
    EXPECT_EQ(st.currentState, kServiceStopPending);
    ASSERT_TRUE(queryServiceStatus(s.svc, st));
    ASSERT_TRUE(queryServiceStatus(s.svc, st));
    EXPECT_EQ(st.currentState, kServiceStopped);

    // A stalled service stays pending with the same checkpoint.
    b.stalls = true;
    // Replaces the behaviour of the existing service, found whatever the case of its name.
    // startPolls is still 2, so without the stall the four queries below would reach running.
    ASSERT_TRUE(setServiceBehaviour("slow", b));
    ASSERT_TRUE(startService(s.svc));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(queryServiceStatus(s.svc, st));
    EXPECT_EQ(st.currentState, kServiceStartPending);
    EXPECT_EQ(st.checkPoint, 0u);
}

TEST(Services, ControlErrors) {
    TestMachine tm("xp");
    ASSERT_TRUE(addService(config("Base"), kServiceRunning));
    // Names its dependency in lower case; the refusal to stop Base in the first case relies on the
    // match ignoring case.
    ASSERT_TRUE(addService(config("Child", {"base"}), kServiceRunning));
    ServiceBehaviour refuses;
    refuses.stopError = kErrorServiceCannotAcceptCtrl;
    ASSERT_TRUE(addService(config("Stubborn"), kServiceRunning, refuses));
    ServiceConfig off = config("Off");
    off.startType = kServiceDisabled;
    ASSERT_TRUE(addService(off));
    // A dependency that does not exist is accepted when the service is added; the error comes only
    // when it is started.
    ASSERT_TRUE(addService(config("Orphan", {"Missing"})));

    ServiceStatus st;
    struct Case {
        const char* name;
        bool start;  // else stop
        std::uint32_t error;
    } cases[] = {
        {"Base", false, kErrorDependentServicesRunning},
        {"Base", true, kErrorServiceAlreadyRunning},
        {"Stubborn", false, kErrorServiceCannotAcceptCtrl},
        {"Off", true, kErrorServiceDisabled},
        {"Orphan", true, kErrorServiceDependencyDeleted},
        {"Off", false, kErrorServiceNotActive},
    };
    // Every call in the table must fail, so no case changes a state that a later one relies on. A
    // fresh handle is opened for each.
    for (const auto& c : cases) {
        Opened s(c.name);
        ASSERT_NE(s.svc, nullptr) << c.name;
        EXPECT_FALSE(c.start ? startService(s.svc) : controlService(s.svc, kServiceControlStop, st)) << c.name;
        EXPECT_EQ(lastError(), c.error) << c.name;
    }
    // A refused stop must leave the service running, not stop pending.
    EXPECT_EQ(stateOf("Base"), kServiceRunning);
    EXPECT_EQ(stateOf("Stubborn"), kServiceRunning);

    Opened missing("NoSuchService");
    EXPECT_EQ(missing.svc, nullptr);
    EXPECT_EQ(lastError(), kErrorServiceDoesNotExist);
}

TEST(Services, StartBringsUpDependenciesFirst) {
    TestMachine tm("2000");
    ASSERT_TRUE(addService(config("Rpc")));
    ASSERT_TRUE(addService(config("Mid", {"Rpc"})));
    // Rpc is needed both directly and through Mid, so the start has to cope with a dependency that
    // is already up. One call on Top is enough for all three.
    ASSERT_TRUE(addService(config("Top", {"Mid", "Rpc"})));
    Opened s("Top");
    ASSERT_TRUE(startService(s.svc));
    EXPECT_EQ(stateOf("Rpc"), kServiceRunning);
    EXPECT_EQ(stateOf("Mid"), kServiceRunning);
    EXPECT_EQ(stateOf("Top"), kServiceRunning);
}

TEST(Services, DependentsComeDeepestFirstWithTheTwoCallProtocol) {
    TestMachine tm("xp");
    ASSERT_TRUE(addService(config("Base"), kServiceRunning));
    // The chain is AA on A on Base, so AA must be listed before A: stopping in list order then
    // never meets a service whose dependents still run.
    ASSERT_TRUE(addService(config("A", {"Base"}), kServiceRunning));
    ASSERT_TRUE(addService(config("AA", {"A"}), kServiceRunning));
    ASSERT_TRUE(addService(config("B", {"BASE"})));  // stopped
    Opened s("Base");
    std::vector<DependentService> out;
    std::size_t needed = 0;
    // A size of 0 asks how much room is needed: the call fails with kErrorMoreData and sets
    // needed, which the next call passes back as its size.
    EXPECT_FALSE(enumDependentServices(s.svc, kServiceActive, 0, out, needed));
    EXPECT_EQ(lastError(), kErrorMoreData);
    ASSERT_GT(needed, 0u);
    ASSERT_TRUE(enumDependentServices(s.svc, kServiceActive, needed, out, needed));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "AA");
    EXPECT_EQ(out[1].name, "A");
    // Asking for all states adds the stopped B. The list is replaced rather than added to: 3
    // entries, not 5.
    ASSERT_TRUE(enumDependentServices(s.svc, kServiceStateAll, 4096, out, needed));
    EXPECT_EQ(out.size(), 3u);

    Opened leaf("AA");
    // With no dependents there is nothing to make room for, so even a size of 0 succeeds, and the
    // entries of the previous call are cleared.
    EXPECT_TRUE(enumDependentServices(leaf.svc, kServiceActive, 0, out, needed));
    EXPECT_TRUE(out.empty());
}

// A store an earlier build made holds the services' dependencies only in their own rows: opened
// now, the services depending on one are still found by its name.
TEST(Services, AStoreMadeBeforeKnowsWhoDependsOnAService) {
    TestMachine tm("xp");
    ASSERT_TRUE(addService(config("Base"), kServiceRunning));
    // The name sits second in the list, in another case and with spaces around it, so finding it
    // takes splitting, trimming and a comparison that ignores case.
    ASSERT_TRUE(addService(config("Child", {"Other", " base "}), kServiceRunning));
    // Empties the table of dependencies and sets the schema version back to 0, which leaves the
    // service rows as the only source. Opening the same root again on the next line has to fill
    // the table from them.
    ASSERT_TRUE(tm.machine().store().exec("DELETE FROM service_dependencies; PRAGMA user_version = 0;"));
    ASSERT_TRUE(Machine::use(tm.root()));

    Opened s("Base");
    ServiceStatus st;
    EXPECT_FALSE(controlService(s.svc, kServiceControlStop, st));
    EXPECT_EQ(lastError(), kErrorDependentServicesRunning);
    std::vector<DependentService> out;
    std::size_t needed = 0;
    ASSERT_TRUE(enumDependentServices(s.svc, kServiceActive, 4096, out, needed));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "Child");
}

// The key Windows keeps of a service (its Parameters) goes with it: at once when it is stopped,
// when it stops if it ran; a service that stays keeps its key.
TEST(Services, ADeletedServiceTakesItsKey) {
    TestMachine tm("xp");
    const auto key = [](const std::string& name) { return "SYSTEM\\CurrentControlSet\\Services\\" + name; };
    // The subkey is tried only once the root is open; false means that either could not be opened.
    const auto hasKey = [&](const std::string& name) {
        RegKey root, found;
        return regOpenPredefinedKey(RegRoot::LocalMachine, root) && regOpenKey(root, key(name), kRegRead, found);
    };
    for (const char* name : {"Stopped", "Running", "Stays"}) {
        ASSERT_TRUE(addService(config(name), std::string(name) == "Stopped" ? kServiceStopped : kServiceRunning));
        // Puts a subkey with a value below each service's key, so the key to be removed is not an
        // empty one.
        ASSERT_TRUE(regPutString(RegRoot::LocalMachine, key(name) + "\\Parameters", "ServiceDll", "x.dll"));
    }
    Opened stopped("Stopped"), running("Running");
    ASSERT_TRUE(deleteService(stopped.svc));
    EXPECT_FALSE(hasKey("Stopped"));
    ASSERT_TRUE(deleteService(running.svc));
    EXPECT_TRUE(hasKey("Running"));  // marked: it goes when it stops
    ServiceStatus st;
    // The key goes as soon as the stop completes, although the handle to the service is still
    // open.
    ASSERT_TRUE(controlService(running.svc, kServiceControlStop, st));
    EXPECT_FALSE(hasKey("Running"));
    EXPECT_TRUE(hasKey("Stays"));
}

TEST(Services, CreateAndDelete) {
    TestMachine tm("xp");
    // This mask lacks the bit 0x02 that 0x36 below has. The manager opens with it all the same;
    // the missing right shows only when a service is created.
    ScHandle limited = openSCManager("", 0x34);
    ASSERT_NE(limited, nullptr);
    EXPECT_EQ(createService(limited, config("New"), kServiceAllAccess), nullptr);
    EXPECT_EQ(lastError(), kErrorAccessDenied);
    closeServiceHandle(limited);

    ScHandle scm = openSCManager("", 0x36);
    ServiceConfig c = config("New");
    c.description = "";
    ScHandle svc = createService(scm, c, kServiceAllAccess);
    ASSERT_NE(svc, nullptr);
    ServiceConfig read;
    ASSERT_TRUE(queryServiceConfig(svc, read));
    EXPECT_EQ(read.displayName, "New");  // display name defaults to the name
    // Names are unique regardless of case, so "new" collides with "New".
    EXPECT_EQ(createService(scm, config("new"), kServiceAllAccess), nullptr);
    EXPECT_EQ(lastError(), kErrorServiceExists);

    // A running service is only marked; it goes when it stops.
    ASSERT_TRUE(startService(svc));
    ASSERT_TRUE(deleteService(svc));
    // A marked service still holds its name: deleting it again and creating another both fail with
    // the marked error, not with kErrorServiceExists.
    EXPECT_FALSE(deleteService(svc));
    EXPECT_EQ(lastError(), kErrorServiceMarkedForDelete);
    EXPECT_EQ(createService(scm, config("New"), kServiceAllAccess), nullptr);
    EXPECT_EQ(lastError(), kErrorServiceMarkedForDelete);
    ServiceStatus st;
    ASSERT_TRUE(controlService(svc, kServiceControlStop, st));
    ServiceRecord r;
    EXPECT_FALSE(findService("New", r));
    closeServiceHandle(svc);
    closeServiceHandle(scm);
}

// Each block has its own machine, destroyed at the closing brace before the next system's is made.
TEST(Services, ManagerAndDescriptionDependOnTheSystem) {
    {
        TestMachine tm("98");
        EXPECT_EQ(openSCManager("", 0x34), nullptr);
        EXPECT_EQ(lastError(), 120u);  // not implemented
        EXPECT_TRUE(serviceIsRunning("Spooler"));  // the 9x spooler always answers
    }
    {
        TestMachine tm("nt4");
        EXPECT_FALSE(serviceDescriptionSupported());
        // No addService is needed: a new machine already has the spooler.
        Opened s("Spooler");
        ASSERT_NE(s.svc, nullptr);
        EXPECT_FALSE(changeServiceDescription(s.svc, "x"));
        // Another computer's name fails as unreachable, while the machine's own name, PRINTHOST,
        // opens like the empty one.
        EXPECT_EQ(openSCManager("\\\\ELSEWHERE", 0x34), nullptr);
        EXPECT_EQ(lastError(), kErrorRpcServerUnavailable);
        ScHandle own = openSCManager("\\\\PRINTHOST", 0x34);
        EXPECT_NE(own, nullptr);
        closeServiceHandle(own);
    }
    {
        TestMachine tm("xp");
        Opened s("spooler");
        ASSERT_TRUE(changeServiceDescription(s.svc, "Spools."));
        ServiceRecord r;
        ASSERT_TRUE(findService("SPOOLER", r));
        EXPECT_EQ(r.config.description, "Spools.");
        // Changed only after s is open, because Opened asks for full manager access. Without
        // administrator rights 0x34 is refused, but a plain connect still works.
        tm.machine().setSetting("administrator", "0");
        EXPECT_EQ(openSCManager("", 0x34), nullptr);
        EXPECT_EQ(lastError(), kErrorAccessDenied);
        ScHandle connect = openSCManager("", kScManagerConnect);
        EXPECT_NE(connect, nullptr);
        closeServiceHandle(connect);
    }
}

// What a new machine's services run is in its system folder, as Windows installed it: the
// spooler's program and the task scheduler's (its library and the shared host from XP on).
TEST(Services, ANewMachineHasWhatItsServicesRun) {
    const struct {
        const char* os;
        std::vector<std::string> files;
    } cases[] = {
        {"nt4", {"spoolss.exe", "AtSvc.Exe"}},
        {"2000", {"spoolsv.exe", "MSTask.exe"}},
        {"xp", {"spoolsv.exe", "svchost.exe", "schedsvc.dll"}},
        {"vista", {"spoolsv.exe", "svchost.exe", "schedsvc.dll"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.os);
        TestMachine tm(c.os);
        // The check does not stop at the first missing file, and the trace adds the system's name
        // to each failure.
        for (const auto& file : c.files)
            EXPECT_NE(getFileAttributes(systemDirectory() + "\\" + file), kInvalidAttributes) << file;
    }
}
