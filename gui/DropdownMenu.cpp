/*
 * Fills a menu from a data object and turns the chosen entry into the control's value and a click
 * event for its parent. The constructor starts the load; BuildMenu then runs either at once or,
 * after a background fill, from OnDataFinished or WaitForFill, whichever joins the worker first.
 * Each build refills values_, which maps entry ids to values and is what OnMenuItem reads when an
 * entry is chosen.
 */
#include "gui/DropdownMenu.h"

#include "gui/BoxData.h"
#include "gui/GuiEvents.h"
#include "gui/WindowRegistry.h"

DropdownMenu::DropdownMenu(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position,
                           const wxSize& size, long style)
    : wxWindow(parent, id, position, size, style, "Window"), menu_(std::make_unique<wxMenu>()),
      popupPoint_(position) {
    Disable();
    Bind(kEvtDataFinished, &DropdownMenu::OnDataFinished, this);
    setData(description);
    LoadData(menu_.get(), false, false);
}

DropdownMenu::~DropdownMenu() {
    // The worker queues its event on this window: it ends before the window does.
    fill_.Join(false);
}

void DropdownMenu::setData(ControlData* description) { data_ = dynamic_cast<BoxData*>(description); }

void DropdownMenu::LoadData(wxMenu* menu, bool build, bool fetch) {
    if (build) {
        if (data_ && fetch) data_->Fill();
        BuildMenu(menu);
        return;
    }
    if (!data_) return;
    // When Start refuses a background fill, control falls through to a fill on the spot, so the
    // menu is still built.
    if (data_->IsAsync() && fill_.Start(data_, this)) return;
    data_->Fill();
    BuildMenu(menu);
}

void DropdownMenu::BuildMenu(wxMenu* menu) {
    if (!menu) return;
    // A second build replaces the entries of the first.
    while (menu->GetMenuItemCount() > 0) menu->Destroy(menu->FindItemByPosition(0));
    // The ids in values_ are the only record of what was bound, so the handlers come off before
    // the map is cleared.
    for (const auto& entry : values_) Unbind(wxEVT_MENU, &DropdownMenu::OnMenuItem, this, entry.first);
    values_.clear();
    int id = kFirstEntryId;
    const std::vector<CStdString> items = data_ ? data_->GetItems() : std::vector<CStdString>();
    for (const CStdString& item : items) {
        const std::vector<CStdString> pieces = splitItemFields(item);
        const CStdString value = pieces.empty() ? CStdString() : pieces[0];
        const CStdString label = pieces.size() > 1 ? pieces[1] : CStdString();
        if (value.empty()) {
            // A separator takes no id: values A, empty and B give entry 400, a line and entry 401.
            menu->AppendSeparator();
            continue;
        }
        // The toolkit takes no empty label: an entry without one shows blank.
        menu->Append(id, label.empty() ? wxString(" ") : label.ToWxString(), wxEmptyString, wxITEM_NORMAL);
        values_[id] = value;
        Bind(wxEVT_MENU, &DropdownMenu::OnMenuItem, this, id);
        ++id;
    }
    built_ = true;
}

void DropdownMenu::ShowMenu() { PopupMenu(menu_.get(), popupPoint_); }

CStdString DropdownMenu::ValueOf(int entryId) const {
    const auto found = values_.find(entryId);
    return found == values_.end() ? CStdString() : found->second;
}

void DropdownMenu::OnMenuItem(wxCommandEvent& event) {
    // The value is stored before the event is queued, so the page finds the new choice when it
    // handles the click.
    WindowRegistry::SetValue(GetId(), ValueOf(event.GetId()));
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->QueueEvent(new wxCommandEvent(kEvtMenuClick, GetId()));
}

void DropdownMenu::WaitForFill() {
    if (!fill_.Exists()) return;
    fill_.Join();
    LoadData(menu_.get(), true, false);
}

void DropdownMenu::OnDataFinished(wxCommandEvent& event) {
    if (!fill_.IsCurrent(event.GetInt())) return;
    fill_.Join();
    LoadData(menu_.get(), true, false);
}
