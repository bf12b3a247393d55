/*
 * Keeps a two-state box in step with mouse and keyboard, draws it in layers and posts its state to
 * the page. Input handlers change the state through SetChecked, which redraws and posts only on a
 * real change, then set the press flags for drawing. The release handlers clear those flags and
 * may post the state again. The drawing methods take their measures from boxSize_.
 */
#include "gui/CheckBox.h"

#include "gui/DisplayMetrics.h"
#include "gui/GuiEvents.h"
#include "gui/TextWindow.h"
#include "gui/WindowRegistry.h"

wxIMPLEMENT_ABSTRACT_CLASS(CheckBox, ChoiceControl);

CheckBox::CheckBox(wxWindow* parent, wxWindowID id, const CStdString& label, const wxPoint& position,
                   const wxSize& size, long style, const wxValidator&, const wxString& name) {
    // With no window created there is nothing to bind or report.
    if (!CreateChoice(parent, id, label, position, size, style, name)) return;
    Bind(wxEVT_LEFT_DOWN, &CheckBox::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CheckBox::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &CheckBox::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CheckBox::OnKeyUp, this);
    SetChecked(WindowRegistry::GetValue(id) == "true");
    // Every check box tells the page its first state.
    Click();
}

void CheckBox::Click() { PostState(kEvtCheckboxCheck, checked_); }

void CheckBox::Choose() {
    SetFocus();
    SetChecked(!checked_);
}

void CheckBox::SetChecked(bool checked) {
    // Stops a repeated state from being posted again; callers that must report it anyway use
    // Click.
    if (checked == checked_) return;
    checked_ = checked;
    tracking_ = false;
    inside_ = false;
    Refresh(false);
    Click();
}

bool CheckBox::Enable(bool enable) {
    ShowLabel();
    label_->Show();
    const bool changed = wxControl::Enable(enable);
    Refresh(true);
    return changed;
}

void CheckBox::DrawBox(wxDC& dc) {
    const int b = boxSize_.x;
    const wxColour dark = getSystemColour(kColour3dDarkShadow);
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(1, 3, b, b);
    dc.SetPen(wxPen(dark));
    dc.SetBrush(wxBrush(dark));
    // Each rectangle covers all but an edge of the one before, which makes the sunken border. With
    // b = 13 the white square spans 1 to 13 across and this one 1 to 12, leaving a white line at
    // the right and bottom.
    dc.DrawRectangle(1, 3, b - 1, b - 1);
    dc.SetPen(*wxLIGHT_GREY_PEN);
    dc.SetBrush(*wxGREY_BRUSH);
    dc.DrawRectangle(2, 4, b - 2, b - 2);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(2, 4, b - 3, b - 3);
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(3, 5, b - 4, b - 4);
}

void CheckBox::DrawPressedFill(wxDC& dc) {
    const int b = boxSize_.x;
    dc.SetPen(wxPen(getSystemColour(kColourInactiveBorder)));
    dc.SetBrush(wxBrush(getSystemColour(kColour3dLight)));
    // The same inner square that DrawBox paints last, so the border stays visible.
    dc.DrawRectangle(3, 5, b - 4, b - 4);
}

void CheckBox::DrawTick(wxDC& dc, const wxPen& pen) {
    const int b = boxSize_.x;
    // With b = 13, m is 6 + 3 = 9: the tick runs from (4, 9) down to (7, 12) and up to (10, 6).
    const int m = b / 2 + 3;
    dc.SetPen(pen);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawLine(4, m, 7, m + 3);
    dc.DrawLine(7, m + 3, b - 3, 6);
}

void CheckBox::DrawPressedSign(wxDC& dc) { DrawTick(dc, wxPen(getSystemColour(kColourButtonText), 2)); }

void CheckBox::DrawCheckedSign(wxDC& dc) { DrawTick(dc, wxPen(getSystemColour(kColourButtonText), 2)); }

void CheckBox::DrawDisabled(wxDC& dc) {
    const int b = boxSize_.x;
    const wxColour inactive = getSystemColour(kColourInactiveBorder);
    dc.SetPen(wxPen(inactive));
    dc.SetBrush(wxBrush(inactive));
    dc.DrawRectangle(3, 5, b - 4, b - 4);
    if (checked_) DrawTick(dc, *wxGREY_PEN);
}

void CheckBox::OnLeftDown(wxMouseEvent&) {
    // The capture brings the release here even when the pointer has left the control; the test
    // avoids capturing twice.
    if (!HasCapture()) CaptureMouse();
    SetFocus();
    SetChecked(!checked_);
    // Set after SetChecked, which clears tracking_ and inside_ when the state changes.
    tracking_ = true;
    pressed_ = true;
    inside_ = true;
    Refresh(false);
}

void CheckBox::OnLeftUp(wxMouseEvent&) {
    pressed_ = false;
    // Read before EndTracking ends the press. A release outside posts nothing more, but the toggle
    // made on the press stays.
    const bool releasedInside = tracking_ && inside_;
    EndTracking();
    Refresh(false);
    if (releasedInside) Click();
}

void CheckBox::OnKeyDown(wxKeyEvent& event) {
    if (event.AltDown() || event.GetKeyCode() != WXK_SPACE) {
        event.Skip();
        return;
    }
    // A held space bar toggles once, not once per repeat of the key.
    if (spaceDown_) return;
    spaceDown_ = true;
    SetChecked(!checked_);
    tracking_ = false;
    pressed_ = false;
    // SetChecked has just cleared this flag, so it is set again while the key is down.
    inside_ = true;
    Refresh(false);
}

void CheckBox::OnKeyUp(wxKeyEvent& event) {
    if (event.AltDown() || event.GetKeyCode() != WXK_SPACE) {
        event.Skip();
        return;
    }
    spaceDown_ = false;
    tracking_ = false;
    inside_ = false;
    pressed_ = false;
    Refresh(false);
    Click();
}

void CheckBox::EndTracking() {
    ChoiceControl::EndTracking();
    pressed_ = false;
    // A space bar still marked as held would make OnKeyDown ignore the next press.
    spaceDown_ = false;
}
