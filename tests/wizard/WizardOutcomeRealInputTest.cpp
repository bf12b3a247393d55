// What the wizard tells of the removal's outcome, used with real keys and clicks under the
// window manager on a demo machine with the real engine library: a printer the user added,
// whatever its name, kept for its waiting documents and named with the reason on the
// selection and finish pages; "partly removed" whenever the run left something of the suite,
// also when its Add/Remove Programs entry went before; and no removal offered when nothing
// removable is checked. Run apart, on a display of their own (scripts/own-display
// --window-manager).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <wx/settings.h>

#include "foundation/NlsFile.h"
#include "gui/CheckTree.h"
#include "gui/StandardText.h"
#include "gui/TextWindow.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/Spooler.h"
#include "platform/fixtures/FileState.h"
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
    EXPECT_EQ(road::shownText("BusyNote"), told("Uninstall.PrinterBusyNote", busy));
    EXPECT_FALSE(note->GetRect().Intersects(tree_->GetRect()));
    EXPECT_TRUE(note->GetParent()->GetClientRect().Contains(note->GetRect()));
    EXPECT_EQ(road::textsCutOff(frame_), std::vector<std::string>{});
    guitest::saveScreenshot(frame_, std::string("outcome-busy-select-") + c.name);

    ASSERT_NO_FATAL_FAILURE(remove());
    EXPECT_TRUE(WindowRegistry::GetWindowByName("DonePartlyTitle")->IsShown());
    EXPECT_FALSE(WindowRegistry::GetWindowByName("DoneTitle")->IsShown());
    EXPECT_EQ(road::shownText("KeptNote"), told("Engine.PrinterKept", busy));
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

// Printers the user added, with long names of the kind offices give, one with "%s" in it.
const std::vector<std::string> kLongNames{
    "Accounting Colour Laser - Building 7, Third Floor, Room 312",
    "Label %s printer (Dock %s) - Shipping and Receiving, Warehouse 2",
    "Marketing Department Large Format Plotter - North Wing, Level 4",
    "Human Resources Confidential Printer - Executive Suite 12",
    "Engineering Drawing Office Wide Carriage Printer (Tray 3)",
};

// How far a note is scrolled, how far it can go and how much it shows: pixels of an HTML text,
// the toolkit's units of a plain one. The toolkit glides a plain text's view to where a key sent
// it, frame by frame, and a key given meanwhile goes on from wherever the glide has got to.
struct Scrolled {
    int top;
    int end;
    int shown;
    bool gliding;
};

// Whether the toolkit is still gliding the window's view: its vertical adjustment is on its
// frame clock for as long as the glide lasts (the toolkit's functions looked up by name, as the
// program does).
bool viewGliding(wxWindow* window) {
    using TypeOf = unsigned long (*)();                  // GType (*)(void)
    using IsInstanceOf = int (*)(void*, unsigned long);  // gboolean (*)(GTypeInstance*, GType)
    using Get = void* (*)(void*);                        // the adjustment, or the frame clock, of a widget
    using FindHandler = unsigned long (*)(void*, int, unsigned, unsigned, void*, void*, void*);
    static const auto scrolledWindowType =
        reinterpret_cast<TypeOf>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    static const auto isInstanceOf = reinterpret_cast<IsInstanceOf>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto adjustmentOf = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_vadjustment"));
    static const auto clockOf = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "gtk_widget_get_frame_clock"));
    static const auto findHandler = reinterpret_cast<FindHandler>(dlsym(RTLD_DEFAULT, "g_signal_handler_find"));
    constexpr int kMatchData = 1 << 4;  // G_SIGNAL_MATCH_DATA
    void* widget = window->GetHandle();
    if (!scrolledWindowType || !isInstanceOf || !adjustmentOf || !clockOf || !findHandler || !widget ||
        !isInstanceOf(widget, scrolledWindowType()))
        return false;
    void* clock = clockOf(widget);
    return clock && findHandler(clock, kMatchData, 0, 0, nullptr, nullptr, adjustmentOf(widget)) != 0;
}

Scrolled scrolledOf(wxWindow* note) {
    if (auto* html = dynamic_cast<TextWindow*>(note)) {
        int unit = 0;
        html->GetScrollPixelsPerUnit(nullptr, &unit);
        const int shown = html->GetClientSize().y;
        return {html->GetViewStart().y * std::max(unit, 1), html->GetVirtualSize().y - shown, shown, viewGliding(html)};
    }
    const int thumb = note->GetScrollThumb(wxVERTICAL);
    return {note->GetScrollPos(wxVERTICAL), note->GetScrollRange(wxVERTICAL) - thumb, thumb, viewGliding(note)};
}

class WizardOutcomeNotesRealInputTest : public WizardOutcomeRealInputTest,
                                        public ::testing::WithParamInterface<OutcomeCase> {
protected:
    // Every line of the note can be brought into view by a person: its scroll bar stands beside
    // the text, not over it; an HTML text is no wider than its window; Tab reaches the note (an
    // HTML text frames itself then, a plain one shows its caret); and Page Down scrolls it a
    // window at most at a time down to its end.
    void expectEveryLineCanBeSeen(const char* name) {
        SCOPED_TRACE(name);
        wxWindow* note = WindowRegistry::GetWindowByName(name);
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(note->IsShownOnScreen());
        auto* html = dynamic_cast<TextWindow*>(note);
        auto* plain = dynamic_cast<StandardText*>(note);
        ASSERT_TRUE(html || plain);
        ASSERT_TRUE(
            guitest::pumpUntil([&] { return html ? html->HoldsMoreThanShown() : plain->HoldsMoreThanShown(); }, 100));
        EXPECT_FALSE(guitest::overlaysScrollBars(note));
        if (html) {
            const wxSize shown = html->GetClientSize();
            EXPECT_EQ(shown.x, html->GetSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, html));
            int right = 0;
            road::forEachTerminal(html->GetInternalRepresentation(), [&](const wxHtmlCell& cell) {
                right = std::max(right, cell.GetAbsPos().x + cell.GetWidth());
            });
            EXPECT_LE(right, shown.x);
        }

        for (int tabs = 0; tabs < 8 && wxWindow::FindFocus() != note; ++tabs) {
            wxWindow* before = wxWindow::FindFocus();
            input_.Char(WXK_TAB);
            guitest::pumpUntil([&] { return wxWindow::FindFocus() != before; }, 100);
        }
        ASSERT_EQ(wxWindow::FindFocus(), note) << focusedName();
        if (html) {
            EXPECT_TRUE(guitest::pumpUntil([&] { return !html->DrawnFocusFrame().IsEmpty(); }, 100));
        }
        guitest::saveScreenshot(frame_, std::string("notes-") + name + "-" + GetParam().name);

        ASSERT_EQ(scrolledOf(note).top, 0);
        for (int presses = 0; presses < 20 && scrolledOf(note).top < scrolledOf(note).end; ++presses) {
            // Each step from where the view rests to where it comes to rest: on a loaded machine
            // what is left of a glide would otherwise count in the next step.
            ASSERT_TRUE(guitest::pumpFor([&] { return !scrolledOf(note).gliding; }, kWait)) << "a glide never ended";
            const Scrolled before = scrolledOf(note);
            input_.Char(WXK_PAGEDOWN);
            ASSERT_TRUE(guitest::pumpFor(
                [&] {
                    const Scrolled now = scrolledOf(note);
                    return now.top != before.top && !now.gliding;
                },
                kWait))
                << "Page Down moved nothing at " << before.top << ", or its glide never ended";
            const int rested = scrolledOf(note).top;
            EXPECT_LE(rested - before.top, before.shown);
            // Where the glide seemed over the view stays.
            guitest::pumpEvents(5);
            EXPECT_EQ(scrolledOf(note).top, rested);
        }
        EXPECT_GE(scrolledOf(note).top, scrolledOf(note).end);
        guitest::saveScreenshot(frame_, std::string("notes-") + name + "-end-" + GetParam().name);
    }
};

// Five printers with long names kept for their documents and a restart pending: the tree
// shows each name as it is, and beside it and on the finish page the note names each, set
// apart, every line of it in view as the person scrolls with the keys.
TEST_P(WizardOutcomeNotesRealInputTest, EveryNameOfALongNoteCanBeSeenAndTheKeyboardReachesIt) {
    const OutcomeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(installDemo(c.cgf));
    for (const std::string& name : kLongNames) {
        plat::PrinterInfo added;
        added.name = name;
        added.driverName = kDemoBusyPrinter;
        added.portName = "IP_192.168.1.50";
        ASSERT_TRUE(plat::seedPrinter(added));
        ASSERT_NE(plat::seedJob(name, "report.txt", plat::kJobStatusSpooling), 0u);
    }
    ASSERT_TRUE(plat::setFileLock("C:\\Program Files\\Demo Printer Suite\\Monitor\\demostat.exe",
                                  plat::kErrorSharingViolation));
    ASSERT_NO_FATAL_FAILURE(start(c.language));
    ASSERT_NO_FATAL_FAILURE(toSelection());

    // Greyed, each labelled with its name as it is, in the tree's order.
    std::vector<std::string> busy;
    CStdString path = "Printers";
    const wxTreeItemId printers = tree_->FindItemByPath(path, false);
    ASSERT_TRUE(printers.IsOk());
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree_->GetFirstChild(printers, cookie); item.IsOk();
         item = tree_->GetNextChild(printers, cookie))
        if (tree_->GetCheckState(item) == kTreeUnavailable) busy.push_back(tree_->GetItemText(item).utf8_string());
    std::vector<std::string> sorted = busy;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = kLongNames;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(road::shownText("BusyNote"), told("Uninstall.PrinterBusyNote", busy));
    ASSERT_NO_FATAL_FAILURE(expectEveryLineCanBeSeen("BusyNote"));

    ASSERT_NO_FATAL_FAILURE(remove());
    EXPECT_TRUE(WindowRegistry::GetWindowByName("RestartNowOption")->IsShown());
    EXPECT_EQ(road::shownText("KeptNote"), told("Engine.PrinterKept", busy));
    // Every other text stands whole.
    std::vector<std::string> cut = road::textsCutOff(frame_);
    // (The selection's note is among them, hidden with its page.)
    cut.erase(std::remove_if(cut.begin(), cut.end(),
                             [](const std::string& line) {
                                 return line.rfind("KeptNote:", 0) == 0 || line.rfind("BusyNote:", 0) == 0;
                             }),
              cut.end());
    EXPECT_EQ(cut, std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(expectEveryLineCanBeSeen("KeptNote"));
}

INSTANTIATE_TEST_SUITE_P(Script, WizardOutcomeNotesRealInputTest,
                         ::testing::Values(OutcomeCase{"Block", false, ""}, OutcomeCase{"BlockGerman", false, "de"},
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
