/*
 * Turns the state of a check-box tree into key=value lines of an IniFile. writeTreeToIni starts a
 * TreeWalk that goes down depth first, each level writing an item's children into one section.
 * Hidden items hang detached on their parent's data; the walk hands them to writeTreeItemToIni,
 * which asks isTreeItemWanted before it writes. Lines go through sectionNamed and addLine, so a
 * refused name costs its own lines while the walk goes on.
 */
#include "script/TreeIniWriter.h"

#include <algorithm>

#include "foundation/DebugLog.h"
#include "foundation/IniFile.h"
#include "gui/CheckTree.h"

namespace {

using Names = std::vector<CStdString>;

bool holds(const CStdString& text, char c) { return text.find(c) != CStdString::npos; }

// The section of that name, made when missing; null, with a log line, for a name that would
// end the section's header early. (Line breaks never reach the file: it drops them.)
IniSection* sectionNamed(IniFile& ini, const CStdString& name) {
    if (holds(name, ']')) {
        getDebugLog() << "ScriptControl::writeTreeToIni: section name refused: " << name << std::endl;
        return nullptr;
    }
    return ini.GetOrAddSection(name);
}

void addLine(IniSection* section, const CStdString& key, const CStdString& value) {
    // Null means that sectionNamed refused the name and has logged it, so the line is dropped
    // without a second message.
    if (!section) return;
    // A key "a=b" with the value 2 would give "a=b=2", which a reader cutting at the first "="
    // takes for key "a".
    if (holds(key, '=')) {
        getDebugLog() << "ScriptControl::writeTreeToIni: key refused: " << key << std::endl;
        return;
    }
    section->AddValue(key, value);
}

bool isValueSection(const Names& valueSections, const CStdString& name) {
    return std::find(valueSections.begin(), valueSections.end(), name) != valueSections.end();
}

// The strings are static, so a reference to them stays valid and no string is built per item.
const CStdString& stateValue(int state) {
    static const CStdString checked("2"), partial("1"), other("0");
    if (state == kTreeChecked) return checked;
    if (state == kTreePartial) return partial;
    return other;
}

// walking holds the names on the way down to this one, not all names seen, so each push is undone
// on both ways out. If A needs B and B needs A, the second visit to A returns true, and the answer
// rests on the states of A and B. A name that is not found also gives true: it holds nothing back.
bool wanted(const Tree& tree, const CStdString& name, Names& walking) {
    for (const CStdString& seen : walking) {
        if (seen.EqualsNoCase(name)) {
            getDebugLog() << "ScriptControl::isTreeItemWanted: dependency cycle at " << name << ", walked once."
                          << std::endl;
            return true;
        }
    }
    wxTreeItemId holder;
    const auto [data, item] = tree.FindDataByName(tree.GetRootItem(), name, &holder);
    if (!data) return true;
    // A hidden copy counts with the state of the item that keeps it.
    const wxTreeItemId counted = data->Has(kTreeHidden) ? holder : item;
    // Only a full check counts, a partial one does not; the root passes whatever its state. The
    // name is not yet pushed here, so nothing has to be popped.
    if (tree.GetCheckState(counted) != kTreeChecked && counted != tree.GetRootItem()) return false;
    walking.push_back(name);
    for (const CStdString& dependency : data->GetDependencies()) {
        if (!wanted(tree, dependency, walking)) {
            walking.pop_back();
            return false;
        }
    }
    walking.pop_back();
    return true;
}

// The recursion reads each item's data once: a large tree's items lie far apart in memory,
// and every further look-up of the same item costs a trip there.
struct TreeWalk {
    // The references are borrowed; the object lives only for the one call in writeTreeToIni.
    IniFile& ini;
    const Tree& tree;
    const Names& valueSections;
    wxTreeItemId root;

    void write(const wxTreeItemId& item, const TreeData* data, const CStdString& sectionName) const;
};

// Writes the detached children first, and only below a checked item or the root, then the visible
// ones. If section "Main" starts at the root, a partly checked Apps with a checked Tool below
// gives Apps=1 in "Main" and Tool=2 in "Apps".
void TreeWalk::write(const wxTreeItemId& item, const TreeData* data, const CStdString& sectionName) const {
    if (data && !data->GetDetachedChildren().empty() &&
        (item == root || tree.GetCheckState(item, *data) == kTreeChecked))
        for (const auto& hidden : data->GetDetachedChildren())
            ScriptControl::writeTreeItemToIni(ini, tree, *hidden, *data, valueSections);
    wxTreeItemIdValue cookie;
    wxTreeItemId child = tree.GetFirstChild(item, cookie);
    // Returns before the section is made, so an item without visible children leaves no empty
    // section.
    if (!child.IsOk()) return;
    IniSection* section = sectionNamed(ini, sectionName);
    const bool labels = isValueSection(valueSections, sectionName);
    for (; child.IsOk(); child = tree.GetNextChild(item, cookie)) {
        const TreeData* childData = tree.GetTreeData(child);
        if (!childData) continue;
        const int state = tree.GetCheckState(child, *childData);
        // An item with an undefined state gets no line of its own, but its children are still
        // walked.
        if (state != kTreeStateUndefined) {
            const CStdString& virtualParent = childData->GetVirtualParent();
            IniSection* target = virtualParent.empty() ? section : sectionNamed(ini, virtualParent);
            if (labels) addLine(target, childData->GetKey(), childData->GetLabelValue());
            else addLine(target, childData->GetKey(), stateValue(state));
        }
        write(child, childData, childData->GetKey());
    }
}

}  // namespace

namespace ScriptControl {

void writeTreeToIni(IniFile& ini, const Tree& tree, const wxTreeItemId& item, const CStdString& sectionName,
                    const Names& valueSections) {
    TreeWalk{ini, tree, valueSections, tree.GetRootItem()}.write(item, tree.GetTreeData(item), sectionName);
}

void writeTreeItemToIni(IniFile& ini, const Tree& tree, const TreeData& hidden, const TreeData& parent,
                        const Names& valueSections) {
    // An unwanted item ends its branch: the hidden items below it are not written either.
    if (!isTreeItemWanted(tree, hidden.GetText())) return;
    IniSection* section = sectionNamed(ini, parent.GetKey());
    CStdString value = hidden.Has(kTreeManualFullCheck) ? "2" : "0";
    if (isValueSection(valueSections, parent.GetText())) value = hidden.GetLabelValue();
    const CStdString& virtualParent = hidden.GetVirtualParent();
    addLine(virtualParent.empty() ? section : sectionNamed(ini, virtualParent), hidden.GetKey(), value);
    // The hidden item is now the parent, so its children go into the section of its key.
    for (const auto& child : hidden.GetDetachedChildren()) writeTreeItemToIni(ini, tree, *child, hidden, valueSections);
}

bool isTreeItemWanted(const Tree& tree, const CStdString& name) {
    Names walking;
    return wanted(tree, name, walking);
}

}  // namespace ScriptControl
