#include "gui/StandardText.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "gui/DisplayMetrics.h"
#include "gui/Toolkit.h"

wxIMPLEMENT_ABSTRACT_CLASS(StandardText, wxTextCtrl);

StandardText::StandardText(wxWindow* parent, wxWindowID id, const CStdString& text, const wxPoint& position,
                           const wxSize& size, long style)
    : wxTextCtrl(parent, id, text.ToWxString(), position, size, style, wxDefaultValidator, "text"),
      text_(text.ToWxString()) {
    if (!IsMultiLine() || HasFlag(wxTE_NO_VSCROLL)) return;
    Toolkit::keepScrollBarsBeside(this);
    // The toolkit draws the text itself: the frame goes over its drawing.
    Toolkit::drawOverNative(this, [this](wxGraphicsContext& context, const wxSize& size) {
        focusFrame_ = wxRect();
        if (FindFocus() != this || size.x < 2 || size.y < 2) return;
        context.SetPen(wxPen(getSystemColour(kColour3dDarkShadow), 1, wxPENSTYLE_DOT));
        context.SetBrush(*wxTRANSPARENT_BRUSH);
        focusFrame_ = wxRect(wxPoint(0, 0), size);
        context.DrawRectangle(0, 0, size.x - 1, size.y - 1);
    });
    const auto redraw = [this](wxFocusEvent& event) {
        Refresh(false);
        event.Skip();
    };
    Bind(wxEVT_SET_FOCUS, redraw);
    Bind(wxEVT_KILL_FOCUS, redraw);
}

bool StandardText::HoldsMoreThanShown() const {
    if (!IsMultiLine() || HasFlag(wxTE_NO_VSCROLL) || !IsShown() || !IsEnabled()) return false;
    return GetScrollRange(wxVERTICAL) > GetScrollThumb(wxVERTICAL);
}

namespace {

// The right-to-left mark: the paragraph it begins reads right to left.
constexpr wxChar kRightToLeftMark = 0x200F;

}  // namespace

void StandardText::SetLayoutDirection(wxLayoutDirection direction) {
    const wxString text = GetValue();
    wxTextCtrl::SetLayoutDirection(direction);
    const bool rightToLeft = direction == wxLayout_RightToLeft;
    if (rightToLeft == rightToLeft_) return;
    rightToLeft_ = rightToLeft;
    ChangeValue(text);
}

void StandardText::DoSetValue(const wxString& value, int flags) {
    text_ = value;
    if (!rightToLeft_) {
        wxTextCtrl::DoSetValue(value, flags);
        return;
    }
    wxString marked(kRightToLeftMark, 1);
    for (const wxUniChar c : value) {
        marked += c;
        if (c == '\n') marked += kRightToLeftMark;
    }
    wxTextCtrl::DoSetValue(marked, flags);
}

wxString StandardText::GetValue() const { return text_; }

wxString StandardText::GetLineText(long line) const {
    if (line < 0) return wxString();
    std::size_t start = 0;
    for (long at = 0; at < line; ++at) {
        start = text_.find('\n', start);
        if (start == wxString::npos) return wxString();
        ++start;
    }
    const std::size_t end = text_.find('\n', start);
    return text_.substr(start, end == wxString::npos ? wxString::npos : end - start);
}

int StandardText::GetLineLength(long line) const {
    const std::size_t lines = static_cast<std::size_t>(text_.Freq('\n')) + 1;
    if (line < 0 || static_cast<std::size_t>(line) >= lines) return -1;
    return static_cast<int>(GetLineText(line).length());
}
