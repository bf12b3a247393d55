#pragma once
// A plain read-only multi-line text: the StaticText element in Chinese, Japanese, Korean and
// right-to-left languages, where the HTML window's layout falls short, unless the element
// asks for HTML. Like the HTML text it takes the keyboard focus only while it holds more than
// it shows and may scroll: then the keyboard scrolls it, a dotted frame along its edges shows
// that it has the keyboard (as the HTML text's does), and its scroll bar stands beside the
// text at all times. A text that may scroll shows whole lines: of the height it is given it
// takes what its lines fill whole, and its lines keep clear of the edges the frame stands on.
//
// Laid out right to left, every paragraph reads right to left and stands at the right, also
// one that begins with a word in Latin letters (a product's name): the toolkit would take
// such a paragraph for a left-to-right one. The marks that say so are the control's own: the
// value read back is the text as given.

#include <wx/textctrl.h>

#include "foundation/CStdStr.h"
#include "gui/WholeLines.h"

class StandardText : public WholeLines<wxTextCtrl> {
public:
    // The style is the toolkit's.
    StandardText(wxWindow* parent, wxWindowID id, const CStdString& text, const wxPoint& position,
                 const wxSize& size, long style);

    bool AcceptsFocus() const override { return HoldsMoreThanShown(); }
    bool AcceptsFocusFromKeyboard() const override { return HoldsMoreThanShown(); }
    // The text is taller than the control and the control's style lets it scroll.
    bool HoldsMoreThanShown() const;
    // Where the last drawing framed the text for the keyboard (empty when it had not).
    const wxRect& DrawnFocusFrame() const { return focusFrame_; }
    // The part of the control its text shows in: all of it but for a text that may scroll,
    // which keeps its edges for the frame.
    wxRect TextRect() const;

    void SetLayoutDirection(wxLayoutDirection direction) override;
    // The text as set, and its lines; the marks are the toolkit's alone.
    wxString GetValue() const override;
    int GetLineLength(long line) const override;
    wxString GetLineText(long line) const override;

protected:
    void DoSetValue(const wxString& value, int flags) override;
    int linesHeight(int room) override;

private:
    bool scrolls_ = false;
    bool rightToLeft_ = false;
    wxString text_;
    wxRect focusFrame_;

    wxDECLARE_ABSTRACT_CLASS(StandardText);
};
