#include "gui/ComboBox.h"

#include "gui/BoxData.h"
#include "gui/WindowRegistry.h"

ComboBox::ComboBox(wxWindow* parent, wxWindowID id, ControlData* description, const wxPoint& position,
                   const wxSize& size, long style, const wxValidator& validator)
    : wxComboBox(parent, id, wxEmptyString, position, size, 0, nullptr, style, validator, "ComboBox") {
    setData(description);
    ReloadData();
}

ComboBox::~ComboBox() {
    // The entries point into the kept texts: they go first.
    Clear();
}

void ComboBox::setData(ControlData* description) { data_ = dynamic_cast<BoxData*>(description); }

int ComboBox::ReloadData() {
    Clear();
    if (!data_) return 0;
    itemTexts_.clear();
    data_->Fill();
    const std::vector<CStdStr<char>> items = data_->GetItems();
    for (const CStdStr<char>& item : items) {
        const std::size_t bar = item.find('|');
        const CStdStr<char> shown(bar == CStdStr<char>::npos ? item : CStdStr<char>(item.substr(0, bar)));
        itemTexts_.push_back(std::make_unique<CStdStr<char>>(item));
        const int entry = Append(shown.ToWxString());
        SetClientData(static_cast<unsigned int>(entry), itemTexts_.back().get());
    }
    if (GetCount() > 0) {
        SetSelection(0);
        WindowRegistry::SetValue(GetId(), CStdStr<char>(GetString(0).ToStdString()));
    }
    return 0;
}

CStdStr<char> ComboBox::GetItemText(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(GetCount())) return CStdStr<char>();
    const auto* text = static_cast<const CStdStr<char>*>(GetClientData(static_cast<unsigned int>(entry)));
    return text ? *text : CStdStr<char>();
}
