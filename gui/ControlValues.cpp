/*
 * Changes and reads controls that are addressed by their registered names. Each operation on a
 * control looks the window up in WindowRegistry and then tries one class after another with
 * dynamic_cast, so the order of the tests decides how a window is treated. Setting a value updates
 * the control and usually the registry's value under its id, and the two have to stay in step.
 * List boxes keep their items in a BoxData beside the visible rows, so edits go to the data first
 * and the rows are refreshed afterwards. Two file helpers at the end search folders and read text.
 */
#include "gui/ControlValues.h"

#include <cstdlib>

#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "foundation/FileOp.h"
#include "foundation/PathObject.h"
#include "foundation/Resolver.h"
#include "foundation/TextFile.h"
#include "gui/BitmapListBox.h"
#include "gui/BoxData.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/GridControl.h"
#include "gui/IPAddressBox.h"
#include "gui/LeafControls.h"
#include "gui/ListBox.h"
#include "gui/RadioButton.h"
#include "gui/TextWindow.h"
#include "gui/WindowRegistry.h"

namespace {

constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";
constexpr const char* kFallbackLanguage = "en";

// "1" and "0" stand for the two states.
CStdString stateText(const CStdString& value) {
    // Other text comes back unchanged, so the callers can tell a state from a label with isState.
    if (value.EqualsNoCase("1")) return kTrue;
    if (value.EqualsNoCase("0")) return kFalse;
    return value;
}

bool isState(const CStdString& text) { return text.EqualsNoCase(kTrue) || text.EqualsNoCase(kFalse); }

// A list's data is only touched when no background fill is writing it.
BoxData* settledData(ListBox& list) {
    // The wait has to come before the data is fetched. The result may be null, which the callers
    // check.
    list.WaitForFill();
    return list.GetData();
}

// The first row whose text equals the text exactly, or -1.
long findRow(wxListCtrl& list, const CStdString& text) { return list.FindItem(-1, text.ToWxString()); }

void setCheckBox(CheckBox& box, int id, const CStdString& value) {
    const CStdString state = stateText(value);
    // The normalised word is stored, so "1" reaches the registry as "true". A label, by contrast,
    // changes only the control and leaves the stored state alone.
    if (isState(state)) {
        box.SetChecked(state.EqualsNoCase(kTrue));
        WindowRegistry::SetValue(id, state);
        return;
    }
    const CStdString label = resolveText(value);
    // Text that resolves to nothing keeps the present label.
    if (!label.empty()) box.SetLabel(label);
}

// A radio group always keeps one button on: "false" turns the group's first button on.
void setRadioButton(RadioButton& button, int id, const CStdString& value) {
    const CStdString state = stateText(value);
    if (!isState(state)) {
        const CStdString label = resolveText(value);
        if (!label.empty()) button.SetLabel(label);
        return;
    }
    const std::vector<int> group = radioGroupIds(id);
    if (group.empty()) return;
    // In a group 11, 12, 13, "false" for 12 turns 11 on and the other two off. "false" for 11
    // leaves 11 itself on.
    const int on = state.EqualsNoCase(kTrue) ? id : group.front();
    for (int member : group) {
        // A member whose window is missing or of another class is skipped here, but its value is
        // still stored below, so the registry holds exactly one "true" for the group.
        if (auto* radio = dynamic_cast<RadioButton*>(WindowRegistry::GetWindowById(member)))
            radio->SetChecked(member == on);
        WindowRegistry::SetValue(member, member == on ? kTrue : kFalse);
    }
}

}  // namespace

void setControlValue(const CStdString& name, const CStdString& value) {
    wxWindow* window = WindowRegistry::GetWindowByName(name);
    if (!window) return;
    const int id = WindowRegistry::GetIdByName(name);
    if (auto* combo = dynamic_cast<wxComboBox*>(window)) {
        // Text that is not among the entries gives wxNOT_FOUND, which clears the selection. The
        // value is stored all the same.
        combo->SetSelection(combo->FindString(value.ToWxString()));
        WindowRegistry::SetValue(id, value);
        return;
    }
    if (auto* list = dynamic_cast<wxListCtrl*>(window)) {
        const long row = findRow(*list, value);
        // Without a matching row the selection stays as it was, while the value is stored either
        // way.
        if (row >= 0) {
            const long states = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
            list->SetItemState(row, states, states);
            list->EnsureVisible(row);
        }
        WindowRegistry::SetValue(id, value);
        return;
    }
    // Check boxes and radio buttons get the raw value, since they must recognise a state before
    // they resolve the text as a label.
    if (auto* box = dynamic_cast<CheckBox*>(window)) return setCheckBox(*box, id, value);
    if (auto* radio = dynamic_cast<RadioButton*>(window)) return setRadioButton(*radio, id, value);
    // Every other class shows the value resolved and stores what it shows.
    const CStdString resolved = resolveText(value);
    if (auto* address = dynamic_cast<IPAddressBox*>(window)) {
        address->SetValue(resolved);
    } else if (auto* edit = dynamic_cast<EditBox*>(window)) {
        edit->SetText(resolved);
    } else if (auto* text = dynamic_cast<wxTextCtrl*>(window)) {
        text->SetValue(resolved.ToWxString());
    } else if (auto* html = dynamic_cast<TextWindow*>(window)) {
        html->SetHtmlText(resolved, CStdString());
    } else if (auto* frame = dynamic_cast<wxStaticBox*>(window)) {
        frame->SetLabel(resolved.ToWxString());
    } else if (auto* languages = dynamic_cast<BitmapListBox*>(window)) {
        // An unknown code falls back to English, else the first language; the selection's
        // own event stores the value.
        int index = languages->IndexOf(value);
        if (index < 0) index = languages->IndexOf(kFallbackLanguage);
        languages->Select(index < 0 ? 0 : index);
        return;
    } else {
        // A window of an unhandled class leaves the registry untouched too.
        return;
    }
    WindowRegistry::SetValue(id, resolved);
}

void addControlValue(const CStdString& name, const CStdString& value, bool reuse) {
    wxWindow* window = WindowRegistry::GetWindowByName(name);
    // For an unknown name the window is null; each dynamic_cast then gives null and nothing
    // happens.
    if (auto* combo = dynamic_cast<ComboBox*>(window)) {
        if (BoxData* data = combo->GetData()) data->AddItem(value);
        combo->ReloadData();
    } else if (auto* list = dynamic_cast<ListBox*>(window)) {
        BoxData* data = settledData(*list);
        if (!data) return;
        data->AddItem(value);
        list->ReloadData(reuse, false);
    } else if (auto* grid = dynamic_cast<GridControl*>(window)) {
        grid->AddRow(value);
    }
}

void removeListItem(const CStdString& name, const CStdString& text, bool reuse) {
    auto* list = dynamic_cast<ListBox*>(WindowRegistry::GetWindowByName(name));
    if (!list) return;
    // The fill is waited for before the row is searched, so that the row number and the items read
    // below belong to the same finished list.
    BoxData* data = settledData(*list);
    const long row = findRow(*list, text);
    if (!data || row < 0) return;
    // This is a copy; the removal takes effect only when SetItems writes it back.
    std::vector<CStdString> items = data->GetItems();
    // The row stands for the data's item of the same index.
    if (static_cast<std::size_t>(row) < items.size()) items.erase(items.begin() + row);
    data->SetItems(items);
    // The focus moves to the first row before the reload, so it does not rest on an index the
    // shorter list lacks, as when the last row is removed.
    list->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    list->ReloadData(reuse, false);
}

void clearControl(const CStdString& name) {
    wxWindow* window = WindowRegistry::GetWindowByName(name);
    if (auto* combo = dynamic_cast<ComboBox*>(window)) {
        if (BoxData* data = combo->GetData()) data->ClearItems();
        combo->Clear();
    } else if (auto* list = dynamic_cast<ListBox*>(window)) {
        if (BoxData* data = settledData(*list)) data->ClearItems();
        list->DeleteAllItems();
    }
}

void setEditMaxLength(const CStdString& name, const CStdString& length) {
    // Reading stops at the first character that is no digit: "12abc" gives 12. Text that does not
    // start with a number gives 0, which the test below rejects along with negative lengths.
    const long limit = std::strtol(length.c_str(), nullptr, 10);
    auto* edit = dynamic_cast<EditBox*>(WindowRegistry::GetWindowByName(name));
    if (edit && limit > 0) edit->SetMaxLength(static_cast<unsigned long>(limit));
}

int getControlSize(const CStdString& name) {
    wxWindow* window = WindowRegistry::GetWindowByName(name);
    if (!window) return 0;
    if (auto* combo = dynamic_cast<wxComboBox*>(window)) return static_cast<int>(combo->GetCount());
    if (auto* list = dynamic_cast<wxListCtrl*>(window)) return list->GetItemCount();
    // Counts the items at every level of the tree, not just the top one.
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(window)) return static_cast<int>(tree->GetCount());
    if (auto* text = dynamic_cast<wxTextCtrl*>(window)) return text->GetLineLength(0);
    // A grid answers with its number of rows.
    if (auto* grid = dynamic_cast<GridControl*>(window)) return grid->GetNumberRows();
    return 0;
}

bool findFileInFolders(PathObject& path, const std::vector<CStdString>& folders) {
    for (const CStdString& folder : folders) {
        // The caller's path is changed on each try, even if the search fails. With no folders it
        // stays untouched and the result is false.
        path.setFolder(folder);
        if (FileOp::FileExists(path)) return true;
    }
    return false;
}

// Text already in the string is kept, so several files can be joined by repeated calls. Both
// failures return before anything is appended.
bool appendTextFile(const PathObject& path, CStdString& text) {
    if (!FileOp::FileExists(path)) return false;
    TextFile file;
    if (!file.Open(path.getFullPath(), TextFile::kRead, TextFile::kDetect)) return false;
    CStdString line;
    while (file.ReadString(line)) {
        text += line;
        // The last line gets its "\n" as well, whether or not the file ends with one.
        text += '\n';
    }
    file.Close();
    return true;
}
