/*
 * Shows the given names in a resizable single-choice list; the caller runs the dialog modally and
 * then asks for the name.
 */
#include "gui/NameChooser.h"

#include <wx/sizer.h>

#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"
#include "gui/WxText.h"

NameChooser::NameChooser(wxWindow* parent, const CStdString& title, const std::vector<CStdString>& names)
    : wxDialog(parent, wxID_ANY, title.ToWxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    // Set before the list and buttons are made, so they are created under a parent that already
    // has its direction.
    if (IsRightToLeftLanguage(NlsFile::GetLanguage())) SetLayoutDirection(wxLayout_RightToLeft);
    list_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(260, 200), 0, nullptr, wxLB_SINGLE);
    for (const CStdString& name : names) list_->Append(name.ToWxString());
    list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND | wxALL, 8);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(sizer);
    CentreOnParent();
}

CStdString NameChooser::GetChosen() const {
    // The selection outlives Cancel, so check for wxID_OK before using this name.
    const int chosen = list_->GetSelection();
    if (chosen == wxNOT_FOUND) return "";
    return FromWxString(list_->GetString(static_cast<unsigned>(chosen)));
}
