#include "gui/RadioButton.h"

#include "gui/DisplayMetrics.h"
#include "gui/GuiEvents.h"
#include "gui/TextWindow.h"
#include "gui/WindowRegistry.h"

wxIMPLEMENT_ABSTRACT_CLASS(RadioButton, ChoiceControl);

namespace {

RadioButton* asRadio(wxWindow* window) { return dynamic_cast<RadioButton*>(window); }

// The circle's measures for a box side b: its radius less one (q), the centre of the dot
// (c) and the dot's radius (d).
struct Circle {
    int q, c, d;
};
Circle circleFor(int b) {
    const int h = b / 2;
    const int q = h > 0 ? h - 1 : 0;
    return {q, q + 5, q / 2};
}

// The circle of the button: as large as the interface font's line, as far as the control's
// height leaves room for it (a line taller than the control would cut it off at the bottom).
Circle circleOf(const RadioButton& button) {
    return circleFor(std::max(0, std::min(button.BoxSide(), button.GetClientSize().y - 5)));
}

}  // namespace

RadioButton::RadioButton(wxWindow* parent, wxWindowID id, const CStdString& label, const wxPoint& position,
                         const wxSize& size, long style, const wxValidator&, const wxString& name) {
    if (!CreateChoice(parent, id, label, position, size, style, name)) return;
    Bind(wxEVT_LEFT_DOWN, &RadioButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &RadioButton::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &RadioButton::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &RadioButton::OnKeyUp, this);
    const bool first = StartsGroup();
    SetChecked(first);
    WindowRegistry::SetValue(id, first ? "true" : "false");
}

void RadioButton::Click() {
    PostState(kEvtRadioSelect, checked_);
    Refresh(false);
}

void RadioButton::SetChecked(bool checked) {
    checked_ = checked;
    if (checked) UncheckGroup();
    Refresh(false);
}

void RadioButton::UncheckGroup() {
    wxWindow* parent = GetParent();
    if (!parent) return;
    const wxWindowList& siblings = parent->GetChildren();
    const auto self = siblings.Find(this);
    if (!self) return;
    auto uncheck = [](RadioButton* button) {
        if (!button->checked_) return;
        button->checked_ = false;
        button->Refresh(false);
    };
    // Back to the button that starts the group, then on to the one that starts the next.
    if (!StartsGroup()) {
        for (auto node = self->GetPrevious(); node; node = node->GetPrevious()) {
            RadioButton* button = asRadio(node->GetData());
            if (!button) break;
            uncheck(button);
            if (button->StartsGroup()) break;
        }
    }
    for (auto node = self->GetNext(); node; node = node->GetNext()) {
        RadioButton* button = asRadio(node->GetData());
        if (!button || button->StartsGroup()) break;
        uncheck(button);
    }
}

bool RadioButton::Enable(bool enable) {
    label_->Enable(enable);
    Refresh(true);
    return wxControl::Enable(enable);
}

// One ring all round: a lit lower half would vanish on a white page and look cut off.
void RadioButton::DrawBox(wxDC& dc) {
    const Circle circle = circleOf(*this);
    dc.SetPen(wxPen(getSystemColour(kColour3dDarkShadow)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawEllipse(4, 4, 2 * circle.q + 2, 2 * circle.q + 2);
}

void RadioButton::DrawPressedFill(wxDC& dc) {
    const Circle circle = circleOf(*this);
    dc.SetPen(wxPen(getSystemColour(kColourInactiveBorder)));
    dc.SetBrush(wxBrush(getSystemColour(kColour3dLight)));
    dc.DrawEllipse(5, 5, 2 * circle.q, 2 * circle.q);
}

void RadioButton::DrawDot(wxDC& dc, const wxColour& outline, const wxColour& fill) {
    const Circle circle = circleOf(*this);
    dc.SetPen(wxPen(outline));
    dc.SetBrush(wxBrush(fill));
    dc.DrawEllipse(circle.c - circle.d, circle.c - circle.d, 2 * circle.d, 2 * circle.d);
}

void RadioButton::DrawPressedSign(wxDC& dc) {
    DrawDot(dc, getSystemColour(kColourInactiveBorder), getSystemColour(kColour3dLight));
}

void RadioButton::DrawCheckedSign(wxDC& dc) {
    DrawDot(dc, getSystemColour(kColourButtonText), getSystemColour(kColourButtonText));
}

void RadioButton::DrawDisabled(wxDC& dc) {
    const Circle circle = circleOf(*this);
    const wxColour inactive = getSystemColour(kColourInactiveBorder);
    dc.SetPen(wxPen(inactive));
    dc.SetBrush(wxBrush(inactive));
    dc.DrawEllipse(5, 5, 2 * circle.q, 2 * circle.q);
    if (checked_) DrawDot(dc, wxGREY_PEN->GetColour(), wxGREY_BRUSH->GetColour());
}

void RadioButton::OnLeftDown(wxMouseEvent&) {
    if (!HasCapture()) CaptureMouse();
    tracking_ = true;
    inside_ = true;
    pressed_ = true;
    Refresh(false);
}

void RadioButton::OnLeftUp(wxMouseEvent&) {
    pressed_ = false;
    const bool checkedHere = tracking_ && inside_;
    if (checkedHere) {
        SetChecked(true);
        SetFocus();
    }
    EndTracking();
    Refresh(false);
    if (checkedHere) Click();
}

void RadioButton::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Enter goes to the page's default button; Tab moves the focus on.
    if (event.AltDown() || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_TAB) {
        event.Skip();
        return;
    }
    if (key != WXK_SPACE) return;
    tracking_ = true;
    inside_ = true;
    pressed_ = true;
    Refresh(false);
}

void RadioButton::OnKeyUp(wxKeyEvent& event) {
    if (event.AltDown() || event.GetKeyCode() == WXK_TAB) {
        event.Skip();
        return;
    }
    if (event.GetKeyCode() != WXK_SPACE) return;
    SetChecked(true);
    tracking_ = false;
    inside_ = false;
    pressed_ = false;
    Refresh(false);
    Click();
}
