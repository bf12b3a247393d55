#pragma once
// The wizard used with real keys and clicks on a display with a window manager: the demo
// installed and the wizard started in its manager's frame, the pointer moved and clicked, and
// the window closed by its close box or Alt+F4, as a person at a desktop does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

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

// Counts the close requests that reach a window.
class CloseRequests : public wxEventFilter {
public:
    explicit CloseRequests(wxWindow* window) : window_(window) { wxEvtHandler::AddFilter(this); }
    ~CloseRequests() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_CLOSE_WINDOW && event.GetEventObject() == window_) ++count;
        return Event_Skip;
    }
    int count = 0;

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

    void close(CloseBy way) {
        if (way == CloseBy::kAltF4) {
            // Alt held before F4 comes, as a person's fingers press them: the window manager
            // lets an F4 that arrives in the same instant as Alt (only a simulated keyboard
            // sends them so) now and then pass to the window, which does nothing with it.
            input_.KeyDown(WXK_ALT);
            guitest::pumpEvents(3);
            input_.KeyDown(WXK_F4, wxMOD_ALT);
            input_.KeyUp(WXK_F4, wxMOD_ALT);
            guitest::pumpEvents(3);
            input_.KeyUp(WXK_ALT);
            return;
        }
        // The close box is the last of the title bar's buttons, at its right end.
        const wxRect outer = frame_->GetScreenRect();
        const int titleBar = frame_->ClientToScreen(wxPoint(0, 0)).y - outer.y;
        moveTo(wxPoint(outer.GetRight() - titleBar / 2, outer.y + titleBar / 2));
        input_.MouseClick();
    }

    void click(const char* button) {
        wxWindow* window = WindowRegistry::GetWindowByName(button);
        ASSERT_NE(window, nullptr) << button;
        // Moved onto it, also when the pointer is there already: a button that a box covered
        // meanwhile takes a click only after the pointer entered it again.
        const wxPoint at = window->GetScreenRect().GetPosition() + wxPoint(12, 8);
        moveTo(at + wxPoint(4, 4));
        moveTo(at);
        input_.MouseClick();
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

    std::unique_ptr<ScreenPanel> panel_;
    WizardRun run_;
    wxFrame* frame_ = nullptr;
    wxUIActionSimulator input_;
};

}  // namespace wizardtest
