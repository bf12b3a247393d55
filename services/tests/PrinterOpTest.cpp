/*
 * Runs PrinterOp's share name check, spooler listings and test page printing against a simulated
 * machine. A plat::TestMachine is made first, drivers and printers are seeded where needed, and
 * then PrinterOp is called and its result, output arguments or log lines are compared. The seeding
 * and fault calls take no machine argument: they act on platform state shared by the whole
 * process, so they depend on that order. Table-driven tests make a new machine per case, which
 * keeps one case's printers, faults and log out of the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/Errors.h"
#include "platform/Services.h"
#include "platform/Spooler.h"
#include "services/PrinterOp.h"
#include "services/tests/ServicesTestSupport.h"

namespace {

// A failed ASSERT in a helper returns from the helper only; the calling test is marked as failed
// but runs on.
void addDriver(const char* name) {
    plat::DriverInfo d;
    d.name = name;
    d.driverPath = "DRV.DLL";
    ASSERT_TRUE(plat::seedPrinterDriver(d));
}

// The driver is given by name, and its case need not match the seeded driver: the listing test
// relies on that.
void addPrinter(const char* name, const char* driver, const char* port, const char* share = "") {
    plat::PrinterInfo p;
    p.name = name;
    p.driverName = driver;
    p.portName = port;
    p.shareName = share;
    ASSERT_TRUE(plat::seedPrinter(p));
}

// Compared word for word with the log, so it has to keep the exact spelling that PrinterOp writes.
const std::string kTruncated1 =
    "PrinterOp::ValidateShareName(): The share name exceeds 80 characters. Truncating to accomodate Microsoft "
    "restrictions.";

}  // namespace

// A taken name is compared without regard to case, and the result keeps the case of the request:
// "printer" against "Printer" and "Printer.2" gives "printer.3". A numeric ending is counted up,
// while any other ending gets ".2" appended. 2147483647 is the largest 32-bit int and cannot be
// counted up, so that name also gets ".2". A name over 80 characters is cut to 76, which leaves
// four for an ending such as ".999".
TEST(PrinterOp, ValidateShareNameMakesNamesUnique) {
    const std::string long85(85, 'x');
    const std::string long76(76, 'x');
    struct Case {
        std::vector<CStdString> taken;
        std::string origin;
        std::string result;
        std::vector<std::string> log;
    } cases[] = {
        {{"Printer", "Printer.2"}, "printer", "printer.3", {}},
        {{"Office.7"}, "Office.7", "Office.8", {}},
        {{"Office.x"}, "Office.x", "Office.x.2", {}},
        {{"Office."}, "Office.", "Office.2", {}},
        {{".hidden"}, ".hidden", ".hidden.2", {}},
        {{"Lab"}, "Lab.2147483647", "Lab.2147483647", {
            "PrinterOp::ValidateShareName(): This sharename Lab.2147483647 is over 12 characters and may not be "
            "accessible from some MS-DOS workstations."}},
        {{"Lab.2147483647"}, "Lab.2147483647", "Lab.2147483647.2", {
            "PrinterOp::ValidateShareName(): This sharename Lab.2147483647.2 is over 12 characters and may not be "
            "accessible from some MS-DOS workstations."}},
        {{}, long85, long76, {
            kTruncated1, "PrinterOp::ValidateShareName(): New Share name : " + long76,
            "PrinterOp::ValidateShareName(): This sharename " + long76 +
                " is over 12 characters and may not be accessible from some MS-DOS workstations."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        plat::TestMachine tm("xp");
        LogLines log(tm);
        CStdString result;
        EXPECT_TRUE(PrinterOp::ValidateShareName(c.taken, c.origin, result));
        EXPECT_EQ(result, c.result);
        // The whole log is compared, so an empty list in the table demands that the call wrote
        // nothing.
        EXPECT_EQ(log.take(), c.log);
    }
}

TEST(PrinterOp, ValidateShareNameEndsWhenCountingAndCuttingGoRound) {
    // The cut name and every count up to the one that no longer fits are taken: counting
    // would cut back to the same name forever.
    const std::string origin = std::string(76, 'n') + "-long";
    // The origin has 81 characters, one over the limit, so it is cut to these 76.
    const std::string cut = origin.substr(0, 76);
    std::vector<CStdString> taken{cut};
    // The last count, ".999", makes exactly 80 characters; ".1000" would make 81 and be cut again.
    for (int n = 2; n <= 999; ++n) taken.push_back(cut + "." + std::to_string(n));
    plat::TestMachine tm("xp");
    CStdString result;
    EXPECT_TRUE(PrinterOp::ValidateShareName(taken, origin, result));
    // The name chosen is left open. Only the rules are checked: the call returns, the name fits,
    // and it matches no taken name in any case.
    EXPECT_LE(result.size(), 80u);
    for (const auto& t : taken) EXPECT_FALSE(result.EqualsNoCase(t)) << t;
}

TEST(PrinterOp, ListsFromTheSpooler) {
    plat::TestMachine tm("xp");
    std::vector<CStdString> drivers;
    // An empty driver list is reported as false, not as a success with nothing in it.
    EXPECT_FALSE(PrinterOp::GetInstalledDrivers(drivers));
    EXPECT_TRUE(drivers.empty());

    addDriver("Alpha PS");
    addDriver("Beta PCL");
    addPrinter("Front", "alpha ps", "LPT1:", "FRONT");
    addPrinter("Back", "Beta PCL", "LPT2:");
    addPrinter("Side", "Alpha PS", "COM1:", "SIDE");

    ASSERT_TRUE(PrinterOp::GetInstalledDrivers(drivers));
    EXPECT_EQ(drivers, (std::vector<CStdString>{"Alpha PS", "Beta PCL"}));

    PrinterPortMap ports;
    // Driver names match without regard to case on both sides: "ALPHA PS" finds Front, seeded with
    // "alpha ps", and Side, seeded with "Alpha PS".
    ASSERT_TRUE(PrinterOp::GetPrintersForDrivers(ports, {"ALPHA PS"}));
    EXPECT_EQ(ports, (PrinterPortMap{{"Front", "LPT1:"}, {"Side", "COM1:"}}));
    PrinterPortMap none;
    EXPECT_FALSE(PrinterOp::GetPrintersForDrivers(none, {"Gamma"}));

    std::vector<CStdString> names{"kept"}, shares;
    // Names are appended, so "kept" stays in front. Back has no share and adds nothing to the
    // shares, so the two lists cannot be paired by index.
    ASSERT_TRUE(PrinterOp::GetPrinterAndShareNames(names, shares));
    EXPECT_EQ(names, (std::vector<CStdString>{"kept", "Front", "Back", "Side"}));
    EXPECT_EQ(shares, (std::vector<CStdString>{"FRONT", "SIDE"}));

    // The driver list changes between the size question and the read: no silent empty success.
    ASSERT_TRUE(plat::addSpoolerFault("EnumPrinterDrivers", "", plat::kErrorRpcServerUnavailable, 1, 1));
    std::vector<CStdString> again;
    EXPECT_FALSE(PrinterOp::GetInstalledDrivers(again));
    EXPECT_TRUE(again.empty());

    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceStopped));
    EXPECT_FALSE(PrinterOp::GetPrinterAndShareNames(names, shares));
    EXPECT_FALSE(PrinterOp::GetPrintersForDrivers(ports, {"Alpha PS"}));
}

// A spooler that gives no size is told from a read that fails after the size came back.
TEST(PrinterOp, ListPrintersTellsAFailedReadFromNoSize) {
    const struct {
        const char* name;
        bool printers;
        std::uint32_t error;  // of a fault on EnumPrinters, 0: none
        // Calls let through before the fault sets in: 1 lets the size question succeed and fails
        // the read after it.
        std::uint32_t skip;
        bool read;
        // An insufficient buffer is the usual answer to a size question, so "list keeps growing"
        // counts as sized although the read never succeeds.
        bool sized;
    } cases[] = {
        {"answers", true, 0, 0, true, true},
        {"nothing to list", false, 0, 0, true, false},
        {"no answer", true, plat::kErrorRpcServerUnavailable, 0, false, false},
        {"fails after the size", true, plat::kErrorRpcServerUnavailable, 1, false, true},
        {"list keeps growing", true, plat::kErrorInsufficientBuffer, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::TestMachine tm("xp");
        if (c.printers) {
            addDriver("Alpha PS");
            addPrinter("Front", "Alpha PS", "LPT1:");
        }
        if (c.error) {
            ASSERT_TRUE(plat::addSpoolerFault("EnumPrinters", "", c.error, c.skip, -1));
        }
        // One stale entry goes in, so a failed or empty listing must clear the vector to reach
        // size 0.
        std::vector<plat::PrinterInfo> printers(1);
        // Starts as the opposite of the expected value, so a call that never sets it fails the
        // test.
        bool sized = !c.sized;
        EXPECT_EQ(PrinterOp::ListPrinters(plat::kPrinterEnumLocal, printers, sized), c.read);
        EXPECT_EQ(sized, c.sized);
        EXPECT_EQ(printers.size(), c.read && c.printers ? 1u : 0u);
        if (!c.read) {
            EXPECT_EQ(plat::lastError(), c.error);
        }
    }
}

TEST(PrinterOp, WindowsTestPageFromWindows2000On) {
    for (const char* os : {"nt4", "2000"}) {
        SCOPED_TRACE(os);
        plat::TestMachine tm(os);
        // The system's rundll32 stand-in here records its arguments; the record appears whole.
        const std::string tool = "C:\\WINNT\\system32\\rundll32.exe";
        tm.writeFile(tool, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.part\"\nmv \"$0.part\" \"$0.args\"\n");
        // The script needs execute permission, or it could not be started as a program.
        std::filesystem::permissions(tm.host(tool), std::filesystem::perms::owner_all);
        PrinterOp::PrintWindowsTestPage("Office Laser");
        const auto args = tm.host(tool).string() + ".args";
        const bool modern = std::string(os) == "2000";
        if (!modern) {
            EXPECT_FALSE(std::filesystem::exists(args));
            continue;
        }
        // The tool runs on its own; its record is waited for, however slow the machine.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // After 60 seconds the loop gives up and the comparison below fails, so a tool that never
        // started cannot hang the test.
        while (!std::filesystem::exists(args) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The script writes one argument per line, so "/nOffice Laser" on a single line shows that
        // the printer name with its blank arrived as one argument.
        EXPECT_EQ(tm.readFile(tool + ".args"), "printui.dll,PrintUIEntry\n/k\n/nOffice Laser\n");
    }
}
