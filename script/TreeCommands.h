#pragma once
// The host commands that build, check, hide and rearrange the items of a check-box tree.
// Each names the tree by its registered name and an item by its dotted path; a tree or item
// that does not exist makes the command do nothing.

#include <vector>

#include "foundation/CStdStr.h"
#include "script/ScriptCommands.h"

class Tree;
class wxTreeItemId;
class wxWindow;

namespace ScriptControl {

// Unless the item is the root: checks or unchecks it with the spread to children and
// parents (force lets disabled items change too); with recurse, the same for every item
// below it, depth first.
void setTreeCheckRecursive(Tree& tree, const wxTreeItemId& item, bool check, bool recurse, bool force);

}  // namespace ScriptControl

CommandResult runAddTreeItem(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runChangeTreeWindow(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runSaveTree(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runSetTreeItemText(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runDeleteTreeItem(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runEnableTreeItem(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runExpandTreeItem(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runCheckTreeItem(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runCheckEntireTree(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runSelectTreeItem(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runToggleTreeItems(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runReparentTreeItem(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runHideTreeItem(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runSetTreeItemDep(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runSetTreeItemAttrib(wxWindow* parent, std::vector<CStdString>& arguments);
