/*
 * Tests a splitter's panes under left-to-right and right-to-left interface languages, the registry
 * entries that go with its windows, and when it takes the focus. The first three tests call
 * make(), which registers each window's name to get its id, builds the window with that id and
 * then enters the window under it. Where the language matters, it is set before make(). The panes
 * are told apart by logical order (a first, b second), while their positions show which side of
 * the screen each landed on.
 */
#include <gtest/gtest.h>

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/SplitterWindow.h"
#include "gui/tests/ControlTestSupport.h"

namespace {

class SplitterWindowTest : public guitest::ControlTest {
protected:
    // A splitter 600 by 300 with two registered panes, as the factory and the pages make them.
    void make() {
        // The name is registered first because the constructor needs the id; the window can be
        // entered under that id only once it exists.
        splitter = new SplitterWindow(panel_, WindowRegistry::Register("mainSplitter"), wxPoint(0, 0),
                                      wxSize(600, 300), 0, "splitterWindow");
        WindowRegistry::SetWindow(splitter->GetId(), splitter);
        a = pane("A");
        b = pane("B");
    }
    wxWindow* pane(const char* name) {
        auto* made = new wxPanel(splitter, WindowRegistry::Register(name));
        WindowRegistry::SetWindow(made->GetId(), made);
        return made;
    }

    // Plain pointers that own nothing: the panel owns the splitter and the splitter its panes.
    // They dangle once the splitter is destroyed, until make() sets them again.
    SplitterWindow* splitter = nullptr;
    wxWindow* a = nullptr;
    wxWindow* b = nullptr;
};

TEST_F(SplitterWindowTest, ARightToLeftInterfaceShowsAVerticalSplitTheOtherWayRound) {
    struct Case {
        const char* language;
        bool vertical;
        bool mirrored;
    } cases[] = {
        {"en", true, false},
        {"he", true, true},
        {"ar", true, true},
        {"he", false, false},
    };
    for (const Case& c : cases) {
        language(c.language, "");
        make();
        // The factory counts a right-to-left sash from the right: 200 becomes 600 - 200.
        const bool split = c.vertical ? splitter->SplitVertically(a, b, c.mirrored ? 400 : 200)
                                      : splitter->SplitHorizontally(a, b, 100);
        ASSERT_TRUE(split);
        EXPECT_EQ(splitter->IsMirrored(), c.mirrored) << c.language;
        EXPECT_EQ(splitter->GetLeftPane(), a) << c.language;
        EXPECT_EQ(splitter->GetRightPane(), b) << c.language;
        if (c.vertical) {
            // The logical first pane keeps its 200 pixels on its own side.
            const wxWindow* leftOnScreen = c.mirrored ? b : a;
            const wxWindow* rightOnScreen = c.mirrored ? a : b;
            EXPECT_EQ(leftOnScreen->GetPosition().x, 0) << c.language;
            // Greater than the width less one means at or beyond the left pane's right edge, so
            // the panes do not overlap.
            EXPECT_GT(rightOnScreen->GetPosition().x, leftOnScreen->GetSize().x - 1) << c.language;
            // Mirrored, a lies right of the sash at 400 and gets 600 - 400 = 200 pixels; the
            // tolerance of 8 leaves room for the sash itself.
            EXPECT_NEAR(a->GetSize().x, 200, 8) << c.language;
        } else {
            EXPECT_LT(a->GetPosition().y, b->GetPosition().y);
        }
        // Destroyed in each round, since the next make() registers the same three names again.
        splitter->Destroy();
    }
}

TEST_F(SplitterWindowTest, AMirroredSplitterWithOnlyItsFirstWindowFindsItOnlyWithFallback) {
    language("he", "");
    make();
    splitter->SetSplitMode(wxSPLIT_VERTICAL);
    splitter->Initialize(a);
    EXPECT_EQ(splitter->GetLeftPane(false), nullptr);
    EXPECT_EQ(splitter->GetLeftPane(true), a);
    EXPECT_EQ(splitter->GetRightPane(), a);

    // The same splitter now answers the other way round without being split anew, so the side
    // follows the language at the time of the call, not the one it was made under.
    language("en", "");
    EXPECT_EQ(splitter->GetLeftPane(false), a);
    EXPECT_EQ(splitter->GetRightPane(), nullptr);
}

TEST_F(SplitterWindowTest, DestroyingTheSplitterTakesItsPanesAndTheirEntries) {
    make();
    ASSERT_TRUE(splitter->SplitVertically(a, b, 200));
    // The ids are copied out first, because the three pointers may not be used after the delete.
    const int ids[] = {splitter->GetId(), a->GetId(), b->GetId()};
    // An entry outside the splitter, to show that the delete removes the splitter's own entries
    // and leaves the others.
    const int other = WindowRegistry::Register("Other");
    bool bDestroyed = false;
    b->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent&) { bDestroyed = true; });
    delete splitter;
    for (int id : ids) EXPECT_EQ(WindowRegistry::GetWindowById(id), nullptr) << id;
    for (const char* name : {"mainSplitter", "A", "B"}) EXPECT_EQ(WindowRegistry::GetIdByName(name), -1) << name;
    EXPECT_EQ(WindowRegistry::GetIdByName("Other"), other);
    EXPECT_TRUE(bDestroyed);
    EXPECT_TRUE(panel_->GetChildren().empty());
}

TEST_F(SplitterWindowTest, TakesTheFocusWhenShownEnabledAndAChildDoes) {
    splitter = new SplitterWindow(panel_, wxID_ANY, wxPoint(0, 0), wxSize(600, 300), 0, "splitterWindow");
    splitter->SplitVertically(new wxStaticText(splitter, wxID_ANY, "a"), new wxStaticText(splitter, wxID_ANY, "b"));
    EXPECT_FALSE(splitter->AcceptsFocus());
    // Neither pane: any child that takes the focus is enough, and the two static texts do not.
    new wxTextCtrl(splitter, wxID_ANY);
    EXPECT_TRUE(splitter->AcceptsFocus());
    splitter->Enable(false);
    EXPECT_FALSE(splitter->AcceptsFocus());
    splitter->Enable(true);
    splitter->Hide();
    EXPECT_FALSE(splitter->AcceptsFocus());
}

}  // namespace
