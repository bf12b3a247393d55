#pragma once
// The handler the control factory attaches to every control: a control's focus gain reaches
// the page window that holds it (which runs the control's "OnFocus" section), and Enter in a
// control that is no button clicks the default button, once a press: the toolkit hands a key
// the control leaves alone on to the windows it is in, which are controls too. The control
// still gets both events.
//
// Handlers are made only through Create, which records them; the application deletes them
// all when it ends (DeleteAll). A deleted handler detaches from its controls by itself.

#include <wx/event.h>

class wxWindow;

class FocusHandler : public wxEvtHandler {
public:
    // A new handler, recorded for DeleteAll; null when none could be made.
    static FocusHandler* Create();
    static void DeleteAll();

    // Attaches the handler's focus and key handling to the control (one control each).
    void Attach(wxWindow* control);

    FocusHandler(const FocusHandler&) = delete;
    FocusHandler& operator=(const FocusHandler&) = delete;

private:
    FocusHandler() = default;
    void OnSetFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    wxWindow* control_ = nullptr;
};
