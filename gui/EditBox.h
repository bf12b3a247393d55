#pragma once
// The edit control of the EditBox element: an ordinary edit box, one that takes digits
// only, or a masked one whose fixed template shows the literals and blank input positions
// (EditMask); the mask "IPADDRESS" keeps four right-aligned octets of at most 255.
//
// The program reads and writes it through SetText and GetText, not the toolkit's value. A
// disabled box keeps its native control enabled, so it still shows and scrolls its text,
// but it takes no input and shows grey on grey.

#include <wx/textctrl.h>

#include "foundation/CStdStr.h"
#include "gui/EditMask.h"

// The key as the program's text fields read it: the character typed, else the toolkit's key
// code, with the keypad's arrows, home, end and delete taken as the others.
int typedKey(const wxKeyEvent& event);

class EditBox : public wxTextCtrl {
public:
    // The style is the template's: its bit 0x1 (digits only) is the box's own and never
    // reaches the toolkit. A maximum length of 0 allows 255 characters.
    EditBox(wxWindow* parent, wxWindowID id, const CStdString& text, const wxPoint& position, const wxSize& size,
            long style, const CStdString& mask, int maxLength);

    // Shows a text: the blank IP template for it or for "Blank_IP", an IP address padded to
    // three digits per octet in IP-address mode. The caret goes to the end of an editable
    // box, to the start of a read-only one.
    virtual void SetText(const CStdString& text);
    // The shown text; in IP-address mode the four numbers unpadded when four can be read.
    virtual CStdString GetText() const;

    // False when the state does not change.
    bool Enable(bool enable = true) override;
    bool IsBoxEnabled() const { return enabled_; }

    bool IsIpAddress() const { return mask_.isIpAddress(); }
    bool IsDigitsOnly() const { return digitsOnly_; }
    const CStdString& GetMask() const { return mask_.mask(); }

    // The template's own bit that makes a box take digits only.
    static constexpr long kDigitsOnly = 0x1;

private:
    void OnChar(wxKeyEvent& event);

    EditMask mask_;
    bool digitsOnly_ = false;
    bool enabled_ = true;
    long style_;

    wxDECLARE_ABSTRACT_CLASS(EditBox);
};
