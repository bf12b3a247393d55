#include "gui/StandardText.h"

wxIMPLEMENT_ABSTRACT_CLASS(StandardText, wxTextCtrl);

StandardText::StandardText(wxWindow* parent, wxWindowID id, const CStdStr<char>& text, const wxPoint& position,
                           const wxSize& size, long style)
    : wxTextCtrl(parent, id, text.ToWxString(), position, size, style, wxDefaultValidator, "text") {}
