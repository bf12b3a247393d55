#pragma once
// The wizard's button: drawn by the program itself with the face, bevel and focus colours of
// its description, an image and an HTML caption per state (normal, focused, pressed, pressed
// while focused, disabled), and keyboard and mouse handling of its own. The caption is shown
// by a child HTML window, the label; pressing the label presses the button. A default button
// (the description says so) is clicked by Enter elsewhere on its page and carries the default
// look while it is the page's shown, enabled default button.
//
// A click reaches the parent as the toolkit's button event with the button's id.

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/dc.h>

#include "foundation/CStdStr.h"

class ButtonData;
class ControlData;
class TextWindow;

class ExtButton : public wxControl {
public:
    // A description that is not a ButtonData stands for a plain one: simple, no images, no
    // captions, the system's colours. The style is the toolkit's.
    ExtButton(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position,
              const wxSize& size, long style);
    ~ExtButton() override;

    // The faces of the caption's normal and fixed-width text; shows the normal caption again.
    void SetFonts(const CStdString& face, const CStdString& fixedFace);
    // The button event to the parent, handled before this returns.
    virtual void Click();
    // A default button passes the default look on as it appears and goes.
    bool Show(bool show = true) override;
    bool Enable(bool enable = true) override;
    void SetDefaultLook(bool on);

    // Whether every caption of the description stands whole in the label of a button of that
    // size, laid out with the fonts the factory gives the label, at the text's present size.
    static bool CaptionsFit(const ButtonData& description, const wxSize& size);

    // The caption's state now: 4 disabled; 2 pressed with the mouse inside, plus 1 focused;
    // 1 focused; else 0.
    int CaptionState() const;

    // What the tests and the page window read.
    TextWindow* GetLabelWindow() const { return label_; }
    const ButtonData& GetDescription() const { return *description_; }
    bool IsPressed() const { return pressed_; }
    bool IsInside() const { return inside_; }
    bool HasDefaultLook() const { return defaultLook_; }
    bool IsDefault() const { return isDefault_; }
    // The state the last drawing showed (-1 before the first), and the image it gave the label.
    enum class Image { Unset, Up, Down, Disabled, Focus };
    int DrawnState() const { return drawnState_; }
    Image LabelImage() const { return labelImage_; }
    int PaintCount() const { return paintCount_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    // Where the label stands in a button of that client size.
    static wxRect LabelRect(const ButtonData& description, const wxSize& client);

    bool IsFocused() const;
    // The face, the bevel of the state and the focus rectangle; the label's image and place.
    void DrawSimple(wxDC& dc);
    void Release();
    void ShowCaption(const CStdString& caption);
    void SetLabelImage(const wxBitmap& bitmap, Image which);
    void MoveLabel(const wxPoint& at);

    TextWindow* label_ = nullptr;
    const ButtonData* description_ = nullptr;
    static constexpr int kLabelOffset = 4;
    wxPoint labelOffset_{kLabelOffset, kLabelOffset};
    wxPoint pressedOffset_{5, 5};
    bool pressed_ = false;
    bool inside_ = false;
    bool mouseOverFocus_ = false;
    bool isDefault_ = false;
    bool defaultLook_ = false;
    bool leftWhileFocused_ = false;
    bool focusDotOnly_ = false;
    wxBitmap upBitmap_;
    wxBitmap downBitmap_;
    wxBitmap disabledBitmap_;
    wxBitmap focusBitmap_;

    CStdString shownCaption_;  // what the label shows, so a drawing reloads it only on change
    bool captionShown_ = false;
    int drawnState_ = -1;
    Image labelImage_ = Image::Unset;
    int paintCount_ = 0;

    wxDECLARE_ABSTRACT_CLASS(ExtButton);
};
