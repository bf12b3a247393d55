#include <gtest/gtest.h>

#include <wx/html/htmlcell.h>
#include <wx/settings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/GuiEvents.h"
#include "gui/LeafControls.h"
#include "gui/StandardText.h"
#include "gui/TextWindow.h"
#include "gui/WxText.h"
#include "gui/tests/ControlTestSupport.h"
#include "gui/tests/WholeLines.h"

namespace {

TEST(HtmlPageTextTest, DeclaresTheLanguagesCharacterSetAndWritesColoursAsLowerCaseHex) {
    const wxColour black(0, 0, 0);
    const wxColour face(212, 208, 200);
    EXPECT_EQ(htmlPageText("en", wxColour(10, 171, 255), face, "", "Hello <b>you</b>"),
              "<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Windows-1252\">"
              "<body text=\"#0aabff\" bgcolor=\"#d4d0c8\">Hello <b>you</b></body></html>");
    // A "<" opening no tag stays text; tags, end tags and comments stay markup.
    EXPECT_EQ(htmlPageText("en", black, *wxWHITE, "", "< Back <i>x</i><!-- c --> a<b"),
              "<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Windows-1252\">"
              "<body text=\"#000000\" bgcolor=\"#ffffff\">&lt; Back <i>x</i><!-- c --> a<b</body></html>");
    EXPECT_EQ(htmlPageText("he", black, *wxWHITE, "C:\\Img\\logo.bmp", "x"),
              "<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Windows-1255\">"
              "<body text=\"#000000\" bgcolor=\"#ffffff\"><img src=\"C:\\Img\\logo.bmp\">x</body></html>");
    struct Case {
        const char* language;
        const char* charset;
    } cases[] = {
        {"ja", "Shift-JIS"},         {"zh_TW", "Windows-950"},   {"ZH_hk", "Windows-950"},
        {"zh_CN", "Windows-936"},    {"ko", "Windows-949"},      {"th_TH", "Windows-874"},
        {"ar", "windows-1256"},      {"tr", "windows-1254"},     {"iw", "Windows-1252"},
    };
    for (const Case& c : cases) {
        const CStdString page = htmlPageText(c.language, black, black, "", "");
        EXPECT_NE(page.find(std::string("charset=") + c.charset + "\""), std::string::npos) << c.language;
    }
}

class TextControlsTest : public guitest::ControlTest {
protected:
    TextWindow* textWindow(wxWindow* parent) {
        return new TextWindow(parent, 130, wxPoint(0, 0), wxSize(300, 80), wxHW_SCROLLBAR_NEVER);
    }

    // The first word of the shown page with or without a link, or none.
    static wxHtmlCell* wordCell(wxHtmlCell* cell, bool withLink) {
        for (; cell; cell = cell->GetNext()) {
            if (wxHtmlCell* inner = cell->GetFirstChild()) {
                if (wxHtmlCell* found = wordCell(inner, withLink)) return found;
            } else if ((cell->GetLink() != nullptr) == withLink && cell->GetWidth() > 0) {
                return cell;
            }
        }
        return nullptr;
    }
};

TEST_F(TextControlsTest, ThePageTakesItsColoursFromTheParentAndTheSystem) {
    struct Case {
        const char* language;
        wxColour parentText;  // unset: the parent was given none
        wxColour parentBackground;
        bool enabled;
        const char* text;
        const char* background;
        const char* charset;
    } cases[] = {
        // The system's button text and face where the parent gives nothing.
        {"he", wxColour(), *wxWHITE, true, "\"#000000\"", "\"#ffffff\"", "Windows-1255"},
        {"en", wxColour(), wxColour(), true, "\"#000000\"", "\"#d4d0c8\"", "Windows-1252"},
        {"en", wxColour(0, 0, 255), wxColour(1, 2, 3), true, "\"#0000ff\"", "\"#010203\"", "Windows-1252"},
        // Disabled: grey text whatever the parent says.
        {"en", wxColour(0, 0, 255), wxColour(), false, "\"#808080\"", "\"#d4d0c8\"", "Windows-1252"},
    };
    for (const Case& c : cases) {
        language(c.language, "");
        auto* parent = new wxPanel(panel_, wxID_ANY);
        if (c.parentText.IsOk()) parent->SetForegroundColour(c.parentText);
        if (c.parentBackground.IsOk()) parent->SetBackgroundColour(c.parentBackground);
        TextWindow* text = textWindow(parent);
        text->Enable(c.enabled);
        text->SetHtmlText("Hi", "");
        const CStdString& page = text->GetPageText();
        EXPECT_NE(page.find(std::string("text=") + c.text + " "), std::string::npos) << page;
        EXPECT_NE(page.find(std::string("bgcolor=") + c.background + ">"), std::string::npos) << page;
        EXPECT_NE(page.find(std::string("charset=") + c.charset + "\""), std::string::npos) << page;
        EXPECT_EQ(text->ToText(), "Hi");
        parent->Destroy();
    }
}

TEST_F(TextControlsTest, TextInTheInterfaceCodePageReachesTheToolkitAsItsLetters) {
    language("he", "");
    TextWindow* html = textWindow(panel_);
    html->SetHtmlText("\xf9\xec\xe5\xed", "");  // "shalom" in the Hebrew code page
    EXPECT_EQ(html->ToText(), wxString::FromUTF8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"));

    auto* plain = new StandardText(panel_, 131, "\xf9\xec\xe5\xed", wxPoint(0, 90), wxSize(300, 60),
                                   wxTE_MULTILINE | wxTE_READONLY | wxNO_BORDER);
    EXPECT_EQ(plain->GetValue(), wxString::FromUTF8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"));
    EXPECT_EQ(plain->GetName(), "text");
    EXPECT_EQ(html->GetName(), "htmlWindow");
    // Neither text stops the focus on its way through the page.
    EXPECT_FALSE(html->AcceptsFocus());
    EXPECT_FALSE(plain->AcceptsFocus());
    EXPECT_FALSE(plain->AcceptsFocusFromKeyboard());
}

// A text that may scroll (its style allows scroll bars) takes the keyboard only while it holds
// more than it shows, so that the keyboard can scroll it: its scroll bar stands beside the text,
// and Page Down moves it a page less a line. One that may not scroll, or holds what it shows,
// is passed over. A plain text's element asking for the HTML text's scroll bars gets one.
TEST_F(TextControlsTest, ATextThatScrollsTakesTheKeyboardOnlyWhileItHoldsMoreThanItShows) {
    wxString longText;
    for (int i = 0; i < 30; ++i) longText += wxString::Format("Paragraph %d of a note that names a printer.\n", i);
    struct Case {
        const char* what;
        long style;
        bool plain;
        bool holdsMore;
    } cases[] = {
        {"page that scrolls, long", wxHW_SCROLLBAR_AUTO, false, true},
        {"page that scrolls, short", wxHW_SCROLLBAR_AUTO, false, false},
        {"page without scroll bars, long", wxHW_SCROLLBAR_NEVER, false, false},
        {"plain text that scrolls, long", wxTE_MULTILINE | wxTE_READONLY | wxNO_BORDER, true, true},
        {"plain text that scrolls, short", wxTE_MULTILINE | wxTE_READONLY | wxNO_BORDER, true, false},
        {"plain text without a scroll bar, long", wxTE_MULTILINE | wxTE_READONLY | wxNO_BORDER | wxTE_NO_VSCROLL, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool longOne = std::string(c.what).find("long") != std::string::npos;
        wxWindow* text = nullptr;
        TextWindow* html = nullptr;
        StandardText* plain = nullptr;
        if (c.plain) {
            text = plain = new StandardText(panel_, 131, longOne ? FromWxString(longText) : "A note.", wxPoint(0, 0),
                                            wxSize(300, 80), c.style);
        } else {
            text = html = new TextWindow(panel_, 130, wxPoint(0, 0), wxSize(300, 80), c.style);
            CStdString page = longOne ? FromWxString(longText) : CStdString("A note.");
            page.Replace("\n", "<br>");
            html->SetHtmlText(page, "");
        }
        const auto holdsMore = [&] { return html ? html->HoldsMoreThanShown() : plain->HoldsMoreThanShown(); };
        guitest::pumpUntil(holdsMore, 50);
        EXPECT_EQ(holdsMore(), c.holdsMore);
        EXPECT_EQ(text->AcceptsFocus(), c.holdsMore);
        EXPECT_EQ(text->AcceptsFocusFromKeyboard(), c.holdsMore);
        const bool scrolls = c.plain ? !text->HasFlag(wxTE_NO_VSCROLL) : !text->HasFlag(wxHW_SCROLLBAR_NEVER);
        EXPECT_EQ(guitest::overlaysScrollBars(text), !scrolls);
        if (html && c.holdsMore) {
            EXPECT_EQ(html->GetClientSize().x, 300 - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, html));
            int unit = 0;
            html->GetScrollPixelsPerUnit(nullptr, &unit);
            ASSERT_GT(unit, 0);
            guitest::sendKey(html, wxEVT_KEY_DOWN, WXK_PAGEDOWN);
            const int moved = html->GetViewStart().y * unit;
            EXPECT_GT(moved, 0);
            EXPECT_LE(moved, html->GetClientSize().y - html->GetCharHeight());
            guitest::sendKey(html, wxEVT_KEY_DOWN, WXK_PAGEUP);
            EXPECT_EQ(html->GetViewStart().y, 0);
            // Hidden, it is passed over.
            html->Hide();
            EXPECT_FALSE(html->AcceptsFocusFromKeyboard());
        }
        text->Destroy();
    }

    // The element's scroll bar when needed (HW_SCROLLBAR_AUTO) asked of a plain text.
    for (const bool asked : {true, false}) {
        wxWindow* made = createStandardText(panel_, 132, "x", wxPoint(0, 0), wxSize(300, 80),
                                            0x200032 | (asked ? wxHW_SCROLLBAR_AUTO : 0));
        EXPECT_EQ(made->HasFlag(wxTE_NO_VSCROLL), !asked);
        EXPECT_TRUE(made->HasFlag(wxTE_MULTILINE) && made->HasFlag(wxTE_READONLY));
        made->Destroy();
    }
}

// Read from the screen: run apart, on a display of their own, where no other test's window
// can cover the control.
using TextControlsOnScreenTest = TextControlsTest;

// Right to left, a paragraph that begins with Latin letters (a product's name) stands at the
// right as the others do; the value read back is the text as given.
TEST_F(TextControlsOnScreenTest, APlainTextLaidOutRightToLeftStandsAtTheRight) {
    language("he", "");
    panel_->SetBackgroundColour(*wxWHITE);
    // "Demo removed", the Hebrew word last.
    const CStdString text = "Demo \xe4\xe5\xf1\xf8\nDemo";
    auto* plain = new StandardText(panel_, 131, text, wxPoint(0, 0), wxSize(300, 60),
                                   wxTE_MULTILINE | wxTE_READONLY | wxNO_BORDER);
    plain->SetBackgroundColour(*wxWHITE);
    plain->SetForegroundColour(*wxBLACK);
    plain->SetLayoutDirection(wxLayout_RightToLeft);
    EXPECT_EQ(plain->GetValue(), text.ToWxString());
    ASSERT_TRUE(guitest::pumpUntil([&] { return plain->IsShownOnScreen(); }));
    // Read from the page: the text control's own rectangle reads empty.
    const wxImage page = guitest::grabWindow(panel_);
    ASSERT_TRUE(page.IsOk());
    const wxImage pixels = page.GetSubImage(plain->GetRect());
    int leftmost = pixels.GetWidth();
    for (int y = 0; y < pixels.GetHeight(); ++y)
        for (int x = 0; x < pixels.GetWidth(); ++x)
            if (pixels.GetRed(x, y) < 0x80) leftmost = std::min(leftmost, x);
    ASSERT_LT(leftmost, pixels.GetWidth()) << "no text shown";
    EXPECT_GT(leftmost, pixels.GetWidth() / 2);
    // Set anew, the same.
    plain->SetValue("Demo");
    EXPECT_EQ(plain->GetValue(), "Demo");
}

// A note that scrolls shows whole lines in the height it is given, also when given another:
// no line is cut at its edges, and the last it shows ends where its text's room does. Its lines
// keep clear of its edges, where its focus frame stands within the note: a page, and a plain
// text either way it reads.
TEST_F(TextControlsOnScreenTest, ANoteThatScrollsShowsWholeLinesWithItsFrameClearOfThem) {
    language("he", "");
    panel_->SetBackgroundColour(*wxWHITE);
    CStdString paragraphs;
    for (int i = 1; i <= 6; ++i) {
        if (i > 1) paragraphs += "\n\n";
        paragraphs += "The printer \"Office " + std::to_string(i) + "\" still has documents waiting. \xe4\xe5\xf1\xf8.";
    }
    const struct {
        const char* what;
        bool plain;
        bool rightToLeft;
    } cases[] = {{"page", false, false}, {"plain", true, false}, {"plain-right-to-left", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextWindow* html = nullptr;
        StandardText* plain = nullptr;
        wxWindow* note = nullptr;
        if (c.plain) {
            note = plain = new StandardText(panel_, 131, paragraphs, wxPoint(10, 10), wxSize(300, 108),
                                            wxTE_MULTILINE | wxTE_READONLY | wxNO_BORDER);
            plain->SetBackgroundColour(*wxWHITE);
            if (c.rightToLeft) plain->SetLayoutDirection(wxLayout_RightToLeft);
        } else {
            note = html = new TextWindow(panel_, 130, wxPoint(10, 10), wxSize(300, 108), wxHW_SCROLLBAR_AUTO);
            CStdString page = paragraphs;
            page.Replace("\n", "<br>");
            html->SetHtmlText(page, "");
        }
        const int lineHeight = html ? html->GetParser()->GetCharHeight() : plain->GetCharHeight();
        note->SetFocus();
        for (const int room : {108, 97, 80, 61}) {
            SCOPED_TRACE(room);
            note->SetSize(wxSize(300, room));
            note->Refresh();
            // Drawn at its size, with the frame that shows it has the keyboard.
            ASSERT_TRUE(guitest::pumpUntil([&] {
                return wxWindow::FindFocus() == note && guitest::drawnFocusFrame(note).height == note->GetSize().y;
            }, 100));
            guitest::pumpEvents(3);
            EXPECT_LE(note->GetSize().y, room);
            EXPECT_GT(note->GetSize().y, room - lineHeight);
            EXPECT_EQ(guitest::linesCut(note), std::vector<std::string>{});
            EXPECT_TRUE(guitest::linesFillTheirRoom(note));
            const wxRect text = guitest::textRect(note);
            const wxRect frame = guitest::drawnFocusFrame(note);
            EXPECT_EQ(frame.GetTopLeft(), wxPoint(0, 0));
            EXPECT_LE(frame.GetRight(), note->GetSize().x - 1);
            EXPECT_LT(frame.y, text.y);
            EXPECT_GT(frame.GetBottom(), text.GetBottom());
        }
        guitest::saveScreenshot(frame_, std::string("note-whole-lines-") + c.what);
        note->Destroy();
    }
}

// The words a line of the page is drawn in, each by itself, in order (the first stands at
// the right of a window laid out right to left).
std::vector<wxString> drawnWords(wxHtmlCell* cell) {
    std::vector<wxString> words;
    for (; cell; cell = cell->GetNext()) {
        if (wxHtmlCell* inner = cell->GetFirstChild()) {
            for (const wxString& word : drawnWords(inner)) words.push_back(word);
        } else if (cell->GetWidth() > 0 && !cell->ConvertToText(nullptr).empty()) {
            words.push_back(cell->ConvertToText(nullptr));
        }
    }
    return words;
}

// Laid out right to left (a button's, check box's or radio button's label in Hebrew), a text
// reads right to left as a whole: each word the window draws by itself begins with the
// right-to-left mark, so its blank stands at its left, also after a word in Latin letters,
// and an arrow points the way the line reads; a run of Latin words is drawn at once, in its
// own order. The text set is kept as it was given; left to right nothing changes.
TEST_F(TextControlsTest, ALabelLaidOutRightToLeftReadsRightToLeftAsAWhole) {
    language("he", "");
    const wxString m = wxString::FromUTF8("\u200f");
    auto he = [](const char* utf8) { return wxString::FromUTF8(utf8); };
    const wxString yes = he("\u05db\u05df,"), restart = he("\u05d4\u05e4\u05e2\u05dc"),
                   now = he("\u05e2\u05db\u05e9\u05d9\u05d5"), next = he("\u05d4\u05d1\u05d0"),
                   back = he("\u05d4\u05e7\u05d5\u05d3\u05dd");
    const struct {
        const char* text;  // in the Hebrew code page
        std::vector<wxString> words;
    } cases[] = {
        // "Yes, restart Windows now"
        {"\xeb\xef, \xe4\xf4\xf2\xec Windows \xf2\xeb\xf9\xe9\xe5",
         {m + yes + " ", m + restart + " ", m + "Windows ", m + now}},
        // "Next >" and "< Back", as the language file has them.
        {"\xe4\xe1\xe0 >", {m + next + " ", m + ">"}},
        {"< \xe4\xf7\xe5\xe3\xed", {m + "< ", m + back}},
        // A product's name inside the text; its digits go with it.
        {"\xe4\xf4\xf2\xec Demo Printer Suite 2000 \xf2\xeb\xf9\xe9\xe5",
         {m + restart + " ", m + "Demo Printer Suite 2000 ", m + now}},
        // Tags stay markup.
        {"<b>\xe4\xe1\xe0</b> Windows", {m + next, " ", m + "Windows"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextWindow* text = textWindow(panel_);
        text->SetHtmlText(c.text, "");
        text->SetLayoutDirection(wxLayout_RightToLeft);
        EXPECT_EQ(drawnWords(text->GetInternalRepresentation()), c.words);
        // Left to right again: the words as written.
        text->SetLayoutDirection(wxLayout_LeftToRight);
        const std::vector<wxString> plain = drawnWords(text->GetInternalRepresentation());
        EXPECT_TRUE(std::none_of(plain.begin(), plain.end(), [&](const wxString& w) { return w.Contains(m); }));
        text->Destroy();
    }
    // A page given whole is the page's own.
    TextWindow* page = textWindow(panel_);
    page->SetLayoutDirection(wxLayout_RightToLeft);
    page->SetPage("<html><body>a b</body></html>");
    EXPECT_EQ(drawnWords(page->GetInternalRepresentation()), (std::vector<wxString>{"a ", "b"}));
}

TEST_F(TextControlsTest, AClickedLinkGoesToTheShellAndRaisesTheLinkEventOnTheParent) {
    std::vector<int> raised;
    panel_->Bind(kEvtLinkClicked,
                 [&raised](wxCommandEvent& event) { raised.push_back(event.GetId()); });
    TextWindow* text = textWindow(panel_);
    text->SetHtmlText("Read <a href=\"http://example.com/help.htm\">the help</a>.", "");
    wxHtmlCell* link = wordCell(text->GetInternalRepresentation(), true);
    ASSERT_NE(link, nullptr);

    // The mouse pressed and released on the link.
    const wxPoint at = link->GetAbsPos() + wxPoint(2, 2);
    guitest::sendMouse(text, wxEVT_LEFT_DOWN, at.x, at.y);
    guitest::sendMouse(text, wxEVT_LEFT_UP, at.x, at.y);
    EXPECT_TRUE(guitest::pumpUntil([&raised] { return !raised.empty(); }));
    EXPECT_EQ(raised, std::vector<int>{130});
    const auto opened = machine_.machine().journalEntries("shell-execute");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second, "open\thttp://example.com/help.htm\t\t");

    // A link without a target opens nothing and still raises the event.
    raised.clear();
    text->OnLinkClicked(wxHtmlLinkInfo(""));
    EXPECT_TRUE(guitest::pumpUntil([&raised] { return !raised.empty(); }));
    EXPECT_EQ(machine_.machine().journalEntries("shell-execute").size(), 1u);
}

TEST_F(TextControlsTest, TheHandShowsOverALinkAndGoesWhenThePointerLeavesIt) {
    TextWindow* text = textWindow(panel_);
    text->SetHtmlText("plain <a href=\"x\">link</a>", "");
    wxHtmlCell* link = wordCell(text->GetInternalRepresentation(), true);
    ASSERT_NE(link, nullptr);
    wxHtmlCell* plain = wordCell(text->GetInternalRepresentation(), false);
    ASSERT_NE(plain, nullptr);

    text->OnCellMouseHover(plain, 1, 1);
    EXPECT_FALSE(text->IsHandCursorShown());
    text->OnCellMouseHover(link, 1, 1);
    EXPECT_TRUE(text->IsHandCursorShown());
    text->OnCellMouseHover(plain, 1, 1);
    EXPECT_FALSE(text->IsHandCursorShown());
}

}  // namespace
