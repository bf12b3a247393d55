#include "gui/CheckTree.h"

#include <algorithm>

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

// The first item the tree shows (the root unless hidden), and the last: the last item of the
// first level, or of the opened items below it.
wxTreeItemId firstShown(const wxTreeCtrl& tree) {
    const wxTreeItemId root = tree.GetRootItem();
    if (!root.IsOk() || !tree.HasFlag(wxTR_HIDE_ROOT)) return root;
    wxTreeItemIdValue cookie;
    return tree.GetFirstChild(root, cookie);
}

wxTreeItemId lastShown(const wxTreeCtrl& tree) {
    const wxTreeItemId root = tree.GetRootItem();
    const bool rootHidden = tree.HasFlag(wxTR_HIDE_ROOT);
    wxTreeItemId last = root;
    while (hasChildren(tree, last) && (tree.IsExpanded(last) || (last == root && rootHidden)))
        last = tree.GetLastChild(last);
    return last == root && rootHidden ? wxTreeItemId() : last;
}

// A page of items: as many as fit in the window, less the one the keyboard is on, as the
// system's tree moves, and at least one.
int pageOfItems(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    wxRect row;
    if (!tree.GetBoundingRect(item, row) || row.height <= 0) return 1;
    return std::max(1, tree.GetClientSize().y / row.height - 1);
}

// The item `count` items on in the shown order (back when `forward` is false), or the last one
// there is on the way.
wxTreeItemId shownAfter(const wxTreeCtrl& tree, wxTreeItemId item, int count, bool forward) {
    for (; count > 0; --count) {
        const wxTreeItemId next = forward ? nextShown(tree, item) : previousShown(tree, item);
        if (!next.IsOk()) break;
        item = next;
    }
    return item;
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
    // As the system's tree: the first item, the last one shown, a page up or down.
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        if (const wxTreeItemId first = firstShown(*this); first.IsOk() && first != item) SelectItem(first);
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        if (const wxTreeItemId last = lastShown(*this); last.IsOk() && last != item) SelectItem(last);
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: {
        const bool down = key == WXK_PAGEDOWN || key == WXK_NUMPAD_PAGEDOWN;
        if (const wxTreeItemId to = shownAfter(*this, item, pageOfItems(*this, item), down); to != item) SelectItem(to);
        break;
    }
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
