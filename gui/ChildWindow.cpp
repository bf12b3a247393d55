/*
 * Builds a page from its template and passes what the user does in it to the page script. Control
 * events arrive here by id; where the control holds a value, the handler first writes it to
 * WindowRegistry, then calls RunControlEvent, so that the script section reads the new value and
 * not the one before. Running a section and carrying out the commands it leaves are separate
 * steps, which is why runPending follows the section calls. The registry is also how the
 * destructor learns which controls still exist. The picture behind the controls is painted here
 * too, mirrored for right-to-left interfaces.
 */
#include "gui/ChildWindow.h"

#include <cstdlib>

#include <wx/bitmap.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include "foundation/StringTokenizer.h"
#include "gui/CheckTree.h"
#include "gui/ControlData.h"
#include "gui/GuiApplication.h"
#include "gui/GuiEvents.h"
#include "gui/LeafControls.h"
#include "gui/PageScript.h"
#include "gui/TemplateItem.h"
#include "gui/WindowLayout.h"
#include "gui/WindowRegistry.h"

namespace {

constexpr int kScrollRate = 10;

// Stands in for the description of pages that got none. They share this one object, so a change
// made to it would reach all of them.
WindowData& sharedDefaultData() {
    static WindowData* data = new WindowData;  // lives to the end of the process
    return *data;
}

// The window that last ran a focus section; never cleared.
const wxWindow*& lastFocused() {
    // A function-local static handed out by reference, so that OnFocus can assign to it. The
    // pointer is only compared, not followed, so it may outlast its window.
    static const wxWindow* window = nullptr;
    return window;
}

// The picture's size counts only when both measures are -1: with an 800 by 600 picture, (-1, -1)
// gives 800 by 600, but (-1, 300) stays as it is. A picture that failed to load gives 0 by 0.
wxSize pageSize(const WindowData& data, int width, int height) {
    if (width == -1 && height == -1 && data.GetBackgroundImage()) {
        const wxBitmap& image = *data.GetBackgroundImage();
        return image.IsOk() ? wxSize(image.GetWidth(), image.GetHeight()) : wxSize(0, 0);
    }
    return wxSize(width, height);
}

// The texts of the list's selected rows, in row order, one per line.
CStdString selectedRows(const wxListCtrl& list) {
    CStdString value;
    bool first = true;
    // GetNextItem looks after the row it is given, so -1 starts at the top; it returns -1 when no
    // selected row is left.
    for (long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        // A flag and not a test for an empty value, because the first selected row may have an
        // empty text: rows "" and "b" must give a line break and then "b".
        if (!first) value += '\n';
        value += CStdString(list.GetItemText(row).ToStdString());
        first = false;
    }
    return value;
}

}  // namespace

CStdString normalizeIpAddress(const CStdString& text) {
    std::vector<CStdString> pieces;
    StringTokenizer(text, '.', 0).getAllTokens(pieces);
    int numbers[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && i < pieces.size(); ++i) {
        CStdString piece = pieces[i];
        piece.TrimLeft();
        piece.TrimRight();
        // Base 10 is given so that leading zeros don't turn a piece octal: "010" gives 10. Reading
        // stops at the first character that is no digit, so "12x" gives 12.
        numbers[i] = static_cast<int>(std::strtol(piece.c_str(), nullptr, 10));
    }
    CStdString value;
    value.Format("%d.%d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
    return value;
}

ChildWindow::ChildWindow(wxWindow* parent, ControlData* data, GuiApplication* application, const wxPoint& position,
                         int width, int height, long style)
    : application_(application) {
    // The cast gives null both for missing data and for data of another kind; both take the shared
    // default.
    auto* windowData = dynamic_cast<WindowData*>(data);
    if (!windowData) windowData = &sharedDefaultData();
    backgroundImage_ = windowData->GetBackgroundImage();
    const wxSize size = pageSize(*windowData, width, height);
    Create(parent, wxID_ANY, position, size, style, "panel");
    // A measure of -1 leaves the size to the toolkit, so there is no virtual size to set from it.
    if (size.GetWidth() >= 0 && size.GetHeight() >= 0) SetVirtualSize(size);
    SetScrollRate(kScrollRate, kScrollRate);
    if (windowData->foregroundColour.IsOk()) SetForegroundColour(windowData->foregroundColour);
    if (windowData->backgroundColour.IsOk()) SetBackgroundColour(windowData->backgroundColour);
    // Must be set before the template lookup and the script calls below, which find the page by
    // this name.
    pageName_ = windowData->GetName();
    SetLabel(windowData->GetText().ToWxString());

    // Bound in this order; the toolkit's control events only for ids 100 to 999.
    Bind(wxEVT_SET_FOCUS, &ChildWindow::OnFocus, this);
    Bind(wxEVT_BUTTON, &ChildWindow::OnButtonClick, this, kFirstEventId, kLastEventId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &ChildWindow::OnListboxChange, this, kFirstEventId, kLastEventId);
    Bind(wxEVT_COMBOBOX, &ChildWindow::OnComboboxChange, this, kFirstEventId, kLastEventId);
    Bind(wxEVT_TEXT, &ChildWindow::OnEditChange, this, kFirstEventId, kLastEventId);
    Bind(kEvtIPChange, &ChildWindow::OnIPChange, this, kFirstEventId, kLastEventId);
    Bind(wxEVT_TREE_SEL_CHANGED, &ChildWindow::OnTreeChange, this, kFirstEventId, kLastEventId);
    // From here on no id range is given, so events of any id arrive; handlers that need a certain
    // kind of control look it up themselves.
    Bind(kEvtMenuClick, &ChildWindow::OnMenuClick, this);
    Bind(kEvtTreeChecked, &ChildWindow::OnTreeChecked, this);
    Bind(kEvtDataFinished, &ChildWindow::OnDataFinished, this);
    Bind(kEvtLinkClicked, &ChildWindow::OnLinkClicked, this);
    Bind(kEvtImageListChange, &ChildWindow::OnImageListChange, this);
    Bind(wxEVT_PAINT, &ChildWindow::OnPaint, this);
    Bind(kEvtRadioSelect, &ChildWindow::OnRadioSelect, this);
    Bind(kEvtCheckboxCheck, &ChildWindow::OnCheckboxCheck, this);

    if (application_) {
        if (WindowTemplate* page = application_->FindTemplate(pageName_)) {
            page->CreateAll(controls_, this, application_);
            // The ids are copied while the controls are known to exist, since the destructor can't
            // ask a deleted control for its id. Storing -1 for a missing control keeps both
            // vectors in step, index by index.
            for (wxWindow* control : controls_) controlIds_.push_back(control ? control->GetId() : -1);
        }
    }
    // Comes last, so that the Init section and its commands find the controls made and the
    // handlers bound.
    if (PageScript* script = getPageScript()) {
        script->runWindowInit(pageName_);
        runPending();
    }
}

// Deletes the controls while the page is still whole, and drops each id from the registry before
// its control goes. The pointer is compared with the registry's and followed only if they match.
ChildWindow::~ChildWindow() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (!controls_[i]) continue;
        // A control destroyed by another way has dropped out of the registry already.
        const bool alive = WindowRegistry::GetWindowById(controlIds_[i]) == controls_[i];
        WindowRegistry::Unregister(controlIds_[i]);
        if (alive) delete controls_[i];
    }
    WindowRegistry::Unregister(GetId());
}

void ChildWindow::runPending() {
    if (PageScript* script = getPageScript()) script->runPending(this);
}

// The sections run on each call with true, even if the page is already visible; hiding runs none.
// Load comes first, so EnableControls can judge the state it set up.
bool ChildWindow::Show(bool show) {
    if (show) {
        if (PageScript* script = getPageScript()) {
            script->runWindowLoad(pageName_);
            script->runEnableControls(pageName_);
            script->runPending(this);
        }
    }
    return wxScrolledWindow::Show(show);
}

// A page takes the focus only on behalf of a direct child that would; an empty page, or one with
// nothing but passive children, refuses it.
bool ChildWindow::AcceptsFocus() const {
    for (const wxWindow* child : GetChildren()) {
        if (child->AcceptsFocus()) return IsShown() && IsEnabled();
    }
    return false;
}

bool ChildWindow::RunCloseSection() {
    PageScript* script = getPageScript();
    if (!script || !script->runWindowClose(pageName_)) return false;
    script->runPending(this);
    return true;
}

// The control's section and its commands are finished before EnableControls runs, so that it sees
// their results. Whether the page is shown is asked only then, as those commands may have hidden
// it.
void ChildWindow::RunControlEvent(int id, const CStdString& event) {
    PageScript* script = getPageScript();
    if (!script) return;
    script->runControlEvent(pageName_, WindowRegistry::GetName(id), event);
    script->runPending(this);
    if (IsShown()) {
        script->runEnableControls(pageName_);
        script->runPending(this);
    }
}

void ChildWindow::OnFocus(wxFocusEvent& event) {
    // Lets the toolkit's own focus handling go on as well.
    event.Skip();
    const wxWindow* focused = WindowRegistry::GetWindowById(event.GetId());
    showDefaultLookFor(focused);
    if (focused == lastFocused()) return;
    // Noted before the section runs, so a further focus event for the same control raised
    // meanwhile doesn't run it again. Focus coming back to the control that had it last runs
    // nothing either.
    lastFocused() = focused;
    RunControlEvent(event.GetId(), kEventOnFocus);
}

void ChildWindow::OnButtonClick(wxCommandEvent& event) { RunControlEvent(event.GetId(), kEventButtonClick); }

void ChildWindow::OnListboxChange(wxCommandEvent& event) {
    // A control of another kind leaves the stored value alone, but its section still runs.
    if (const auto* list = dynamic_cast<const wxListCtrl*>(WindowRegistry::GetWindowById(event.GetId())))
        WindowRegistry::SetValue(event.GetId(), selectedRows(*list));
    RunControlEvent(event.GetId(), kEventListboxChange);
}

void ChildWindow::OnComboboxChange(wxCommandEvent& event) {
    if (const auto* combo = dynamic_cast<const wxComboBox*>(WindowRegistry::GetWindowById(event.GetId())))
        WindowRegistry::SetValue(event.GetId(), CStdString(combo->GetStringSelection().ToStdString()));
    RunControlEvent(event.GetId(), kEventComboboxChange);
}

// Combo boxes send text events too; they fail the edit box test, so nothing is stored for them
// here, though the section runs.
void ChildWindow::OnEditChange(wxCommandEvent& event) {
    const wxWindow* box = WindowRegistry::GetWindowById(event.GetId());
    if (isEditBox(box)) {
        const CStdString text = editBoxText(box);
        WindowRegistry::SetValue(event.GetId(), editBoxIsIpAddress(box) ? normalizeIpAddress(text) : text);
    }
    RunControlEvent(event.GetId(), kEventEditChange);
}

void ChildWindow::OnIPChange(wxCommandEvent& event) {
    wxWindow* box = WindowRegistry::GetWindowById(event.GetId());
    // Unlike OnEditChange, this stores an empty value when the control is of another kind.
    WindowRegistry::SetValue(event.GetId(),
                             isIPAddressBox(box) ? normalizeIpAddress(ipAddressBoxText(box)) : CStdString());
    RunControlEvent(event.GetId(), kEventIPChange);
}

// Runs two sections around one change of value. With "A" stored and "B" selected, the changing
// section still reads "A"; then "B" is stored and the change section reads it. Selecting the
// stored path again, in whatever case, runs neither.
void ChildWindow::OnTreeChange(wxCommandEvent& event) {
    // Only the program's check-box tree carries item paths; other trees run nothing.
    const auto* tree = dynamic_cast<const Tree*>(WindowRegistry::GetWindowById(event.GetId()));
    if (!tree) return;
    const TreeData* data = tree->GetTreeData(tree->GetFocusedItem());
    if (!data) return;
    const CStdString path = data->GetPath();  // the sections may delete the item
    const CStdString stored = WindowRegistry::GetValue(event.GetId());
    if (path.EqualsNoCase(stored)) return;
    // A first selection shows its section the new path already.
    if (stored.empty()) WindowRegistry::SetValue(event.GetId(), path);
    RunControlEvent(event.GetId(), kEventTreeChanging);
    // Written again whatever the first section did to the value, from the copy taken above.
    WindowRegistry::SetValue(event.GetId(), path);
    RunControlEvent(event.GetId(), kEventTreeChange);
}

void ChildWindow::OnMenuClick(wxCommandEvent& event) {
    // Only the program's drop-down menu raises a section here.
    if (isDropdownMenu(WindowRegistry::GetWindowById(event.GetId()))) RunControlEvent(event.GetId(), kEventMenuClick);
}

void ChildWindow::OnTreeChecked(wxCommandEvent& event) {
    if (dynamic_cast<const Tree*>(WindowRegistry::GetWindowById(event.GetId())))
        RunControlEvent(event.GetId(), kEventTreeChecked);
}

void ChildWindow::OnDataFinished(wxCommandEvent& event) {
    // An event whose id no longer has a registered control runs nothing.
    if (WindowRegistry::GetWindowById(event.GetId())) RunControlEvent(event.GetId(), kEventDataFinished);
}

void ChildWindow::OnLinkClicked(wxCommandEvent& event) {
    if (WindowRegistry::GetWindowById(event.GetId())) RunControlEvent(event.GetId(), kEventLinkClicked);
}

void ChildWindow::OnImageListChange(wxCommandEvent& event) {
    // Only the program's image list box raises a section here; its value is the language
    // code of the selected row.
    const wxWindow* list = WindowRegistry::GetWindowById(event.GetId());
    if (!isBitmapListBox(list)) return;
    WindowRegistry::SetValue(event.GetId(), bitmapListSelection(list));
    RunControlEvent(event.GetId(), kEventImageListChange);
}

void ChildWindow::OnPaint(wxPaintEvent& event) {
    if (!backgroundImage_ || !backgroundImage_->IsOk()) {
        event.Skip();
        return;
    }
    wxPaintDC dc(this);
    // Shifts the drawing by the scroll position, so that the picture moves with the controls.
    DoPrepareDC(dc);
    if (isRightToLeftInterface()) {
        // Mirrored once and kept; backgroundImage_ is set only in the constructor, so the copy
        // stays valid.
        if (!mirroredImage_.IsOk()) mirroredImage_ = wxBitmap(backgroundImage_->ConvertToImage().Mirror(true));
        dc.DrawBitmap(mirroredImage_, BackgroundImagePosition(), false);
        return;
    }
    dc.DrawBitmap(*backgroundImage_, BackgroundImagePosition(), false);
}

wxPoint ChildWindow::BackgroundImagePosition() const {
    // The page's controls stand mirrored in a right-to-left interface; its picture goes with
    // them, mirrored too, or the texts would stand on it.
    if (!backgroundImage_ || !backgroundImage_->IsOk() || !isRightToLeftInterface()) return wxPoint(0, 0);
    // Lines up the right edges: a page 800 wide with a picture 600 wide gives x = 200. A picture
    // wider than the page gets a negative x and loses its left part.
    return wxPoint(GetVirtualSize().GetWidth() - backgroundImage_->GetWidth(), 0);
}

void ChildWindow::OnRadioSelect(wxCommandEvent& event) {
    // Selecting one button clears another, so the values of the whole group are refreshed before
    // the section runs.
    for (int id : radioGroupIds(event.GetId()))
        WindowRegistry::SetValue(id, choiceIsChecked(WindowRegistry::GetWindowById(id)) ? "true" : "false");
    RunControlEvent(event.GetId(), kEventRadioSelect);
}

void ChildWindow::OnCheckboxCheck(wxCommandEvent& event) {
    const wxWindow* box = WindowRegistry::GetWindowById(event.GetId());
    // Stored as the words "true" and "false", the same form the radio buttons use.
    if (isCheckBox(box)) WindowRegistry::SetValue(event.GetId(), choiceIsChecked(box) ? "true" : "false");
    RunControlEvent(event.GetId(), kEventCheckboxCheck);
}
