// Services, printer ports and port monitors a line names are judged like files: Windows' own
// and another product's stay, with one line, the product's own go.
#include <algorithm>
#include <memory>

#include "engine/CustomFactory.h"
#include "engine/OwnFiles.h"
#include "engine/tests/ActionTestSupport.h"
#include "foundation/RebootReplace.h"
#include "platform/FileState.h"
#include "platform/Services.h"
#include "platform/Spooler.h"
#include "platform/fixtures/Registry.h"
#include "platform/fixtures/Services.h"
#include "platform/fixtures/Spooler.h"
#include "services/ServiceControl.h"

namespace {

// Serves both as the monitor the fixture's ports hang on and as the monitor field of the Port
// lines. hasMonitor compares exactly, so this is the registered spelling, while one Monitor line
// names it in small letters.
const char* const kTcp = "Standard TCP/IP Port";
// A port name the monitor's record cuts to its first 63 characters.
const std::string kLongPort = "OTHER_" + std::string(57, 'L');

// Only whether the lookup succeeds counts; the record it fills is thrown away. The tables pass the
// spelling the service was registered with, not the one the line under test uses.
bool hasService(const std::string& name) {
    plat::ServiceRecord record;
    return plat::findService(name, record);
}
// The comparison is exact, letter case included. A table row must therefore look for "COM1:" after
// a line that names "com1:", and for "OTHER_REC" after "other_rec"; with the line's own spelling a
// port that stayed would look deleted.
bool hasPort(const std::string& name) {
    const auto ports = plat::listPorts();
    return std::any_of(ports.begin(), ports.end(), [&](const plat::PortInfo& p) { return p.name == name; });
}
// Exact in letter case like hasPort, so a row looks for the registered name whatever the line
// wrote.
bool hasMonitor(const std::string& name) {
    const auto monitors = plat::listMonitors();
    return std::any_of(monitors.begin(), monitors.end(), [&](const plat::MonitorInfo& m) { return m.name == name; });
}

// A service; with `library`, the library a shared host runs for it (its Parameters\ServiceDll).
void addService(const std::string& name, const std::string& binaryPath, const std::string& library = "") {
    plat::ServiceConfig config;
    config.name = name;
    config.binaryPath = binaryPath;
    // An ASSERT in a helper returns from the helper alone; the caller goes on unless it wraps the
    // call in ASSERT_NO_FATAL_FAILURE, as the second test does.
    ASSERT_TRUE(plat::addService(config, plat::kServiceStopped)) << name;
    if (!library.empty()) {
        // Stored as an expandable string because the libraries are given with references such as
        // %SystemRoot%. A service added without a library gets no ServiceDll value at all, which
        // is what the HostOnly case depends on.
        ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine,
                                       "SYSTEM\\CurrentControlSet\\Services\\" + name + "\\Parameters", "ServiceDll",
                                       library, plat::kRegExpandSz));
    }
}

}  // namespace

// The machine of product P1 (component "Demo") beside another product, OTHER: each has its
// services, a monitor, ports and a printer with its driver; Windows has its own.
class SystemItemsJudgeTest : public ActionTest {
protected:
    // Builds the whole machine afresh, and the tests call it again for every table row, so
    // whatever is added here must be undone by TearDown. The base class comes first because the
    // log and the platform calls work on what it prepares. Monitors are added before the ports and
    // drivers that name them, and ports and drivers before the printers.
    void SetUp() override {
        ActionTest::SetUp();
        UninstallLog& log = getUninstallLog();
        // Four of these lie in Windows' folders, where only this record makes a file the
        // product's. demomon2.dll is the library of Shared Monitor, so that monitor is refused for
        // the driver using it and not for its library. loose.dll is left out on purpose for the
        // tables: it counts by lying outside Windows' folders.
        for (const char* file : {"C:\\Program Files\\Demo\\demosvc.exe", "C:\\WINDOWS\\system32\\demomon.dll",
                                 "C:\\WINDOWS\\system32\\demomon2.dll",
                                 "C:\\WINDOWS\\system32\\drivers\\demousb.sys", "C:\\WINDOWS\\system32\\demohost.dll"})
            log.addItem(kUnstFile, "Demo", file);
        // These two names make the drivers seeded below the product's own. Other Driver is not
        // listed, so the refusal for Shared Monitor can call it another product's.
        log.setSpecial("DriverListNew", "Demo Driver", "1");
        log.setSpecial("DriverListNew", "Demo Fax", "1");
        // Its records of services: its own, and Windows' and another product's that a careless
        // install recorded (it stopped them) or that cannot be told.
        for (const char* service :
             {"DemoHosted", "Claimed", "Spooler", "Schedule", "Netsvc", "Unknown", "HostOnly", "OddLibrary"})
            log.addItem(kUnstService, "Demo", service);
        // The sections are written by their full names because addItem and setSpecial, as called
        // here, take a component but no product. Each record backs a refusal of its own:
        // viewer.exe for OtherSvc and Claimed, othermon.dll for Other Port Monitor, and OtherNamed
        // for a service whose program in C:\Tools nothing else speaks for.
        log.SetValue("Viewer_Files,OTHER", "C:\\Program Files\\Other Viewer\\viewer.exe", "1");
        log.SetValue("Viewer_Files,OTHER", "C:\\WINDOWS\\system32\\othermon.dll", "1");
        log.SetValue("Viewer_Service,OTHER", "OtherNamed", "1");
        log.SetValue("PortsToRemove_Special,OTHER", "OTHER_REC", "1");
        // The name is 6 + 57 = 63 characters long. The line under test asks for it with "-MINE"
        // added, 68 characters, which equals this record only once it is cut to 63; comparing the
        // full names would miss the other product's port.
        log.SetValue("PortsToRemove_Special,OTHER", kLongPort, "1");

        // Quotes and arguments have to come off before the path can be matched with the recorded
        // viewer.exe.
        addService("OtherSvc", "\"C:\\Program Files\\Other Viewer\\viewer.exe\" /service");
        addService("OtherNamed", "C:\\Tools\\named.exe");
        addService("Netsvc", "%SystemRoot%\\System32\\svchost.exe -k netsvcs");
        addService("KDriver", "system32\\drivers\\kdriver.sys");
        addService("RootDriver", "\\SystemRoot\\System32\\drivers\\rd.sys");
        addService("Bare", "bare.exe");
        // The two ".." steps climb from C:\Program Files\Demo to C:\, so the path ends at the
        // spooler's program in system32. A test of the leading folder before resolving the path
        // would take it for the product's.
        addService("Spelt", "\"C:\\Program Files\\Demo\\..\\..\\WINDOWS\\system32\\spoolsv.exe\"");
        // Nothing in the fixture defines FOO, so the path cannot be resolved, and a program that
        // cannot be told is a reason to refuse. OddLibrary does the same with a library.
        addService("Unknown", "%FOO%\\x.exe");
        // The path has spaces and no quotes, yet an argument follows it; the program must still be
        // recognised as the recorded demosvc.exe, not cut at the first space.
        addService("DemoSvc", "C:\\Program Files\\Demo\\demosvc.exe /tray");
        addService("DemoUsb", "\\??\\C:\\WINDOWS\\system32\\drivers\\demousb.sys");
        addService("DemoHosted", "%SystemRoot%\\system32\\svchost.exe -k demo",
                   "%SystemRoot%\\system32\\demohost.dll");
        addService("DemoLoose", "%SystemRoot%\\system32\\svchost.exe -k demo", "C:\\Program Files\\Demo\\loose.dll");
        // The host itself lies in the product's folder and the product's log records the service,
        // but no library is given. The service must stay, because what the host runs for it cannot
        // be read.
        addService("HostOnly", "\"C:\\Program Files\\Demo\\svchost.exe\" -k demo");
        addService("OddLibrary", "%SystemRoot%\\system32\\svchost.exe -k demo", "%FOO%\\odd.dll");
        // The product's log records this service too, but its program is in OTHER's records, and
        // the program outweighs the service record.
        addService("Claimed", "\"C:\\Program Files\\Other Viewer\\viewer.exe\" /claimed");
        // The same file as the dependent file of Demo Fax below, apart from letter case. It shows
        // that a driver naming a file does not make the file the product's.
        addService("DemoFaxSvc", "%SystemRoot%\\system32\\spool\\drivers\\w32x86\\3\\demofaxs.exe");
        addService("DrvHost", "%SystemRoot%\\system32\\svchost.exe -k demo",
                   "%SystemRoot%\\system32\\spool\\drivers\\w32x86\\3\\drv.dll");
        // Neither this program nor Moved's is among the files the log records, so by themselves
        // both count as Windows'. The rows then add what the log remembers: the same path for
        // Gone, a different one for Moved.
        addService("Gone", "C:\\WINDOWS\\system32\\demogone.exe");
        addService("Moved", "C:\\WINDOWS\\system32\\demonew.exe");

        // The first entry spells out its type so that the loop can deduce the list; the plain
        // braces after it convert to that type. Bare library names are expected to resolve to
        // system32, while Loose Monitor gives a full path outside Windows' folders.
        for (const auto& [name, dll] : {std::pair<const char*, const char*>{"Other Port Monitor", "othermon.dll"},
                                        {"Shared Monitor", "demomon2.dll"},
                                        {"Demo Port Monitor", "demomon.dll"},
                                        {"Loose Monitor", "C:\\Program Files\\Demo\\loose.dll"}})
            ASSERT_TRUE(plat::addMonitor({name, plat::currentEnvironment(), dll})) << name;
        // Each refused port has one reason: OTHER_IP has only the other printer, OTHER_REC and the
        // long name only the other product's records. DEMO_FREE has neither a printer nor a
        // record, so it may go. COM9: shares Loose Monitor with LOOSE_1, and that single Windows
        // name keeps the whole monitor.
        for (const auto& [port, monitor] :
             {std::pair<std::string, const char*>{"OTHER_IP", kTcp}, {"OTHER_REC", kTcp}, {kLongPort, kTcp},
              {"DEMO_IP", kTcp}, {"DEMO_FREE", kTcp}, {"DEMO_M1", "Demo Port Monitor"},
              {"DEMO_M2", "Demo Port Monitor"}, {"LOOSE_1", "Loose Monitor"}, {"COM9:", "Loose Monitor"}})
            ASSERT_TRUE(plat::addPort(port, monitor)) << port;
        seedDriver("Other Driver", 3, "Shared Monitor");
        seedDriver("Demo Driver");
        // Filled in by hand because this driver needs a dependent file, the one DemoFaxSvc runs.
        plat::DriverInfo fax;
        fax.name = "Demo Fax";
        fax.driverPath = "DEMOFAX.DLL";
        fax.dependentFiles = {"DEMOFAXS.EXE"};
        ASSERT_TRUE(plat::seedPrinterDriver(fax));
        seedPrinter("Other Printer", "Other Driver", "OTHER_IP");
        seedPrinter("Demo Printer", "Demo Driver", "DEMO_IP");
    }
};

// Each row is run as a line would be: the factory builds the action from a keyword and its fields,
// the action is performed, and then its result, the logged refusal and the item itself are
// checked. Rows are independent, since each starts on a newly built machine.
TEST_F(SystemItemsJudgeTest, WindowsAndAnotherProductsServicesPortsAndMonitorsStayTheProductsOwnGo) {
    const struct {
        const char* what;
        const char* keyword;
        Fields fields;
        // What Perform returns. A refused service or port gives false, but a Monitor line gives
        // true whether the monitor goes or stays, so for monitors only the logged line and the
        // item tell the outcomes apart.
        bool result;
        // Matched as a part of the logged text: several rows give only a fragment, such as the
        // reason in brackets, to keep to what the row is about.
        const char* line;  // the refusal; null: none
        std::string item;  // the service, port or monitor looked for afterwards
        bool stays;
        // This and the next member default to null, so that most rows can leave them out.
        const char* ownFile = nullptr;     // a file the product's log records besides
        const char* remembered = nullptr;  // what the service ran when the removal began, by the log
    } cases[] = {
        // Services: by their program, Windows' folders and other products' records, whatever the
        // product's records name.
        {"the spooler", "Service", {"DELETE", "Spooler"}, false,
         "ServiceAction::deleteService: refusing to delete service Spooler (its program "
         "C:\\WINDOWS\\system32\\spoolsv.exe lies in Windows' folders and is not the product's own)",
         "Spooler", true},
        {"the spooler in small letters", "Service", {"Delete", "spooler"}, false,
         "ServiceAction::deleteService: refusing to delete service spooler (its program", "Spooler", true},
        {"another product's program", "Service", {"Delete", "OtherSvc"}, false,
         "ServiceAction::deleteService: refusing to delete service OtherSvc (its program "
         "C:\\Program Files\\Other Viewer\\viewer.exe is another product's)",
         "OtherSvc", true},
        {"a service another product records", "Service", {"Delete", "othernamed"}, false,
         "ServiceAction::deleteService: refusing to delete service othernamed (another product's records name it)",
         "OtherNamed", true},
        {"a shared Windows host", "Service", {"Delete", "Netsvc"}, false,
         "(its program C:\\WINDOWS\\System32\\svchost.exe lies in Windows' folders", "Netsvc", true},
        {"a driver by a relative path", "Service", {"Delete", "KDriver"}, false,
         "(its program C:\\WINDOWS\\system32\\drivers\\kdriver.sys lies in Windows' folders", "KDriver", true},
        {"a driver by the kernel's path", "Service", {"Delete", "RootDriver"}, false,
         "(its program C:\\WINDOWS\\System32\\drivers\\rd.sys lies in Windows' folders", "RootDriver", true},
        {"a bare program", "Service", {"Delete", "Bare"}, false,
         "(its program C:\\WINDOWS\\system32\\bare.exe lies in Windows' folders", "Bare", true},
        {"Windows' program spelt from the product's folder", "Service", {"Delete", "Spelt"}, false,
         "(its program C:\\WINDOWS\\system32\\spoolsv.exe lies in Windows' folders", "Spelt", true},
        {"a program that cannot be told", "Service", {"Delete", "Unknown"}, false,
         "ServiceAction::deleteService: refusing to delete service Unknown (its program cannot be told from "
         "%FOO%\\x.exe)",
         "Unknown", true},
        {"the product's program", "Service", {"Delete", "DemoSvc"}, true, nullptr, "DemoSvc", false},
        {"the product's driver in Windows' folder", "Service", {"Delete", "DemoUsb"}, true, nullptr, "DemoUsb", false},
        {"the spooler whose program the product records", "Service", {"Delete", "Spooler"}, false,
         "ServiceAction::deleteService: refusing to delete service Spooler (the print spooler is Windows' own)",
         "Spooler", true, "C:\\WINDOWS\\system32\\spoolsv.exe"},
        // The drivers' folder is every maker's and Windows': a product's printer driver naming a
        // file makes it no more the product's than another driver naming it too.
        {"a file of the product's driver", "Service", {"Delete", "DemoFaxSvc"}, false,
         "refusing to delete service DemoFaxSvc (its program "
         "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\demofaxs.exe lies in Windows' folders and is not the "
         "product's own)",
         "DemoFaxSvc", true},
        {"a library the product's driver shares with another's", "Service", {"Delete", "DrvHost"}, false,
         "refusing to delete service DrvHost (its library C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\drv.dll "
         "lies in Windows' folders and is not the product's own)",
         "DrvHost", true},
        // What the log remembers of what a service ran explains only the product's record of it
        // (WhatTheLogRemembers... below), never a line.
        {"a program the log remembers, by a line", "Service", {"Delete", "Gone"}, false,
         "refusing to delete service Gone (its program C:\\WINDOWS\\system32\\demogone.exe lies in Windows' "
         "folders",
         "Gone", true, nullptr, "C:\\WINDOWS\\system32\\demogone.exe"},
        {"a program other than the one the log remembers", "Service", {"Delete", "Moved"}, false,
         "refusing to delete service Moved (its program C:\\WINDOWS\\system32\\demonew.exe lies in Windows' "
         "folders",
         "Moved", true, nullptr, "C:\\WINDOWS\\system32\\demoold.exe"},
        {"the spooler the log remembers", "Service", {"Delete", "Spooler"}, false,
         "ServiceAction::deleteService: refusing to delete service Spooler (its program", "Spooler", true, nullptr,
         "C:\\WINDOWS\\system32\\spoolsv.exe"},
        // Services a shared host runs: by the library it runs for each.
        {"Windows' task scheduler the product records", "Service", {"Delete", "Schedule"}, false,
         "ServiceAction::deleteService: refusing to delete service Schedule (its library "
         "C:\\WINDOWS\\system32\\schedsvc.dll lies in Windows' folders and is not the product's own)",
         "Schedule", true},
        {"a library the product records, in Windows' folder", "Service", {"Delete", "DemoHosted"}, true, nullptr,
         "DemoHosted", false},
        {"a library outside Windows' folders", "Service", {"Delete", "DemoLoose"}, true, nullptr, "DemoLoose", false},
        {"a host of the product's own that names no library", "Service", {"Delete", "HostOnly"}, false,
         "refusing to delete service HostOnly (the library its host C:\\Program Files\\Demo\\svchost.exe runs "
         "for it cannot be read)",
         "HostOnly", true},
        {"a library that cannot be told", "Service", {"Delete", "OddLibrary"}, false,
         "refusing to delete service OddLibrary (its library cannot be told from %FOO%\\odd.dll)", "OddLibrary",
         true},
        {"a service the product records, on another product's program", "Service", {"Delete", "Claimed"}, false,
         "refusing to delete service Claimed (its program C:\\Program Files\\Other Viewer\\viewer.exe is "
         "another product's)",
         "Claimed", true},
        // Ports: Windows' devices, other products' printers and records.
        {"LPT1:", "Port", {"Delete", "LPT1:", "Local Port"}, false,
         "PortAction::deletePort: refusing to delete port LPT1: (a port of Windows' own)", "LPT1:", true},
        {"COM1: in small letters", "Port", {"Delete", "com1:", "Local Port"}, false,
         "PortAction::deletePort: refusing to delete port com1: (a port of Windows' own)", "COM1:", true},
        {"FILE:", "Port", {"Delete", "FILE:", "Local Port"}, false, "refusing to delete port FILE:", "FILE:", true},
        {"another product's printer's port", "Port", {"Delete", "OTHER_IP", kTcp}, false,
         "PortAction::deletePort: refusing to delete port OTHER_IP (printer Other Printer of another product uses "
         "it)",
         "OTHER_IP", true},
        {"a port another product records", "Port", {"Delete", "other_rec", kTcp}, false,
         "PortAction::deletePort: refusing to delete port other_rec (another product's records name it)",
         "OTHER_REC", true},
        {"a name the record cuts to another product's port", "Port", {"Delete", kLongPort + "-MINE", kTcp}, false,
         "(another product's records name it)", kLongPort, true},
        {"the product's port", "Port", {"Delete", "DEMO_FREE", kTcp}, true, nullptr, "DEMO_FREE", false},
        // Monitors: their libraries and the drivers that use them.
        {"the local monitor", "Monitor", {"Delete", "Local Port"}, true,
         "MonitorAction::deletePortMonitor: refusing to delete monitor Local Port (its library "
         "C:\\WINDOWS\\system32\\localspl.dll lies in Windows' folders and is not the product's own)",
         "Local Port", true},
        {"the TCP/IP monitor", "Monitor", {"Delete", "standard tcp/ip port"}, true,
         "refusing to delete monitor standard tcp/ip port (its library C:\\WINDOWS\\system32\\tcpmon.dll", kTcp, true},
        {"another product's monitor", "Monitor", {"Delete", "Other Port Monitor"}, true,
         "(its library C:\\WINDOWS\\system32\\othermon.dll is another product's)", "Other Port Monitor", true},
        {"a monitor another product's driver uses", "Monitor", {"Delete", "Shared Monitor"}, true,
         "refusing to delete monitor Shared Monitor (driver Other Driver of another product uses it)",
         "Shared Monitor", true},
        {"a monitor of the product's with a port of Windows' name", "Monitor", {"Delete", "Loose Monitor"}, true,
         "refusing to delete port COM9: (a port of Windows' own); the monitor stays.", "Loose Monitor", true},
        {"the product's monitor", "Monitor", {"Delete", "Demo Port Monitor"}, true, nullptr, "Demo Port Monitor",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once before the body and will run TearDown once
        // after it. Tearing down first and then setting up keeps the calls paired through the
        // whole loop and gives each row an untouched log and machine.
        TearDown();
        SetUp();
        // Added after SetUp, which starts the log anew. With spoolsv.exe recorded as the product's
        // file, the program no longer explains the refusal, and the spooler must be kept by its
        // own rule.
        if (c.ownFile) getUninstallLog().addItem(kUnstFile, "Demo", c.ownFile);
        // Filed under the service name as the line spells it, fields[1].
        if (c.remembered) getUninstallLog().setSpecial(OwnFiles::kServicePrograms, c.fields[1], c.remembered);
        const std::unique_ptr<Action> action(CustomFactory().makeAction(c.keyword, c.fields));
        // Ends the test at once, because the next line uses the pointer. The action is owned by
        // the unique_ptr and goes at the end of each round.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->Perform(), c.result) << debugLog();
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << debugLog();
        }
        // Made a string so that == compares the text and not two pointers. The last branch takes
        // every other keyword for a monitor, so rows with a new keyword need a branch of their
        // own.
        const std::string keyword = c.keyword;
        if (keyword == "Service") {
            EXPECT_EQ(hasService(c.item), c.stays);
        } else if (keyword == "Port") {
            EXPECT_EQ(hasPort(c.item), c.stays);
        } else {
            EXPECT_EQ(hasMonitor(c.item), c.stays);
        }
    }
}

// What the log remembers a service ran when a removal began explains the product's own record of
// that service once the file went first (or waits to go at the restart), and nothing else: no
// service the product's records leave unnamed, no file that is there, no other file than the one
// the service runs now, no line. Entries no run wrote, for Windows' services on files that are
// there, take nothing.
TEST_F(SystemItemsJudgeTest, WhatTheLogRemembersExplainsOnlyTheProductsRecordOfAServiceWhoseFileWent) {
    const std::string system = "C:\\WINDOWS\\system32\\";
    // The state of the remembered file at the moment of judging. In the two restart states the
    // file is still on the disk and only its removal is pending, which must count the same as
    // kGone, while kThere must not.
    enum File { kGone, kThere, kDeletedAtRestart, kRenamedToNulAtRestart };
    const struct {
        const char* what;
        const char* service;
        std::string binaryPath;  // empty: the fixture's service
        std::string remembered;  // also the file made or not
        bool recorded;           // by the judged component's records of services
        File file;
        // Expected of judgeRecordedService. For Gone with demogone.exe, an absent file gives
        // kMayGo, and the same row with the file written gives kWindows.
        OwnFiles::Verdict verdict;
    } cases[] = {
        {"its program went first", "Gone", "", system + "demogone.exe", true, kGone, OwnFiles::kMayGo},
        {"its program is there", "Gone", "", system + "demogone.exe", true, kThere, OwnFiles::kWindows},
        {"its program's deletion waits for the restart", "Gone", "", system + "demogone.exe", true, kDeletedAtRestart,
         OwnFiles::kMayGo},
        {"a rename line deletes its program at the next start", "Gone", "", system + "demogone.exe", true,
         kRenamedToNulAtRestart, OwnFiles::kMayGo},
        {"no record of the product's names it", "Gone", "", system + "demogone.exe", false, kGone,
         OwnFiles::kWindows},
        {"it runs another program now", "Moved", "", system + "demoold.exe", true, kGone, OwnFiles::kWindows},
        {"the task scheduler's library", "Schedule", "", system + "schedsvc.dll", true, kThere, OwnFiles::kWindows},
        {"a service lsass.exe runs", "LsaHelper", system + "lsass.exe", system + "lsass.exe", true, kThere,
         OwnFiles::kWindows},
        {"a kernel driver", "Serial", "system32\\DRIVERS\\serial.sys", system + "drivers\\serial.sys", true, kThere,
         OwnFiles::kWindows},
        {"the spooler", "Spooler", "", system + "spoolsv.exe", true, kGone, OwnFiles::kWindows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // LsaHelper and Serial are not part of the fixture, so their rows bring a path and the
        // service is added here. The wrapper stops the test if the helper's own ASSERT fails.
        if (!c.binaryPath.empty()) {
            ASSERT_NO_FATAL_FAILURE(addService(c.service, c.binaryPath));
        }
        UninstallLog& log = getUninstallLog();
        // SetUp records some of these services but not Gone or Moved, so the record is set here
        // for every row. Removing it in the other case keeps the row true even if the fixture's
        // list should grow.
        if (c.recorded) {
            log.addItem(kUnstService, "Demo", c.service);
        } else {
            log.removeItem(kUnstService, "Demo", c.service);
        }
        log.setSpecial(OwnFiles::kServicePrograms, c.service, c.remembered);
        // Written for all states but kGone, before the delayed removals below are registered for
        // it.
        if (c.file != kGone) tm().writeFile(c.remembered, "MZ");
        if (c.file == kDeletedAtRestart) {
            // An empty target asks for deletion at the restart, not for a move.
            ASSERT_TRUE(plat::moveFileDelayed(c.remembered, ""));
        } else if (c.file == kRenamedToNulAtRestart) {
            // The other way to have a file removed at the next start: in the rename list of
            // wininit.ini, a target of NUL means delete.
            ASSERT_TRUE(addToWininitList("NUL=" + c.remembered));
        }
        ServiceControl service(c.service, "", ServiceControl::kManagerAccess);
        CStdString why;
        EXPECT_EQ(OwnFiles(log, "Demo").judgeRecordedService(service, why), c.verdict) << why;
        // A line never counts what the log remembers.
        if (c.verdict == OwnFiles::kMayGo) {
            // The same service under the same log, judged as a line would have it: the remembered
            // program is ignored, and its place in system32 decides. Checked only where the two
            // judgements must differ.
            EXPECT_EQ(OwnFiles(log, "Demo").judgeService(service, why), OwnFiles::kWindows);
        }
    }
}

// Windows' own port names, with or without their colon and in any letter case, and names that
// only begin like them: a numbered name is Windows' only with digits, at least one, after its prefix.
TEST_F(SystemItemsJudgeTest, WindowsPortNamesAreTheirsAndNamesThatOnlyBeginLikeThemAreNot) {
    // Covers one and several digits ("USB1", "com10"), both forms of the colon, and names without
    // a number, such as XPSPort, that are Windows' only as a whole.
    for (const char* port : {"LPT1:", "com10", "FILE:", "nul", "USB001", "usb001:", "USB1", "TS001",
                             "ts12:", "XPSPort:", "xpsport", "PORTPROMPT:", "PortPrompt"}) {
        CStdString why;
        // Built without a log or a component, so the name is what the verdict rests on.
        EXPECT_EQ(OwnFiles().judgePort(port, why), OwnFiles::kWindows) << port;
        // Compared in full, as this is the text that appears in brackets in the refusals of the
        // first test.
        EXPECT_STREQ(why.c_str(), "a port of Windows' own") << port;
    }
    // Near misses, each breaking one part of the rule: "USB" and "LPT" have no digit, "USB001A"
    // and "TS001-2" go on after the digits, "MYUSB001" has the prefix in the wrong place,
    // "XPSPort2:" adds a number to a name that takes none, and "PORTPROMPT::" has one colon too
    // many.
    for (const char* port : {"USB", "USB:", "USBPRINTER", "USB001A", "USB_001", "MYUSB001", "TS", "TSX001", "TS001-2",
                             "XPSPort2:", "PORTPROMPT::", "LPT", "COM1A", "DEMO_FREE"}) {
        CStdString why;
        EXPECT_EQ(OwnFiles().judgePort(port, why), OwnFiles::kMayGo) << port;
    }
}
