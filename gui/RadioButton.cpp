#include "gui/RadioButton.h"

#include <algorithm>
#include <cstddef>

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
    // Made while another button of its group was the stop, the toolkit would let this one
    // never take the focus: every button takes it from a click, the arrow keys or a script,
    // and the keyboard's order of the parent's controls alone keeps Tab to the group's stop.
    SetCanFocus(true);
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

void RadioButton::Choose() {
    SetFocus();
    SetChecked(true);
    Click();
}

void RadioButton::SetChecked(bool checked) {
    checked_ = checked;
    if (checked) UncheckGroup();
    Refresh(false);
    TabStopsChanged();
}

std::vector<RadioButton*> RadioButton::Group() const {
    std::vector<RadioButton*> group;
    auto* self = const_cast<RadioButton*>(this);
    const wxWindow* parent = GetParent();
    const auto node = parent ? parent->GetChildren().Find(self) : nullptr;
    if (!node) return {self};
    // Back to the button that starts the group (or the last radio button before another
    // control), then on up to the one that starts the next group.
    auto first = node;
    if (!StartsGroup()) {
        for (auto before = node->GetPrevious(); before; before = before->GetPrevious()) {
            RadioButton* button = asRadio(before->GetData());
            if (!button) break;
            first = before;
            if (button->StartsGroup()) break;
        }
    }
    for (auto at = first; at; at = at->GetNext()) {
        RadioButton* button = asRadio(at->GetData());
        if (!button || (at != first && button->StartsGroup())) break;
        group.push_back(button);
    }
    return group;
}

void RadioButton::UncheckGroup() {
    for (RadioButton* button : Group()) {
        if (button == this || !button->checked_) continue;
        button->checked_ = false;
        button->Refresh(false);
    }
}

RadioButton* RadioButton::TabStop() const {
    const std::vector<RadioButton*> group = Group();
    RadioButton* first = nullptr;
    for (RadioButton* button : group) {
        if (!button->CanBeFocused()) continue;
        if (button->checked_) return button;
        if (!first) first = button;
    }
    return first;
}

bool RadioButton::AcceptsFocusFromKeyboard() const {
    return ChoiceControl::AcceptsFocusFromKeyboard() && TabStop() == this;
}

void RadioButton::TabStopsChanged() {
    // The toolkit builds the keyboard's order of a parent's controls once and builds it again
    // only after a control moved in it: the button is moved to the place it has.
    const wxWindow* parent = GetParent();
    const auto node = parent ? parent->GetChildren().Find(this) : nullptr;
    if (!node) return;
    if (const auto before = node->GetPrevious()) {
        MoveAfterInTabOrder(before->GetData());
    } else if (const auto after = node->GetNext()) {
        MoveBeforeInTabOrder(after->GetData());
    }
}

bool RadioButton::MoveChoice(int step) {
    const std::vector<RadioButton*> group = Group();
    const auto count = static_cast<std::ptrdiff_t>(group.size());
    const std::ptrdiff_t self = std::find(group.begin(), group.end(), this) - group.begin();
    if (self == count) return false;
    for (std::ptrdiff_t k = 1; k < count; ++k) {
        RadioButton* next = group[static_cast<std::size_t>(((self + step * k) % count + count) % count)];
        if (!next->CanBeFocused()) continue;
        next->SetChecked(true);
        next->SetFocus();
        next->Click();
        return true;
    }
    return false;
}

bool RadioButton::Enable(bool enable) {
    label_->Enable(enable);
    Refresh(true);
    const bool changed = wxControl::Enable(enable);
    if (changed) TabStopsChanged();
    return changed;
}

bool RadioButton::Show(bool show) {
    const bool changed = wxControl::Show(show);
    if (changed) TabStopsChanged();
    return changed;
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
    const int ahead = GetLayoutDirection() == wxLayout_RightToLeft ? -1 : 1;
    switch (key) {
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN: MoveChoice(1); return;
        case WXK_UP:
        case WXK_NUMPAD_UP: MoveChoice(-1); return;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT: MoveChoice(ahead); return;
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT: MoveChoice(-ahead); return;
        case WXK_SPACE: break;
        default: return;
    }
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
