/*
 * Lets the user enter an IPv4 address or mask in four text controls that act as one. The box
 * creates the fields and labels as its siblings, fills the fields through SetValue and then pushes
 * one IpEventHandler onto each. From then on a key first passes OnChar, which lets it through,
 * drops it or moves the focus; the resulting text change reaches OnTextUpdated, which corrects a
 * number out of range or moves on after three characters. The box itself paints the frame and
 * turns presses on its own surface into a field and a caret position. Its destructor takes the
 * handlers off again, so the fields must still exist at that moment.
 */
#include "gui/IPAddressBox.h"

#include <wx/dcclient.h>
#include <wx/generic/stattextg.h>
#include <wx/settings.h>

#include <vector>

#include "foundation/NlsFile.h"
#include "foundation/StringTokenizer.h"
#include "gui/DisplayMetrics.h"
#include "gui/EditBox.h"
#include "gui/EditMask.h"
#include "gui/GuiEvents.h"
#include "gui/MessageDialog.h"
#include "gui/WindowLayout.h"
#include "gui/WxText.h"

wxIMPLEMENT_ABSTRACT_CLASS(IPAddressBox, wxControl);

namespace {

constexpr long kNoBorder = wxBORDER_NONE;
// Two pixels above the parts and, as 2 + 16 = 18 of the box's height of 20, two below: room for
// the two-line frame that OnPaint draws.
constexpr int kPartTop = 2;
constexpr int kPartHeight = 16;
constexpr int kFieldWidth = 25;
// The fields repeat every 35 pixels and each dot overlaps its neighbours by one: field 1 covers 8
// to 32, the first dot 32 to 43, field 2 starts at 43. The last field ends where the right spacer
// begins, at 138. Painting and press handling both depend on these places, so move them together.
constexpr int kFieldLeft[4] = {8, 43, 78, 113};
constexpr int kSeparatorLeft[3] = {32, 67, 102};
constexpr int kSeparatorWidth = 12;
constexpr unsigned kMaxFieldLength = 3;
constexpr int kFieldPointSize = 8;
const wxColour kEnabledBackground(255, 255, 255);
const wxColour kDisabledBackground(212, 208, 200);

// The first field of an address stops below the class D and E addresses; a mask's takes any octet.
unsigned fieldMinimum(int field, bool subnet) { return field == 1 && !subnet ? 1 : 0; }
// OnTextUpdated recognises the first field of an address by the value 223 returned here and picks
// its replacement text from that. If this limit changes, the comparison and the text there must
// change too.
unsigned fieldMaximum(int field, bool subnet) { return field == 1 && !subnet ? 223 : 255; }

// The dialog size of the interface font, which the box's small places were laid out for.
wxFont partFont() {
    wxFont small = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    small.SetPointSize(kFieldPointSize);
    return small;
}

// A field of the box: a text control with no frame or padding of the theme's, so three
// digits fit its small place.
class IpField : public wxTextCtrl {
public:
    IpField(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
        : wxTextCtrl(parent, id, "0", position, size, kNoBorder | wxTE_CENTRE) {
#ifdef __WXGTK3__
        GTKApplyCssStyle("* { padding: 0px; border-width: 0px; border-radius: 0px; min-height: 0px; "
                         "box-shadow: none; outline-style: none; }");
#endif
        SetFont(partFont());
    }
};

// With the whole text selected, the next digit typed replaces the field's old number instead of
// being added to it.
void focusAndSelectAll(wxTextCtrl* field) {
    field->SetFocus();
    field->SelectAll();
}

// A negative position stands for the end of the text, which is where the caret belongs when the
// user comes back from the field to the right.
void focusWithCaretAt(wxTextCtrl* field, long position) {
    field->SetFocus();
    field->SetInsertionPoint(position < 0 ? field->GetLastPosition() : position);
}

}  // namespace

// In a left-to-right interface a press at x = 50 lies in field 2, which covers 43 to 67, at offset
// 50 - 43 = 7. Right to left, x is first mirrored: 144 - 50 = 94 lies in field 3. The ranges do
// not overlap, so at most one field matches, and a press outside them leaves the field at 0.
int ipFieldAt(int x, bool fieldWanted) {
    const bool rightToLeft = isRightToLeftInterface();
    const int d = rightToLeft ? IPAddressBox::kWidth - x : x;
    int field = 0;
    int offset = 0;
    for (int i = 0; i < 4; ++i) {
        if (d >= kFieldLeft[i] && d < kFieldLeft[i] + kFieldWidth) {
            field = i + 1;
            offset = d - kFieldLeft[i];
        }
    }
    if (fieldWanted) return field;
    return rightToLeft ? offset - 2 : offset;
}

// The text is centred in the field, so the borders between digits depend on how many there are. At
// offset 7 a field of three digits gives caret position 1, while a field of two gives 0, because
// its first digit starts further right.
int ipCaretPosition(int n, int offset) {
    if (n == 3) {
        const int o = isRightToLeftInterface() ? offset - 2 : offset;
        return o <= 3 ? 0 : o <= 9 ? 1 : o <= 15 ? 2 : 3;
    }
    if (n == 2) return offset <= 9 ? 0 : offset <= 15 ? 1 : 2;
    return offset > 12 ? 1 : 0;
}

// The order of the values is fixed, so a translated text must name the entered text first, then
// the minimum, then the maximum. The pattern "%s: %u to %u" with 300, 1 and 223 gives "300: 1 to
// 223".
CStdString invalidIpMessage(const CStdString& pattern, const CStdString& entered, unsigned minimum,
                               unsigned maximum) {
    return fillPlaceholders(pattern, {entered, std::to_string(minimum), std::to_string(maximum)});
}

IPAddressBox::IPAddressBox(wxWindow* parent, wxWindowID id, const wxPoint& position, const CStdString& value,
                           bool subnet) {
    // If the window cannot be created, the part and handler pointers stay null. SetValue,
    // GetValue, FocusFirstField and the destructor test for that.
    if (!wxControl::Create(parent, id, position, wxSize(kWidth, kHeight), kNoBorder, wxDefaultValidator, ""))
        return;
    enabled_ = true;
    subnet_ = subnet;
    SetBackgroundColour(kEnabledBackground);
    // The parts are children of the parent, so their places are counted from the parent's corner:
    // with the box at (100, 50), field 2 goes to (143, 52).
    auto at = [&position](int x) { return position + wxPoint(x, kPartTop); };
    auto label = [&](int partId, const char* text, int x, int width) {
        return new wxGenericStaticText(parent, partId, text, at(x), wxSize(width, kPartHeight),
                                       kNoBorder | wxST_NO_AUTORESIZE);
    };
    for (int i = 0; i < 3; ++i)
        separators_[i] = label(kFirstSeparatorId + i, " . ", kSeparatorLeft[i], kSeparatorWidth);
    leftSpacer_ = label(kLeftSpacerId, "  ", 2, 6);
    rightSpacer_ = label(kRightSpacerId, "  ", 138, 4);
    for (wxGenericStaticText* text : {separators_[0], separators_[1], separators_[2], leftSpacer_, rightSpacer_}) {
        text->SetBackgroundColour(kEnabledBackground);
        text->SetFont(partFont());
    }
    for (int i = 0; i < 4; ++i) {
        // The ids run from 2004 to 2007, the range that the handlers bind for text changes.
        // Creation order is also the order in which Tab visits the fields.
        fields_[i] = new IpField(parent, kFirstFieldId + i, at(kFieldLeft[i]), wxSize(kFieldWidth, kPartHeight));
        fields_[i]->SetMaxLength(kMaxFieldLength);
    }
    // Runs before the handlers are pushed, so the initial text causes no range check, no message
    // and no change of focus.
    SetValue(value);
    for (int i = 0; i < 4; ++i) {
        handlers_[i] = new IpEventHandler(this);
        // A pushed handler sees the field's events before the field does, which is what lets
        // OnChar swallow a key by not skipping it.
        fields_[i]->PushEventHandler(handlers_[i]);
    }
    Bind(wxEVT_LEFT_DOWN, &IPAddressBox::OnMouseDown, this);
    Bind(wxEVT_RIGHT_DOWN, &IPAddressBox::OnMouseDown, this);
    Bind(wxEVT_PAINT, &IPAddressBox::OnPaint, this);
}

IPAddressBox::~IPAddressBox() {
    // The fields are made after the box and go after it; they must not keep a handler of a
    // box that is gone.
    for (int i = 0; i < 4; ++i) {
        if (!handlers_[i]) continue;
        // This takes the handler out of the field's chain wherever it stands but does not destroy
        // it, so the delete that follows is needed.
        fields_[i]->RemoveEventHandler(handlers_[i]);
        delete handlers_[i];
    }
}

wxTextCtrl* IPAddressBox::Field(int number) const {
    return number >= 1 && number <= 4 ? fields_[static_cast<std::size_t>(number - 1)] : nullptr;
}

std::array<wxWindow*, 9> IPAddressBox::Parts() const {
    return {separators_[0], separators_[1], separators_[2], leftSpacer_, rightSpacer_,
            fields_[0],     fields_[1],     fields_[2],     fields_[3]};
}

// "10.1" shows 10, 1, 0 and 0. Once the handlers are in place, a written text has the effects of a
// typed one: a number out of range brings up the message and is replaced, and three characters in
// one of the first three fields move the focus on. No "IPChange" is queued, since that comes from
// keys.
void IPAddressBox::SetValue(const CStdString& text) {
    if (!fields_[0]) return;
    std::vector<CStdString> shown(4, "0");
    if (text.empty() || isBlankIpName(text) || text.CompareNoCase("empty") == 0) {
        shown.assign(4, "");
    } else {
        std::vector<CStdString> parts;
        StringTokenizer(text, '.', 0).getAllTokens(parts);
        for (std::size_t i = 0; i < 4 && i < parts.size(); ++i) shown[i] = parts[i];
    }
    // The toolkit raises the field's change event for each text it writes, as for typing.
    for (std::size_t i = 0; i < 4; ++i) {
        const wxString wanted = shown[i].ToWxString();
        // An unchanged field is not written, so it raises no change event and is not checked
        // again.
        if (fields_[i]->GetValue() != wanted) fields_[i]->SetValue(wanted);
    }
}

// The texts are neither checked nor completed: fields holding 10, nothing, 0 and 1 give "10..0.1".
CStdString IPAddressBox::GetValue() {
    value_.clear();
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) value_ += '.';
        if (fields_[i]) value_ += FromWxString(fields_[i]->GetValue());
    }
    return value_;
}

// The base class is not called, so the toolkit's own IsEnabled does not follow this state; ask
// IsBoxEnabled instead. The fields merely become read-only, which is why OnMouseDown has to test
// the state itself.
bool IPAddressBox::Enable(bool enable) {
    if (enable == enabled_) return false;
    const wxColour& background = enable ? kEnabledBackground : kDisabledBackground;
    for (wxTextCtrl* field : fields_) field->SetEditable(enable);
    SetBackgroundColour(background);
    Refresh(true);
    for (wxWindow* part : Parts()) {
        part->SetBackgroundColour(background);
        part->Refresh(true);
    }
    enabled_ = enable;
    return true;
}

void IPAddressBox::FocusFirstField() {
    if (fields_[0]) fields_[0]->SetFocus();
}

void IPAddressBox::PostIPChange() { queueOnParent(this, kEvtIPChange); }

// Reached by presses on the strips of the box that its parts leave uncovered. A press at x = 50 on
// a field 2 holding "168" gives offset 7 and puts the caret after the 1.
void IPAddressBox::OnMouseDown(wxMouseEvent& event) {
    if (!enabled_) return;
    const int field = ipFieldAt(event.GetX(), true);
    if (field == 0) return;
    const int offset = ipFieldAt(event.GetX(), false);
    wxTextCtrl* target = Field(field);
    const int length = static_cast<int>(target->GetValue().length());
    focusWithCaretAt(target, ipCaretPosition(length, offset));
}

void IPAddressBox::OnPaint(wxPaintEvent&) {
    // A sunken frame of two lines around the white face, as an edit box has.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int right = size.x - 1;
    const int bottom = size.y - 1;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, 0, size.x, size.y);
    // Draws two lines that meet at the middle point. DrawLine leaves out its end point, so the
    // last edges run to -1 and 0 to cover their final pixel.
    auto edge = [&dc](int colourIndex, int x1, int y1, int x2, int y2, int x3, int y3) {
        dc.SetPen(wxPen(getSystemColour(colourIndex)));
        dc.DrawLine(x1, y1, x2, y2);
        dc.DrawLine(x2, y2, x3, y3);
    };
    edge(kColourButtonShadow, 0, bottom, 0, 0, right, 0);
    edge(kColour3dDarkShadow, 1, bottom - 1, 1, 1, right - 1, 1);
    // Drawn after the shadow edges, so the light colour wins at the bottom left corner that both
    // pairs share and fills the top right pixel the shadow left out.
    edge(kColourButtonHighlight, 0, bottom, right, bottom, right, -1);
    edge(kColour3dLight, 1, bottom - 1, right - 1, bottom - 1, right - 1, 0);
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

IpEventHandler::IpEventHandler(IPAddressBox* box) : box_(box) {
    Bind(wxEVT_CHAR, &IpEventHandler::OnChar, this);
    Bind(wxEVT_TEXT, &IpEventHandler::OnTextUpdated, this, IPAddressBox::kFirstFieldId,
         IPAddressBox::kFirstFieldId + 3);
}

// Compares the control and not its id, because every box gives its fields the same ids. The result
// 0 makes Field return null, which both event methods test.
int IpEventHandler::FieldOf(const wxEvent& event) const {
    for (int k = 1; k <= 4; ++k) {
        if (event.GetEventObject() == box_->Field(k)) return k;
    }
    return 0;
}

bool IpEventHandler::CheckRange(const CStdString& text, unsigned minimum, unsigned maximum) {
    unsigned long long number = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + static_cast<unsigned>(text[i] - '0');
        // Stopping here also keeps a long run of digits from overflowing the number.
        if (number > maximum) break;  // already outside; no more digits are needed
    }
    if (number >= minimum && number <= maximum) return true;
    const CStdString pattern = NlsFile::GetString("InvalidIP");
    // Without "%u" in the language's text no message appears, but the caller still gets false and
    // corrects the field.
    if (pattern.find("%u") != std::string::npos) {
        MessageDialog box(nullptr, invalidIpMessage(pattern, text, minimum, maximum).ToWxString(),
                          NlsFile::GetString("SIMPLE_ERROR_TITLE").ToWxString(), kStyleErrorOk);
        // Blocks until the user answers, so the field keeps the rejected text while the message is
        // up.
        box.ShowModal();
    }
    return false;
}

void IpEventHandler::OnChar(wxKeyEvent& event) {
    const int k = FieldOf(event);
    wxTextCtrl* field = box_->Field(k);
    if (!field) {
        event.Skip();
        return;
    }
    const int key = typedKey(event);
    if (key >= '0' && key <= '9') {
        // The field inserts the digit after this handler returns. The event posted next is queued,
        // so whoever receives it reads the new text and not the old one.
        event.Skip();
        box_->PostIPChange();
        return;
    }
    switch (key) {
        case '.': {
            // A dot ends a field that holds more than its selection; it is never typed.
            long from = 0;
            long to = 0;
            field->GetSelection(&from, &to);
            // After "192" the focus has already moved to field 2 with its text selected, so a dot
            // typed out of habit finds everything selected and does not skip that field. An empty
            // field stays put as well, since 0 equals 0.
            if (k < 4 && to - from != static_cast<long>(field->GetValue().length()))
                focusAndSelectAll(box_->Field(k + 1));
            return;
        }
        case WXK_BACK:
            // In an empty field there is nothing to delete, so the caret goes back to the end of
            // the field before. The change event is posted in this case too.
            if (k > 1 && field->GetValue().empty()) focusWithCaretAt(box_->Field(k - 1), -1);
            event.Skip();
            box_->PostIPChange();
            return;
        case WXK_LEFT:
        case WXK_UP:
            // The arrows leave a field only from its edge: here from position 0 to the end of the
            // previous field, below from the end to the start of the next.
            if (k > 1 && field->GetInsertionPoint() == 0) focusWithCaretAt(box_->Field(k - 1), -1);
            event.Skip();
            return;
        case WXK_RIGHT:
        case WXK_DOWN:
            if (k < 4 && field->GetInsertionPoint() == field->GetLastPosition()) focusWithCaretAt(box_->Field(k + 1), 0);
            event.Skip();
            return;
        case WXK_DELETE:
            event.Skip();
            box_->PostIPChange();
            return;
        case WXK_TAB:
        case WXK_END:
        case WXK_HOME: event.Skip(); return;
        // Not skipping the event drops the key, so letters and other signs do not get into the
        // field.
        default: return;
    }
}

void IpEventHandler::OnTextUpdated(wxCommandEvent& event) {
    event.Skip();
    const int k = FieldOf(event);
    wxTextCtrl* field = box_->Field(k);
    if (!field) return;
    const CStdString text = FromWxString(field->GetValue());
    // An empty field is allowed; otherwise the user could not clear a number before typing
    // another.
    if (text.empty()) return;
    const bool subnet = box_->IsSubnet();
    if (!CheckRange(text, fieldMinimum(k, subnet), fieldMaximum(k, subnet))) {
        // ChangeValue raises no change event, so the correction does not call this method again.
        // Typing 300 into the first field of an address leaves "223", selected and ready to be
        // overwritten.
        field->ChangeValue(fieldMaximum(k, subnet) == 223 ? "223" : "255");
        focusAndSelectAll(field);
    } else if (text.size() == kMaxFieldLength && k < 4) {
        focusAndSelectAll(box_->Field(k + 1));
    }
}
