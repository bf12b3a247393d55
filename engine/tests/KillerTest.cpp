#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Killer.h"
#include "foundation/CStdStringList.h"
#include "foundation/DebugLog.h"
#include "foundation/PathObject.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "platform/TestMachine.h"
#include "platform/fixtures/Paths.h"
#include "services/UninstallLog.h"

namespace fs = std::filesystem;

namespace {

struct Counter : GuiTransfer {
    int steps = 0;
    void setRange(int) override {}
    void step(int amount) override { steps += amount; }
    void setStatus(const CStdString&, int) override {}
    void showMessage(const CStdString&, const CStdString&) override {}
    void send(int, const CStdString&, int) override {}
};

class KillerTest : public ::testing::Test {
protected:
    void SetUp() override { getDebugLog().setFileName("C:\\debug.log"); }
    void TearDown() override { getDebugLog().setFileName(""); }
    std::string debugLog() { return tm.readFile("C:\\debug.log"); }
    bool exists(const std::string& path) { return fs::exists(tm.host(path)); }

    plat::TestMachine tm{"xp"};
};

}  // namespace

TEST_F(KillerTest, SharedItemsStayUntilTheLastOwnerGoes) {
    tm.writeFile("C:\\Prog\\Demo\\app.exe", "x");
    tm.writeFile("C:\\Prog\\Demo\\shared.dll", "x");
    tm.writeFile("C:\\Prog\\Common\\c.dat", "x");
    tm.writeFile("C:\\Prog\\Common\\Sub\\d.dat", "x");
    UninstallLog p1(2), p2(2);
    p1.SetProductKey("P1");
    p1.AddComponent("Demo", "Install", false);
    p1.addItem(kUnstFile, "Demo", "C:\\Prog\\Demo\\app.exe");
    p1.addItem(kUnstFile, "Demo", "C:\\Prog\\Demo\\shared.dll");
    p1.addItem(kUnstFolder, "Demo", "C:\\Prog\\Common");
    p1.addItem(kUnstFolder, "Demo", "C:\\Prog\\Common\\Sub");
    p1.setSpecial("Demo", "BaseDir", "C:\\Prog\\Demo");
    // A second product records the DLL and the common folder in the same file.
    p2.SetProductKey("P2");
    p2.AddComponent("Other", "Install", false);
    p2.addItem(kUnstFile, "Other", "C:\\Prog\\Demo\\shared.dll");
    p2.addItem(kUnstFolder, "Other", "C:\\Prog\\Common");
    for (std::size_t i = 0; i < p2.GetSectionCount(); ++i) {
        const IniSection& section = *p2.GetSectionAt(i);
        p1.mergeSection(section.GetName(), section, true);
    }

    Counter counter;
    Killer killer(&p1, "Demo", &counter);
    EXPECT_EQ(killer.countItems(), 4);
    killer.run();
    EXPECT_EQ(counter.steps, 4);
    EXPECT_FALSE(exists("C:\\Prog\\Demo\\app.exe"));
    EXPECT_TRUE(exists("C:\\Prog\\Demo\\shared.dll"));
    EXPECT_TRUE(exists("C:\\Prog\\Common\\c.dat"));
    EXPECT_TRUE(exists("C:\\Prog\\Demo"));  // not empty: the shared DLL is still there
    const std::string log = debugLog();
    EXPECT_NE(log.find("Killer::removeLoggedFiles: not yet removing shared file C:\\Prog\\Demo\\shared.dll\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("Killer::removeLoggedFiles: not yet removing shared dir C:\\Prog\\Common\r\n"),
              std::string::npos);
    EXPECT_FALSE(p1.hasItem(kUnstFile, "Demo", "C:\\Prog\\Demo\\app.exe"));

    // The other product's removal now takes what it shared.
    p1.SetProductKey("P2");
    Killer second(&p1, "Other", nullptr);
    second.run();
    EXPECT_FALSE(exists("C:\\Prog\\Demo\\shared.dll"));
    EXPECT_FALSE(exists("C:\\Prog\\Common"));
}

TEST_F(KillerTest, FolderWipesSkipFoldersHoldingItemsOthersRecordAndBaseDirCleanUpStopsAtTheRoot) {
    tm.writeFile("C:\\A\\B\\Data\\mine.txt", "x");
    tm.writeFile("C:\\A\\B\\Data\\theirs.txt", "x");
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.AddComponent("Mine", "Install", false);
    log.AddComponent("Theirs", "Install", false);
    log.addItem(kUnstFolder, "Mine", "C:\\A\\B\\Data");
    log.addItem(kUnstFile, "Theirs", "C:\\A\\B\\Data\\theirs.txt");
    log.setSpecial("Mine", "BaseDir", "C:\\A\\B\\C");
    fs::create_directories(tm.host("C:\\A\\B\\C"));
    Killer(&log, "Mine", nullptr).run();
    EXPECT_TRUE(exists("C:\\A\\B\\Data\\mine.txt"));
    EXPECT_NE(debugLog().find("not yet removing dir holding shared items C:\\A\\B\\Data"), std::string::npos);
    EXPECT_FALSE(exists("C:\\A\\B\\C"));
    EXPECT_TRUE(exists("C:\\A\\B"));  // holds Data, so the walk stops there
}

// Components whose base folder is one shared folder: an empty subfolder of it goes with the
// first, the folder and its empty parents with the last, whatever their order.
TEST_F(KillerTest, ASharedBaseFolderGoesWithTheLastOfItsComponentsInAnyOrder) {
    const std::string svc = "C:\\Prog\\Suite\\Svc";
    std::vector<std::string> order = {"A", "B", "C"};
    do {
        tm.writeFile("C:\\Prog\\keep.txt", "k");
        fs::create_directories(tm.host(svc + "\\Cache"));
        UninstallLog log(2);
        log.SetProductKey("P1");
        for (const std::string& c : order) {
            tm.writeFile(svc + "\\" + c + ".exe", "x");
            log.AddComponent(c, "Install", false);
            log.addItem(kUnstFile, c, svc + "\\" + c + ".exe");
            log.setSpecial(c, "BaseDir", svc);
        }
        const std::string named = order[0] + order[1] + order[2];
        for (std::size_t i = 0; i < order.size(); ++i) {
            Killer(&log, order[i], nullptr).run();
            EXPECT_FALSE(exists(svc + "\\" + order[i] + ".exe")) << named;
            EXPECT_FALSE(exists(svc + "\\Cache")) << named;
            EXPECT_EQ(exists(svc), i + 1 < order.size()) << named << " after " << order[i];
        }
        EXPECT_FALSE(exists("C:\\Prog\\Suite")) << named;
        EXPECT_TRUE(exists("C:\\Prog\\keep.txt")) << named;
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(KillerTest, FoldersWindowsAndOtherProductsNeedStayWhileTheProductsOwnItemsBelowThemGo) {
    const std::string drivers = "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\";
    tm.writeFile(drivers + "demo.dll", "x");
    tm.writeFile(drivers + "other.dll", "x");
    tm.writeFile("C:\\WINDOWS\\inf\\oem0.inf", "x");
    tm.writeFile("C:\\Program Files\\Other\\other.exe", "x");
    fs::create_directories(tm.host("C:\\Program Files\\Common Files\\Demo"));
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.AddComponent("Demo", "Install", false);
    log.addItem(kUnstFile, "Demo", drivers + "demo.dll");
    log.addItem(kUnstFolder, "Demo", "C:\\WINDOWS\\system32\\spool");
    log.addItem(kUnstFolder, "Demo", "c:\\windows\\INF\\");
    log.addItem(kUnstStartFolder, "Demo", "C:\\Program Files");
    // The walk up from the base folder ends below Common Files, empty as it is then.
    log.setSpecial("Demo", "BaseDir", "C:\\Program Files\\Common Files\\Demo");
    Killer(&log, "Demo", nullptr).run();
    EXPECT_FALSE(exists(drivers + "demo.dll"));
    EXPECT_TRUE(exists(drivers + "other.dll"));
    EXPECT_TRUE(exists("C:\\WINDOWS\\inf\\oem0.inf"));
    EXPECT_TRUE(exists("C:\\Program Files\\Other\\other.exe"));
    EXPECT_FALSE(exists("C:\\Program Files\\Common Files\\Demo"));
    EXPECT_TRUE(exists("C:\\Program Files\\Common Files"));
    EXPECT_EQ(debugLog(),
              "WipeOutDirectory: refusing to wipe c:\\windows\\INF (a folder Windows, other products or the users "
              "need)\r\n"
              "WipeOutDirectory: refusing to wipe C:\\WINDOWS\\system32\\spool (a folder Windows, other products or "
              "the users need)\r\n"
              "Killer::removeLoggedShortcuts: not removing C:\\Program Files (neither a link nor a folder of "
              "links)\r\n");
}

// Another product's records keep what they name in any spelling, and a folder record below the
// Windows folder takes none of Windows' files.
TEST_F(KillerTest, AnotherProductsRecordsInAnySpellingAndWindowsFoldersStay) {
    const std::vector<std::string> files = {"C:\\WINDOWS\\system32\\wbem\\wmic.exe",
                                            "C:\\Program Files\\Other\\other.exe", "C:\\Shared\\s.dll"};
    for (const auto& file : files) tm.writeFile(file, "x");
    UninstallLog log(2);
    log.SetProductKey("P2");
    log.AddComponent("Viewer", "Install", false);
    log.addItem(kUnstFile, "Viewer", "C:/Program Files/Other/./other.exe");
    log.addItem(kUnstFile, "Viewer", "\\\\?\\C:\\Shared\\s.dll.");
    log.SetProductKey("P1");
    log.AddComponent("Demo", "Install", false);
    log.addItem(kUnstFile, "Demo", "C:\\Shared\\s.dll");
    log.addItem(kUnstFolder, "Demo", "C:\\Program Files\\Other");
    log.addItem(kUnstFolder, "Demo", "C:\\WINDOWS\\system32\\wbem");
    Killer(&log, "Demo", nullptr).run();
    for (const auto& file : files) EXPECT_TRUE(exists(file)) << file;
}

TEST_F(KillerTest, RegistryValuesAndKeysAndEntrySplitting) {
    CStdString root, key, value;
    splitRegistryEntry("HKLM, \"Software\\A,B\" ,Val", root, key, value);
    EXPECT_EQ(root, "HKLM");
    EXPECT_EQ(key, "Software\\A,B");
    EXPECT_EQ(value, "Val");
    splitRegistryEntry("HKCU", root, key, value);
    EXPECT_EQ(key, "");

    Registry reg;
    RegistryValue one;
    one.kind = RegistryValue::kText;
    one.text = "1";
    for (const char* k : {"Software\\Demo\\Opt", "Software\\Empty\\Sub", "Software\\Tree\\Deep", "Software\\Tree\\Keep"})
        ASSERT_TRUE(reg.CreateKey("HKLM", k));
    reg.WriteValue("HKLM", "Software\\Demo\\Opt", "V", one);
    reg.WriteValue("HKLM", "Software\\Tree\\Deep", "X", one);
    reg.WriteValue("HKLM", "Software\\Tree\\Keep", "K", one);
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.AddComponent("Demo", "Install", false);
    log.AddComponent("Other", "Install", false);
    log.addItem(kUnstRegValue, "Demo", "HKLM,Software\\Demo\\Opt,V");
    log.addItem(kUnstRegValue, "Demo", "HKLM,Software\\Empty\\Sub,");
    log.addItem(kUnstRegKey, "Demo", "HKLM,Software\\Tree");
    log.addItem(kUnstRegValue, "Other", "HKLM,Software\\Tree\\Keep,K");
    Killer(&log, "Demo", nullptr).run();
    EXPECT_FALSE(reg.KeyExists("HKLM", "Software\\Demo"));
    EXPECT_FALSE(reg.KeyExists("HKLM", "Software\\Empty"));
    EXPECT_TRUE(reg.ValueExists("HKLM", "Software\\Tree\\Keep", "K"));
    EXPECT_NE(debugLog().find("not yet removing reg key holding shared items HKLM,Software\\Tree"), std::string::npos);
}

// A recorded key whose delete failed goes when it is found empty afterwards, and so do the
// parents it leaves empty.
TEST_F(KillerTest, AKeyWhoseDeleteFailedGoesWithItsEmptyParents) {
    Registry reg;
    ASSERT_TRUE(reg.CreateKey("HKLM", "Software\\Acme\\App"));
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.AddComponent("Demo", "Install", false);
    log.addItem(kUnstRegKey, "Demo", "HKLM,Software\\Acme\\App");
    ASSERT_TRUE(tm.machine().setSetting("registry_delete_refusals", "1"));
    Killer(&log, "Demo", nullptr).run();
    EXPECT_NE(debugLog().find("Registry::cleanHelper: RegDeleteKey of HKLM\\Software\\Acme\\App failed (error 5)"),
              std::string::npos);
    EXPECT_FALSE(reg.KeyExists("HKLM", "Software\\Acme"));
    EXPECT_TRUE(reg.KeyExists("HKLM", "Software"));
}

// A run cut short after a value's key and some of its parents went, before the rest: the next
// run takes the parents the value's key would have left empty, as an uninterrupted run does,
// and no more (a parent that holds something, Windows' keys, another product's key).
TEST_F(KillerTest, AValuesKeyGoneInARunCutShortStillTakesItsEmptyParents) {
    Registry reg;
    RegistryValue one;
    one.kind = RegistryValue::kText;
    one.text = "1";
    // Left by the cut-short run: Vendor\Suite\Tools gone, Vendor empty; Busy holds a value;
    // Other is another product's key; Uninstall is Windows'.
    for (const char* k : {"Software\\Vendor", "Software\\Busy", "Software\\Other",
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"})
        ASSERT_TRUE(reg.CreateKey("HKLM", k));
    reg.WriteValue("HKLM", "Software\\Busy", "B", one);
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.AddComponent("Demo", "Install", false);
    log.addItem(kUnstRegValue, "Demo", "HKLM,Software\\Vendor\\Suite\\Tools,Path");
    log.addItem(kUnstRegValue, "Demo", "HKLM,Software\\Busy\\Gone,V");
    log.addItem(kUnstRegValue, "Demo", "HKLM,Software\\Other\\Gone,V");
    log.addItem(kUnstRegValue, "Demo", "HKLM,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Gone,V");
    log.SetProductKey("P2");
    log.AddComponent("Viewer", "Install", false);
    log.addItem(kUnstRegKey, "Viewer", "HKLM,Software\\Other");
    log.SetProductKey("P1");

    Killer(&log, "Demo", nullptr).run();
    EXPECT_FALSE(reg.KeyExists("HKLM", "Software\\Vendor"));
    EXPECT_TRUE(reg.ValueExists("HKLM", "Software\\Busy", "B"));
    EXPECT_TRUE(reg.KeyExists("HKLM", "Software\\Other"));
    EXPECT_TRUE(reg.KeyExists("HKLM", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    EXPECT_TRUE(reg.KeyExists("HKLM", "Software"));
}

// In a folder Windows and other products need, a record of another product under another
// spelling (case, ".", trailing dots, a drive mapped onto the Windows folder) keeps the file;
// the uninstall log itself stays whatever records it.
TEST_F(KillerTest, InAKeptFolderAnotherSpellingOfAnothersRecordKeepsTheFileAndTheLogStays) {
    ASSERT_TRUE(plat::addDrive('W', tm.host("C:\\WINDOWS").string(), "fixed"));
    const std::string system = "C:\\WINDOWS\\system32\\";
    for (const char* name : {"qdcommon.dll", "qd2.dll", "demo.dll", "QenFiles.ulf"}) tm.writeFile(system + name, "x");
    tm.writeFile("C:\\Prog\\Demo\\x.dll", "x");
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.AddComponent("Demo", "Install", false);
    for (const char* name : {"qdcommon.dll", "qd2.dll", "demo.dll", "QenFiles.ulf"})
        log.addItem(kUnstFile, "Demo", system + name);
    log.addItem(kUnstFile, "Demo", "C:\\Prog\\Demo\\x.dll");
    log.SetValue("Install", "Other,P2", "1");
    log.SetValue("Other_Files,P2", "c:\\windows\\SYSTEM32\\.\\QDCOMMON.DLL.", "1");
    log.SetValue("Other_Files,P2", "W:\\system32\\QD2.DLL", "1");

    Killer(&log, "Demo", nullptr).removeLoggedFiles();
    for (const char* name : {"qdcommon.dll", "qd2.dll", "QenFiles.ulf"}) EXPECT_TRUE(exists(system + name)) << name;
    EXPECT_FALSE(exists(system + "demo.dll"));
    EXPECT_FALSE(exists("C:\\Prog\\Demo\\x.dll"));
    const std::string text = debugLog();
    for (const std::string& line : {"Killer::removeLoggedFiles: not yet removing shared file " + system + "qdcommon.dll",
                                   "Killer::removeLoggedFiles: not yet removing shared file " + system + "qd2.dll",
                                   "Killer::removeLoggedFiles: not removing the uninstall log " + system + "QenFiles.ulf"})
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line << "\n" << text;
    // The component's records are out of the log all the same.
    EXPECT_FALSE(log.hasItem(kUnstFile, "Demo", system + "qdcommon.dll"));
}

// Registry records: in Windows' keys only what the product records as its own goes, never a
// whole key; nowhere does a record take a value or key that another product's records name (in
// any spelling) or a key that holds one. The product's own keys and values still go.
TEST_F(KillerTest, RegistryRecordsTakeNothingOfWindowsOrAnotherProduct) {
    const char* const run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    const char* const arp = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    Registry reg;
    RegistryValue one;
    one.kind = RegistryValue::kText;
    one.text = "1";
    const std::vector<std::pair<std::string, std::string>> values = {
        {"SYSTEM\\CurrentControlSet\\Control\\Session Manager", "BootExecute"},
        {run, "OtherViewer"},
        {run, "DemoStat"},
        {std::string(arp) + "\\DEMO", "DisplayName"},
        {std::string(arp) + "\\OTHER", "DisplayName"},
        {"SOFTWARE\\Other Viewer", "InstallDir"},
        {"SOFTWARE\\Demo Imaging\\Other Viewer", "Path"},
        {"SOFTWARE\\Demo Imaging\\Demo Suite", "Version"},
        {"SOFTWARE\\Demo Imaging\\Demo Suite\\Tools", "Language"},
        {"SOFTWARE\\Shared Empty\\Sub", "V"},
    };
    for (const auto& [key, name] : values) {
        ASSERT_TRUE(reg.CreateKey("HKLM", key));
        ASSERT_TRUE(reg.WriteValue("HKLM", key, name, one));
    }
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.AddComponent("Demo", "Install", false);
    for (const char* key : {"HKLM,SYSTEM", "HKLM,SOFTWARE\\Microsoft", "HKLM,SOFTWARE\\Other Viewer",
                            "HKLM,SOFTWARE\\Demo Imaging", "HKLM,SOFTWARE\\Demo Imaging\\Demo Suite"})
        log.addItem(kUnstRegKey, "Demo", key);
    for (const std::string& value : std::vector<std::string>{
             std::string("HKLM,") + run + ",DemoStat", std::string("HKLM,") + run + ",OtherViewer",
             std::string("HKLM,") + arp + "\\DEMO,DisplayName", "HKLM,SOFTWARE\\Shared Empty\\Sub,V"})
        log.addItem(kUnstRegValue, "Demo", value);
    // The other product's records, in spellings of its own.
    log.SetValue("Install", "Viewer,P2", "1");
    log.SetValue("Viewer_Reg,P2", "HKEY_LOCAL_MACHINE,software\\other viewer\\", "2");
    log.SetValue("Viewer_Reg,P2", "hklm,Software\\Microsoft\\Windows\\CurrentVersion\\\\Run\\,otherviewer", "1");
    log.SetValue("Viewer_Reg,P2", "HKLM,SOFTWARE\\Demo Imaging\\Other Viewer,Path", "1");
    log.SetValue("Viewer_Reg,P2", "HKLM,SOFTWARE\\Shared Empty", "2");

    Killer(&log, "Demo", nullptr).run();
    for (const auto& [key, name] : {values[0], values[1], values[4], values[5], values[6]})
        EXPECT_TRUE(reg.ValueExists("HKLM", key, name)) << key << "," << name;
    EXPECT_FALSE(reg.ValueExists("HKLM", run, "DemoStat"));
    EXPECT_FALSE(reg.KeyExists("HKLM", std::string(arp) + "\\DEMO"));
    EXPECT_FALSE(reg.KeyExists("HKLM", "SOFTWARE\\Demo Imaging\\Demo Suite"));
    EXPECT_FALSE(reg.KeyExists("HKLM", "SOFTWARE\\Shared Empty\\Sub"));
    EXPECT_TRUE(reg.KeyExists("HKLM", "SOFTWARE\\Shared Empty"));
    const std::string text = debugLog();
    for (const std::string& line : std::vector<std::string>{
             "Killer::removeLoggedRegistry: not wiping HKLM,SYSTEM (a key of Windows')",
             "Killer::removeLoggedRegistry: not wiping HKLM,SOFTWARE\\Microsoft (a key of Windows')",
             "Killer::removeLoggedFiles: not yet removing shared reg key HKLM,SOFTWARE\\Other Viewer",
             "Killer::removeLoggedFiles: not yet removing reg key holding shared items HKLM,SOFTWARE\\Demo Imaging",
             std::string("Killer::removeLoggedFiles: not yet removing shared registry HKLM,") + run + ",OtherViewer"})
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line << "\n" << text;
}

// Start-menu records: a link goes when no other component records it and the judge lets it go;
// a group that holds another product's link stays with it; a record that names neither a link
// nor a folder of links (a program, a program's folder) takes nothing. In another product's group
// the product's own group goes, and the other product's unrecorded link stays.
TEST_F(KillerTest, StartRecordsTakeOnlyTheProductsLinks) {
    const std::string programs = SystemPath(SystemPath::kStartMenuPrograms, true).getFolder();
    const std::string desktop = SystemPath(SystemPath::kDesktop, true).getFolder();
    const std::string shared = programs + "\\Demo Imaging", own = programs + "\\Demo Suite";
    const std::string vendor = programs + "\\Vendor", ownInVendor = vendor + "\\Demo Suite";
    const std::vector<std::string> stay = {shared + "\\Other Viewer.LNK", "C:\\Prog\\Other\\viewer.exe",
                                           desktop + "\\Other.lnk", vendor + "\\Other Help.lnk"};
    const std::vector<std::string> gone = {shared + "\\Demo Tools.lnk", own + "\\Suite.lnk", own + "\\Help\\Help.url",
                                           desktop + "\\Demo.pif", ownInVendor + "\\Suite.lnk"};
    for (const auto& files : {stay, gone})
        for (const auto& file : files) tm.writeFile(file, "x");
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.AddComponent("Demo", "Install", false);
    for (const auto& link : {gone[0], gone[3], stay[1], stay[2]}) log.addItem(kUnstStartLink, "Demo", link);
    for (const std::string& folder : {shared, own, std::string("C:\\Prog\\Other"), ownInVendor})
        log.addItem(kUnstStartFolder, "Demo", folder);
    log.SetValue("Install", "Viewer,P2", "1");
    log.SetValue("Viewer_Start,P2", PathObject(stay[0]).getFolder() + "\\.\\OTHER VIEWER.lnk", "1");
    log.SetValue("Viewer_Start,P2", "\\\\?\\" + desktop + "\\other.LNK", "1");
    log.SetValue("Viewer_Start,P2", vendor, "2");

    Killer(&log, "Demo", nullptr).run();
    for (const auto& file : stay) EXPECT_TRUE(exists(file)) << file;
    for (const auto& file : gone) EXPECT_FALSE(exists(file)) << file;
    EXPECT_FALSE(exists(own));
    EXPECT_FALSE(exists(ownInVendor));
    const std::string text = debugLog();
    for (const std::string& line : std::vector<std::string>{
             "Killer::removeLoggedShortcuts: not removing C:\\Prog\\Other\\viewer.exe (neither a link nor a folder of "
             "links)",
             "Killer::removeLoggedShortcuts: not removing C:\\Prog\\Other (neither a link nor a folder of links)",
             "Killer::removeLoggedShortcuts: not yet removing link folder holding shared items " + shared,
             "Killer::removeLoggedShortcuts: not yet removing shared link " + desktop + "\\Other.lnk"})
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line << "\n" << text;
}

// Another product's record of a folder above the product's own items keeps none of them: not a
// file only the product records, nor a folder it records (a record of the drive's root neither).
TEST_F(KillerTest, AnotherProductsRecordOfAFolderAboveKeepsNothingOfTheProducts) {
    const std::vector<std::string> files = {"C:\\Prog\\Vendor\\Demo\\demo.exe", "C:\\Prog\\Vendor\\Demo\\Data\\d.dat"};
    for (const auto& file : files) tm.writeFile(file, "x");
    tm.writeFile("C:\\Prog\\Vendor\\Other\\o.dll", "x");
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.AddComponent("Demo", "Install", false);
    log.addItem(kUnstFile, "Demo", files[0]);
    log.addItem(kUnstFolder, "Demo", "C:\\Prog\\Vendor\\Demo\\Data");
    log.SetValue("Install", "Viewer,P2", "1");
    log.SetValue("Viewer_Files,P2", "C:\\Prog\\Vendor", "2");
    log.SetValue("Viewer_Files,P2", "C:\\", "2");

    Killer(&log, "Demo", nullptr).run();
    for (const auto& file : files) EXPECT_FALSE(exists(file)) << file;
    EXPECT_FALSE(exists("C:\\Prog\\Vendor\\Demo\\Data"));
    EXPECT_TRUE(exists("C:\\Prog\\Vendor\\Other\\o.dll"));
    EXPECT_EQ(debugLog().find("not yet removing"), std::string::npos) << debugLog();
}

// The walk up from a component's base folder that lies in another product's folder leaves that
// product's folders, empty ones too.
TEST_F(KillerTest, TheBaseFolderWalkLeavesAnotherProductsFolders) {
    fs::create_directories(tm.host("C:\\Prog\\Other\\Plugins\\Demo"));
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.AddComponent("Demo", "Install", false);
    log.setSpecial("Demo", "BaseDir", "C:\\Prog\\Other\\Plugins\\Demo");
    log.SetValue("Install", "Viewer,P2", "1");
    log.SetValue("Viewer_Files,P2", "C:\\Prog\\Other", "2");

    Killer(&log, "Demo", nullptr).run();
    EXPECT_TRUE(exists("C:\\Prog\\Other\\Plugins"));
    EXPECT_TRUE(exists("C:\\Prog\\Other"));
}

// Each name counts once whatever family records it, as the sorted item lists hold them, and the
// files go in those lists' order.
TEST_F(KillerTest, ItemsCountOnceAndGoInTheOrderOfTheirLists) {
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.AddComponent("Demo", "Install", false);
    log.AddComponent("Other", "Install", false);
    for (const char* file : {"C:\\P\\file10.dat", "C:\\P\\file2.dat", "C:\\P\\File1.dat"}) {
        log.addItem(kUnstFile, "Demo", file);
        log.addItem(kUnstFile, "Other", file);  // shared: each stays, with a line
    }
    log.addItem(kUnstFolder, "Demo", "C:\\P\\Sub");
    log.addItem(kUnstStartLink, "Demo", "c:\\p\\FILE2.DAT");  // the same name as a file
    log.addItem(kUnstRegValue, "Demo", "HKLM,Software\\Demo,v");
    EXPECT_EQ(Killer(&log, "Demo", nullptr).countItems(), 5);
    // A NUL hides the rest of a name from the lists' compare.
    log.addItem(kUnstFile, "Hidden", CStdString("C:\\P\\n\0a", 9));
    log.addItem(kUnstFile, "Hidden", CStdString("C:\\P\\n\0b", 9));
    EXPECT_EQ(Killer(&log, "Hidden", nullptr).countItems(), 1);


    // Whether it sorts or not, the count is that of a list holding each name once: names that
    // differ only beyond ASCII, in ASCII case within one family or across families, behind a
    // NUL, or only far behind a long shared folder.
    const std::string folder = "C:\\A Long Shared Folder Of The Product\\Sub\\";
    struct Names {
        const char* what;
        std::vector<std::pair<unsigned, CStdString>> items;
    };
    const Names cases[] = {
        {"beyond ASCII", {{kUnstFile, folder + "\xC9.dat"}, {kUnstFile, folder + "\xE9.dat"}}},
        {"ASCII case in one family", {{kUnstFile, folder + "Name.dat"}, {kUnstFolder, folder + "NAME.DAT"}, {kUnstFile, folder + "name.dat"}}},
        {"ASCII case across families", {{kUnstFile, folder + "Name.dat"}, {kUnstStartLink, folder + "nAME.dat"}, {kUnstStartFolder, folder + "x"}}},
        {"behind a NUL", {{kUnstFile, CStdString(folder + std::string("n\0a", 3))}, {kUnstFile, CStdString(folder + std::string("N\0b", 3))}, {kUnstFile, folder + "n"}}},
        {"far behind the shared folder", {{kUnstFile, folder + "file00000001.dat"}, {kUnstFile, folder + "file00000001.dab"}, {kUnstRegValue, "HKLM,Software\\Demo,v"}}},
    };
    for (const auto& c : cases) {
        UninstallLog counted(2);
        counted.SetProductKey("P1");
        counted.AddComponent("Demo", "Install", false);
        CStdStringList once(CStdStringList::kRejectDuplicates);
        for (const auto& [type, item] : c.items) {
            counted.addItem(type, "Demo", item);
            once.insert(item);
        }
        EXPECT_EQ(Killer(&counted, "Demo", nullptr).countItems(), static_cast<int>(once.size())) << c.what;
    }

    Killer(&log, "Demo", nullptr).removeLoggedFiles();
    const std::string text = debugLog();
    std::vector<std::size_t> at;
    for (const char* file : {"C:\\P\\File1.dat", "C:\\P\\file10.dat", "C:\\P\\file2.dat"})
        at.push_back(text.find(std::string("not yet removing shared file ") + file));
    EXPECT_NE(at[0], std::string::npos);
    EXPECT_TRUE(at[0] < at[1] && at[1] < at[2] && at[2] != std::string::npos) << text;
}
