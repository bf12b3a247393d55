// The uninstall tree: what the start-up collected into the answers file (the product's
// components with their children, its printers and its drivers) shown as check-box items,
// a printer with waiting jobs greyed out, and the product's scanner when one is connected.
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <wx/textctrl.h>
#include <wx/wupdlock.h>

#include "app/UninstallApp.h"
#include "app/UninstallScript.h"
#include "engine/Component.h"
#include "engine/ScanAction.h"
#include "foundation/DebugLog.h"
#include "foundation/IniFile.h"
#include "foundation/NlsFile.h"
#include "foundation/StringTokenizer.h"
#include "gui/CheckTree.h"
#include "gui/TextWindow.h"
#include "gui/WindowRegistry.h"
#include "gui/WxText.h"
#include "script/TreeIniWriter.h"
#include "services/AnswersFile.h"

namespace {

// Calls fn(name) for the names of the section's entries in file order, empty names left out.
template <typename Fn>
void forEachEntryName(const IniSection& section, Fn fn) {
    for (const auto& pair : IniPairs(section))
        if (!pair.name.empty()) fn(pair.name);
}

// The path of a child item (the parent's path, the separator and the child's part) built in
// the buffer: the item keeps a copy, so one buffer serves a whole fill.
const CStdString& childPath(CStdString& path, const CStdString& parent, const char* separator,
                               const CStdString& part) {
    path.assign(parent).append(separator).append(part);
    return path;
}

bool sameName(const CStdString& name, const char* other) {
    return equalNoCase(name.data(), name.size(), other, std::strlen(other));
}

wxTreeItemId addCheckable(Tree& tree, const CStdString& path, const CStdString& label,
                          const CStdString& windowRef) {
    return tree.AddItem(path, label, windowRef, true, false, false);
}

// The item AddItem makes for a path below an item already at hand: the same data and state,
// without a search of the whole tree for the parent by its path for every item added (which
// would make filling a large product's tree take quadratic time).
wxTreeItemId addCheckableUnder(Tree& tree, const wxTreeItemId& parent, const CStdString& path, const CStdString& label,
                               const CStdString& windowRef, TreeLabel labelKind = TreeLabel::kTemplate) {
    const wxTreeItemId item = tree.AppendItemWithData(parent, path, label, windowRef, labelKind);
    tree.GetTreeData(item)->SetAttributes(kTreeCheckable, false);
    tree.SetCheckState(item, kTreeUnchecked);
    return item;
}

}  // namespace

void UninstallScript::loadComponentNames(const CStdString& sectionName) {
    IniSection* section = app_.answersFile.GetSection(sectionName);
    if (!section) return;
    forEachEntryName(*section, [&](const CStdString& name) { componentNames.push_back(name); });
}

void UninstallScript::populateUninstallTree(const std::vector<CStdString>& a) {
    // A second fill starts afresh, so no item is shown twice.
    componentNames.clear();
    loadComponentNames(AnswersFile::kUninstallSection);
    if (componentNames.empty()) {
        app_.answersFile.SetValue(AnswersFile::kUninstallSection, "Uninstaller", "1");
        return;
    }
    if (a.empty()) return;
    if (auto* tree = dynamic_cast<Tree*>(WindowRegistry::GetWindowByName(a[0]))) {
        askPrinterQueues();
        scannerFound_ = ScanAction({}).deviceExists();
        PopulateTree(*tree, a.size() > 1 ? a[1] : CStdString());
    }
}

// Only a printer has a queue. A driver's name may name a printer too (the one it was installed
// for), whose jobs are no reason to grey the driver: a driver listed while a printer waiting for
// deletion uses it is there to be chosen, and goes once that printer has gone (the removal
// keeps a driver a printer still uses).
void UninstallScript::askPrinterQueues() {
    busyQueues_.clear();
    for (const CStdString& name : componentNames) {
        if (!sameName(name, AnswersFile::kPrintersSection)) continue;
        IniSection* section = app_.answersFile.GetSection(name);
        if (!section) continue;
        forEachEntryName(*section, [&](const CStdString& entry) {
            if (!PrinterComponent::IsQueueEmpty(entry)) busyQueues_.insert(entry);
        });
    }
}

void UninstallScript::writeTreeToScript(const std::vector<CStdString>& a) {
    auto* tree = dynamic_cast<Tree*>(WindowRegistry::GetWindowByName(a[0]));
    if (!tree) return;
    std::vector<CStdString> valueSections;
    if (a.size() > 1) StringTokenizer(a[1], '|', 0).getAllTokens(valueSections);
    ScriptControl::writeTreeToIni(app_.answersFile, *tree, tree->GetRootItem(), tree->GetRootName(), valueSections);
}

void UninstallScript::treeNodeCount(const std::vector<CStdString>& a) {
    auto* tree = dynamic_cast<Tree*>(WindowRegistry::GetWindowByName(a[0]));
    if (!tree) return;
    CStdString path = a[1];
    const wxTreeItemId item = tree->FindItemByPath(path, false);
    const std::size_t count = item.IsOk() ? tree->GetChildrenCount(item, false) : 0;
    (*app_.variableMap)[a[2]] = std::to_string(count);
}

namespace {

// A name as text of a page: its marks read as characters.
CStdString asPageText(const CStdString& name) {
    CStdString out;
    for (const char c : name) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// The children of an item that are in one check state, or (with "busy") whose print queue holds
// documents now, each told in a text control (a page or a plain text) by its own paragraph: the
// text with the item's name in place of "%s". Printers and drivers are named by their own
// names, other items by their labels. The names are shown as they are, never resolved again;
// the value stored for the control is the text shown, empty when no item is told. A blank line
// sets the paragraphs apart, so that several long names do not read as one block.
void UninstallScript::formatTreeItems(const std::vector<CStdString>& a) {
    CStdString text;
    resolveString(a[3], text);
    const int id = WindowRegistry::GetIdByName(a[4]);
    wxWindow* control = WindowRegistry::GetWindowById(id);
    auto* page = dynamic_cast<TextWindow*>(control);
    auto* plain = dynamic_cast<wxTextCtrl*>(control);
    if (!page && !plain) return;
    auto* tree = dynamic_cast<Tree*>(WindowRegistry::GetWindowByName(a[0]));
    CStdString shown;
    CStdString path = a[1];
    const wxTreeItemId item = tree ? tree->FindItemByPath(path, false) : wxTreeItemId();
    const bool busy = a[2].EqualsNoCase("busy");
    const int state = std::atoi(a[2].c_str());
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = item.IsOk() ? tree->GetFirstChild(item, cookie) : wxTreeItemId(); child.IsOk();
         child = tree->GetNextChild(item, cookie)) {
        const TreeData* data = tree->GetTreeData(child);
        if (!data) continue;
        const CStdString name =
            data->GetSectionName().empty() ? FromWxString(tree->GetItemText(child)) : data->GetSectionName();
        if (busy ? PrinterComponent::IsQueueEmpty(name) : tree->GetCheckState(child) != state) continue;
        CStdString paragraph = text;
        paragraph.Replace("%s", (page ? asPageText(name) : name).c_str());
        if (!shown.empty()) shown += page ? "<br><br>" : "\n\n";
        shown += paragraph;
    }
    if (page) page->SetHtmlText(shown, CStdString());
    if (plain) plain->SetValue(shown.ToWxString());
    WindowRegistry::SetValue(id, shown);
}

void UninstallScript::PopulateTree(Tree& tree, const CStdString& windowRef) {
    // Drawn once, when filled.
    wxWindowUpdateLocker frozen(&tree);
    tree.DeleteChildren(tree.GetRootItem());
    for (const CStdString& name : componentNames) {
        const wxTreeItemId item = addCheckable(tree, name, componentLabel(name, textBuffer_), windowRef);
        if (!item.IsOk()) continue;
        std::vector<CStdString> requiredBy;
        app_.uninstallLog.getRequiredBy(name, requiredBy);
        for (const CStdString& other : requiredBy) tree.AddItemDependency(item, other);
        if (IniSection* section = app_.answersFile.GetSection(name)) addChildItems(tree, item, *section, windowRef);
    }
    if (scannerFound_) {
        addCheckable(tree, "scanner", componentLabel("scanner", textBuffer_), windowRef);
        getDebugLog() << "UninstallScript::PopulateTree: scanner found." << std::endl;
    } else {
        getDebugLog() << "UninstallScript::PopulateTree: scanner NOT found." << std::endl;
    }
}

void UninstallScript::addChildItems(Tree& tree, const wxTreeItemId& parent, IniSection& section,
                                    const CStdString& windowRef) {
    const CStdString& parentPath = tree.GetTreeData(parent)->GetPath();
    const bool printers = sameName(parentPath, AnswersFile::kPrintersSection);
    const bool drivers = sameName(parentPath, AnswersFile::kDriversSection);
    forEachEntryName(section, [&](const CStdString& entry) {
        wxTreeItemId item;
        if (printers || drivers) {
            // Numbered in the order added; the answers file knows the item by its own name, and
            // the tree shows that name as the machine has it (no template of the package's).
            const CStdString number = std::to_string(tree.GetChildrenCount(parent, false));
            item = addCheckableUnder(tree, parent,
                                     childPath(pathBuffer_, parentPath, printers ? ".Printer" : ".Driver", number),
                                     entry, windowRef, TreeLabel::kAsIs);
            if (item.IsOk()) {
                tree.GetTreeData(item)->SetSectionName(entry);
                if (printers && busyQueues_.count(entry)) {
                    tree.SetCheckState(item, kTreeUnavailable);
                    tree.EnableItem(item, false);
                }
            }
        } else {
            item = addCheckableUnder(tree, parent, childPath(pathBuffer_, parentPath, ".", entry),
                                     componentLabel(entry, textBuffer_), windowRef);
        }
        if (!item.IsOk()) return;
        wxTreeItemId last = item;
        const CStdString& path = tree.GetTreeData(item)->GetPath();
        if (IniSection* children = app_.answersFile.GetSection(path)) {
            forEachEntryName(*children, [&](const CStdString& child) {
                const wxTreeItemId added =
                    addCheckableUnder(tree, item, childPath(pathBuffer_, path, ".", child),
                                      componentLabel(child, textBuffer_), windowRef);
                if (added.IsOk()) last = added;
            });
        }
        // Expanding an open item does nothing; most entries share their parent.
        const wxTreeItemId opened = tree.GetItemParent(last);
        if (!tree.IsExpanded(opened)) tree.ExpandQuietly(opened);
    });
}
