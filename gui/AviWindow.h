#pragma once
// The animation window: a silent clip that loops for as long as the window is shown, such
// as the one on the progress page while the removal runs. It plays from the first frame
// when made and on every show, stops when hidden, and never takes the keyboard focus. A
// missing or unplayable file leaves it empty, with no message.

#include <memory>

#include <wx/timer.h>
#include <wx/window.h>

#include "foundation/CStdStr.h"

class ClipPlayer;
class ControlData;

class AviWindow : public wxWindow {
public:
    AviWindow(wxWindow* parent, ControlData* description, const wxPoint& position, const wxSize& size, long style);
    ~AviWindow() override;

    // Opens the clip on the first call, then plays it from its first frame, without end.
    void Play();
    bool Show(bool show = true) override;
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    CStdString GetFileName() const { return fileName_; }
    // The clip, null when the file was missing or unplayable (or before the first play).
    const ClipPlayer* GetPlayer() const { return player_.get(); }
    bool IsPlaying() const { return timer_.IsRunning(); }

private:
    void Stop();
    void OnTimer(wxTimerEvent& event);
    void OnPaint(wxPaintEvent& event);

    CStdString fileName_;
    bool opened_ = false;
    std::unique_ptr<ClipPlayer> player_;
    wxTimer timer_;
};
