#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/CheckBox.h"
#include "gui/ControlData.h"
#include "gui/FocusHandler.h"
#include "gui/Fonts.h"
#include "gui/GuiEvents.h"
#include "gui/LeafControls.h"
#include "gui/RadioButton.h"
#include "gui/TemplateItem.h"
#include "gui/TextWindow.h"
#include "gui/tests/ControlTestSupport.h"

namespace {

using guitest::pumpEvents;
using guitest::pumpUntil;
using guitest::sendKey;
using guitest::sendMouse;

// One event the page received: the control's id and the state it carried.
struct Told {
    int id;
    int state;
    bool operator==(const Told& other) const { return id == other.id && state == other.state; }
};
using ToldList = std::vector<Told>;

void PrintTo(const Told& told, std::ostream* out) { *out << "{" << told.id << "," << told.state << "}"; }

class CheckRadioTest : public guitest::ControlTest {
protected:
    CheckRadioTest() {
        panel_->SetBackgroundColour(*wxWHITE);
        panel_->SetForegroundColour(*wxBLACK);
        panel_->Bind(kEvtCheckboxCheck, [this](wxCommandEvent& e) { checks_.push_back({e.GetId(), e.GetInt()}); });
        panel_->Bind(kEvtRadioSelect, [this](wxCommandEvent& e) { radios_.push_back({e.GetId(), e.GetInt()}); });
    }
    ~CheckRadioTest() override {
        panel_->DestroyChildren();
        setFontFaceSource({});
        resetInterfaceFontsForTests();
    }

    CheckBox* checkBox(const char* name, int y = 10, const char* stored = "") {
        const int id = WindowRegistry::Register(name);
        WindowRegistry::SetValue(id, stored);
        auto* made = new CheckBox(panel_, id, name, wxPoint(10, y), wxSize(200, 20), wxNO_BORDER);
        WindowRegistry::SetWindow(id, made);
        return made;
    }
    RadioButton* radio(const char* name, long style, int y) {
        const int id = WindowRegistry::Register(name);
        auto* made = new RadioButton(panel_, id, name, wxPoint(10, y), wxSize(200, 20), style);
        WindowRegistry::SetWindow(id, made);
        return made;
    }

    // What the page was told since the last call (the events are queued; they are handled now).
    ToldList told(ToldList& list) {
        wxTheApp->ProcessPendingEvents();
        ToldList taken;
        taken.swap(list);
        return taken;
    }
    ToldList checks() { return told(checks_); }
    ToldList radios() { return told(radios_); }

    ToldList checks_;
    ToldList radios_;
};

TEST_F(CheckRadioTest, ACheckBoxTellsItsFirstStateAndEveryChangeTwiceForAClickOrTheSpaceBar) {
    WindowRegistry::Register("filler");  // ids 100 (filler), 101 (Keep), 102 (Ticked)
    CheckBox* keep = checkBox("Keep");
    EXPECT_EQ(checks(), (ToldList{{101, 0}}));
    EXPECT_FALSE(keep->IsChecked());
    // A check box whose stored value is "true" starts on and tells it twice.
    CheckBox* ticked = checkBox("Ticked", 40, "true");
    EXPECT_EQ(checks(), (ToldList{{102, 1}, {102, 1}}));
    EXPECT_TRUE(ticked->IsChecked());

    wxWindow* label = keep->GetLabelWindow();
    using Step = std::function<void()>;
    const struct {
        const char* what;
        Step step;
        ToldList told;
        bool checked;
    } steps[] = {
        {"the present state", [&] { keep->SetChecked(false); }, {}, false},
        {"a new state", [&] { keep->SetChecked(true); }, {{101, 1}}, true},
        {"a click on the box",
         [&] {
             sendMouse(keep, wxEVT_LEFT_DOWN, 5, 8);
             sendMouse(keep, wxEVT_LEFT_UP, 5, 8);
         },
         {{101, 0}, {101, 0}}, false},
        {"a click on the label",
         [&] {
             sendMouse(label, wxEVT_LEFT_DOWN, 20, 5);
             sendMouse(label, wxEVT_LEFT_UP, 20, 5);
         },
         {{101, 1}, {101, 1}}, true},
        {"a press released outside",
         [&] {
             sendMouse(keep, wxEVT_LEFT_DOWN, 5, 8);
             sendMouse(keep, wxEVT_LEAVE_WINDOW, 300, 8);
             sendMouse(keep, wxEVT_LEFT_UP, 300, 8);
         },
         {{101, 0}}, false},
        {"the space bar",
         [&] {
             EXPECT_TRUE(sendKey(keep, wxEVT_KEY_DOWN, WXK_SPACE));
             EXPECT_TRUE(sendKey(keep, wxEVT_KEY_UP, WXK_SPACE));
         },
         {{101, 1}, {101, 1}}, true},
        {"another key or Alt with the space bar",
         [&] {
             EXPECT_FALSE(sendKey(keep, wxEVT_KEY_DOWN, 'A'));
             EXPECT_FALSE(sendKey(keep, wxEVT_KEY_DOWN, WXK_SPACE, WXK_NONE, true));
             EXPECT_FALSE(sendKey(keep, wxEVT_KEY_UP, WXK_SPACE, WXK_NONE, true));
         },
         {}, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        EXPECT_EQ(checks(), s.told);
        EXPECT_EQ(keep->IsChecked(), s.checked);
        EXPECT_FALSE(keep->IsTracking());
        EXPECT_FALSE(keep->HasCapture());
    }
    EXPECT_TRUE(ticked->IsChecked());
}

TEST_F(CheckRadioTest, CheckingARadioButtonUnchecksOnlyTheOthersOfItsGroup) {
    // A (group), B, C (group), D, then E alone between two other controls.
    RadioButton* a = radio("A", RadioButton::kGroupStyle, 10);
    RadioButton* b = radio("B", 0, 35);
    RadioButton* c = radio("C", RadioButton::kGroupStyle, 60);
    RadioButton* d = radio("D", 0, 85);
    new wxStaticText(panel_, wxID_ANY, "between", wxPoint(10, 110));
    RadioButton* e = radio("E", 0, 135);
    new wxStaticText(panel_, wxID_ANY, "after", wxPoint(10, 160));
    const std::vector<RadioButton*> all{a, b, c, d, e};
    auto states = [&] {
        std::string on;
        for (RadioButton* button : all) on += button->IsChecked() ? '1' : '0';
        return on;
    };
    // The first of each group starts checked, and the stored values say so.
    EXPECT_EQ(states(), "10100");
    std::string stored;
    for (RadioButton* button : all) stored += WindowRegistry::GetValue(button->GetId()) + " ";
    EXPECT_EQ(stored, "true false true false false ");

    const struct {
        RadioButton* checked;
        const char* states;
    } cases[] = {{b, "01100"}, {d, "01010"}, {c, "01100"}, {a, "10100"}, {e, "10101"}, {d, "10011"}};
    for (const auto& c : cases) {
        c.checked->SetChecked(true);
        EXPECT_EQ(states(), c.states) << c.checked->GetName();
    }
    // Setting the state tells the page nothing.
    EXPECT_TRUE(radios().empty());
}

TEST_F(CheckRadioTest, ARadioButtonIsCheckedByAReleaseInsideOrTheSpaceBarAndTellsThePageOnce) {
    RadioButton* first = radio("First", RadioButton::kGroupStyle, 10);
    RadioButton* second = radio("Second", 0, 35);
    const int id = second->GetId();

    // A press released outside changes nothing.
    sendMouse(second, wxEVT_LEFT_DOWN, 5, 8);
    EXPECT_TRUE(second->IsTracking());
    sendMouse(second, wxEVT_LEAVE_WINDOW, 300, 8);
    sendMouse(second, wxEVT_LEFT_UP, 300, 8);
    EXPECT_FALSE(second->IsChecked());
    EXPECT_TRUE(radios().empty());

    sendMouse(second->GetLabelWindow(), wxEVT_LEFT_DOWN, 10, 5);
    sendMouse(second->GetLabelWindow(), wxEVT_LEFT_UP, 10, 5);
    EXPECT_TRUE(second->IsChecked());
    EXPECT_FALSE(first->IsChecked());
    EXPECT_EQ(radios(), (ToldList{{id, 1}}));
    EXPECT_FALSE(second->HasCapture());

    // Enter goes on to the default button, Tab to the next control; other keys stay here.
    EXPECT_FALSE(sendKey(first, wxEVT_KEY_DOWN, WXK_RETURN));
    EXPECT_FALSE(sendKey(first, wxEVT_KEY_DOWN, WXK_TAB));
    EXPECT_TRUE(sendKey(first, wxEVT_KEY_DOWN, 'A'));
    EXPECT_TRUE(sendKey(first, wxEVT_KEY_UP, 'A'));
    EXPECT_FALSE(first->IsChecked());
    EXPECT_TRUE(sendKey(first, wxEVT_KEY_DOWN, WXK_SPACE));
    EXPECT_TRUE(first->IsTracking());
    EXPECT_TRUE(sendKey(first, wxEVT_KEY_UP, WXK_SPACE));
    EXPECT_TRUE(first->IsChecked());
    EXPECT_FALSE(second->IsChecked());
    EXPECT_EQ(radios(), (ToldList{{first->GetId(), 1}}));
}

// Radio buttons as the control factory makes them from template items, in the interface
// language's reading direction, between two buttons.
class RadioKeysTest : public CheckRadioTest {
protected:
    ~RadioKeysTest() override { FocusHandler::DeleteAll(); }

    void makePage(const char* language) {
        this->language(language, "");
        panel_->DestroyChildren();
        WindowRegistry::ResetForTests();
        FocusHandler::DeleteAll();
        texts_.clear();
        before_ = new wxButton(panel_, wxID_ANY, "Before", wxPoint(20, 5), wxSize(120, 26));
        // A group of four whose second button is off, then a group of two.
        const struct {
            const char* name;
            std::int32_t style;
        } items[] = {{"A", RadioButton::kGroupStyle}, {"B", -1}, {"C", -1}, {"D", -1},
                     {"E", RadioButton::kGroupStyle}, {"F", -1}};
        int y = 40;
        for (const auto& made : items) {
            texts_.push_back(std::make_unique<ControlData>());
            texts_.back()->SetText(std::string("Choice ") + made.name);
            TemplateItem item;
            item.kind = kKindRadioButton;
            item.SetName(made.name);
            item.x = 20;
            item.y = y;
            item.width = 200;
            item.height = 20;
            item.style = made.style;
            item.controlData = texts_.back().get();
            ASSERT_NE(item.Create(panel_, nullptr), nullptr) << made.name;
            y += 25;
        }
        after_ = new wxButton(panel_, wxID_ANY, "After", wxPoint(20, y), wxSize(120, 26));
        named("B")->Enable(false);
        ASSERT_TRUE(pumpUntil([&] { return named("F")->IsShownOnScreen(); }));
        radios();
    }

    static RadioButton* named(const char* name) {
        return dynamic_cast<RadioButton*>(WindowRegistry::GetWindowByName(name));
    }
    // The names of the checked buttons.
    static std::string checked() {
        std::string on;
        for (const char* name : {"A", "B", "C", "D", "E", "F"})
            if (named(name)->IsChecked()) on += name;
        return on;
    }
    static std::string focused() {
        for (const char* name : {"A", "B", "C", "D", "E", "F"})
            if (wxWindow::FindFocus() == named(name)) return name;
        return "";
    }
    // The key typed through the display on the window with the keyboard; true when the
    // keyboard then is on `to`.
    bool typed(wxWindow* on, int key, int modifiers, wxWindow* to) {
        on->SetFocus();
        if (!pumpUntil([&] { return wxWindow::FindFocus() == on; })) return false;
        pumpEvents(3);
        return realInput([&] { wxUIActionSimulator().Char(key, modifiers); },
                         [&] { return wxWindow::FindFocus() == to; });
    }

    std::vector<std::unique_ptr<ControlData>> texts_;
    wxButton* before_ = nullptr;
    wxButton* after_ = nullptr;
};

// The arrow keys move the focus and the choice round the group, past a button that is off
// or hidden, and tell the page as a click does; laid out right to left, Left goes on and
// Right back. The other group keeps its choice.
TEST_F(RadioKeysTest, TheArrowKeysMoveTheChoiceRoundTheGroupInEitherReadingDirection) {
    for (const char* language : {"en", "he"}) {
        SCOPED_TRACE(language);
        const bool rtl = std::string(language) == "he";
        ASSERT_NO_FATAL_FAILURE(makePage(language));
        EXPECT_EQ(named("A")->GetLayoutDirection(), rtl ? wxLayout_RightToLeft : wxLayout_LeftToRight);
        const int on = rtl ? WXK_LEFT : WXK_RIGHT;
        const int back = rtl ? WXK_RIGHT : WXK_LEFT;
        const struct {
            int key;
            const char* to;
        } steps[] = {{WXK_DOWN, "C"}, {WXK_DOWN, "D"}, {WXK_DOWN, "A"}, {WXK_UP, "D"},        {back, "C"},
                     {on, "D"},       {on, "A"},       {back, "D"},     {WXK_NUMPAD_UP, "C"}, {WXK_NUMPAD_DOWN, "D"}};
        RadioButton* from = named("A");
        for (const auto& step : steps) {
            SCOPED_TRACE(std::to_string(step.key) + " to " + step.to);
            EXPECT_TRUE(sendKey(from, wxEVT_KEY_DOWN, step.key));
            EXPECT_EQ(checked(), std::string(step.to) + "E");
            EXPECT_EQ(radios(), (ToldList{{named(step.to)->GetId(), 1}}));
            from = named(step.to);
        }
        // Tab stops only at each group's checked button.
        std::string stops;
        for (const char* name : {"A", "B", "C", "D", "E", "F"})
            if (named(name)->CanAcceptFocusFromKeyboard()) stops += name;
        EXPECT_EQ(stops, "DE");
        guitest::saveScreenshot(panel_, std::string("radio-keys-") + language);

        // With the others hidden or off the choice stays, and nothing is told.
        named("A")->Hide();
        named("C")->Hide();
        EXPECT_TRUE(sendKey(named("D"), wxEVT_KEY_DOWN, WXK_DOWN));
        EXPECT_TRUE(sendKey(named("D"), wxEVT_KEY_DOWN, on));
        EXPECT_EQ(checked(), "DE");
        EXPECT_TRUE(radios().empty());
        named("A")->Show();
        named("C")->Show();
        // The second group's own round.
        EXPECT_TRUE(sendKey(named("E"), wxEVT_KEY_DOWN, WXK_UP));
        EXPECT_EQ(checked(), "DF");
        EXPECT_EQ(radios(), (ToldList{{named("F")->GetId(), 1}}));
    }
}

// Typed through the display: run apart, on a display of their own.
using RadioKeysRealInputTest = RadioKeysTest;

// Tab stops once in each group, at its checked button, forward and back, and the arrow keys
// take the keyboard with the choice; a group whose checked button cannot take the focus is
// entered at its first one that can.
TEST_F(RadioKeysRealInputTest, TabStopsAtTheCheckedButtonOfEachGroupAndTheArrowsTakeTheKeyboardAlong) {
    for (const char* language : {"en", "he"}) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(makePage(language));
        named("C")->SetChecked(true);
        named("F")->SetChecked(true);
        pumpEvents(3);
        const struct {
            wxWindow* from;
            int key;
            int modifiers;
            wxWindow* to;
        } steps[] = {
            {before_, WXK_TAB, wxMOD_NONE, named("C")},
            {named("C"), WXK_TAB, wxMOD_NONE, named("F")},
            {named("F"), WXK_TAB, wxMOD_NONE, after_},
            {after_, WXK_TAB, wxMOD_SHIFT, named("F")},
            {named("F"), WXK_TAB, wxMOD_SHIFT, named("C")},
            {named("C"), WXK_TAB, wxMOD_SHIFT, before_},
            // Laid out right to left, Left goes on.
            {named("C"), std::string(language) == "he" ? WXK_LEFT : WXK_RIGHT, wxMOD_NONE, named("D")},
            {named("D"), WXK_TAB, wxMOD_NONE, named("F")},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(step.from->GetLabel().utf8_string()) + " " + std::to_string(step.key));
            EXPECT_TRUE(typed(step.from, step.key, step.modifiers, step.to)) << focused();
        }
        EXPECT_EQ(checked(), "DF");
        // The checked button off: the group's first that can take the focus stands for it.
        named("D")->Enable(false);
        pumpEvents(3);
        EXPECT_TRUE(typed(before_, WXK_TAB, wxMOD_NONE, named("A"))) << focused();
        EXPECT_TRUE(typed(named("A"), WXK_TAB, wxMOD_NONE, named("F"))) << focused();
        named("D")->Enable(true);
    }
}

// Typed or clicked through the display: run apart, on a display of their own.
using CheckRadioRealInputTest = CheckRadioTest;

TEST_F(CheckRadioRealInputTest, RealClicksAndKeysReachTheControls) {
    CheckBox* keep = checkBox("Keep", 10);
    RadioButton* one = radio("One", RadioButton::kGroupStyle, 40);
    RadioButton* two = radio("Two", 0, 65);
    ASSERT_TRUE(pumpUntil([&] { return two->IsShownOnScreen() && two->GetLabelWindow()->IsShownOnScreen(); }));
    checks();

    wxUIActionSimulator input;
    auto clickAt = [&](wxWindow* window, const wxPoint& at) {
        return [&input, window, at] {
            input.MouseMove(window->ClientToScreen(at));
            pumpUntil([&] { return wxGetMousePosition() == window->ClientToScreen(at); }, 100);
            input.MouseClick();
        };
    };
    ASSERT_TRUE(realInput(clickAt(keep, wxPoint(6, 10)), [&] { return checks_.size() >= 2; }));
    EXPECT_EQ(checks(), (ToldList{{keep->GetId(), 1}, {keep->GetId(), 1}}));
    EXPECT_TRUE(keep->IsChecked());
    EXPECT_EQ(wxWindow::FindFocus(), keep);

    // The space bar on the focused check box.
    ASSERT_TRUE(realInput([&] { input.Char(' '); }, [&] { return checks_.size() >= 2; }));
    EXPECT_FALSE(keep->IsChecked());

    // A click on a radio button's label text.
    ASSERT_TRUE(realInput(clickAt(two->GetLabelWindow(), wxPoint(8, 6)), [&] { return !radios_.empty(); }));
    EXPECT_EQ(radios(), (ToldList{{two->GetId(), 1}}));
    EXPECT_TRUE(two->IsChecked());
    EXPECT_FALSE(one->IsChecked());
}

// Read from the screen: run apart, on a display of their own, where no other test's window
// can cover the control.
using CheckRadioOnScreenTest = CheckRadioTest;

// The radio's ring shows all round on a white page, its lower right as its upper left.
TEST_F(CheckRadioOnScreenTest, TheRadioRingShowsAllRoundOnAWhitePage) {
    panel_->SetBackgroundColour(*wxWHITE);
    radio("One", RadioButton::kGroupStyle, 10);
    // Unchecked: the ring alone.
    RadioButton* one = radio("Two", 0, 40);
    one->SetBackgroundColour(*wxWHITE);
    ASSERT_TRUE(pumpUntil([&] { return one->IsShownOnScreen(); }));
    const wxImage pixels = guitest::grabWindow(one);
    ASSERT_TRUE(pixels.IsOk());
    // The dark pixels of the box, beside the label.
    const int width = std::min(pixels.GetWidth(), one->BoxSide() + 6);
    int left = width, right = -1, top = pixels.GetHeight(), bottom = -1;
    std::vector<wxPoint> dark;
    for (int y = 0; y < pixels.GetHeight(); ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixels.GetRed(x, y) + pixels.GetGreen(x, y) + pixels.GetBlue(x, y) >= 3 * 0xA0) continue;
            dark.emplace_back(x, y);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_FALSE(dark.empty());
    // Round, and within the control: not cut off at its bottom.
    EXPECT_GT(top, 0);
    EXPECT_LT(bottom, pixels.GetHeight() - 1);
    EXPECT_NEAR(right - left, bottom - top, 1);
    // The ring's lower right quarter drawn as its upper left.
    const wxPoint centre((left + right) / 2, (top + bottom) / 2);
    const int inner = (right - left) / 2 - 3;
    auto onRing = [&](const wxPoint& p) {
        const wxPoint d = p - centre;
        return d.x * d.x + d.y * d.y > inner * inner;
    };
    const auto lowerRight = std::count_if(dark.begin(), dark.end(), [&](const wxPoint& p) {
        return onRing(p) && p.x > centre.x && p.y > centre.y;
    });
    const auto upperLeft = std::count_if(dark.begin(), dark.end(), [&](const wxPoint& p) {
        return onRing(p) && p.x < centre.x && p.y < centre.y;
    });
    EXPECT_GE(lowerRight * 2, upperLeft);
}

// The looks, through the factory as the wizard makes them, in both reading directions. The
// pictures are saved only when GUI_SHOTS_DIR is set; the states are checked either way.
TEST_F(CheckRadioTest, TheFactoryMakesBothInEitherReadingDirection) {
    setFontFaceSource([](const std::string&) { return std::vector<std::string>{"DejaVu Sans"}; });
    for (const char* language : {"en", "he"}) {
        SCOPED_TRACE(language);
        this->language(language, "");
        resetInterfaceFontsForTests();
        panel_->DestroyChildren();
        WindowRegistry::ResetForTests();
        std::vector<std::unique_ptr<ControlData>> texts;
        auto make = [&](int kind, const char* name, const char* text, int y, std::int32_t style, bool checked,
                        bool enabled) {
            texts.push_back(std::make_unique<ControlData>());
            texts.back()->SetText(text);
            TemplateItem item;
            item.kind = kind;
            item.SetName(name);
            item.x = 20;
            item.y = y;
            item.width = 260;
            item.height = 20;
            item.controlData = texts.back().get();
            item.style = style;
            auto* made = dynamic_cast<ChoiceControl*>(item.Create(panel_, nullptr));
            EXPECT_NE(made, nullptr) << name;
            if (!made) return made;
            made->SetChecked(checked);
            made->Enable(enabled);
            return made;
        };
        const bool rtl = std::string(language) == "he";
        // Hebrew labels in the Hebrew interface ("keep settings"), as its language file has them.
        const char* keep = "\xe4\xf9\xe0\xf8 \xe4\xe2\xe3\xf8\xe5\xfa";
        auto text = [&](const char* english) { return rtl ? keep : english; };
        ChoiceControl* on = make(kKindCheckBox, "On", text("Keep my settings"), 10, -1, true, true);
        make(kKindCheckBox, "Off", text("Also remove the <b>printer</b> folders"), 35, -1, false, true);
        make(kKindCheckBox, "OffDisabled", text("Disabled, off"), 60, -1, false, false);
        make(kKindCheckBox, "OnDisabled", text("Disabled, on"), 85, -1, true, false);
        // The finish page's restart choice, Hebrew with a word in Latin letters.
        make(kKindRadioButton, "Now",
             rtl ? "\xeb\xef, \xe4\xf4\xf2\xec \xee\xe7\xe3\xf9 \xe0\xfa Windows \xf2\xeb\xf9\xe9\xe5" : "Restart now",
             120, RadioButton::kGroupStyle, true, true);
        make(kKindRadioButton, "Later", text("Restart later"), 145, 0, false, true);
        make(kKindRadioButton, "NowDisabled", text("Disabled, on"), 170, RadioButton::kGroupStyle, true, false);
        make(kKindRadioButton, "LaterDisabled", text("Disabled, off"), 195, 0, false, false);
        ASSERT_NE(on, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return on->GetLabelWindow()->IsShownOnScreen(); }));
        // The label is an HTML text in the page's face (shown with each word read right to
        // left in a right-to-left interface), and stands on the box's far side there, beside
        // the box.
        EXPECT_NE(on->GetLabelWindow()->GetPageText().find(text("Keep my settings")), std::string::npos);
        const wxString mark(wxUniChar(0x200F), 1);
        const wxString keepShown = mark + wxString::FromUTF8("\xd7\x94\xd7\xa9\xd7\x90\xd7\xa8 ") + mark +
                                   wxString::FromUTF8("\xd7\x94\xd7\x92\xd7\x93\xd7\xa8\xd7\x95\xd7\xaa");
        EXPECT_EQ(on->GetLabelWindow()->ToText(), rtl ? keepShown : wxString("Keep my settings"));
        const wxRect label = on->GetLabelWindow()->GetScreenRect();
        const wxRect control = on->GetScreenRect();
        if (rtl) {
            EXPECT_EQ(on->GetLabelWindow()->GetLayoutDirection(), wxLayout_RightToLeft);
            EXPECT_LT(label.GetRight(), control.GetRight() - on->BoxSide());
        } else {
            EXPECT_GT(label.GetLeft(), control.GetLeft() + on->BoxSide());
        }
        EXPECT_TRUE(WindowRegistry::GetValue(WindowRegistry::GetIdByName("Now")) == "true");
        on->SetFocus();
        pumpUntil([&] { return wxWindow::FindFocus() == on; });
        guitest::saveScreenshot(panel_, std::string("check-radio-") + language);
    }
}

}  // namespace
