/*
 * Tests the conversion of uninstall logs of earlier releases into the current UninstallLog.
 * OldUnstLog first gathers the old registry tree and Qenfiles.log, or a single .usr file;
 * convertAll then merges what was gathered into a log, and Remove deletes the sources as a
 * separate last step. Which sections and entries are renamed, moved or dropped is decided by the
 * shared oldLogTables(), which the fixture fills before each test and clears after it. One test
 * reaches the same conversion through UninstallLog::Load.
 */
#include "services/OldUnstLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/Registry.h"
#include "services/tests/UninstallLogTestSupport.h"
#include "platform/Registry.h"
#include "platform/TestMachine.h"
#include "services/UninstallLog.h"
#include "BuildPaths.h"

namespace {

using Str = CStdString;

const char* const kRegistryLog = "Software\\Quenbar\\UnstLog";

// Small tables of the shape the earlier releases used, one row of each kind.
OldLogTables fixtureTables() {
    OldLogTables t;
    t.sectionRenames = {{"Old Product Files", "Tools_FILES"}, {"Old Product", "OldTools"}};
    t.ownerPrefixes = {"Uninstaller", "Tools"};
    // The columns are old section, old entry, new section and new entry, and %s is replaced by the
    // owner: with owner P1, the entry Viewer of Install becomes Viewer,P1.
    t.entryMoves = {
        {"OldGroup", "_dir", "Viewer_Special,%s", "BaseDir"},  // install folder into settings
        {"Install", "Viewer", "Install", "Viewer,%s"},         // a root link takes the owner
        {"OldGroup", "Scan", "Tools", "Scan,%s"},              // a link into the tools group
        {"Install", "Obsolete", "", ""},                       // a component dropped
    };
    // ViewerLink's path moves to Viewer_START with the last column as its value, so it ends as
    // C:\SM\Viewer.lnk=1.
    t.startMenuEntries = {{"ViewerLink", "Viewer_START", "1"}, {"ToolsFolder", "Tools_START", "2"}};
    t.toolStartSections = {"Tools_START"};
    return t;
}

class OldUnstLogTest : public ::testing::Test {
protected:
    void SetUp() override { oldLogTables() = fixtureTables(); }
    void TearDown() override { oldLogTables().clear(); }

    // The registry log and "Qenfiles.log" of an earlier release.
    void seedOlderLog() {
        const std::string key = kRegistryLog;
        // X,P0 already has an owner and must keep it. The plain names take the other paths: Viewer
        // is given its owner, Obsolete is dropped and Shared1 is flagged as shared.
        for (const char* name : {"Viewer", "Obsolete", "Shared1", "X,P0"}) {
            plat::regPutString(plat::RegRoot::LocalMachine, key + "\\Install", name, "1");
        }
        // A zero entry is carried over as it stands but gets no Shared flag: the expected result
        // has no Zero_Special section.
        plat::regPutString(plat::RegRoot::LocalMachine, key + "\\Install", "Zero", "0");
        plat::regPutString(plat::RegRoot::LocalMachine, key + "\\Obsolete", "C:\\obsolete.dll", "1");
        plat::regPutString(plat::RegRoot::LocalMachine, key + "\\OldGroup", "_dir", "C:\\Old");
        plat::regPutString(plat::RegRoot::LocalMachine, key + "\\OldGroup", "Scan", "1");
        plat::regPutString(plat::RegRoot::LocalMachine, key + "\\Old Product Files", "C:\\t.exe", "1");
        plat::regPutDword(plat::RegRoot::LocalMachine, key + "\\Old Product Files", "Count", 5);
        plat::regPutString(plat::RegRoot::LocalMachine, key + "\\Old Product Files", " ", "blank name");
        plat::regPutString(plat::RegRoot::LocalMachine, key + "\\Old Product Files", " C:\\u.exe ", "1");
        plat::regPutString(plat::RegRoot::LocalMachine, key + "\\Old Product Files", "C:\\long.txt",
                           std::string(1100, 'x'));  // too big for the reader: ends this key
        plat::regPutString(plat::RegRoot::LocalMachine, key + "\\Old Product Files", "C:\\after.txt", "1");
        // Makes Child a part of Shared1, so the shared flag has to pass down from Shared1 to
        // Child_Special.
        plat::regPutString(plat::RegRoot::LocalMachine, key + "\\Shared1", "Child", "1");
        // In [StartMenu], quenbar becomes BaseGroup, Other is in no table and goes to
        // Uninstaller_Start, and the entry without a value is dropped. In [DriverList_Special] the
        // value picks the section: Drv B=Acme ends in DriverList_Special,Acme_HostCD, while
        // Generic turns into OEM.
        tm.writeFile(systemFilePath("Qenfiles.log"),
                     "[StartMenu]\r\nViewerLink=C:\\SM\\Viewer.lnk\r\nToolsFolder=C:\\SM\\Tools\r\n"
                     "quenbar=C:\\SM\\Quenbar\r\nOther=C:\\SM\\Other.lnk\r\nEmpty=\r\n"
                     "[Scheduler_DIR]\r\nscheduler_type=weekly\r\n_dir=C:\\Sched\r\nschedulerscheduletaskname=\r\n"
                     "[Tools_START]\r\nC:\\SM\\Tools\\t.lnk=1\r\nC:\\SM\\Tools=2\r\n"
                     "[DriverList_Special]\r\nDrv A=Generic\r\nDrv B=Acme\r\n"
                     "[Old Product]\r\nk=v\r\n");
    }

    // Declared before capture, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    plat::TestMachine tm{"xp"};
    DebugLogCatcher capture{tm};
};

}  // namespace

TEST_F(OldUnstLogTest, TablesComeFromTheirFile) {
    // Columns are split at | and trimmed, and comment and blank lines are skipped, so the tables
    // hold nothing but data rows.
    tm.writeFile("C:\\t\\tables.ini",
                 "; comment\r\n[SectionRenames]\r\nOld A | New_FILES\r\n\r\n[OwnerPrefixes]\r\nTools\r\n"
                 "[EntryMoves]\r\nInstall|Viewer|Install|Viewer,%s\r\nInstall|Gone\r\n"
                 "[StartMenuEntries]\r\nLink|Viewer_START|1\r\n[ToolStartSections]\r\nTools_START\r\n");
    OldLogTables t;
    ASSERT_TRUE(t.Read("C:\\t\\tables.ini"));
    ASSERT_EQ(t.sectionRenames.size(), 1u);
    EXPECT_EQ(t.sectionRenames[0].oldName, "Old A");
    EXPECT_EQ(t.sectionRenames[0].newName, "New_FILES");
    EXPECT_EQ(t.ownerPrefixes, std::vector<Str>{"Tools"});
    ASSERT_EQ(t.entryMoves.size(), 2u);
    EXPECT_EQ(t.entryMoves[0].newEntry, "Viewer,%s");
    EXPECT_EQ(t.entryMoves[1].newSection, "");  // missing columns are empty: a drop
    ASSERT_EQ(t.startMenuEntries.size(), 1u);
    EXPECT_EQ(t.startMenuEntries[0].kind, "1");
    EXPECT_EQ(t.toolStartSections, std::vector<Str>{"Tools_START"});

    // A failed read also empties the tables of the read before, so no stale rules are left to
    // apply.
    EXPECT_FALSE(t.Read("C:\\t\\missing.ini"));
    EXPECT_TRUE(t.ownerPrefixes.empty());

    // The shipped file: every table empty but the two prefixes every release used.
    std::ifstream shipped(std::filesystem::path(SERVICES_DATA_DIR) / "OldLogTables.ini",
                          std::ios::binary);
    // Read takes a path on the simulated machine, so the real file is copied there byte for byte.
    std::stringstream bytes;
    bytes << shipped.rdbuf();
    tm.writeFile("C:\\t\\shipped.ini", bytes.str());
    ASSERT_TRUE(t.Read("C:\\t\\shipped.ini"));
    EXPECT_TRUE(t.sectionRenames.empty() && t.entryMoves.empty() && t.startMenuEntries.empty() &&
                t.toolStartSections.empty());
    EXPECT_EQ(t.ownerPrefixes, (std::vector<Str>{"Uninstaller", "Tools"}));
}

TEST_F(OldUnstLogTest, SectionNamesAreRenamedAndTakeTheOwner) {
    // Renaming comes first and ignores case; the owner is added if the new name starts with an
    // owner prefix. Old Product becomes OldTools, which starts with none, so it gets no P1. An
    // empty owner turns the suffix off, which differs from never calling setOwner.
    struct Case {
        const char* owner;  // null: the default owner
        const char* name;
        const char* renamed;
    } cases[] = {
        {"P1", "old product FILES", "Tools_FILES,P1"},  // renamed, then the prefix asks for the owner
        {"P1", "Old Product", "OldTools"},
        {"P1", "Tools,P9", "Tools,P9"},  // already has an owner
        {"P1", "toolsX_Special", "toolsX_Special,P1"},
        {"P1", "Other", "Other"},
        {nullptr, "Uninstaller_Start", "Uninstaller_Start,No_OEM"},
        {"", "Uninstaller_Start", "Uninstaller_Start"},
    };
    for (const Case& c : cases) {
        OldUnstLog old;
        if (c.owner) old.setOwner(c.owner);
        Str name = c.name;
        old.renameSection(name);
        EXPECT_EQ(name, c.renamed) << c.name;
    }
}

TEST_F(OldUnstLogTest, RegistryLogAndFileAreConvertedIntoTheCurrentLog) {
    seedOlderLog();
    UninstallLog log(2);
    log.SetProductKey("P1");
    log.SetValue("Install", "Existing,P1", "1");
    log.SetValue("Tools_FILES,P1", "C:\\t.exe", "9");  // the current log's value wins

    OldUnstLog old;
    old.setOwner("P1");
    old.loadAll();
    old.convertAll(log);
    // OldGroup stays as an empty section because both its entries moved away, while Obsolete loses
    // its section along with its Install entry. Tools_START keeps the link but not the folder
    // C:\SM\Tools. Of the components set to 1, those without an owner (Shared1, Child and Tools)
    // are flagged as shared; Viewer,P1 and X,P0 are not.
    EXPECT_EQ(dumpIni(log),
              "[Install] Existing,P1=1 Zero=0 X,P0=1 Viewer,P1=1 Tools=1 Shared1=1\n"
              "[Tools_FILES,P1] C:\\t.exe=9 C:\\u.exe=1\n"
              "[OldGroup]\n"
              "[Shared1] Child=1\n"
              "[Tools_START,P1] C:\\SM\\Tools\\t.lnk=1\n"
              "[DriverList_Special,OEM_HostCD] Drv A=1\n"
              "[DriverList_Special,Acme_HostCD] Drv B=1\n"
              "[OldTools] k=v\n"
              "[Viewer_Special,P1] BaseDir=C:\\Old\n"
              "[Tools,P1] Scan,P1=1\n"
              "[Shared1_Special] Shared=1 InstalledBy=P1\n"
              "[Child_Special] Shared=1 InstalledBy=P1\n"
              "[Tools_Special,P1] Shared=1 InstalledBy=P1\n"
              "[Viewer_START] C:\\SM\\Viewer.lnk=1\n"
              "[Uninstaller_Special,P1] BaseGroup=C:\\SM\\Quenbar\n"
              "[Uninstaller_Start,P1] Other=C:\\SM\\Other.lnk\n"
              "[Scheduler_Special] SchedulerType=weekly BaseDir=C:\\Sched\n");

    // The sources are untouched until Remove.
    Registry registry;
    EXPECT_TRUE(registry.KeyExists("HKLM", kRegistryLog));
    EXPECT_TRUE(std::filesystem::exists(tm.host(systemFilePath("Qenfiles.log"))));
    old.Remove();
    EXPECT_FALSE(registry.KeyExists("HKLM", kRegistryLog));
    EXPECT_FALSE(std::filesystem::exists(tm.host(systemFilePath("Qenfiles.log"))));
}

TEST_F(OldUnstLogTest, LoadConvertsTheOlderFormatsAndFinishingRemovesThem) {
    seedOlderLog();
    tm.writeFile(systemFilePath("QenFiles.ulf"), "[Install]\r\nA,P1=1\r\n");
    tm.writeFile(systemFilePath("QenFiles.usr"), "[Install]\r\nFromUsr=1\r\n[StartMenu]\r\nLeft=C:\\SM\\Left.lnk\r\n");
    UninstallLog log(2);
    log.SetProductKey("P1");

    // Every load converts the .usr file; only the older log is optional.
    ASSERT_TRUE(log.Load(false, false));
    // A,P1 has an owner and so gets no Shared flag, unlike FromUsr. Left is in no table row and
    // goes to Uninstaller_Start.
    EXPECT_EQ(dumpIni(log),
              "[Install] A,P1=1 FromUsr=1\n"
              "[FromUsr_Special] Shared=1 InstalledBy=P1\n"
              "[Uninstaller_Start,P1] Left=C:\\SM\\Left.lnk\n");

    // The first argument brings in the older registry and file log. The second, still false here,
    // is what finishes the conversion, so the sources stay.
    ASSERT_TRUE(log.Load(true, false));
    EXPECT_TRUE(log.hasItem(kUnstComponent, "Install", "Viewer,P1"));
    EXPECT_TRUE(std::filesystem::exists(tm.host(systemFilePath("QenFiles.usr"))));

    ASSERT_TRUE(log.Load(true, true));
    Registry registry;
    EXPECT_FALSE(registry.KeyExists("HKLM", kRegistryLog));
    EXPECT_FALSE(std::filesystem::exists(tm.host(systemFilePath("Qenfiles.log"))));
    EXPECT_FALSE(std::filesystem::exists(tm.host(systemFilePath("QenFiles.usr"))));
    // A second log object shows that finishing also saved the result and did not just hold it in
    // memory.
    UninstallLog saved(0);
    EXPECT_EQ(dumpIni(saved), dumpIni(log));
    EXPECT_TRUE(saved.hasItem(kUnstComponent, "Install", "FromUsr"));
    EXPECT_TRUE(saved.hasItem(kUnstComponent, "Install", "Viewer,P1"));
}

TEST_F(OldUnstLogTest, ACycleInTheOldTreeEndsWithALogLine) {
    // Install leads to A, A to B and B back to A. The walk must end on meeting A again, or it
    // would go round for ever, and both components must still get their flag.
    tm.writeFile("C:\\t\\old.usr", "[Install]\r\nA=1\r\n[A]\r\nB=1\r\n[B]\r\nA=1\r\n");
    OldUnstLog old(PathObject("C:\\t\\old.usr"));
    old.setOwner("P1");
    old.loadFile();
    EXPECT_EQ(old.GetValue("A_Special", "Shared"), "1");
    EXPECT_EQ(old.GetValue("B_Special", "Shared"), "1");
    EXPECT_TRUE(capture.has("OldUnstLog::flagSharedTree: component links form a cycle at A"));
}
