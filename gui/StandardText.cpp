#include "gui/StandardText.h"

wxIMPLEMENT_ABSTRACT_CLASS(StandardText, wxTextCtrl);

StandardText::StandardText(wxWindow* parent, wxWindowID id, const CStdString& text, const wxPoint& position,
                           const wxSize& size, long style)
    : wxTextCtrl(parent, id, text.ToWxString(), position, size, style, wxDefaultValidator, "text") {}

namespace {

// The right-to-left mark: the paragraph it begins reads right to left.
constexpr wxChar kRightToLeftMark = 0x200F;

}  // namespace

void StandardText::SetLayoutDirection(wxLayoutDirection direction) {
    const wxString text = GetValue();
    wxTextCtrl::SetLayoutDirection(direction);
    const bool rightToLeft = direction == wxLayout_RightToLeft;
    if (rightToLeft == rightToLeft_) return;
    rightToLeft_ = rightToLeft;
    ChangeValue(text);
}

void StandardText::DoSetValue(const wxString& value, int flags) {
    if (!rightToLeft_) {
        wxTextCtrl::DoSetValue(value, flags);
        return;
    }
    wxString marked(kRightToLeftMark, 1);
    for (const wxUniChar c : value) {
        marked += c;
        if (c == '\n') marked += kRightToLeftMark;
    }
    wxTextCtrl::DoSetValue(marked, flags);
}

wxString StandardText::GetValue() const {
    wxString text = wxTextCtrl::GetValue();
    if (rightToLeft_) text.Replace(wxString(kRightToLeftMark, 1), wxString());
    return text;
}
