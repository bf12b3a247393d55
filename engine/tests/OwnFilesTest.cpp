// Whose files in a kept folder a removal may take, by the log a run judges by: the engine
// library's removal names its own log and component, a component set runs under the
// process-wide log's current component, the wizard's single actions have no component and
// take any component of the product's, and a process-wide log never loaded is the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CustomFactory.h"
#include "engine/OwnFiles.h"
#include "engine/tests/ComponentTestSupport.h"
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
    const std::vector<std::string> mayGo = {"C:\\Prog\\Demo\\demo.exe",
                                            "C:\\Prog\\Demo\\cache.tmp",
                                            "C:\\Prog\\Viewer\\readme.txt",
                                            "C:\\Prog\\Mine\\x.tmp",
                                            "C:\\WINDOWS\\system32\\wbem\\demo.mof"};
    const std::vector<std::string> stay = {"C:\\Prog\\Demo\\viewer.dll",
                                           "C:\\Prog\\Viewer\\viewer.exe",
                                           "C:\\Prog\\Shared\\s.dll",
                                           "C:\\WINDOWS\\system32\\wbem\\wmic.exe",
                                           "C:\\WINDOWS\\system32\\drivers\\etc\\hosts",
                                           "C:\\WINDOWS\\Media\\ding.wav",
                                           "C:\\Prog\\Plugins\\Sub\\p.dll"};
    for (const auto& files : {mayGo, stay})
        for (const auto& file : files) tm().writeFile(file, "x");
    OwnFiles own(log, "");
    for (const auto& file : mayGo) EXPECT_EQ(own.judge(file), OwnFiles::kMayGo) << file;
    for (const auto& file : stay) EXPECT_EQ(own.judge(file), OwnFiles::kNotOwn) << file;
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
    for (const auto& file : stay) EXPECT_TRUE(exists(file)) << file;
    for (const auto& file : {mayGo[0], mayGo[1], mayGo[4]}) EXPECT_FALSE(exists(file)) << file;
}
