// The wizard's removal with the answers file between it and the engine library: printers whose
// names the INI format cannot hold as they are go with the rest of the suite; with the print
// spooler stopped the finish page says the suite was removed in part and why, and the next run,
// once the spooler runs, removes the rest. In either script language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/html/htmlwin.h>

#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Files.h"
#include "platform/Spooler.h"
#include "platform/fixtures/Services.h"
#include "platform/fixtures/Spooler.h"
#include "tests/DemoMachines.h"
#include "tests/wizard/WizardRoad.h"
#include "tests/wizard/WizardRun.h"

namespace {

using namespace wizardtest;

// The parameter: the demo's wizard script in the CGF language instead of the block language.
class WizardAnswersTest : public DemoMachinesTest, public ::testing::WithParamInterface<bool> {
protected:
    // A machine with the suite installed, made current; the snapshot of it before the suite came.
    std::vector<std::string> installDemo() {
        root_ = machine("demo");
        EXPECT_TRUE(demo::install(root_, true));
        const std::vector<std::string> before = demo::machineSnapshot(root_, {kUlf});
        EXPECT_FALSE(before.empty());
        EXPECT_TRUE(demo::installSuite(root_, GetParam()));
        use(root_);
        return before;
    }

    // Remove on the selection page, answered Yes, and the finish page's title.
    static std::string removeAll(WizardRun& run) {
        Tree* tree = run.toSelection();
        if (!tree) return "(no selection page)";
        road::click("Remove");
        if (!guitest::pumpUntil([] { return road::pageShown("Done"); }, 3000)) return "(no finish page)";
        return road::shownTitle();
    }

    // What the machine tool shows of the demo machine that differs from `before`.
    std::vector<std::string> changesSince(const std::vector<std::string>& before) {
        plat::Machine::use({});
        const std::vector<std::string> after = demo::machineSnapshot(root_, {kUlf, kDebugLog, kAnswers});
        use(root_);
        return demo::snapshotChanges(before, after);
    }

    fs::path root_;
};

TEST_P(WizardAnswersTest, PrintersOfEveryNameGoWithTheSuite) {
    const std::vector<std::string> before = installDemo();
    const std::vector<std::string> names = {"[Lab] Colour Laser", "Lab=Colour", ";Lab Colour", "#3 Colour Laser",
                                            " Lab Colour"};
    for (const std::string& name : names) {
        plat::PrinterInfo printer;
        printer.name = name;
        printer.driverName = "Demo Laser 4000 PS";
        printer.portName = "IP_192.168.1.50";
        ASSERT_TRUE(plat::seedPrinter(printer)) << name;
    }
    WizardRun run;
    ASSERT_NO_FATAL_FAILURE(run.start());
    Tree* tree = run.toSelection();
    ASSERT_NE(tree, nullptr);
    for (const std::string& name : names)
        EXPECT_TRUE(road::itemLabelled(*tree, tree->GetRootItem(), name).IsOk()) << name;
    EXPECT_EQ(removeAll(run), "Demo Printer Suite has been removed");
    run.finish();
    EXPECT_EQ(changesSince(before), std::vector<std::string>{});
}

TEST_P(WizardAnswersTest, WithTheSpoolerStoppedTheFinishPageSaysPartlyAndWhy) {
    const std::vector<std::string> before = installDemo();
    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceStopped));
    {
        WizardRun run;
        ASSERT_NO_FATAL_FAILURE(run.start());
        Tree* tree = run.toSelection();
        ASSERT_NE(tree, nullptr);
        // The spooler names no printer and no driver.
        EXPECT_EQ(road::describe(*tree), (std::vector<std::string>{"Printer Tools|2|on", "  Help files|2|on",
                                                                   "Bar-code fonts|2|on", "Status Monitor|2|on"}));
        EXPECT_EQ(removeAll(run), "Demo Printer Suite has been partly removed");
        auto* note = dynamic_cast<wxHtmlWindow*>(WindowRegistry::GetWindowByName("KeptNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->IsShown());
        EXPECT_EQ(note->ToText().utf8_string(),
                  "The print spooler is stopped: printers and printer drivers of Demo Printer Suite may be left on "
                  "this computer. Start the print spooler and run the uninstaller again to remove them.");
        guitest::saveScreenshot(run.app().mainFrame, GetParam() ? "spooler-stopped-done-cgf" : "spooler-stopped-done");
        run.finish();
    }
    EXPECT_NE(plat::getFileAttributes(kProgram), plat::kInvalidAttributes);
    EXPECT_TRUE(
        demo::hasRegKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DEMOPRINT"));

    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceRunning));
    {
        WizardRun run;
        ASSERT_NO_FATAL_FAILURE(run.start());
        EXPECT_EQ(removeAll(run), "Demo Printer Suite has been removed");
        EXPECT_FALSE(WindowRegistry::GetWindowByName("KeptNote")->IsShown());
        run.finish();
    }
    EXPECT_EQ(changesSince(before), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Script, WizardAnswersTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Cgf" : "Block"; });

}  // namespace
