#pragma once
// What the check-box tree's source files share: walks over an item's children and the test
// for the tree's own item data.

#include <typeinfo>
#include <vector>

#include <wx/treectrl.h>

#include "gui/CheckTree.h"

namespace checktree {

inline bool hasChildren(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    return item.IsOk() && tree.GetChildrenCount(item, false) > 0;
}

inline std::vector<wxTreeItemId> childrenOf(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        children.push_back(child);
    return children;
}

// The first child for which found() holds, visiting the children in order without copying
// them (the tree's searches run over every item of large trees).
template <typename Found>
wxTreeItemId firstChildWhere(const wxTreeCtrl& tree, const wxTreeItemId& item, Found found) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        if (found(child)) return child;
    return wxTreeItemId();
}


inline TreeData* asTreeData(wxTreeItemData* data) {
    return data && typeid(*data) == typeid(TreeData) ? static_cast<TreeData*>(data) : nullptr;
}

}  // namespace checktree
