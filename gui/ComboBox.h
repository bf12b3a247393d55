#pragma once
// The drop-down list of a page: shows the part before the first "|" of each item of its
// BoxData and keeps the whole item with its entry. The first entry as shown (sorted, with
// the factory's default style) is selected after every load and is the control's value.

#include <memory>
#include <vector>

#include <wx/combobox.h>

#include "foundation/CStdStr.h"

class BoxData;
class ControlData;

class ComboBox : public wxComboBox {
public:
    ComboBox(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position, const wxSize& size,
             long style, const wxValidator& validator = wxDefaultValidator);
    ~ComboBox() override;

    // Refills the entries from the data, computing its items on this thread; returns 0.
    int ReloadData();
    BoxData* GetData() const { return data_; }
    // The whole item of an entry (as shown, 0-based); empty for none.
    CStdString GetItemText(int entry) const;

private:
    void setData(ControlData* description);

    BoxData* data_ = nullptr;
    // The whole items, by the data's item index; each entry's client data points to one.
    std::vector<std::unique_ptr<CStdString>> itemTexts_;
};
