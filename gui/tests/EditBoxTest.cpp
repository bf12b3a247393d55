#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/EditBox.h"
#include "gui/EditMask.h"
#include "gui/tests/ControlTestSupport.h"

namespace {

using guitest::sendKey;
using guitest::typeChar;

constexpr const char* kBlankIp = "   .   .   .   ";

TEST(EditMaskTest, TemplateAndModeFollowTheMask) {
    struct Case {
        const char* mask;
        const char* blank;
        bool ip;
    } cases[] = {
        {"IPADDRESS", kBlankIp, true},
        {"ipAddress", kBlankIp, true},
        {"###.###.###.###", kBlankIp, true},
        {"###.###.###", "   .   .   ", false},
        {"(#7a)-NXC/z", "(   )-   /z", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const EditMask mask(c.mask);
        EXPECT_EQ(mask.blankTemplate(), c.blank) << c.mask;
        EXPECT_EQ(mask.isIpAddress(), c.ip) << c.mask;
    }
}

TEST(EditMaskTest, KeysEditTheTextAndMoveTheCaretAsTheTemplateSays) {
    struct Case {
        const char* mask;
        const char* text;
        long caret;
        int key;
        const char* after;
        long caretAfter;
        bool passOn;
    } cases[] = {
        // Typing fills an octet; its last digit moves the caret past the dot.
        {"IPADDRESS", kBlankIp, 0, '1', "1  .   .   .   ", 1, false},
        {"IPADDRESS", "1  .   .   .   ", 1, '2', "12 .   .   .   ", 2, false},
        {"IPADDRESS", "12 .   .   .   ", 2, '3', "123.   .   .   ", 4, false},
        {"IPADDRESS", "30 .   .   .   ", 2, '9', "255.   .   .   ", 4, false},
        {"IPADDRESS", "001.002.003.99 ", 14, '9', "001.002.003.255", 15, false},
        {"IPADDRESS", "001.002.003.   ", 12, '7', "001.002.003.7  ", 13, false},
        // Only "#" positions take digits, and only digits.
        {"IPADDRESS", "123.   .   .   ", 3, '4', "123.   .   .   ", 3, false},
        {"IPADDRESS", kBlankIp, 0, 'a', kBlankIp, 0, false},
        {"##NN", "    ", 2, '5', "    ", 2, false},
        {"##-##", "  -  ", 1, '4', " 4-  ", 3, false},
        // A text that does not fill its template has no literal to skip to.
        {"##-##", "1", 1, '9', "19", 2, false},
        // Back-space blanks the input position left of the caret; on a literal it only moves.
        {"IPADDRESS", "123.   .   .   ", 4, WXK_BACK, "123.   .   .   ", 3, false},
        {"IPADDRESS", "123.   .   .   ", 3, WXK_BACK, "12 .   .   .   ", 2, false},
        {"IPADDRESS", "123.   .   .   ", 0, WXK_BACK, "123.   .   .   ", 0, false},
        // Delete blanks the input position at the caret.
        {"IPADDRESS", "123.   .   .   ", 1, WXK_DELETE, "1 3.   .   .   ", 1, false},
        {"IPADDRESS", "123.   .   .   ", 3, WXK_DELETE, "123.   .   .   ", 3, false},
        // Leaving an octet over its dot completes it; the caret then moves as usual.
        {"IPADDRESS", "1 2.   .   .   ", 3, WXK_RIGHT, " 12.   .   .   ", 3, true},
        {"IPADDRESS", "123.4  .   .   ", 4, WXK_LEFT, "123.  4.   .   ", 4, true},
        {"IPADDRESS", "123.4  .   .   ", 5, WXK_LEFT, "123.4  .   .   ", 5, true},
        {"IPADDRESS", "999.   .   .   ", 3, WXK_RIGHT, "255.   .   .   ", 3, true},
        {"##-##", "1 -  ", 2, WXK_RIGHT, "1 -  ", 2, true},
        // Other keys do nothing inside the mask; Tab always moves the focus.
        {"IPADDRESS", kBlankIp, 2, WXK_HOME, kBlankIp, 2, false},
        {"IPADDRESS", kBlankIp, 2, WXK_TAB, kBlankIp, 2, true},
        // At the end of the mask only the left arrow, and back-space after a blank, work as usual.
        {"IPADDRESS", "001.002.003.004", 15, WXK_LEFT, "001.002.003.004", 15, true},
        {"IPADDRESS", "001.002.003.004", 15, WXK_BACK, "001.002.003.004", 15, true},
        {"##-", "12-", 3, WXK_BACK, "12-", 3, false},
        {"IPADDRESS", "001.002.003.004", 15, '5', "001.002.003.004", 15, false},
    };
    for (const Case& c : cases) {
        const EditMask::KeyResult result = EditMask(c.mask).onKey(c.key, c.text, c.caret);
        const std::string which = std::string(c.mask) + " \"" + c.text + "\" at " + std::to_string(c.caret) +
                                  " key " + std::to_string(c.key);
        EXPECT_EQ(result.text, c.after) << which;
        EXPECT_EQ(result.caret, c.caretAfter) << which;
        EXPECT_EQ(result.passOn, c.passOn) << which;
    }
}

TEST(EditMaskTest, AnIpAddressShowsPaddedAndReadsBackPlain) {
    struct Case {
        const char* mask;
        const char* given;
        const char* shown;
        const char* read;
    } cases[] = {
        {"IPADDRESS", "192.168.1.5", "192.168.001.005", "192.168.1.5"},
        {"IPADDRESS", "Blank_IP", kBlankIp, kBlankIp},
        {"IPADDRESS", "BLANK_ip", kBlankIp, kBlankIp},
        {"IPADDRESS", kBlankIp, kBlankIp, kBlankIp},
        {"IPADDRESS", "10.1", "010.001.000.000", "10.1.0.0"},
        {"IPADDRESS", "abc", "000.000.000.000", "0.0.0.0"},
        {"IPADDRESS", " 7. 8.9.10", "007.008.009.010", "7.8.9.10"},
        // Numbers beyond 32 bits stop at the end of the range rather than wrap.
        {"IPADDRESS", "99999999999.1.1.1", "2147483647.001.001.001", "2147483647.1.1.1"},
        // Other boxes show what they are given; the blank address is the one exception.
        {"##-##", "12-34", "12-34", "12-34"},
        {"", "Blank_IP", kBlankIp, kBlankIp},
        {"", "1.2.3.4", "1.2.3.4", "1.2.3.4"},
    };
    for (const Case& c : cases) {
        const EditMask mask(c.mask);
        EXPECT_EQ(mask.shownText(c.given), c.shown) << c.mask << " " << c.given;
        EXPECT_EQ(mask.readText(mask.shownText(c.given)), c.read) << c.mask << " " << c.given;
    }
    // A half-typed address is read as it is shown.
    EXPECT_EQ(EditMask("IPADDRESS").readText("1  .   .   .   "), "1  .   .   .   ");
    EXPECT_EQ(EditMask("IPADDRESS").readText(""), "");
}

class EditBoxTest : public guitest::ControlTest {
protected:
    EditBox* box(const CStdString& mask, long style = 0, int maxLength = 0, const CStdString& text = "") {
        auto* made = new EditBox(panel_, 120, text, wxPoint(10, 10), wxSize(200, 24), style, mask, maxLength);
        made->Bind(wxEVT_TEXT, [this, made](wxCommandEvent&) { changes.push_back(made->GetText()); });
        return made;
    }

    std::vector<std::string> changes;  // the box's text at each change event
};

TEST_F(EditBoxTest, TypingIntoAnIpBoxRaisesOneChangePerKey) {
    EditBox* ip = box("IPADDRESS");
    EXPECT_TRUE(ip->IsIpAddress());
    EXPECT_EQ(ip->GetText(), kBlankIp);
    changes.clear();
    ip->SetInsertionPoint(0);
    for (char c : {'1', '9', '2'}) EXPECT_TRUE(typeChar(ip, c)) << c;
    EXPECT_EQ(changes, (std::vector<std::string>{"1  .   .   .   ", "19 .   .   .   ", "192.   .   .   "}));
    EXPECT_EQ(ip->GetInsertionPoint(), 4);
    for (char c : {'1', '6', '8', '1'}) typeChar(ip, c);
    EXPECT_EQ(ip->GetValue(), "192.168.1  .   ");
    EXPECT_EQ(ip->GetInsertionPoint(), 9);
    // A key that changes nothing raises nothing.
    changes.clear();
    EXPECT_TRUE(typeChar(ip, 'x'));
    EXPECT_TRUE(sendKey(ip, wxEVT_CHAR, WXK_HOME));
    EXPECT_TRUE(changes.empty());
    // Leaving the octet to the right completes it; the toolkit moves the caret.
    ip->SetInsertionPoint(11);
    EXPECT_FALSE(sendKey(ip, wxEVT_CHAR, WXK_RIGHT));
    EXPECT_EQ(ip->GetValue(), "192.168.  1.   ");
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(EditBoxTest, AnIpAddressIsShownPaddedAndReadBackPlain) {
    EditBox* ip = box("ipaddress");
    changes.clear();
    ip->SetText("192.168.1.5");
    EXPECT_EQ(ip->GetValue(), "192.168.001.005");
    EXPECT_EQ(ip->GetText(), "192.168.1.5");
    EXPECT_EQ(changes, (std::vector<std::string>{"192.168.1.5"}));
    EXPECT_EQ(ip->GetInsertionPoint(), 15);
    ip->SetText("Blank_IP");
    EXPECT_EQ(ip->GetText(), kBlankIp);
}

TEST_F(EditBoxTest, TheTemplateReplacesTheGivenTextAndTheLengthLimitIsTheBoxs) {
    struct Case {
        const char* mask;
        int maxLength;
        const char* text;
        const char* shown;
        std::size_t limit;
    } cases[] = {
        {"", 0, "given", "given", 255},
        {"", 8, "given", "given", 8},
        {"IPADDRESS", 0, "given", kBlankIp, 255},
        // A limit below the mask's length would cut the template.
        {"##-##", 3, "given", "  -  ", 5},
    };
    for (const Case& c : cases) {
        EditBox* made = box(c.mask, 0, c.maxLength, c.text);
        EXPECT_EQ(made->GetValue(), c.shown) << c.mask;
        made->ChangeValue(wxString('7', c.limit));
        made->AppendText("8");
        EXPECT_EQ(made->GetValue(), wxString('7', c.limit)) << c.mask << " " << c.maxLength;
        made->Destroy();
    }
}

TEST_F(EditBoxTest, ADigitsOnlyBoxBeepsAtOtherCharactersAndLetsTheRestThrough) {
    EditBox* digits = box("", EditBox::kDigitsOnly);
    EXPECT_TRUE(digits->IsDigitsOnly());
    EXPECT_FALSE(digits->HasFlag(EditBox::kDigitsOnly));  // not the toolkit's bit
    EXPECT_TRUE(typeChar(digits, 'a'));                    // taken and dropped
    EXPECT_TRUE(typeChar(digits, ' '));
    EXPECT_EQ(machine_.machine().journalEntries("beep").size(), 2u);
    EXPECT_FALSE(typeChar(digits, '5'));  // typed as usual
    EXPECT_FALSE(sendKey(digits, wxEVT_CHAR, WXK_LEFT));
    EXPECT_FALSE(sendKey(digits, wxEVT_CHAR, WXK_BACK, WXK_BACK));
    EXPECT_EQ(machine_.machine().journalEntries("beep").size(), 2u);
    // Without the bit every key goes through.
    EXPECT_FALSE(typeChar(box(""), 'a'));
}

TEST_F(EditBoxTest, ADisabledBoxTakesNoKeyButKeepsItsNativeControlAndTheFocusMoving) {
    EditBox* ip = box("IPADDRESS");
    EditBox* readOnly = box("", wxTE_READONLY);
    EXPECT_TRUE(ip->Enable(false));
    EXPECT_FALSE(ip->Enable(false));
    EXPECT_FALSE(ip->IsBoxEnabled());
    EXPECT_TRUE(ip->IsEnabled());
    EXPECT_FALSE(ip->IsEditable());
    EXPECT_EQ(ip->GetBackgroundColour(), wxColour(212, 208, 200));
    EXPECT_EQ(ip->GetForegroundColour(), wxColour(128, 128, 128));
    ip->SetInsertionPoint(0);
    changes.clear();
    EXPECT_TRUE(typeChar(ip, '1'));
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(sendKey(ip, wxEVT_CHAR, WXK_TAB, WXK_TAB));

    EXPECT_TRUE(ip->Enable(true));
    EXPECT_TRUE(ip->IsEditable());
    EXPECT_EQ(ip->GetBackgroundColour(), *wxWHITE);
    EXPECT_EQ(ip->GetForegroundColour(), *wxBLACK);

    EXPECT_TRUE(readOnly->Enable(false));
    EXPECT_TRUE(readOnly->Enable(true));
    EXPECT_FALSE(readOnly->IsEditable());
    // A read-only box puts the caret at the start of a text it is given.
    readOnly->SetText("read only");
    EXPECT_EQ(readOnly->GetInsertionPoint(), 0);
}

}  // namespace
