#pragma once
// The user's choices on a check-box tree as lines of the answers file: for every item a line
// key=value in the section named after its parent ("2" checked, "1" partly checked, "0"
// otherwise), and the items the script hid, when they and what they depend on are wanted.

#include <vector>

#include "foundation/CStdStr.h"

class IniFile;
class Tree;
class TreeData;
class wxTreeItemId;

namespace ScriptControl {

// Writes the lines of the item's children into the section of that name and recurses. Lines
// written into one of the value sections carry the item's label value instead of its state.
// A key holding "=" and a section name holding "]" are refused with a log line, so that no
// item name can change what another line or section says.
void writeTreeToIni(IniFile& ini, const Tree& tree, const wxTreeItemId& item, const CStdString& section,
                    const std::vector<CStdString>& valueSections);
// Writes one hidden item and, below it, its own hidden items.
void writeTreeItemToIni(IniFile& ini, const Tree& tree, const TreeData& hidden, const TreeData& parent,
                        const std::vector<CStdString>& valueSections);
// Whether a hidden item of that name is written: its former parent is checked (or is the
// root) and every item it depends on is wanted too. A dependency cycle is walked once.
bool isTreeItemWanted(const Tree& tree, const CStdString& name);

}  // namespace ScriptControl
