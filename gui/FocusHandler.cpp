#include "gui/FocusHandler.h"

#include <memory>
#include <new>
#include <vector>

#include <wx/app.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "gui/LeafControls.h"
#include "gui/WindowRegistry.h"

namespace {

std::vector<std::unique_ptr<FocusHandler>>& handlers() {
    static auto* made = new std::vector<std::unique_ptr<FocusHandler>>;  // emptied by DeleteAll
    return *made;
}

// The last Enter a control took as its own: the toolkit hands a key that a control leaves
// alone on to the windows the control is in (its page, the splitter, the frame's main
// window), each a control with a handler of its own, as the same press again.
struct TakenPress {
    wxWeakRef<wxWindow> control;  // none once the control is gone
    long time = 0;
    int key = 0;
    wxUint32 rawKey = 0;
};

TakenPress& lastTaken() {
    static TakenPress taken;
    return taken;
}

// Whether the press is one a control inside `control` (or the control itself) took already.
// A press the toolkit did not stamp with its time is taken as a new one.
bool takenBelow(const wxWindow* control, const wxKeyEvent& event) {
    const TakenPress& taken = lastTaken();
    if (event.GetTimestamp() == 0 || event.GetTimestamp() != taken.time || event.GetKeyCode() != taken.key ||
        event.GetRawKeyFlags() != taken.rawKey)
        return false;
    for (const wxWindow* window = taken.control.get(); window; window = window->GetParent())
        if (window == control) return true;
    return false;
}

}  // namespace

FocusHandler* FocusHandler::Create() {
    FocusHandler* handler = new (std::nothrow) FocusHandler;
    if (handler) handlers().emplace_back(handler);
    return handler;
}

void FocusHandler::DeleteAll() { handlers().clear(); }

void FocusHandler::Attach(wxWindow* control) {
    if (!control) return;
    control_ = control;
    control->Bind(wxEVT_SET_FOCUS, &FocusHandler::OnSetFocus, this);
    control->Bind(wxEVT_KEY_DOWN, &FocusHandler::OnKeyDown, this);
}

void FocusHandler::OnSetFocus(wxFocusEvent& event) {
    // A page that holds controls is a control too: the focus of its controls, handed to it,
    // is its own page's business, not its parent's.
    if (event.GetEventObject() != control_) {
        event.Skip();
        return;
    }
    wxWindow* window = WindowRegistry::GetWindowById(event.GetId());
    if (window && window->GetParent()) {
        // The page window that holds the control runs its focus section.
        wxFocusEvent copy(event);
        window->GetParent()->GetEventHandler()->ProcessEvent(copy);
    }
    event.Skip();
}

void FocusHandler::OnKeyDown(wxKeyEvent& event) {
    // One press of Enter presses the default button once, in the control that had it.
    if (event.GetKeyCode() == WXK_RETURN && !takenBelow(control_, event)) {
        TakenPress& taken = lastTaken();
        taken.control = control_;
        taken.time = event.GetTimestamp();
        taken.key = event.GetKeyCode();
        taken.rawKey = event.GetRawKeyFlags();
        wxWindow* window = WindowRegistry::GetWindowById(event.GetId());
        if (!isButton(window)) {
            // The page takes in first what the keys before Enter did (a radio button's new
            // choice, a check box's state, queued for it), so the button acts on the page as
            // it shows, however fast the keys came.
            if (wxTheApp) wxTheApp->ProcessPendingEvents();
            wxWindow* button = WindowRegistry::GetDefaultButton();
            if (button && button->IsEnabled()) {
                button->SetFocus();
                clickButton(button);
            }
        }
    }
    event.Skip();
}
