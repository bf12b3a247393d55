/*
 * Runs SpoolerControl against a simulated Windows machine and checks how printing is stopped,
 * started and brought back. A test first creates a TestMachine, then seeds printers, services or
 * jobs into it through the plat calls, and only then acts on SpoolerControl. Results are read from
 * the outside: the pause flags of the printers, the state of the services, the debug-log lines and
 * the virtual tick count. LogLines keeps a reference to the machine, so it is declared after it.
 * Its take() hands out only new lines, so an expectation covers just the step before it.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "platform/Spooler.h"
#include "services/SpoolerControl.h"
#include "services/tests/ServicesTestSupport.h"

namespace {

// Local printers on LPT1: with one driver, in this order.
void addPrinters(std::initializer_list<const char*> names, std::uint32_t faxAttributeOn = 0) {
    // The driver is seeded before the printers because they refer to it by name.
    plat::DriverInfo d;
    d.name = "Office Laser";
    d.driverPath = "LASER.DLL";
    ASSERT_TRUE(plat::seedPrinterDriver(d));
    // Bit n of the mask belongs to the n-th name, lowest bit first: with A, B, C and 0b010, the
    // bit is 1 at A (no match), 2 at B (fax attribute set) and 4 at C (no match).
    std::uint32_t bit = 1;
    for (const char* name : names) {
        plat::PrinterInfo p;
        p.name = name;
        p.driverName = d.name;
        p.portName = "LPT1:";
        if (faxAttributeOn & bit) p.attributes |= plat::kPrinterAttributeFax;
        bit <<= 1;
        ASSERT_TRUE(plat::seedPrinter(p));
    }
}

// "P" for a paused printer, "-" for one that prints, in the spooler's order.
std::string pausedPattern() {
    // This goes through listPrinters rather than enumPrinters, so the pattern can still be read
    // while the spooler is stopped, as the stop tests do.
    std::string out;
    for (const auto& p : plat::listPrinters()) out += (p.status & plat::kPrinterStatusPaused) ? 'P' : '-';
    return out;
}

// Asks for the local printers with a buffer of 1 MiB, so that a small buffer is not the reason for
// a refusal. The list itself is dropped. On failure the reason stays in plat::lastError(), which
// has to be read before another plat call.
bool spoolerAnswers() {
    std::vector<plat::PrinterInfo> printers;
    std::size_t needed = 0;
    return plat::enumPrinters(plat::kPrinterEnumLocal, 1 << 20, printers, needed);
}

}  // namespace

// Stop and start are called on two separate temporary objects, so a resume that relied on members
// of the object that did the stopping would fail here. Fax depends on Spooler and so has to go
// down and come back with it.
TEST(SpoolerControl, StopAndStartPrintingPauseAndResumeAroundTheService) {
    plat::TestMachine tm("xp");
    addPrinters({"First", "Second"});
    plat::ServiceConfig fax;
    fax.name = "Fax";
    fax.binaryPath = "C:\\WINDOWS\\system32\\fxssvc.exe";
    fax.dependencies = {"Spooler"};
    ASSERT_TRUE(plat::addService(fax, plat::kServiceRunning));
    LogLines log(tm);

    ASSERT_TRUE(SpoolerControl().StopPrinting());
    EXPECT_EQ(pausedPattern(), "PP");
    EXPECT_FALSE(spoolerAnswers());
    EXPECT_EQ(plat::lastError(), plat::kErrorRpcServerUnavailable);
    EXPECT_FALSE(plat::serviceIsRunning("Fax"));
    EXPECT_EQ(log.take(), std::vector<std::string>{"SpoolerControl::StopPrinting: Printing has been stopped."});

    ASSERT_TRUE(SpoolerControl().StartPrinting());
    EXPECT_EQ(pausedPattern(), "--");
    EXPECT_TRUE(plat::serviceIsRunning("Fax"));
    EXPECT_EQ(log.take(), std::vector<std::string>{"SpoolerControl::StartPrinting: Printing has been resumed."});
}

// Each row runs on a fresh machine with printers A, B and C, where B is the one that makes
// trouble. A skipped printer gives "P-P" and the stop goes on; a refusal that counts gives "---"
// and leaves the spooler running.
TEST(SpoolerControl, PrintersThatRefuseThePause) {
    struct Case {
        const char* title;
        const char* os;
        std::uint32_t faxBits;                 // which printers carry the fax attribute
        const char* refuses;                   // printer whose SetPrinter fails
        std::uint32_t error;                   // with this error
        const char* cannotOpen;                // printer that cannot be opened
        bool result;
        const char* pattern;                   // paused printers afterwards
        bool spoolerRuns;
        std::vector<std::string> log;
    } cases[] = {
        {"the fax printer on Vista is skipped", "vista", 0b010, "", 0, "", true, "P-P", false,
         {"SpoolerControl::controlPrinters: SetPrinter of B failed with code 87. Its a Fax printer(Vista) proceed with "
          "rest of the printers.",
          "SpoolerControl::StopPrinting: Printing has been stopped."}},
        {"the same refusal on XP stops before the spooler", "xp", 0b010, "B", 87, "", false, "---", true,
         {"SpoolerControl::controlPrinters: SetPrinter of B failed with code 87",
          "SpoolerControl::controlPrinters: resuming A"}},
        {"a failing printer in the middle gives back the printers paused before it", "xp", 0, "B", 5, "", false,
         "---", true,
         {"SpoolerControl::controlPrinters: SetPrinter of B failed with code 5",
          "SpoolerControl::controlPrinters: resuming A"}},
        {"a printer that cannot be opened is skipped", "xp", 0, "", 0, "B", true, "P-P", false,
         {"SpoolerControl::controlPrinters: OpenPrinter of B failed with code 5",
          "SpoolerControl::StopPrinting: Printing has been stopped."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        plat::TestMachine tm(c.os);
        addPrinters({"A", "B", "C"}, c.faxBits);
        // The Vista row plants no fault: there the simulated machine itself refuses to pause a fax
        // printer, with code 87. The XP row plants the same code, so the two differ in how
        // SpoolerControl judges it.
        if (*c.refuses) {
            ASSERT_TRUE(plat::addSpoolerFault("SetPrinter", c.refuses, c.error, 0, -1));
        }
        // The 5 planted here is the code the expected OpenPrinter log line ends with.
        if (*c.cannotOpen) {
            ASSERT_TRUE(plat::addSpoolerFault("OpenPrinter", c.cannotOpen, 5, 0, -1));
        }
        LogLines log(tm);
        EXPECT_EQ(SpoolerControl().StopPrinting(), c.result);
        EXPECT_EQ(log.take(), c.log);
        // The pattern "---" alone would also fit a run that never paused anything; the "resuming
        // A" line in the log shows that A was paused and then given back.
        EXPECT_EQ(pausedPattern(), c.pattern);
        EXPECT_EQ(plat::serviceIsRunning("Spooler"), c.spoolerRuns);
    }
}

// The rows measure the wait in virtual time. Three reads take 300 ms and two take 200 ms, so a
// read costs 100 ms. A job that never changes is given up after 5100 ms, and only that case writes
// a log line.
TEST(SpoolerControl, TheFirstJobIsWaitedForUntilItPausesOrFinishes) {
    struct Case {
        const char* title;
        std::uint32_t status;
        plat::JobScript script;
        std::uint64_t waitMs;  // virtual time of the job wait
        bool logged;
    } cases[] = {
        {"an idle job is not waited for", 0, {}, 0, false},
        {"a paused job is not waited for", plat::kJobStatusPaused, {}, 0, false},
        {"a job that pauses after three reads", plat::kJobStatusPrinting, {3, plat::kJobStatusPaused, false}, 300,
         false},
        {"a job that finishes during the wait", plat::kJobStatusPrinting, {2, 0, true}, 200, false},
        {"a job that stays printing", plat::kJobStatusPrinting, {}, 5100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        plat::TestMachine tm("xp");
        addPrinters({"Busy"});
        ASSERT_NE(plat::seedJob("Busy", "report.doc", c.status, c.script), 0u);
        LogLines log(tm);
        SpoolerControl spooler;
        plat::PrinterHandle h = plat::openPrinter("Busy", plat::kPrinterAccessAdminister);
        // The clock is read after the printer is opened and again before it is closed, so only the
        // job wait is measured.
        std::uint64_t before = plat::tickCount();
        spooler.waitOnCurrentJob(h);
        std::uint64_t waited = plat::tickCount() - before;
        plat::closePrinter(h);
        EXPECT_GE(waited, c.waitMs);
        // The margin of 50 ms is less than one 100 ms read: the 300 ms row accepts 300 to 349, so
        // a superfluous read, ending at 400, fails. For the rows of 0 ms it means no read interval
        // was slept at all.
        EXPECT_LT(waited, c.waitMs + 50);
        std::vector<std::string> expected;
        if (c.logged) expected.push_back("SpoolerControl::waitOnCurrentJob: Job could not be paused on printer Busy");
        EXPECT_EQ(log.take(), expected);
    }
}

// One SpoolerControl lives through the spooler going down, coming back slowly, and a full stop and
// start.
TEST(SpoolerControl, TheSpoolerDownAndBackUp) {
    plat::TestMachine tm("xp");
    addPrinters({"One"});
    LogLines log(tm);
    SpoolerControl spooler;

    // Down: pausing finds no printer to ask and goes on; the wait gives up after its limit.
    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceStopped));
    EXPECT_TRUE(spooler.pausePrinters());
    // 1722 is the Windows code for an unavailable RPC server, the same condition the first test
    // checks by its constant. The failed enumeration is logged, yet pausePrinters still returns
    // true.
    EXPECT_EQ(log.take(), std::vector<std::string>{"SpoolerControl::controlPrinters: EnumPrinters failed with code 1722"});
    std::uint64_t before = plat::tickCount();
    // The limit is given in seconds while tickCount runs in milliseconds, so 10.0 becomes at least
    // 10000 ticks.
    EXPECT_FALSE(spooler.waitForSpooler(10.0));
    std::uint64_t waited = plat::tickCount() - before;
    EXPECT_GE(waited, 10000u);
    EXPECT_LT(waited, 10500u);

    // Back up, but the spooler takes three questions to answer: the wait sleeps between them.
    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceRunning));
    // Three failed questions and a wait of at least 750 ms come to 250 ms of sleep after each; the
    // upper bound of 1000 leaves no room for a fourth sleep.
    ASSERT_TRUE(plat::addSpoolerFault("EnumPrinters", "", plat::kErrorRpcServerUnavailable, 0, 3));
    before = plat::tickCount();
    EXPECT_TRUE(spooler.waitForSpooler(10.0));
    waited = plat::tickCount() - before;
    EXPECT_GE(waited, 750u);
    EXPECT_LT(waited, 1000u);

    // A start after a stop brings it back from stopped.
    ASSERT_TRUE(spooler.StopPrinting());
    EXPECT_EQ(pausedPattern(), "P");
    ASSERT_TRUE(SpoolerControl().StartPrinting());
    EXPECT_EQ(pausedPattern(), "-");
}

// Work cut short brings back what the thread's stops and pauses took down since its mark, and
// only that: a printer paused before stays paused, a service stopped before the mark stays
// stopped, one deleted since is left alone. The spooler comes back first with the dependent
// its stop took down, then the other services, then the printers, one line each; a second
// time there is nothing left to bring back.
TEST(SpoolerControl, WorkCutShortBringsBackWhatItTookDown) {
    plat::TestMachine tm("xp");
    addPrinters({"First", "Held", "Second"});
    for (const char* name : {"Fax", "Early", "Later", "Gone"}) {
        plat::ServiceConfig service;
        service.name = name;
        service.binaryPath = std::string("C:\\") + name + ".exe";
        // Only Fax depends on the spooler, so it is the one service here that goes down without
        // being stopped by name.
        if (service.name == "Fax") service.dependencies = {"Spooler"};
        ASSERT_TRUE(plat::addService(service, plat::kServiceRunning));
    }
    plat::PrinterHandle held = plat::openPrinter("Held", plat::kPrinterAccessAdminister);
    // Held is paused directly through plat, before the mark and not by SpoolerControl. It must
    // therefore get no log line from bringBack and remain the "P" in "-P-".
    ASSERT_TRUE(plat::setPrinterControl(held, plat::kPrinterControlPause));
    plat::closePrinter(held);
    // Early is stopped in the same way as Later below, so the mark taken between them is the only
    // thing that tells them apart.
    ASSERT_TRUE(ServiceControl("Early", "", ServiceControl::kManagerAccess).stop(false));

    const std::uint64_t mark = ServiceControl::takenDownMark();
    ASSERT_TRUE(ServiceControl("Later", "", ServiceControl::kManagerAccess).stop(false));
    ASSERT_TRUE(ServiceControl("Gone", "", ServiceControl::kManagerAccess).stop(false));
    // Gone was running at the mark and is stopped after it, but no longer exists when bringBack
    // runs. It must give neither a start nor a failure line.
    ASSERT_TRUE(ServiceControl("Gone", "", ServiceControl::kManagerAccess).Delete(true));
    ASSERT_TRUE(SpoolerControl().StopPrinting());
    // Logging begins after StopPrinting, which keeps that call's own "Printing has been stopped."
    // line out of the expected list.
    LogLines log(tm);
    SpoolerControl::bringBack(mark);
    // The order is not that of the stops: Later went down before the spooler but returns after it
    // and Fax. The comparison is of whole lines in sequence, so a change of order or wording
    // fails.
    EXPECT_EQ(log.take(),
              (std::vector<std::string>{"SpoolerControl::bringBack: Service spooler has been started again.",
                                        "SpoolerControl::bringBack: Service Fax has been started again.",
                                        "SpoolerControl::bringBack: Service Later has been started again.",
                                        "SpoolerControl::bringBack: Printer First has been resumed.",
                                        "SpoolerControl::bringBack: Printer Second has been resumed."}));
    EXPECT_TRUE(spoolerAnswers());
    EXPECT_EQ(pausedPattern(), "-P-");
    EXPECT_TRUE(plat::serviceIsRunning("Fax"));
    EXPECT_TRUE(plat::serviceIsRunning("Later"));
    EXPECT_FALSE(plat::serviceIsRunning("Early"));

    // The same mark is passed again, so the empty log shows that what was brought back no longer
    // counts as taken down.
    SpoolerControl::bringBack(mark);
    EXPECT_EQ(log.take(), std::vector<std::string>{});
}
