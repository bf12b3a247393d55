#pragma once
// What the tests of single controls share: a test machine with a language file, a shown
// frame whose panel is the controls' parent, bounded event pumps, and synthetic keys and
// mouse events handed to a control as the toolkit would hand them.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/NlsFile.h"
#include "gui/DisplayMetrics.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/EventPump.h"
#include "gui/tests/RawInput.h"
#include "gui/tests/ShotTestSupport.h"
#include "platform/TestMachine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace guitest {

// Hands a key event to the window; true when a handler took it (did not skip it).
inline bool sendKey(wxWindow* window, wxEventType type, int keyCode, wxChar character = WXK_NONE,
                    bool alt = false) {
    wxKeyEvent event(type);
    event.m_keyCode = keyCode;
    event.m_uniChar = character;
    event.m_altDown = alt;
    event.SetEventObject(window);
    event.SetId(window->GetId());
    return window->GetEventHandler()->ProcessEvent(event);
}

// A typed character as the text controls receive it.
inline bool typeChar(wxWindow* window, char c) { return sendKey(window, wxEVT_CHAR, c, static_cast<wxChar>(c)); }

inline bool sendMouse(wxWindow* window, wxEventType type, int x = 1, int y = 1) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    event.SetEventObject(window);
    event.SetId(window->GetId());
    return window->GetEventHandler()->ProcessEvent(event);
}

// The window that make(id) returns for a new registry id, registered under the name as the
// control factory registers its controls.
template <typename Make>
auto registered(const char* name, Make make) {
    const int id = WindowRegistry::Register(name);
    auto* window = make(id);
    WindowRegistry::SetWindow(id, window);
    return window;
}

class ControlTest : public ::testing::Test {
protected:
    ControlTest() {
        setFixedDisplayMetrics(96);
        WindowRegistry::ResetForTests();
        language("en", "");
        frame_ = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(640, 480));
        panel_ = new wxPanel(frame_, wxID_ANY);
        frame_->Show();
        pumpUntil([this] { return frame_->IsShownOnScreen(); });
    }
    ~ControlTest() override {
        frame_->Destroy();
        pumpUntil([] { return wxTopLevelWindows.empty(); });
        WindowRegistry::ResetForTests();
        setFixedDisplayMetrics(0);
        if (inputLock_ >= 0) ::close(inputLock_);  // lets the next test with real input go
    }

    // Real input through the display: the frame moves to the screen's lower right, out of the
    // way of other windows, and comes to the top before each try, with the pointer on it (without
    // a window manager the keys go to the window under the pointer). Given again only where the
    // display passed no key or click to any window of this process; one that reached a window
    // and brought no effect fails. Tests with real input take turns (a lock file shared by the
    // processes of the run), as each moves the one pointer of the display.
    bool realInput(const std::function<void()>& input, const std::function<bool()>& done) {
        if (inputLock_ < 0) {
            inputLock_ = ::open((std::filesystem::temp_directory_path() / "uninstaller-gui-real-input.lock").c_str(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (inputLock_ >= 0) ::flock(inputLock_, LOCK_EX);
        }
        if (!movedAside_) {
            frame_->SetSize(wxRect(900, 700, 370, 300));
            movedAside_ = true;
            pumpUntil([this] { return frame_->GetScreenPosition() == wxPoint(900, 700); });
        }
        DisplayInput given;
        given.what = "the key or click";
        given.prepare = [this] {
            frame_->Raise();
            if (!frame_->GetScreenRect().Contains(wxGetMousePosition()))
                wxUIActionSimulator().MouseMove(frame_->GetScreenRect().GetBottomRight() - wxPoint(4, 4));
            pumpEvents(5);
        };
        given.give = input;
        given.took = done;
        const std::string failure = giveThroughDisplay(given);
        if (!failure.empty()) ADD_FAILURE() << failure;
        return failure.empty();
    }

    // Makes the language current with the texts given ("Key=Text\r\n" lines of [Global]).
    void language(const std::string& code, const std::string& texts) {
        machine_.writeFile("C:\\NLS\\" + code + ".nls", "[Global]\r\n" + texts);
        NlsFile::LoadFile("C:\\NLS\\" + code + ".nls", code);
    }

    plat::TestMachine machine_;
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    bool movedAside_ = false;
    int inputLock_ = -1;
};

}  // namespace guitest
