// Whose files in a kept folder a removal may take, by the log a run judges by: the engine
// library's removal names its own log and component, a component set runs under the
// process-wide log's current component, the wizard's single actions have no component and
// take any component of the product's, and a process-wide log never loaded is the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/CustomFactory.h"
#include "engine/Killer.h"
#include "engine/OwnFiles.h"
#include "engine/tests/ComponentTestSupport.h"
#include "foundation/Registry.h"
#include "platform/FileState.h"
#include "platform/Paths.h"

namespace {

const std::string kSystem = "C:\\WINDOWS\\system32\\";

// Product P1's components Demo and Tools, the shared component Fonts that P1 alone installed
// and Both that P2 installed too, P2's Viewer, and sections no linked component of P1 owns.
const char* const kLog =
    "[Install]\r\nDemo,P1=1\r\nTools,P1=1\r\nViewer,P2=1\r\nFonts=1\r\nBoth=1\r\n\r\n"
    "[Fonts_Special]\r\nShared=1\r\nInstalledBy=P1\r\n\r\n[Both_Special]\r\nShared=1\r\nInstalledBy=P1,P2\r\n\r\n"
    "[Demo_Files,P1]\r\nC:\\WINDOWS\\system32\\demo.dll=1\r\nc:\\windows\\SYSTEM32\\.\\Twice.dll=1\r\n\r\n"
    "[Tools_Files,P1]\r\nC:\\WINDOWS\\system32\\tools.dll=1\r\nC:\\WINDOWS\\system32\\twice.dll.=1\r\n\r\n"
    "[Viewer_Files,P2]\r\nC:\\WINDOWS\\system32\\viewer.dll=1\r\n\r\n"
    "[Fonts_Files]\r\nC:\\WINDOWS\\system32\\fonts.dll=1\r\n\r\n"
    "[Both_Files]\r\nC:\\WINDOWS\\system32\\both.dll=1\r\n\r\n"
    "[_Files,P1]\r\nC:\\WINDOWS\\system32\\nameless.dll=1\r\n\r\n"
    "[_Files]\r\nC:\\WINDOWS\\system32\\unowned.dll=1\r\n\r\n"
    "[Lost_Files,P1]\r\nC:\\WINDOWS\\system32\\lost.dll=1\r\n\r\n"
    "[Demo_Files,P2]\r\nC:\\WINDOWS\\system32\\p2demo.dll=1\r\n\r\n";

const std::vector<std::string> kNames = {"demo.dll", "twice.dll",    "tools.dll",   "viewer.dll", "fonts.dll",
                                         "both.dll", "nameless.dll", "unowned.dll", "lost.dll",   "p2demo.dll"};

}  // namespace

class OwnFilesTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        for (const auto& name : kNames) tm().writeFile(kSystem + name, "x");
        tm().writeFile(UninstallLog::getFilePath(), kLog);
        getUninstallLog().Load(false, false);
    }
    // The names whose files may go, as judged now.
    std::vector<std::string> mayGo(OwnFiles& own) {
        std::vector<std::string> names;
        for (const auto& name : kNames)
            if (own.mayDelete(kSystem + name)) names.push_back(name);
        return names;
    }
};

TEST_F(OwnFilesTest, TheComponentOrTheProductsComponentsByTheLogTheRunJudgesBy) {
    const std::vector<std::string> demoOnly = {"demo.dll"};
    const std::vector<std::string> product = {"demo.dll", "tools.dll", "fonts.dll"};

    // A component set run: the process-wide log's current component.
    getUninstallLog().setCurrentComponent("Demo");
    OwnFiles set;
    EXPECT_EQ(mayGo(set), demoOnly);

    // The wizard's single actions: no component, any of the product's.
    getUninstallLog().setCurrentComponent("");
    OwnFiles wizard;
    EXPECT_EQ(mayGo(wizard), product);

    // The engine library's removal: its own log and component, whatever the process-wide log holds.
    UninstallLog run(2);
    run.SetProductKey("P1");
    run.Load(false, false);
    getUninstallLog().Clear();
    {
        const OwnFiles::Scope scope(run, "Tools");
        OwnFiles library;
        EXPECT_EQ(mayGo(library), std::vector<std::string>{"tools.dll"});
    }

    // A process-wide log that was never loaded: the file, for the product of the product file.
    getUninstallLog().SetProductKey("");
    OwnFiles unloaded;
    EXPECT_EQ(mayGo(unloaded), product);

    // A log without a product knows of no product's files; outside kept folders everything but
    // the log may go.
    UninstallLog ownerless(2);
    ownerless.Load(false, false);
    OwnFiles nobody(ownerless, "");
    EXPECT_TRUE(mayGo(nobody).empty());
    tm().writeFile("C:\\Prog\\Demo\\any.dll", "x");
    EXPECT_EQ(nobody.judge("C:\\Prog\\Demo\\any.dll"), OwnFiles::kMayGo);
    EXPECT_EQ(nobody.judge(kSystem + "qenfiles.ulf. "), OwnFiles::kTheLog);
}

// The removal of a component's records takes the files of a kept folder that are its own: not
// those of a shared component another product installed too, nor of one the log does not list
// as installed.
TEST_F(OwnFilesTest, TheRemovalOfAComponentTakesOnlyItsOwnFilesOfAKeptFolder) {
    for (const char* component : {"Demo", "Fonts", "Both", "Lost"})
        Killer(&getUninstallLog(), component, nullptr).run();
    for (const auto& name : kNames)
        EXPECT_NE(exists(kSystem + name), name == "demo.dll" || name == "fonts.dll") << name;
}

// The wizard's "RunUnInstallAction" of a file line: no component runs, the product's own go.
TEST_F(OwnFilesTest, AWizardsWildcardTakesOnlyTheProductsOwnFiles) {
    getUninstallLog().setCurrentComponent("");
    EXPECT_TRUE(performAction("File", Fields{"DELETEWITHWILDCARD", kSystem + "*.dll"}));
    for (const auto& name : kNames) {
        const bool own = name == "demo.dll" || name == "tools.dll" || name == "fonts.dll";
        EXPECT_NE(exists(kSystem + name), own) << name;
    }
    EXPECT_TRUE(exists(UninstallLog::getFilePath()));
}

// Outside the kept folders every file may go but one another product's records name, in any
// spelling; a wipe takes no folder they name or that holds what they name. A folder they name
// keeps what lies in it. Below the Windows folder every folder is kept, named in a list or not.
TEST_F(OwnFilesTest, AnotherProductsFilesAndFoldersStayWhereverTheyLieHoweverSpelt) {
    ASSERT_TRUE(plat::addDrive('S', tm().host("C:\\Prog\\Shared").string(), "fixed"));
    tm().writeFile(UninstallLog::getFilePath(),
                   "[Install]\r\nDemo,P1=1\r\nViewer,P2=1\r\n\r\n"
                   "[Demo_Files,P1]\r\nC:\\Prog\\Demo\\demo.exe=1\r\nC:\\Prog\\Demo=2\r\nC:\\Prog\\Shared\\s.dll=1\r\n"
                   "C:\\WINDOWS\\system32\\wbem\\demo.mof=1\r\nC:\\WINDOWS\\system32\\wbem=2\r\n\r\n"
                   "[Viewer_Files,P2]\r\nc:/prog/viewer/./VIEWER.EXE.=1\r\n\\\\?\\C:\\Prog\\Plugins=2\r\n"
                   "C:\\Prog\\Demo\\viewer.dll=1\r\nS:\\S.DLL=1\r\n\r\n");
    UninstallLog log(2);
    log.SetProductKey("P1");
    ASSERT_TRUE(log.Load(false, false));
    const std::vector<std::string> mayGo = {"C:\\Prog\\Demo\\demo.exe", "C:\\Prog\\Demo\\cache.tmp",
                                            "C:\\Prog\\Viewer\\readme.txt", "C:\\Prog\\Mine\\x.tmp",
                                            "C:\\WINDOWS\\system32\\wbem\\demo.mof"};
    // Another product's files, and Windows' in Windows' folders.
    const std::vector<std::pair<std::string, OwnFiles::Verdict>> stay = {
        {"C:\\Prog\\Demo\\viewer.dll", OwnFiles::kNotOwn},
        {"C:\\Prog\\Viewer\\viewer.exe", OwnFiles::kNotOwn},
        {"C:\\Prog\\Shared\\s.dll", OwnFiles::kNotOwn},
        {"C:\\WINDOWS\\system32\\wbem\\wmic.exe", OwnFiles::kInKeptFolder},
        {"C:\\WINDOWS\\system32\\drivers\\etc\\hosts", OwnFiles::kInKeptFolder},
        {"C:\\WINDOWS\\Media\\ding.wav", OwnFiles::kInKeptFolder},
        {"C:\\Prog\\Plugins\\Sub\\p.dll", OwnFiles::kNotOwn}};
    for (const auto& file : mayGo) tm().writeFile(file, "x");
    for (const auto& [file, verdict] : stay) tm().writeFile(file, "x");
    OwnFiles own(log, "");
    for (const auto& file : mayGo) EXPECT_EQ(own.judge(file), OwnFiles::kMayGo) << file;
    for (const auto& [file, verdict] : stay) EXPECT_EQ(own.judge(file), verdict) << file;
    for (const char* folder :
         {"C:\\Prog\\Demo", "C:\\Prog\\Viewer", "C:\\Prog\\Plugins", "C:\\Prog\\Shared", "C:\\Prog\\Plugins\\Sub"})
        EXPECT_EQ(own.judgeFolder(folder), OwnFiles::kNotOwn) << folder;
    EXPECT_EQ(own.judgeFolder("C:\\Prog\\Mine"), OwnFiles::kMayGo);
    EXPECT_EQ(own.judgeFolder("C:\\WINDOWS\\system32"), OwnFiles::kTheLog);

    // The wizard's single action of a file line, with the product's log loaded.
    getUninstallLog().SetProductKey("P1");
    ASSERT_TRUE(getUninstallLog().Load(false, false));
    getUninstallLog().setCurrentComponent("");
    for (const char* mask :
         {"C:\\Prog\\Viewer\\*.*", "C:\\Prog\\Plugins\\Sub\\*", "C:\\Prog\\Demo\\*.*", "C:\\Prog\\Shared\\*.dll",
          "C:\\WINDOWS\\system32\\wbem\\*", "C:\\WINDOWS\\system32\\drivers\\etc\\*", "C:\\WINDOWS\\Media\\*.wav"})
        EXPECT_TRUE(performAction("File", Fields{"DELETEWITHWILDCARD", mask})) << mask;
    for (const auto& [file, verdict] : stay) EXPECT_TRUE(exists(file)) << file;
    for (const auto& file : {mayGo[0], mayGo[1], mayGo[4]}) EXPECT_FALSE(exists(file)) << file;
}

// Another product's record of a folder or key keeps everything that lies in it, recorded or not,
// from every line that deletes and from the removal of the product's records; only what the
// product's own records name there goes (its plug-in, its value). Each case starts afresh.
class OthersFolderTest : public ComponentTest {
protected:
    struct Value {
        const char* root;
        const char* key;
        const char* name;
    };
    // The other product's values (its default value among them) and its recorded variable.
    static constexpr Value kOthersValues[] = {{"HKLM", "SOFTWARE\\Other", "Path"},
                                              {"HKLM", "SOFTWARE\\Other", ""},
                                              {"HKLM", "SOFTWARE\\Other\\Settings", "V"},
                                              {"HKCU", "Environment", "OTHER_HOME"}};
    static constexpr const char* kOther = "C:\\Prog\\Other";

    void seed() {
        for (const char* file : {"\\viewer.exe", "\\viewer.ini", "\\Data\\album.db",
                                 "\\Plugins\\OtherPlugin\\plugin.dll", "\\Plugins\\Suite\\suite.dll"})
            tm().writeFile(std::string(kOther) + file, "x");
        std::filesystem::create_directories(tm().host(std::string(kOther) + "\\Data\\Empty"));
        Registry registry;
        RegistryValue one;
        one.kind = RegistryValue::kText;
        one.text = "1";
        for (const Value& v : kOthersValues) {
            ASSERT_TRUE(registry.CreateKey(v.root, v.key));
            ASSERT_TRUE(registry.WriteValue(v.root, v.key, v.name, one));
        }
        ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Other\\Settings\\Empty"));
        ASSERT_TRUE(registry.CreateKey("HKLM", "SOFTWARE\\Other\\Suite"));
        ASSERT_TRUE(registry.WriteValue("HKLM", "SOFTWARE\\Other\\Suite", "Mode", one));
        // The other product's records in spellings of its own; the product's plug-in and value.
        tm().writeFile(
            UninstallLog::getFilePath(),
            "[Install]\r\nDemo,P1=1\r\nViewer,P2=1\r\n\r\n"
            "[Demo_Files,P1]\r\nC:\\Prog\\Other\\Plugins\\Suite\\suite.dll=1\r\n\r\n"
            "[Demo_Reg,P1]\r\nHKLM,SOFTWARE\\Other\\Suite,Mode=1\r\n\r\n"
            "[Viewer_Files,P2]\r\nc:\\prog\\other\\=2\r\nC:\\Prog\\Other\\viewer.exe=1\r\n"
            "C:/Prog/Other/Plugins/./OtherPlugin=2\r\n\r\n"
            "[Viewer_Reg,P2]\r\nHKEY_LOCAL_MACHINE,software\\\\other\\=2\r\nHKCU,Environment,OTHER_HOME=1\r\n");
        ASSERT_TRUE(getUninstallLog().Load(false, false));
        getUninstallLog().setCurrentComponent("Demo");
    }
};

TEST_F(OthersFolderTest, WhatLiesInAnotherProductsFolderOrKeyStaysButTheProductsOwn) {
    const std::string other = kOther;
    const std::vector<std::string> othersFiles = {other + "\\viewer.exe", other + "\\viewer.ini",
                                                  other + "\\Data\\album.db", other + "\\Data\\Empty",
                                                  other + "\\Plugins\\OtherPlugin\\plugin.dll"};
    const std::string plugin = other + "\\Plugins\\Suite\\suite.dll";
    const struct Case {
        const char* name;
        std::string lines;
        std::vector<std::string> deleteDirs;  // the script's DeleteDir
        bool removal;                         // the removal of the product's records
        bool pluginGoes, valueGoes;           // the product's own plug-in and value
    } cases[] = {
        {"masks",
         "File, DELETEWITHWILDCARD, " + other + "\\*.*\r\nFile, DELETEWITHWILDCARD, " + other +
             "\\Plugins\\OtherPlugin\\*.*\r\nFile, DELETEWITHWILDCARD, " + other + "\\Plugins\\Suite\\*\r\n",
         {},
         false,
         true,
         false},
        {"DELETE lines of files and an empty folder",
         "File, DELETE, " + other + "\\viewer.ini\r\nFile, DELETE, " + other + "\\Data\\Empty\\\r\nFile, DELETE, " +
             other + "\\PLUGINS\\OtherPlugin\\plugin.dll\r\n",
         {},
         false,
         false,
         false},
        {"DELETEDIR lines",
         "File, DELETEDIR, " + other + "\\Data\\\r\nFile, DELETEDIR, " + other + "\\Plugins\\\r\nFile, DELETEDIR, " +
             other + "\\\r\n",
         {},
         false,
         true,
         false},
        {"the script's DeleteDir",
         "",
         {other + "\\Data", other + "\\Data\\Empty", other + "\\Plugins"},
         false,
         true,
         false},
        {"registry lines",
         "RegistryEntry, DELETE, HKLM, SOFTWARE\\Other, Path\r\nRegistryEntry, DELETE, HKLM, SOFTWARE\\Other,\r\n"
         "RegistryEntry, DELETE, HKLM, SOFTWARE\\Other\\Settings, V\r\n"
         "RegistryEntry, DELETE, HKLM, SOFTWARE\\Other\\Settings, Missing\r\n"
         "RegistryEntry, WIPEOUT, HKLM, SOFTWARE\\Other\\Settings\r\n"
         "RegistryEntry, WIPEOUT, HKLM, software\\other\\\\settings\\empty\\\r\n"
         "EnvVariable, CLEAR, OTHER_HOME, , CurrentUser\r\n",
         {},
         false,
         false,
         false},
        {"the product's own lines there",
         "File, DELETE, " + plugin + "\r\nRegistryEntry, DELETE, HKLM, SOFTWARE\\Other\\Suite, Mode\r\n",
         {},
         false,
         true,
         true},
        {"the removal of the product's records", "", {}, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        seed();
        if (!c.lines.empty()) {
            cifFile_ = cif("[Demo_Uninstall]\r\n" + c.lines);
            ActionSet set;
            ASSERT_TRUE(CustomFactory().getActionList(set, "Demo", "_Uninstall", *cifFile_, true)) << debugLog();
            set.Thaw("Demo", false);
        }
        for (const auto& folder : c.deleteDirs) OwnFiles().wipe(folder, "ScriptControl::RunScript:DeleteDir");
        if (c.removal) Killer(&getUninstallLog(), "Demo", nullptr).run();

        for (const auto& file : othersFiles) EXPECT_TRUE(exists(file)) << file;
        Registry registry;
        for (const Value& v : kOthersValues)
            EXPECT_TRUE(registry.ValueExists(v.root, v.key, v.name)) << v.key << "," << v.name;
        EXPECT_TRUE(registry.KeyExists("HKLM", "SOFTWARE\\Other\\Settings\\Empty"));
        EXPECT_NE(exists(plugin), c.pluginGoes);
        // The key the product's value lay in goes with it; the keys above it are the other product's.
        EXPECT_NE(registry.KeyExists("HKLM", "SOFTWARE\\Other\\Suite"), c.valueGoes);
    }
}

// A DELETE refused names the rule that keeps its path. A name right under a drive is judged as a
// file of the root, which goes only when the product's log records it (so is a folder given
// without its closing separator); given as a folder, or deeper, nothing keeps it. Another
// product's record and Windows' folders each give their own words.
TEST_F(OwnFilesTest, ARefusedDeleteNamesTheRuleThatKeepsItsPath) {
    const std::string root = " (it lies in a drive or share root and is not recorded as this product's own)";
    const struct {
        const char* source;
        std::string refusal;  // the words of the line; empty: no refusal
    } cases[] = {
        {"C:\\Acme Data", root},
        {"c:\\ACME DATA", root},
        {"C:/Acme Data", root},
        {"C:\\acme.txt", root},
        {"C:\\Acme Data\\", ""},
        {"C:/Acme Data/", ""},
        {"C:\\Acme Data\\Sub", ""},
        {"C:\\demo.ini", ""},
        {"C:\\Other Data", " (another product's records name it or what it holds)"},
        {"C:\\WINDOWS\\system32\\cmd.exe",
         " (it lies in a folder Windows, other products or the users need and is not recorded as this product's "
         "own)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        TearDown();
        SetUp();
        for (const char* folder : {"C:\\Acme Data\\Sub", "C:\\Other Data"})
            std::filesystem::create_directories(tm().host(folder));
        for (const char* file : {"C:\\acme.txt", "C:\\demo.ini"}) tm().writeFile(file, "x");
        UninstallLog& log = getUninstallLog();
        log.addItem(kUnstFile, "Demo", "C:\\demo.ini");
        log.SetValue("Install", "Viewer,P2", "1");
        log.SetValue("Viewer_Files,P2", "C:\\Other Data", "2");
        log.setCurrentComponent("");

        const bool done = performAction("File", Fields{"DELETE", c.source});
        if (c.refusal.empty()) {
            EXPECT_FALSE(logged("refusing")) << debugLog();
        } else {
            EXPECT_FALSE(done);
            EXPECT_TRUE(
                logged("FileAction::deleteFile: refusing to delete " + std::string(c.source) + c.refusal + "\r\n"))
                << debugLog();
            EXPECT_TRUE(exists(c.source));
            EXPECT_TRUE(plat::pendingMoves().empty());
        }
    }
}
