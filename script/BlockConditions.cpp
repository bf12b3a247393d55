/*
 * Answers the yes-or-no questions a script asks about control values, variables, windows, trees
 * and the user. wizardConditions() ties each name to an evaluator and the argument counts it
 * accepts, and findBlockCondition() searches that table before the system one. Evaluators index
 * their arguments without looking at the count, so a caller must check it against the row's limits
 * before calling evaluate. Some arguments are resolved as script strings while others are taken as
 * written, so the two kinds are not interchangeable.
 */
#include "script/BlockConditions.h"

#include <cstdlib>
#include <iterator>
#include <string>

#include <wx/listctrl.h>

#include "foundation/Resolver.h"
#include "gui/ControlValues.h"
#include "gui/LeafControls.h"
#include "gui/MessageDialog.h"
#include "gui/TreeQuery.h"
#include "gui/WindowRegistry.h"
#include "script/ScriptBlock.h"
#include "script/ScriptCommands.h"
#include "script/ScriptControl.h"
#include "script/ScriptNames.h"
#include "script/SystemConditions.h"

CStdString resolvedArgument(const CStdString& text) {
    CStdString out;
    ScriptControl::resolveScriptString(text, out);
    return out;
}

CStdString storedControlValue(const CStdString& control) {
    return WindowRegistry::GetValue(WindowRegistry::GetIdByName(control));
}

namespace {

using Arguments = std::vector<CStdString>;

// Reads the leading number and ignores the rest: "12px" gives 12, and a text that starts with no
// number gives 0.
int decimal(const CStdString& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// The left side is a script string when it starts with '#', otherwise the name of a control whose
// stored value is used. For the two list operators a[2] names a list control; for the others it is
// the text to compare with.
bool checkValue(ScriptBlock&, const Arguments& a) {
    const CStdString left = !a[0].empty() && a[0][0] == '#' ? resolvedArgument(a[0]) : storedControlValue(a[0]);
    const bool in = a[1].EqualsNoCase(kOperatorIn);
    if (!in && !a[1].EqualsNoCase(kOperatorNotIn)) return ScriptBlock::compareStrings(left, resolvedArgument(a[2]), a[1]);
    auto* list = dynamic_cast<wxListCtrl*>(WindowRegistry::GetWindowByName(a[2]));
    // Without a list both operators are false, so "not in" does not hold merely because the list
    // is missing.
    if (!list) return false;
    const bool found = list->FindItem(-1, left.ToWxString()) != -1;
    // True when "in" finds the item (true == true) or "not in" misses it (false == false).
    return in == found;
}

// A variable that is not in the map compares as an empty text, but a block without a map makes
// every comparison false, whatever the operator.
bool checkVariable(ScriptBlock& block, const Arguments& a) {
    VariableMap* variables = block.variables();
    if (!variables) return false;
    const auto it = variables->find(a[0]);
    return ScriptBlock::compareStrings(it == variables->end() ? CStdString() : it->second, resolvedArgument(a[2]), a[1]);
}

// Both sides are upper-cased local copies, so case is ignored; an empty part is found in any text.
bool findSubstring(ScriptBlock&, const Arguments& a) {
    CStdString text = resolvedArgument(a[0]);
    CStdString part = resolvedArgument(a[1]);
    return text.MakeUpper().find(part.MakeUpper()) != CStdString::npos;
}

bool isRebootSet(ScriptBlock& block, const Arguments&) { return block.restartFlag() && *block.restartFlag(); }

// The words are indexed by the outcome's number, so the table needs exactly one word for each
// number up to kRefused.
static_assert(std::size(kRemovalOutcomeWords) == static_cast<std::size_t>(RemovalOutcome::kRefused) + 1);

// a0: the outcomes asked about, separated by "|"; a block that knows of no removal has none.
bool checkUninstallResult(ScriptBlock& block, const Arguments& a) {
    const RemovalOutcome outcome = block.removalOutcome() ? *block.removalOutcome() : RemovalOutcome::kNone;
    const char* word = kRemovalOutcomeWords[static_cast<int>(outcome)];
    for (const CStdString& asked : splitPieces(a[0], '|'))
        if (asked.EqualsNoCase(word)) return true;
    return false;
}

// Blocks until the box is closed. Yes and OK give true and any other answer false.
bool promptMessage(ScriptBlock&, const Arguments& a) {
    // An unrecognised third argument keeps this plain style; the recognised yes/no word also makes
    // No the default button.
    long style = wxYES_NO;
    if (a.size() == 3 && a[2].EqualsNoCase(kButtonsYesNo)) style = wxYES_NO | wxICON_QUESTION | wxNO_DEFAULT;
    if (a.size() == 3 && a[2].EqualsNoCase(kButtonsOkCancel)) style = wxOK | wxCANCEL | wxCENTRE;
    MessageDialog box(nullptr, resolveText(a[0]).ToWxString(), resolveText(a[1]).ToWxString(), style);
    const int answer = box.ShowModal();
    return answer == wxID_YES || answer == wxID_OK;
}

// a[1] is either a container's name or "splitter.pane". IsShown looks at a window's own flag, so
// hidden ancestors further up are not noticed.
bool isWindowActive(ScriptBlock&, const Arguments& a) {
    wxWindow* window = WindowRegistry::GetWindowByName(a[0]);
    if (!window) return false;
    // "Main.x" asks for pane "x" of window "Main". Any name with a dot takes this way and never
    // reaches the parent test below.
    const std::size_t dot = a[1].find('.');
    if (dot != CStdString::npos) {
        wxWindow* splitter = WindowRegistry::GetWindowByName(a[1].substr(0, dot));
        if (!isSplitter(splitter)) return false;
        const CStdString pane = a[1].substr(dot + 1);
        // The logical panes: a right-to-left interface shows a vertical split the other way round.
        wxWindow* shown = nullptr;
        if (pane.EqualsNoCase(kPaneLeft) || pane.EqualsNoCase(kPaneTop)) {
            shown = splitterLeftPane(splitter, false);
        } else if (pane.EqualsNoCase(kPaneRight) || pane.EqualsNoCase(kPaneBottom)) {
            shown = splitterRightPane(splitter);
        }
        // An unknown pane word leaves shown null, which cannot equal window, so the answer is
        // false.
        return shown == window && window->IsShown() && splitter->IsShown();
    }
    wxWindow* container = WindowRegistry::GetWindowByName(a[1]);
    // Only a direct child counts; a window nested one level deeper gives false.
    return container && window->IsShown() && container->IsShown() && window->GetParent() == container;
}

// Passes the size on as text and takes a[2] as written, while checkLength resolves it and compares
// numbers.
bool checkSize(ScriptBlock&, const Arguments& a) {
    return ScriptBlock::compareStrings(std::to_string(getControlSize(a[0])), a[2], a[1]);
}

bool checkLength(ScriptBlock&, const Arguments& a) {
    return ScriptBlock::compareNumbers(getControlSize(a[0]), a[1], decimal(resolvedArgument(a[2])));
}

// A missing window and a window that is no tree both give null, since dynamic_cast passes null
// through.
const TreeQuery* treeNamed(const CStdString& name) {
    return dynamic_cast<const TreeQuery*>(WindowRegistry::GetWindowByName(name));
}

// The check state of the item a path names (the tree's selected item without a path); 0
// when the window is no tree or no item has the path.
int treeItemState(const Arguments& a) {
    const TreeQuery* tree = treeNamed(a[0]);
    if (!tree) return 0;
    int state = 0;
    if (!tree->checkStateOfPath(a.size() > 1 ? a[1] : storedControlValue(a[0]), state)) return 0;
    return state;
}

// States 2 and 3 both pass here, while isTreeItemFullChecked takes 2 alone.
bool isTreeItemChecked(ScriptBlock&, const Arguments& a) {
    const int state = treeItemState(a);
    return state == 2 || state == 3;
}

bool isTreeItemFullChecked(ScriptBlock&, const Arguments& a) { return treeItemState(a) == 2; }

// Only the success of the lookup matters; the state it delivers is dropped.
bool doesTreeNodeExist(ScriptBlock&, const Arguments& a) {
    const TreeQuery* tree = treeNamed(a[0]);
    int state = 0;
    return tree && tree->checkStateOfPath(a[1], state);
}

// Looks at top-level items only. A tree without items gives true, a missing tree false.
bool treeNotChecked(ScriptBlock&, const Arguments& a) {
    const TreeQuery* tree = treeNamed(a[0]);
    if (!tree) return false;
    for (int state : tree->topLevelCheckStates())
        if (state == 2 || state == 3) return false;
    return true;
}

// Tries the whole path first, then compares piece by piece, ignoring case.
bool isTreeItemSelected(ScriptBlock&, const Arguments& a) {
    if (!treeNamed(a[0])) return false;
    const CStdString selected = storedControlValue(a[0]);
    if (selected.EqualsNoCase(a[1])) return true;
    std::vector<CStdString> have = splitPieces(selected, '.');
    const std::vector<CStdString> want = splitPieces(a[1], '.');
    // With "all" any item below the path counts too.
    if (a.size() == 3 && a[2].EqualsNoCase(kOptionAll)) have.resize(want.size());
    // With "all" the sizes already agree: "A.b.c" against "a.b" was cut to "A.b". A shorter
    // selection was padded with empty pieces, which a non-empty plain piece does not equal.
    if (have.size() != want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const CStdString& part = want[i];
        // A trailing '#' makes the piece a prefix: "ab#" accepts "ABC" but not "acb".
        if (!part.empty() && part.back() == '#') {
            const CStdString prefix = part.substr(0, part.size() - 1);
            if (!have[i].Left(static_cast<int>(prefix.size())).EqualsNoCase(prefix)) return false;
        } else if (!have[i].EqualsNoCase(part)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Built on the first call and unchanged afterwards, so pointers and references to its rows stay
// valid; the functions made in conditionFunction hold such references.
const std::vector<BlockCondition>& wizardConditions() {
    static const std::vector<BlockCondition> table = {
        {"CheckValue", 3, 3, checkValue},
        {"CheckVariable", 3, 3, checkVariable},
        {"FindSubstring", 2, 2, findSubstring},
        {"IsRebootSet", 0, -1, isRebootSet},
        {"CheckUninstallResult", 1, 1, checkUninstallResult},
        {"PromptMessage", 2, 3, promptMessage},
        {"IsWindowActive", 2, 2, isWindowActive},
        {"CheckSize", 3, 3, checkSize},
        {"CheckLength", 3, 3, checkLength},
        {"IsTreeItemSelected", 2, 3, isTreeItemSelected},
        {"IsTreeItemChecked", 1, 2, isTreeItemChecked},
        {"IsTreeItemFullChecked", 1, 2, isTreeItemFullChecked},
        {"DoesTreeNodeExists", 2, 2, doesTreeNodeExist},
        {"TreeNotChecked", 1, 1, treeNotChecked},
    };
    return table;
}

// The first match wins, so a wizard condition hides a system condition of the same name.
const BlockCondition* findBlockCondition(const CStdString& name) {
    for (const auto* table : {&wizardConditions(), &systemConditions()})
        for (const BlockCondition& condition : *table)
            if (name.EqualsNoCase(condition.name)) return &condition;
    return nullptr;
}
