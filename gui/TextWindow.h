#pragma once
// An element text shown as a small HTML page (the StaticText element in most languages, and
// every button's caption). The page takes its colours from the window's parent and declares
// the character set of the interface language; a click on a link opens it with the machine's
// shell and raises "LinkClicked" on the page window. It takes the keyboard focus only while
// it holds more than it shows and may scroll: then the keyboard scrolls it, a dotted frame
// shows that it has the keyboard, and its scroll bar stands beside the text at all times. A
// text that may scroll shows whole lines: of the height it is given it takes what its lines
// fill whole, and no line shows in the room along its top and bottom edges, where the frame
// stands.

#include <wx/html/htmlwin.h>

#include "foundation/CStdStr.h"
#include "gui/WholeLines.h"

// A colour as the page writes it: the quoted text "#rrggbb", two lower-case hex digits each.
CStdString htmlColourText(const wxColour& colour);

// The page for a text in a language: its character set, the text and background colours,
// the image (none when the name is empty) above the text, which goes in as it is (it may hold
// HTML). For a window laid out right to left each word of the text begins with the
// right-to-left mark, and a run in Latin letters is kept whole (see TextWindow).
CStdString htmlPageText(const CStdString& language, const wxColour& textColour, const wxColour& background,
                        const CStdString& image, const CStdString& text, bool rightToLeft = false);

// How a page lays out at the given width with the given faces and no margin around it, as a
// label's TextWindow shows it: its widest line and its height, measured on the screen at the
// text's present size (before any window shows it).
wxSize htmlPageExtent(const wxString& page, const wxString& face, const wxString& fixedFace, int width);

// Hands the left-button presses and releases on a control's label (a child window) to the
// control, at the control's coordinates: a press on the label is a press on the control.
// Every other event (link hovering, painting) stays with the label. The control pushes it
// onto the label's handlers and pops it (deleting it) before the label goes.
class LabelPressRedirect : public wxEvtHandler {
public:
    explicit LabelPressRedirect(wxWindow* control);

private:
    void OnMouse(wxMouseEvent& event);

    wxWindow* control_;
};

class TextWindow : public WholeLines<wxHtmlWindow> {
public:
    // The style is the toolkit's.
    TextWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);

    // Shows the text as a page in the interface language: grey text when the window is
    // disabled, else the parent's text colour when it has one; the parent's background; the
    // system's button text and face colours for what stays unset.
    void SetHtmlText(const CStdString& text, const CStdString& image);
    // The page last set through SetHtmlText, with the text as given: the marks of a
    // right-to-left reading are in the toolkit's page only.
    const CStdString& GetPageText() const { return pageText_; }
    // A page given whole (not through SetHtmlText) is shown as it is.
    bool SetPage(const wxString& page) override;
    // Laid out right to left, a text set through SetHtmlText reads right to left as the
    // system's right-to-left reading has it: the toolkit's HTML window lays a line out word by
    // word and has no such reading of its own.
    void SetLayoutDirection(wxLayoutDirection direction) override;

    bool AcceptsFocus() const override { return HoldsMoreThanShown(); }
    bool AcceptsFocusFromKeyboard() const override { return HoldsMoreThanShown(); }
    // The page is taller or wider than the window and the window's style lets it scroll.
    bool HoldsMoreThanShown() const;
    // Where the last drawing framed the window for the keyboard (empty when it had not).
    const wxRect& DrawnFocusFrame() const { return focusFrame_; }
    // The part of the window its text shows in: all of it but for a text that may scroll,
    // which keeps its edges for the frame.
    wxRect TextRect() const;

    // The hand over a link, the default cursor again once the pointer leaves it.
    void OnCellMouseHover(wxHtmlCell* cell, wxCoord x, wxCoord y) override;
    bool IsHandCursorShown() const { return handCursor_; }
    // Opens the link's target with the shell and raises the link event on the parent; the
    // toolkit's own link handling (a browser) never runs.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;

protected:
    int linesHeight(int room) override;

private:
    void OnPaintWithFocus(wxPaintEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    bool scrolls_ = false;
    bool handCursor_ = false;
    wxRect focusFrame_;
    CStdString pageText_;
    CStdString text_;  // what SetHtmlText was last given
    CStdString image_;
    bool ownPage_ = false;  // the page shown is SetHtmlText's

    wxDECLARE_ABSTRACT_CLASS(TextWindow);
};
