/*
 * Drives the cabinet, INF and scanner actions against a simulated Windows machine and checks what
 * each one leaves behind. A test prepares files, drives, devices or settings through the test
 * machine, builds an action from a list of string fields, runs Perform, then compares its result
 * with the file system, the INF store or device list, the uninstall records and the debug log.
 * Calling start with a profile name picks the Windows version and begins again from a clean
 * machine, so it has to come before the files a case needs. The restart flag and the loaded
 * drivers file are shared between tests, which is why the fixture resets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/CabFileAction.h"
#include "engine/CopyInfAction.h"
#include "engine/ScanAction.h"
#include "foundation/FileOp.h"
#include "foundation/NlsFile.h"
#include "foundation/RebootReplace.h"
#include "platform/Devices.h"
#include "platform/InfStore.h"
#include "platform/TestArchives.h"
#include "platform/fixtures/DriverCache.h"
#include "platform/fixtures/Paths.h"
#include "services/DriversIni.h"

namespace {

const char* const kDrivers = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86";

// Clears the restart flag on both sides of a test, so a restart asked for in one cannot satisfy or
// spoil a check in the next. The global drivers file is emptied only afterwards, so a test that
// needs scanners must load its own.
class DeviceActionsTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        setRebootRequired(false);
    }
    void TearDown() override {
        setRebootRequired(false);
        DriversIni::globalFile().Clear();
        ActionTest::TearDown();
    }
    // Returns one copy of the searched text per occurrence, not the whole log lines around it, so
    // the size is the useful part. The search resumes one character past the last match, and the
    // log is fetched once so that all positions refer to the same string.
    std::vector<std::string> lines(const std::string& text) const {
        std::vector<std::string> found;
        const std::string log = debugLog();
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            found.push_back(text);
        return found;
    }
};

}  // namespace

// The scan action looks up the setup library's functions it calls, each missing one with its
// own line, and says so when the library itself is missing.
TEST_F(DeviceActionsTest, ScanLogsEveryMissingSetupFunctionAndTheMissingLibraryByName) {
    // Reads the whole log again on each call, so a second call returns the earlier lines as well
    // as the new ones, in the order they were written.
    const auto scanLines = [this] {
        std::vector<std::string> found;
        std::istringstream log(debugLog());
        for (std::string line; std::getline(log, line);) {
            // Log lines end in "\r\n" and getline cuts only at "\n", so the leftover "\r" would
            // make each comparison below fail.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Asking rfind to start at position 0 lets it match only there, which makes this a
            // test for the prefix.
            if (line.rfind("ScanAction::", 0) == 0) found.push_back(line);
        }
        return found;
    };
    // Eight exports are taken away but only six lines are expected: the last two names,
    // SetupDiCreateDeviceInfoA and SetupDiOpenDevRegKey, produce none. The log also puts an "A"
    // behind names exported without one, so SetupDiEnumDeviceInfo is reported as
    // SetupDiEnumDeviceInfoA.
    tm().machine().setSetting("missing_exports",
                              "SetupDiEnumDeviceInfo,SetupDiGetINFClassA,SetupDiGetClassDevsA,"
                              "SetupDiDestroyDeviceInfoList,SetupDiCallClassInstaller,"
                              "SetupDiGetDeviceRegistryPropertyA,SetupDiCreateDeviceInfoA,SetupDiOpenDevRegKey");
    // The temporary is enough, because the lookups and their log lines happen in the constructor.
    EXPECT_FALSE(ScanAction({"UNINSTALL"}).isReady());
    const std::vector<std::string> missing = {
        "ScanAction::ctor: no SetupDiEnumDeviceInfoA function!",
        "ScanAction::ctor: no SetupDiGetINFClassA function!",
        "ScanAction::ctor: no SetupDiGetClassDevsA function!",
        "ScanAction::ctor: no SetupDiDestroyDeviceInfoListA function!",
        "ScanAction::ctor: no SetupDiCallClassInstallerA function!",
        "ScanAction::ctor: no SetupDiGetDeviceRegistryPropertyA function!",
    };
    EXPECT_EQ(scanLines(), missing);
    // The exports are still marked missing here, yet only one line may be added: without the
    // library no function is looked up. The log then holds the six earlier lines plus this one.
    tm().machine().setSetting("missing_libraries", "setupapi.dll");
    EXPECT_FALSE(ScanAction({"UNINSTALL"}).isReady());
    std::vector<std::string> both = missing;
    both.push_back("ScanAction::ctor: Could not load SetupApi.dll!");
    EXPECT_EQ(scanLines(), both);
}

// Runs each row on a fresh machine and compares the names found in C:\x, the recorded paths, and
// the log line if the row has one. A target ending in a backslash keeps the cabinet's file name,
// while any other target names the new file itself. A row can succeed and record nothing, as
// "notlogit" does, and "KeepExisting" makes Perform return false when the file is already there.
TEST_F(DeviceActionsTest, CabFileExpandsFromACabinetIntoAFileOrAFolder) {
    const struct {
        const char* name;
        Fields fields;
        // Puts an old.dll into C:\x before the action runs. In the row that expands to new.dll
        // both names must be there afterwards, so the older file may not be used up on the way.
        bool oldExisted;
        bool result;
        std::vector<std::string> files;     // under C:\x afterwards
        std::vector<std::string> recorded;
        const char* line;
    } cases[] = {
        {"into a folder", {"Expand", "C:\\src\\files.cab", "old.dll", "C:\\x\\"}, false, true, {"old.dll"},
         {"C:\\x\\old.dll"}, nullptr},
        {"into a file", {"Expand", "C:\\src\\files.cab", "old.dll", "C:\\x\\new.dll"}, false, true, {"new.dll"},
         {"C:\\x\\new.dll"}, nullptr},
        {"into a file beside one that was there", {"Expand", "C:\\src\\files.cab", "old.dll", "C:\\x\\new.dll"}, true,
         true, {"new.dll", "old.dll"}, {"C:\\x\\new.dll"}, nullptr},
        {"not logged", {"expand", "C:\\src\\files.cab", "OLD.DLL", "C:\\x\\", "", "notlogit"}, false, true,
         {"old.dll"}, {}, nullptr},
        {"keep existing", {"Expand", "C:\\src\\files.cab", "old.dll", "C:\\x\\", "KeepExisting"}, true, false,
         {"old.dll"}, {}, nullptr},
        {"not in the cabinet", {"Expand", "C:\\src\\files.cab", "none.dll", "C:\\x\\"}, false, false, {}, {}, nullptr},
        {"unknown operation", {"Extract", "C:\\src\\files.cab", "old.dll", "C:\\x\\"}, false, false, {}, {}, nullptr},
        {"missing cabinet", {"Expand", "C:\\src\\none.cab", "old.dll", "C:\\x\\"}, false, false, {}, {},
         "CabFileAction::doExpand: Cab file does not exist; C:\\src\\none.cab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start("xp");
        // The second file, other.dll, is never asked for; were the action to expand the whole
        // cabinet, its name would turn up in the listing.
        tm().writeFile("C:\\src\\files.cab", plat::makeMszipCabinet({{"old.dll", "NEW BYTES"}, {"other.dll", "O"}}));
        if (c.oldExisted) tm().writeFile("C:\\x\\old.dll", "OLD BYTES");
        CabFileAction action(c.fields);
        EXPECT_EQ(action.getWeight(), 0);
        EXPECT_EQ(action.Perform(), c.result);
        std::vector<std::string> files;
        // Rows that fail early leave no C:\x, and a directory_iterator on a missing folder throws.
        if (exists("C:\\x"))
            for (const auto& entry : std::filesystem::directory_iterator(tm().host("C:\\x")))
                files.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted to match the table,
        // which lists them alphabetically.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(recorded(kUnstFile), c.recorded);
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << debugLog();
        }
    }
}

// A cabinet's file that would land on the uninstall log is not expanded, whether a wildcard or
// its own name asks for it; what else a wildcard asks for still is, and the log keeps its bytes.
TEST_F(DeviceActionsTest, CabFileNeverExpandsOverTheUninstallLog) {
    const std::string system = "C:\\WINDOWS\\system32\\";
    const std::string ulf = UninstallLog::getFilePath();
    const struct {
        const char* name;
        Fields fields;
        std::vector<std::pair<std::string, std::string>> cabinet;  // besides "ok.dll"
        bool result;
        // False only for the row that asks for the log by name, since ok.dll is then not requested
        // at all.
        bool okExpanded;
        const char* line;
    } cases[] = {
        {"every file",
         {"Expand", "C:\\src\\log.cab", "*", system},
         {{"QenFiles.ulf", "[Install]"}},
         true,
         true,
         "CabFileAction::doExpand: refusing to replace the uninstall log C:\\WINDOWS\\system32\\QenFiles.ulf"},
        {"a mask through a drive mapped onto the Windows folder",
         {"Expand", "C:\\src\\log.cab", "*.*", "W:\\SYSTEM32\\"},
         {{"QENFILES.ULF.", "[Install]"}},
         true,
         true,
         "CabFileAction::doExpand: refusing to replace the uninstall log W:\\SYSTEM32\\QENFILES.ULF."},
        // Asked for by its own name, "QenFiles.ul?" would bring the log's namesake along.
        {"a file named like a wildcard",
         {"Expand", "C:\\src\\log.cab", "*", system},
         {{"QenFiles.ul?", "[Install]"}, {"QenFiles.ulf", "[Install]"}},
         true,
         true,
         "CabFileAction::doExpand: passing over QenFiles.ul? of C:\\src\\log.cab, a name no file can have"},
        {"the log's own name",
         {"Expand", "C:\\src\\log.cab", "qenfiles.ULF", system},
         {{"QenFiles.ulf", "[Install]"}},
         false,
         false,
         "CabFileAction::Perform: refusing to replace the uninstall log C:\\WINDOWS\\system32\\qenfiles.ULF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start("xp");
        ASSERT_TRUE(plat::addDrive('W', tm().host("C:\\WINDOWS").string(), "fixed"));
        // The log must exist on disk before the action runs, so that there are bytes to compare
        // afterwards.
        ASSERT_TRUE(getUninstallLog().Save());
        const std::string logBytes = tm().readFile(ulf);
        auto files = c.cabinet;
        // Placed first in the cabinet, ahead of the entries that are refused or passed over.
        files.insert(files.begin(), {"ok.dll", "OK"});
        tm().writeFile("C:\\src\\log.cab", plat::makeMszipCabinet(files));
        CabFileAction action(c.fields);
        EXPECT_EQ(action.Perform(), c.result);
        EXPECT_EQ(tm().readFile(ulf), logBytes);
        EXPECT_EQ(exists(system + "ok.dll"), c.okExpanded);
        // The line break is part of the searched text, so the message must end exactly there; a
        // longer path that merely begins the same way would not match.
        EXPECT_TRUE(logged(std::string(c.line) + "\r\n")) << debugLog();
    }
}

TEST_F(DeviceActionsTest, CabFileTakesASystemDriverFromTheDriverCabinets) {
    // unidrv.dll is in both sets with different contents, so the bytes read back show which one
    // was used: the service pack's copy wins. pscript5.dll, further down, is only in the standard
    // set and comes from there.
    ASSERT_TRUE(plat::installDriverCabinets(plat::standardDriverFiles(), {{"unidrv.dll", "SERVICE PACK UNIDRV"}}));
    // The word DriverCab in place of a cabinet path is what turns an "Expand" into a system
    // expand.
    CabFileAction action({"Expand", "DriverCab", "unidrv.dll", std::string(kDrivers) + "\\"});
    EXPECT_EQ(action.getOperation(), CabFileAction::kSystemExpand);
    EXPECT_TRUE(action.Perform()) << debugLog();
    EXPECT_EQ(tm().readFile(std::string(kDrivers) + "\\unidrv.dll"), "SERVICE PACK UNIDRV");
    EXPECT_EQ(recorded(kUnstFile), std::vector<std::string>{std::string(kDrivers) + "\\unidrv.dll"});

    forgetRecords();
    CabFileAction fromDriverCab({"Expand", "DriverCab", "pscript5.dll", std::string(kDrivers) + "\\"});
    EXPECT_TRUE(fromDriverCab.Perform());
    EXPECT_EQ(tm().readFile(std::string(kDrivers) + "\\pscript5.dll"), "standard driver file pscript5.dll\r\n");

    CabFileAction missing({"Expand", "DriverCab", "vendor.dll", std::string(kDrivers) + "\\"});
    EXPECT_FALSE(missing.Perform());
    EXPECT_TRUE(logged("CabFileAction::doSystemExpand: System cabs do not contain driver file: vendor.dll"));

    // The new machine gets no driver cabinets, so the action stops at the absent index file before
    // it looks for unidrv.dll.
    start("2003");
    CabFileAction noIndex({"Expand", "DriverCab", "unidrv.dll", std::string(kDrivers) + "\\"});
    EXPECT_FALSE(noIndex.Perform());
    EXPECT_TRUE(logged("CabFileAction::doSystemExpand: File does not exist: C:\\WINDOWS\\Inf\\drvindex.inf")) << debugLog();
}

TEST_F(DeviceActionsTest, CabFileOnVistaCopiesFromTheDriverStoreAndRecordsNothing) {
    start("vista");
    std::string folder;
    ASSERT_TRUE(plat::installDriverStore(plat::standardDriverFiles(), folder));
    ASSERT_TRUE(FileOp::DirExists(PathObject(std::string(kDrivers) + "\\"), true));
    // Whatever the line says, Vista copies from the store.
    for (const char* operation : {"Expand", "Extract"}) {
        SCOPED_TRACE(operation);
        CabFileAction action({operation, "DriverCab", "unidrv.dll", std::string(kDrivers) + "\\"});
        // "Extract" is an unknown operation for an ordinary cabinet, as the table test on xp
        // shows, but with DriverCab on Vista both words end up as the same driver store operation.
        EXPECT_EQ(action.getOperation(), CabFileAction::kDriverStore);
        EXPECT_TRUE(action.Perform()) << debugLog();
        EXPECT_EQ(tm().readFile(std::string(kDrivers) + "\\unidrv.dll"), "standard driver file unidrv.dll\r\n");
        // The copy succeeds and still leaves no uninstall record, unlike the system expand on xp,
        // which records the file.
        EXPECT_TRUE(recorded(kUnstFile).empty());
    }
    CabFileAction missing({"Expand", "DriverCab", "vendor.dll", std::string(kDrivers) + "\\"});
    EXPECT_FALSE(missing.Perform());
    EXPECT_TRUE(logged("Can't locate system driver Include : vendor.dll"));

    // Starting again drops the driver store installed above, so the search now fails at finding a
    // store folder, a different message from the one for a file the store lacks.
    start("vista");
    CabFileAction noStore({"Expand", "DriverCab", "unidrv.dll", std::string(kDrivers) + "\\"});
    EXPECT_FALSE(noStore.Perform());
    EXPECT_TRUE(logged("Couldn't locate any ntprint.inf** directory in the \\DriverStore\\FileRepository."));
}

TEST_F(DeviceActionsTest, CabFileWithoutAnExpanderStopsBeforeAnything) {
    start("98");
    // The cabinet is valid and present, so the missing expander is the only reason left to fail.
    // The target folder must not be created either.
    tm().writeFile("C:\\src\\files.cab", plat::makeMszipCabinet("old.dll", "NEW"));
    CabFileAction action({"Expand", "C:\\src\\files.cab", "old.dll", "C:\\x\\"});
    EXPECT_FALSE(action.Perform());
    EXPECT_TRUE(logged("CabFileAction::doExpand: Expand program missing from system. Cannot continue. "
                       "C:\\WINDOWS\\SYSTEM\\expand.exe"));
    EXPECT_FALSE(exists("C:\\x"));
}

// Starts from one action and changes a single field per row. Letter case does not matter, but the
// cabinet, file, target and option each do. Targets are compared as written: "C:\\t\\" and
// "C:\\t\\x.dll" would give the same file for x.dll, yet count as different.
TEST_F(DeviceActionsTest, CabFileActionsAreTheSameForTheSameFileAndTarget) {
    const Fields base{"Expand", "C:\\src\\a.cab", "x.dll", "C:\\t\\", "KeepExisting"};
    CabFileAction action(base);
    const struct {
        Fields fields;
        bool same;
    } cases[] = {
        {{"EXPAND", "c:\\SRC\\A.CAB", "X.DLL", "c:\\t\\", "keepexisting"}, true},
        {{"Expand", "C:\\src\\b.cab", "x.dll", "C:\\t\\", "KeepExisting"}, false},
        {{"Expand", "C:\\src\\a.cab", "y.dll", "C:\\t\\", "KeepExisting"}, false},
        {{"Expand", "C:\\src\\a.cab", "x.dll", "C:\\t\\x.dll", "KeepExisting"}, false},
        {{"Expand", "C:\\src\\a.cab", "x.dll", "C:\\t\\", ""}, false},
        {{"Expand", "DriverCab", "x.dll", "C:\\t\\", "KeepExisting"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(action.isSame(CabFileAction(c.fields)), c.same);
    // An action of another type is not the same even though it names the same source path.
    EXPECT_FALSE(action.isSame(CopyInfAction({"C:\\src\\a.cab"})));
}

// Copies one INF twice per profile. The first copy gets the name oem0.inf on both systems; what
// differs on Vista is that nothing is recorded and that a repeated copy cannot tell the installed
// name.
TEST_F(DeviceActionsTest, CopyInfRecordsTheStoredInfAndItsPnfExceptOnVista) {
    for (const char* profile : {"xp", "vista"}) {
        SCOPED_TRACE(profile);
        start(profile);
        const bool vista = std::string(profile) == "vista";
        tm().writeFile("C:\\drv\\vendor.inf", "[Version]\r\nClass=Printer\r\n");
        CopyInfAction first({"C:\\drv\\vendor.inf"});
        ASSERT_TRUE(first.Perform()) << debugLog();
        EXPECT_EQ(first.getInstalledName(), "C:\\WINDOWS\\inf\\oem0.inf");
        EXPECT_TRUE(logged("CopyInfAction::Perform: SetupCopyOemInf of C:\\drv\\vendor.inf ended with code 0"));
        // Two paths are expected from one copy, the INF as installed and its .pnf companion, whose
        // path is recorded in lower case.
        const std::vector<std::string> records =
            vista ? std::vector<std::string>{} : std::vector<std::string>{"C:\\WINDOWS\\inf\\oem0.inf", "c:\\windows\\inf\\oem0.pnf"};
        EXPECT_EQ(recorded(kUnstFile), records);

        // Already in the store: still a success, recorded again; on Vista the name stays unknown.
        forgetRecords();
        CopyInfAction again({"C:\\drv\\vendor.inf", "", "", "D:\\media"});
        EXPECT_TRUE(again.Perform());
        // Perform treats this code as success, just like code 0 from the first copy, and the store
        // must still hold one INF rather than a second one under a new name.
        EXPECT_TRUE(logged("ended with code 80"));
        EXPECT_EQ(again.getInstalledName(), vista ? "" : "C:\\WINDOWS\\inf\\oem0.inf");
        EXPECT_EQ(recorded(kUnstFile), records);
        EXPECT_EQ(plat::listInfStore().size(), 1u);
    }
}

TEST_F(DeviceActionsTest, CopyInfRefusesOldSystemsMissingInfsAndPlaceholderCatalogs) {
    // This string is what a placeholder catalog is recognised by. It is loaded once, ahead of the
    // loop, and so has to survive start in the rows below.
    tm().writeFile("C:\\Config\\en.nls", "[Global]\r\nDummyCATString=This is not a real catalog\r\n");
    ASSERT_TRUE(NlsFile::LoadFile("C:\\Config\\en.nls", "en"));
    const char* const inf = "[Version]\r\nClass=Printer\r\nCatalogFile=vendor.cat\r\n";
    const struct {
        const char* name;
        const char* profile;
        // Null and "" are different cases: null leaves vendor.cat missing, while "" creates it
        // empty. With the second field set to "1" both are refused. The placeholder row has spaces
        // around the text and a further line after it, and must be recognised all the same.
        const char* catalog;  // null: none
        Fields fields;
        bool result;
        const char* line;
    } cases[] = {
        {"windows 98", "98", nullptr, {"C:\\drv\\vendor.inf"}, false, nullptr},
        {"NT 4", "nt4", nullptr, {"C:\\drv\\vendor.inf"}, false, nullptr},
        {"placeholder catalog", "xp", "  This is not a real catalog \r\nmore", {"C:\\drv\\vendor.inf", "1"}, false,
         nullptr},
        {"empty catalog", "xp", "", {"C:\\drv\\vendor.inf", "1"}, false, nullptr},
        {"no catalog file", "xp", nullptr, {"C:\\drv\\vendor.inf", "1"}, false, nullptr},
        {"real catalog", "xp", "0\x82\x12 signed bytes", {"C:\\drv\\vendor.inf", "1"}, true, nullptr},
        {"placeholder unchecked", "xp", "This is not a real catalog", {"C:\\drv\\vendor.inf", "0"}, true, nullptr},
        {"missing INF", "xp", nullptr, {"C:\\drv\\none.inf"}, false,
         "CopyInfAction::Perform: SetupCopyOemInf of C:\\drv\\none.inf failed with code 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.profile);
        tm().writeFile("C:\\drv\\vendor.inf", inf);
        if (c.catalog) tm().writeFile("C:\\drv\\vendor.cat", c.catalog);
        CopyInfAction action(c.fields);
        EXPECT_EQ(action.Perform(), c.result);
        // The store starts empty in each row, so its size shows whether the copy really happened,
        // independently of what Perform returned.
        EXPECT_EQ(plat::listInfStore().size(), c.result ? 1u : 0u);
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << debugLog();
        } else if (!c.result) {
            // Separates the two kinds of failure: the missing INF gets as far as the copy and logs
            // its code, while a refused system or catalog ends earlier and writes nothing.
            EXPECT_FALSE(logged("CopyInfAction")) << "refusals before the copy are silent";
        }
    }
}

TEST_F(DeviceActionsTest, ScanRemovesTheProductsScannersAndAsksForARestartOn9x) {
    // xp goes first, while the restart flag is still clear from SetUp, so the flag raised by the
    // 98 pass cannot disturb the xp check.
    for (const char* profile : {"xp", "98"}) {
        SCOPED_TRACE(profile);
        start(profile);
        DriversIni::globalFile().Clear();
        // The spaces around the first ID are deliberate: the device is found only if they are
        // trimmed from the value.
        tm().writeFile("C:\\Config\\Drivers.ini", "[Scanners]\r\nS1= USB\\VID_04A9&PID_220D \r\nS2=USB\\VID_04A9&PID_2220\r\n");
        ASSERT_TRUE(DriversIni::Initialize("C:\\Config\\Drivers.ini"));
        // Builds an imaging device on the USB enumerator; the callers vary only its instance,
        // hardware IDs and whether it is plugged in.
        const auto scanner = [](const char* instance, std::vector<std::string> ids, bool present) {
            plat::DeviceNode n;
            n.instanceId = instance;
            n.className = "Image";
            n.classGuid = plat::knownClassGuid("Image");
            n.hardwareIds = std::move(ids);
            n.enumerator = "USB";
            n.present = present;
            return n;
        };
        // Only the second hardware ID matches the drivers file, and only when case is ignored, so
        // checking just the first ID or comparing exactly would miss this scanner. The next device
        // matches but is not present and must be removed too; the third is not listed and must
        // stay.
        ASSERT_TRUE(plat::addDevice(scanner("USB\\VID_04A9&PID_220D\\1", {"USB\\VID_04A9&PID_220D&REV_0100", "usb\\vid_04a9&pid_220d"}, true)));
        ASSERT_TRUE(plat::addDevice(scanner("USB\\VID_04A9&PID_2220\\2", {"USB\\VID_04A9&PID_2220"}, false)));
        ASSERT_TRUE(plat::addDevice(scanner("USB\\VID_0001&PID_0001\\3", {"USB\\VID_0001&PID_0001"}, true)));

        ScanAction action({"uninstall"});
        ASSERT_TRUE(action.isReady());
        EXPECT_TRUE(action.deviceExists());
        EXPECT_TRUE(action.Perform());
        EXPECT_EQ(lines("ScanAction::uninstallCallback: Successfully removed device.").size(), 2u);
        const auto left = plat::listDevices();
        // Asserted rather than expected, because the next line reads the first element.
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].instanceId, "USB\\VID_0001&PID_0001\\3");
        const bool nine = std::string(profile) == "98";
        EXPECT_EQ(isRebootRequired(), nine);
        EXPECT_EQ(logged("! Reboot Required: 9X scan install needs reboot. Inside ScanAction::enumerateDevices."), nine);
        EXPECT_FALSE(action.deviceExists());
        // Finding no device to remove counts as failure, so a second run returns false although
        // nothing went wrong.
        EXPECT_FALSE(action.Perform()) << "nothing left to remove";
        EXPECT_TRUE(recorded(kUnstFile).empty());
    }
}

TEST_F(DeviceActionsTest, ScanWithAnUnknownWordOrWithoutTheSetupLibraryDoesNothing) {
    tm().writeFile("C:\\Config\\Drivers.ini", "[Scanners]\r\nS1=USB\\VID_04A9&PID_220D\r\n");
    ASSERT_TRUE(DriversIni::Initialize("C:\\Config\\Drivers.ini"));
    plat::DeviceNode n;
    n.instanceId = "USB\\VID_04A9&PID_220D\\1";
    n.hardwareIds = {"USB\\VID_04A9&PID_220D"};
    n.enumerator = "USB";
    ASSERT_TRUE(plat::addDevice(n));

    // The unknown word is rejected only in Perform. The action can still find the device, and it
    // counts as the same as an "UNINSTALL" action, so the word takes no part in the comparison.
    ScanAction remove({"REMOVE"});
    EXPECT_FALSE(remove.Perform());
    EXPECT_TRUE(logged("ScanAction::Perform: Unknown action type."));
    EXPECT_TRUE(remove.deviceExists());
    EXPECT_TRUE(remove.isSame(ScanAction({"UNINSTALL"})));

    // Set after the first action was built and before the next, because the exports are looked up
    // during construction.
    tm().machine().setSetting("missing_exports", "SetupDiGetINFClassA");
    ScanAction crippled({"UNINSTALL"});
    EXPECT_TRUE(logged("ScanAction::ctor: no SetupDiGetINFClassA function!"));
    EXPECT_FALSE(crippled.isReady());
    EXPECT_FALSE(crippled.Perform());
    // The device is still installed, as the count below confirms; an action that is not ready
    // reports false without finding it.
    EXPECT_FALSE(crippled.deviceExists());
    EXPECT_EQ(plat::listDevices().size(), 1u);
}
