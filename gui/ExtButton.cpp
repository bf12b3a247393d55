/*
 * Turns mouse, key and focus events into a button's look and its click. The input handlers do not
 * draw: they change flags such as pressed_ and inside_ and ask for a repaint, and the paint
 * handler works out the state from those flags and the toolkit's enabled and focus status. The
 * caption and the image live in a child label, and the button remembers what it last gave the
 * label so that a repaint does not load it again. Clicks by mouse, Enter and Space all end in one
 * method that sends the event to the parent. Default buttons also enter themselves in the window
 * registry, which decides who wears the default look.
 */
#include "gui/ExtButton.h"

#include <wx/dcclient.h>
#include <wx/image.h>

#include <algorithm>

#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"
#include "gui/AccessKeys.h"
#include "gui/ControlData.h"
#include "gui/DisplayMetrics.h"
#include "gui/Fonts.h"
#include "gui/MachineImage.h"
#include "gui/TextWindow.h"
#include "gui/WindowRegistry.h"

wxIMPLEMENT_ABSTRACT_CLASS(ExtButton, wxControl);

namespace {

// The description of a button whose element gave none of its own.
const ButtonData& plainDescription() {
    // Buttons without a description of their own keep a pointer to this one object, so it must
    // outlive them.
    static const ButtonData* plain = new ButtonData;  // lives to the end of the process
    return *plain;
}

// A colour the description leaves unset is the system's, as the element's defaults are.
wxColour orSystem(const wxColour& colour, int systemIndex) {
    return colour.IsOk() ? colour : getSystemColour(systemIndex);
}

// An empty path or a failed load gives an invalid bitmap, not an error; DrawSimple and
// SetLabelImage test for that with IsOk.
wxBitmap loadStateImage(const CStdString& path) {
    wxImage image;
    if (path.empty() || !loadMachineImage(path, image, wxBITMAP_TYPE_BMP)) return wxBitmap();
    return wxBitmap(image);
}

ExtButton* asButton(wxWindow* window) { return dynamic_cast<ExtButton*>(window); }

}  // namespace

ExtButton::ExtButton(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position,
                     const wxSize& size, long style)
    : wxControl(parent, id, position, size, style) {
    // The cast gives null for a null description as well as for one of another kind. The button
    // keeps only the pointer, so the description must outlive it.
    const auto* data = dynamic_cast<const ButtonData*>(description);
    description_ = data ? data : &plainDescription();
    mouseOverFocus_ = description_->mouseOverFocus;
    focusDotOnly_ = description_->focusDotOnly;
    if (description_->isDefault) {
        isDefault_ = true;
        WindowRegistry::AddDefaultButton(this);
    }
    // The face shows wherever the label and the bevel leave room, the generated caption included.
    SetBackgroundColour(orSystem(description_->faceColour, kColourButtonFace));

    const wxRect labelRect = LabelRect(*description_, GetClientSize());
    label_ = new TextWindow(this, wxID_ANY, labelRect.GetPosition(), labelRect.GetSize(), wxHW_SCROLLBAR_NEVER);
    // The redirect is pushed on top of the label's own handlers and has to be popped before the
    // label is destroyed; the destructor does that.
    label_->PushEventHandler(new LabelPressRedirect(this));
    ShowCaption(description_->GetText());

    CStdString up, down, disabled, focus;
    description_->GetImages(up, down, disabled, focus);
    upBitmap_ = loadStateImage(up);
    downBitmap_ = loadStateImage(down);
    disabledBitmap_ = loadStateImage(disabled);
    focusBitmap_ = loadStateImage(focus);
    label_->Show();

    Bind(wxEVT_PAINT, &ExtButton::OnPaint, this);
    Bind(wxEVT_SET_FOCUS, &ExtButton::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &ExtButton::OnKillFocus, this);
    Bind(wxEVT_LEFT_DOWN, &ExtButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ExtButton::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ExtButton::OnCaptureLost, this);
    Bind(wxEVT_ENTER_WINDOW, &ExtButton::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &ExtButton::OnLeave, this);
    Bind(wxEVT_MOTION, &ExtButton::OnMotion, this);
    Bind(wxEVT_KEY_DOWN, &ExtButton::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &ExtButton::OnKeyUp, this);
}

// A simple button of 100 by 30 gets a label of 90 by 20 at (4, 4), covering pixels 4 to 93 across;
// moved to (5, 5) when pressed, it still lies inside the focus rectangle. Other buttons give the
// label nearly the whole client area.
wxRect ExtButton::LabelRect(const ButtonData& description, const wxSize& client) {
    wxRect rect(0, 0, client.x - 1, client.y - 1);
    if (description.simple) rect = wxRect(kLabelOffset, kLabelOffset, client.x - 10, client.y - 10);
    // A tiny button would give zero or a negative size, and the toolkit reads -1 as "choose a
    // default", so each side is at least 1.
    rect.width = std::max(rect.width, 1);
    rect.height = std::max(rect.height, 1);
    return rect;
}

// Needs no window: it lays out the caption of each state at the label's width and stops at the
// first that overflows. The page must be built as ShowCaption builds it, or the answer is about a
// different layout.
bool ExtButton::CaptionsFit(const ButtonData& description, const wxSize& size) {
    const wxSize room = LabelRect(description, size).GetSize();
    const CStdString language = NlsFile::GetLanguage();
    const bool rightToLeft = IsRightToLeftLanguage(language);
    const wxString face = defaultFaceName().ToWxString();
    const wxString fixedFace = fixedFaceName().ToWxString();
    for (int state = 0; state <= 4; ++state) {
        const CStdString caption = description.GetCaption(state);
        // A state without a caption of its own shows the normal one, measured already.
        if (caption.empty() || (state > 0 && caption == description.GetText())) continue;
        // The page as ShowCaption gives it to the label; its colours take no room.
        const CStdString page = description.simple ? htmlPageText(language, *wxBLACK, *wxWHITE, CStdString(),
                                                                  accessKeyMarkup(caption), rightToLeft)
                                                   : caption;
        // A simple button of 100 by 30 has room for 90 by 20, so a page 91 wide or 21 high does
        // not fit.
        const wxSize laid = htmlPageExtent(page.ToWxString(), face, fixedFace, room.x);
        if (laid.x > room.x || laid.y > room.y) return false;
    }
    return true;
}

ExtButton::~ExtButton() {
    // The toolkit must not route the mouse to a window that is gone.
    if (HasCapture()) ReleaseMouse();
    // The registry holds a plain pointer to this button, which must not be found there after the
    // button is gone.
    if (isDefault_) WindowRegistry::RemoveDefaultButton(this);
    // The label goes with the button's children, after this; its redirect goes first.
    if (label_) label_->PopEventHandler(true);
}

void ExtButton::SetFonts(const CStdString& face, const CStdString& fixedFace) {
    label_->SetFonts(face.ToWxString(), fixedFace.ToWxString());
    // The text is usually the same as before, and ShowCaption would skip it; clearing the flag
    // makes it load again in the new fonts.
    captionShown_ = false;
    ShowCaption(description_->GetText());
}

// The event goes straight to the parent's handler, not through the button's own. The parent may do
// anything in response, so the callers here update their flags first and make this their last
// step.
void ExtButton::Click() {
    wxWindow* parent = GetParent();
    if (!parent) return;
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    parent->GetEventHandler()->ProcessEvent(click);
}

// The registry is asked for the default button before and after the change, since showing or
// hiding this one can alter the answer. The looks change only if this button has just become the
// default or was the default until now.
bool ExtButton::Show(bool show) {
    ExtButton* before = asButton(WindowRegistry::GetDefaultButton());
    const bool changed = wxControl::Show(show);
    ExtButton* after = asButton(WindowRegistry::GetDefaultButton());
    if (!((show && changed && after == this) || (!show && before == this))) return changed;
    // A focused button of the default's page carries the look itself.
    if (ExtButton* focused = asButton(FindFocus())) {
        // DrawSimple gives a focused button the same frame as the default look, so a second button
        // on that page must not take it too.
        if (!after || focused->GetParent() == after->GetParent()) return changed;
    }
    SetDefaultLook(show);
    if (show) {
        if (before && before != this) before->SetDefaultLook(false);
    } else if (after) {
        after->SetDefaultLook(true);
    }
    return changed;
}

bool ExtButton::Enable(bool enable) {
    label_->Enable(enable);
    // The caption's colour follows the state even where its text does not change.
    captionShown_ = false;
    // Refresh only marks the button for painting, so the paint that follows already sees the new
    // enabled state.
    Refresh(true);
    return wxControl::Enable(enable);
}

void ExtButton::SetDefaultLook(bool on) {
    if (on == defaultLook_) return;
    defaultLook_ = on;
    Refresh(false);
}

bool ExtButton::IsFocused() const { return FindFocus() == this; }

// The result picks the caption in OnPaint. A focused button held down gives 3, and dragging the
// pointer off it gives 1; being disabled outranks both.
int ExtButton::CaptionState() const {
    if (!IsEnabled()) return 4;
    const int focused = IsFocused() ? 1 : 0;
    if (pressed_ && inside_) return 2 + focused;
    return focused;
}

void ExtButton::ShowCaption(const CStdString& caption) {
    // The text alone cannot tell whether a reload is due, so SetFonts and Enable clear
    // captionShown_ to force one with unchanged text.
    if (captionShown_ && caption == shownCaption_) return;
    shownCaption_ = caption;
    captionShown_ = true;
    if (description_->simple) {
        label_->SetHtmlText(accessKeyMarkup(caption), "");
    } else {
        // The caption of a button that is not simple is a whole page already and goes in without
        // access key markup.
        label_->SetPage(caption.ToWxString());
    }
}

void ExtButton::SetLabelImage(const wxBitmap& bitmap, Image which) {
    // A state without an image of its own leaves the label's last image.
    if (!bitmap.IsOk() || which == labelImage_) return;
    label_->SetBackgroundImage(bitmap);
    labelImage_ = which;
    label_->Refresh();
}

void ExtButton::MoveLabel(const wxPoint& at) {
    if (label_->GetPosition() != at) label_->Move(at);
}

void ExtButton::OnPaint(wxPaintEvent&) {
    // The toolkit needs a paint DC made in each paint handler, even when only the caption changes,
    // or the area stays marked for painting.
    wxPaintDC dc(this);
    ++paintCount_;
    int state = CaptionState();
    // Holds for one drawing: after the mouse leaves, the normal caption shows although the button
    // keeps the focus, and the next paint goes by CaptionState again.
    if (leftWhileFocused_) {
        leftWhileFocused_ = false;
        state = 0;
    }
    drawnState_ = state;
    ShowCaption(description_->GetCaption(state));
    if (description_->simple) DrawSimple(dc);
}

// w and h are the last pixel column and row: 99 and 29 for a client area of 100 by 30. DrawLine
// leaves out its end point, which is why the right edge runs to h + 1 to fill the corner.
void ExtButton::DrawSimple(wxDC& dc) {
    const wxSize client = GetClientSize();
    const int w = client.x - 1;
    const int h = client.y - 1;
    const wxColour face = orSystem(description_->faceColour, kColourButtonFace);
    const wxPen focusPen(orSystem(description_->focusColour, kColour3dDarkShadow));
    const wxPen shadowPen(orSystem(description_->shadowColour, kColourButtonShadow));
    const wxPen outlinePen(orSystem(description_->outlineColour, kColourButtonHighlight));
    const bool enabled = IsEnabled();
    const bool focused = IsFocused();

    label_->SetBackgroundColour(face);
    dc.SetBrush(wxBrush(face));
    dc.SetPen(wxPen(face));
    // In this mode there is no bevel, and the label's image and place stay as they are; only the
    // face and the focus rectangle are drawn.
    if (focusDotOnly_) {
        dc.DrawRectangle(0, 0, w + 2, h + 2);
    } else {
        dc.DrawRectangle(0, 0, w, h);
        auto line = [&dc](const wxPen& pen, int x1, int y1, int x2, int y2) {
            dc.SetPen(pen);
            dc.DrawLine(x1, y1, x2, y2);
        };
        // The four outer edges, the right one a pixel longer.
        auto outerEdges = [&](const wxPen& pen) {
            line(pen, 0, 0, w, 0);
            line(pen, 0, 0, 0, h);
            line(pen, 0, h, w, h);
            line(pen, w, 0, w, h + 1);
        };
        if (pressed_ && inside_) {
            SetLabelImage(downBitmap_, Image::Down);
            // One pixel right and down from the usual place, so the label seems to sink with the
            // button.
            MoveLabel(pressedOffset_);
            outerEdges(focusPen);
            line(shadowPen, 1, 1, w - 1, 1);
            line(shadowPen, 1, 1, 1, h - 1);
            line(shadowPen, 1, h - 1, w - 1, h - 1);
            line(shadowPen, w - 1, 1, w - 1, h);
        } else {
            // The bitmaps are tested here because SetLabelImage would otherwise keep the last
            // image; a disabled or focused state without its own falls back to the up image.
            if (!enabled && disabledBitmap_.IsOk()) {
                SetLabelImage(disabledBitmap_, Image::Disabled);
            } else if (focused && focusBitmap_.IsOk()) {
                SetLabelImage(focusBitmap_, Image::Focus);
            } else {
                SetLabelImage(upBitmap_, Image::Up);
            }
            MoveLabel(labelOffset_);
            if (!focused && !defaultLook_) {
                line(outlinePen, 0, 0, w, 0);
                line(outlinePen, 0, 0, 0, h);
                line(shadowPen, 1, h - 1, w - 1, h - 1);
                line(shadowPen, w - 1, 1, w - 1, h);
                line(focusPen, 0, h, w, h);
                line(focusPen, w, 0, w, h + 1);
            } else {
                // The dark frame takes the outermost pixels, so the bevel moves in by one: the
                // shadow goes from h - 1 to h - 2.
                outerEdges(focusPen);
                line(outlinePen, 1, 1, w - 1, 1);
                line(outlinePen, 1, 1, 1, h - 1);
                line(shadowPen, 2, h - 2, w - 2, h - 2);
                line(shadowPen, w - 2, 2, w - 2, h - 1);
                line(focusPen, 1, h - 1, w - 1, h - 1);
                line(focusPen, w - 1, 1, w - 1, h);
            }
        }
    }
    if (focused) {
        wxPen dotted = focusPen;
        dotted.SetStyle(wxPENSTYLE_DOT);
        dc.SetPen(dotted);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // For 100 by 30 this spans 3 to 95 across and 3 to 25 down, just around the label.
        dc.DrawRectangle(3, 3, w - 6, h - 6);
    }
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}

// Ends a mouse press only: without the capture it leaves pressed_ alone. inside_ is kept in either
// case.
void ExtButton::Release() {
    if (!HasCapture()) return;
    ReleaseMouse();
    pressed_ = false;
}

void ExtButton::OnSetFocus(wxFocusEvent& event) {
    Refresh();
    event.Skip();
}

void ExtButton::OnKillFocus(wxFocusEvent& event) {
    // Losing the focus in mid-press cancels it, so letting the mouse button go afterwards does not
    // click.
    Release();
    Refresh();
    event.Skip();
}

void ExtButton::OnLeftDown(wxMouseEvent&) {
    // With the capture the button hears of the release even when the pointer has left it.
    if (!HasCapture()) CaptureMouse();
    SetFocus();
    pressed_ = true;
    inside_ = true;
    Refresh();
}

void ExtButton::OnLeftUp(wxMouseEvent&) {
    // Read before Release, which clears pressed_. A press dragged off the button and let go there
    // has inside_ false and does not click.
    const bool clicked = pressed_ && inside_;
    Release();
    Refresh();
    if (clicked) Click();
}

// The toolkit expects a window that captures the mouse to handle this event. The capture is
// already gone, so there is nothing to release.
void ExtButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    pressed_ = false;
    inside_ = false;
    Refresh();
}

void ExtButton::OnEnter(wxMouseEvent&) {
    if (pressed_) {
        inside_ = true;
    } else if (mouseOverFocus_) {
        SetFocus();
    }
    Refresh();
}

void ExtButton::OnLeave(wxMouseEvent&) {
    // During a press, leaving only raises the button again; it stays pressed_, so coming back
    // sinks it once more.
    if (pressed_) {
        inside_ = false;
    } else if (mouseOverFocus_) {
        leftWhileFocused_ = true;
    }
    Refresh();
}

void ExtButton::OnMotion(wxMouseEvent& event) {
    // While the button holds the mouse the toolkit reports a return over the label as no
    // entry of the button; where the pointer is says whether it is inside.
    if (pressed_ && HasCapture()) {
        // Under capture the position may lie outside the client area, even below zero. Repainting
        // only on a change spares a redraw for each small move.
        const bool inside = GetClientRect().Contains(event.GetPosition());
        if (inside != inside_) {
            inside_ = inside;
            Refresh();
        }
    }
    event.Skip();
}

// Enter clicks as it goes down, Space only when it comes up, showing the button pressed in
// between. Other keys are not skipped and so end here.
void ExtButton::OnKeyDown(wxKeyEvent& event) {
    // Alt goes to the menu and the mnemonics; Tab moves the focus on.
    if (event.AltDown() || event.GetKeyCode() == WXK_TAB) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER: Click(); break;
        case WXK_SPACE:
            pressed_ = true;
            inside_ = true;
            Refresh();
            break;
        default: break;
    }
}

void ExtButton::OnKeyUp(wxKeyEvent& event) {
    if (event.AltDown() || event.GetKeyCode() == WXK_TAB) {
        event.Skip();
        return;
    }
    if (event.GetKeyCode() != WXK_SPACE) return;
    // Cleared before Click, so the parent's handler finds the button already released.
    pressed_ = false;
    inside_ = false;
    Refresh();
    Click();
}
