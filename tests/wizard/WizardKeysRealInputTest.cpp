// The finish page's restart choice taken with the keyboard, as a person at a desktop takes
// it: after a removal that left a file in use, the arrow keys move the choice between the two
// radio buttons and Enter is Finish, which does what the buttons show. Real keys under the
// window manager, on a demo machine with the real engine library; run apart, on a display of
// their own (scripts/own-display --window-manager).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <wx/eventfilter.h>

#include "gui/CheckBox.h"
#include "gui/CheckTree.h"
#include "gui/RadioButton.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/fixtures/FileState.h"
#include "tests/wizard/WizardRealInput.h"
#include "tests/wizard/WizardRoad.h"

namespace {

using namespace wizardtest;

struct KeysCase {
    const char* name;
    std::vector<CStdString> switches;
    std::vector<int> keys;  // typed one after the other, then Enter
    bool later;             // "No, I will restart Windows later" is the choice
    bool look = false;      // the page looked at before Enter (else Enter follows at once)
};

void PrintTo(const KeysCase& c, std::ostream* out) { *out << c.name; }

// What the radio buttons showed when Finish acted: the state each button drew.
class FinishWatch : public wxEventFilter {
public:
    FinishWatch() { wxEvtHandler::AddFilter(this); }
    ~FinishWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_BUTTON || event.GetId() != WindowRegistry::GetIdByName("Finish"))
            return Event_Skip;
        ++clicks;
        auto* now = dynamic_cast<RadioButton*>(WindowRegistry::GetWindowByName("RestartNowOption"));
        auto* later = dynamic_cast<RadioButton*>(WindowRegistry::GetWindowByName("RestartLaterOption"));
        nowShown = now && now->IsChecked();
        laterShown = later && later->IsChecked();
        return Event_Skip;
    }
    int clicks = 0;
    bool nowShown = false;
    bool laterShown = false;
};

class WizardKeysRealInputTest : public WizardRealInputTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(WizardKeysRealInputTest, TheArrowKeysMoveTheRestartChoiceAndEnterDoesWhatItShows) {
    const KeysCase& c = GetParam();
    ASSERT_TRUE(demo::install(machine("demo"), false));
    use(machine("demo"));
    // The status monitor's program in use: it goes at the restart, which the finish page offers.
    ASSERT_TRUE(plat::setFileLock("C:\\Program Files\\Demo Printer Suite\\Monitor\\demostat.exe",
                                  plat::kErrorSharingViolation));
    ASSERT_NO_FATAL_FAILURE(startOnCurrentMachine(c.switches, false));
    ASSERT_NO_FATAL_FAILURE(click("Next"));
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Select"); }));
    ASSERT_NO_FATAL_FAILURE(click("Remove"));
    // The engine's run, up to a minute on a loaded machine.
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }, 3000));

    auto* now = dynamic_cast<RadioButton*>(WindowRegistry::GetWindowByName("RestartNowOption"));
    auto* later = dynamic_cast<RadioButton*>(WindowRegistry::GetWindowByName("RestartLaterOption"));
    ASSERT_TRUE(now && later);
    // The keyboard starts on the choice, restarting now.
    ASSERT_TRUE(guitest::pumpUntil([&] {
        return frame_->IsActive() && later->IsShownOnScreen() && wxWindow::FindFocus() == now;
    })) << "the restart choice does not have the keyboard";
    EXPECT_TRUE(now->IsChecked());
    EXPECT_FALSE(later->IsChecked());
    guitest::saveScreenshot(frame_, std::string("real-keys-done-") + c.name);

    FinishWatch finish;
    for (int key : c.keys) input_.Char(key);
    if (c.look) {
        RadioButton* chosen = c.later ? later : now;
        EXPECT_TRUE(guitest::pumpUntil([&] { return chosen->IsChecked() && wxWindow::FindFocus() == chosen; }));
        guitest::saveScreenshot(frame_, std::string("real-keys-chosen-") + c.name);
    }
    input_.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); })) << "Enter did not finish";
    run_.app().mainFrame = nullptr;

    EXPECT_EQ(finish.clicks, 1);
    EXPECT_EQ(finish.laterShown, c.later);
    EXPECT_EQ(finish.nowShown, !c.later);
    const auto restarts = plat::Machine::current()->journalEntries("restart");
    if (c.later) {
        EXPECT_TRUE(restarts.empty()) << restarts.front().second;
    } else {
        ASSERT_EQ(restarts.size(), 1u);
        EXPECT_EQ(restarts.front().second, "reboot force");
    }
}

// Down and Right go on to the second button and round to the first again; laid out right to
// left, Left goes on.
INSTANTIATE_TEST_SUITE_P(Keys, WizardKeysRealInputTest,
                         ::testing::Values(KeysCase{"Down", {}, {WXK_DOWN}, true},
                                           KeysCase{"DownDown", {}, {WXK_DOWN, WXK_DOWN}, false},
                                           KeysCase{"Right", {}, {WXK_RIGHT}, true},
                                           KeysCase{"DownUp", {}, {WXK_DOWN, WXK_UP}, false},
                                           KeysCase{"HebrewLeft", {"/L:he"}, {WXK_LEFT}, true, true}),
                         [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

// The wizard's own keys: the keyboard starts on Next, Alt+K ticks the Keep box (which takes
// the keyboard), Alt+N goes on to the selection, whose tree takes the keyboard and marks its
// item, and Alt+B goes back with the box still ticked.
TEST_F(WizardRealInputTest, TheAccessKeysActOnTheButtonsAndTheKeepBox) {
    ASSERT_NO_FATAL_FAILURE(startWizard());
    wxWindow* next = WindowRegistry::GetWindowByName("Next");
    auto* keep = dynamic_cast<CheckBox*>(WindowRegistry::GetWindowByName("KeepSettingsBox"));
    ASSERT_TRUE(next && keep);
    ASSERT_TRUE(guitest::pumpUntil([&] { return wxWindow::FindFocus() == next; })) << focusedName();
    guitest::saveScreenshot(frame_, "real-keys-welcome");

    input_.Char('k', wxMOD_ALT);
    ASSERT_TRUE(guitest::pumpUntil([&] { return keep->IsChecked() && wxWindow::FindFocus() == keep; }))
        << focusedName();
    EXPECT_TRUE(guitest::pumpUntil([&] { return WindowRegistry::GetValue(keep->GetId()) == "true"; }));
    guitest::saveScreenshot(frame_, "real-keys-keep");

    input_.Char('n', wxMOD_ALT);
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Select"); }));
    Tree* tree = road::uninstallTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(guitest::pumpUntil([&] { return wxWindow::FindFocus() == tree; })) << focusedName();
    // The item the keyboard is on carries the focus mark, which goes when the keyboard leaves.
    wxRect label;
    ASSERT_TRUE(tree->GetBoundingRect(tree->GetFocusedItem(), label, true));
    EXPECT_TRUE(guitest::pumpUntil([&] { return tree->DrawnFocusMark() == label; }));
    guitest::saveScreenshot(frame_, "real-keys-select");
    input_.Char(WXK_TAB);
    ASSERT_TRUE(guitest::pumpUntil([&] { return wxWindow::FindFocus() != tree; }));
    EXPECT_TRUE(guitest::pumpUntil([&] { return tree->DrawnFocusMark().IsEmpty(); }));

    input_.Char('b', wxMOD_ALT);
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Welcome"); }));
    EXPECT_TRUE(keep->IsChecked());
    EXPECT_TRUE(guitest::pumpUntil([&] { return wxWindow::FindFocus() == next; })) << focusedName();
}

// In Hebrew the tree reads right to left: Right closes the item the keyboard is on, Left
// opens it and then goes into it.
TEST_F(WizardRealInputTest, InHebrewLeftOpensATreeItemAndRightClosesIt) {
    ASSERT_NO_FATAL_FAILURE(startWizard({"/L:he"}));
    Tree* tree = run_.toSelection();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(guitest::pumpUntil([&] { return frame_->IsActive() && wxWindow::FindFocus() == tree; }));
    const wxTreeItemId printers = tree->GetFocusedItem();
    ASSERT_TRUE(printers.IsOk());
    ASSERT_TRUE(tree->IsExpanded(printers));
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = tree->GetFirstChild(printers, cookie);

    input_.Char(WXK_RIGHT);
    ASSERT_TRUE(guitest::pumpUntil([&] { return !tree->IsExpanded(printers); }));
    EXPECT_EQ(tree->GetFocusedItem(), printers);
    input_.Char(WXK_LEFT);
    ASSERT_TRUE(guitest::pumpUntil([&] { return tree->IsExpanded(printers); }));
    EXPECT_EQ(tree->GetFocusedItem(), printers);
    input_.Char(WXK_LEFT);
    EXPECT_TRUE(guitest::pumpUntil([&] { return tree->GetFocusedItem() == first; }));
    guitest::saveScreenshot(frame_, "real-keys-he-tree");
}

class WizardTreeKeysRealInputTest : public WizardRealInputTest, public ::testing::WithParamInterface<const char*> {};

// End takes the keyboard to the tree's last item ("Status Monitor", nine Downs away), Home back
// to the first, Page Down and Page Up a window's worth of items (here the whole tree), in either
// reading direction.
TEST_P(WizardTreeKeysRealInputTest, EndHomeAndThePageKeysMoveInTheTree) {
    std::vector<CStdString> switches;
    if (*GetParam()) switches.push_back(std::string("/L:") + GetParam());
    ASSERT_NO_FATAL_FAILURE(startWizard(switches));
    Tree* tree = run_.toSelection();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(guitest::pumpUntil([&] { return frame_->IsActive() && wxWindow::FindFocus() == tree; }));
    const wxTreeItemId first = tree->GetFocusedItem();
    ASSERT_TRUE(first.IsOk());
    const wxTreeItemId last = tree->GetLastChild(tree->GetRootItem());
    ASSERT_FALSE(tree->ItemHasChildren(last));
    EXPECT_EQ(tree->GetTreeData(last)->GetPath(), "Status Monitor");

    const struct {
        int key;
        wxTreeItemId to;
    } steps[] = {{WXK_END, last}, {WXK_HOME, first}, {WXK_PAGEDOWN, last}, {WXK_PAGEUP, first}};
    for (const auto& step : steps) {
        input_.Char(step.key);
        EXPECT_TRUE(guitest::pumpUntil([&] { return tree->GetFocusedItem() == step.to; }))
            << "after key " << step.key << " the keyboard is on " << tree->GetItemText(tree->GetFocusedItem());
        EXPECT_TRUE(tree->IsSelected(step.to));
    }
    guitest::saveScreenshot(frame_, std::string("real-keys-tree-") + (*GetParam() ? GetParam() : "en"));
}

INSTANTIATE_TEST_SUITE_P(Language, WizardTreeKeysRealInputTest, ::testing::Values("", "he"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? info.param : "en");
                         });

}  // namespace
