#pragma once
// The page's radio button: a circle drawn by the program with an HTML label. Radio buttons
// that are siblings form groups, each starting at a button with the group style (4): checking
// one unchecks the others of its group. A click, on the circle or the label, or the space
// bar checks it and tells the page window with the event "RadioSelect" (7777), queued so the
// page handles it after the current event; setting the state from a script tells nothing.
//
// The keyboard meets a group as one control, as in the system's dialogs: Tab stops at its
// checked button only (at its first one that can take the focus when that one cannot), and
// the arrow keys move the focus and the choice to the next or previous button of the group
// that is shown and enabled, round from the last to the first, telling the page as a click
// does. Down and Right go on, Up and Left back; laid out right to left, Left goes on.

#include <vector>

#include "gui/ChoiceControl.h"

class RadioButton : public ChoiceControl {
public:
    // The toolkit's start-of-group style.
    static constexpr long kGroupStyle = 0x4;

    // The factory passes the element's style and the name "radioButton". A button that
    // starts a group starts checked; its stored value tells the state ("true" or "false").
    RadioButton(wxWindow* parent, wxWindowID id, const CStdString& label,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = "radioButton");

    void Click() override;
    // Checking unchecks the rest of the group; nothing is told to the page.
    void SetChecked(bool checked) override;
    bool IsChecked() const override { return checked_; }
    void Choose() override;
    bool Enable(bool enable = true) override;
    bool Show(bool show = true) override;
    bool StartsGroup() const { return (GetWindowStyleFlag() & kGroupStyle) != 0; }
    // The buttons of this button's group, this one among them, in their parent's order.
    std::vector<RadioButton*> Group() const;
    // Tab reaches only the group's one stop.
    bool AcceptsFocusFromKeyboard() const override;

private:
    void UncheckGroup();
    RadioButton* TabStop() const;
    // The toolkit takes the keyboard's order of the parent's controls again.
    void TabStopsChanged();
    // Checks and focuses the next button of the group that can take the focus, `step` (1 or
    // -1) at a time, and tells the page; false when there is none.
    bool MoveChoice(int step);
    void DrawBox(wxDC& dc) override;
    void DrawPressedFill(wxDC& dc) override;
    void DrawPressedSign(wxDC& dc) override;
    void DrawCheckedSign(wxDC& dc) override;
    void DrawDisabled(wxDC& dc) override;
    void DrawDot(wxDC& dc, const wxColour& outline, const wxColour& fill);

    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    wxDECLARE_ABSTRACT_CLASS(RadioButton);
};
