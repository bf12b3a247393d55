#include "gui/MessageDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/font.h>
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/stockitem.h>
#include <wx/thread.h>

#include "foundation/DebugLog.h"
#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"
#include "foundation/StringTokenizer.h"
#include "gui/AccessKeys.h"
#include "gui/DisplayMetrics.h"
#include "gui/HeldKeys.h"
#include "gui/Toolkit.h"
#include "platform/CodePage.h"
#include "platform/System.h"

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
    const CStdString answer(text);
    if (answer.EqualsNoCase("ok")) return wxID_OK;
    if (answer.EqualsNoCase("yes")) return wxID_YES;
    if (answer.EqualsNoCase("no")) return wxID_NO;
    if (answer.EqualsNoCase("cancel")) return wxID_CANCEL;
    // The default button.
    if (flags & wxOK) return wxID_OK;
    return (flags & wxNO_DEFAULT) ? wxID_NO : wxID_YES;
}

// The program's own bytes again (the interface language's code page, as ToWxString made them).
std::string programText(const wxString& text) {
    std::u16string units;
    for (const wchar_t c : text.ToStdWstring()) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code < 0x10000) {
            units += static_cast<char16_t>(code);
        } else {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    const int codePage = std::atoi(GetLanguageInfo(NlsFile::GetLanguage(), kLangInfoCodePage).c_str());
    return plat::utf16ToAnsi(units, codePage > 0 ? static_cast<std::uint32_t>(codePage) : 0);
}

// Without the toolkit no box can be shown: the debug log and stderr get its text, and the
// default button is the answer.
int boxWithoutWindow(const MessageBoxRequest& request) {
    DebugLog& log = getDebugLog();
    log << "MessageDialog::ShowModal: no window can show this message box: " << programText(request.caption)
        << std::endl;
    CStdString line;
    StringTokenizer lines(programText(request.text), '\n', 0);
    while (lines.nextToken(line)) log << "\t" << line << std::endl;
    const std::string caption = request.caption.utf8_string();
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", request.text.utf8_string().c_str());
    return answerFromText("", request.flags);
}

int journalBox(const MessageBoxRequest& request) {
    std::string answer;
    if (!plat::journalMessageBox(static_cast<std::uint64_t>(request.style), request.caption.utf8_string(),
                                 request.text.utf8_string(), answer))
        return wxID_CANCEL;
    return answerFromText(answer, request.flags);
}

// The buttons' texts with their access keys: a text that marks one keeps it (a blank or a
// sign marked gives none: the space bar and Enter stay the focused button's); any other gets
// "&" before its first letter or digit that no other button of the box has (none when every
// one is taken). The keys in `keys`, folded, in the order of the texts; 0 for none.
std::vector<wxString> withAccessKeys(const std::vector<wxString>& texts, std::vector<wxUniChar>& keys) {
    std::vector<wxString> labels = texts;
    keys.assign(texts.size(), 0);
    std::vector<bool> marked(texts.size(), false);
    for (std::size_t b = 0; b < texts.size(); ++b) {
        const wxUniChar key = markedAccessKey(texts[b]);
        marked[b] = key != 0;
        if (marked[b] && canBeAccessKey(key)) keys[b] = foldedKey(key);
    }
    auto taken = [&](wxUniChar key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    for (std::size_t b = 0; b < texts.size(); ++b) {
        if (marked[b]) continue;
        const wxString& text = texts[b];
        for (std::size_t i = 0; i < text.length(); ++i) {
            if (text[i] == '&') {  // "&&": an ampersand
                ++i;
                continue;
            }
            if (!canBeAccessKey(text[i]) || taken(foldedKey(text[i]))) continue;
            keys[b] = foldedKey(text[i]);
            labels[b] = text.Left(i) + "&" + text.Mid(i);
            break;
        }
    }
    return labels;
}

// Whether the text, in the DC's font, is no wider than the width.
bool fitsWidth(const wxDC& dc, const wxString& text, int width) { return dc.GetTextExtent(text).x <= width; }

// Where a word too wide for a line of that width is broken: after its last "\" or "/" that
// leaves the part before no wider than the line (a path breaks between its folders), else
// after its last character that does; at least one character.
std::size_t breakInWord(const wxDC& dc, const wxString& word, int width) {
    std::size_t fitting = 1;  // the longest start that fits, found by halves
    for (std::size_t low = 1, high = word.length(); low <= high;) {
        const std::size_t middle = low + (high - low) / 2;
        if (fitsWidth(dc, word.Left(middle), width)) {
            fitting = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    for (std::size_t at = fitting; at > 1; --at) {
        const wxUniChar c = word[at - 1];
        if (c == '\\' || c == '/') return at;
    }
    return fitting;
}

}  // namespace

wxString wrapMessageText(const wxString& text, const wxDC& dc, int width) {
    wxString wrapped;
    const wxArrayString paragraphs = wxSplit(text, '\n', '\0');
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        if (p > 0) wrapped += '\n';
        wxString line;
        bool started = false;  // the line holds something, also a word that is empty (blanks)
        for (wxString word : wxSplit(paragraphs[p], ' ', '\0')) {
            if (started && fitsWidth(dc, line + ' ' + word, width)) {
                line += ' ' + word;
                continue;
            }
            if (started) wrapped += line + '\n';
            while (word.length() > 1 && !fitsWidth(dc, word, width)) {
                const std::size_t cut = breakInWord(dc, word, width);
                wrapped += word.Left(cut) + '\n';
                word = word.Mid(cut);
            }
            line = word;
            started = true;
        }
        wrapped += line;
    }
    return wrapped;
}

namespace {

// The box the program shows: the toolkit's own message box, which the program can finish
// building. A right-to-left box is mirrored (its window has to exist for that, so it is done
// while the box is built); the title bar has room for the whole caption; and a Yes/No box
// without Cancel is answered Yes or No only, as the system's box is: Esc and the close box
// give no answer (the toolkit would take either for Yes or Cancel, and Cancel counts as Yes
// where only No is looked for).
class ProgramMessageBox : public wxGenericMessageDialog {
public:
    ProgramMessageBox(wxWindow* parent, const MessageBoxRequest& request)
        // Without an icon the flags name none: the toolkit takes "no icon" for a wrong one.
        : wxGenericMessageDialog(parent, request.text, request.caption, request.flags & ~wxICON_NONE),
          rightToLeft_(request.rightToLeft) {
        setButtonLabels(request);
        Bind(wxEVT_CHAR_HOOK, &ProgramMessageBox::OnCharHook, this);
        Bind(wxEVT_INIT_DIALOG, &ProgramMessageBox::OnInitDialog, this);
        if ((request.flags & wxYES_NO) && !(request.flags & wxCANCEL)) {
            SetEscapeId(wxID_NONE);
            Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
                if (event.CanVeto()) event.Veto();
                else event.Skip();
            });
        }
    }

    // The key that gave the answer, still down as the box goes, is not the page's.
    void EndModal(int answer) override {
        HeldKeys::holdBack();
        wxGenericMessageDialog::EndModal(answer);
    }

    // The text in lines that fit the screen, as the system's boxes wrap theirs, before the
    // toolkit builds the box.
    int ShowModal() override {
        const wxRect area = workArea();
        frame_ = windowManagerFrame();
        wxScreenDC dc;
        dc.SetFont(GetFont());
        const wxString text = GetMessage();
        // About five eighths of the work area, as the system's boxes; the whole work area (less
        // the box's margins) for a text that would be taller than it then.
        const int usual = area.width * 5 / 8;
        const int widest = area.width - frame_.left - frame_.right - kMarginsAcross;
        wxString wrapped = wrapMessageText(text, dc, usual);
        const int lines = static_cast<int>(wxSplit(wrapped, '\n', '\0').size());
        if (widest > usual && (lines + kLinesBeside) * dc.GetCharHeight() + frame_.top + frame_.bottom > area.height)
            wrapped = wrapMessageText(text, dc, widest);
        // Each line of a right-to-left box reads right to left, also one that begins with a
        // word written left to right (a path broken at its end).
        if (rightToLeft_) {
            const wxString mark(wxUniChar(0x200F));
            wrapped.Replace("\n", "\n" + mark);
            wrapped = mark + wrapped;
        }
        SetMessage(wrapped);
        return wxGenericMessageDialog::ShowModal();
    }

protected:
    // Called while the box is built: its window and its icon and text exist, the buttons
    // follow and take the direction of the box.
    void AddMessageDialogCheckBox(wxSizer* sizer) override {
        if (rightToLeft_) mirror(this);
        sizer->Add(std::min(captionWidth(), workArea().width - frame_.left - frame_.right), 0);
    }

private:
    // The interface language's button texts, where it has them, each with its access key.
    void setButtonLabels(const MessageBoxRequest& request) {
        auto text = [](const wxString& given, wxWindowID stock) {
            return given.empty() ? wxGetStockLabel(stock, wxSTOCK_FOR_BUTTON) : given;
        };
        std::vector<wxString> texts;
        if (request.flags & wxYES_NO) {
            ids_ = {wxID_YES, wxID_NO};
            texts = {text(request.yesLabel, wxID_YES), text(request.noLabel, wxID_NO)};
        } else {
            ids_ = {wxID_OK};
            texts = {text(request.okLabel, wxID_OK)};
        }
        if (request.flags & wxCANCEL) {
            ids_.push_back(wxID_CANCEL);
            texts.push_back(text(request.cancelLabel, wxID_CANCEL));
        }
        const std::vector<wxString> labels = withAccessKeys(texts, keys_);
        if (request.flags & wxYES_NO) {
            if (request.flags & wxCANCEL)
                SetYesNoCancelLabels(labels[0], labels[1], labels[2]);
            else
                SetYesNoLabels(labels[0], labels[1]);
        } else if (request.flags & wxCANCEL) {
            SetOKCancelLabels(labels[0], labels[1]);
        } else {
            SetOKLabel(labels[0]);
        }
    }

    // A button's access key, with Alt or alone (as in the system's boxes, whose buttons take
    // no typing), presses it. Any other key goes on to the toolkit, whose own access keys
    // also find a key typed on another keyboard layout.
    void OnCharHook(wxKeyEvent& event) {
        const wxChar typed = event.GetUnicodeKey();
        if (typed != WXK_NONE && (event.GetModifiers() & ~(wxMOD_ALT | wxMOD_SHIFT)) == 0) {
            for (std::size_t b = 0; b < keys_.size(); ++b) {
                if (keys_[b] == 0 || keys_[b] != foldedKey(typed)) continue;
                wxWindow* button = FindWindow(ids_[b]);
                if (!button || !button->IsEnabled()) break;
                wxCommandEvent click(wxEVT_BUTTON, ids_[b]);
                click.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(click);
                return;
            }
        }
        event.Skip();
    }

    // The box built, before it shows: whole on the work area, in its window manager's frame
    // (the toolkit widens a tall box to half again its height, whatever the screen).
    void OnInitDialog(wxInitDialogEvent& event) {
        event.Skip();
        const wxRect area = workArea();
        const wxSize room(area.width - frame_.left - frame_.right, area.height - frame_.top - frame_.bottom);
        wxSize size = GetSize();
        if (size.x > room.x || size.y > room.y) {
            size.DecTo(room);
            SetSize(size);
            Centre(wxBOTH | wxCENTER_FRAME);
        }
        wxPoint at = GetPosition();
        at.x = std::max(area.x + frame_.left, std::min(at.x, area.GetRight() + 1 - frame_.right - size.x));
        at.y = std::max(area.y + frame_.top, std::min(at.y, area.GetBottom() + 1 - frame_.bottom - size.y));
        if (at != GetPosition()) Move(at);
    }

    // The work area of the screen the box shows on: its owner's, else the first.
    wxRect workArea() const {
        const int shown = GetParent() ? wxDisplay::GetFromWindow(GetParent()) : wxNOT_FOUND;
        return wxDisplay(shown == wxNOT_FOUND ? 0u : static_cast<unsigned>(shown)).GetClientArea();
    }

    static void mirror(wxWindow* window) {
        window->SetLayoutDirection(wxLayout_RightToLeft);
        for (wxWindow* child : window->GetChildren()) mirror(child);
    }

    // The caption in a title bar's bold type, with room for the title bar's buttons.
    int captionWidth() const {
        wxFont bold = GetFont();
        bold.MakeBold();
        int width = 0;
        GetTextExtent(GetTitle(), &width, nullptr, nullptr, nullptr, &bold);
        return width + 8 * GetCharHeight();
    }

    // Beside the text in a box: its icon's margins and the gaps around the text, and the lines
    // of the buttons and their margins, in lines of text.
    static constexpr int kMarginsAcross = 100;
    static constexpr int kLinesBeside = 6;

    bool rightToLeft_;
    FrameExtents frame_;           // the window manager's, asked when the box is shown
    std::vector<wxWindowID> ids_;  // the buttons
    std::vector<wxUniChar> keys_;  // their access keys, folded; 0 for none
};

}  // namespace

MessageDialog::MessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                             const wxPoint&)
    : parent_(parent), message_(message), caption_(caption), style_(style) {}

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
    request.caption = caption_;
    request.text = message_;
    request.style = style_;
    request.flags = systemFlags(request.style);
    request.hasOwner = parent_ != nullptr;
    request.yesLabel = NlsFile::GetString("MessageBoxYes").ToWxString();
    request.noLabel = NlsFile::GetString("MessageBoxNo").ToWxString();
    request.okLabel = NlsFile::GetString("MessageBoxOK").ToWxString();
    request.cancelLabel = NlsFile::GetString("MessageBoxCancel").ToWxString();

    std::unique_ptr<ProgramMessageBox> box;
    if (Toolkit::isRunning()) {
        // During start-up nothing runs the event loop yet; let what is pending happen first,
        // so boxes shown one after the other each get drawn.
        if (wxIsMainThread() && wxTheApp && !wxTheApp->GetTopWindow()) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->Yield(true);
        }
        // Without a parent the toolkit's dialog takes its default parent for dialogs, if any.
        box = std::make_unique<ProgramMessageBox>(parent_, request);
        request.hasOwner = box->GetParent() != nullptr;
    }

    int answer = wxID_CANCEL;
    if (MessageBoxPresenter presenter = currentPresenter()) {
        answer = presenter(request);
    } else if (!box) {
        answer = boxWithoutWindow(request);
    } else {
        // A key still down from the page is not the box's.
        HeldKeys::holdBack();
        answer = box->ShowModal();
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
    if (plat::messageBoxesGoToJournal()) setPresenter(journalBox);
}
