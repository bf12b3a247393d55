#include "gui/FocusHandler.h"

#include <memory>
#include <new>
#include <vector>

#include <wx/app.h>
#include <wx/window.h>

#include "gui/LeafControls.h"
#include "gui/WindowRegistry.h"

namespace {

std::vector<std::unique_ptr<FocusHandler>>& handlers() {
    static auto* made = new std::vector<std::unique_ptr<FocusHandler>>;  // emptied by DeleteAll
    return *made;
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
    if (event.GetKeyCode() == WXK_RETURN) {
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
