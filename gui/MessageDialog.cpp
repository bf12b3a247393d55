#include "gui/MessageDialog.h"

#include <mutex>

#include <wx/app.h>
#include <wx/generic/msgdlgg.h>
#include <wx/thread.h>

#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"
#include "platform/Machine.h"

namespace {

struct PresenterState {
    std::mutex lock;
    MessageBoxPresenter presenter;
};

PresenterState& presenterState() {
    static PresenterState state;
    return state;
}

MessageBoxPresenter currentPresenter() {
    PresenterState& state = presenterState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.presenter;
}

int answerFromText(const std::string& text, long flags) {
    const CStdStr<char> answer(text);
    if (answer.EqualsNoCase("ok")) return wxID_OK;
    if (answer.EqualsNoCase("yes")) return wxID_YES;
    if (answer.EqualsNoCase("no")) return wxID_NO;
    if (answer.EqualsNoCase("cancel")) return wxID_CANCEL;
    // The default button.
    if (flags & wxOK) return wxID_OK;
    return (flags & wxNO_DEFAULT) ? wxID_NO : wxID_YES;
}

int journalBox(const MessageBoxRequest& request) {
    plat::Machine* machine = plat::Machine::current();
    if (!machine) return wxID_CANCEL;
    CStdStr<char> entry;
    entry.Format("0x%lX\t", request.style);
    entry += request.caption.utf8_string();
    entry += '\t';
    entry += request.text.utf8_string();
    machine->journal("message_box", entry);
    return answerFromText(machine->setting("message_box_answer"), request.flags);
}

}  // namespace

MessageDialog::MessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                             const wxPoint& position)
    : wxMessageDialog(parent, message, caption, systemFlags(style), position), style_(style) {}

MessageDialog::~MessageDialog() = default;

long MessageDialog::systemFlags(long style) {
    long flags = 0;
    if (style & wxOK) {
        flags = wxOK | (style & wxCANCEL);
    } else if (style & (wxYES | wxNO)) {
        flags = wxYES_NO | (style & wxCANCEL) | (style & wxNO_DEFAULT);
    } else {
        flags = wxOK;
    }
    if (style & wxICON_EXCLAMATION) {
        flags |= wxICON_EXCLAMATION;
    } else if (style & wxICON_HAND) {
        flags |= wxICON_HAND;
    } else if (style & wxICON_INFORMATION) {
        flags |= wxICON_INFORMATION;
    } else if (style & wxICON_QUESTION) {
        flags |= wxICON_QUESTION;
    } else {
        flags |= wxICON_NONE;
    }
    if (style & wxSTAY_ON_TOP) flags |= wxSTAY_ON_TOP;
    return flags;
}

int MessageDialog::ShowModal() {
    MessageBoxRequest request;
    request.rightToLeft = IsRightToLeftLanguage(NlsFile::GetLanguage());
    // During start-up nothing runs the event loop yet; let what is pending happen first, so
    // boxes shown one after the other each get drawn.
    if (wxIsMainThread() && wxTheApp && !wxTheApp->GetTopWindow()) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
    request.caption = GetCaption();
    request.text = GetMessage();
    request.style = style_;
    request.flags = systemFlags(request.style);
    request.hasOwner = GetParent() != nullptr;

    int answer = wxID_CANCEL;
    if (MessageBoxPresenter presenter = currentPresenter()) {
        answer = presenter(request);
    } else if (request.rightToLeft) {
        // The native box takes no reading order; the toolkit's own box is mirrored.
        wxGenericMessageDialog box(GetParent(), request.text, request.caption, request.flags);
        box.SetLayoutDirection(wxLayout_RightToLeft);
        answer = box.ShowModal();
    } else {
        answer = wxMessageDialog::ShowModal();
    }
    switch (answer) {
        case wxID_OK:
        case wxID_YES:
        case wxID_NO:
            return answer;
        default:
            return wxID_CANCEL;
    }
}

void MessageDialog::setPresenter(MessageBoxPresenter presenter) {
    PresenterState& state = presenterState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.presenter = std::move(presenter);
}

void MessageDialog::useMachineSettings() {
    plat::Machine* machine = plat::Machine::current();
    if (machine && CStdStr<char>(machine->setting("message_boxes")).EqualsNoCase("journal")) setPresenter(journalBox);
}
