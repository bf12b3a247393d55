/*
 * Carries a change of one item's tick through the tree: down to its children, up to its ancestors
 * and across to the items it names as dependencies. Toggles and CheckItem calls end in
 * SetCheckState, which writes the state and, when an item becomes checked or stops being so, has
 * ApplyDependency lock or release the named items. Locking checks them through CheckItem again, so
 * the calls nest, and applying_ holds the items whose dependencies are being worked through.
 */
#include "gui/CheckTree.h"

#include <algorithm>

#include "foundation/DebugLog.h"
#include "gui/CheckTreeItems.h"
#include "gui/GuiEvents.h"

using namespace checktree;

namespace {

// Whether every child that the item's tick would stand for is unavailable: the item has
// children, some unavailable, and none that can be checked. Its tick would offer nothing to
// remove, so it stays unchecked (an independent item stands for itself and is left alone).
bool offersNothing(const Tree& tree, const wxTreeItemId& item) {
    if (tree.HasAttributes(item, kTreeIndependent)) return false;
    bool unavailable = false;
    // The walk stops at the first choosable child, so the flag covers all children only when none
    // was found, the one case where it decides the result.
    const wxTreeItemId choosable = firstChildWhere(tree, item, [&](const wxTreeItemId& child) {
        const int state = tree.GetCheckState(child);
        unavailable = unavailable || state == kTreeUnavailable;
        return state == kTreeUnchecked || state == kTreeChecked || state == kTreePartial;
    });
    return unavailable && !choosable.IsOk();
}

}  // namespace

// Writes the state of disabled and unavailable items too: CheckItem is what holds those back.
void Tree::SetCheckState(const wxTreeItemId& item, int state) {
    TreeData* data = GetTreeData(item);
    if (!data || !data->Has(kTreeCheckable)) return;
    const int old = data->state_;
    data->state_ = state;
    // The toolkit is handed the new image when the tree is drawn next: have it drawn (once for
    // all the changes until then).
    if (old != state && !redrawAsked_) {
        redrawAsked_ = true;
        Refresh();
    }
    if (state == kTreeUnavailable) SetItemTextColour(item, wxColour("GREY"));
    // Going from checked to partial releases the dependencies as unchecking does; moves between
    // unchecked and partial leave them alone.
    const bool change = ((old == kTreeUnchecked || old == kTreePartial) && state == kTreeChecked) ||
                        ((state == kTreeUnchecked || state == kTreePartial) && old == kTreeChecked);
    if (!change || data->GetDependencies().empty()) return;
    // If A and B name each other, checking A checks B, whose own dependencies lead back to A;
    // finding A on this stack ends the round.
    applying_.push_back(data);
    const std::vector<CStdString> names = data->GetDependencies();
    for (const CStdString& name : names) {
        const auto found = FindDataByName(GetRootItem(), name);
        if (found.second.IsOk()) ApplyDependency(found.second, state == kTreeChecked);
    }
    applying_.pop_back();
}

// Locks are counted: when two checked items name this one, the count is 2, unchecking one leaves 1
// and the item disabled, and unchecking the other enables it again. Its tick stays after the
// release.
void Tree::ApplyDependency(const wxTreeItemId& item, bool on) {
    TreeData* data = GetTreeData(item);
    if (!data) return;
    if (std::find(applying_.begin(), applying_.end(), data) != applying_.end()) {
        getDebugLog() << "Tree::ApplyDependency: dependency cycle at " << data->name_ << ", walked once."
                      << std::endl;
        return;
    }
    if (on) {
        ++data->lockCount_;
        // Must come before the item is disabled, since an unforced check skips disabled items. For
        // the same reason a second lock only raises the count.
        CheckItem(item, true, true, false);
        EnableItem(item, false);
    } else if (data->lockCount_-- == 1) {
        EnableItem(item, true);
    }
    if (data->Has(kTreeIndependent)) return;
    for (const wxTreeItemId& child : childrenOf(*this, item)) ApplyDependency(child, on);
}

// With propagate false only this item changes, and the caller sees to children and parents. Force
// also enables a disabled item, but an unavailable one is left as it is.
void Tree::CheckItem(const wxTreeItemId& item, bool check, bool propagate, bool force) {
    TreeData* data = GetTreeData(item);
    if (!data || !data->Has(kTreeCheckable)) return;
    const bool disabled = data->enabled_ == 0;
    if (disabled && !force) return;
    if (data->state_ == kTreeUnavailable) return;
    if (check && propagate && offersNothing(*this, item)) check = false;
    SetCheckState(item, check ? kTreeChecked : kTreeUnchecked);
    if (disabled) EnableItem(item, true);
    if (!propagate) return;
    if (hasChildren(*this, item) && !data->Has(kTreeChildIndependent)) CheckChildren(item, check);
    UpdateParents(item);
}

// A disabled child keeps its state, yet the walk still goes on to the children below it.
void Tree::CheckChildren(const wxTreeItemId& parent, bool check) {
    for (const wxTreeItemId& child : childrenOf(*this, parent)) {
        if (!IsItemDisabled(child)) CheckItem(child, check, false, false);
        if (!HasAttributes(child, kTreeChildIndependent) && hasChildren(*this, child)) CheckChildren(child, check);
    }
}

// Works out each ancestor below the root from its direct children, nearest first, as each result
// counts in the next one up. Disabled ancestors are passed over, and independent ones can gain a
// tick here but not lose it.
void Tree::UpdateParents(const wxTreeItemId& item) {
    const wxTreeItemId root = GetRootItem();
    for (wxTreeItemId current = item;;) {
        const wxTreeItemId parent = GetItemParent(current);
        if (!parent.IsOk() || parent == root) return;
        if (IsItemDisabled(parent)) {
            current = parent;
            continue;
        }
        if (HasAttributes(parent, kTreeIndependent)) {
            if (IsItemCheckedOrPartial(current) && GetCheckState(parent) == kTreeUnchecked)
                CheckItem(parent, true, false, false);
            current = parent;
            continue;
        }
        // Unavailable children are not counted: two checked and one unavailable give 2 of 2, so
        // the parent is checked, while one checked and one unchecked give 1 of 2, so it becomes
        // partial.
        int counted = 0, checked = 0, partial = 0;
        firstChildWhere(*this, parent, [&](const wxTreeItemId& child) {
            const int state = GetCheckState(child);
            if (state == kTreeUnchecked || state == kTreeChecked || state == kTreePartial) ++counted;
            if (state == kTreeChecked) ++checked;
            if (state == kTreePartial) ++partial;
            return false;
        });
        if (checked == counted && offersNothing(*this, parent)) {
            CheckItem(parent, false, false, false);
        } else if (checked == counted) {
            if (HasAttributes(parent, kTreeManualFullCheck)) SetCheckState(parent, kTreePartial);
            else CheckItem(parent, true, false, false);
        } else if (checked == 0 && partial == 0) {
            CheckItem(parent, false, false, false);
        } else {
            SetCheckState(parent, kTreePartial);
        }
        current = parent;
    }
}

void Tree::ToggleItem(const wxTreeItemId& item) {
    const int state = GetCheckState(item);
    if (state != kTreeUnchecked && state != kTreeChecked && state != kTreePartial) return;
    const bool check = state != kTreeChecked;
    // With nothing below it to choose, a tick would offer nothing: the click changes nothing.
    const bool changes = check ? !offersNothing(*this, item) : AreCheckedChildrenFree(item);
    if (changes) {
        CheckItem(item, check, false, false);
        SelectItem(item);
        // A partly checked item checks its children even when they are independent of it.
        if (hasChildren(*this, item) && (state == kTreePartial || !HasAttributes(item, kTreeChildIndependent)))
            CheckChildren(item, check);
        UpdateParents(item);
    }
    // Sent even when the click changed nothing.
    PostChecked();
}

bool Tree::AreCheckedChildrenFree(const wxTreeItemId& item) const {
    return !firstChildWhere(*this, item, [this](const wxTreeItemId& child) {
                return GetCheckState(child) == kTreeChecked && IsItemDisabled(child);
            }).IsOk();
}

void Tree::EnableItem(const wxTreeItemId& item, bool enable) {
    TreeData* data = GetTreeData(item);
    if (!data || !data->Has(kTreeCheckable)) return;
    SetItemTextColour(item, wxColour(enable ? "BLACK" : "GREY"));
    data->enabled_ = enable ? 1 : 0;
}

// Names are looked up when the item's tick changes, so the named item may be inserted later.
void Tree::AddItemDependency(const wxTreeItemId& item, const CStdString& name) {
    if (TreeData* data = GetTreeData(item)) data->rare().dependencies.push_back(name);
}

void Tree::PostChecked() {
    if (!GetParent()) return;
    wxCommandEvent event(kEvtTreeChecked, GetId());
    event.SetEventObject(this);
    // Queues a copy of the event, so the parent handles it after the current handler has returned.
    GetParent()->GetEventHandler()->AddPendingEvent(event);
}

void Tree::SelectItemWithEvents(const wxTreeItemId& item) {
    if (!item.IsOk()) return;
    if (!IsSelected(item)) {
        SelectItem(item);
        return;
    }
    // Selecting the selected item again would bring no events, so both are sent by hand, with the
    // item as its own predecessor; a veto of the first holds back the second.
    wxTreeEvent changing(wxEVT_TREE_SEL_CHANGING, this, item);
    changing.SetOldItem(item);
    if (HandleWindowEvent(changing) && !changing.IsAllowed()) return;
    wxTreeEvent changed(wxEVT_TREE_SEL_CHANGED, this, item);
    changed.SetOldItem(item);
    HandleWindowEvent(changed);
}
