#include "gui/TextWindow.h"

#include <wx/cursor.h>

#include <cstdio>

#include "foundation/NlsFile.h"
#include "gui/DisplayMetrics.h"
#include "gui/Fonts.h"
#include "gui/GuiEvents.h"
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

}  // namespace

CStdString htmlPageText(const CStdString& language, const wxColour& textColour, const wxColour& background,
                           const CStdString& image, const CStdString& text) {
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
    page += withLiteralAngles(text);
    page += "</body></html>";
    return page;
}

TextWindow::TextWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxHtmlWindow(parent, id, position, size, style, "htmlWindow") {}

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
    pageText_ = htmlPageText(NlsFile::GetLanguage(), textColour, background, image, text);
    SetPage(pageText_.ToWxString());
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
