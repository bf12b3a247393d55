#pragma once
// The one message box of the program: the toolkit's message dialog, shown right to left
// for right-to-left interface languages. Its style is reduced to what a system message box
// shows (one button set, one icon), and its answer to OK, Yes, No or Cancel.
//
// A box can be handed to a presenter instead of the screen: tests record each box and give
// the answer, and a machine set to keep message boxes in its journal answers them there.
// Without the toolkit (a run that shows no window) a box goes to the debug log and stderr
// and is answered with its default button.

#include <functional>

#include <wx/msgdlg.h>

class wxDC;

#include "foundation/CStdStr.h"

// The styles the program's own parts pass.
constexpr long kStyleYesNoDefaultNo = wxYES_NO | wxNO_DEFAULT;              // 0x8A: exit confirmations
constexpr long kStyleErrorOk = wxICON_EXCLAMATION | wxCENTRE;               // 0x101: start-up errors
constexpr long kStyleInformationOk = wxICON_INFORMATION | wxOK;             // 0x804: the template error
constexpr long kStyleStopOk = wxICON_HAND | wxOK;                           // 0x204: rejected answers file

// One box as the system would be asked to show it.
struct MessageBoxRequest {
    wxString caption;
    wxString text;
    long style = 0;           // as the caller gave it
    long flags = 0;           // what is shown: one button set, its default, one icon, stay on top
    bool rightToLeft = false;  // right-to-left reading and right-aligned text
    bool hasOwner = false;     // owned by a window; else modal for the whole program
    // The buttons' texts in the interface language (its keys MessageBoxYes, MessageBoxNo,
    // MessageBoxOK and MessageBoxCancel); the toolkit's own where the language has none.
    wxString yesLabel, noLabel, okLabel, cancelLabel;
};

// The text in lines no wider than the width in the DC's font, as a message box shows it: broken
// at blanks, a word wider than a line after its last "\" or "/" that fits (a path between its
// folders), else after its last character that fits; the text's own line breaks and
// every word kept.
wxString wrapMessageText(const wxString& text, const wxDC& dc, int width);

// Shows (or records) a box and gives the id of the button pressed.
using MessageBoxPresenter = std::function<int(const MessageBoxRequest&)>;

// The toolkit's dialog is made only when a box is shown with the toolkit running: a run
// without it (no window, no display) can neither make nor destroy one.
class MessageDialog {
public:
    // The position is accepted and has no effect, as on the system's box.
    MessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                  const wxPoint& position = wxDefaultPosition);
    virtual ~MessageDialog();
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    // wxID_OK, wxID_YES, wxID_NO, or wxID_CANCEL for Cancel and any other answer.
    virtual int ShowModal();

    // The system flags for a style: OK (with Cancel), else Yes/No (with Cancel, No as
    // default), else OK; the first icon of exclamation, hand, information, question; stay on top.
    static long systemFlags(long style);

    // Replaces the screen for every box of the process (an empty presenter restores it).
    static void setPresenter(MessageBoxPresenter presenter);
    // A machine whose setting message_boxes is "journal" keeps each box in its journal
    // (kind "message_box": style, caption and text separated by tabs) and answers it with its
    // setting message_box_answer ("ok", "yes", "no", "cancel"; by default the default button).
    static void useMachineSettings();

private:
    wxWindow* parent_;
    wxString message_;
    wxString caption_;
    // The style as given: the toolkit's dialog refuses combinations callers may pass (OK with
    // Yes/No, Yes or No alone), so it only ever sees the reduced flags.
    long style_;
};
