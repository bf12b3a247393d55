/*
 * Checks the port and monitor actions against an emulated print spooler. A test builds an action
 * from a list of text fields, runs Perform, then compares the returned result with the debug log
 * and with the ports, drivers, printers and monitors the platform layer now lists. Expected
 * failures are log text too, so the wording and codes of the messages are part of what is pinned
 * here. State comes from the fixture's seed helpers, from machineFor, which picks the Windows
 * version, and from spooler faults planted before the call they should hit.
 */
#include <cstring>
#include <memory>

#include "engine/DriverComponent.h"
#include "engine/MonitorAction.h"
#include "engine/PortAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "platform/Errors.h"
#include "platform/PortMonitor.h"
#include "platform/Services.h"
#include "platform/Spooler.h"

namespace {

const char* const kTcp = "Standard TCP/IP Port";

// Reads four bytes, lowest first. The top byte is cast to unsigned before its shift because a
// value of 128 or more shifted by 24 would not fit a signed int. Nothing is bounds-checked, so
// callers assert the record's size first.
std::uint32_t dwordAt(const std::vector<std::uint8_t>& r, std::size_t at) {
    return r[at] | r[at + 1] << 8 | r[at + 2] << 16 | static_cast<std::uint32_t>(r[at + 3]) << 24;
}

// The ASCII text of a UTF-16 field; clears the field's bytes, so what is left of the record
// can be checked for zeros.
std::string takeText(std::vector<std::uint8_t>& r, std::size_t at, std::size_t chars) {
    std::string text;
    // Stops at the first zero character or at the field's end, so a field filled without a
    // terminator comes back one character longer than the tests expect.
    for (std::size_t i = 0; i < chars && (r[at + 2 * i] || r[at + 2 * i + 1]); ++i) {
        EXPECT_EQ(r[at + 2 * i + 1], 0);
        text += static_cast<char>(r[at + 2 * i]);
    }
    // Clears the whole field, not just the characters read, so bytes behind the terminator do not
    // reach the later zero check.
    std::memset(&r[at], 0, chars * 2);
    return text;
}
// Reads a number and zeroes its four bytes, as takeText does for text, so each checked field drops
// out of the final allZero test.
std::uint32_t takeDword(std::vector<std::uint8_t>& r, std::size_t at) {
    const std::uint32_t value = dwordAt(r, at);
    std::memset(&r[at], 0, 4);
    return value;
}
bool allZero(const std::vector<std::uint8_t>& r) {
    for (auto b : r) {
        if (b) return false;
    }
    return true;
}

// Compares names with exact case, unlike the action, which accepts "lpt1:" for "LPT1:". The result
// points into the vector passed in, so the caller must keep that vector alive and unchanged; hence
// the named local lists in the tests.
const plat::PortInfo* findPort(const std::vector<plat::PortInfo>& ports, const std::string& name) {
    for (const auto& p : ports) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// "(none)" separates a driver that is not installed from one that has no monitor, which gives an
// empty string. Tests that expect "" therefore also prove that the driver is still there.
std::string driverMonitor(const std::string& name) {
    for (const auto& d : plat::listPrinterDrivers()) {
        if (d.name == name) return d.monitorName;
    }
    return "(none)";
}

}  // namespace

// Adds nothing to the shared fixture; it only gives the port tests a suite name of their own.
class PortActionTest : public ActionTest {};

TEST_F(PortActionTest, TheAddRecordHoldsTheLinesFieldsAtTheirOffsetsAndNothingElse) {
    // The first row leaves community and port empty and expects the defaults "public" and 9100.
    // The last overfills the texts, and its null expectations stand for the cut results: 70
    // characters become 63, 60 become 48 and 40 become 32, one less than each field holds, which
    // leaves room for the terminator.
    const struct {
        Fields fields;
        const char* name;
        const char* host;
        const char* community;
        std::uint32_t port;
    } cases[] = {
        {{"Create", "IP_10.0.0.5", kTcp, "", "10.0.0.5", "", "", ""}, "IP_10.0.0.5", "10.0.0.5", "public", 9100},
        {{"Create", "P", kTcp, "", "host", "0", "secret", "515"}, "P", "host", "secret", 515},
        {{"Create", std::string(70, 'n'), kTcp, "", std::string(60, 'h'), "", std::string(40, 'c'), "9101"},
         nullptr, nullptr, nullptr, 9101},
    };
    for (const auto& c : cases) {
        // A copy that the take helpers eat up field by field; their order does not matter, but
        // allZero must come last.
        std::vector<std::uint8_t> r = PortAction(c.fields).addPortRecord();
        ASSERT_EQ(r.size(), 964u);
        EXPECT_EQ(takeText(r, 0, 64), c.name ? c.name : std::string(63, 'n'));
        EXPECT_EQ(takeDword(r, 128), 1u);  // version
        EXPECT_EQ(takeDword(r, 132), 1u);  // raw TCP
        // The record states its own size, the same 964 bytes as the buffer.
        EXPECT_EQ(takeDword(r, 136), 964u);
        EXPECT_EQ(takeText(r, 144, 49), c.host ? c.host : std::string(48, 'h'));
        EXPECT_EQ(takeText(r, 242, 33), c.community ? c.community : std::string(32, 'c'));
        EXPECT_EQ(takeDword(r, 952), c.port);
        EXPECT_EQ(takeDword(r, 956), 1u);  // SNMP on
        EXPECT_EQ(takeDword(r, 960), 1u);  // device index
        EXPECT_TRUE(allZero(r));  // queue, IP address, double spool, reserved
    }
    // The delete record is shorter, 236 bytes, but cuts the name by the same rule. Apart from the
    // name and the number at 228 it must be all zeros.
    std::vector<std::uint8_t> d = PortAction(Fields{"Delete", std::string(70, 'n'), kTcp}).deletePortRecord();
    ASSERT_EQ(d.size(), 236u);
    EXPECT_EQ(takeText(d, 0, 64), std::string(63, 'n'));
    EXPECT_EQ(takeDword(d, 228), 1u);
    EXPECT_TRUE(allZero(d));
    // A local port is passed as a bare name rather than a record: two bytes per character and a
    // two-byte terminator, so 8 characters give 18 bytes.
    EXPECT_EQ(PortAction(Fields{"Create", "C:\\a.prn", "Local Port"}).localPortName(),
              (std::vector<std::uint8_t>{'C', 0, ':', 0, '\\', 0, 'a', 0, '.', 0, 'p', 0, 'r', 0, 'n', 0, 0, 0}));
}

TEST_F(PortActionTest, CreateDeleteAndTheMonitorsAnswers) {
    const struct {
        const char* what;
        const char* os;
        Fields fields;
        bool result;
        std::vector<std::string> lines;  // each must be in the debug log
        const char* portAfter;           // a port that must exist afterwards, with its monitor
        const char* monitorAfter;
    } cases[] = {
        {"a TCP/IP port", "xp", {"Create", "IP_1", kTcp, "", "10.0.0.1"}, true,
         {"PortAction::OurEnumPorts: Buffer is too small - trying again... 122"}, "IP_1", kTcp},
        {"a local port", "xp", {"create", "C:\\out.prn", "Local Port"}, true, {}, "C:\\out.prn", "Local Port"},
        {"a port of the monitor that exists", "xp", {"Create", "lpt1:", "Local Port"}, true,
         {"PortAction::addPort: lpt1: already exists."}, "LPT1:", "Local Port"},
        {"a port another monitor has", "xp", {"Create", "LPT1:", kTcp, "", "h"}, true,
         {"PortAction::add(): Port LPT1: : XcvData succeeded, but status was 183"}, "LPT1:", "Local Port"},
        {"a record the monitor refuses", "xp", {"Create", "IP_2", kTcp}, false,
         {"PortAction::add(): Port IP_2 : XcvData succeeded, but status was 87"}, nullptr, nullptr},
        {"an unknown monitor", "xp", {"Create", "X1", "Fancy Port", "", "h"}, false,
         {"PortAction::add(): Port X1: OpenPrinter returned code 1801"}, nullptr, nullptr},
        {"a system without the data channel", "98", {"Create", "C:\\out.prn", "Local Port"}, false, {}, nullptr,
         nullptr},
        {"'Remove'", "xp", {"Remove", "LPT1:", "Local Port"}, false, {"PortAction::ctor: Invalid action type: Remove"},
         nullptr, nullptr},
        {"deleting a port", "xp", {"Delete", "C:\\demo.prn", "Local Port"}, true, {}, nullptr, nullptr},
        {"deleting a port that is gone", "xp", {"Delete", "IP_9", kTcp}, true,
         {"PortAction::delete(): Port IP_9 : XcvData succeeded, but status was 1796"}, nullptr, nullptr},
        {"deleting a port a printer uses", "xp", {"Delete", "C:\\busy.prn", "Local Port"}, false,
         {"PortAction::delete(): Port C:\\busy.prn : XcvData succeeded, but status was 170"}, "C:\\busy.prn",
         "Local Port"},
        {"deleting through an unknown monitor", "xp", {"Delete", "C:\\demo.prn", "Fancy Port"}, false,
         {"PortAction::delete(): Port C:\\demo.prn: OpenPrinter returned code 1801"}, "C:\\demo.prn",
         "Local Port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before the seeding, since each row expects a machine without the ports that
        // earlier rows created.
        machineFor(c.os);
        // The product's printer on a port of the product's, and another port of its own.
        seedDriver("Laser");
        getUninstallLog().setSpecial("DriverListNew", "Laser", "1");
        plat::addPort("C:\\busy.prn", "Local Port");
        plat::addPort("C:\\demo.prn", "Local Port");
        seedPrinter("Office", "Laser", "C:\\busy.prn");
        PortAction action(c.fields);
        EXPECT_EQ(action.getWeight(), 0);
        EXPECT_EQ(action.Perform(), c.result) << debugLog();
        // Appending the line end means the logged line must stop where the expected text stops; a
        // longer message with the same start does not match.
        for (const auto& line : c.lines) EXPECT_TRUE(logged(line + "\r\n")) << line << "\n" << debugLog();
        const auto ports = plat::listPorts();
        if (c.portAfter) {
            // An assert, because the next line dereferences the result; a missing port ends the
            // whole test, not just this row.
            ASSERT_NE(findPort(ports, c.portAfter), nullptr);
            EXPECT_EQ(findPort(ports, c.portAfter)->monitorName, c.monitorAfter);
        }
        // Only a delete that reported success must leave no such port. The refused ones are
        // covered by portAfter, which names the port that has to survive.
        if (c.fields[0].EqualsNoCase("Delete") && c.result) {
            EXPECT_EQ(findPort(ports, c.fields[1]), nullptr);
        }
    }
    machineFor("xp");
    // Follows the fields through to the stored settings: the host and port 9105 arrive as given,
    // and the empty community becomes "public". The single entry also shows that ports from the
    // rows above are gone.
    ASSERT_TRUE(PortAction(Fields{"Create", "IP_7", kTcp, "", "10.0.0.7", "", "", "9105"}).Perform());
    const auto settings = plat::listTcpPortSettings();
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].hostAddress, "10.0.0.7");
    EXPECT_EQ(settings[0].portNumber, 9105u);
    EXPECT_EQ(settings[0].snmpCommunity, "public");
}

TEST_F(PortActionTest, CreateWithTheMonitorsDialog) {
    const struct {
        const char* what;
        Fields fields;
        const char* answer;  // what the user types
        bool result;
        std::vector<std::string> lines;
        bool dialogShown;
    } cases[] = {
        {"the port exists", {"CreateWithAddPort", "COM1:", "Local Port"}, "", true,
         {"PortAction::usePortApi: COM1: exists."}, false},
        {"no AddPort", {"CreateWithAddPort", "C:\\new.prn", "Local Port", "", "", "1"}, "", true, {}, false},
        {"the user types the port", {"CreateWithAddPort", "C:\\new.prn", "Local Port"}, "C:\\new.prn", true,
         {"PortAction::useAddPortApi: AddPort successfully called.  (Port: C:\\new.prn)"}, true},
        {"the user types another name", {"CreateWithAddPort", "C:\\new.prn", "Local Port"}, "C:\\other.prn", true,
         {"PortAction::useAddPortApi: AddPort successfully called.  (Port: C:\\new.prn)"}, true},
        {"the user cancels", {"CreateWithAddPort", "C:\\new.prn", "Local Port"}, "", false,
         {"PortAction::useAddPortApi: AddPort failed with code 1223", "\tC:\\new.prn definitely does not exist."},
         true},
        {"a monitor that is not installed", {"CreateWithAddPort", "X9", "Fancy Port"}, "X9", false,
         {"PortAction::useAddPortApi: AddPort failed with code 3000", "\tX9 definitely does not exist."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machineFor("xp");
        // The answer must be in place before Perform, as the emulated dialog takes it from there;
        // an empty answer acts as Cancel and yields code 1223.
        tm().machine().setSetting("add_port_answer", c.answer);
        EXPECT_EQ(PortAction(c.fields).Perform(), c.result) << debugLog();
        for (const auto& line : c.lines) EXPECT_TRUE(logged(line + "\r\n")) << line << "\n" << debugLog();
        // The dialog count starts from zero for each row, so the last row's 0 shows that an
        // unknown monitor fails before any dialog opens, even with an answer ready.
        EXPECT_EQ(tm().machine().journalEntries("dialog").size(), c.dialogShown ? 1u : 0u);
    }
}

TEST_F(PortActionTest, FailuresAreShownThroughTheUserInterfaceWhenOneIsConnected) {
    RecordingTransfer transfer;
    // The pointer refers to a local object, so it is reset to null below before that object goes
    // out of scope.
    setGuiTransfer(&transfer);
    // The fault hits one call only. The first create therefore fails in XcvData itself with code
    // 5, while the second gets through and fails on the status the monitor returns.
    ASSERT_TRUE(plat::addSpoolerFault("XcvData", kTcp, plat::kErrorAccessDenied));
    EXPECT_FALSE(PortAction(Fields{"Create", "IP_1", kTcp, "", "h"}).Perform());
    EXPECT_FALSE(PortAction(Fields{"Create", "IP_1", kTcp}).Perform());  // status 87
    EXPECT_FALSE(PortAction(Fields{"Delete", "IP_1", "Fancy Port"}).Perform());  // only logged
    setGuiTransfer(nullptr);
    EXPECT_TRUE(logged("PortAction::add(): Port IP_1: XcvData returned code 5\r\n"));
    // Three actions failed but two messages arrived, in call order: the failed OpenPrinter for the
    // unknown monitor goes to the log alone.
    ASSERT_EQ(transfer.messages.size(), 2u);
    EXPECT_NE(transfer.messages[0].find("\nAccess is denied.\r (5)"), std::string::npos) << transfer.messages[0];
    EXPECT_NE(transfer.messages[1].find(" (87)"), std::string::npos) << transfer.messages[1];
}

TEST_F(PortActionTest, TheListingGivesUpAfterFiveCallsOnAGrowingList) {
    // With -1 as the last argument the fault does not wear off, so every retry finds the buffer
    // too small, as if ports kept being added between calls.
    ASSERT_TRUE(plat::addSpoolerFault("EnumPorts", "", plat::kErrorInsufficientBuffer, 0, -1));
    // Starts at a value other than zero so that the check below proves the function resets it on
    // failure.
    std::uint32_t count = 7;
    std::vector<plat::PortInfo> ports;
    EXPECT_EQ(PortAction::OurEnumPorts(count, ports), 122u);
    EXPECT_EQ(count, 0u);
    const std::string line = "PortAction::OurEnumPorts: Buffer is too small - trying again... 122\r\n";
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += line;
    expected += "PortAction::OurEnumPorts: We are trying too hard, giving up.\r\n";
    // Compares the entire log, so it fixes the number of attempts at five: five retry lines, then
    // the one that gives up.
    EXPECT_EQ(debugLog(), expected);
}

// Like PortActionTest, an empty fixture that just names the suite.
class MonitorActionTest : public ActionTest {};

TEST_F(MonitorActionTest, CreateAndDeleteAMonitorWithItsPorts) {
    // The monitor's library is the product's: its log records it.
    getUninstallLog().addItem(kUnstFile, "Demo", "C:\\WINDOWS\\system32\\demomon.dll");
    MonitorAction create(Fields{"Create", "Demo Port", "demomon.dll", ""});
    EXPECT_EQ(create.getWeight(), 5);
    EXPECT_TRUE(create.Perform());
    EXPECT_TRUE(create.Perform());  // installed already: nothing to do
    // An empty library name is refused by AddMonitor with code 87, and here the action does fail,
    // unlike the repeated create above.
    EXPECT_FALSE(MonitorAction(Fields{"Create", "Bad Port", ""}).Perform());
    EXPECT_TRUE(logged("MonitorAction::Perform: Call to AddMonitor failed. Error Code: 87\r\n"));
    // Needs the monitor created above; through an unknown one the port action would fail when
    // opening it. These ports give the deletions below something to clear.
    ASSERT_TRUE(PortAction(Fields{"Create", "DEMO_1", "Demo Port", "", "h1"}).Perform());
    ASSERT_TRUE(PortAction(Fields{"Create", "DEMO_2", "Demo Port", "", "h2"}).Perform());

    // A port a printer uses keeps the monitor; the action still succeeds.
    seedDriver("Laser");
    seedPrinter("Office", "Laser", "DEMO_2");
    EXPECT_TRUE(MonitorAction(Fields{"Delete", "Demo Port"}).Perform());
    EXPECT_TRUE(logged("MonitorAction::deletePortMonitor: port DEMO_2 is used by printer Office; the monitor stays.\r\n"))
        << debugLog();
    auto ports = plat::listPorts();
    EXPECT_NE(findPort(ports, "DEMO_2"), nullptr);
    // Two monitors were there before, so three means Demo Port is still installed.
    ASSERT_EQ(plat::listMonitors().size(), 3u);

    // Deleting the printer frees DEMO_2, the one thing that kept the monitor. The same delete, now
    // spelled in lower case, removes both ports and the monitor.
    plat::PrinterHandle printer = plat::openPrinter("Office", plat::kPrinterAllAccess);
    ASSERT_NE(printer, nullptr);
    ASSERT_TRUE(plat::deletePrinter(printer));
    plat::closePrinter(printer);
    EXPECT_TRUE(MonitorAction(Fields{"delete", "Demo Port"}).Perform());
    ports = plat::listPorts();
    EXPECT_EQ(findPort(ports, "DEMO_1"), nullptr);
    EXPECT_EQ(findPort(ports, "DEMO_2"), nullptr);
    EXPECT_EQ(plat::listMonitors().size(), 2u);
    EXPECT_TRUE(MonitorAction(Fields{"Delete", "Demo Port"}).Perform());  // gone already
    // After all the deletions the spooler must be up again or still up, since printing depends on
    // it.
    EXPECT_TRUE(plat::serviceIsRunning("Spooler"));
}

TEST_F(MonitorActionTest, AssociateSetsTheMonitorOnTheProductsDriversAndBidiOnTheirPrinters) {
    seedDriver("Demo Laser");
    seedDriver("Demo Inkjet", 3, "Demo Port");
    seedDriver("Other Driver");
    seedPrinter("Laser", "Demo Laser", "LPT1:");
    seedPrinter("Inkjet", "Demo Inkjet", "LPT2:");
    seedPrinter("Other", "Other Driver", "LPT3:");
    getUninstallLog().setSpecial("DriverListNew", "Demo Laser", "1");
    getUninstallLog().setSpecial("DriverListNew", "Demo Inkjet", "1");
    // A driver that already names the monitor is not added again: a re-add would fail here.
    ASSERT_TRUE(plat::addSpoolerFault("AddPrinterDriver", "Demo Inkjet", plat::kErrorAccessDenied));

    // The "1" selects the DriverListNew list filled above. Demo Laser gets the monitor, Demo
    // Inkjet has it already, and Other Driver is untouched because it is not listed; its printer
    // likewise gets no bidirectional flag.
    EXPECT_TRUE(MonitorAction(Fields{"Associate", "Demo Port", "1"}).Perform());
    EXPECT_EQ(driverMonitor("Demo Laser"), "Demo Port");
    EXPECT_EQ(driverMonitor("Demo Inkjet"), "Demo Port");
    EXPECT_EQ(driverMonitor("Other Driver"), "");
    EXPECT_FALSE(logged("AddPrinterDriver failed")) << debugLog();
    for (const auto& p : plat::listPrinters())
        EXPECT_EQ((p.attributes & plat::kPrinterAttributeEnableBidi) != 0, p.name != "Other") << p.name;

    // The selector picks the list: nothing is in the old one.
    EXPECT_TRUE(MonitorAction(Fields{"Disassociate", "Demo Port", "0"}).Perform());
    EXPECT_EQ(driverMonitor("Demo Laser"), "Demo Port");
    // Matches the monitor's name without regard to case. The fault planted earlier is still unused
    // and strikes here: Demo Inkjet keeps its monitor and the failure is logged, yet Demo Laser is
    // cleared and the action reports success.
    EXPECT_TRUE(MonitorAction(Fields{"Disassociate", "demo port", "1"}).Perform());
    EXPECT_EQ(driverMonitor("Demo Laser"), "");
    EXPECT_TRUE(logged("DriverComponent::UpdatePrinterDriver: AddPrinterDriver failed with code 5\r\n"
                       "\tDriver name: Demo Inkjet\r\n"));
    EXPECT_EQ(driverMonitor("Demo Inkjet"), "Demo Port");
}

// Bidirectional support is best effort: a spooler that gives no printer list is passed over
// in silence, a read that fails after the size is logged; the action succeeds either way.
TEST_F(MonitorActionTest, AssociateLogsOnlyAPrinterReadThatFailsAfterItsSize) {
    seedDriver("Demo Laser");
    seedPrinter("Laser", "Demo Laser", "LPT1:");
    getUninstallLog().setSpecial("DriverListNew", "Demo Laser", "1");
    const std::string line = "MonitorAction::checkBidi: EnumPrinters returned: 1722";
    // The first EnumPrinters call asks for the size and the second reads the list. Skipping 0
    // calls fails the size request, skipping 1 fails the read.
    for (const std::uint32_t skip : {0u, 1u}) {
        SCOPED_TRACE(skip);
        ASSERT_TRUE(plat::addSpoolerFault("EnumPrinters", "", plat::kErrorRpcServerUnavailable, skip, 1));
        // Remembers where the log ends so that the search sees only what this round adds.
        const std::size_t before = debugLog().size();
        EXPECT_TRUE(MonitorAction(Fields{"Associate", "Demo Port", "1"}).Perform());
        EXPECT_EQ(debugLog().find(line, before) != std::string::npos, skip == 1) << debugLog();
        EXPECT_EQ(plat::listPrinters()[0].attributes & plat::kPrinterAttributeEnableBidi, 0u);
    }
}

TEST_F(MonitorActionTest, UpdatePrinterDriverReAddsOnlyDriversForThisWindows) {
    const struct {
        const char* os;
        std::uint32_t version;
        const char* line;  // null: re-added
    } cases[] = {
        {"xp", 2, "UpdatePrinterDriver: not updating alt driver Demo (version 2): wrong OS"},
        {"xp", 3, nullptr},
        {"nt4", 3, "UpdatePrinterDriver: not updating alt driver Demo (version 3): wrong OS"},
        {"nt4", 2, nullptr},
        {"98", 0, nullptr},
        {"vista", 3, "DriverComponent::UpdatePrinterDriver: AddPrinterDriverEx succeded for Driver name: Demo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.os) + " version " + std::to_string(c.version));
        machineFor(c.os);
        seedDriver("Demo", c.version);
        // Takes the installed record and changes only the monitor, so the monitor name read back
        // afterwards tells whether the driver was really added again.
        plat::DriverInfo record = plat::listPrinterDrivers()[0];
        record.monitorName = "Local Port";
        EXPECT_TRUE(DriverComponent::UpdatePrinterDriver(record, 3)) << debugLog();
        if (c.line) {
            EXPECT_TRUE(logged(std::string(c.line) + "\r\n")) << debugLog();
        }
        // The && binds before the ?:, so an empty monitor is expected only for rows with a line
        // other than vista; the rest must show "Local Port".
        EXPECT_EQ(driverMonitor("Demo"), c.line && std::string(c.os) != "vista" ? "" : "Local Port");
    }
    // A dependent file missing from both places ends it.
    machineFor("xp");
    seedDriver("Demo");
    plat::DriverInfo record = plat::listPrinterDrivers()[0];
    // The name is added to the copied record only, so no such file exists. Unlike a version
    // mismatch, this returns false.
    record.dependentFiles.push_back("GONE.DAT");
    EXPECT_FALSE(DriverComponent::UpdatePrinterDriver(record, 3));
    EXPECT_TRUE(logged("DriverComponent::UpdatePrinterDriver: dependent file not found: "
                       "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\GONE.DAT\r\n"))
        << debugLog();
}
