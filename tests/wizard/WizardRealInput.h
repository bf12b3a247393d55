#pragma once
// The wizard used with real keys and clicks on a display with a window manager: the demo
// installed and the wizard started in its manager's frame, the pointer moved and clicked, and
// the window closed by its close box or Alt+F4, as a person at a desktop does.

#include <gtest/gtest.h>

#include <cstdlib>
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

// What reached a window of the wizard: its close requests and button presses, and an F4 that
// the window manager let pass to any window.
class Arrivals : public wxEventFilter {
public:
    explicit Arrivals(wxWindow* window) : window_(window) { wxEvtHandler::AddFilter(this); }
    ~Arrivals() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_CLOSE_WINDOW && event.GetEventObject() == window_) ++closes;
        if (type == wxEVT_BUTTON && event.GetEventObject() == window_) ++presses;
        const bool key = type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK;
        if (key && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_F4) ++f4;
        return Event_Skip;
    }
    int closes = 0;
    int presses = 0;
    int f4 = 0;

private:
    wxWindow* window_;
};

class WizardRealInputTest : public DemoMachinesTest {
protected:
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

    // A close asked of the window manager as a person asks it, asked again while no close
    // request has reached the window: on a heavily loaded display the manager now and then
    // lets an Alt+F4 pass to the window (which does nothing with F4) or takes no click on its
    // close box, and a person would press again. A request that came is never asked again.
    void close(CloseBy way) {
        Arrivals arrived(frame_);
        const auto open = [&] { return wxTopLevelWindows.Find(frame_) != nullptr; };
        for (int attempt = 0; attempt < kAttempts && arrived.closes == 0 && open(); ++attempt) {
            if (attempt > 0)
                std::cerr << "the window manager passed on no close request"
                          << (arrived.f4 > 0 ? " (it let F4 pass to the window)" : "") << "; asked again\n";
            arrived.f4 = 0;
            if (way == CloseBy::kAltF4) {
                pressAltF4();
            } else {
                clickCloseBox();
            }
            guitest::pumpUntil([&] { return arrived.closes > 0 || arrived.f4 > 0 || !open(); }, kWait);
        }
    }

    // A click on a button of the wizard, given again while the button took none of it: on a
    // loaded display a click now and then reaches no button, and a person would click again.
    void click(const char* button) {
        wxWeakRef<wxWindow> window = WindowRegistry::GetWindowByName(button);
        ASSERT_NE(window.get(), nullptr) << button;
        Arrivals arrived(window);
        const auto takesNoClick = [&] { return !window || !window->IsEnabled(); };
        for (int attempt = 0; attempt < kAttempts && arrived.presses == 0; ++attempt) {
            if (attempt > 0) std::cerr << "the click on \"" << button << "\" reached no button; clicked again\n";
            // Its middle, where a mirrored page and a screen that doubles every pixel leave
            // it, moved onto also when the pointer is there already: a button that a box
            // covered meanwhile takes a click only after the pointer entered it again.
            const wxRect rect = window->GetScreenRect();
            const wxPoint at(rect.x + rect.width / 2, rect.y + rect.height / 2);
            moveTo(at + wxPoint(4, 4));
            moveTo(at);
            EXPECT_EQ(wxGetMousePosition(), at) << button;
            input_.MouseClick();
            guitest::pumpUntil([&] { return arrived.presses > 0 || takesNoClick(); }, kWait);
            if (takesNoClick()) break;
        }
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

    // How often a close or click is given, and how long each waits for the window to take it.
    static constexpr int kAttempts = 3;
    static constexpr int kWait = 250;

    // Alt held before F4 comes, as a person's fingers press them: the window manager lets an
    // F4 that arrives in the same instant as Alt (only a simulated keyboard sends them so) now
    // and then pass to the window.
    void pressAltF4() {
        input_.KeyDown(WXK_ALT);
        guitest::pumpEvents(3);
        input_.KeyDown(WXK_F4, wxMOD_ALT);
        input_.KeyUp(WXK_F4, wxMOD_ALT);
        guitest::pumpEvents(3);
        input_.KeyUp(WXK_ALT);
    }

    // The close box is the last of the title bar's buttons, at its right end.
    void clickCloseBox() {
        const wxRect outer = frame_->GetScreenRect();
        const int titleBar = frame_->ClientToScreen(wxPoint(0, 0)).y - outer.y;
        moveTo(wxPoint(outer.GetRight() - titleBar / 2, outer.y + titleBar / 2));
        input_.MouseClick();
    }

    std::unique_ptr<ScreenPanel> panel_;
    WizardRun run_;
    wxFrame* frame_ = nullptr;
    wxUIActionSimulator input_;
};

}  // namespace wizardtest
