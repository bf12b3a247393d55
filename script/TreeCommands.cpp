/*
 * Carries out script commands on a check-box tree. Each handler takes its arguments as strings,
 * finds the tree by the name in a[0], turns a dotted path into an item and then calls the tree;
 * when a look-up fails it returns kContinue with nothing changed. The handlers keep no state of
 * their own: what lasts is in the tree, in its TreeData and in the value the window registry holds
 * for the tree's id. The two handlers that replay a selection must empty that value before they
 * select.
 */
#include "script/TreeCommands.h"

#include "foundation/DebugLog.h"
#include "foundation/Resolver.h"
#include "foundation/StringTokenizer.h"
#include "gui/CheckTree.h"
#include "gui/WindowRegistry.h"
#include "script/ScriptControl.h"
#include "script/ScriptNames.h"
#include "script/WindowCommands.h"

namespace {

using Arguments = std::vector<CStdString>;

// A name without a window and the name of a window that is no Tree both give null, so callers need
// only one test.
Tree* treeNamed(const CStdString& name) { return dynamic_cast<Tree*>(WindowRegistry::GetWindowByName(name)); }

// The item at the path as written (the path is not changed).
wxTreeItemId itemAt(const Tree& tree, const CStdString& path) {
    // The look-up can write to the string it is given, so it gets a copy. runToggleTreeItems
    // passes its own string instead and goes on with what is left in it.
    CStdString lookup = path;
    return tree.FindItemByPath(lookup, false);
}

// An index past the end counts as not given, so trailing options can be left out. Options are
// found by position, so a later one needs the places before it filled.
bool option(const Arguments& a, std::size_t index, const char* word) {
    return a.size() > index && a[index].EqualsNoCase(word);
}

// Any other text, a misspelt word included, counts as false and so unchecks, collapses or
// disables.
bool isTrue(const CStdString& value) { return value.EqualsNoCase(kValueTrue); }

// Does not report whether resolving worked. A caller that must know calls resolveScriptString
// itself, as runAddTreeItem does.
CStdString resolved(const CStdString& text) {
    CStdString out;
    ScriptControl::resolveScriptString(text, out);
    return out;
}

// The tree and the item a command's first two arguments name; false when either is missing.
bool treeAndItem(const Arguments& a, Tree*& tree, wxTreeItemId& item) {
    // Callers pass tree in uninitialised and may use it and the item only after true. The path in
    // a[1] is looked up as written, while runSetTreeItemText and runSelectTreeItem resolve theirs
    // first.
    tree = treeNamed(a[0]);
    if (!tree) return false;
    item = itemAt(*tree, a[1]);
    return item.IsOk();
}

// The root of a tree that hides it cannot be expanded or collapsed.
bool isHiddenRoot(const Tree& tree, const wxTreeItemId& item) {
    return item == tree.GetRootItem() && tree.HasFlag(wxTR_HIDE_ROOT);
}

constexpr CommandResult kGoOn = CommandResult::kContinue;

}  // namespace

namespace ScriptControl {

// Goes from the top down: for a root holding B, which holds C, a recursive call on the root skips
// the root's own mark, then calls CheckItem for B and after it for C. Without recurse CheckItem
// runs at most once, and only its own spread reaches other items.
void setTreeCheckRecursive(Tree& tree, const wxTreeItemId& item, bool check, bool recurse, bool force) {
    if (item != tree.GetRootItem()) tree.CheckItem(item, check, true, force);
    if (!recurse) return;
    // The cookie holds the position of one walk through the children, so every level of the
    // recursion needs its own.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        setTreeCheckRecursive(tree, child, check, true, force);
}

}  // namespace ScriptControl

// Needs at least four arguments; the options are read from the fixed places 5 to 8, in another
// order than AddItem takes them.
CommandResult runAddTreeItem(wxWindow*, Arguments& a) {
    Tree* tree = treeNamed(a[0]);
    if (!tree) return kGoOn;
    CStdString text;
    if (!ScriptControl::resolveScriptString(a[2], text)) {
        getDebugLog() << "ScriptControl::RunScript:AddTreeItem: Unable to resolve script string : " << a[2] << std::endl;
        return kGoOn;
    }
    // The text passes two resolvers, resolveText working on the result of resolveScriptString. The
    // image option is negated: leaving it out passes true.
    const wxTreeItemId item = tree->AddItem(a[1], resolveText(text), a[3], !option(a, 7, kOptionNoImage),
                                            option(a, 5, kOptionIndependent), option(a, 6, kOptionChildIndependent));
    // Expands the parent, not the new item, and only that one level: a collapsed item further up
    // still hides the new one.
    if (item.IsOk() && option(a, 8, kOptionExpand)) {
        const wxTreeItemId parent = tree->GetItemParent(item);
        if (!isHiddenRoot(*tree, parent)) tree->Expand(parent);
    }
    return kGoOn;
}

// The reference is cut at its first semicolon: "PageA;Split.x" swaps window PageA in at "Split.x".
// Capture is off, so runGoBack does not return from this change.
CommandResult runChangeTreeWindow(wxWindow* parent, Arguments& a) {
    Tree* tree = treeNamed(a[0]);
    if (!tree) return kGoOn;
    const TreeData* data = tree->GetTreeData(tree->GetFocusedItem());
    if (!data) return kGoOn;
    const CStdString reference = data->GetWindowRef();
    const std::size_t semicolon = reference.find(';');
    if (semicolon == CStdString::npos) return kGoOn;
    ScriptControl::changeWindow(parent, reference.substr(0, semicolon), reference.substr(semicolon + 1), false);
    return kGoOn;
}

// Replays the current selection so that its events run again. Focus can rest on an item that is
// not selected, hence both tests.
CommandResult runSaveTree(wxWindow*, Arguments& a) {
    Tree* tree = treeNamed(a[0]);
    if (!tree) return kGoOn;
    const wxTreeItemId selected = tree->GetFocusedItem();
    if (!selected.IsOk() || !tree->IsSelected(selected)) return kGoOn;
    // With the stored value emptied the page takes the selection as new and runs its sections.
    WindowRegistry::SetValue(tree->GetId(), CStdString());
    tree->SelectItemWithEvents(selected);
    return kGoOn;
}

CommandResult runSetTreeItemText(wxWindow*, Arguments& a) {
    Tree* tree = treeNamed(a[0]);
    if (!tree) return kGoOn;
    const CStdString path = resolved(a[1]);
    const wxTreeItemId item = itemAt(*tree, path);
    if (!item.IsOk()) return kGoOn;
    // Without a third argument the path itself, behind an "@", is the text to resolve: "Apps.Tool"
    // becomes "@Apps.Tool".
    const CStdString source = a.size() > 2 ? a[2] : CStdString("@" + path);
    tree->SetItemLabel(item, resolveText(resolved(source)));
    return kGoOn;
}

CommandResult runDeleteTreeItem(wxWindow*, Arguments& a) {
    Tree* tree;
    wxTreeItemId item;
    if (!treeAndItem(a, tree, item)) return kGoOn;
    // The root stays, so that the tree can take new items; its children go.
    if (item == tree->GetRootItem()) tree->DeleteChildren(item);
    else tree->Delete(item);
    return kGoOn;
}

CommandResult runEnableTreeItem(wxWindow*, Arguments& a) {
    Tree* tree;
    wxTreeItemId item;
    if (!treeAndItem(a, tree, item)) return kGoOn;
    // Must come before the check below: CheckItem runs there without force, and a disabled item
    // changes only with force.
    tree->EnableItem(item, isTrue(a[2]));
    // At most one of the three words applies. The available word only turns an unavailable item
    // into an unchecked one; in another state the item keeps its mark.
    if (option(a, 3, kOptionCheck)) tree->CheckItem(item, true, true, false);
    else if (option(a, 3, kOptionUnavailable)) tree->SetCheckState(item, kTreeUnavailable);
    else if (option(a, 3, kOptionAvailable) && tree->GetCheckState(item) == kTreeUnavailable)
        tree->SetCheckState(item, kTreeUnchecked);
    return kGoOn;
}

CommandResult runExpandTreeItem(wxWindow*, Arguments& a) {
    Tree* tree;
    wxTreeItemId item;
    // The order matters: isHiddenRoot may read tree and item only because || stops when
    // treeAndItem fails.
    if (!treeAndItem(a, tree, item) || isHiddenRoot(*tree, item)) return kGoOn;
    if (isTrue(a[2])) tree->Expand(item);
    else tree->Collapse(item);
    return kGoOn;
}

CommandResult runCheckTreeItem(wxWindow*, Arguments& a) {
    Tree* tree;
    wxTreeItemId item;
    if (treeAndItem(a, tree, item)) ScriptControl::setTreeCheckRecursive(*tree, item, isTrue(a[2]), false, false);
    return kGoOn;
}

// Needs three arguments. The option turns force on, so it is the disabled state that is ignored:
// disabled items are changed too, not skipped.
CommandResult runCheckEntireTree(wxWindow*, Arguments& a) {
    if (Tree* tree = treeNamed(a[0]))
        ScriptControl::setTreeCheckRecursive(*tree, tree->GetRootItem(), isTrue(a[1]), true,
                                             a[2].EqualsNoCase(kOptionIgnoreDisabled));
    return kGoOn;
}

CommandResult runSelectTreeItem(wxWindow* parent, Arguments& a) {
    Tree* tree = treeNamed(a[0]);
    if (!tree) return kGoOn;
    // A missing path and one that resolves to nothing are treated alike: the top item is selected.
    const CStdString path = a.size() > 1 ? resolved(a[1]) : CStdString();
    wxTreeItemId item;
    if (!path.empty()) {
        item = itemAt(*tree, path);
    } else if (tree->HasFlag(wxTR_HIDE_ROOT)) {
        // A hidden root has no row to select, so its first child stands in. In an empty tree the
        // item stays invalid and the test below ends the command.
        wxTreeItemIdValue cookie;
        item = tree->GetFirstChild(tree->GetRootItem(), cookie);
        if (item.IsOk()) tree->EnsureVisible(item);
    } else {
        item = tree->GetRootItem();
    }
    if (!item.IsOk()) return kGoOn;
    WindowRegistry::SetValue(tree->GetId(), CStdString());
    tree->SelectItemWithEvents(item);
    // The page handles the selection once more after this run.
    if (parent) {
        // AddPendingEvent queues a copy, so this local event may go out of scope before the event
        // loop delivers it.
        wxTreeEvent again(wxEVT_TREE_SEL_CHANGED, tree, item);
        parent->GetEventHandler()->AddPendingEvent(again);
    }
    return kGoOn;
}

// Sets the items of the same name in the groups of a[2] against the item at a[1]. With
// "Disk1.Boot" checked and the groups "Disk#|Net", it unchecks Disk0.Boot, passes over Disk1.Boot,
// goes on with Disk2.Boot until a number is missing, and then unchecks Net.Boot.
CommandResult runToggleTreeItems(wxWindow*, Arguments& a) {
    Tree* tree = treeNamed(a[0]);
    if (!tree) return kGoOn;
    CStdString path = resolved(a[1]);
    const wxTreeItemId item = tree->FindItemByPath(path, false);
    const TreeData* data = tree->GetTreeData(item);
    if (!data) return kGoOn;
    // A partly checked item counts as checked, so its counterparts are unchecked.
    const bool checked = tree->IsItemCheckedOrPartial(item);
    const CStdString name = data->GetText();
    // The same item in another group becomes the opposite of this one.
    auto setOpposite = [&](const wxTreeItemId& other) { tree->CheckItem(other, !checked, false, false); };
    StringTokenizer tokens(a[2], '|', 0);
    Arguments groups;
    tokens.getAllTokens(groups);
    for (const CStdString& group : groups) {
        if (group.find('#') == CStdString::npos) {
            const wxTreeItemId other = itemAt(*tree, group + "." + name);
            if (other.IsOk()) setOpposite(other);
            continue;
        }
        // Numbers run from 0 to the first gap: with groups 0, 1 and 3, group 3 is not reached. The
        // item's own path is passed over before the look-up, so it is neither flipped nor taken
        // for the end.
        for (int n = 0;; ++n) {
            CStdString candidate = group + "." + name;
            candidate.Replace("#", std::to_string(n).c_str());
            if (candidate.EqualsNoCase(path)) continue;
            const wxTreeItemId other = itemAt(*tree, candidate);
            if (!other.IsOk()) break;
            setOpposite(other);
        }
    }
    return kGoOn;
}

CommandResult runReparentTreeItem(wxWindow*, Arguments& a) {
    Tree* tree = treeNamed(a[0]);
    if (!tree) return kGoOn;
    const wxTreeItemId item = itemAt(*tree, a[1]);
    if (!item.IsOk()) return kGoOn;
    // The root's own name names the root: its computed path is empty, so no path lookup finds it.
    const bool underRoot = a[2].EqualsNoCase(tree->GetRootName());
    const wxTreeItemId newParent = underRoot ? tree->GetRootItem() : itemAt(*tree, a[2]);
    if (!newParent.IsOk()) {
        // The hide option counts only as the sixth and last argument.
        if (a.size() == 6 && a[5].EqualsNoCase(kOptionHideOnFail)) tree->HideItem(item, true);
        return kGoOn;
    }
    TreeData* data = tree->GetTreeData(item);
    const TreeData* parentData = tree->GetTreeData(newParent);
    if (!data || !parentData) return kGoOn;
    // Virtual leaves the item where it is and changes only its data; writeTreeToIni then puts its
    // line into the section of the virtual parent. Physical moves the item in the tree. Another
    // word does nothing.
    if (a[3].EqualsNoCase(kModeVirtual)) {
        // For the text "Tool" the path becomes "Apps.Tool" under "Apps" and just "Tool" under the
        // root.
        data->SetPath(underRoot ? data->GetText() : a[2] + "." + data->GetText());
        data->SetVirtualParent(parentData->GetText());
    } else if (a[3].EqualsNoCase(kModePhysical)) {
        tree->ReparentItem(item, newParent, option(a, 4, kOptionKeepPath));
    }
    return kGoOn;
}

CommandResult runHideTreeItem(wxWindow*, Arguments& a) {
    Tree* tree;
    wxTreeItemId item;
    // Two arguments mean hide; a third decides by its value, so false passes the item to HideItem
    // to be shown.
    if (treeAndItem(a, tree, item)) tree->HideItem(item, a.size() == 2 || isTrue(a[2]));
    return kGoOn;
}

CommandResult runSetTreeItemDep(wxWindow*, Arguments& a) {
    Tree* tree;
    wxTreeItemId item;
    if (treeAndItem(a, tree, item)) tree->AddItemDependency(item, a[2]);
    return kGoOn;
}

// Knows one attribute word and ignores others. In writeTreeItemToIni a hidden item with this
// attribute gets "2" in place of "0".
CommandResult runSetTreeItemAttrib(wxWindow*, Arguments& a) {
    Tree* tree;
    wxTreeItemId item;
    if (!treeAndItem(a, tree, item) || !a[2].EqualsNoCase(kAttributeManualFullCheck)) return kGoOn;
    if (TreeData* data = tree->GetTreeData(item)) data->SetAttributes(kTreeManualFullCheck, false);
    return kGoOn;
}
