/*
 * Fills a drop-down list from its BoxData and keeps the whole item text behind each shortened
 * entry. The constructor stores the data and then loads it, so a description of another kind
 * simply gives an empty list.
 */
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
    // The entries go before the texts that their client data points to.
    Clear();
    if (!data_) return 0;
    itemTexts_.clear();
    data_->Fill();
    const std::vector<CStdString> items = data_->GetItems();
    for (const CStdString& item : items) {
        // An item "Berlin|10" is shown as "Berlin", while GetItemText gives back "Berlin|10";
        // without a bar the whole item is shown.
        const std::size_t bar = item.find('|');
        const CStdString shown(bar == CStdString::npos ? item : CStdString(item.substr(0, bar)));
        itemTexts_.push_back(std::make_unique<CStdString>(item));
        const int entry = Append(shown.ToWxString());
        // A sorted list may insert anywhere, so the text is tied to the index Append returned, not
        // to the loop's position.
        SetClientData(static_cast<unsigned int>(entry), itemTexts_.back().get());
    }
    if (GetCount() > 0) {
        SetSelection(0);
        WindowRegistry::SetValue(GetId(), CStdString(GetString(0).ToStdString()));
    }
    return 0;
}

CStdString ComboBox::GetItemText(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(GetCount())) return CStdString();
    const auto* text = static_cast<const CStdString*>(GetClientData(static_cast<unsigned int>(entry)));
    return text ? *text : CStdString();
}
