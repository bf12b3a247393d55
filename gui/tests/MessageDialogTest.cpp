#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/NlsFile.h"
#include "gui/tests/MessageBoxRecorder.h"
#include "gui/tests/RawInput.h"
#include "gui/tests/ShotTestSupport.h"
#include "gui/tests/TestFiles.h"
#include "platform/TestMachine.h"
#include "BuildPaths.h"

namespace {

TEST(MessageDialogFlags, EachStyleShowsOneButtonSetAndOneIcon) {
    struct Case {
        long style;
        long flags;
    } cases[] = {
        {0x8A, wxYES_NO | wxNO_DEFAULT | wxICON_NONE},        // exit confirmations
        {0x101, wxOK | wxICON_EXCLAMATION},                   // start-up errors
        {0x804, wxOK | wxICON_INFORMATION},                   // template error
        {0x800, wxOK | wxICON_INFORMATION},                   // engine messages
        {0x204, wxOK | wxICON_HAND},                          // rejected answers file
        {wxOK | wxYES_NO | wxNO_DEFAULT, wxOK | wxICON_NONE},  // OK wins, the default bit goes
        {wxYES, wxYES_NO | wxICON_NONE},                      // either bit alone means Yes/No
        {wxNO | wxCANCEL, wxYES_NO | wxCANCEL | wxICON_NONE},
        {wxOK | wxCANCEL | wxICON_QUESTION, wxOK | wxCANCEL | wxICON_QUESTION},
        {wxICON_QUESTION | wxICON_HAND | wxICON_INFORMATION, wxOK | wxICON_HAND},
        {wxSTAY_ON_TOP | wxCENTRE, wxOK | wxICON_NONE | wxSTAY_ON_TOP},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageDialog::systemFlags(c.style), c.flags) << std::hex << c.style;
}

class MessageDialogTest : public ::testing::Test {
protected:
    std::vector<guitest::RecordedBox> boxes() { return recorder_.boxes(); }
    void answer(int id) { recorder_.answer(id); }

    plat::TestMachine machine_;
    guitest::MessageBoxRecorder recorder_;
};

// A box's text in lines no wider than the width: broken at blanks, a path too long for a line
// between its folders, a word without one anywhere; its own line breaks kept, nothing lost.
TEST(MessageText, WrapsAtBlanksAPathBetweenItsFoldersAndKeepsEveryCharacter) {
    wxScreenDC dc;
    dc.SetFont(*wxNORMAL_FONT);
    const int em = dc.GetTextExtent("M").x;
    const struct {
        const char* text;
        int width;  // in widths of "M"
        std::vector<const char*> firsts;  // the first lines, as far as given
    } cases[] = {
        {"The list of what to remove could not be written.", 12, {}},
        {"Written to C:\\Documents_and_Settings\\Administrator\\Local_Settings\\Temp\\uninstall.isf now", 20,
         {"Written to", "C:\\Documents_and_Settings\\"}},
        {"/usr/share/a-rather-long-folder/name", 12, {}},
        {"Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 10, {}},
        {"First line\nSecond line that is longer than the rest", 10, {"First line"}},
        {"  two blanks before, two  between", 40, {"  two blanks before, two  between"}},
        {"Narrower than a letter", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int width = c.width * em;
        const wxArrayString lines = wxSplit(wrapMessageText(c.text, dc, width), '\n', '\0');
        wxString joined, given(c.text);
        for (const wxString& line : lines) {
            if (line.length() > 1) {
                EXPECT_LE(dc.GetTextExtent(line).x, width) << line;
            }
            EXPECT_FALSE(line.empty()) << "an empty line";
            joined += line;
        }
        given.Replace(" ", "");
        given.Replace("\n", "");
        joined.Replace(" ", "");
        EXPECT_EQ(joined, given);
        for (std::size_t i = 0; i < c.firsts.size(); ++i) {
            ASSERT_LT(i, lines.size());
            EXPECT_EQ(lines[i], c.firsts[i]);
        }
    }
}

TEST_F(MessageDialogTest, AnswersAreOkYesNoOrElseCancel) {
    struct Case {
        int given;
        int result;
    } cases[] = {{wxID_OK, 5100}, {wxID_YES, 5103}, {wxID_NO, 5104}, {wxID_CANCEL, 5101}, {wxID_ABORT, 5101},
                 {-1, 5101}};
    for (const auto& c : cases) {
        answer(c.given);
        MessageDialog box(nullptr, "text", "caption", kStyleYesNoDefaultNo);
        EXPECT_EQ(box.ShowModal(), c.result) << c.given;
    }
    auto shown = boxes();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].caption, "caption");
    EXPECT_EQ(shown[0].text, "text");
    EXPECT_EQ(shown[0].style, 0x8A);
    EXPECT_EQ(shown[0].flags, wxYES_NO | wxNO_DEFAULT | wxICON_NONE);
}

TEST_F(MessageDialogTest, RightToLeftFollowsTheInterfaceLanguageBoxByBox) {
    machine_.writeFile("C:\\NLS\\he.nls", "[Global]\r\n");
    machine_.writeFile("C:\\NLS\\en.nls", "[Global]\r\n");
    for (const char* language : {"he", "en", "ar_SA", "iw"}) {
        NlsFile::LoadFile(std::string("C:\\NLS\\") + (language[0] == 'e' ? "en" : "he") + ".nls", language);
        MessageDialog(nullptr, "t", "c", kStyleErrorOk).ShowModal();
    }
    auto shown = boxes();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown[0].rightToLeft);
    EXPECT_FALSE(shown[1].rightToLeft);
    EXPECT_TRUE(shown[2].rightToLeft);
    EXPECT_TRUE(shown[3].rightToLeft);
}

// The modal box shown, if any.
wxDialog* modalBox() {
    wxDialog* box = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) box = dialog;
    return box;
}

// The texts of the box's buttons as shown, or (`marked`) as given to the toolkit, with "&".
std::vector<std::string> buttonLabels(wxDialog& box, bool marked) {
    std::vector<std::string> labels;
    for (wxWindow* child : box.GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child))
            labels.push_back((marked ? button->GetLabel() : button->GetLabelText()).utf8_string());
    return labels;
}

// The texts of the buttons of the box shown, read from inside its modal loop; the box is
// then ended. Ends it by itself after a few seconds at most.
class ShownButtons : public wxTimer {
public:
    ShownButtons() { Start(20); }
    std::vector<std::string> labels;
    bool seen = false;

    void Notify() override {
        wxDialog* box = modalBox();
        if (!box) {
            if (++ticks_ > 250) Stop();
            return;
        }
        Stop();
        seen = true;
        labels = buttonLabels(*box, false);
        box->EndModal(wxID_CANCEL);
    }

private:
    int ticks_ = 0;
};

// The buttons speak the interface language, where its file has their texts: the box is
// shown for real and its buttons read.
TEST_F(MessageDialogTest, TheButtonsSpeakTheInterfaceLanguage) {
    MessageDialog::setPresenter({});
    machine_.writeFile("C:\\NLS\\he.nls",
                       "[Global]\r\nMessageBoxYes=\xeb\xef\r\nMessageBoxNo=\xec\xe0\r\n"
                       "MessageBoxOK=\xe0\xe9\xf9\xe5\xf8\r\nMessageBoxCancel=\xe1\xe9\xe8\xe5\xec\r\n");
    machine_.writeFile("C:\\NLS\\en.nls", "[Global]\r\n");
    const std::string yes = "\xd7\x9b\xd7\x9f", no = "\xd7\x9c\xd7\x90";
    const std::string ok = "\xd7\x90\xd7\x99\xd7\xa9\xd7\x95\xd7\xa8", cancel = "\xd7\x91\xd7\x99\xd7\x98\xd7\x95\xd7\x9c";
    const struct {
        const char* language;
        long style;
        std::vector<std::string> labels;  // in any order
    } cases[] = {
        {"he", kStyleYesNoDefaultNo, {yes, no}},
        {"he", kStyleErrorOk, {ok}},
        {"he", wxOK | wxCANCEL, {ok, cancel}},
        {"he", wxYES_NO | wxCANCEL, {yes, no, cancel}},
        // A language without the texts keeps the toolkit's.
        {"en", kStyleYesNoDefaultNo, {"Yes", "No"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.style));
        NlsFile::LoadFile(std::string("C:\\NLS\\") + c.language + ".nls", c.language);
        ShownButtons shown;
        MessageDialog(nullptr, "text", "caption", c.style).ShowModal();
        ASSERT_TRUE(shown.seen);
        std::vector<std::string> labels = shown.labels;
        std::vector<std::string> expected = c.labels;
        std::sort(labels.begin(), labels.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(labels, expected);
    }
    NlsFile::LoadFile("C:\\NLS\\en.nls", "en");
}

// Hands the box shown a key from inside its modal loop (as the toolkit hands a key press to
// the box before its buttons, or typed through the display) and keeps the buttons' labels;
// a box the key left open is ended with wxID_ABORT. Ends by itself after a few seconds.
class KeyToBox : public wxTimer {
public:
    KeyToBox(wxChar key, int modifiers, bool real = false, std::string shot = "")
        : key_(key), modifiers_(modifiers), real_(real), shot_(std::move(shot)) {
        Start(20);
    }
    std::vector<std::string> labels;  // as given to the toolkit, with their "&"
    bool answered = false;
    std::string failure;  // typed through the display: why the box took no answer

    void Notify() override {
        wxDialog* box = modalBox();
        if (typing_) {
            if (!box) {
                Stop();  // answered
            } else if (std::chrono::steady_clock::now() > typedAt_ + typing_->input().wait) {
                typeAgainOrEnd(*box);
            }
            return;
        }
        if (!box) {
            if (++ticks_ > 250) Stop();
            return;
        }
        labels = buttonLabels(*box, true);
        std::sort(labels.begin(), labels.end());
        if (real_) {
            type(*box);
            return;
        }
        Stop();
        if (!shot_.empty()) guitest::saveScreenshot(box, shot_);
        wxKeyEvent press(wxEVT_CHAR_HOOK);
        press.m_keyCode = key_ < 0x80 ? static_cast<int>(wxToupper(key_)) : WXK_NONE;
        press.m_uniChar = key_;
        press.m_altDown = (modifiers_ & wxMOD_ALT) != 0;
        press.m_controlDown = (modifiers_ & wxMOD_CONTROL) != 0;
        press.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(press);
        answered = !box->IsModal();
        if (!answered) box->EndModal(wxID_ABORT);
    }

private:
    // Typed through the display, with the pointer on the box: the keys go to the window under
    // the pointer when there is no window manager. The box's modal loop runs the events; the
    // ticks look at what came of the key.
    void type(wxDialog& box) {
        guitest::DisplayInput typed;
        typed.what = "the key";
        typed.prepare = [&box] {
            wxUIActionSimulator().MouseMove(box.GetScreenRect().GetPosition() + wxPoint(8, 8));
        };
        typed.give = [this] { wxUIActionSimulator().Char(key_, modifiers_); };
        typed.missed = "the box took no answer";
        typing_ = std::make_unique<guitest::DisplayTries>(typed);
        typing_->give();
        typedAt_ = std::chrono::steady_clock::now();
        answered = true;  // unless the box is still there when its time is up
    }

    // The box still there when the key's time is up: typed again only where the display lost
    // the key; else the box is ended, unanswered.
    void typeAgainOrEnd(wxDialog& box) {
        if (typing_->again()) {
            typing_->give();
            typedAt_ = std::chrono::steady_clock::now();
            return;
        }
        Stop();
        answered = false;
        failure = typing_->failure();
        box.EndModal(wxID_ABORT);
    }

    wxChar key_;
    int modifiers_;
    bool real_;
    std::string shot_;  // the box's picture, saved before the key when named
    int ticks_ = 0;
    std::unique_ptr<guitest::DisplayTries> typing_;
    std::chrono::steady_clock::time_point typedAt_;
};

// The language files of the demo product.
std::string demoLanguageFile(const char* language) {
    return guitest::readHostFile(std::filesystem::path(UNINSTALLER_SOURCE_DIR) / "demo/Config/NLS" /
                                 (std::string(language) + ".nls"));
}

// Each button answers its access key, typed with Alt or alone, in every language: the
// language file's mark ("&Ja"), else the text's first letter that no other button has; "&&"
// is an ampersand. Ctrl with the key, or another letter, answers nothing.
TEST_F(MessageDialogTest, EachButtonAnswersItsAccessKeyWithAltOrAlone) {
    MessageDialog::setPresenter({});
    for (const char* language : {"en", "de", "he"})
        machine_.writeFile(std::string("C:\\NLS\\") + language + ".nls", demoLanguageFile(language));
    machine_.writeFile("C:\\NLS\\plain.nls",
                       "[Global]\r\nMessageBoxYes=Ja\r\nMessageBoxNo=Nu\r\nMessageBoxCancel=&&Nein\r\n");
    machine_.writeFile("C:\\NLS\\blank.nls", "[Global]\r\nMessageBoxYes=& Ja\r\nMessageBoxNo=Nein\r\n");
    constexpr wxChar kaf = 0x05DB, lamed = 0x05DC, alef = 0x05D0, bet = 0x05D1;
    const std::vector<std::string> germanYesNo{"&Ja", "&Nein"};
    const std::vector<std::string> hebrewYesNo{"&\xd7\x9b\xd7\x9f", "&\xd7\x9c\xd7\x90"};
    const std::vector<std::string> hebrewOkCancel{"&\xd7\x90\xd7\x99\xd7\xa9\xd7\x95\xd7\xa8",
                                                  "&\xd7\x91\xd7\x99\xd7\x98\xd7\x95\xd7\x9c"};
    const struct {
        const char* file;
        const char* language;
        long style;
        wxChar key;
        int modifiers;
        int answer;  // 0: none
        std::vector<std::string> labels;
    } cases[] = {
        {"en", "en", kStyleYesNoDefaultNo, 'y', wxMOD_NONE, wxID_YES, {"&No", "&Yes"}},
        {"en", "en", kStyleYesNoDefaultNo, 'n', wxMOD_ALT, wxID_NO, {"&No", "&Yes"}},
        {"de", "de", kStyleYesNoDefaultNo, 'j', wxMOD_ALT, wxID_YES, germanYesNo},
        {"de", "de", kStyleYesNoDefaultNo, 'N', wxMOD_ALT, wxID_NO, germanYesNo},
        {"de", "de", kStyleYesNoDefaultNo, 'j', wxMOD_NONE, wxID_YES, germanYesNo},
        {"de", "de", kStyleYesNoDefaultNo, 'n', wxMOD_ALT | wxMOD_SHIFT, wxID_NO, germanYesNo},
        {"de", "de", kStyleYesNoDefaultNo, 'y', wxMOD_ALT, 0, germanYesNo},
        {"de", "de", kStyleYesNoDefaultNo, 'j', wxMOD_CONTROL, 0, germanYesNo},
        {"de", "de", wxOK | wxCANCEL, 'a', wxMOD_NONE, wxID_CANCEL, {"&Abbrechen", "&OK"}},
        {"de", "de", kStyleErrorOk, 'o', wxMOD_ALT, wxID_OK, {"&OK"}},
        {"he", "he", kStyleYesNoDefaultNo, kaf, wxMOD_NONE, wxID_YES, hebrewYesNo},
        {"he", "he", kStyleYesNoDefaultNo, lamed, wxMOD_ALT, wxID_NO, hebrewYesNo},
        {"he", "he", wxOK | wxCANCEL, alef, wxMOD_NONE, wxID_OK, hebrewOkCancel},
        {"he", "he", wxOK | wxCANCEL, bet, wxMOD_ALT, wxID_CANCEL, hebrewOkCancel},
        // Texts without a mark.
        {"plain", "de", wxYES_NO | wxCANCEL, 'j', wxMOD_NONE, wxID_YES, {"&&N&ein", "&Ja", "&Nu"}},
        {"plain", "de", wxYES_NO | wxCANCEL, 'n', wxMOD_NONE, wxID_NO, {"&&N&ein", "&Ja", "&Nu"}},
        {"plain", "de", wxYES_NO | wxCANCEL, 'e', wxMOD_ALT, wxID_CANCEL, {"&&N&ein", "&Ja", "&Nu"}},
        // A blank marked is no access key: the space bar stays the focused button's.
        {"blank", "de", kStyleYesNoDefaultNo, ' ', wxMOD_NONE, 0, {"& Ja", "&Nein"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.style) + " key " + std::to_string(c.key) + " " +
                     std::to_string(c.modifiers));
        NlsFile::LoadFile(std::string("C:\\NLS\\") + c.file + ".nls", c.language);
        // A picture of each language's question and of the box with three buttons.
        const bool first = &c == cases || std::string(c.file) != (&c - 1)->file;
        KeyToBox key(c.key, c.modifiers, false, first ? std::string("message-box-keys-") + c.file : "");
        const int answer = MessageDialog(nullptr, "text", "caption", c.style).ShowModal();
        EXPECT_EQ(key.labels, c.labels);
        EXPECT_EQ(key.answered, c.answer != 0);
        if (c.answer) {
            EXPECT_EQ(answer, c.answer);
        }
    }
    NlsFile::LoadFile("C:\\NLS\\en.nls", "en");
}

// Typed through the display: run apart, on a display of their own.
using MessageDialogRealInputTest = MessageDialogTest;

// The German question box of the demo takes Alt+J for Yes and Alt+N for No.
TEST_F(MessageDialogRealInputTest, AltJAndAltNAnswerTheGermanQuestion) {
    MessageDialog::setPresenter({});
    machine_.writeFile("C:\\NLS\\de.nls", demoLanguageFile("de"));
    NlsFile::LoadFile("C:\\NLS\\de.nls", "de");
    for (const auto& [key, expected] : {std::pair<wxChar, int>{'j', wxID_YES}, {'n', wxID_NO}}) {
        SCOPED_TRACE(std::string(1, static_cast<char>(key)));
        KeyToBox typed(key, wxMOD_ALT, true);
        EXPECT_EQ(MessageDialog(nullptr, "Wirklich abbrechen?", "Demo", kStyleYesNoDefaultNo).ShowModal(), expected);
        EXPECT_TRUE(typed.answered) << typed.failure;
    }
    NlsFile::LoadFile("C:\\NLS\\en.nls", "en");
}

// A box that drops the first press of a key, as a box that lost it would: the toolkit hands it
// no further.
class DropsFirstPress : public wxEventFilter {
public:
    explicit DropsFirstPress(int keyCode) : keyCode_(keyCode) { wxEvtHandler::AddFilter(this); }
    ~DropsFirstPress() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (dropped > 0 || event.GetEventType() != wxEVT_CHAR_HOOK ||
            static_cast<wxKeyEvent&>(event).GetKeyCode() != keyCode_)
            return Event_Skip;
        ++dropped;
        return Event_Processed;
    }
    int dropped = 0;

private:
    int keyCode_;
};

// A key that reached the box and gave no answer is typed once: the test fails, telling what
// reached which window, where typing it again would have passed over the dropped press.
TEST_F(MessageDialogRealInputTest, AKeyThatReachedTheBoxAndGaveNoAnswerIsNotTypedAgain) {
    MessageDialog::setPresenter({});
    machine_.writeFile("C:\\NLS\\de.nls", demoLanguageFile("de"));
    NlsFile::LoadFile("C:\\NLS\\de.nls", "de");
    DropsFirstPress box('J');
    guitest::RawInputLog raw;
    KeyToBox typed('j', wxMOD_ALT, true);
    EXPECT_EQ(MessageDialog(nullptr, "Wirklich abbrechen?", "Demo", kStyleYesNoDefaultNo).ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(typed.answered);
    EXPECT_EQ(box.dropped, 1);
    EXPECT_EQ(raw.of({guitest::RawInput::Kind::kKeyPress}, "j").size(), 1u) << guitest::describe(raw.all());
    EXPECT_NE(typed.failure.find("the key reached this process ("), std::string::npos) << typed.failure;
    EXPECT_NE(typed.failure.find("KeyPress j with Alt on 0x"), std::string::npos) << typed.failure;
    EXPECT_NE(typed.failure.find("the window \"Demo\""), std::string::npos) << typed.failure;
    NlsFile::LoadFile("C:\\NLS\\en.nls", "en");
}

TEST_F(MessageDialogTest, AMachineKeepingBoxesInItsJournalAnswersWithItsSettingOrTheDefaultButton) {
    MessageDialog::setPresenter({});
    machine_.machine().setSetting("message_boxes", "journal");
    MessageDialog::useMachineSettings();
    EXPECT_EQ(MessageDialog(nullptr, "Sure?", "Exit", kStyleYesNoDefaultNo).ShowModal(), wxID_NO);
    EXPECT_EQ(MessageDialog(nullptr, "Failed", "Error", kStyleErrorOk).ShowModal(), wxID_OK);
    machine_.machine().setSetting("message_box_answer", "yes");
    EXPECT_EQ(MessageDialog(nullptr, "Sure?", "Exit", kStyleYesNoDefaultNo).ShowModal(), wxID_YES);
    auto entries = machine_.machine().journalEntries("message_box");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].second, "0x8A\tExit\tSure?");
    EXPECT_EQ(entries[1].second, "0x101\tError\tFailed");
}

TEST_F(MessageDialogTest, TextReachesTheToolkitInTheCodePageOfTheInterfaceLanguage) {
    machine_.writeFile("C:\\NLS\\x.nls", "[Global]\r\n");
    NlsFile::LoadFile("C:\\NLS\\x.nls", "en");
    EXPECT_EQ(CStdString("caf\xE9").ToWxString().utf8_string(), "caf\xC3\xA9");
    // A language without a code page of its own: the machine's ANSI code page.
    NlsFile::LoadFile("C:\\NLS\\x.nls", "am");
    EXPECT_EQ(CStdString("caf\xE9").ToWxString().utf8_string(), "caf\xC3\xA9");
    NlsFile::LoadFile("C:\\NLS\\x.nls", "ja");
    EXPECT_EQ(CStdString("\x93\xFA\x96\x7B").ToWxString().utf8_string(), "\xE6\x97\xA5\xE6\x9C\xAC");
    NlsFile::LoadFile("C:\\NLS\\x.nls", "el");
    EXPECT_EQ(CStdString("\xE1").ToWxString().utf8_string(), "\xCE\xB1");
    // Up to the first NUL.
    EXPECT_EQ(CStdString(std::string("ab\0cd", 5)).ToWxString().utf8_string(), "ab");
    NlsFile::LoadFile("C:\\NLS\\x.nls", "en");
}

}  // namespace
