#include "gui/CheckTree.h"

#include <wx/dcclient.h>

#include "gui/CheckTreeItems.h"
#include "gui/DisplayMetrics.h"
#include "gui/WindowRegistry.h"

using namespace checktree;

void Tree::OnLeftDown(wxMouseEvent& event) { pressedItem_ = HitTest(event.GetPosition()); }

void Tree::OnLeftUp(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (!item.IsOk() || item != pressedItem_) {
        pressedItem_.Unset();
        return;
    }
    SetFocus();
    // The toolkit's own hit test tells the state image and the expand button apart.
    if ((flags & wxTREE_HITTEST_ONITEMSTATEICON) && HasAttributes(item, kTreeCheckable) && !IsItemDisabled(item)) {
        ToggleItem(item);
    } else if (HasFlag(wxTR_HAS_BUTTONS) && (flags & wxTREE_HITTEST_ONITEMBUTTON)) {
        if (hasChildren(*this, item)) {
            if (IsExpanded(item)) Collapse(item);
            else Expand(item);
        }
    } else {
        SelectItem(item);
    }
    pressedItem_ = item;
}

void Tree::OnKeyDown(wxKeyEvent& event) {
    // Tab still moves the focus on: the keys themselves act when they are released.
    if (event.GetKeyCode() == WXK_TAB) event.Skip();
}

namespace {

// The next item in the order the tree shows its expanded items, or none.
wxTreeItemId nextShown(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    if (hasChildren(tree, item) && tree.IsExpanded(item)) {
        wxTreeItemIdValue cookie;
        return tree.GetFirstChild(item, cookie);
    }
    for (wxTreeItemId current = item; current.IsOk(); current = tree.GetItemParent(current)) {
        const wxTreeItemId sibling = tree.GetNextSibling(current);
        if (sibling.IsOk()) return sibling;
    }
    return wxTreeItemId();
}

wxTreeItemId previousShown(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    wxTreeItemId previous = tree.GetPrevSibling(item);
    if (!previous.IsOk()) {
        const wxTreeItemId parent = tree.GetItemParent(item);
        if (parent == tree.GetRootItem() && tree.HasFlag(wxTR_HIDE_ROOT)) return wxTreeItemId();
        return parent;
    }
    while (hasChildren(tree, previous) && tree.IsExpanded(previous)) previous = tree.GetLastChild(previous);
    return previous;
}

}  // namespace

void Tree::OnKeyUp(wxKeyEvent& event) {
    const wxTreeItemId item = GetFocusedItem();
    if (!item.IsOk()) return;
    const wxTreeItemId parent = GetItemParent(item);
    // A tree laid out right to left opens its items towards the left, as the radio buttons
    // go on to the left: Left goes in, Right goes out.
    int key = event.GetKeyCode();
    if (GetLayoutDirection() == wxLayout_RightToLeft && (key == WXK_LEFT || key == WXK_RIGHT))
        key = key == WXK_LEFT ? WXK_RIGHT : WXK_LEFT;
    switch (key) {
    case WXK_SPACE:
        ToggleItem(item);
        break;
    case WXK_LEFT:
        if (parent.IsOk() && parent != GetRootItem()) {
            if (hasChildren(*this, item) && IsExpanded(item)) Collapse(item);
            else SelectItem(parent);
        } else if (IsExpanded(item)) {
            Collapse(item);
        }
        break;
    case WXK_UP:
        if (const wxTreeItemId previous = previousShown(*this, item); previous.IsOk()) SelectItem(previous);
        break;
    case WXK_RIGHT:
        if (hasChildren(*this, item)) {
            wxTreeItemIdValue cookie;
            if (IsExpanded(item)) SelectItem(GetFirstChild(item, cookie));
            else Expand(item);
        }
        break;
    case WXK_DOWN:
        if (const wxTreeItemId next = nextShown(*this, item); next.IsOk()) SelectItem(next);
        break;
    default:
        break;
    }
}

void Tree::DrawFocusMark() {
    focusMark_ = wxRect();
    const wxTreeItemId item = GetFocusedItem();
    wxRect label;
    if (FindFocus() != this || !item.IsOk() || !GetBoundingRect(item, label, true)) return;
    wxPaintDC dc(this);
    dc.SetPen(wxPen(getSystemColour(kColour3dDarkShadow), 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(label);
    focusMark_ = label;
}

void Tree::OnRightClick(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEM)) return;
    CStdString path = WindowRegistry::GetValue(GetId());
    const wxTreeItemId stored = FindItemByPath(path, false);
    if (stored.IsOk()) SelectItem(stored);
    event.Skip();
}

void Tree::OnLeaveWindow(wxMouseEvent&) { pressedItem_.Unset(); }
