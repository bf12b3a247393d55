/*
 * Carries out script commands on windows and controls found by their registered name: values,
 * styles, sizes, visibility, focus and list contents. Each handler resolves or converts its string
 * arguments, casts the window to the class it needs and does nothing further when there is none;
 * it returns kContinue on success and failure alike. Exchanging windows goes through changeWindow,
 * which finds or creates the window and lets showInPane place it in a splitter. With capture on,
 * changeWindow pushes the replaced window on the application's windowHistory, and runGoBack pops
 * the newest entry to bring that window back.
 */
#include "script/WindowCommands.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "foundation/DebugLog.h"
#include "foundation/Resolver.h"
#include "foundation/StringTokenizer.h"
#include "gui/BoxData.h"
#include "gui/ChildWindow.h"
#include "gui/ChoiceControl.h"
#include "gui/ComboBox.h"
#include "gui/ControlValues.h"
#include "gui/DisplayMetrics.h"
#include "gui/DropdownMenu.h"
#include "gui/GridControl.h"
#include "gui/GuiApplication.h"
#include "gui/GuiNames.h"
#include "gui/IPAddressBox.h"
#include "gui/LeafControls.h"
#include "gui/ListBox.h"
#include "gui/ListProviders.h"
#include "gui/PopupWindow.h"
#include "gui/StyleNameTable.h"
#include "gui/StyleTranslation.h"
#include "gui/TemplateItem.h"
#include "gui/WindowLayout.h"
#include "gui/WindowRegistry.h"
#include "script/ScriptControl.h"
#include "script/ScriptNames.h"

namespace {

using Arguments = std::vector<CStdString>;

// Enables or shows the named window; a name without window is logged.
CommandResult switchWindow(const Arguments& a, const char* invalidLine, bool show) {
    wxWindow* window = WindowRegistry::GetWindowByName(a[0]);
    if (!window) {
        getDebugLog() << invalidLine << a[0] << std::endl;
        return CommandResult::kContinue;
    }
    // The new state is on; show only picks which switch is meant. Any word but true switches off.
    const bool on = a[1].EqualsNoCase(kValueTrue);
    if (show) window->Show(on);
    else window->Enable(on);
    return CommandResult::kContinue;
}

// wxTheApp is null while no application object exists, so callers test the result.
wxWindow* topWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// Reads the leading digits and reports no error: "12px" gives 12, while "abc" and an empty text
// give 0.
int number(const CStdString& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// The argument resolved; false when the extension cannot resolve it.
bool resolved(const CStdString& argument, CStdString& text) {
    return ScriptControl::resolveScriptString(argument, text);
}

// Pieces between "|", each trimmed; an empty last piece is dropped.
std::vector<CStdString> trimmedPieces(const CStdString& text) {
    std::vector<CStdString> pieces;
    StringTokenizer tokens(text, '|', StringTokenizer::kTrim);
    tokens.getAllTokens(pieces);
    for (CStdString& piece : pieces) piece.TrimRight();
    return pieces;
}

// The host's table of style names, filled on first use.
StyleNameTable& styleNames() {
    static StyleNameTable table;
    if (table.empty()) fillStyleNameTable(table);
    return table;
}

// Template styles mean different bits per class here.
StyleClass styleClassOf(const wxWindow* window) {
    if (dynamic_cast<const wxTopLevelWindow*>(window)) return StyleClass::kFrame;
    if (dynamic_cast<const wxTextCtrl*>(window)) return StyleClass::kText;
    if (dynamic_cast<const wxSplitterWindow*>(window)) return StyleClass::kSplitter;
    return StyleClass::kWindow;
}

// Field `column` of a list item, fields cut at "|"; false when the item has fewer fields.
bool replaceField(CStdString& item, int column, const CStdString& value) {
    // In "a|b|c" column 1 starts at 2 and ends at the bar at 3, so only "b" is replaced. Column 2
    // has no bar after it and is replaced up to the end. For column 3 the third search finds no
    // bar, and the item stays as it was.
    std::size_t start = 0;
    for (int field = 0; field < column; ++field) {
        const std::size_t bar = item.find('|', start);
        if (bar == CStdString::npos) return false;
        start = bar + 1;
    }
    const std::size_t end = item.find('|', start);
    item.replace(start, end == CStdString::npos ? CStdString::npos : end - start, value);
    return true;
}

// The fields of an item, an empty last field not counted.
int fieldCount(const CStdString& item) {
    // "a|b|" counts as two fields. back() needs at least one piece, for an empty item too.
    std::vector<CStdString> fields = splitPieces(item, '|');
    if (fields.back().empty()) fields.pop_back();
    return static_cast<int>(fields.size());
}

// Moves the window in its parent, keeping its size; mirrored, x counts from the parent's
// right edge.
// The numbers are pixels at 96 pixels per inch, as the window description's: they grow with
// the screen's logical pixels per inch as the description's geometry does, or a script would
// place and size a control among the description's others at a size of its own.
void moveWindow(const Arguments& a, bool mirror) {
    wxWindow* window = WindowRegistry::GetWindowByName(a[0]);
    if (!window) return;
    int x = toScreenPixels(number(a[1]));
    const int y = toScreenPixels(number(a[2]));
    // In a right-to-left interface x is the gap on the right: with a parent 800 wide, a window 100
    // wide and x 10, the left edge goes to 800 - (10 + 100) = 690.
    if (mirror && window->GetParent() && isRightToLeftInterface()) {
        const int parentWidth = window->GetParent()->GetClientSize().GetWidth();
        x = (parentWidth == 0 ? x : parentWidth) - (x + window->GetClientSize().GetWidth());
    }
    // With this flag -1 means "as it is", which keeps width and height. An x or y that comes out
    // as -1 likewise keeps the present position.
    window->SetSize(x, y, -1, -1, wxSIZE_USE_EXISTING);
}

// Puts the window into the splitter's pane and returns the window it replaced, if any.
wxWindow* showInPane(wxSplitterWindow* splitter, wxWindow* window, const CStdString& pane, bool& known) {
    // Null is returned both for a pane that held nothing and for a word that names no pane; known
    // tells the two apart.
    known = true;
    // Left and top are one pane, right and bottom the other. Whether they lie side by side or one
    // above the other comes from the splitter's mode, not from the word.
    if (pane.EqualsNoCase(kPaneLeft) || pane.EqualsNoCase(kPaneTop)) {
        // A splitter manages its own children, so the window has to become one before it is
        // placed.
        window->Reparent(splitter);
        wxWindow* old = splitterLeftPane(splitter, false);
        if (!splitter->GetWindow2() && !old) {
            // Initialize moves the sash, so its position is read before and put back after.
            const int sash = splitter->GetSashPosition();
            splitter->Initialize(window);
            splitter->SetSashPosition(sash);
        } else if (window != old) {
            // ReplaceWindow neither hides nor deletes the old window. Hidden here, it lives on
            // under its name, and runGoBack can show it again.
            if (old) old->Hide();
            splitter->ReplaceWindow(old, window);
            // The incoming window may have been hidden by an earlier exchange, so it is shown
            // explicitly.
            if (wxWindow* shown = splitterLeftPane(splitter, false)) shown->Show();
        }
        return old;
    }
    if (pane.EqualsNoCase(kPaneRight) || pane.EqualsNoCase(kPaneBottom)) {
        window->Reparent(splitter);
        wxWindow* old = splitterRightPane(splitter);
        // An existing second pane is exchanged; otherwise the splitter is divided now, at the sash
        // position it already has.
        if (splitter->GetWindow2()) {
            if (window != old) {
                if (old) old->Hide();
                splitter->ReplaceWindow(old, window);
                if (wxWindow* shown = splitterRightPane(splitter)) shown->Show();
            }
        } else if (splitter->GetSplitMode() == wxSPLIT_VERTICAL) {
            splitter->SplitVertically(splitterLeftPane(splitter, true), window, splitter->GetSashPosition());
        } else {
            splitter->SplitHorizontally(splitterLeftPane(splitter, true), window, splitter->GetSashPosition());
        }
        return old;
    }
    known = false;
    return nullptr;
}

}  // namespace

namespace ScriptControl {

// Puts the named window at a location, which is either "splitter.pane" or the plain name of a
// window whose place it takes.
void changeWindow(wxWindow* parent, const CStdString& name, const CStdString& location, bool capture) {
    GuiApplication* application = ScriptControl::application();
    wxWindow* window = WindowRegistry::GetWindowByName(name);
    // The first use of a name creates the window from its template; later uses find it in the
    // registry. parent matters only for the creation, and without an application nothing is
    // created.
    if (!window && application) {
        if (const TemplateItem* item = application->FindTemplateItem(kRootTemplate, name))
            window = item->Create(parent, application);
    }
    const std::size_t dot = location.find('.');
    // Without a dot the new window takes over the size and the parent of the old one, which is
    // hidden and not destroyed. This way records no history, even with capture on.
    if (dot == CStdString::npos) {
        wxWindow* old = WindowRegistry::GetWindowByName(location);
        if (!window || !old) return;
        old->Hide();
        window->SetClientSize(old->GetSize());
        window->Reparent(old->GetParent());
        window->Show();
        return;
    }
    auto* splitter =
        dynamic_cast<wxSplitterWindow*>(WindowRegistry::GetWindowByName(CStdString(location.substr(0, dot))));
    if (!window || !splitter) return;
    bool known = false;
    wxWindow* old = showInPane(splitter, window, CStdString(location.substr(dot + 1)), known);
    // The entry is "name,location", for example "PageA,Split.x": the window that was replaced and
    // the place it had. If the pane was empty or its word unknown, there is nothing to return to
    // and nothing is pushed.
    if (known && capture && application && old)
        application->windowHistory().push_back(WindowRegistry::GetName(old->GetId()) + "," + location);
}

}  // namespace ScriptControl

CommandResult runSetValue(wxWindow*, Arguments& a) {
    // A missing value is treated as an empty one and takes the same way through the resolver.
    const CStdString value = a.size() > 1 ? a[1] : CStdString();
    CStdString text;
    if (!resolved(value, text)) {
        getDebugLog() << "ScriptControl::RunScript:SetValue: Unable to resolve script string : " << value << std::endl;
        return CommandResult::kContinue;
    }
    setControlValue(a[0], text);
    return CommandResult::kContinue;
}

CommandResult runSetStyle(wxWindow*, Arguments& a) {
    CStdString names;
    if (!resolved(a[1], names)) return CommandResult::kContinue;
    wxWindow* window = a[0].EqualsNoCase(kWindowMainFrame) ? topWindow() : WindowRegistry::GetWindowByName(a[0]);
    if (!window) return CommandResult::kContinue;
    // The first name decides: when it is unknown, the later ones cannot set a style alone.
    std::int64_t style = -1;
    // style is 64 bits wide so that its -1 for "no style" differs from a mask with all 32 bits
    // set, which is 4294967295 here. Unknown names after the first are passed over.
    bool first = true;
    for (const CStdString& name : trimmedPieces(names)) {
        std::uint32_t bits = 0;
        const bool known = styleNames().lookup(name, bits);
        if (first) style = known ? static_cast<std::int64_t>(bits) : -1;
        else if (known && style != -1) style |= bits;
        first = false;
    }
    if (style == -1) return CommandResult::kContinue;
    // The flag replaces the window's whole style, so the names have to list each style that is to
    // stay. The cast to 32 bits keeps the bit pattern, even if the number turns negative.
    window->SetWindowStyleFlag(translateStyle(styleClassOf(window), static_cast<std::int32_t>(style)));
    // The frame is drawn again for the new style, in place.
    window->Refresh();
    return CommandResult::kContinue;
}

// Only a ChoiceControl takes the caption; for another window the command ends without a log line.
CommandResult runSetCaption(wxWindow*, Arguments& a) {
    CStdString caption;
    if (!resolved(a[1], caption)) return CommandResult::kContinue;
    if (auto* choice = dynamic_cast<ChoiceControl*>(WindowRegistry::GetWindowByName(a[0]))) choice->SetLabel(caption);
    return CommandResult::kContinue;
}

CommandResult runSetMaxSize(wxWindow*, Arguments& a) {
    CStdString length;
    if (resolved(a[1], length)) setEditMaxLength(a[0], length);
    return CommandResult::kContinue;
}

CommandResult runSetBoxParameters(wxWindow*, Arguments& a) {
    wxWindow* window = WindowRegistry::GetWindowByName(a[0]);
    auto* combo = dynamic_cast<ComboBox*>(window);
    auto* list = combo ? nullptr : dynamic_cast<ListBox*>(window);
    if (list) list->WaitForFill();  // the parameters are not changed under a running fill
    BoxData* data = combo ? combo->GetData() : list ? list->GetData() : nullptr;
    if (!data) return CommandResult::kContinue;
    const bool refresh = a[2].EqualsNoCase(kOptionRefresh);
    const bool soft = a[2].EqualsNoCase(kOptionSoftRefresh);
    CStdString text;
    resolved(a[1], text);
    // Resolving happens twice: first for the whole text, so that a bar in its result separates
    // parameters, then for each piece, where a bar in the result stays inside that one parameter.
    std::vector<CStdString> parameters = trimmedPieces(text);
    for (CStdString& parameter : parameters) {
        CStdString piece;
        resolved(parameter, piece);
        parameter = piece;
    }
    data->SetParameters(parameters);
    // Without a refresh word the parameters are only stored and no reload is started here.
    if (!refresh && !soft) return CommandResult::kContinue;
    // A combo box reloads the same way for both words; only a list tells the soft refresh from the
    // full one. list is not null here, because data came from one of the two.
    if (combo) combo->ReloadData();
    else list->ReloadData(soft, true);
    return CommandResult::kContinue;
}

CommandResult runRefreshGrid(wxWindow*, Arguments& a) {
    auto* grid = dynamic_cast<GridControl*>(WindowRegistry::GetWindowByName(a[0]));
    if (!grid) return CommandResult::kContinue;
    // A missing or empty second argument means the language mismatch too; another word leaves the
    // grid alone.
    const bool languageMismatch = a.size() < 2 || a[1].empty() || a[1].EqualsNoCase(kGridLanguageMismatch);
    auto* data = dynamic_cast<LanguageGridData*>(grid->GetData());
    if (!languageMismatch || !data) return CommandResult::kContinue;
    // The data is filled first, since the rows are then reloaded from it.
    data->Fill();
    grid->ReloadRows();
    return CommandResult::kContinue;
}

CommandResult runClearControl(wxWindow*, Arguments& a) {
    clearControl(a[0]);
    return CommandResult::kContinue;
}

CommandResult runRemoveData(wxWindow*, Arguments& a) {
    CStdString text;
    if (resolved(a[1], text)) removeListItem(a[0], text, true);
    return CommandResult::kContinue;
}

CommandResult runUpdateListValue(wxWindow*, Arguments& a) {
    CStdString rowText, columnText, valueText;
    resolved(a[1], rowText);
    resolved(a[2], columnText);
    resolved(a[3], valueText);
    auto* list = dynamic_cast<ListBox*>(WindowRegistry::GetWindowByName(a[0]));
    if (!list) return CommandResult::kContinue;
    // A fill may still be running; waiting for it keeps the items read below from changing before
    // they are written back.
    list->WaitForFill();
    BoxData* data = list->GetData();
    if (!data) return CommandResult::kContinue;
    const int rows = list->GetItemCount();
    const bool everyRow = rowText == kEveryIndex;
    const bool everyColumn = columnText == kEveryIndex;
    // For a single index first and last are the same, so the loops below serve one row or column
    // as well as all of them. Text that is no number means index 0.
    const int firstRow = everyRow ? 0 : number(rowText);
    const int lastRow = everyRow ? rows - 1 : firstRow;
    const int firstColumn = everyColumn ? 0 : number(columnText);
    const int lastColumn = everyColumn ? list->GetDataColumnCount() - 1 : firstColumn;
    const std::vector<CStdString> values = trimmedPieces(valueText);
    // Remembered because the reload can drop the selection. Only the first selected row is noted
    // and selected again.
    const long selected = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);

    std::vector<CStdString> items = data->GetItems();
    // The first item sets the field count for the whole list.
    const int fields = rows > 0 && !items.empty() ? fieldCount(items.front()) : 0;
    // Testing the last index is enough: a single negative index is also the last one, and for all
    // rows of an empty list the last one is -1.
    if (values.empty() || lastColumn < 0 || lastColumn >= fields || lastRow < 0 || lastRow >= rows)
        return CommandResult::kContinue;
    // Values are used up row by row: for two rows and two columns "a|b|c|d" gives a and b to the
    // first row, c and d to the second. When the values run out, the remaining fields stay as they
    // are. A row too short for the column is left unchanged but still uses up its value.
    std::size_t next = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column, ++next) {
            if (next < values.size() && row >= 0 && static_cast<std::size_t>(row) < items.size())
                replaceField(items[static_cast<std::size_t>(row)], column, values[next]);
        }
    }
    data->SetItems(items);
    list->ReloadData(true, false);
    if (selected >= 0) list->SetItemState(selected, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    return CommandResult::kContinue;
}

CommandResult runAddValue(wxWindow*, Arguments& a) {
    // The options depend on the exact count: the refresh word counts only with three arguments,
    // the trim word only with four, so the third of four is not read as a refresh word.
    const bool soft = a.size() == 3 && a[2].EqualsNoCase(kOptionSoftRefresh);
    const bool trimSpace = a.size() == 4 && a[3].EqualsNoCase(kOptionTrimSpace);
    CStdString joined;
    bool first = true;
    // The row is cut before it is resolved, so each field is resolved on its own, and is then
    // joined again with the same bars. Trimming removes the spaces inside a field as well as those
    // at its ends.
    for (const CStdString& piece : splitPieces(a[1], '|')) {
        CStdString text;
        resolved(piece, text);
        if (trimSpace) text.Replace(" ", "");
        if (!first) joined += '|';
        joined += text;
        first = false;
    }
    const CStdString row = resolveText(joined);
    addControlValue(a[0], row, soft);
    // The list is shown again whole, each row it now has.
    const auto rows = static_cast<std::int64_t>(getControlSize(a[0]));
    // The size is read after the adding, so the new row counts. For 50 rows and a row of 20
    // characters the charge is 50 * (kShownRowWork + 20), so each further row added to a growing
    // list costs more than the one before. The product is computed in 64 bits.
    ScriptControl::chargeWork(rows * (ScriptControl::kShownRowWork + static_cast<std::int64_t>(row.size())));
    return CommandResult::kContinue;
}

CommandResult runShowMenu(wxWindow*, Arguments& a) {
    auto* menu = dynamic_cast<DropdownMenu*>(WindowRegistry::GetWindowByName(a[0]));
    if (!menu) {
        getDebugLog() << "ScriptControl::RunScript:ShowMenu: Window is invalid : " << a[0] << std::endl;
        return CommandResult::kContinue;
    }
    menu->ShowMenu();
    return CommandResult::kContinue;
}

CommandResult runSetFocus(wxWindow*, Arguments& a) {
    wxWindow* window = WindowRegistry::GetWindowByName(a[0]);
    if (!window) {
        getDebugLog() << "ScriptControl::RunScript:SetFocus: Control is invalid : " << a[0] << std::endl;
        return CommandResult::kContinue;
    }
    // The address box passes the focus on to its first field; other windows take it themselves.
    if (auto* address = dynamic_cast<IPAddressBox*>(window)) address->FocusFirstField();
    else window->SetFocus();
    return CommandResult::kContinue;
}

CommandResult runMoveWindow(wxWindow*, Arguments& a) {
    moveWindow(a, false);
    return CommandResult::kContinue;
}

// Differs from runMoveWindow only in a right-to-left interface, where x is counted from the right.
CommandResult runMoveWindowEx(wxWindow*, Arguments& a) {
    moveWindow(a, true);
    return CommandResult::kContinue;
}

CommandResult runResizeWindow(wxWindow*, Arguments& a) {
    // An unknown name gives null, which fails both tests below, so nothing is resized.
    wxWindow* window = WindowRegistry::GetWindowByName(a[0]);
    const wxSize size(toScreenPixels(number(a[1])), toScreenPixels(number(a[2])));
    // A page scrolls over its size; any other window takes it.
    if (auto* page = dynamic_cast<ChildWindow*>(window)) page->SetVirtualSize(size);
    else if (window) window->SetSize(size);
    return CommandResult::kContinue;
}

CommandResult runEnableWindow(wxWindow*, Arguments& a) {
    return switchWindow(a, "ScriptControl::RunScript:EnableWindow: Window is invalid : ", false);
}

CommandResult runShowWindow(wxWindow*, Arguments& a) {
    return switchWindow(a, "ScriptControl::RunScript:ShowWindow: Window is invalid : ", true);
}

CommandResult runHideMainFrame(wxWindow*, Arguments&) {
    if (wxWindow* top = topWindow()) top->Hide();
    return CommandResult::kContinue;
}

CommandResult runShowMainFrame(wxWindow*, Arguments&) {
    if (wxWindow* top = topWindow()) top->Show();
    return CommandResult::kContinue;
}

CommandResult runPopupWindow(wxWindow* parent, Arguments& a) {
    GuiApplication* application = ScriptControl::application();
    if (!application) {
        getDebugLog() << "ScriptControl::RunScript:PopupWindow: Invalid parameters." << std::endl;
        return CommandResult::kContinue;
    }
    // ShowModal returns only when the popup is closed, so the script waits here; the popup object
    // is destroyed when the handler returns.
    PopupWindow popup(parent, a[0], application);
    popup.ShowModal();
    return CommandResult::kContinue;
}

// Capture counts only as the third of exactly three arguments.
CommandResult runChangeWindow(wxWindow* parent, Arguments& a) {
    ScriptControl::changeWindow(parent, a[0], a[1], a.size() == 3 && a[2].EqualsNoCase(kOptionCapture));
    return CommandResult::kContinue;
}

CommandResult runGoBack(wxWindow* parent, Arguments&) {
    GuiApplication* application = ScriptControl::application();
    if (!application || application->windowHistory().empty()) return CommandResult::kContinue;
    // Copied, because pop_back destroys the entry. It is popped before it is checked, so a
    // malformed entry is used up and does not block the older ones.
    const CStdString entry = application->windowHistory().back();
    application->windowHistory().pop_back();
    // "PageA,Split.x" is cut at position 5 into the window "PageA" and the location "Split.x".
    const std::size_t comma = entry.find(',');
    const CStdString window = comma == CStdString::npos ? entry : CStdString(entry.substr(0, comma));
    const CStdString location =
        comma == CStdString::npos ? CStdString() : CStdString(entry.substr(comma + 1));
    // A second comma means that one of the names holds a comma itself and the cut cannot be relied
    // on, so the entry is dropped with a log line.
    if (window.empty() || location.empty() || location.find(',') != CStdString::npos) {
        getDebugLog() << "ScriptControl::RunScript:GoBack: Problem with stored windows." << std::endl;
        return CommandResult::kContinue;
    }
    // Capture stays off: otherwise the window replaced now would become the newest entry, and
    // repeated calls would swap the same two windows instead of going further back.
    ScriptControl::changeWindow(parent, window, location, false);
    return CommandResult::kContinue;
}
