#pragma once
// What the page's check box and radio button share: a control drawn by the program itself,
// a box (or circle) at its left and an HTML label beside it, a press that is tracked while
// the mouse is held, and a state the page learns through the program's own command events.
// Each class draws its own box and signs and handles its own presses and keys.
//
// A press on the label is a press on the control (the label carries a LabelPressRedirect).

#include <wx/control.h>
#include <wx/dc.h>

#include "foundation/CStdStr.h"

class TextWindow;

class ChoiceControl : public wxControl {
public:
    ~ChoiceControl() override;

    // Tells the page the state: queues the control's event (its id, this control, 0 or 1).
    virtual void Click() = 0;
    virtual void SetChecked(bool checked) = 0;
    virtual bool IsChecked() const = 0;
    // What the label's access key does: the control takes the keyboard and changes as a
    // press of the space bar changes it, and tells the page.
    virtual void Choose() = 0;
    // Shows the text (HTML) as the label.
    virtual void SetLabel(const CStdString& text);
    using wxControl::SetLabel;

    // The faces of the label's normal and fixed-width text, as the page's HTML texts use them.
    void SetFonts(const CStdString& face, const CStdString& fixedFace);

    TextWindow* GetLabelWindow() const { return label_; }
    const CStdString& LabelText() const { return labelText_; }
    int BoxSide() const { return boxSize_.x; }
    bool IsTracking() const { return tracking_; }
    bool IsInside() const { return inside_; }
    bool IsPressed() const { return pressed_; }
    int PaintCount() const { return paintCount_; }

    // The character height of the system's default interface font, measured once.
    static int SystemBoxSide();

protected:
    ChoiceControl() = default;
    // Makes the toolkit control, the label and its redirect handler; false when the toolkit
    // refused the control (nothing else is made then).
    bool CreateChoice(wxWindow* parent, wxWindowID id, const CStdString& label, const wxPoint& position,
                      const wxSize& size, long style, const wxString& name);

    // The box and label are the whole look: no frame of the toolkit's around them.
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }
    // Box by box without a window text of the toolkit's; else the text beside the box.
    wxSize DoGetBestSize() const override;

    // Queues the event on the parent.
    void PostState(wxEventType type, bool checked);
    // Releases the mouse and ends a press.
    virtual void EndTracking();
    // The label's page again when its text or the control's state changed since it was shown.
    void ShowLabel();

    // The drawing of a state: the background, the box, the press, the sign, the focus
    // rectangle and the disabled look. The classes draw the parts of their own.
    virtual void DrawBox(wxDC& dc) = 0;
    virtual void DrawPressedFill(wxDC& dc) = 0;
    virtual void DrawPressedSign(wxDC& dc) = 0;
    virtual void DrawCheckedSign(wxDC& dc) = 0;
    virtual void DrawDisabled(wxDC& dc) = 0;

    void OnPaint(wxPaintEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);

    wxPoint labelPosition_;
    TextWindow* label_ = nullptr;
    CStdString labelText_;
    wxSize boxSize_;
    wxSize labelSize_;
    bool tracking_ = false;
    bool inside_ = false;
    bool noLabel_ = false;
    bool checked_ = false;
    bool pressed_ = false;

private:
    CStdString shownText_;
    bool shownEnabled_ = false;
    bool labelShown_ = false;
    int paintCount_ = 0;

    wxDECLARE_ABSTRACT_CLASS(ChoiceControl);
};
