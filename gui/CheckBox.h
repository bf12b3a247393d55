#pragma once
// The page's check box: a three-dimensional box drawn by the program with an HTML label.
// A click, on the box or the label, or the space bar toggles it, and every change tells the
// page window with the event "CheckboxCheck" (7778), queued so the page handles it after
// the current event: a click tells it twice with the same state (press and release), and a
// new check box tells its first state once, or twice when its stored value is "true".

#include "gui/ChoiceControl.h"

class CheckBox : public ChoiceControl {
public:
    // The factory passes the toolkit's no-border style and the name "check".
    CheckBox(wxWindow* parent, wxWindowID id, const CStdString& label, const wxPoint& position = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
             const wxString& name = "check");

    void Click() override;
    // A new state is drawn and told to the page; the present state changes nothing.
    void SetChecked(bool checked) override;
    bool IsChecked() const override { return checked_; }
    void Choose() override;
    // Redraws the label for the state and enables or disables the control.
    bool Enable(bool enable = true) override;

private:
    void DrawBox(wxDC& dc) override;
    void DrawPressedFill(wxDC& dc) override;
    void DrawPressedSign(wxDC& dc) override;
    void DrawCheckedSign(wxDC& dc) override;
    void DrawDisabled(wxDC& dc) override;
    void DrawTick(wxDC& dc, const wxPen& pen);
    void EndTracking() override;

    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    bool spaceDown_ = false;

    wxDECLARE_ABSTRACT_CLASS(CheckBox);
};
