#include "gui/EditBox.h"

#include <wx/colour.h>
#include <wx/utils.h>

#include "gui/WxText.h"
#include "platform/System.h"

wxIMPLEMENT_ABSTRACT_CLASS(EditBox, wxTextCtrl);

namespace {

constexpr int kDefaultMaxLength = 255;

}  // namespace

int typedKey(const wxKeyEvent& event) {
    const int character = static_cast<int>(event.GetUnicodeKey());
    if (character != WXK_NONE) return character;
    switch (event.GetKeyCode()) {
        case WXK_NUMPAD_LEFT: return WXK_LEFT;
        case WXK_NUMPAD_RIGHT: return WXK_RIGHT;
        case WXK_NUMPAD_UP: return WXK_UP;
        case WXK_NUMPAD_DOWN: return WXK_DOWN;
        case WXK_NUMPAD_HOME: return WXK_HOME;
        case WXK_NUMPAD_END: return WXK_END;
        case WXK_NUMPAD_DELETE: return WXK_DELETE;
        default: return event.GetKeyCode();
    }
}

EditBox::EditBox(wxWindow* parent, wxWindowID id, const CStdString& text, const wxPoint& position,
                 const wxSize& size, long style, const CStdString& mask, int maxLength)
    : wxTextCtrl(parent, id, text.ToWxString(), position, size, style & ~kDigitsOnly, wxDefaultValidator, "text"),
      mask_(mask),
      style_(style) {
    Bind(wxEVT_CHAR, &EditBox::OnChar, this);
    if (!mask_.empty()) {
        SetText(mask_.blankTemplate());
        SetMaxLength(static_cast<unsigned long>(mask_.mask().size()));
    }
    if (style & kDigitsOnly) digitsOnly_ = true;
    // Typing stops at the end of a mask anyway; the length limit is the box's own. The
    // toolkit cuts a text longer than a new limit, so a limit below the mask's length keeps
    // the template whole.
    unsigned long limit = maxLength > 0 ? static_cast<unsigned long>(maxLength) : kDefaultMaxLength;
    if (limit < mask_.mask().size()) limit = static_cast<unsigned long>(mask_.mask().size());
    SetMaxLength(limit);
}

void EditBox::SetText(const CStdString& text) {
    SetValue(mask_.shownText(text).ToWxString());
    SetInsertionPoint(IsEditable() ? GetLastPosition() : 0);
}

CStdString EditBox::GetText() const { return mask_.readText(FromWxString(GetValue())); }

bool EditBox::Enable(bool enable) {
    if (enable == enabled_) return false;
    if (enable) {
        SetForegroundColour(*wxBLACK);
        SetBackgroundColour(*wxWHITE);
    } else {
        SetForegroundColour(wxColour(128, 128, 128));
        SetBackgroundColour(wxColour(212, 208, 200));
    }
    // A read-only box stays read-only; the native control stays enabled either way.
    if (!(style_ & wxTE_READONLY)) SetEditable(enable);
    enabled_ = enable;
    Refresh();
    return true;
}

void EditBox::OnChar(wxKeyEvent& event) {
    const int key = typedKey(event);
    if (!enabled_) {
        // The focus still moves on.
        if (key == WXK_TAB) event.Skip();
        return;
    }
    if (!mask_.empty()) {
        const long caret = GetInsertionPoint();
        const CStdString text = FromWxString(GetValue());
        const EditMask::KeyResult result = mask_.onKey(key, text, caret);
        if (result.text != text) {
            // One change event per key, however many characters the key changed.
            ChangeValue(result.text.ToWxString());
            SendTextUpdatedEvent();
        }
        if (result.text != text || result.caret != caret) SetInsertionPoint(result.caret);
        if (result.passOn) event.Skip();
        return;
    }
    if (digitsOnly_ && key >= 32 && key <= 126 && (key < '0' || key > '9')) {
        plat::messageBeep();
        wxBell();
        return;
    }
    event.Skip();
}
