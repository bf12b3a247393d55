/*
 * Exercises the command channel of a port monitor, the add-port dialog, strict driver upgrades and
 * the spooler library's exports, all on simulated machines. Each test builds its TestMachine
 * before any platform call, because those calls act on that machine's ports, drivers, settings and
 * journal. The helpers lay out command input byte by byte, and send() opens a channel, passes one
 * command and closes it again. Two results are kept apart throughout: whether the call itself got
 * through, with lastError() for its failure, and the status the monitor gave the command.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/PortMonitor.h"
#include "platform/PrinterDriverUpgrade.h"
#include "platform/Services.h"
#include "platform/Spooler.h"
#include "platform/SystemLibrary.h"
#include "platform/TestMachine.h"
#include "platform/tests/MachineToolRun.h"

using namespace plat;

namespace {

const char* const kTcp = "Standard TCP/IP Port";

// Writes each character as the low byte of a 16-bit little-endian unit. The high bytes and the
// closing NUL are not written, so the buffer must be zero-filled beforehand and long enough for
// the text. "IP" at offset 0 becomes 49 00 50 00.
void putText(std::vector<std::uint8_t>& r, std::size_t at, const char* text) {
    for (std::size_t i = 0; text[i]; ++i) r[at + 2 * i] = static_cast<std::uint8_t>(text[i]);
}
// Stores the value lowest byte first, whatever the host's byte order: 9100 is 0x238C and becomes
// 8C 23 00 00.
void putDword(std::vector<std::uint8_t>& r, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) r[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A PORT_DATA_1 record laid out by hand, as the standard TCP/IP monitor publishes it.
std::vector<std::uint8_t> portData1(const char* name, const char* host, std::uint32_t number = 9100,
                                    std::uint32_t version = 1) {
    // The zero fill supplies the NUL after each text and the value of the fields left unset, such
    // as the IP address and the double-spool flag, which the tool later shows as "ip=" and
    // "double-spool=0".
    std::vector<std::uint8_t> r(964, 0);
    putText(r, 0, name);
    putDword(r, 128, version);
    putDword(r, 132, kProtocolRawTcp);
    // The record states its own size, which the monitor checks as well as the size of the input: a
    // later test writes 900 here and is refused although the buffer still has 964 bytes.
    putDword(r, 136, 964);
    putText(r, 144, host);
    putText(r, 242, "public");
    putText(r, 312, "queue");
    // The three numbers sit at the end of the record: the last one starts at 960 and fills the
    // bytes up to 964.
    putDword(r, 952, number);
    putDword(r, 956, 1);
    putDword(r, 960, 1);
    return r;
}

// The shorter record that DeletePort takes: the name comes first, as in the add record, but the
// version is at offset 228 of 236 bytes.
std::vector<std::uint8_t> deletePortData1(const char* name) {
    std::vector<std::uint8_t> r(236, 0);
    putText(r, 0, name);
    putDword(r, 228, 1);
    return r;
}

// The size counts the closing NUL, since the local monitor refuses a name without it. "FILE2:" has
// six characters, so it takes (6 + 1) * 2 = 14 bytes.
std::vector<std::uint8_t> wideText(const char* text) {
    std::vector<std::uint8_t> r((std::strlen(text) + 1) * 2, 0);
    putText(r, 0, text);
    return r;
}

// Sends one command over a monitor's channel: the call's result, and the monitor's status.
struct Sent {
    bool called;
    std::uint32_t status;
};
Sent send(const std::string& monitor, const char16_t* command, const std::vector<std::uint8_t>& input) {
    PrinterHandle channel = openPrinter(",XcvMonitor " + monitor, kServerAccessAdminister);
    // A fatal assertion cannot be used in a function that returns a value, so a channel that did
    // not open is reported here and the call still goes ahead with the null handle.
    EXPECT_NE(channel, nullptr) << lastError();
    // The starting values are deliberately not zero: a status of 0 seen by a test was written by
    // the call and is not left over from here.
    std::uint32_t needed = 7, status = 99;
    const bool called = xcvData(channel, command, input.data(), static_cast<std::uint32_t>(input.size()), nullptr, 0,
                                &needed, &status);
    closePrinter(channel);
    return {called, status};
}

// The first port with exactly this spelling decides, so a port of the same name under another
// monitor counts as absent. The comparison is case-sensitive, unlike the spooler's own lookup.
bool hasPort(const std::string& name, const std::string& monitor) {
    for (const auto& p : listPorts()) {
        if (p.name == name) return p.monitorName == monitor;
    }
    return false;
}

}  // namespace

TEST(PortMonitor, TheChannelOpensForAnInstalledMonitorWithAdministerAccessOnly) {
    TestMachine tm("xp");
    const struct {
        const char* name;
        std::uint32_t access;
        const char* administrator;
        std::uint32_t error;  // 0: opens
    } cases[] = {
        {",XcvMonitor Standard TCP/IP Port", kServerAccessAdminister, "1", 0},
        {",XcvMonitor local port", kServerAccessAdminister, "1", 0},
        {",XcvMonitor Fancy Port", kServerAccessAdminister, "1", kErrorInvalidPrinterName},
        {",XcvMonitor Local Port", kPrinterAccessUse, "1", kErrorAccessDenied},
        {",XcvMonitor Local Port", kServerAccessAdminister, "0", kErrorAccessDenied},
    };
    for (const auto& c : cases) {
        // Each row sets the administrator setting afresh, since the machine is shared and a "0"
        // would otherwise carry over into the next row. The last row shows that asking for
        // administer access is not enough without being an administrator.
        tm.machine().setSetting("administrator", c.administrator);
        PrinterHandle h = openPrinter(c.name, c.access);
        if (c.error == 0) {
            ASSERT_NE(h, nullptr) << c.name;
            EXPECT_FALSE(xcvMonitorOf(h).empty());
            // The channel is no printer.
            PrinterInfo info;
            EXPECT_FALSE(getPrinter(h, info));
            closePrinter(h);
        } else {
            EXPECT_EQ(h, nullptr) << c.name;
            EXPECT_EQ(lastError(), c.error) << c.name;
        }
    }
}

TEST(PortMonitor, TcpPortsKeepTheRecordsSettingsAndLeaveWithThem) {
    TestMachine tm("xp");
    // 9101 differs from the helper's default of 9100, so the checks below prove that the number
    // came from the record.
    Sent added = send(kTcp, u"AddPort", portData1("IP_10.0.0.5", "10.0.0.5", 9101));
    ASSERT_TRUE(added.called);
    EXPECT_EQ(added.status, 0u);
    EXPECT_TRUE(hasPort("IP_10.0.0.5", kTcp));
    const auto settings = listTcpPortSettings();
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].hostAddress, "10.0.0.5");
    EXPECT_EQ(settings[0].portNumber, 9101u);
    EXPECT_EQ(settings[0].snmpCommunity, "public");
    EXPECT_EQ(settings[0].queue, "queue");
    EXPECT_EQ(settings[0].snmpEnabled, 1u);
    EXPECT_EQ(settings[0].snmpDevIndex, 1u);
    EXPECT_NE(runMachineTool(tm, "show", "ports").find("IP_10.0.0.5\tStandard TCP/IP Port\thost=10.0.0.5\tprotocol=raw\tport=9101\t"
                                         "queue=queue\tip=\tsnmp=on\tcommunity=public\tdevice-index=1\tdouble-spool=0\n"),
              std::string::npos);

    // The port was added in upper case and is deleted in lower case: the monitor ignores case when
    // it looks for the name.
    Sent removed = send(kTcp, u"DeletePort", deletePortData1("ip_10.0.0.5"));
    EXPECT_TRUE(removed.called);
    EXPECT_EQ(removed.status, 0u);
    EXPECT_FALSE(hasPort("IP_10.0.0.5", kTcp));
    EXPECT_TRUE(listTcpPortSettings().empty());

    // The spooler's own port deletion takes the settings too.
    ASSERT_EQ(send(kTcp, u"AddPort", portData1("IP_2", "host2")).status, 0u);
    EXPECT_TRUE(deletePort("IP_2"));
    EXPECT_TRUE(listTcpPortSettings().empty());
}

TEST(PortMonitor, TheMonitorsStatusTellsWhatItThoughtOfACommand) {
    TestMachine tm("xp");
    // The rows below need one existing port of each monitor, and a printer on the local one so
    // that deleting that port finds it in use. The driver is seeded before the printer that names
    // it.
    ASSERT_EQ(send(kTcp, u"AddPort", portData1("IP_A", "a")).status, 0u);
    ASSERT_EQ(send("Local Port", u"AddPort", wideText("C:\\out.prn")).status, 0u);
    DriverInfo d;
    d.name = "Laser";
    d.driverPath = "LASER.DLL";
    ASSERT_TRUE(seedPrinterDriver(d));
    PrinterInfo p;
    p.name = "Office";
    p.driverName = "Laser";
    p.portName = "C:\\out.prn";
    ASSERT_TRUE(seedPrinter(p));

    std::vector<std::uint8_t> noNul = portData1("IP_B", "b");
    // Fills the low byte of all 64 units of the name field, so no NUL is left before the version
    // field at offset 128.
    for (std::size_t i = 0; i < 128; i += 2) noNul[i] = 'x';
    std::vector<std::uint8_t> wrongSize = portData1("IP_B", "b");
    putDword(wrongSize, 136, 900);
    std::vector<std::uint8_t> noHost = portData1("IP_B", "");
    std::vector<std::uint8_t> lpt = wideText("LPT1:");
    // "LPT1:" takes 12 bytes with its NUL, and dropping one leaves 11.
    lpt.pop_back();  // the size must count the NUL
    const struct {
        const char* what;
        std::string monitor;
        const char16_t* command;
        std::vector<std::uint8_t> input;
        std::uint32_t status;
    } cases[] = {
        {"a port that exists", kTcp, u"AddPort", portData1("ip_a", "a"), kErrorAlreadyExists},
        {"a name without its NUL", kTcp, u"AddPort", noNul, kErrorInvalidParameter},
        {"a record of another size", kTcp, u"AddPort", std::vector<std::uint8_t>(963, 0), kErrorInvalidParameter},
        {"a record whose size field is wrong", kTcp, u"AddPort", wrongSize, kErrorInvalidParameter},
        {"a record of version 2", kTcp, u"AddPort", portData1("IP_B", "b", 9100, 2), 124},
        {"no host address", kTcp, u"AddPort", noHost, kErrorInvalidParameter},
        {"a local name whose size leaves out the NUL", "Local Port", u"AddPort", lpt, kErrorInvalidParameter},
        {"a local name that exists", "Local Port", u"AddPort", wideText("lpt1:"), kErrorAlreadyExists},
        {"deleting a port no one has", kTcp, u"DeletePort", deletePortData1("IP_Z"), kErrorUnknownPort},
        {"deleting another monitor's port", kTcp, u"DeletePort", deletePortData1("LPT1:"), kErrorUnknownPort},
        {"deleting a port a printer uses", "Local Port", u"DeletePort", deletePortData1("C:\\out.prn"), kErrorBusy},
        {"a local port by its name", "Local Port", u"DeletePort", wideText("COM4:"), 0},
        {"a command the monitor does not know", kTcp, u"MonitorUI", {}, kErrorInvalidFunction},
    };
    for (const auto& c : cases) {
        Sent sent = send(c.monitor, c.command, c.input);
        // The call succeeds in every row, even where the monitor refuses the command. A caller
        // that looks only at the result of xcvData would miss each of these refusals.
        EXPECT_TRUE(sent.called) << c.what;
        EXPECT_EQ(sent.status, c.status) << c.what;
    }
    // The refused commands must have changed nothing: the busy port is still there and no IP_B was
    // added. Only COM4:, whose deletion was accepted, is gone.
    EXPECT_TRUE(hasPort("C:\\out.prn", "Local Port"));
    EXPECT_FALSE(hasPort("COM4:", "Local Port"));
    EXPECT_FALSE(hasPort("IP_B", kTcp));
}

TEST(PortMonitor, TheCallFailsWhenTheSpoolerDoesNotAnswer) {
    TestMachine tm("xp");
    PrinterHandle channel = openPrinter(",XcvMonitor Local Port", kServerAccessAdminister);
    ASSERT_NE(channel, nullptr);
    const auto input = wideText("FILE2:");
    std::uint32_t needed = 0, status = 0;
    // The channel is already open when the fault is set, so it is the command that fails and not
    // the opening. The failure comes back from xcvData itself, through lastError().
    ASSERT_TRUE(addSpoolerFault("XcvData", "Local Port", kErrorNotEnoughMemory));
    EXPECT_FALSE(xcvData(channel, u"AddPort", input.data(), 14, nullptr, 0, &needed, &status));
    EXPECT_EQ(lastError(), kErrorNotEnoughMemory);
    ASSERT_TRUE(setServiceState("Spooler", kServiceStopped));
    EXPECT_FALSE(xcvData(channel, u"AddPort", input.data(), 14, nullptr, 0, &needed, &status));
    EXPECT_EQ(lastError(), kErrorRpcServerUnavailable);
    // The service is still stopped here, yet the error is about the handle: a null handle is
    // refused before the spooler's state matters.
    EXPECT_FALSE(xcvData(nullptr, u"AddPort", input.data(), 14, nullptr, 0, &needed, &status));
    EXPECT_EQ(lastError(), kErrorInvalidHandle);
    closePrinter(channel);
    EXPECT_FALSE(hasPort("FILE2:", "Local Port"));
}

TEST(PortMonitor, TheAddPortDialogIsAnsweredByTheMachineSetting) {
    TestMachine tm("xp");
    // With no answer set, the dialog counts as cancelled and the call fails.
    EXPECT_FALSE(addPortDialog("Local Port"));
    EXPECT_EQ(lastError(), 1223u);
    tm.machine().setSetting("add_port_answer", "C:\\typed.prn");
    EXPECT_TRUE(addPortDialog("local port"));
    EXPECT_TRUE(hasPort("C:\\typed.prn", "Local Port"));
    // The answer stays set after it was used, so the same name is typed again and now meets the
    // port added just before.
    EXPECT_FALSE(addPortDialog("Local Port"));
    EXPECT_EQ(lastError(), kErrorAlreadyExists);
    EXPECT_FALSE(addPortDialog("Fancy Port"));
    EXPECT_EQ(lastError(), kErrorUnknownPrintMonitor);
    const auto dialogs = tm.machine().journalEntries("dialog");
    // Four calls but three dialogs: the unknown monitor is refused without one being shown.
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].second, "Add Port: Local Port");
}

TEST(PortMonitor, StrictUpgradeReAddsFromTheSameFilesButRefusesOlderOnes) {
    TestMachine tm("vista");
    DriverInfo d;
    d.name = "Laser";
    d.driverPath = "LASER.DLL";
    d.dependentFiles = {"LASER.INI"};
    ASSERT_TRUE(seedPrinterDriver(d));
    std::vector<DriverInfo> installed = listPrinterDrivers();
    ASSERT_EQ(installed.size(), 1u);
    // The copy keeps the file paths as the spooler lists them, so the driver is added again from
    // its installed files. The changed monitor name serves as a marker: it shows whether an add
    // replaced the stored entry.
    DriverInfo again = installed[0];
    again.monitorName = "Local Port";
    EXPECT_TRUE(addPrinterDriverEx(again, kApdStrictUpgrade)) << lastError();
    EXPECT_EQ(listPrinterDrivers()[0].monitorName, "Local Port");

    // An older file in the staging folder is no upgrade.
    std::string staging;
    ASSERT_TRUE(getPrinterDriverDirectory("", staging));
    ASSERT_TRUE(writeFileAtomic(staging + "\\LASER.INI", "old"));
    std::int64_t installedTime = 0;
    ASSERT_TRUE(getFileWriteTime(installed[0].dependentFiles[0], installedTime));
    // Sets the staged file's time below that of the installed one, so that only its age can make
    // the strict upgrade refuse it.
    ASSERT_TRUE(setFileWriteTime(staging + "\\LASER.INI", installedTime - 10000000));
    DriverInfo older = again;
    // A bare file name is looked for in the staging folder, which brings in the older file instead
    // of the installed one.
    older.dependentFiles = {"LASER.INI"};
    older.monitorName = "";
    EXPECT_FALSE(addPrinterDriverEx(older, kApdStrictUpgrade));
    EXPECT_EQ(lastError(), kErrorPrinterDriverAlreadyInstalled);
    // The refused upgrade left the entry as it was. Without the strict flag the same older file is
    // accepted, and the empty monitor name replaces the marker.
    EXPECT_EQ(listPrinterDrivers()[0].monitorName, "Local Port");
    EXPECT_TRUE(addPrinterDriverEx(older, 0));
    EXPECT_EQ(listPrinterDrivers()[0].monitorName, "");
}

TEST(PortMonitor, TheSpoolerLibraryHasTheChannelAndTheDriverUpgradeFromWindows2000On) {
    for (const char* os : {"98", "nt4", "2000", "xp", "vista"}) {
        TestMachine tm(os);
        void* spooler = loadSystemLibrary("C:\\WINDOWS\\system32\\WINSPOOL.DRV");
        ASSERT_NE(spooler, nullptr);
        const bool expected = std::string(os) != "98" && std::string(os) != "nt4";
        // Comparing presence with the expectation checks both directions: the exports must be
        // missing on 98 and nt4 just as they must exist on the later systems.
        EXPECT_EQ(getSystemProcAddress(spooler, "XcvDataW") != nullptr, expected) << os;
        EXPECT_EQ(getSystemProcAddress(spooler, "AddPrinterDriverExA") != nullptr, expected) << os;
    }
}
