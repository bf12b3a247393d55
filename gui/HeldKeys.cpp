#include "gui/HeldKeys.h"

#include <set>

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/utils.h>
// After the toolkit's headers: the X headers define macros (Status, None, Bool) they use.
#include <X11/Xlib.h>

namespace {

// Sees every event first: the key events of a key kept back go no further. A key is known by
// its key code on the keyboard (the toolkit's raw flags), the same for each of its events
// whatever the modifiers.
class KeptKeys : public wxEventFilter {
public:
    void keep(unsigned key) {
        if (!installed_) {
            wxEvtHandler::AddFilter(this);
            installed_ = true;
        }
        keys_.insert(key);
    }
    bool any() const { return !keys_.empty(); }

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_ACTIVATE_APP) {
            // A release while another program has the keyboard never comes here.
            if (!static_cast<wxActivateEvent&>(event).GetActive()) keys_.clear();
            return Event_Skip;
        }
        if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP && type != wxEVT_CHAR && type != wxEVT_CHAR_HOOK)
            return Event_Skip;
        const auto found = keys_.find(static_cast<wxKeyEvent&>(event).GetRawKeyFlags());
        if (found == keys_.end()) return Event_Skip;
        if (type == wxEVT_KEY_UP) keys_.erase(found);
        return Event_Processed;
    }

private:
    std::set<unsigned> keys_;
    bool installed_ = false;
};

// Made once and kept for the process: the toolkit's list of filters holds it.
KeptKeys& keptKeys() {
    static auto* kept = new KeptKeys;
    return *kept;
}

}  // namespace

namespace HeldKeys {

void holdBack() {
    if (wxGetDisplayInfo().type != wxDisplayX11) return;
    Display* display = wxGetX11Display();
    if (!display) return;
    char down[32] = {};
    XQueryKeymap(display, down);
    for (unsigned key = 0; key < 256; ++key)
        if (down[key / 8] & (1 << (key % 8))) keptKeys().keep(key);
}

bool any() { return keptKeys().any(); }

}  // namespace HeldKeys
