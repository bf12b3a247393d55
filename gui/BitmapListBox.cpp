/*
 * A scrolling list whose rows are pictures from a shared list, with one row selected at a time.
 * Mouse and keyboard both end in Select(), which scrolls, repaints the two rows concerned and
 * queues a change event on the parent; Enter and a double click queue a return event instead.
 * Without pictures the count is 0 and the row height -1, and the methods test these before they
 * use the list.
 */
#include "gui/BitmapListBox.h"

#include <wx/dcclient.h>

#include <algorithm>

#include "gui/ControlData.h"
#include "gui/GuiEvents.h"
#include "gui/LangBitmapList.h"

wxIMPLEMENT_ABSTRACT_CLASS(BitmapListBox, wxScrolledWindow);

namespace {

// A description that is no image list gives a box without pictures.
const ImageListData& listDescription(ControlData* description) {
    // Static, because the function returns a reference that must outlive the call.
    static const ImageListData none;
    const auto* list = dynamic_cast<const ImageListData*>(description);
    return list ? *list : none;
}

wxSize boxSize(const LangBitmapList* pictures, int visibleRows) {
    if (!pictures || pictures->GetTallest() <= 0) return wxDefaultSize;
    // Five visible rows of height 20 give 5 * 20 + 3 = 103.
    return wxSize(pictures->GetWidest(), visibleRows * pictures->GetTallest() + 3);
}

}  // namespace

BitmapListBox::BitmapListBox(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position,
                             long style, const wxString& name)
    : pictures_(listDescription(description).GetImageList()) {
    Create(parent, id, position, boxSize(pictures_, listDescription(description).listSize), style, name);
    // One scroll unit is one row, so the view start in EnsureVisible() is a row index. There is no
    // sideways scrolling.
    if (RowHeight() > 0) SetScrollbars(0, RowHeight(), 0, GetCount());
    SetBackgroundColour(wxColour(255, 255, 255));
    Bind(wxEVT_LEFT_DOWN, &BitmapListBox::OnLeftDown, this);
    Bind(wxEVT_MOTION, &BitmapListBox::OnMotion, this);
    Bind(wxEVT_LEFT_DCLICK, &BitmapListBox::OnDoubleClick, this);
    Bind(wxEVT_CHAR, &BitmapListBox::OnChar, this);
    Bind(wxEVT_SET_FOCUS, &BitmapListBox::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &BitmapListBox::OnFocusChange, this);
}

int BitmapListBox::GetCount() const { return pictures_ ? pictures_->GetCount() : 0; }

int BitmapListBox::RowHeight() const { return pictures_ ? pictures_->GetTallest() : -1; }

CStdString BitmapListBox::GetStringSelection() const {
    return pictures_ ? pictures_->GetName(selection_) : CStdString();
}

int BitmapListBox::IndexOf(const CStdString& code) const { return pictures_ ? pictures_->IndexOf(code) : -1; }

int BitmapListBox::HitTest(int x, int y) const {
    // The height test comes first: it keeps a null list from being used and the division below
    // from a zero.
    if (RowHeight() <= 0 || x < 0 || x > pictures_->GetWidest() || y < 0) return -1;
    const int row = y / RowHeight();
    return row < GetCount() ? row : -1;
}

void BitmapListBox::EnsureVisible(int index) {
    if (RowHeight() <= 0) return;
    const int first = GetViewStart().y;
    // At least one row, even in a window lower than a row. With 4 rows from row 2, index 6 scrolls
    // to row 3 and shows 3 to 6.
    const int rows = std::max(1, GetClientSize().GetHeight() / RowHeight());
    if (index < first) {
        Scroll(-1, index);
    } else if (index >= first + rows) {
        Scroll(-1, index - rows + 1);  // the row shows whole, as the last one
    }
}

void BitmapListBox::Select(int index) {
    // Choosing the same row again queues no event, so a drag within one row stays quiet.
    if (index == selection_ || index < 0 || index >= GetCount()) return;
    const int previous = selection_;
    selection_ = index;
    // Scrolls first, because RefreshRow() works out its rectangle from the current scroll
    // position.
    EnsureVisible(index);
    if (previous >= 0) RefreshRow(previous);
    RefreshRow(index);
    queueOnParent(this, kEvtImageListChange);
}

void BitmapListBox::RefreshRow(int index) {
    const wxPoint top = CalcScrolledPosition(wxPoint(0, index * RowHeight()));
    RefreshRect(wxRect(0, top.y, GetClientSize().GetWidth(), RowHeight()), false);
}

void BitmapListBox::SelectAt(const wxPoint& position) {
    const wxPoint unscrolled = CalcUnscrolledPosition(position);
    const int row = HitTest(unscrolled.x, unscrolled.y);
    // A point beside or below the rows leaves the selection as it was.
    if (row >= 0) Select(row);
}

void BitmapListBox::OnDraw(wxDC& dc) {
    const bool focused = HasFocus();
    for (int i = 0; i < GetCount(); ++i) pictures_->Draw(i, dc, 0, i * RowHeight(), i == selection_, focused);
}

void BitmapListBox::OnLeftDown(wxMouseEvent& event) {
    SetFocus();  // so the arrow keys go on from the row clicked
    SelectAt(event.GetPosition());
}

void BitmapListBox::OnMotion(wxMouseEvent& event) {
    // Moving with the left button held selects the rows passed over.
    if (!event.LeftIsDown()) {
        event.Skip();
        return;
    }
    SelectAt(event.GetPosition());
}

void BitmapListBox::OnDoubleClick(wxMouseEvent&) {
    if (GetCount() > 0) queueOnParent(this, kEvtImageListReturn);
}

void BitmapListBox::OnChar(wxKeyEvent& event) {
    if (GetCount() == 0) {
        event.Skip();  // a list without pictures takes no keys
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: queueOnParent(this, kEvtImageListReturn); break;
    case WXK_UP:
        if (selection_ > 0) Select(selection_ - 1);
        break;
    case WXK_DOWN:
        // From a selection of -1 this picks row 0.
        if (selection_ + 1 < GetCount()) Select(selection_ + 1);
        break;
    default: event.Skip(); break;
    }
}

void BitmapListBox::OnFocusChange(wxFocusEvent& event) {
    Refresh(false);  // the selected row's colours follow the focus
    event.Skip();
}
