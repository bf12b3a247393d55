#pragma once
// The IP address box: four small decimal fields with dots between them, for an IPv4 address
// or, in subnet mode, a subnet mask. The fields, dots and spacers are siblings of the box
// that lie over it (children of its parent), at fixed offsets from its place. Each field
// keeps to its range (1 to 223 for an address's first field, else 0 to 255), the focus and
// the caret move from field to field as the user types, and each change of a field by a key
// tells the page window with the event "IPChange" (8000), queued after the key.

#include <array>

#include <wx/control.h>
#include <wx/textctrl.h>

#include "foundation/CStdStr.h"

class IpEventHandler;
class wxGenericStaticText;

class IPAddressBox : public wxControl {
public:
    // The box's size; its parts' window ids.
    static constexpr int kWidth = 144;
    static constexpr int kHeight = 20;
    static constexpr int kFirstFieldId = 2004;
    static constexpr int kFirstSeparatorId = 2001;
    static constexpr int kLeftSpacerId = 2008;
    static constexpr int kRightSpacerId = 2009;

    // The factory passes an empty value: a new box shows four empty fields.
    IPAddressBox(wxWindow* parent, wxWindowID id, const wxPoint& position, const CStdString& value, bool subnet);
    ~IPAddressBox() override;

    // Shows "a.b.c.d": missing parts show "0", parts beyond the fourth are left out; "Blank_IP",
    // "empty" and the empty text empty every field. Each changed field is checked as if typed.
    void SetValue(const CStdString& text);
    // The four field texts joined by "." as they stand ("..." when all are empty).
    CStdString GetValue();
    // Read-only fields on grey when disabled (they keep the focus); false when the state
    // does not change.
    bool Enable(bool enable = true) override;
    bool IsBoxEnabled() const { return enabled_; }
    virtual void FocusFirstField();
    // Queues the event "IPChange" with the box's id on the parent.
    void PostIPChange();

    bool IsSubnet() const { return subnet_; }
    // Field 1 to 4; null for any other number.
    wxTextCtrl* Field(int number) const;
    // The three dots and the two spacers, then the four fields: what lies over the box.
    std::array<wxWindow*, 9> Parts() const;

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    bool subnet_ = false;
    std::array<wxTextCtrl*, 4> fields_{};
    std::array<wxGenericStaticText*, 3> separators_{};
    wxGenericStaticText* leftSpacer_ = nullptr;
    wxGenericStaticText* rightSpacer_ = nullptr;
    std::array<IpEventHandler*, 4> handlers_{};
    CStdString value_;
    bool enabled_ = true;

    friend class IpEventHandler;
    wxDECLARE_ABSTRACT_CLASS(IPAddressBox);
};

// The keys and text changes of one field of a box.
class IpEventHandler : public wxEvtHandler {
public:
    explicit IpEventHandler(IPAddressBox* box);

    // Whether the text's leading digits (none count as 0) are within the range; outside it
    // the user is told so when the language's "InvalidIP" text holds "%u".
    static bool CheckRange(const CStdString& text, unsigned minimum, unsigned maximum);

private:
    void OnChar(wxKeyEvent& event);
    void OnTextUpdated(wxCommandEvent& event);
    // The field (1 to 4) the event came from; 0 for none.
    int FieldOf(const wxEvent& event) const;

    IPAddressBox* box_;
};

// The field (1 to 4, or 0 between and beside them) of a press at x on the box when the field
// is wanted, else the press's offset into that field; a right-to-left interface counts x
// from the box's right edge.
int ipFieldAt(int x, bool fieldWanted);
// The caret position for a press at that offset into a field holding n characters.
int ipCaretPosition(int n, int offset);
// The language's "InvalidIP" text with its placeholders filled in order: the text entered,
// the minimum and the maximum. Each "%s", "%u" or "%d" takes the next value ("%%" is one "%");
// the text is never used as a format.
CStdString invalidIpMessage(const CStdString& pattern, const CStdString& entered, unsigned minimum,
                               unsigned maximum);
