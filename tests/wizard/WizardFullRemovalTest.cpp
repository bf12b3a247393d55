// The wizard's full removal end to end: on a fresh demo machine the suite is installed by its
// recipe (its setup, through the install engine's component factory), the wizard removes
// every item it lists with the real engine library, and the machine tool's snapshot then
// equals the one taken before the install, apart from the journal, the uninstall log (which
// records the other product alone again), the debug log and the answers file, which the
// program writes for the engine library into the temporary folder and leaves there; with
// "Keep my settings" ticked, apart from the settings too. The same with the wizard's script
// in either language.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <wx/gauge.h>

#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "tests/DemoMachineState.h"
#include "tests/wizard/WizardRoad.h"
#include "tests/wizard/WizardRun.h"

namespace {

using namespace wizardtest;

// The parameters: the demo's wizard script in the CGF language instead of the block language;
// "Keep my settings" ticked on the welcome page.
class WizardFullRemovalTest : public DemoMachinesTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    bool cgf() const { return std::get<0>(GetParam()); }
    bool keep() const { return std::get<1>(GetParam()); }
};

// With the settings kept, they are all that stays: the tools' and the monitor's INI files and
// their preferences under the suite's registry key.
const std::vector<std::string> kKeptSettings = {
    "+dir C:\\Program Files\\Demo Printer Suite attr=0x10",
    "+dir C:\\Program Files\\Demo Printer Suite\\Monitor attr=0x10",
    "+dir C:\\Program Files\\Demo Printer Suite\\Tools attr=0x10",
    "+file C:\\Program Files\\Demo Printer Suite\\Monitor\\demostat.ini size=34 crc32=ce81d9c5 attr=0x20",
    "+file C:\\Program Files\\Demo Printer Suite\\Tools\\demotool.ini size=57 crc32=deeaaeb8 attr=0x20",
    "+key HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Imaging security=inherited",
    "+key HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Imaging\\Demo Printer Suite security=inherited",
    "+key HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Imaging\\Demo Printer Suite\\Monitor security=inherited",
    "+key HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Imaging\\Demo Printer Suite\\Tools security=inherited",
    "+value HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Imaging\\Demo Printer Suite\\Monitor [Interval] type=4 data=3c000000",
    "+value HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Imaging\\Demo Printer Suite\\Tools [Language] type=1 "
    "data=\"en\\x00\"",
};

TEST_P(WizardFullRemovalTest, RemovingEveryItemLeavesTheMachineAsBeforeTheInstall) {
    const fs::path root = machine("demo");
    ASSERT_TRUE(demo::install(root, true));
    const std::vector<std::string> before = demo::machineSnapshot(root, {kUlf});
    ASSERT_FALSE(before.empty());
    use(root);
    const demo::LogContent logBefore = demo::logContent(kUlf);
    plat::Machine::use({});

    ASSERT_TRUE(demo::installSuite(root, cgf()));
    const std::vector<std::string> installed = demo::machineSnapshot(root, {kUlf});
    EXPECT_GT(demo::snapshotChanges(before, installed).size(), 20u);

    use(root);
    WizardRun run;
    ASSERT_NO_FATAL_FAILURE(run.start());
    if (keep()) {
        // The user's tick: the space bar on the box.
        wxWindow* box = WindowRegistry::GetWindowByName("KeepSettingsBox");
        ASSERT_NE(box, nullptr);
        box->SetFocus();
        road::sendKey(*box, wxEVT_KEY_DOWN, WXK_SPACE);
        road::sendKey(*box, wxEVT_KEY_UP, WXK_SPACE);
        guitest::pumpEvents(5);
    }
    Tree* tree = run.toSelection();
    ASSERT_NE(tree, nullptr);
    // No job waits here (the USB printer plugged in before the install stays so, and blocks
    // nothing): every item is there to choose, and checked.
    EXPECT_EQ(road::describe(*tree), demoTree(false));
    road::click("Remove");
    // The engine's run, up to a minute on a loaded machine, to the end of its progress.
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }, 3000));
    auto* bar = dynamic_cast<wxGauge*>(WindowRegistry::GetWindowByName("ProgressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetValue(), bar->GetRange());
    EXPECT_EQ(run.questions, (std::vector<std::string>{"Remove the checked items now?"}));
    EXPECT_EQ(road::shownTitle(), "Demo Printer Suite has been removed");
    guitest::saveScreenshot(run.app().mainFrame, keep() ? "full-done-kept" : "full-done");
    run.finish();

    EXPECT_EQ(demo::logContent(kUlf), logBefore);
    EXPECT_EQ(demo::readHostFile(root / "drive_c/WINDOWS/Temp/uninstall.isf"),
              "[Uninstall]\r\nPrinters=2\r\nDrivers=2\r\nPrinter Tools=2\r\nShared Fonts=2\r\nStatus Monitor=2\r\n\r\n"
              "[Printers]\r\nDemo Laser (Office)=2\r\nDemo Laser 4000 PS=2\r\n\r\n"
              "[Drivers]\r\nDemo Jet 200=2\r\nDemo Legacy=2\r\n\r\n"
              "[Printer Tools]\r\nHelp Files=2\r\n\r\n"
              "[Options]\r\nKeepSettings=" + std::string(keep() ? "1" : "0") + "\r\n\r\n"
              "[Version]\r\nScriptVersion=10.5.0\r\n\r\n");
    plat::Machine::use({});
    const std::vector<std::string> after = demo::machineSnapshot(root, {kUlf, kDebugLog, kAnswers});
    EXPECT_EQ(demo::snapshotChanges(before, after), keep() ? kKeptSettings : std::vector<std::string>{});
}

// (The toolkit's X headers define Bool, so the values are listed.)
INSTANTIATE_TEST_SUITE_P(Script, WizardFullRemovalTest,
                         ::testing::Combine(::testing::Values(false, true), ::testing::Values(false, true)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "Cgf" : "Block") +
                                    (std::get<1>(info.param) ? "KeepingSettings" : "");
                         });

}  // namespace
