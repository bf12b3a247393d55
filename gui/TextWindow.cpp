#include "gui/TextWindow.h"

#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/html/winpars.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "foundation/NlsFile.h"
#include "gui/DisplayMetrics.h"
#include "gui/Fonts.h"
#include "gui/GuiEvents.h"
#include "gui/Toolkit.h"
#include "gui/WindowLayout.h"
#include "gui/WxText.h"
#include "platform/Shell.h"

wxIMPLEMENT_ABSTRACT_CLASS(TextWindow, wxHtmlWindow);

LabelPressRedirect::LabelPressRedirect(wxWindow* control) : control_(control) {
    Bind(wxEVT_LEFT_DOWN, &LabelPressRedirect::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &LabelPressRedirect::OnMouse, this);
}

void LabelPressRedirect::OnMouse(wxMouseEvent& event) {
    const auto* label = dynamic_cast<const wxWindow*>(event.GetEventObject());
    wxMouseEvent forwarded(event);
    if (label) forwarded.SetPosition(event.GetPosition() + label->GetPosition());
    forwarded.SetEventObject(control_);
    forwarded.SetId(control_->GetId());
    control_->GetEventHandler()->ProcessEvent(forwarded);
}

CStdString htmlColourText(const wxColour& colour) {
    char text[16];
    std::snprintf(text, sizeof text, "\"#%02x%02x%02x\"", colour.Red(), colour.Green(), colour.Blue());
    return text;
}

namespace {

// A "<" that opens no tag ("< Back") is text to a browser; the toolkit's HTML reader takes
// it for a tag and swallows the rest of the caption, so it is written as "&lt;".
CStdString withLiteralAngles(const CStdString& text) {
    CStdString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const bool opensTag = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' ||
                              next == '!' || next == '?';
        if (text[i] == '<' && !opensTag)
            out += "&lt;";
        else
            out += text[i];
    }
    return out;
}

// What decides the direction of a run of text: letters of the right-to-left scripts, other
// letters and digits, or neither.
enum class Strong { kNone, kLeft, kRight };

Strong strongOf(wxUniChar c) {
    const auto code = static_cast<std::uint32_t>(c.GetValue());
    if ((code >= 0x0590 && code <= 0x08FF) || (code >= 0xFB1D && code <= 0xFDFF) || (code >= 0xFE70 && code <= 0xFEFF))
        return Strong::kRight;
    if (code < 0x80) return std::isalnum(static_cast<int>(code)) ? Strong::kLeft : Strong::kNone;
    return wxIsalnum(c) ? Strong::kLeft : Strong::kNone;
}

bool isSpace(wxUniChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The page's text, its "<" already written as "&lt;" where it opens no tag, made ready for
// a window laid out right to left. The toolkit's HTML window lays a line out word by word,
// from the right, and draws each word by itself: a word's own direction put its blank on
// the wrong side of a word in Latin letters ("...  Windows..."), a word of punctuation read
// left to right ("Next >" pointed the wrong way), and the words of a run in Latin letters
// ("Demo Printer Suite") came out in reverse. So each word begins with the right-to-left
// mark (its blank then stands at its left and its arrows are mirrored, as in the system's
// right-to-left reading), and the blanks inside a run in Latin letters do not break it, so
// such a run is drawn at once, in its own direction. Tags and entities pass as they are.
wxString rightToLeftWords(const wxString& text) {
    static const wxString kMark = "&#8207;";
    static const wxString kJoin = "&nbsp;";
    wxString out;
    out.reserve(text.length() + text.length() / 2);
    Strong before = Strong::kNone;  // the last strong character of the text so far
    bool wordStarts = true;
    const std::size_t length = text.length();
    for (std::size_t i = 0; i < length;) {
        const wxUniChar c = text[i];
        if (c == '<') {  // a tag: to its end
            const std::size_t end = text.find('>', i);
            const std::size_t stop = end == wxString::npos ? length : end + 1;
            out += text.Mid(i, stop - i);
            i = stop;
            continue;
        }
        if (isSpace(c)) {
            std::size_t next = i;
            while (next < length && isSpace(text[next])) ++next;
            // The direction after the blanks: the next strong character before a tag.
            Strong after = Strong::kNone;
            for (std::size_t j = next; j < length && text[j] != '<' && after == Strong::kNone; ++j)
                after = strongOf(text[j]);
            if (before == Strong::kLeft && after == Strong::kLeft) {
                out += kJoin;
            } else {
                out += ' ';
                wordStarts = true;
            }
            i = next;
            continue;
        }
        if (wordStarts) {
            out += kMark;
            wordStarts = false;
        }
        if (c == '&') {  // an entity: to its end, as a character of no direction
            const std::size_t end = text.find(';', i);
            const std::size_t stop = end == wxString::npos || end - i > 10 ? i + 1 : end + 1;
            out += text.Mid(i, stop - i);
            i = stop;
            continue;
        }
        const Strong strong = strongOf(c);
        if (strong != Strong::kNone) before = strong;
        out += c;
        ++i;
    }
    return out;
}

}  // namespace

CStdString htmlPageText(const CStdString& language, const wxColour& textColour, const wxColour& background,
                        const CStdString& image, const CStdString& text, bool rightToLeft) {
    CStdString page = "<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
    page += charsetForLanguage(language);
    page += "\"><body text=";
    page += htmlColourText(textColour);
    page += " bgcolor=";
    page += htmlColourText(background);
    page += ">";
    if (!image.empty()) {
        page += "<img src=\"";
        page += image;
        page += "\">";
    }
    const CStdString literal = withLiteralAngles(text);
    page += rightToLeft ? FromWxString(rightToLeftWords(literal.ToWxString())) : literal;
    page += "</body></html>";
    return page;
}

wxSize htmlPageExtent(const wxString& page, const wxString& face, const wxString& fixedFace, int width) {
    wxScreenDC dc;
    wxHtmlWinParser parser;
    parser.SetDC(&dc);
    parser.SetFonts(face, fixedFace);
    std::unique_ptr<wxHtmlContainerCell> laid(dynamic_cast<wxHtmlContainerCell*>(parser.Parse(page)));
    if (!laid) return {};
    laid->Layout(std::max(width, 1));
    return {laid->GetMaxTotalWidth(), laid->GetHeight()};
}

TextWindow::TextWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : WholeLines<wxHtmlWindow>(parent, id, position, size, style, "htmlWindow") {
    if (HasFlag(wxHW_SCROLLBAR_NEVER)) return;
    scrolls_ = true;
    takeRoom();
    // A text that scrolls shows so, and the keyboard can reach it to scroll it.
    Toolkit::keepScrollBarsBeside(this);
    Bind(wxEVT_PAINT, &TextWindow::OnPaintWithFocus, this);
    Bind(wxEVT_KEY_DOWN, &TextWindow::OnKeyDown, this);
    const auto refresh = [this](wxFocusEvent& event) {
        Refresh(false);
        event.Skip();
    };
    Bind(wxEVT_SET_FOCUS, refresh);
    Bind(wxEVT_KILL_FOCUS, refresh);
}

bool TextWindow::HoldsMoreThanShown() const {
    if (HasFlag(wxHW_SCROLLBAR_NEVER) || !IsShown() || !IsEnabled()) return false;
    const wxSize page = GetVirtualSize();
    const wxSize shown = GetClientSize();
    return page.y > shown.y || page.x > shown.x;
}

void TextWindow::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    const bool down = key == WXK_PAGEDOWN || key == WXK_NUMPAD_PAGEDOWN;
    int unit = 0;
    GetScrollPixelsPerUnit(nullptr, &unit);
    if ((!down && key != WXK_PAGEUP && key != WXK_NUMPAD_PAGEUP) || unit <= 0) {
        event.Skip();  // the arrows, Home and End scroll as the toolkit has them
        return;
    }
    // A page less a line, as the system's texts scroll: the line the window's edge cut is
    // read whole after the page.
    const int units = std::max(1, (GetClientSize().y - GetCharHeight()) / unit);
    const int top = GetViewStart().y;
    Scroll(-1, std::max(0, down ? top + units : top - units));
}

wxRect TextWindow::TextRect() const { return framedTextRect(GetClientSize(), scrolls_); }

int TextWindow::linesHeight(int room) {
    // The page's lines are as tall as its text (its own margin above the first); the room along
    // the bottom edge below the last shown. Not known before a page was laid out.
    const int line = GetInternalRepresentation() && GetParser() ? GetParser()->GetCharHeight() : 0;
    return scrolls_ ? wholeLinesHeight(room, m_Borders + kTextFrameRoom, line) : room;
}

void TextWindow::OnPaintWithFocus(wxPaintEvent& event) {
    wxHtmlWindow::OnPaint(event);
    wxPaintDC dc(this);
    // What of a line scrolls into the room along the top and bottom edges is covered.
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, 0, size.x, kTextFrameRoom);
    dc.DrawRectangle(0, size.y - kTextFrameRoom, size.x, kTextFrameRoom);
    focusFrame_ = wxRect();
    if (FindFocus() != this) return;
    // Along the edges, as the system frames the control the keyboard is on.
    dc.SetPen(wxPen(getSystemColour(kColour3dDarkShadow), 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    focusFrame_ = wxRect(wxPoint(0, 0), GetClientSize());
    dc.DrawRectangle(focusFrame_);
}

void TextWindow::SetHtmlText(const CStdString& text, const CStdString& image) {
    wxColour textColour;
    wxColour background;
    if (!IsEnabled()) textColour = getSystemColour(kColourGrayText);
    if (const wxWindow* parent = GetParent()) {
        // Only colours the parent was given count; the toolkit's defaults are not the page's.
        if (!textColour.IsOk() && parent->UseForegroundColour()) textColour = parent->GetForegroundColour();
        if (parent->UseBackgroundColour()) background = parent->GetBackgroundColour();
    }
    if (!textColour.IsOk()) textColour = getSystemColour(kColourButtonText);
    if (!background.IsOk()) background = getSystemColour(kColourButtonFace);
    text_ = text;
    image_ = image;
    const CStdString language = NlsFile::GetLanguage();
    pageText_ = htmlPageText(language, textColour, background, image, text);
    // The reading order's marks go only to the toolkit: the page kept is the text as set.
    const bool rightToLeft = GetLayoutDirection() == wxLayout_RightToLeft;
    wxHtmlWindow::SetPage(
        (rightToLeft ? htmlPageText(language, textColour, background, image, text, true) : pageText_).ToWxString());
    ownPage_ = true;
    fitToLines();
}

bool TextWindow::SetPage(const wxString& page) {
    ownPage_ = false;
    const bool set = wxHtmlWindow::SetPage(page);
    fitToLines();
    return set;
}

void TextWindow::SetLayoutDirection(wxLayoutDirection direction) {
    const bool changed = direction != GetLayoutDirection();
    wxHtmlWindow::SetLayoutDirection(direction);
    // The text shown again for its reading order.
    if (changed && ownPage_) SetHtmlText(text_, image_);
}

void TextWindow::OnCellMouseHover(wxHtmlCell* cell, wxCoord x, wxCoord y) {
    if (cell && cell->GetLink(x, y)) {
        SetCursor(wxCursor(wxCURSOR_HAND));
        handCursor_ = true;
    } else if (handCursor_) {
        SetCursor(wxNullCursor);
        handCursor_ = false;
    }
}

void TextWindow::OnLinkClicked(const wxHtmlLinkInfo& link) {
    const CStdString target = FromWxString(link.GetHref());
    // A link the shell cannot open still raises the event.
    if (!target.empty()) plat::shellExecute("open", target, "", "");
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent event(kEvtLinkClicked, GetId());
        event.SetEventObject(this);
        wxPostEvent(parent->GetEventHandler(), event);
    }
}
