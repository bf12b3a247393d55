/*
 * Sends made-up mouse and key events to ExtButton and checks the clicks it raises, the caption and
 * image of each state, and which button carries the default look. A test fills ButtonData
 * descriptions, builds buttons from them on the fixture's panel, and reads the result from the
 * button, its label window and WindowRegistry. What a button has drawn is known only after a
 * paint, so those checks go through repaint() first. Descriptions must outlive the buttons made
 * from them.
 */
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/ControlData.h"
#include "gui/DisplayMetrics.h"
#include "gui/ExtButton.h"
#include "gui/TextWindow.h"
#include "gui/tests/ControlTestSupport.h"
#include "platform/Paths.h"

namespace {

using guitest::pumpUntil;
using guitest::sendKey;
using guitest::sendMouse;

class ExtButtonTest : public guitest::ControlTest {
protected:
    // Button events travel up from child to parent, so this one handler hears the buttons placed
    // directly on the panel as well as those on a page inside it.
    ExtButtonTest() {
        panel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { clicks.push_back(event.GetId()); });
    }
    // The buttons go before their descriptions, as the application's own descriptions outlive them.
    ~ExtButtonTest() override { panel_->DestroyChildren(); }

    // The reference stays good when more descriptions are added: the vector may move its pointers,
    // but not the objects they point to.
    ButtonData& describe(const char* text) {
        descriptions.push_back(std::make_unique<ButtonData>());
        descriptions.back()->SetText(text);
        return *descriptions.back();
    }

    // The id must be registered before the button is built with it, and the window can be entered
    // only once it exists. The buttons all start at the same place, so a test that shows two moves
    // one away.
    ExtButton* button(ControlData* description, const char* name = "Next", wxWindow* parent = nullptr) {
        const int id = WindowRegistry::Register(name);
        auto* made = new ExtButton(parent ? parent : panel_, id, description, wxPoint(10, 10), wxSize(120, 36),
                                   wxNO_BORDER);
        WindowRegistry::SetWindow(id, made);
        return made;
    }

    // Draws the button now and waits until it has.
    static void repaint(ExtButton* target) {
        // Read before the refresh, so that only a paint made from here on ends the wait.
        const int before = target->PaintCount();
        target->Refresh();
        target->Update();
        EXPECT_TRUE(pumpUntil([&] { return target->PaintCount() > before; })) << "no paint";
    }

    // The focus may arrive only after the toolkit has handled some events, hence the wait. False
    // means that the rounds ran out, and a caller that depends on the focus should stop there.
    static bool focus(wxWindow* target) {
        target->SetFocus();
        return pumpUntil([target] { return wxWindow::FindFocus() == target; });
    }

    // A small BMP of one colour on the machine.
    std::string image(const std::string& name, const wxColour& colour) {
        // The picture is saved under the host's path, but the machine's path is returned, as that
        // is the form the descriptions are given.
        const std::string path = "C:\\Img\\" + name + ".bmp";
        std::filesystem::path host;
        EXPECT_TRUE(plat::toHost(path, host));
        std::filesystem::create_directories(host.parent_path());
        wxImage picture(20, 12);
        picture.SetRGB(wxRect(0, 0, 20, 12), colour.Red(), colour.Green(), colour.Blue());
        EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(host.string()), wxBITMAP_TYPE_BMP));
        return path;
    }

    // Members are destroyed after the destructor's body but before the base class, which holds the
    // panel. This is why the destructor removes the buttons itself.
    std::vector<std::unique_ptr<ButtonData>> descriptions;
    std::vector<int> clicks;
};

// The mouse button clicks when it is released with the pointer inside, Return clicks as it goes
// down, and space clicks when it comes up. Where the pointer is follows from enter, leave and
// motion events alike.
TEST_F(ExtButtonTest, APressEndingInsideClicksAndOneEndingOutsideDoesNot) {
    ExtButton* next = button(&describe("Next"));
    wxWindow* label = next->GetLabelWindow();
    using Step = std::function<bool()>;  // true: a handler took the event
    // The button is 120 by 36, so x = 200 lies outside it and 60,18 is its centre.
    const Step down = [&] { return sendMouse(next, wxEVT_LEFT_DOWN, 5, 5); };
    const Step up = [&] { return sendMouse(next, wxEVT_LEFT_UP, 5, 5); };
    const Step leave = [&] { return sendMouse(next, wxEVT_LEAVE_WINDOW, 200, 5); };
    const Step enter = [&] { return sendMouse(next, wxEVT_ENTER_WINDOW, 5, 5); };
    // While the button holds the mouse, the toolkit may report a return over the label as
    // no entry at all: the pointer's moves tell.
    const Step moveOut = [&] { return !sendMouse(next, wxEVT_MOTION, 200, 5); };
    // Negated because the button notes the motion but lets the event go on, so a step that went
    // well still returns true.
    const Step moveIn = [&] { return !sendMouse(next, wxEVT_MOTION, 60, 18); };
    // The caption is a window of its own and receives the mouse in place of the button; a press
    // there has to count as a press of the button.
    const Step labelDown = [&] { return sendMouse(label, wxEVT_LEFT_DOWN, 20, 10); };
    const Step labelUp = [&] { return sendMouse(label, wxEVT_LEFT_UP, 20, 10); };
    // The inner lambda copies its arguments, since it runs long after this call has returned.
    const auto key = [&](wxEventType type, int code, bool alt = false) -> Step {
        return [=] { return sendKey(next, type, code, WXK_NONE, alt); };
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int clicks;
        bool pressedAfter;
    } cases[] = {
        {"press and release", {down, up}, 1, false},
        {"drag out and release", {down, leave, up}, 0, false},
        {"drag out and back in", {down, leave, enter, up}, 1, false},
        {"move out and release", {down, moveOut, up}, 0, false},
        {"move out and back over the caption", {down, leave, moveIn, up}, 1, false},
        {"press the caption", {labelDown, labelUp}, 1, false},
        {"Return on key down", {key(wxEVT_KEY_DOWN, WXK_RETURN)}, 1, false},
        {"space down", {key(wxEVT_KEY_DOWN, WXK_SPACE)}, 0, true},
        {"space down and up", {key(wxEVT_KEY_DOWN, WXK_SPACE), key(wxEVT_KEY_UP, WXK_SPACE)}, 1, false},
        {"other keys", {key(wxEVT_KEY_DOWN, 'A'), key(wxEVT_KEY_UP, 'A')}, 0, false},
    };
    for (const Case& c : cases) {
        clicks.clear();
        for (const Step& step : c.steps) EXPECT_TRUE(step()) << c.what;
        // Expects the button's id repeated c.clicks times: one click means exactly one event, and
        // none means an empty list.
        EXPECT_EQ(clicks, std::vector<int>(c.clicks, next->GetId())) << c.what;
        EXPECT_EQ(next->IsPressed(), c.pressedAfter) << c.what;
        // A mouse capture left behind would keep drawing the pointer's events to this button after
        // the press is over.
        EXPECT_FALSE(next->HasCapture()) << c.what;
        // Needed after "space down", which leaves the button pressed. The click this release
        // raises is wiped when the next case clears the list.
        sendKey(next, wxEVT_KEY_UP, WXK_SPACE);  // ends a press that is left over
    }

    // Alt with Return or space, and Tab, go on to the page; nothing clicks.
    clicks.clear();
    // Neither the press nor the release may be taken, or the page would never see the key.
    for (int code : {WXK_RETURN, WXK_SPACE}) {
        EXPECT_FALSE(sendKey(next, wxEVT_KEY_DOWN, code, WXK_NONE, true));
        EXPECT_FALSE(sendKey(next, wxEVT_KEY_UP, code, WXK_NONE, true));
    }
    EXPECT_FALSE(sendKey(next, wxEVT_KEY_DOWN, WXK_TAB));
    EXPECT_TRUE(clicks.empty());
}

// States are numbered 0 normal, 1 focused, 2 pressed, 3 both and 4 disabled. One button has a
// caption and image for each; the other has a single caption and the up image, and so shows what
// stands in for those left out.
TEST_F(ExtButtonTest, EachStateShowsItsCaptionAndImage) {
    ButtonData& data = describe("<b>Normal</b>");
    data.SetCaption(1, "Focused");
    data.SetCaption(2, "Pressed");
    data.SetCaption(3, "Pressed focused");
    data.SetCaption(4, "Disabled");
    // The first colour is the face: 0, 80, 160 reappears below as #0050a0 in the label's page.
    data.SetColours(wxColour(0, 80, 160), wxColour(255, 200, 0), wxColour(0, 40, 80), wxColour(120, 180, 255));
    data.SetImages(image("up", wxColour(0, 120, 0)), image("down", wxColour(120, 0, 0)),
                   image("disabled", wxColour(90, 90, 90)), image("focus", wxColour(0, 0, 160)));
    ButtonData& plain = describe("Only");
    // Only the up image can be loaded here; the disabled one names a file that is not there.
    plain.SetImages(image("up", wxColour(0, 120, 0)), "", "C:\\Img\\missing.bmp", "");
    ExtButton* full = button(&data);
    ExtButton* bare = button(&plain, "Bare");
    bare->Move(10, 60);
    // Somewhere for the focus to rest, since a button that has it cannot show the normal or the
    // merely pressed state.
    auto* other = new wxTextCtrl(panel_, wxID_ANY, "", wxPoint(10, 120));
    ASSERT_TRUE(focus(other));

    enum class Do { Nothing, Focus, Press, PressFocused, Disable };
    struct Case {
        const char* name;
        Do what;
        int state;
        const char* caption;
        ExtButton::Image image;
        // Pressing shifts the label by one pixel to the right and down, from 4,4 to 5,5.
        wxPoint labelAt;
        const char* bareCaption;
        ExtButton::Image bareImage;
    } cases[] = {
        {"normal", Do::Nothing, 0, "<b>Normal</b>", ExtButton::Image::Up, {4, 4}, "Only", ExtButton::Image::Up},
        {"focused", Do::Focus, 1, "Focused", ExtButton::Image::Focus, {4, 4}, "Only", ExtButton::Image::Up},
        {"pressed", Do::Press, 2, "Pressed", ExtButton::Image::Down, {5, 5}, "Only", ExtButton::Image::Up},
        {"pressed-focused", Do::PressFocused, 3, "Pressed focused", ExtButton::Image::Down, {5, 5}, "Only",
         ExtButton::Image::Up},
        // Without a disabled image (one that does not load counts as none) the up image stays.
        {"disabled", Do::Disable, 4, "Disabled", ExtButton::Image::Disabled, {4, 4}, "Only", ExtButton::Image::Up},
    };
    for (const Case& c : cases) {
        for (ExtButton* target : {full, bare}) {
            const bool isFull = target == full;
            switch (c.what) {
                case Do::Nothing: break;
                case Do::Focus: ASSERT_TRUE(focus(target)) << c.name; break;
                // The key goes straight to the button while the text box keeps the focus, which
                // gives state 2 rather than 3.
                case Do::Press: sendKey(target, wxEVT_KEY_DOWN, WXK_SPACE); break;
                case Do::PressFocused:
                    ASSERT_TRUE(focus(target));
                    sendKey(target, wxEVT_KEY_DOWN, WXK_SPACE);
                    break;
                case Do::Disable: target->Enable(false); break;
            }
            // CaptionState() already follows the event here, while DrawnState() tells what the
            // last paint showed and is compared after the repaint.
            EXPECT_EQ(target->CaptionState(), c.state) << c.name;
            repaint(target);
            EXPECT_EQ(target->DrawnState(), c.state) << c.name;
            const CStdString& page = target->GetLabelWindow()->GetPageText();
            const std::string caption = isFull ? c.caption : c.bareCaption;
            // The caption is searched for together with the tags around it, so "Pressed" does not
            // match a page that says "Pressed focused".
            EXPECT_NE(page.find(">" + caption + "</body>"), std::string::npos) << c.name << ": " << page;
            // A disabled caption is grey, also where it reads as the enabled one.
            const bool grey = page.find("text=" + htmlColourText(getSystemColour(kColourGrayText))) != std::string::npos;
            EXPECT_EQ(grey, c.what == Do::Disable) << c.name << ": " << page;
            EXPECT_EQ(target->LabelImage(), isFull ? c.image : c.bareImage) << c.name;
            if (isFull) {
                EXPECT_EQ(target->GetLabelWindow()->GetPosition(), c.labelAt) << c.name;
                // The generated caption sits on the face colour.
                EXPECT_NE(page.find("bgcolor=\"#0050a0\""), std::string::npos) << c.name;
                guitest::saveScreenshot(target, std::string("button-") + c.name);
            }
            // Back to the normal state.
            sendKey(target, wxEVT_KEY_UP, WXK_SPACE);
            // Changes something only after the disabled case, but has to come before the next
            // button or case is tried.
            target->Enable(true);
            ASSERT_TRUE(focus(other));
        }
    }
}

// With focusDotOnly the images stop following the state, and with simple switched off the caption
// is a complete HTML page of its own. In both cases a press must not shift the label.
TEST_F(ExtButtonTest, FocusDotOnlyAndPageCaptionsKeepTheLabelWhereItIs) {
    ButtonData& dots = describe("Dots");
    dots.focusDotOnly = true;
    dots.SetImages(image("up", wxColour(0, 120, 0)), image("down", wxColour(120, 0, 0)), "", "");
    ButtonData& page = describe("<html><body bgcolor=\"#102030\">Whole page</body></html>");
    // Set before the button is made, as the size and place of the label are checked without any
    // further change.
    page.simple = false;
    page.SetCaption(2, "<html><body>Pressed page</body></html>");
    ExtButton* dotted = button(&dots);
    ExtButton* whole = button(&page, "Whole");
    whole->Move(10, 60);
    EXPECT_EQ(whole->GetLabelWindow()->GetPosition(), wxPoint(0, 0));
    // A page caption takes the button from its corner less one pixel each way, 119 by 35 out of
    // 120 by 36. A generated one starts at 4,4 and is 10 smaller each way, 110 by 26.
    EXPECT_EQ(whole->GetLabelWindow()->GetSize(), wxSize(119, 35));
    EXPECT_EQ(dotted->GetLabelWindow()->GetSize(), wxSize(110, 26));

    for (ExtButton* target : {dotted, whole}) {
        sendKey(target, wxEVT_KEY_DOWN, WXK_SPACE);
        repaint(target);
        // Tests the pressed bit alone, so the check holds whether or not the button also has the
        // focus.
        EXPECT_EQ(target->DrawnState() & 2, 2);
    }
    // The images do not follow the state, nor does the label move.
    EXPECT_EQ(dotted->LabelImage(), ExtButton::Image::Unset);
    EXPECT_EQ(dotted->GetLabelWindow()->GetPosition(), wxPoint(4, 4));
    EXPECT_EQ(whole->GetLabelWindow()->ToText(), "Pressed page");
    EXPECT_EQ(whole->GetLabelWindow()->GetPosition(), wxPoint(0, 0));
    sendKey(whole, wxEVT_KEY_UP, WXK_SPACE);
    repaint(whole);
    EXPECT_EQ(whole->GetLabelWindow()->ToText(), "Whole page");
}

// Several buttons may be marked as default, but the registry names just one, and showing or hiding
// a button can pass the look to another.
TEST_F(ExtButtonTest, TheShownDefaultButtonCarriesTheDefaultLook) {
    ButtonData& isDefault = describe("");
    isDefault.isDefault = true;
    ButtonData& plain = describe("");
    // The second page's button was made first and is hidden; the first page's is shown.
    auto* second = new wxPanel(panel_, wxID_ANY, wxPoint(0, 200), wxSize(300, 100));
    ExtButton* finish = button(&isDefault, "Finish", second);
    finish->Show(false);
    ExtButton* next = button(&isDefault, "Next");
    ExtButton* back = button(&plain, "Back");
    EXPECT_FALSE(back->IsDefault());
    EXPECT_EQ(WindowRegistry::GetDefaultButton(), next);

    // Finish takes the look although Next is still shown, so the button shown last wins here.
    // Hiding Finish hands it back to Next.
    EXPECT_TRUE(finish->Show(true));
    EXPECT_EQ(WindowRegistry::GetDefaultButton(), finish);
    EXPECT_TRUE(finish->HasDefaultLook());
    EXPECT_FALSE(next->HasDefaultLook());
    repaint(finish);

    EXPECT_TRUE(finish->Show(false));
    EXPECT_FALSE(finish->HasDefaultLook());
    EXPECT_TRUE(next->HasDefaultLook());
    // Showing what is shown changes nothing.
    EXPECT_FALSE(next->Show(true));
    EXPECT_TRUE(next->HasDefaultLook());

    // A disabled default button is passed over; a destroyed one leaves the registry.
    next->Enable(false);
    // Next is disabled and Finish is hidden, so no button is left to be the default.
    EXPECT_EQ(WindowRegistry::GetDefaultButton(), nullptr);
    next->Enable(true);
    // A child window is deleted at once, so the registry is asked without pumping events first,
    // and next must not be used from here on.
    next->Destroy();
    EXPECT_EQ(WindowRegistry::GetDefaultButton(), nullptr);
    finish->Show(true);
    EXPECT_EQ(WindowRegistry::GetDefaultButton(), finish);
}

}  // namespace

