#include "gui/ChoiceControl.h"

#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>

#include <algorithm>

#include "gui/AccessKeys.h"
#include "gui/DisplayMetrics.h"
#include "gui/GuiEvents.h"
#include "gui/TextWindow.h"

wxIMPLEMENT_ABSTRACT_CLASS(ChoiceControl, wxControl);

int ChoiceControl::SystemBoxSide() {
    static const int side = [] {
        wxScreenDC dc;
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        return std::max(dc.GetCharHeight(), 1);
    }();
    return side;
}

bool ChoiceControl::CreateChoice(wxWindow* parent, wxWindowID id, const CStdString& label,
                                 const wxPoint& position, const wxSize& size, long style, const wxString& name) {
    if (!wxControl::Create(parent, id, position, size, style, wxDefaultValidator, name)) return false;
    noLabel_ = label.empty();
    tracking_ = inside_ = checked_ = pressed_ = false;
    boxSize_ = DoGetBestSize();

    // A right-to-left interface mirrors the control, its label and its drawing as a whole,
    // so the label keeps the place it has beside the box from left to right. (Placed nearer
    // the box, as for a label with a margin of its own, it would cover the box.)
    const int box = boxSize_.x;
    labelPosition_ = wxPoint(box + 6, 1);
    labelSize_ = wxSize(size.x - box - 10, size.y - 3);
    labelText_ = label;
    label_ = new TextWindow(this, wxID_ANY, labelPosition_,
                            wxSize(std::max(labelSize_.x, 1), std::max(labelSize_.y, 1)), wxHW_SCROLLBAR_NEVER);
    // The page stands in a line of its own height: no margin of the HTML window around it.
    label_->SetBorders(0);
    label_->PushEventHandler(new LabelPressRedirect(this));
    ShowLabel();
    label_->Show();

    Bind(wxEVT_PAINT, &ChoiceControl::OnPaint, this);
    Bind(wxEVT_SET_FOCUS, &ChoiceControl::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &ChoiceControl::OnKillFocus, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ChoiceControl::OnCaptureLost, this);
    Bind(wxEVT_ENTER_WINDOW, &ChoiceControl::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &ChoiceControl::OnLeave, this);
    Bind(wxEVT_MOTION, &ChoiceControl::OnMotion, this);
    return true;
}

ChoiceControl::~ChoiceControl() {
    // The toolkit must not route the mouse to a window that is gone.
    if (HasCapture()) ReleaseMouse();
    if (label_) {
        label_->PopEventHandler(true);
        label_->Destroy();
    }
}

void ChoiceControl::SetLabel(const CStdString& text) {
    labelText_ = text;
    ShowLabel();
    label_->Show();
}

void ChoiceControl::SetFonts(const CStdString& face, const CStdString& fixedFace) {
    label_->SetFonts(face.ToWxString(), fixedFace.ToWxString());
    labelShown_ = false;
    ShowLabel();
}

void ChoiceControl::ShowLabel() {
    if (!label_) return;
    const bool enabled = label_->IsEnabled();
    if (labelShown_ && shownText_ == labelText_ && shownEnabled_ == enabled) return;
    label_->SetHtmlText(accessKeyMarkup(labelText_), CStdString());
    shownText_ = labelText_;
    shownEnabled_ = enabled;
    labelShown_ = true;
}

wxSize ChoiceControl::DoGetBestSize() const {
    const int box = SystemBoxSide();
    const wxString text = GetLabel();
    if (text.empty()) return wxSize(box, box);
    wxClientDC dc(const_cast<ChoiceControl*>(this));
    dc.SetFont(GetFont());
    const wxSize extent = dc.GetTextExtent(text);
    return wxSize(extent.x + dc.GetCharWidth() + box, std::max(extent.y, box));
}

void ChoiceControl::PostState(wxEventType type, bool checked) { queueOnParent(this, type, checked ? 1 : 0); }

void ChoiceControl::EndTracking() {
    if (HasCapture()) ReleaseMouse();
    // A press of the space bar holds no capture; losing the focus ends it all the same.
    tracking_ = false;
}

void ChoiceControl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    ++paintCount_;
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, 0, size.x, size.y);

    // The label's page leaves its window's own colour where it has no text: the control's.
    label_->SetBackgroundColour(GetBackgroundColour());
    ShowLabel();

    DrawBox(dc);
    if (pressed_) DrawPressedFill(dc);
    if (tracking_ && inside_) {
        DrawPressedSign(dc);
    } else if (FindFocus() == this && !noLabel_) {
        wxPen dotted(getSystemColour(kColour3dDarkShadow), 1, wxPENSTYLE_DOT);
        dc.SetPen(dotted);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // Around the label; mirrored with the rest in a right-to-left interface.
        const int left = labelPosition_.x;
        dc.DrawRectangle(left - 1, 0, size.x - left, size.y - 1);
    }
    if (checked_) DrawCheckedSign(dc);
    if (!IsEnabled()) DrawDisabled(dc);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

void ChoiceControl::OnSetFocus(wxFocusEvent& event) {
    Refresh(false);
    event.Skip();
}

void ChoiceControl::OnKillFocus(wxFocusEvent& event) {
    EndTracking();
    Refresh(false);
    event.Skip();
}

void ChoiceControl::OnCaptureLost(wxMouseCaptureLostEvent&) {
    tracking_ = false;
    inside_ = false;
    Refresh(false);
}

void ChoiceControl::OnEnter(wxMouseEvent& event) {
    if (tracking_) {
        inside_ = true;
        pressed_ = false;
        Refresh(false);
    }
    event.Skip();
}

void ChoiceControl::OnLeave(wxMouseEvent& event) {
    if (tracking_) {
        inside_ = false;
        pressed_ = false;
        Refresh(false);
    }
    event.Skip();
}

void ChoiceControl::OnMotion(wxMouseEvent& event) {
    // While the control holds the mouse the toolkit reports neither leaving it nor coming
    // back over the label; where the pointer is says whether it is inside.
    if (tracking_ && HasCapture()) {
        const bool inside = GetClientRect().Contains(event.GetPosition());
        if (inside != inside_) {
            inside_ = inside;
            if (!inside) pressed_ = false;
            Refresh(false);
        }
    }
    event.Skip();
}
