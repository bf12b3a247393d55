#include <gtest/gtest.h>

#include "app/tests/AppTestSupport.h"
#include "foundation/SystemPath.h"
#include "platform/Errors.h"
#include "platform/Spooler.h"
#include "platform/fixtures/Spooler.h"
#include "services/tests/UninstallLogTestSupport.h"

namespace {

using apptest::AppTest;

class UninstallSelectionTest : public AppTest {
protected:
    void uninstallLog(const std::string& text) {
        SystemPath path(SystemPath::kSystem);
        path.setFileName("QenFiles.ulf");
        machine_.writeFile(path.getFullPath(), text);
    }
};

TEST_F(UninstallSelectionTest, SplitEntryGivesTheFirstTwoCommaTokens) {
    struct Case {
        const char* text;
        const char* first;
        const char* second;
    } cases[] = {
        {"", "", ""}, {"Tools", "Tools", ""}, {"Tools,ACME", "Tools", "ACME"}, {"A.B,P1,x", "A.B", "P1"},
    };
    for (const auto& c : cases) {
        CStdString first = "old", second = "old";
        UninstallApp::splitEntry(c.text, first, second);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
    }
}

TEST_F(UninstallSelectionTest, TheWalkListsChildrenPerLevelAndSelectsOnlyOwnTopLevelComponents) {
    uninstallLog(
        "[Install]\r\nTools,P1=1\r\nUninstaller,P1=1\r\n\r\n"
        "[Tools,P1]\r\nDocs,P1=1\r\n\r\n"
        "[Docs,P1]\r\nPictures,P1=1\r\n\r\n"
        "[Uninstaller,P1]\r\nUnstFiles,P1=1\r\n\r\n"
        "[Viewer,P1]\r\nViewer Help,P1=1\r\n\r\n");
    UninstallApp& a = app();
    a.uninstallLog.SetProductKey("P1");
    a.uninstallLog.Load(false, false);
    a.answersFile.GetOrAddSection("Uninstall");
    // An entry naming another product's key, as a caller may hand it over, is walked but not
    // selected; "Uninstaller" is never selected; nested levels add no selections of their own.
    CStdStringList entries(CStdStringList::kRejectDuplicates);
    a.uninstallLog.getChildren("Install", entries, false);
    entries.insert("Viewer,OTHER");
    a.collectComponents(entries, true);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(dumpIni(a.answersFile),
              "[Uninstall] Tools=2\n"
              "[Tools] Docs=2\n"
              "[Tools.Docs] Pictures=2\n"
              "[Uninstaller] UnstFiles=2\n"
              "[Viewer] Viewer Help=2\n");
}

TEST_F(UninstallSelectionTest, ComponentLinksInACycleEndTheWalkWithALogLine) {
    uninstallLog(
        "[Install]\r\nA,P1=1\r\n\r\n"
        "[A,P1]\r\nB,P1=1\r\n\r\n"
        "[B,P1]\r\nA,P1=1\r\nC,P1=1\r\n\r\n");
    UninstallApp& a = app();
    a.uninstallLog.SetProductKey("P1");
    a.uninstallLog.Load(false, false);
    CStdStringList entries(CStdStringList::kRejectDuplicates);
    a.uninstallLog.getChildren("Install", entries, false);
    a.collectComponents(entries, true);
    EXPECT_EQ(dumpIni(a.answersFile), "[Uninstall] A=2\n[A] B=2\n[A.B] A=2 C=2\n");
    EXPECT_TRUE(logHas("UninstallApp::collectComponents: component links form a cycle at A.B.A"));
}

TEST_F(UninstallSelectionTest, ADriverOfTheProductWithoutPrintersIsSelectedByItsName) {
    config("product.ini", "[GENERAL]\r\nProductKey=P1\r\n");
    loadProductIni(std::string(apptest::kConfig) + "\\product.ini");
    uninstallLog("[DriverList_Special,P1]\r\nOld Driver=2\r\nGone Driver=0\r\n");
    for (const char* name : {"Old Driver", "Gone Driver"}) {
        plat::DriverInfo driver;
        driver.name = name;
        plat::seedPrinterDriver(driver);
    }
    app().collectUninstallInfo();
    EXPECT_EQ(dumpIni(app().answersFile), "[Uninstall] Drivers=2\n[Drivers] Old Driver=2\n");
    // The queue test on a driver's name finds no printer and counts it as empty.
    EXPECT_TRUE(logHas("PrinterComponent::IsQueueEmpty: OpenPrinter returned 1801"));
}

// A printer deleted while documents wait in its queue stays until they are printed, and keeps
// its driver no longer: the driver is listed with it, for the run that finds the printer gone
// to remove. A printer that goes as its queue is asked is not listed at all, its driver is. A
// printer not deleted, or another printer of the driver, keeps the driver.
TEST_F(UninstallSelectionTest, APrinterWaitingForDeletionKeepsItsDriverNoLonger) {
    config("product.ini", "[GENERAL]\r\nProductKey=P1\r\n");
    loadProductIni(std::string(apptest::kConfig) + "\\product.ini");
    struct Case {
        bool deleted;
        int reads;          // the job's queue reads until it ends; -1: it stays
        const char* other;  // another printer of the driver, or none
    } cases[] = {{false, -1, nullptr}, {true, -1, nullptr}, {true, 1, nullptr}, {true, -1, "Office4"}};
    std::string log = "[DriverList_Special,P1]\r\n";
    for (int i = 1; i <= 4; ++i) {
        const Case& c = cases[i - 1];
        const std::string number = std::to_string(i);
        log += "Driver" + number + "=1\r\n";
        plat::DriverInfo driver;
        driver.name = "Driver" + number;
        ASSERT_TRUE(plat::seedPrinterDriver(driver));
        plat::PrinterInfo printer;
        printer.name = "Laser" + number;
        printer.driverName = driver.name;
        printer.portName = "LPT1:";
        if (c.deleted) printer.status = plat::kPrinterStatusPendingDeletion;
        ASSERT_TRUE(plat::seedPrinter(printer));
        plat::JobScript script;
        script.reads = c.reads;
        script.finishes = c.reads > 0;
        ASSERT_NE(plat::seedJob(printer.name, "report.txt", plat::kJobStatusPrinting, script), 0u);
        if (c.other) {
            printer.name = c.other;
            printer.status = 0;
            ASSERT_TRUE(plat::seedPrinter(printer));
        }
    }
    uninstallLog(log);
    app().collectUninstallInfo();
    EXPECT_EQ(dumpIni(app().answersFile),
              "[Uninstall] Printers=2 Drivers=2\n"
              "[Printers] Laser1=3 Laser2=3 Laser4=3 Office4=2\n"
              "[Drivers] Driver2=2 Driver3=2\n");
    EXPECT_TRUE(logHas("UninstallApp::collectPrintersAndDrivers: printer Laser3 has gone."));
}

TEST_F(UninstallSelectionTest, WithoutASpoolerOnlyTheComponentsAreCollected) {
    uninstallLog("[Install]\r\nTools=1\r\n\r\n[DriverList_Special]\r\nOld Driver=2\r\n");
    plat::DriverInfo driver;
    driver.name = "Old Driver";
    plat::seedPrinterDriver(driver);
    ASSERT_TRUE(plat::addSpoolerFault("EnumPrinterDrivers", "", plat::kErrorRpcServerUnavailable, 0, -1));
    ASSERT_TRUE(plat::addSpoolerFault("EnumPrinters", "", plat::kErrorRpcServerUnavailable, 0, -1));
    app().collectUninstallInfo();
    EXPECT_EQ(dumpIni(app().answersFile), "[Uninstall] Tools=2\n");
}

}  // namespace
