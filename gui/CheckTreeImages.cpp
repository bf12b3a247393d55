/*
 * Draws the check-box pictures and delays giving an item's state to the toolkit until its geometry
 * matters. A new state goes into the item's data alone, so the toolkit's own copy may lag behind.
 * Drawing, hit-testing and measuring first finish any pending layout, then copy the state across
 * for the items concerned. Calls qualified with wxTreeCtrl reach the toolkit's copy, unqualified
 * ones the item's data.
 */
#include "gui/CheckTree.h"

#include <wx/image.h>
#include <wx/imaglist.h>

namespace {

constexpr int kImageSize = 16;

// One state image: a 12 x 12 box with a sunken frame in a 16 x 16 picture whose other pixels
// are the mask colour.
enum class Face { kUnchecked, kChecked, kPartial, kUnavailable };

// Later strokes cover earlier ones, so the order matters: the light right and bottom edges come
// last and own the corners (13,2) and (2,13). The face inside both frames runs from 4 to 12 each
// way.
wxBitmap stateImage(Face face) {
    wxImage image(kImageSize, kImageSize);
    image.SetRGB(wxRect(0, 0, kImageSize, kImageSize), 0xFF, 0, 0);
    constexpr int first = 2, last = 13;  // the box's outer frame
    auto line = [&](int x0, int y0, int x1, int y1, unsigned char r, unsigned char g, unsigned char b) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) image.SetRGB(x, y, r, g, b);
    };
    const bool grey = face == Face::kPartial;
    line(first + 2, first + 2, last - 1, last - 1, grey ? 0xC0 : 0xFF, grey ? 0xC0 : 0xFF, grey ? 0xC0 : 0xFF);
    line(first, first, last, first, 0x80, 0x80, 0x80);
    line(first, first, first, last, 0x80, 0x80, 0x80);
    line(first + 1, first + 1, last - 1, first + 1, 0x40, 0x40, 0x40);
    line(first + 1, first + 1, first + 1, last - 1, 0x40, 0x40, 0x40);
    line(first, last, last, last, 0xD4, 0xD0, 0xC8);
    line(last, first, last, last, 0xD4, 0xD0, 0xC8);
    if (face == Face::kChecked || face == Face::kPartial) {
        // A tick three pixels thick: down from (5,7) to (7,9), then up to (11,5).
        for (int i = 0; i < 3; ++i) line(5 + i, 7 + i, 5 + i, 9 + i, 0, 0, 0);
        for (int i = 0; i < 4; ++i) line(8 + i, 8 - i, 8 + i, 10 - i, 0, 0, 0);
    } else if (face == Face::kUnavailable) {
        for (int y = first + 2; y < last; ++y)
            for (int x = first + 2; x < last; ++x)
                if ((x + y) % 2 == 0) image.SetRGB(x, y, 0x80, 0x80, 0x80);
    }
    // Pure red becomes transparent, so no part of the box may be drawn in it.
    image.SetMaskColour(0xFF, 0, 0);
    return wxBitmap(image);
}

}  // namespace

int Tree::DoGetItemState(const wxTreeItemId& item) const {
    const TreeData* data = GetTreeData(item);
    return data ? data->state_ : wxTreeCtrl::DoGetItemState(item);
}

void Tree::DoSetItemState(const wxTreeItemId& item, int state) {
    TreeData* data = GetTreeData(item);
    if (!data) {
        wxTreeCtrl::DoSetItemState(item, state);
        return;
    }
    data->state_ = state;
}

// Thawing leaves the layout to the next drawing or idle time (see LayOut).
void Tree::DoThaw() {
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): past the generic tree's thaw, which lays out at once
    wxWindow::DoThaw();
    Refresh();
}

void Tree::LayOut() {
    // While frozen the layout stays pending, so positions read then can be out of date.
    if (m_dirty && !IsFrozen()) DoDirtyProcessing();
}

void Tree::ShowState(const wxTreeItemId& item) {
    // The comparison spares a repeated measuring of the text. An unqualified set would only write
    // the state back into the data.
    if (const TreeData* data = GetTreeData(item); data && wxTreeCtrl::DoGetItemState(item) != data->state_)
        wxTreeCtrl::DoSetItemState(item, data->state_);
}

void Tree::ShowStatesOnScreen() {
    LayOut();
    const wxTreeItemId root = GetRootItem();
    if (!root.IsOk()) return;
    if (!HasFlag(wxTR_HIDE_ROOT)) ShowState(root);
    ShowStatesOnScreen(root, GetClientSize().GetHeight());
}

// Visits rows from top to bottom, so the first one starting at or below the height ends the walk
// at every level: with height 100, a top of 100 returns false.
bool Tree::ShowStatesOnScreen(const wxTreeItemId& parent, int height) {
    if (parent != GetRootItem() && !IsExpanded(parent)) return true;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        wxRect rect;
        // The override would hand over the state of every item visited, including those above the
        // window.
        if (!wxTreeCtrl::GetBoundingRect(child, rect)) continue;
        if (rect.GetTop() >= height) return false;
        // An item scrolled off the top is skipped, but its children may still be visible, so the
        // walk goes on into them.
        if (rect.GetBottom() >= 0) ShowState(child);
        if (!ShowStatesOnScreen(child, height)) return false;
    }
    return true;
}

// The toolkit places an item's text after its state image.
wxTreeItemId Tree::DoTreeHitTest(const wxPoint& point, int& flags) const {
    auto* self = const_cast<Tree*>(this);
    self->LayOut();
    const wxTreeItemId item = wxTreeCtrl::DoTreeHitTest(point, flags);
    // A newly given image shifts the text, so the first answer holds only if the toolkit already
    // had this state; otherwise the point is tested again.
    if (!item.IsOk() || wxTreeCtrl::DoGetItemState(item) == DoGetItemState(item)) return item;
    self->ShowState(item);
    flags = 0;
    return wxTreeCtrl::DoTreeHitTest(point, flags);
}

bool Tree::GetBoundingRect(const wxTreeItemId& item, wxRect& rect, bool textOnly) const {
    auto* self = const_cast<Tree*>(this);
    self->LayOut();
    if (item.IsOk()) self->ShowState(item);
    return wxTreeCtrl::GetBoundingRect(item, rect, textOnly);
}

void Tree::CreateStateImages() {
    stateImageSize_ = kImageSize;
    auto* images = new wxImageList(kImageSize, kImageSize, true, 5);
    // Index 0 is never shown: state 0 means no image.
    for (Face face : {Face::kUnchecked, Face::kUnchecked, Face::kChecked, Face::kPartial, Face::kUnavailable})
        images->Add(stateImage(face));
    // The control takes ownership of the list and deletes it.
    AssignStateImageList(images);
}
