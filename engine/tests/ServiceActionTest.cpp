/*
 * Performs service and wait actions on a test machine and checks what they leave behind: the
 * return value, the debug log and the state of the services. The fixture puts a stopped service on
 * the machine, the tests build actions from lists of script fields, and the outcome is read back
 * through the platform layer rather than from the action. The restart flag, the log and the
 * thread's pause meter outlive a single action, so a test sets or saves them before it acts. The
 * last test runs actions through a set, which can freeze at a wait and be thawed later.
 */
#include "engine/ServiceAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "foundation/RebootReplace.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/Spooler.h"
#include "platform/WorkMeter.h"

namespace {

// A missing service reads as 0, which is how the table below says that Delete has removed it.
std::uint32_t stateOf(const std::string& name) {
    plat::ServiceRecord record;
    return plat::findService(name, record) ? record.status.currentState : 0;
}

}  // namespace

// Tests begin with MyService installed but stopped and with no restart pending. Start does its
// work differently while a restart is pending, so the flag is cleared on the way in and again on
// the way out.
class ServiceActionTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        setRebootRequired(false);
        plat::ServiceConfig config;
        config.name = "MyService";
        // A program of the product's (nothing else names it): the service is the product's to delete.
        config.binaryPath = "\"C:\\Program Files\\Demo\\mysvc.exe\" /service";
        // When the framework calls SetUp, a failure here keeps the test body from running. When a
        // test calls SetUp itself, the assertion leaves SetUp alone and the test goes on.
        ASSERT_TRUE(plat::addService(config, plat::kServiceStopped));
    }
    void TearDown() override {
        setRebootRequired(false);
        ActionTest::TearDown();
    }
};

TEST_F(ServiceActionTest, OperationsWeightsAndTheirLines) {
    // The result is not the same as the work done: Start with a restart pending returns true, logs
    // a line and leaves the service stopped, while a third field of "false" starts it regardless.
    // In these rows false comes from a missing service or an unknown word.
    const struct {
        const char* what;
        Fields fields;
        bool rebootPending;
        int weight;
        bool result;
        const char* line;  // null: none from the action
        // 0 means the service is gone. In the rows about NoService or the spooler this checks that
        // MyService was left alone.
        std::uint32_t myServiceAfter;
    } cases[] = {
        {"start", {"Start", "MyService"}, false, 15, true, nullptr, plat::kServiceRunning},
        {"start while a restart is pending", {"Start", "MyService"}, true, 15, true,
         "ServiceAction::startService: Could not start service MyService due to reboot.", plat::kServiceStopped},
        {"start anyway", {"start", "MyService", "false"}, true, 15, true, nullptr, plat::kServiceRunning},
        {"start a missing service", {"Start", "NoService"}, false, 15, false,
         "ServiceAction::startService: Could not start service NoService.", plat::kServiceStopped},
        {"stop a stopped service", {"Stop", "MyService"}, false, 15, true, nullptr, plat::kServiceStopped},
        {"stop a missing service", {"Stop", "NoService"}, false, 15, false,
         "ServiceAction::stopService: Could not stop service NoService.", plat::kServiceStopped},
        {"delete", {"Delete", "MyService"}, false, 5, true, nullptr, 0},
        {"delete a missing service", {"Delete", "NoService"}, false, 5, false,
         "ServiceAction::deleteService: Could not delete service NoService.", plat::kServiceStopped},
        {"describe", {"SetDescription", "MyService", "Prints"}, false, 2, true, nullptr, plat::kServiceStopped},
        {"describe a missing service", {"SetDescription", "NoService", "x"}, false, 2, false,
         "ServiceAction::setDesc: Failed to set the description for NoService service.", plat::kServiceStopped},
        {"recycle ignores a pending restart", {"Recycle", "spooler", "3000"}, true, 50, true, nullptr,
         plat::kServiceStopped},
        {"an unknown word", {"Pause", "MyService"}, false, 0, false, nullptr, plat::kServiceStopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows need a fresh machine each: one deletes MyService, others start it, and a row
        // without a line of its own would trip over the line logged by the row before.
        TearDown();
        SetUp();
        // This has to follow SetUp, which clears the flag.
        setRebootRequired(c.rebootPending);
        ServiceAction action(c.fields);
        EXPECT_EQ(action.getWeight(), c.weight);
        EXPECT_EQ(action.Perform(), c.result) << debugLog();
        if (c.line) {
            EXPECT_TRUE(logged(std::string(c.line) + "\r\n")) << debugLog();
        } else {
            // Lines from other classes are allowed here; only text from the action itself counts.
            EXPECT_EQ(debugLog().find("ServiceAction::"), std::string::npos) << debugLog();
        }
        EXPECT_EQ(stateOf("MyService"), c.myServiceAfter);
    }
}

// The numbers are read as base 16 with or without the prefix, so "0xF01FF" and "F01FF" give the
// same access mask. The dependencies come separated by "|" and are turned into a list of
// null-terminated names with one more null at the end.
TEST_F(ServiceActionTest, CreateReadsHexadecimalFieldsAndTheDependencyList) {
    ServiceAction plain(Fields{"Create", "Demo Svc", "0xF01FF", "0x10", "0x3", "C:\\Program Files\\Demo\\svc.exe", "",
                               "RpcSs|Spooler"});
    ServiceAction bare(Fields{"Create", "Other", "F01FF"});
    EXPECT_EQ(plain.getDesiredAccess(), 0xF01FFu);
    EXPECT_EQ(bare.getDesiredAccess(), 0xF01FFu);
    // The length is given because a plain literal would end at the first null: 5 + 1 for RpcSs, 7
    // + 1 for Spooler and 1 for the end of the list make 15.
    EXPECT_EQ(plain.getDependencies(), std::string("RpcSs\0Spooler\0\0", 15));
    // With no dependency field the list is still two nulls, not an empty string.
    EXPECT_EQ(bare.getDependencies(), std::string("\0\0", 2));
    EXPECT_EQ(plain.getWeight(), 10);
    ASSERT_TRUE(plain.Perform()) << debugLog();
    plat::ServiceRecord record;
    ASSERT_TRUE(plat::findService("Demo Svc", record));
    EXPECT_EQ(record.config.dependencies, (std::vector<std::string>{"RpcSs", "Spooler"}));
    // No field carries a display name; the service's own name is used.
    EXPECT_EQ(record.config.displayName, "Demo Svc");
    EXPECT_EQ(record.config.description, "");
    EXPECT_EQ(record.config.startType, 3u);

    ServiceAction described(Fields{"Create", "Described", "0xF01FF", "0x10", "0x3", "C:\\x.exe", "Does things"});
    ASSERT_TRUE(described.Perform());
    ASSERT_TRUE(plat::findService("Described", record));
    EXPECT_EQ(record.config.description, "Does things");
    // The same action performed again fails, because the name is now taken.
    EXPECT_FALSE(described.Perform());
    EXPECT_TRUE(logged("ServiceAction::createService: Could not create service Described.\r\n"));
    // Sameness goes by the service's name, ignoring case, and not by the operation: a Create and a
    // Delete of one service are the same.
    EXPECT_TRUE(described.isSame(ServiceAction(Fields{"Delete", "described"})));
    EXPECT_FALSE(described.isSame(ServiceAction(Fields{"Delete", "Demo Svc"})));
}

TEST_F(ServiceActionTest, TheSpoolerStopsAndStartsWithItsPrinters) {
    seedDriver("Laser");
    seedPrinter("Office", "Laser", "LPT1:");
    // The second pass shows that the spooler is recognised in lower case too. It relies on the
    // first pass ending with the spooler running and the printer no longer paused.
    for (const char* name : {"Spooler", "spooler"}) {
        ASSERT_TRUE(ServiceAction(Fields{"Stop", name}).Perform()) << debugLog();
        EXPECT_FALSE(plat::serviceIsRunning("Spooler"));
        // The status is a set of bits, so the paused bit is masked out before it is compared.
        EXPECT_EQ(plat::listPrinters()[0].status & plat::kPrinterStatusPaused, plat::kPrinterStatusPaused);
        ASSERT_TRUE(ServiceAction(Fields{"Start", name}).Perform()) << debugLog();
        EXPECT_TRUE(plat::serviceIsRunning("Spooler"));
        EXPECT_EQ(plat::listPrinters()[0].status & plat::kPrinterStatusPaused, 0u);
    }
    ASSERT_TRUE(ServiceAction(Fields{"Recycle", "spooler", "3000"}).Perform());
    EXPECT_TRUE(plat::serviceIsRunning("Spooler"));
    EXPECT_TRUE(logged("SpoolerControl::StopPrinting: Printing has been stopped.\r\n"));
}

// While the thread's own pauses are bounded (a script's event pays for them), a restart whose
// pause would go beyond the bound is not made: the service runs on, and the pause is counted
// as refused. Within the bound, and with no bound at all, the pause is made and counted as
// the action's own, not as waited.
TEST_F(ServiceActionTest, ARestartsPauseStaysWithinWhatTheThreadMayPause) {
    // Recycle is tried on a running service, so that a refusal can be told from a stop without a
    // start.
    ASSERT_TRUE(plat::setServiceState("MyService", plat::kServiceRunning));
    plat::WorkMeter& meter = plat::threadWorkMeter();
    // The limit belongs to the thread, not to this test, and is put back below. The checks in
    // between do not return on failure, so the restore is reached.
    const std::uint64_t unbounded = meter.pauseLimitMs;
    // The meter keeps a running total, so the limit is set from the present count: 1000 ms more
    // may be paused. A restart asking for 600000 ms is over it, one asking for 600 ms fits.
    meter.pauseLimitMs = meter.pausedMs + 1000;
    const std::uint64_t refused = meter.pausesRefused;
    const std::uint64_t clock = plat::tickCount();
    EXPECT_FALSE(ServiceAction(Fields{"Recycle", "MyService", "600000"}).Perform());
    EXPECT_TRUE(
        logged("ServiceAction::Perform: Service MyService not restarted: a pause of 600000 ms is more than "
               "may be waited now.\r\n"))
        << debugLog();
    EXPECT_EQ(meter.pausesRefused, refused + 1);
    // The refusal comes at once; no part of the pause is made first.
    EXPECT_LT(plat::tickCount() - clock, 1000u);
    EXPECT_EQ(stateOf("MyService"), plat::kServiceRunning);

    const std::uint64_t paused = meter.pausedMs;
    const std::uint64_t waited = meter.waitedMs;
    EXPECT_TRUE(ServiceAction(Fields{"Recycle", "MyService", "600"}).Perform()) << debugLog();
    EXPECT_GE(meter.pausedMs - paused, 600u);
    EXPECT_EQ(meter.pausesRefused, refused + 1);
    EXPECT_EQ(stateOf("MyService"), plat::kServiceRunning);

    meter.pauseLimitMs = unbounded;
    EXPECT_TRUE(ServiceAction(Fields{"Recycle", "MyService", "600000"}).Perform()) << debugLog();
    // The count was taken before the restart of 600 ms, so both pauses are in it: 600 + 600000 =
    // 600600.
    EXPECT_GE(meter.pausedMs - paused, 600600u);
    EXPECT_EQ(meter.waitedMs, waited);
    EXPECT_EQ(stateOf("MyService"), plat::kServiceRunning);
}

TEST_F(ServiceActionTest, AWaitOnAStoppedServiceFreezesTheSetUntilItRuns) {
    // A wait with an unknown or empty operation succeeds and does not freeze, so a set holding one
    // would run on past it.
    for (const char* line : {"FILE", ""}) {
        WaitAction invalid(Fields{line, "x"});
        EXPECT_TRUE(invalid.Perform());
        EXPECT_FALSE(invalid.freezeAfter());
    }
    EXPECT_TRUE(logged("WaitAction::ctor: Invalid operation: FILE\r\n"));

    ActionSet set;
    set.add(new ServiceAction(Fields{"Start", "MyService"}));
    set.add(new WaitAction(Fields{"SERVICE", "Spooler"}));
    set.add(new ServiceAction(Fields{"Stop", "MyService"}));
    // The spooler is stopped after the wait was built and before the set runs; the wait looks at
    // the state when it is performed.
    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceStopped));
    EXPECT_EQ(set.Thaw("Demo", false), ActionSet::kFrozen);
    // The index is that of the wait itself (0 is the start, 1 the wait), so a thaw asks the
    // question again. MyService still running shows that the stop at index 2 was not reached.
    EXPECT_EQ(set.getResumeIndex(), 1u);
    EXPECT_EQ(stateOf("MyService"), plat::kServiceRunning);

    // The thaw asks again first; the spooler runs now, so the set goes on to its end.
    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceRunning));
    EXPECT_EQ(set.Thaw("Demo", true), ActionSet::kDone);
    EXPECT_EQ(stateOf("MyService"), plat::kServiceStopped);

    // Perform returns true whether or not the service runs; freezeAfter carries the answer. The
    // same object is asked twice to show that each Perform looks afresh.
    WaitAction onMine(Fields{"service", "MyService"});
    EXPECT_TRUE(onMine.Perform());
    EXPECT_TRUE(onMine.freezeAfter());
    ASSERT_TRUE(plat::setServiceState("MyService", plat::kServiceRunning));
    EXPECT_TRUE(onMine.Perform());
    EXPECT_FALSE(onMine.freezeAfter());
}
