#pragma once
// The wizard used with real keys and clicks on a display with a window manager: the demo
// installed and the wizard started in its manager's frame, the pointer moved and clicked, and
// the window closed by its close box or Alt+F4, as a person at a desktop does.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "gui/WindowRegistry.h"
#include "gui/tests/RawInput.h"
#include "gui/tests/WindowTestSupport.h"
#include "tests/DemoMachineState.h"
#include "tests/wizard/Desktop.h"
#include "tests/wizard/WizardRun.h"

namespace wizardtest {

// A message box's text as words to compare: without its blanks and line breaks (a box breaks
// its lines where they fit, a long path too) and without the marks that keep each line of a
// right-to-left box in its reading order.
inline std::string unbrokenWords(const wxString& shown) {
    wxString text = shown;
    for (const wxString& mark : {wxString(" "), wxString("\n"), wxString(wxUniChar(0x200F))}) text.Replace(mark, "");
    return text.utf8_string();
}

// How a person closes a window.
enum class CloseBy { kAltF4, kCloseBox };

// What reached a window of the wizard as the toolkit's events: its close requests and button
// presses.
class Arrivals : public wxEventFilter {
public:
    explicit Arrivals(wxWindow* window) : window_(window) { wxEvtHandler::AddFilter(this); }
    ~Arrivals() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_CLOSE_WINDOW && event.GetEventObject() == window_) ++closes;
        if (type == wxEVT_BUTTON && event.GetEventObject() == window_) ++presses;
        return Event_Skip;
    }
    int closes = 0;
    int presses = 0;

private:
    wxWindow* window_;
};

class WizardRealInputTest : public DemoMachinesTest {
protected:
    // Successive clicks on one spot are clicks of their own, however soon the machine gives the
    // next: within the toolkit's double-click time (the desktop's, 400 ms by default) its second
    // press would come as a double click, which the wizard's buttons do not take. A test that
    // means a double click sets a time of its own for it.
    void SetUp() override {
        DemoMachinesTest::SetUp();
        desktopDoubleClickTime_ = guitest::setDoubleClickTime(0);
    }
    void TearDown() override {
        guitest::setDoubleClickTime(desktopDoubleClickTime_);
        DemoMachinesTest::TearDown();
    }

    // The demo installed on a fresh machine and the wizard started on it, in its window
    // manager's frame and active.
    void startWizard(const std::vector<CStdString>& switches = {}, bool boxesOnScreen = false) {
        ASSERT_TRUE(demo::install(machine("demo"), false));
        use(machine("demo"));
        ASSERT_NO_FATAL_FAILURE(startOnCurrentMachine(switches, boxesOnScreen));
    }

    // The wizard started on the machine in use.
    void startOnCurrentMachine(const std::vector<CStdString>& switches, bool boxesOnScreen) {
        ASSERT_NO_FATAL_FAILURE(run_.start(switches, boxesOnScreen));
        frame_ = run_.app().mainFrame;
        ASSERT_NO_FATAL_FAILURE(awaitManagerFrame());
    }

    // The window (frame_) in its window manager's frame and active.
    void awaitManagerFrame() {
        ASSERT_NE(frame_, nullptr);
        // The manager's frame tells the toolkit its border sizes; the window is active once
        // the manager gave it the focus.
        ASSERT_TRUE(guitest::pumpUntil(
            [&] { return frame_->GetSize() != frame_->GetClientSize() && activeForKeys(); }, 500))
            << "no window manager's frame around the wizard, or it was never made active: "
            << keyboardStory(frame_);
    }

    // The wizard has the keyboard, and the window manager's keys (Alt+F4) act on it: the
    // toolkit's active window is also the one the manager made active, as its title bar shows.
    bool activeForKeys() const { return frame_->IsActive() && managerMadeActive(frame_); }

    void moveTo(const wxPoint& at) {
        input_.MouseMove(at);
        guitest::pumpUntil([&] { return wxGetMousePosition() == at; }, 100);
    }

    // A close asked of the window manager as a person asks it; the wizard's window must have a
    // close request of it. Asked again only while the display passed none of it to any window of
    // the wizard's process: on a heavily loaded display the manager now and then takes no click on
    // its close box, or sends no request for an Alt+F4 it took, and a person would ask again. A
    // close request, an F4 or a click that reached a window and brought no close request fails:
    // the wizard left its window where the manager's close goes nowhere.
    void close(CloseBy way) {
        Arrivals arrived(frame_);
        const bool altF4 = way == CloseBy::kAltF4;
        guitest::DisplayInput input;
        input.what = altF4 ? "the close by Alt+F4" : "the close by the close box";
        if (!altF4) input.prepare = [&] { moveTo(closeBox()); };
        input.give = [&] {
            if (altF4) pressAltF4();
            else input_.MouseClick();
        };
        input.took = [&] { return arrived.closes > 0 || wxTopLevelWindows.Find(frame_) == nullptr; };
        input.missed = "its window was never asked to close";
        // Alt reaches the window where the manager takes F4: a close request or F4 shows that the
        // display passed the close on, as a press of a mouse button does for the close box.
        input.reached = [altF4](const guitest::RawInput& raw) {
            using Kind = guitest::RawInput::Kind;
            if (raw.kind == Kind::kCloseRequest) return true;
            if (altF4) return (raw.kind == Kind::kKeyPress || raw.kind == Kind::kKeyRelease) && raw.key == "F4";
            return raw.kind == Kind::kButtonPress || raw.kind == Kind::kButtonRelease;
        };
        input.tries = attempts_;
        input.wait = kWait;
        const std::string failure = guitest::giveThroughDisplay(input);
        if (!failure.empty()) FAIL() << failure;
    }

    // A click on a button of the wizard; the button must take it. Given again only while the
    // display passed no press or release of a mouse button to any window of the wizard's
    // process: on a loaded display a click now and then reaches no window, and a person would
    // click again. A click that reached a window and pressed no button fails.
    void click(const char* button) {
        wxWeakRef<wxWindow> window = WindowRegistry::GetWindowByName(button);
        ASSERT_NE(window.get(), nullptr) << button;
        ASSERT_TRUE(window->IsEnabled()) << "\"" << button << "\" is off";
        Arrivals arrived(window);
        guitest::DisplayInput input;
        input.what = std::string("the click on \"") + button + "\"";
        input.prepare = [&] {
            if (!window) return;
            // Its middle, where a mirrored page and a screen that doubles every pixel leave
            // it, moved onto also when the pointer is there already: a button that a box
            // covered meanwhile takes a click only after the pointer entered it again.
            const wxRect rect = window->GetScreenRect();
            const wxPoint at(rect.x + rect.width / 2, rect.y + rect.height / 2);
            moveTo(at + wxPoint(4, 4));
            moveTo(at);
            EXPECT_EQ(wxGetMousePosition(), at) << button;
        };
        input.give = [&] { input_.MouseClick(); };
        input.took = [&] { return arrived.presses > 0; };
        input.missed = "the button took no press";
        input.tries = attempts_;
        input.wait = kWait;
        const std::string failure = guitest::giveThroughDisplay(input);
        if (!failure.empty()) FAIL() << failure;
    }

    // A task bar along the bottom of the screen, of the given pixels of the screen's, waited for
    // until the window manager has left the screen above it as the work area.
    void addPanel(int height) {
        panel_ = std::make_unique<ScreenPanel>(height);
        ASSERT_TRUE(panel_->roomMade()) << "no room was made for the panel";
    }

    // The registered name of the window that has the keyboard: what a failed wait shows.
    static std::string focusedName() {
        const wxWindow* focus = wxWindow::FindFocus();
        return "the keyboard is on " +
               (focus ? "\"" + WindowRegistry::GetName(focus->GetId()) + "\"" : std::string("nothing"));
    }

    // The screen the wizard shows on, for the names of its pictures: its size in its own
    // pixels, the toolkit's scale of every pixel and the text's, as "1366x768-scale1-text15".
    std::string screenName() const {
        const double pixels = frame_->GetContentScaleFactor();
        const wxRect area = wxDisplay(frame_).GetGeometry();
        const char* text = std::getenv("GDK_DPI_SCALE");
        return std::to_string(static_cast<int>(area.width * pixels)) + "x" +
               std::to_string(static_cast<int>(area.height * pixels)) + "-scale" +
               std::to_string(static_cast<int>(pixels)) + "-text" +
               std::to_string(static_cast<int>((text && *text ? std::atof(text) : 1.0) * 10));
    }

    // Whether the run's debug log has the text.
    bool logHas(const std::string& text) {
        return demo::readHostFile(plat::Machine::current()->root() / "drive_c/WINDOWS/Temp/demoprint.log").find(text) !=
               std::string::npos;
    }

    // How long a close or click waits for the window to take it: the window manager's answer
    // on a loaded machine comes within it.
    static constexpr std::chrono::milliseconds kWait{5000};

    // Alt held before F4 comes, as a person's fingers press them, and let go with F4: the
    // question a close asks may come up in the next events, and a key still held would reach it.
    void pressAltF4() {
        input_.KeyDown(WXK_ALT);
        guitest::pumpEvents(3);
        input_.KeyDown(WXK_F4);
        input_.KeyUp(WXK_F4);
        input_.KeyUp(WXK_ALT);
    }

    // The close box is the last of the title bar's buttons, at its right end.
    wxPoint closeBox() const {
        const wxRect outer = frame_->GetScreenRect();
        const int titleBar = frame_->ClientToScreen(wxPoint(0, 0)).y - outer.y;
        return wxPoint(outer.GetRight() - titleBar / 2, outer.y + titleBar / 2);
    }

    // How often a close or click is given while the display passes none of it on; where every
    // press counts, once.
    int attempts_ = 3;
    int desktopDoubleClickTime_ = 0;
    std::unique_ptr<ScreenPanel> panel_;
    WizardRun run_;
    wxFrame* frame_ = nullptr;
    wxUIActionSimulator input_;
};

}  // namespace wizardtest
