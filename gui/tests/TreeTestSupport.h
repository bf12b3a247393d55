#pragma once
// What the tests of the check-box tree share: items by their paths and their check states
// as one line of text.

#include <string>
#include <vector>

#include "gui/CheckTree.h"

namespace guitest {

inline wxTreeItemId treeItemAt(const Tree& tree, const std::string& path) {
    CStdString lookup = path;
    return tree.FindItemByPath(lookup, false);
}

// "path=state" for each path ("none" for no item), "*" after a disabled item's state.
inline std::string treeStates(const Tree& tree, const std::vector<std::string>& paths) {
    std::string out;
    for (const std::string& path : paths) {
        const wxTreeItemId item = treeItemAt(tree, path);
        if (!out.empty()) out += ' ';
        out += path + "=" + (item.IsOk() ? std::to_string(tree.GetCheckState(item)) : "none");
        if (item.IsOk() && tree.IsItemDisabled(item)) out += '*';
    }
    return out;
}

}  // namespace guitest
