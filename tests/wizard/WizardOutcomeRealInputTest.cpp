// What the wizard tells of the removal's outcome, used with real keys and clicks under the
// window manager on a demo machine with the real engine library: a printer the user added,
// whatever its name, kept for its waiting documents and named with the reason on the
// selection and finish pages; "partly removed" whenever the run left something of the suite,
// also when its Add/Remove Programs entry went before; and no removal offered when nothing
// removable is checked. Run apart, on a display of their own (scripts/own-display
// --window-manager).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "foundation/NlsFile.h"
#include "gui/CheckTree.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Registry.h"
#include "platform/Spooler.h"
#include "platform/fixtures/Spooler.h"
#include "tests/wizard/WizardRealInput.h"
#include "tests/wizard/WizardRoad.h"

namespace {

using namespace wizardtest;

// A printer of the suite's driver that the user added, with a name of the kind offices give.
const char* const kAddedPrinter = "Accounting Colour Laser - Building 7, Third Floor";
const char* const kDemoBusyPrinter = "Demo Laser 4000 PS";

struct OutcomeCase {
    const char* name;
    bool cgf;
    const char* language;  // "" for English
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

class WizardOutcomeRealInputTest : public WizardRealInputTest {
protected:
    // The demo on a fresh machine, its wizard's script in the language asked for.
    void installDemo(bool cgf) {
        ASSERT_TRUE(demo::install(machine("demo"), false, cgf));
        use(machine("demo"));
    }

    void start(const char* language) {
        std::vector<CStdString> switches;
        if (*language) switches.push_back(std::string("/L:") + language);
        ASSERT_NO_FATAL_FAILURE(startOnCurrentMachine(switches, false));
    }

    void toSelection() {
        ASSERT_NO_FATAL_FAILURE(click("Next"));
        ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Select"); }));
        tree_ = road::uninstallTree();
        ASSERT_NE(tree_, nullptr);
        ASSERT_TRUE(guitest::pumpUntil([&] { return frame_->IsActive() && wxWindow::FindFocus() == tree_; }));
    }

    // Remove clicked (its question answered Yes) and the removal waited for.
    void remove() {
        ASSERT_NO_FATAL_FAILURE(click("Remove"));
        ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }, 3000));
        guitest::pumpEvents(5);
    }

    // The language's text with each printer's name in place of "%s", one after the other.
    static std::string told(const char* key, const std::vector<std::string>& printers) {
        std::string text;
        for (const std::string& printer : printers) {
            CStdString one = NlsFile::GetString(key);
            one.Replace("%s", printer.c_str());
            text += (text.empty() ? "" : " ") + one.ToWxString().utf8_string();
        }
        return text;
    }

    // The words of a shown text as road::shownWords reads them, a plain text's lines joined by a blank.
    static std::string words(const char* name) {
        wxWindow* window = WindowRegistry::GetWindowByName(name);
        if (!window || !window->IsShown()) return {};
        std::string text = road::shownWords(window);
        for (char& c : text)
            if (c == '\n') c = ' ';
        return text;
    }

    Tree* tree_ = nullptr;
};

class WizardOutcomeBusyRealInputTest : public WizardOutcomeRealInputTest,
                                       public ::testing::WithParamInterface<OutcomeCase> {};

// Beside the narrowed tree and on the finish page, each printer kept for its documents is
// named, the demo's own and the one the user added; every text stands whole.
TEST_P(WizardOutcomeBusyRealInputTest, EveryPrinterKeptForItsDocumentsIsNamedWithItsReason) {
    const OutcomeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(installDemo(c.cgf));
    plat::PrinterInfo added;
    added.name = kAddedPrinter;
    added.driverName = kDemoBusyPrinter;
    added.portName = "IP_192.168.1.50";
    // Seeded as it stands: the spooler's own AddPrinter refuses a comma in a name, as Windows does.
    ASSERT_TRUE(plat::seedPrinter(added));
    for (const char* printer : {kDemoBusyPrinter, kAddedPrinter})
        ASSERT_NE(plat::seedJob(printer, "report.txt", plat::kJobStatusSpooling), 0u);
    ASSERT_NO_FATAL_FAILURE(start(c.language));
    ASSERT_NO_FATAL_FAILURE(toSelection());

    // Both greyed, in the spooler's order, and named beside the tree.
    const std::vector<std::string> busy{kAddedPrinter, kDemoBusyPrinter};
    for (const std::string& printer : busy) {
        const wxTreeItemId item = road::itemLabelled(*tree_, tree_->GetRootItem(), printer);
        ASSERT_TRUE(item.IsOk()) << printer;
        EXPECT_EQ(tree_->GetCheckState(item), kTreeUnavailable) << printer;
    }
    wxWindow* note = WindowRegistry::GetWindowByName("BusyNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(words("BusyNote"), told("Uninstall.PrinterBusyNote", busy));
    EXPECT_FALSE(note->GetRect().Intersects(tree_->GetRect()));
    EXPECT_TRUE(note->GetParent()->GetClientRect().Contains(note->GetRect()));
    EXPECT_EQ(road::textsCutOff(frame_), std::vector<std::string>{});
    guitest::saveScreenshot(frame_, std::string("outcome-busy-select-") + c.name);

    ASSERT_NO_FATAL_FAILURE(remove());
    EXPECT_TRUE(WindowRegistry::GetWindowByName("DonePartlyTitle")->IsShown());
    EXPECT_FALSE(WindowRegistry::GetWindowByName("DoneTitle")->IsShown());
    EXPECT_EQ(words("KeptNote"), told("Engine.PrinterKept", busy));
    EXPECT_EQ(road::textsCutOff(frame_), std::vector<std::string>{});
    guitest::saveScreenshot(frame_, std::string("outcome-busy-done-") + c.name);
    // The printers stand, with their documents.
    for (const std::string& printer : busy) {
        plat::PrinterHandle queue = plat::openPrinter(printer, plat::kPrinterAllAccess);
        EXPECT_NE(queue, nullptr) << printer;
        if (queue) plat::closePrinter(queue);
    }
}

INSTANTIATE_TEST_SUITE_P(Script, WizardOutcomeBusyRealInputTest,
                         ::testing::Values(OutcomeCase{"Block", false, ""}, OutcomeCase{"Cgf", true, ""},
                                           OutcomeCase{"BlockGerman", false, "de"},
                                           OutcomeCase{"CgfHebrew", true, "he"}),
                         [](const ::testing::TestParamInfo<OutcomeCase>& info) {
                             return std::string(info.param.name);
                         });

class WizardOutcomeLeftRealInputTest : public WizardOutcomeRealInputTest, public ::testing::WithParamInterface<bool> {};

// The suite's Add/Remove Programs entry went before the wizard (a registry cleaner): a run
// that leaves a printer the user unchecked still says the suite was removed in part.
TEST_P(WizardOutcomeLeftRealInputTest, ARunThatLeavesAPrinterSaysPartlyRemovedWithoutTheProgramsEntry) {
    ASSERT_NO_FATAL_FAILURE(installDemo(GetParam()));
    plat::RegKey machineKey;
    ASSERT_TRUE(plat::regConnect("", plat::RegRoot::LocalMachine, machineKey));
    ASSERT_TRUE(plat::regDeleteTree(machineKey, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DEMOPRINT"));
    ASSERT_NO_FATAL_FAILURE(start(""));
    ASSERT_NO_FATAL_FAILURE(toSelection());
    // Down to the first printer, and the space bar unchecks it.
    const wxTreeItemId office = road::itemLabelled(*tree_, tree_->GetRootItem(), "Demo Laser (Office)");
    ASSERT_TRUE(office.IsOk());
    input_.Char(WXK_DOWN);
    ASSERT_TRUE(guitest::pumpUntil([&] { return tree_->GetFocusedItem() == office; }));
    input_.Char(' ');
    ASSERT_TRUE(guitest::pumpUntil([&] { return tree_->GetCheckState(office) == kTreeUnchecked; }));

    ASSERT_NO_FATAL_FAILURE(remove());
    EXPECT_EQ(road::shownTitle(), "Demo Printer Suite has been partly removed");
    EXPECT_FALSE(WindowRegistry::GetWindowByName("KeptNote")->IsShown());
    guitest::saveScreenshot(frame_, std::string("outcome-left-done-") + (GetParam() ? "cgf" : "block"));
    plat::PrinterHandle queue = plat::openPrinter("Demo Laser (Office)", plat::kPrinterAllAccess);
    EXPECT_NE(queue, nullptr);
    if (queue) plat::closePrinter(queue);
}

INSTANTIATE_TEST_SUITE_P(Script, WizardOutcomeLeftRealInputTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Cgf" : "Block");
                         });

// A silent run left only the printer whose documents wait (with the uninstaller to remove it
// later): the wizard shows it greyed below "Printers", which offers nothing, so Remove is not
// offered, also after a click on the box of "Printers".
TEST_F(WizardOutcomeRealInputTest, WithOnlyABusyPrinterLeftRemoveIsNotOffered) {
    ASSERT_NO_FATAL_FAILURE(installDemo(false));
    ASSERT_NE(plat::seedJob(kDemoBusyPrinter, "report.txt", plat::kJobStatusSpooling), 0u);
    ASSERT_EQ(demo::runUninstaller("/S:"), 0u);
    ASSERT_NO_FATAL_FAILURE(start(""));
    ASSERT_NO_FATAL_FAILURE(toSelection());
    EXPECT_EQ(road::describe(*tree_), (std::vector<std::string>{"Printers|1|on", "  Demo Laser 4000 PS|4|off"}));
    wxWindow* removeButton = WindowRegistry::GetWindowByName("Remove");
    ASSERT_TRUE(removeButton->IsShown());
    EXPECT_FALSE(removeButton->IsEnabled());

    // A click on the box of "Printers" ticks nothing.
    const wxTreeItemId printers = road::itemLabelled(*tree_, tree_->GetRootItem(), "Printers");
    wxRect rect;
    ASSERT_TRUE(tree_->GetBoundingRect(printers, rect, false));
    wxPoint box;
    for (int x = 0; x < rect.width && box == wxPoint(); ++x) {
        int flags = 0;
        const wxPoint at(x, rect.y + rect.height / 2);
        if (tree_->HitTest(at, flags) == printers && (flags & wxTREE_HITTEST_ONITEMSTATEICON)) box = at + wxPoint(4, 0);
    }
    ASSERT_NE(box, wxPoint());
    moveTo(tree_->ClientToScreen(box));
    input_.MouseClick();
    guitest::pumpEvents(20);
    EXPECT_EQ(tree_->GetCheckState(printers), kTreeUnchecked);
    EXPECT_FALSE(removeButton->IsEnabled());
    guitest::saveScreenshot(frame_, "outcome-only-busy-select");
    // Enter, which presses Remove where it is offered, asks nothing.
    input_.Char(WXK_RETURN);
    guitest::pumpEvents(20);
    EXPECT_TRUE(run_.questions.empty());
    EXPECT_TRUE(road::pageShown("Select"));
}

}  // namespace
