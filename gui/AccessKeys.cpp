#include "gui/AccessKeys.h"

#include <cctype>
#include <cstdint>

#include <wx/window.h>

#include "gui/ChoiceControl.h"
#include "gui/ControlData.h"
#include "gui/ExtButton.h"
#include "gui/LeafControls.h"
#include "gui/WxText.h"

namespace {

// What an "&" at `at` starts: an ampersand written twice, an entity ("&" then letters, digits
// or "#" up to ";"), or a marked key; `length` the characters it takes.
enum class Amp { kDoubled, kEntity, kMark, kNone };

Amp ampAt(const wxString& text, std::size_t at, std::size_t& length) {
    length = 1;
    if (at + 1 >= text.length()) return Amp::kNone;
    if (text[at + 1] == '&') {
        length = 2;
        return Amp::kDoubled;
    }
    for (std::size_t end = at + 1; end < text.length() && end - at <= 10; ++end) {
        const wxUniChar c = text[end];
        if (c == ';' && end > at + 1) {
            length = end - at + 1;
            return Amp::kEntity;
        }
        if (!(c.IsAscii() && (std::isalnum(static_cast<int>(c.GetValue())) || c == '#'))) break;
    }
    length = 2;
    return Amp::kMark;
}

// The text the control's access key is marked in: a button's caption, a check box's or
// radio button's label; empty for any other window.
wxString labelOf(const wxWindow* window) {
    if (const auto* button = dynamic_cast<const ExtButton*>(window))
        return button->GetDescription().GetText().ToWxString();
    if (const auto* choice = dynamic_cast<const ChoiceControl*>(window)) return choice->LabelText().ToWxString();
    return {};
}

}  // namespace

wxUniChar markedAccessKey(const wxString& text) {
    for (std::size_t i = 0; i < text.length(); ++i) {
        if (text[i] != '&') continue;
        std::size_t length = 0;
        if (ampAt(text, i, length) == Amp::kMark) return text[i + 1];
        i += length - 1;
    }
    return 0;
}

wxUniChar foldedKey(wxUniChar c) { return wxToupper(static_cast<wxChar>(c.GetValue())); }

bool canBeAccessKey(wxUniChar c) {
    const auto code = static_cast<std::uint32_t>(c.GetValue());
    if (code < 0x80) return std::isalnum(static_cast<int>(code)) != 0;
    // Beyond ASCII: letters of every script, but no blank, punctuation or mark.
    return !(code <= 0xBF || code == 0xD7 || code == 0xF7 || (code >= 0x0591 && code <= 0x05C7) ||
             (code >= 0x064B && code <= 0x065F) || code == 0x0670 || (code >= 0x2000 && code <= 0x206F) ||
             code == 0x3000);
}

CStdString accessKeyMarkup(const CStdString& text) {
    if (text.find('&') == CStdString::npos) return text;
    const wxString wide = text.ToWxString();
    wxString out;
    bool marked = false;
    for (std::size_t i = 0; i < wide.length(); ++i) {
        if (wide[i] != '&') {
            out += wide[i];
            continue;
        }
        std::size_t length = 0;
        switch (ampAt(wide, i, length)) {
            case Amp::kDoubled: out += "&amp;"; break;
            case Amp::kMark:
                // Only the first mark is the key; a later one's "&" is dropped, as the system drops it.
                if (marked) {
                    out += wide[i + 1];
                } else {
                    out += "<u>" + wxString(wide[i + 1]) + "</u>";
                    marked = true;
                }
                break;
            case Amp::kEntity:
            case Amp::kNone: out += wide.Mid(i, length); break;
        }
        i += length - 1;
    }
    return FromWxString(out);
}

wxWindow* accessKeyControl(wxWindow* top, wxUniChar key) {
    if (!top || key == 0) return nullptr;
    for (wxWindow* child : top->GetChildren()) {
        if (!child->IsShown() || !child->IsEnabled() || child->IsTopLevel()) continue;
        const wxUniChar marked = markedAccessKey(labelOf(child));
        if (marked != 0 && canBeAccessKey(marked) && foldedKey(marked) == key) return child;
        if (wxWindow* below = accessKeyControl(child, key)) return below;
    }
    return nullptr;
}

bool pressAccessKey(wxWindow* top, wxUniChar key) {
    wxWindow* control = accessKeyControl(top, foldedKey(key));
    if (!control) return false;
    if (auto* choice = dynamic_cast<ChoiceControl*>(control)) {
        choice->Choose();
    } else {
        clickButton(control);
    }
    return true;
}
