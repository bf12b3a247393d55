/*
 * Checks ScriptControl as the host of a script file: which file Initialize loads, which language
 * its version selects, and where a section goes when a window event asks for it. In the older
 * language a section is parsed into a block whose command lines wait in a queue until one run
 * executes them in order. In the newer one its raw lines go straight to the ScriptDriver, and the
 * queue stays empty. RecordingExtension and RecordingDriver stand at the two ends and show which
 * way a section went.
 */
#include <gtest/gtest.h>

#include "gui/PageScript.h"
#include "script/tests/ScriptTestSupport.h"

namespace {

using scripttest::RecordingExtension;
using scripttest::ScriptTest;
using Lines = std::vector<std::string>;

// Keeps one entry per Parse call, so a test sees both the order of the sections and where one ends
// and the next begins. The lines are copied and can be compared after the call.
class RecordingDriver : public ScriptDriver {
public:
    bool Initialize(VariableMap&) override {
        ++initialized;
        return true;
    }
    void Parse(const std::vector<CStdString>& lines) override { handed.push_back({lines.begin(), lines.end()}); }
    int initialized = 0;
    std::vector<Lines> handed;
};

class ScriptHostTest : public ScriptTest {
protected:
    RecordingExtension extension_;
};

// The number is the part before the dot: 2.5 gives 2 and 0.9 gives 0. A value without a dot, such
// as plain 1, gives 0, as do text that is no number and a missing entry. Quotes and a leading
// blank do not disturb it. The driver is initialised once for a version above 0 and otherwise left
// alone.
TEST_F(ScriptHostTest, TheVersionChoosesTheLanguage) {
    struct Case {
        const char* versionSection;
        int version;
    } cases[] = {
        {"[ScriptVersion]\r\nVersion=1.0\r\n", 1},
        {"[ScriptVersion]\r\nVersion=1\r\n", 0},
        {"[ScriptVersion]\r\nVersion=2.5\r\n", 2},
        {"[ScriptVersion]\r\nVersion=0.9\r\n", 0},
        {"[ScriptVersion]\r\nVersion=abc.1\r\n", 0},
        {"[ScriptVersion]\r\nVersion = \" 3.0\"\r\n", 3},
        {"[ScriptVersion]\r\nOther=1.0\r\n", 0},
        {"[Main.Load]\r\nA(1)\r\n", 0},
    };
    for (const auto& c : cases) {
        RecordingDriver driver;
        machine_.writeFile(std::string(scripttest::kConfig) + "\\uninstall.cgf", c.versionSection);
        ASSERT_TRUE(ScriptControl::Initialize(nullptr, &extension_, "uninstall.cgf", &driver, variables_));
        EXPECT_EQ(ScriptControl::scriptVersion(), c.version) << c.versionSection;
        EXPECT_EQ(driver.initialized, c.version > 0 ? 1 : 0) << c.versionSection;
        // The host goes on using the driver after Initialize, so it is reset before this
        // iteration's driver is destroyed.
        ScriptControl::ResetForTests();
    }
}

TEST_F(ScriptHostTest, WhereTheScriptFileIsLooked) {
    // The config folder is found in any letter case.
    machine_.writeFile("C:\\Program Files\\Acme\\CONFIG\\main.cgf", "[Main.Load]\r\nFromMain()\r\n");
    machine_.writeFile("C:\\Program Files\\Other\\x.cgf", "[Main.Load]\r\nFromOther()\r\n");
    // An empty name means main.cgf in the config folder beside the program's own folder.
    EXPECT_TRUE(ScriptControl::Initialize(nullptr, &extension_, "", nullptr, variables_));
    EXPECT_EQ(queued("Main.Load"), Lines{"FromMain"});
    // A full path is taken as it stands; a bare name, as in the next call, is looked up in the
    // config folder.
    EXPECT_TRUE(ScriptControl::Initialize(nullptr, &extension_, "C:\\Program Files\\Other\\x.cgf", nullptr,
                                          variables_));
    EXPECT_EQ(queued("Main.Load"), Lines{"FromOther"});

    EXPECT_FALSE(ScriptControl::Initialize(nullptr, &extension_, "missing.cgf", nullptr, variables_));
    EXPECT_EQ(logLines().back(),
              "ScriptControl::Initialize: Script file does not exist:C:\\Program Files\\Acme\\config\\missing.cgf");
    // The store of the earlier file stays; a script that failed to load leaves the host usable.
    EXPECT_EQ(&ScriptControl::pageScript(), getPageScript());
}

// The window and event names are joined to a section name that is found in any letter case, so
// "PAGE" reaches [page.EnableControls]. A runner returns whether it found a section to queue.
// Close falls back to Main.Close, but Load has no such fallback, so "Other" gives false.
TEST_F(ScriptHostTest, RunnersQueueSectionsThatOneRunExecutesInOrder) {
    ASSERT_TRUE(loadScript("[Page.Load]\r\nLoad(1)\r\n"
                           "[page.EnableControls]\r\nEnable(1)\r\n"
                           "[Page.Next.ButtonClick]\r\nClick(1)\r\n"
                           "[Page.Init]\r\nInit(1)\r\n"
                           "[Page.Close]\r\nClose(1)\r\n"
                           "[Main.Close]\r\nMainClose(1)\r\n"
                           "[Broken]\r\n",
                           &extension_));
    PageScript* page = getPageScript();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->runWindowLoad("Page"));
    EXPECT_TRUE(page->runEnableControls("PAGE"));
    EXPECT_TRUE(page->runControlEvent("Page", "Next", "ButtonClick"));
    EXPECT_TRUE(page->runWindowInit("Page"));
    EXPECT_TRUE(page->runWindowClose("Page"));
    EXPECT_TRUE(page->runWindowClose("Other"));  // falls back to Main.Close
    EXPECT_FALSE(page->runWindowLoad("Other"));
    EXPECT_TRUE(extension_.lines.empty());  // nothing runs before the run
    EXPECT_TRUE(page->runPending(nullptr));
    // The extension's default answer 1 takes each line, so the host does not look these made-up
    // names up in its command table.
    EXPECT_EQ(extension_.lines, (Lines{"Load,1", "Enable,1", "Click,1", "Init,1", "Close,1", "MainClose,1"}));
    EXPECT_TRUE(ScriptControl::pendingCommands().empty());

    // An empty window name is refused before any fallback: runWindowClose returns false although
    // [Main.Close] exists. These four share one signature, which lets them stand in one list.
    for (auto runner : {&ScriptControl::runWindowInit, &ScriptControl::runWindowLoad,
                        &ScriptControl::runEnableControls, &ScriptControl::runWindowClose})
        EXPECT_FALSE(runner(""));
    EXPECT_TRUE(ScriptControl::pendingCommands().empty());

    CStdString out;
    // The page hands the string on to the extension. "!x" is not set, but an unset variable still
    // counts as resolved, to an empty string.
    EXPECT_TRUE(page->resolveString("!x", out));
    EXPECT_EQ(extension_.resolved.back(), "!x");
}

TEST_F(ScriptHostTest, WithoutAnExtensionBlocksAreOurOwnAndStringsResolveToNothing) {
    ASSERT_TRUE(loadScript("[Main.Load]\r\nif CheckVariable(X,eq,empty)\r\n{\r\nA(1)\r\n} else\r\n{\r\nB(1)\r\n}\r\n",
                           nullptr));
    // A plain block has no variables: CheckVariable is false.
    EXPECT_EQ(queued("Main.Load"), Lines{"B,1"});
    // Starting from "x" makes it visible that the failed call clears the output.
    CStdString out = "x";
    EXPECT_FALSE(ScriptControl::resolveScriptString("abc", out));
    EXPECT_EQ(out, "");
}

// A section found runs, in either language: a window's close section then decides alone, and
// "Main.Close" runs only for a window without one.
TEST_F(ScriptHostTest, TheNewerLanguageHandsEachSectionToTheDriver) {
    RecordingDriver driver;
    machine_.writeFile(std::string(scripttest::kConfig) + "\\uninstall.cgf",
                       "[ScriptVersion]\r\nVersion=1.0\r\n[W.Close]\r\nclose();\r\n[Main.Close]\r\nmain();\r\n"
                       "[W.Load]\r\nload();\r\n");
    ASSERT_TRUE(ScriptControl::Initialize(nullptr, &extension_, "uninstall.cgf", &driver, variables_));
    EXPECT_TRUE(ScriptControl::runWindowLoad("W"));
    EXPECT_TRUE(ScriptControl::runWindowClose("W"));
    EXPECT_TRUE(ScriptControl::runWindowClose("Other"));
    EXPECT_FALSE(ScriptControl::runWindowLoad("Other"));
    // W has a close section of its own, so Main.Close is handed over once, for Other. The lines
    // arrive as written, without being turned into command lines.
    EXPECT_EQ(driver.handed, (std::vector<Lines>{{"load();"}, {"close();"}, {"main();"}}));
    EXPECT_TRUE(ScriptControl::pendingCommands().empty());
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));
    EXPECT_TRUE(extension_.lines.empty());
}

TEST_F(ScriptHostTest, ABlockThatCannotBeParsedQueuesNothing) {
    // Ignores the section it is given and returns a block without one, which makes Parse return
    // -1; a malformed script line would just be logged and skipped.
    class NullSectionExtension : public RecordingExtension {
        ScriptBlock* createBlock(const CGFFileSection*) override {
            return new ScriptBlock(nullptr, -1, nullptr, nullptr, nullptr);
        }
    } extension;
    ASSERT_TRUE(loadScript("[Main.Load]\r\nA(1)\r\n", &extension));
    EXPECT_FALSE(ScriptControl::parseSection("Main.Load"));
    EXPECT_TRUE(ScriptControl::pendingCommands().empty());
    const Lines log = logLines();
    // Guards the index size() - 2 below, which would wrap around for a shorter log.
    ASSERT_GE(log.size(), 2u);
    // The last two lines are compared because loading may have logged before them. The block
    // reports first and the host after it, once Parse has returned.
    EXPECT_EQ(log[log.size() - 2], "ScriptBlock::Parse: Invalid main section. Parsing failed miserably.");
    EXPECT_EQ(log.back(), "ScriptControl::parseSection: Block parsing failed.");
}

}  // namespace
