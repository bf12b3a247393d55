#pragma once
// The small dialog in which the computer and printer browse buttons let the user pick a
// computer of the machine's network, in the order the network lists them.

#include <wx/dialog.h>
#include <wx/listbox.h>

#include "foundation/CStdStr.h"

class ComputerChooser : public wxDialog {
public:
    ComputerChooser(wxWindow* parent, const CStdStr<char>& title);

    // The computers offered, as listed.
    wxListBox* GetList() const { return list_; }
    // The name picked; empty when none is.
    CStdStr<char> GetChosen() const;

private:
    wxListBox* list_ = nullptr;
};
