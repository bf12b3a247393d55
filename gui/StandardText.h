#pragma once
// A plain read-only multi-line text: the StaticText element in Chinese, Japanese, Korean and
// right-to-left languages, where the HTML window's layout falls short, unless the element
// asks for HTML. Like the HTML text it never takes the keyboard focus.

#include <wx/textctrl.h>

#include "foundation/CStdStr.h"

class StandardText : public wxTextCtrl {
public:
    // The style is the toolkit's.
    StandardText(wxWindow* parent, wxWindowID id, const CStdStr<char>& text, const wxPoint& position,
                 const wxSize& size, long style);

    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    wxDECLARE_ABSTRACT_CLASS(StandardText);
};
