/*
 * Shows text in a toolkit control while keeping the text as given in text_. DoSetValue stores it
 * there and passes on a copy, with direction marks when laid out right to left; GetValue,
 * GetLineText and GetLineLength answer from text_, so the marks never reach a caller. When the
 * control may scroll, the constructor also installs a drawing step that covers the top and bottom
 * strips and draws the focus frame, and the height is fitted to whole lines.
 */
#include "gui/StandardText.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "gui/DisplayMetrics.h"
#include "gui/Toolkit.h"
#include "gui/WindowLayout.h"

wxIMPLEMENT_ABSTRACT_CLASS(StandardText, wxTextCtrl);

// The base constructor cannot reach this class's DoSetValue, so text_ is set here as well.
StandardText::StandardText(wxWindow* parent, wxWindowID id, const CStdString& text, const wxPoint& position,
                           const wxSize& size, long style)
    : WholeLines<wxTextCtrl>(parent, id, text.ToWxString(), position, size, style, wxDefaultValidator, "text"),
      text_(text.ToWxString()) {
    // Leaving here keeps scrolls_ false, so linesHeight later returns the room it is given
    // unchanged and no frame is ever drawn.
    if (!IsMultiLine() || HasFlag(wxTE_NO_VSCROLL)) return;
    scrolls_ = true;
    Toolkit::keepScrollBarsBeside(this);
    Toolkit::setTextMargins(this, kTextFrameRoom);
    // The toolkit draws the text itself: what of a line scrolls into the room along the top and
    // bottom edges is covered, and the frame goes over its drawing there.
    Toolkit::drawOverNative(this, [this](wxGraphicsContext& context, const wxSize& size) {
        context.SetPen(*wxTRANSPARENT_PEN);
        context.SetBrush(wxBrush(GetBackgroundColour()));
        context.DrawRectangle(0, 0, size.x, kTextFrameRoom);
        context.DrawRectangle(0, size.y - kTextFrameRoom, size.x, kTextFrameRoom);
        // Cleared before the focus test, so that DrawnFocusFrame tells of the latest drawing and
        // not of an earlier one.
        focusFrame_ = wxRect();
        if (FindFocus() != this || size.x < 2 || size.y < 2) return;
        context.SetPen(wxPen(getSystemColour(kColour3dDarkShadow), 1, wxPENSTYLE_DOT));
        context.SetBrush(*wxTRANSPARENT_BRUSH);
        focusFrame_ = wxRect(wxPoint(0, 0), size);
        // In a graphics context the right and bottom lines lie at x plus width and y plus height.
        // For a 200 by 100 control they are drawn at 199 and 99, the last pixels inside.
        context.DrawRectangle(0, 0, size.x - 1, size.y - 1);
    });
    const auto redraw = [this](wxFocusEvent& event) {
        Refresh(false);
        // Lets the toolkit's own focus handling run too.
        event.Skip();
    };
    Bind(wxEVT_SET_FOCUS, redraw);
    Bind(wxEVT_KILL_FOCUS, redraw);
    takeRoom();
    fitToLines();
}

wxRect StandardText::TextRect() const { return framedTextRect(GetClientSize(), scrolls_); }

int StandardText::linesHeight(int room) {
    // One font, so every line is as tall as its characters; a margin above the first line and
    // the covered room below the last shown.
    return scrolls_ ? wholeLinesHeight(room, 2 * kTextFrameRoom, GetCharHeight()) : room;
}

bool StandardText::HoldsMoreThanShown() const {
    if (!IsMultiLine() || HasFlag(wxTE_NO_VSCROLL) || !IsShown() || !IsEnabled()) return false;
    return GetScrollRange(wxVERTICAL) > GetScrollThumb(wxVERTICAL);
}

namespace {

// The right-to-left mark: the paragraph it begins reads right to left.
constexpr wxChar kRightToLeftMark = 0x200F;

}  // namespace

// The new flag must be stored before ChangeValue, which comes back through DoSetValue and adds or
// drops the marks by it, without sending a text event. An unchanged direction leaves the content
// alone.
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
    // Each paragraph needs its own mark: "ab", newline, "cd" gets one before "ab" and one before
    // "cd". An empty value becomes a single mark.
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
