/*
 * Drives the print spooler of a test machine: printers, jobs, drivers, ports and monitors, and the
 * errors its calls give. Tests put a state in place with the seed functions, act through handles
 * and the add, delete and enum calls, then read the result back. A failed call returns false or
 * null and leaves its reason in lastError(), which is read before the next spooler call. Order
 * matters when taking things down: a printer holds its driver and port in use, and a port holds
 * its monitor.
 */
#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Services.h"
#include "platform/Spooler.h"
#include "platform/Store.h"
#include "platform/TestMachine.h"

using namespace plat;

namespace {

// A driver and a printer on LPT1: that uses it.
void addLaser(const std::string& printer = "Laser", std::uint32_t attributes = kPrinterAttributeLocal) {
    DriverInfo d;
    d.name = "Laser Driver";
    d.driverPath = "LASER.DLL";
    // A test that calls this helper twice seeds the same driver twice, so seeding has to accept a
    // driver that is already there.
    ASSERT_TRUE(seedPrinterDriver(d));
    PrinterInfo p;
    p.name = printer;
    p.driverName = "Laser Driver";
    p.portName = "LPT1:";
    p.attributes = attributes;
    ASSERT_TRUE(seedPrinter(p));
}

// Reads a list of unknown size in two steps: a call that offers no room fails but reports the size
// needed, and a second call offers exactly that.
std::vector<PrinterInfo> twoCallPrinters() {
    std::vector<PrinterInfo> out;
    std::size_t needed = 0;
    // Success with no room offered means there is nothing to list, so the empty vector is already
    // the answer.
    if (enumPrinters(kPrinterEnumLocal, 0, out, needed)) return out;
    EXPECT_EQ(lastError(), kErrorInsufficientBuffer);
    EXPECT_TRUE(enumPrinters(kPrinterEnumLocal, needed, out, needed));
    return out;
}

}  // namespace

TEST(Spooler, NewMachineHasARunningSpoolerWithStandardPorts) {
    TestMachine tm("xp");
    EXPECT_TRUE(serviceIsRunning("spooler"));
    auto ports = listPorts();
    // ASSERT guards the indexing below. The port count has just a lower bound, while the monitors
    // must be exactly two.
    ASSERT_GE(ports.size(), 2u);
    EXPECT_EQ(ports[0].name, "LPT1:");
    EXPECT_EQ(ports[0].monitorName, "Local Port");
    auto monitors = listMonitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[1].name, "Standard TCP/IP Port");
    EXPECT_EQ(currentEnvironment(), "Windows NT x86");
    std::string dir;
    ASSERT_TRUE(getPrinterDriverDirectory("", dir));
    // Later tests put driver files into this directory and find the installed ones in its
    // subfolder 3.
    EXPECT_EQ(dir, "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86");
}

TEST(Spooler, EveryCallFailsWhileTheServiceIsStopped) {
    TestMachine tm("xp");
    addLaser();
    std::vector<PrinterInfo> out;
    std::size_t needed = 0;
    // Shows that the call works with this printer and size, so the failures below come from the
    // stopped service.
    EXPECT_TRUE(enumPrinters(kPrinterEnumLocal, 4096, out, needed));

    // The first test asks for "spooler" and this one for "Spooler": case does not matter in
    // service names.
    ASSERT_TRUE(setServiceState("Spooler", kServiceStopped));
    EXPECT_FALSE(enumPrinters(kPrinterEnumLocal, 4096, out, needed));
    EXPECT_EQ(lastError(), kErrorRpcServerUnavailable);
    EXPECT_EQ(openPrinter("Laser", kPrinterAccessUse), nullptr);
    EXPECT_EQ(lastError(), kErrorRpcServerUnavailable);
    std::string def;
    EXPECT_FALSE(getDefaultPrinter(def));
    EXPECT_EQ(lastError(), kErrorRpcServerUnavailable);

    ASSERT_TRUE(setServiceState("Spooler", kServiceRunning));
    // The printer is still there after the restart, so stopping the service loses no state.
    EXPECT_EQ(twoCallPrinters().size(), 1u);
}

TEST(Spooler, TwoCallProtocolAndLocalVersusConnections) {
    TestMachine tm("xp");
    EXPECT_TRUE(twoCallPrinters().empty());  // no printer: the size call itself succeeds
    addLaser();
    PrinterInfo conn;
    // A connection to a printer on another computer: it carries the network attribute and a name
    // that begins with the server's, and it needs no port to be seeded.
    conn.serverName = "\\\\OFFICE";
    conn.name = "\\\\OFFICE\\Shared";
    conn.driverName = "Laser Driver";
    conn.attributes = kPrinterAttributeNetwork;
    ASSERT_TRUE(seedPrinter(conn));

    // Asking for local printers leaves the connection out, though both are stored.
    auto local = twoCallPrinters();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].name, "Laser");
    std::vector<PrinterInfo> out;
    std::size_t needed = 0;
    // The flags combine. The size offered, 65536, is ample for two printers, so one call is
    // enough.
    ASSERT_TRUE(enumPrinters(kPrinterEnumLocal | kPrinterEnumConnections, 1 << 16, out, needed));
    EXPECT_EQ(out.size(), 2u);
}

// Runs the same steps on both systems: xp lets a fax printer be paused and resumed, vista refuses
// both with an invalid parameter error.
TEST(Spooler, PauseResumeAndTheVistaFaxPrinter) {
    for (const char* os : {"xp", "vista"}) {
        TestMachine tm(os);
        addLaser("Fax", kPrinterAttributeLocal | kPrinterAttributeFax);
        // Opened as "FAX" though seeded as "Fax": printer names match without regard to case.
        PrinterHandle h = openPrinter("FAX", kPrinterAccessAdminister);
        ASSERT_NE(h, nullptr);
        bool vista = std::string(os) == "vista";
        EXPECT_EQ(setPrinterControl(h, kPrinterControlPause), !vista) << os;
        if (vista) {
            EXPECT_EQ(lastError(), kErrorInvalidParameter);
        }
        // On vista this also shows that the refused pause left the status untouched.
        EXPECT_EQ((listPrinters()[0].status & kPrinterStatusPaused) != 0, !vista) << os;
        EXPECT_EQ(setPrinterControl(h, kPrinterControlResume), !vista);
        EXPECT_EQ(listPrinters()[0].status & kPrinterStatusPaused, 0u);
        closePrinter(h);

        // A handle opened for use cannot control the printer. On vista the error is access denied
        // too, not invalid parameter, so the check of the handle's rights comes before the one for
        // fax printers.
        PrinterHandle user = openPrinter("Fax", kPrinterAccessUse);
        EXPECT_FALSE(setPrinterControl(user, kPrinterControlPause));
        EXPECT_EQ(lastError(), kErrorAccessDenied);
        closePrinter(user);
        // Without administrator rights the refusal comes earlier: no handle is given for
        // administer access at all.
        tm.machine().setSetting("administrator", "0");
        EXPECT_EQ(openPrinter("Fax", kPrinterAccessAdminister), nullptr);
        EXPECT_EQ(lastError(), kErrorAccessDenied);
    }
}

TEST(Spooler, JobsFollowTheirScript) {
    TestMachine tm("xp");
    addLaser();
    // A script holds the number of reads that still see the old status, the status that follows,
    // and whether the job ends instead. {2, paused, false} shows printing twice and paused from
    // the third read; {1, 0, true} shows the job once, after which it is gone.
    ASSERT_NE(seedJob("Laser", "pauses", kJobStatusPrinting, {2, kJobStatusPaused, false}), 0u);
    ASSERT_NE(seedJob("Laser", "finishes", kJobStatusPrinting, {1, 0, true}), 0u);
    PrinterHandle h = openPrinter("Laser", kPrinterAccessUse);
    std::vector<JobInfo> jobs;
    std::size_t needed = 0;
    // Asking for the size must not count as a read. If it did, the second job would already be
    // missing from the first row below.
    EXPECT_FALSE(enumJobs(h, 0, 10, 0, jobs, needed));
    EXPECT_EQ(lastError(), kErrorInsufficientBuffer);
    // Reads 1 and 2 see the old status; the first read ends the second job's script.
    std::vector<std::vector<std::uint32_t>> statuses;
    for (int i = 0; i < 3; ++i) {
        // Offers enough room at once, because every successful read moves the scripts on.
        ASSERT_TRUE(enumJobs(h, 0, 10, 4096, jobs, needed));
        std::vector<std::uint32_t> row;
        for (const auto& j : jobs) row.push_back(j.status);
        statuses.push_back(row);
    }
    EXPECT_EQ(statuses, (std::vector<std::vector<std::uint32_t>>{
                            {kJobStatusPrinting, kJobStatusPrinting}, {kJobStatusPrinting}, {kJobStatusPaused}}));
    // jobs still holds the third read, where one job is left, so index 0 is the paused one.
    // Positions count from 1.
    EXPECT_EQ(jobs[0].position, 1u);
    EXPECT_FALSE(setPrinterControl(h, kPrinterControlPurge));  // needs administer access
    closePrinter(h);
}

// Deleting a printer whose jobs wait marks it for deletion: it stays, with its jobs, its
// driver and its port in use and its place as the default printer, until its last job
// leaves the queue, whichever way it leaves.
TEST(Spooler, APrinterWithWaitingJobsGoesWhenTheyEnd) {
    struct Case {
        const char* name;
        void (*endJobs)(PrinterHandle);
    };
    const Case cases[] = {
        {"the last job prints",
         [](PrinterHandle h) {
             // The scripts last one and two reads, so the second read ends the last job. That read
             // itself must still succeed, although the printer goes with it.
             std::vector<JobInfo> jobs;
             std::size_t needed = 0;
             for (int i = 0; i < 2; ++i) EXPECT_TRUE(enumJobs(h, 0, 10, 4096, jobs, needed));
         }},
        {"the queue is purged", [](PrinterHandle h) { EXPECT_TRUE(setPrinterControl(h, kPrinterControlPurge)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine tm("xp");
        addLaser();
        // Makes the printer the default, so that the test can see when it loses that place.
        ASSERT_TRUE(setDefaultPrinter("Laser"));
        ASSERT_NE(seedJob("Laser", "first", kJobStatusPrinting, {1, 0, true}), 0u);
        ASSERT_NE(seedJob("Laser", "second", kJobStatusPrinting, {2, 0, true}), 0u);
        PrinterHandle h = openPrinter("Laser", kPrinterAllAccess);
        // Succeeds although the printer stays; the caller learns from the pending deletion status
        // that it is still waiting.
        ASSERT_TRUE(deletePrinter(h));
        ASSERT_EQ(listPrinters().size(), 1u);
        EXPECT_EQ(listPrinters()[0].status & kPrinterStatusPendingDeletion, kPrinterStatusPendingDeletion);
        EXPECT_EQ(listPrinters()[0].jobs, 2u);
        EXPECT_EQ(listJobs("Laser").size(), 2u);
        EXPECT_TRUE(deletePrinter(h));  // asked again: still waiting
        EXPECT_EQ(listPrinters().size(), 1u);
        EXPECT_FALSE(deletePrinterDriver("", "Laser Driver", true));
        EXPECT_EQ(lastError(), kErrorPrinterDriverInUse);
        EXPECT_FALSE(deletePort("LPT1:"));
        EXPECT_EQ(lastError(), kErrorBusy);
        std::string def;
        EXPECT_TRUE(getDefaultPrinter(def));

        // The handle was opened before the deletion and must keep working while the printer waits,
        // or neither way of ending the jobs could run.
        c.endJobs(h);
        closePrinter(h);
        // Nobody asks for the deletion again: the end of the last job removes the printer and with
        // it the hold on its driver.
        EXPECT_TRUE(listPrinters().empty());
        EXPECT_TRUE(listJobs().empty());
        EXPECT_FALSE(getDefaultPrinter(def));
        EXPECT_TRUE(deletePrinterDriver("", "Laser Driver", true));
    }
}

TEST(Spooler, ScriptedFaultsSkipAndRepeat) {
    TestMachine tm("xp");
    addLaser();
    addLaser("Second");
    // The last two numbers say how many calls pass before the fault starts and how many then fail.
    // With 0 and -1 it starts at once and is not used up by the first failure, which the loop
    // below checks by calling twice.
    ASSERT_TRUE(addSpoolerFault("SetPrinter", "Second", kErrorAccessDenied, 0, -1));
    ASSERT_TRUE(addSpoolerFault("EnumPrinters", "", kErrorRpcServerUnavailable, 1, 2));
    PrinterHandle first = openPrinter("Laser", kPrinterAccessAdminister);
    PrinterHandle second = openPrinter("Second", kPrinterAccessAdminister);
    // The fault names "Second", so the same call on the other printer works.
    EXPECT_TRUE(setPrinterControl(first, kPrinterControlPause));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(setPrinterControl(second, kPrinterControlPause));
        EXPECT_EQ(lastError(), kErrorAccessDenied);
    }
    closePrinter(first);
    closePrinter(second);

    std::vector<PrinterInfo> out;
    std::size_t needed = 0;
    std::vector<bool> results;
    for (int i = 0; i < 4; ++i) results.push_back(enumPrinters(kPrinterEnumLocal, 4096, out, needed));
    // Skip one, fail two: call 1 passes, calls 2 and 3 fail, and call 4 passes because the fault
    // is used up.
    EXPECT_EQ(results, (std::vector<bool>{true, false, false, true}));

    // A 122 fault makes the list look larger than the buffer offered.
    ASSERT_TRUE(addSpoolerFault("EnumPorts", "", kErrorInsufficientBuffer, 0, 1));
    std::vector<PortInfo> ports;
    EXPECT_FALSE(enumPorts(1 << 16, ports, needed));
    EXPECT_EQ(lastError(), kErrorInsufficientBuffer);
    // The size reported must exceed the 65536 offered, so that a caller who follows the two-call
    // protocol asks again with more room.
    EXPECT_GT(needed, std::size_t{1} << 16);
    // The fault was for one call, so the same room is now enough.
    EXPECT_TRUE(enumPorts(1 << 16, ports, needed));
}

TEST(Spooler, DriversInstallFromTheDriverDirectoryAndStayWhileUsed) {
    TestMachine tm("xp");
    std::string dir;
    ASSERT_TRUE(getPrinterDriverDirectory("", dir));
    // Installing takes the files from the driver directory, so they must be there before
    // addPrinterDriver is called.
    tm.writeFile(dir + "\\NEW.DLL", "driver");
    tm.writeFile(dir + "\\SHARED.HLP", "help");
    DriverInfo d;
    d.name = "New Driver";
    d.driverPath = "NEW.DLL";
    d.helpFile = "SHARED.HLP";
    // One missing dependent file fails the whole installation. The same driver installs once the
    // list is cleared, so the failed try left nothing that stands in the way.
    d.dependentFiles = {"MISSING.DAT"};
    EXPECT_FALSE(addPrinterDriver(d));
    EXPECT_EQ(lastError(), kErrorFileNotFound);
    d.dependentFiles.clear();
    ASSERT_TRUE(addPrinterDriver(d));
    EXPECT_EQ(tm.readFile(dir + "\\3\\NEW.DLL"), "driver");

    // Shares SHARED.HLP with the new driver, so that the file has a second user when the new
    // driver goes. Seeding, unlike addPrinterDriver, does not ask for OTHER.DLL in the driver
    // directory.
    DriverInfo other;
    other.name = "Other";
    other.driverPath = "OTHER.DLL";
    other.helpFile = "SHARED.HLP";
    ASSERT_TRUE(seedPrinterDriver(other));

    std::vector<DriverInfo> drivers;
    std::size_t needed = 0;
    EXPECT_FALSE(enumPrinterDrivers("", 0, drivers, needed));
    ASSERT_TRUE(enumPrinterDrivers("", needed, drivers, needed));
    ASSERT_EQ(drivers.size(), 2u);
    // The driver was added with a bare file name; the list gives the full path of the installed
    // file.
    EXPECT_EQ(drivers[0].driverPath, dir + "\\3\\NEW.DLL");

    PrinterInfo p;
    p.name = "Uses New";
    p.driverName = "New Driver";
    p.portName = "LPT2:";
    // Differs from the good printer in its driver alone, so the error must come from the driver's
    // name.
    PrinterInfo bad = p;
    bad.driverName = "Unknown";
    EXPECT_FALSE(addPrinter(bad));
    EXPECT_EQ(lastError(), kErrorUnknownPrinterDriver);
    ASSERT_TRUE(addPrinter(p));
    EXPECT_FALSE(addPrinter(p));
    EXPECT_EQ(lastError(), kErrorPrinterAlreadyExists);
    // Written in lower case: the answer "in use" rather than "unknown" shows that the name was
    // matched without regard to case.
    EXPECT_FALSE(deletePrinterDriver("", "new driver", true));
    EXPECT_EQ(lastError(), kErrorPrinterDriverInUse);
    EXPECT_FALSE(deletePort("LPT2:"));
    EXPECT_EQ(lastError(), kErrorBusy);

    PrinterHandle h = openPrinter("Uses New", kPrinterAllAccess);
    ASSERT_TRUE(setDefaultPrinter("uses new"));
    // No jobs wait here, so the printer goes at once, its place as default is cleared and its
    // driver is free to be deleted.
    ASSERT_TRUE(deletePrinter(h));
    closePrinter(h);
    std::string def;
    EXPECT_FALSE(getDefaultPrinter(def));
    ASSERT_TRUE(deletePrinterDriver("", "New Driver", true));
    // NEW.DLL had no other user and goes with the driver.
    EXPECT_EQ(getFileAttributes(dir + "\\3\\NEW.DLL"), kInvalidAttributes);
    EXPECT_NE(getFileAttributes(dir + "\\3\\SHARED.HLP"), kInvalidAttributes);  // still Other's
}

// The spooler keeps a driver's files in the driver's folder. A record that another writer of its
// store points at files elsewhere (a subfolder, Windows' own programs) loses only its own files
// with the driver.
TEST(Spooler, DeletingADriverTakesNoFileOutsideItsFolder) {
    TestMachine tm("xp");
    std::string dir;
    ASSERT_TRUE(getPrinterDriverDirectory("", dir));
    // Three kinds of place that are not the driver's folder: a Windows folder, a subfolder below
    // it and the directory above it.
    const std::vector<std::string> elsewhere = {"C:\\WINDOWS\\system32\\lsass.exe", dir + "\\3\\sub\\deep.dll",
                                                dir + "\\other.dll"};
    for (const auto& file : elsewhere) tm.writeFile(file, "MZ");
    DriverInfo d;
    d.name = "Odd";
    d.driverPath = "ODD.DLL";
    d.dependentFiles = {"ODD.INI"};
    ASSERT_TRUE(seedPrinterDriver(d));
    // Changes the row in the store directly. The column holds one path per line: first the
    // driver's own ODD.INI, then the three foreign files.
    Statement files(Machine::current()->store(), "UPDATE spooler_drivers SET dependent_files = ? WHERE name = ?");
    files.bind(1, dir + "\\3\\ODD.INI\n" + elsewhere[0] + "\n" + elsewhere[1] + "\n" + elsewhere[2]).bind(2, "Odd");
    ASSERT_TRUE(files.run());

    // Entries outside the folder must not make the deletion fail; they are passed over while the
    // driver's own files are removed.
    ASSERT_TRUE(deletePrinterDriver("", "Odd", true));
    for (const char* own : {"\\3\\ODD.DLL", "\\3\\ODD.INI"})
        EXPECT_EQ(getFileAttributes(dir + own), kInvalidAttributes) << own;
    for (const auto& file : elsewhere) EXPECT_EQ(tm.readFile(file), "MZ") << file;
}

TEST(Spooler, PortsAndMonitors) {
    TestMachine tm("2003");
    EXPECT_FALSE(addPort("IP_10.0.0.5", "No Such Monitor"));
    EXPECT_EQ(lastError(), kErrorUnknownPrintMonitor);
    ASSERT_TRUE(addMonitor({"Vendor Monitor", "", "vendmon.dll"}));
    // Differs from the installed monitor in case alone and still counts as the same one.
    EXPECT_FALSE(addMonitor({"vendor monitor", "", "vendmon.dll"}));
    EXPECT_EQ(lastError(), kErrorPrintMonitorAlreadyInstalled);
    ASSERT_TRUE(addPort("VM1:", "Vendor Monitor"));
    // The port VM1: belongs to this monitor, so it has to be deleted before the monitor can be.
    EXPECT_FALSE(deleteMonitor("", "Vendor Monitor"));
    EXPECT_EQ(lastError(), kErrorPrintMonitorInUse);
    ASSERT_TRUE(deletePort("vm1:"));
    ASSERT_TRUE(deleteMonitor("Windows NT x86", "Vendor Monitor"));
    // Deleting again is an error rather than a quiet success, for monitors as for ports.
    EXPECT_FALSE(deleteMonitor("", "Vendor Monitor"));
    EXPECT_EQ(lastError(), kErrorUnknownPrintMonitor);
    EXPECT_FALSE(deletePort("VM1:"));
    EXPECT_EQ(lastError(), kErrorUnknownPort);
}
