#pragma once
// A pop-up menu filled from a BoxData whose items are "value|label" (an empty value is a
// separator). Its window is a disabled anchor; ShowMenu pops the menu up at the position the
// control was made at. Choosing an entry stores its value as the control's value and raises
// MenuClick (7040) on the page.

#include <map>
#include <memory>

#include <wx/menu.h>
#include <wx/window.h>

#include "foundation/CStdStr.h"
#include "gui/BoxDataWaitThread.h"

class BoxData;
class ControlData;

class DropdownMenu : public wxWindow {
public:
    static constexpr int kFirstEntryId = 400;

    DropdownMenu(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position,
                 const wxSize& size, long style);
    ~DropdownMenu() override;

    // build: (re)build the menu from the data, computing its items first when fetch is set.
    // Otherwise load the data: in the background for an asynchronous data object (the menu
    // is built when its DataFinished arrives), else at once.
    void LoadData(wxMenu* menu, bool build, bool fetch);
    void BuildMenu(wxMenu* menu);
    virtual void OnMenuItem(wxCommandEvent& event);
    // Pops the menu up; returns when it closes.
    virtual void ShowMenu();

    wxMenu* GetMenu() { return menu_.get(); }
    BoxData* GetData() const { return data_; }
    bool IsBuilt() const { return built_; }
    // The value stored under an entry id; empty for none.
    CStdString ValueOf(int entryId) const;
    // Waits for a running background fill and builds the menu at once.
    void WaitForFill();

private:
    void setData(ControlData* description);
    void OnDataFinished(wxCommandEvent& event);

    std::unique_ptr<wxMenu> menu_;
    wxPoint popupPoint_;
    BoxData* data_ = nullptr;
    BoxDataFill fill_;
    bool built_ = false;
    std::map<int, CStdString> values_;
};
