#pragma once
// The small dialog in which a browse button lets the user pick one name of a list (a computer
// of the network, a printer), in the order given. A double click picks as OK does.

#include <vector>

#include <wx/dialog.h>
#include <wx/listbox.h>

#include "foundation/CStdStr.h"

class NameChooser : public wxDialog {
public:
    NameChooser(wxWindow* parent, const CStdString& title, const std::vector<CStdString>& names);

    // The names offered, as listed.
    wxListBox* GetList() const { return list_; }
    // The name picked; empty when none is.
    CStdString GetChosen() const;

private:
    wxListBox* list_ = nullptr;
};
