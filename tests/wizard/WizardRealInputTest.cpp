// The wizard used as a person at a desktop uses it: real keys and clicks on a display with a
// window manager (its title bars, their close boxes, Alt+F4), on a demo machine with the real
// engine library. Run apart, on a display of their own (scripts/own-display --window-manager).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "gui/tests/WindowTestSupport.h"
#include "platform/Spooler.h"
#include "platform/fixtures/Spooler.h"
#include "tests/wizard/WizardRealInput.h"
#include "tests/wizard/WizardRoad.h"
#include "tests/wizard/WizardRun.h"

namespace {

using namespace wizardtest;

class WizardCloseRealInputTest : public WizardRealInputTest, public ::testing::WithParamInterface<CloseBy> {};

// While the engine removes, the page's buttons are off and the removal cannot be stopped: a
// close asks nothing and leaves the window. On the finish page a close ends the wizard.
TEST_P(WizardCloseRealInputTest, AClosedWindowStaysDuringTheRemovalAndIsFinishedOnTheFinishPage) {
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ASSERT_NE(run_.toSelection(), nullptr);

    Arrivals closes(frame_);
    bool closedDuringRun = false;
    bool stayed = false;
    // The engine waits until its first status is shown: the close is made and handled then.
    road::StatusWatch watch([&](const std::string&) {
        if (closedDuringRun) return;
        closedDuringRun = true;
        close(GetParam());
        guitest::pumpUntil([&] { return closes.closes > 0; }, 250);
        guitest::pumpEvents(20);
        stayed = !wxTopLevelWindows.IsEmpty() && frame_->IsShownOnScreen() && road::pageShown("Progress");
        guitest::saveScreenshot(
            frame_, std::string("real-close-during-removal-") + (GetParam() == CloseBy::kAltF4 ? "altf4" : "box"));
    });
    road::click("Remove");
    ASSERT_TRUE(closedDuringRun);
    EXPECT_EQ(closes.closes, 1);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(logHas("FrameWindow::OnClose: the removal is running; the window stays open."));
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }));
    // Only the question before the removal was asked.
    EXPECT_EQ(run_.questions, (std::vector<std::string>{"Remove the checked items now?"}));

    // On the finish page: no question, the wizard ends.
    guitest::pumpUntil([&] { return frame_->IsActive(); });
    close(GetParam());
    EXPECT_TRUE(guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); }));
    run_.app().mainFrame = nullptr;
    EXPECT_EQ(run_.questions.size(), 1u);
    EXPECT_TRUE(logHas("* Finished Uninstallation GUI"));
}

INSTANTIATE_TEST_SUITE_P(Way, WizardCloseRealInputTest, ::testing::Values(CloseBy::kAltF4, CloseBy::kCloseBox),
                         [](const ::testing::TestParamInfo<CloseBy>& info) {
                             return std::string(info.param == CloseBy::kAltF4 ? "AltF4" : "CloseBox");
                         });

// The wizard's question as the toolkit shows it, looked at while it waits for its answer.
struct ShownBox {
    bool opened = false;  // a box was up, waiting for its answer
    bool seen = false;    // and had the keyboard: looked at and answered
    bool rightToLeft = false;
    bool escapeIgnored = false;
    std::string caption;
    std::string focused;
    std::vector<std::string> buttons;
    int width = 0;
    int captionWidth = 0;

    // What a failed wait shows.
    std::string story() const {
        if (seen) return "the box was answered";
        return opened ? "a box came up but never had the keyboard" : "no box came up";
    }
};

// Watches from inside the box's modal loop for the box, checks Esc on it, saves its picture
// and answers it with Enter (its default button) once the box has the keyboard. It watches on
// until the box is gone and ends a box still up after some ten seconds (500 ticks, more on a
// busy machine) by itself, so a box that cannot be answered fails the test instead of holding
// it; the window manager gives a box the keyboard within a second or two on a loaded machine.
class BoxWatch : public wxTimer {
public:
    BoxWatch(ShownBox& shown, const std::string& shot) : shown_(shown), shot_(shot) { Start(20); }
    void Notify() override {
        if (busy_) return;
        wxDialog* box = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) box = dialog;
        if (box) shown_.opened = true;
        if (++ticks_ > 500 || (shown_.seen && !box)) {
            Stop();
            over_ = true;
            if (box) box->EndModal(wxID_NO);
            return;
        }
        if (!box || shown_.seen || !box->IsActive()) return;
        busy_ = true;
        look(*box);
        busy_ = false;
    }
    // Answered and gone, or given up.
    bool over() const { return over_; }

private:
    void look(wxDialog& box) {
        shown_.seen = true;
        shown_.rightToLeft = box.GetLayoutDirection() == wxLayout_RightToLeft;
        shown_.caption = box.GetTitle().utf8_string();
        shown_.width = box.GetClientSize().x;
        wxFont bold = box.GetFont();
        bold.MakeBold();
        box.GetTextExtent(box.GetTitle(), &shown_.captionWidth, nullptr, nullptr, nullptr, &bold);
        for (wxWindow* child : box.GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child))
                shown_.buttons.push_back(button->GetLabelText().utf8_string());
        if (auto* focus = dynamic_cast<wxButton*>(wxWindow::FindFocus()))
            shown_.focused = focus->GetLabelText().utf8_string();
        guitest::saveScreenshot(&box, shot_);
        wxUIActionSimulator input;
        input.Char(WXK_ESCAPE);
        guitest::pumpEvents(15);
        shown_.escapeIgnored = box.IsModal();
        input.Char(WXK_RETURN);
    }

    ShownBox& shown_;
    std::string shot_;
    int ticks_ = 0;
    bool busy_ = false;
    bool over_ = false;
};

// In Hebrew the question comes without a toolkit assertion (which fails the test), mirrored,
// with its whole caption, and No as the answer Enter gives; Esc does not answer it. Asked by
// Alt+F4 (the script's question) and by the Cancel button (the program's own).
TEST_F(WizardRealInputTest, InHebrewTheQuestionOnLeavingIsMirroredAndNoKeepsTheWizard) {
    ASSERT_NO_FATAL_FAILURE(startWizard({"/L:he"}, true));
    struct Way {
        const char* name;
        std::function<void()> ask;
    } ways[] = {{"altf4", [&] { close(CloseBy::kAltF4); }}, {"cancel", [&] { click("Cancel"); }}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(wxTopLevelWindows.Find(frame_)) << "the wizard has ended";
        ASSERT_TRUE(guitest::pumpUntil([&] { return activeForKeys(); })) << keyboardStory(frame_);
        ShownBox shown;
        BoxWatch watch(shown, std::string("real-he-question-") + way.name);
        const std::string keyboard = keyboardStory(frame_);
        Arrivals closes(frame_);
        way.ask();
        // The box opens and the watch answers it, or gives up on it.
        ASSERT_TRUE(guitest::pumpUntil([&] { return watch.over() && wxTopLevelWindows.GetCount() == 1; }, 1500))
            << shown.story() << "; " << closes.closes << " close requests; when asked: " << keyboard;
        ASSERT_TRUE(shown.seen) << shown.story() << "; " << closes.closes << " close requests; when asked: " << keyboard;
        EXPECT_TRUE(shown.rightToLeft);
        EXPECT_TRUE(shown.escapeIgnored);
        // Yes and No in Hebrew, from the language file.
        EXPECT_EQ(shown.buttons.size(), 2u);
        EXPECT_NE(std::find(shown.buttons.begin(), shown.buttons.end(), "\xd7\x9b\xd7\x9f"), shown.buttons.end());
        EXPECT_EQ(shown.focused, "\xd7\x9c\xd7\x90");
        EXPECT_GT(shown.width, shown.captionWidth) << shown.caption;
        // No: the wizard stays as it was.
        guitest::pumpEvents(10);
        ASSERT_TRUE(wxTopLevelWindows.Find(frame_)) << "the wizard has ended";
        EXPECT_TRUE(frame_->IsShownOnScreen());
        EXPECT_TRUE(road::pageShown("Welcome"));
        EXPECT_FALSE(logHas("* Finished Uninstallation GUI"));
    }
}

// Space toggles the item the keyboard is on, and its box shows the change at once.
TEST_F(WizardRealInputTest, SpaceOnATreeItemRedrawsItsBoxAtOnce) {
    ASSERT_NO_FATAL_FAILURE(startWizard());
    Tree* tree = run_.toSelection();
    ASSERT_NE(tree, nullptr);
    // Every item shows without scrolling.
    EXPECT_LE(tree->GetVirtualSize().y, tree->GetClientSize().y);
    // The keyboard went to the tree, on its first item.
    ASSERT_TRUE(guitest::pumpUntil([&] { return wxWindow::FindFocus() == tree; }));
    const wxTreeItemId printers = tree->GetFocusedItem();
    ASSERT_TRUE(printers.IsOk());
    EXPECT_EQ(tree->GetItemText(printers), "Printers");
    EXPECT_TRUE(tree->IsSelected(printers));
    ASSERT_EQ(tree->GetCheckState(printers), kTreeChecked);

    // The black of a tick in the state image left of the item's text.
    wxRect text;
    ASSERT_TRUE(tree->GetBoundingRect(printers, text, true));
    const wxRect box(tree->ClientToScreen(wxPoint(text.x - 20, text.y)), wxSize(18, text.height));
    auto tickShown = [&] {
        const wxImage pixels = guitest::grabScreen(box);
        int black = 0;
        for (int y = 0; y < pixels.GetHeight(); ++y)
            for (int x = 0; x < pixels.GetWidth(); ++x)
                black += pixels.GetRed(x, y) < 0x20 && pixels.GetGreen(x, y) < 0x20 && pixels.GetBlue(x, y) < 0x20;
        return black > 4;
    };
    ASSERT_TRUE(guitest::pumpUntil(tickShown));

    input_.Char(' ');
    ASSERT_TRUE(guitest::pumpUntil([&] { return tree->GetCheckState(printers) == kTreeUnchecked; }));
    EXPECT_TRUE(guitest::pumpUntil([&] { return !tickShown(); }, 50));
    guitest::saveScreenshot(frame_, "real-space-unchecked");
    input_.Char(' ');
    ASSERT_TRUE(guitest::pumpUntil([&] { return tree->GetCheckState(printers) == kTreeChecked; }));
    EXPECT_TRUE(guitest::pumpUntil(tickShown, 50));
}

// Enter on the selection page, the keyboard on the tree, presses the page's default button:
// Remove (Next, the welcome page's, is hidden there), which asks before it removes.
TEST_F(WizardRealInputTest, EnterOnTheSelectionPageAsksToRemove) {
    ASSERT_NO_FATAL_FAILURE(startWizard());
    Tree* tree = run_.toSelection();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(guitest::pumpUntil([&] { return frame_->IsActive() && wxWindow::FindFocus() == tree; }));
    ASSERT_TRUE(WindowRegistry::GetWindowByName("Remove")->IsEnabled());
    EXPECT_FALSE(WindowRegistry::GetWindowByName("Next")->IsShown());

    input_.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::pumpUntil([&] { return !run_.questions.empty(); }));
    EXPECT_EQ(run_.questions, (std::vector<std::string>{"Remove the checked items now?"}));
    // Answered Yes: the removal runs to its end.
    EXPECT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }, 3000));
    guitest::saveScreenshot(frame_, "real-enter-on-select-done");
}

// A product's name of 90 characters: after a removal that kept a printer for its documents,
// the finish page's title and text stand whole and the title says the product went in part,
// in each language (the parameter: the language's switch, none for English, and the title's
// last words).
struct LongNameCase {
    const char* language;
    std::vector<std::string> outcome;
};

class WizardLongNameRealInputTest : public WizardRealInputTest, public ::testing::WithParamInterface<LongNameCase> {};

TEST_P(WizardLongNameRealInputTest, TheFinishPageSaysWhatTheRunDidWhateverTheProductsName) {
    const LongNameCase& c = GetParam();
    ASSERT_TRUE(demo::install(machine("demo"), false));
    use(machine("demo"));
    ASSERT_TRUE(setProductName(
        machine("demo"), "Demo Imaging Printer Suite for Professional Offices and Workgroups 10.5 Enterprise Edition"));
    ASSERT_NE(plat::seedJob("Demo Laser 4000 PS", "report.txt", plat::kJobStatusSpooling), 0u);
    std::vector<CStdString> switches;
    if (*c.language) switches.push_back(std::string("/L:") + c.language);
    ASSERT_NO_FATAL_FAILURE(startOnCurrentMachine(switches, false));
    ASSERT_NO_FATAL_FAILURE(click("Next"));
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Select"); }));
    ASSERT_NO_FATAL_FAILURE(click("Remove"));
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }, 3000));
    guitest::pumpEvents(5);

    wxWindow* title = WindowRegistry::GetWindowByName("DonePartlyTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->IsShown());
    EXPECT_FALSE(WindowRegistry::GetWindowByName("DoneTitle")->IsShown());
    const std::string words = road::shownWords(title);
    for (const std::string& word : c.outcome) EXPECT_NE(words.find(word), std::string::npos) << words;
    EXPECT_EQ(road::textsCutOff(WindowRegistry::GetWindowByName("Done")), std::vector<std::string>{});
    guitest::saveScreenshot(frame_, std::string("real-long-name-done-") + (*c.language ? c.language : "en"));
}

INSTANTIATE_TEST_SUITE_P(
    Language, WizardLongNameRealInputTest,
    ::testing::Values(LongNameCase{"", {"has been partly removed"}}, LongNameCase{"de", {"wurde teilweise entfernt"}},
                      // "removed", "partly"
                      LongNameCase{"he", {"\xd7\x94\xd7\x95\xd7\xa1\xd7\xa8", "\xd7\x97\xd7\x9c\xd7\xa7\xd7\x99"}}),
    [](const ::testing::TestParamInfo<LongNameCase>& info) {
        return std::string(*info.param.language ? info.param.language : "en");
    });

}  // namespace
