#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/GuiEvents.h"
#include "gui/IPAddressBox.h"
#include "gui/TemplateItem.h"
#include "gui/tests/ControlTestSupport.h"
#include "gui/tests/MessageBoxRecorder.h"

namespace {

using guitest::pumpEvents;
using guitest::pumpUntil;

constexpr const char* kTexts =
    "InvalidIP=%s is not a valid entry. Please specify a value between %u and %u for this field.\r\n"
    "SIMPLE_ERROR_TITLE=Error\r\n";

class IPAddressBoxTest : public guitest::ControlTest {
protected:
    IPAddressBoxTest() {
        language("en", kTexts);
        panel_->Bind(kEvtIPChange, [this](wxCommandEvent& event) { changes_.push_back(event.GetId()); });
    }
    ~IPAddressBoxTest() override { panel_->DestroyChildren(); }

    IPAddressBox* box(bool subnet, const wxPoint& at = wxPoint(20, 20)) {
        const int id = WindowRegistry::Register("Address");
        auto* made = new IPAddressBox(panel_, id, at, "", subnet);
        WindowRegistry::SetWindow(id, made);
        return made;
    }
    std::string fields(IPAddressBox* ip) {
        std::string shown;
        for (int k = 1; k <= 4; ++k) shown += "[" + ip->Field(k)->GetValue().utf8_string() + "]";
        return shown;
    }
    // The IPChange events the page received since the last call.
    std::size_t changes() {
        wxTheApp->ProcessPendingEvents();
        const std::size_t count = changes_.size();
        changes_.clear();
        return count;
    }

    guitest::MessageBoxRecorder boxes_;
    std::vector<int> changes_;
};

TEST_F(IPAddressBoxTest, TheBoxLaysItsPartsOverItselfAsSiblingsAndStartsEmpty) {
    IPAddressBox* ip = box(false, wxPoint(30, 40));
    EXPECT_EQ(ip->GetSize(), wxSize(144, 20));
    EXPECT_EQ(ip->GetClassInfo()->GetClassName(), wxString("IPAddressBox"));
    EXPECT_TRUE(ip->IsKindOf(wxCLASSINFO(wxControl)));
    const struct {
        int id;
        int x;
        int width;
        const char* text;
    } parts[] = {{2008, 32, 6, "  "}, {2004, 38, 25, ""}, {2001, 62, 12, " . "}, {2005, 73, 25, ""},
                 {2002, 97, 12, " . "}, {2006, 108, 25, ""}, {2003, 132, 12, " . "}, {2007, 143, 25, ""},
                 {2009, 168, 4, "  "}};
    for (const auto& part : parts) {
        wxWindow* window = panel_->FindWindow(part.id);
        ASSERT_NE(window, nullptr) << part.id;
        EXPECT_EQ(window->GetParent(), panel_);
        EXPECT_EQ(window->GetRect(), wxRect(part.x, 42, part.width, 16)) << part.id;
        EXPECT_EQ(window->GetLabel().empty() ? static_cast<wxTextCtrl*>(window)->GetValue() : window->GetLabel(),
                  part.text)
            << part.id;
    }
    EXPECT_EQ(ip->GetValue(), "...");
    EXPECT_EQ(changes(), 0u);
}

TEST_F(IPAddressBoxTest, SetValueShowsFourPartsAndChecksEachChangedFieldAsTyped) {
    const struct {
        bool subnet;
        const char* value;
        const char* shown;
        std::size_t messages;
    } cases[] = {
        {false, "192.168.0.1", "192.168.0.1", 0}, {false, "10.1", "10.1.0.0", 0},
        {false, "1.2.3.4.5", "1.2.3.4", 0},       {false, "BLANK_IP", "...", 0},
        {true, "empty", "...", 0},                {false, "0.0.0.0", "223.0.0.0", 1},
        {true, "0.0.0.0", "0.0.0.0", 0},          {true, "255.255.300.0", "255.255.255.0", 1},
        {false, "x.1.2.3", "223.1.2.3", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        panel_->DestroyChildren();
        const std::size_t before = boxes_.boxes().size();
        IPAddressBox* ip = box(c.subnet);
        ip->SetValue(c.value);
        EXPECT_EQ(ip->GetValue(), c.shown);
        EXPECT_EQ(boxes_.boxes().size() - before, c.messages);
    }
    // The message fills in the entry and the range; its caption is the language's.
    const auto shown = boxes_.boxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().text, "0 is not a valid entry. Please specify a value between 1 and 223 for this field.");
    EXPECT_EQ(shown.front().caption, "Error");
    EXPECT_EQ(shown.front().style, 0x101);
    // A script's value tells the page nothing.
    EXPECT_EQ(changes(), 0u);
}

// Typed or clicked through the display: run apart, on a display of their own.
using IPAddressBoxRealInputTest = IPAddressBoxTest;

TEST_F(IPAddressBoxRealInputTest, TypingMovesThroughTheFieldsAndKeepsEachInItsRange) {
    IPAddressBox* ip = box(false);
    wxTextCtrl* one = ip->Field(1);
    wxTextCtrl* two = ip->Field(2);
    wxTextCtrl* three = ip->Field(3);
    ASSERT_TRUE(pumpUntil([&] { return ip->Field(4)->IsShownOnScreen(); }));
    ip->FocusFirstField();
    ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == one; }));
    // Typed for real, through the display, one key at a time until its effect shows; a key
    // that is to change nothing is typed once.
    wxUIActionSimulator input;
    auto type = [&](int key, const std::function<bool()>& done) {
        ASSERT_TRUE(realInput([&] { input.Char(key); }, done)) << key;
    };
    auto once = [&](int key) { realInput([&] { input.Char(key); }, [] { return true; }); };
    auto holds = [](wxTextCtrl* field, const char* text) { return [=] { return field->GetValue() == text; }; };
    auto focused = [](wxWindow* window) { return [=] { return wxWindow::FindFocus() == window; }; };
    auto selectedAll = [](wxTextCtrl* field) {
        long from = 0, to = 0;
        field->GetSelection(&from, &to);
        return from == 0 && to == field->GetLastPosition() && to > 0;
    };

    type('1', holds(one, "1"));
    type('9', holds(one, "19"));
    type('2', focused(two));
    EXPECT_EQ(changes(), 3u);
    EXPECT_EQ(fields(ip), "[192][][][]");
    // A dot in an empty field and a letter do nothing.
    once('.');
    once('a');
    pumpEvents(20);
    // The focus stays (another test on the shared display may take it away from us, so
    // only "did not move on" is asked).
    EXPECT_NE(wxWindow::FindFocus(), three);
    EXPECT_EQ(fields(ip), "[192][][][]");
    EXPECT_EQ(changes(), 0u);
    // Beyond the range the field shows its maximum, selected, and the user is told.
    type('3', holds(two, "3"));
    type('0', holds(two, "30"));
    type('0', holds(two, "255"));
    EXPECT_TRUE(selectedAll(two));
    EXPECT_NE(wxWindow::FindFocus(), three);
    EXPECT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(changes(), 3u);
    // The typed text replaces the selection; a dot ends a field that holds more.
    type('1', holds(two, "1"));
    type('6', holds(two, "16"));
    type('.', focused(three));
    EXPECT_EQ(fields(ip), "[192][16][][]");
    EXPECT_EQ(changes(), 2u);
    // Back-space in an empty field goes back to the end of the one before.
    type(WXK_BACK, focused(two));
    EXPECT_EQ(two->GetInsertionPoint(), 2);
    EXPECT_EQ(changes(), 1u);
    EXPECT_EQ(ip->GetValue(), "192.16..");

    // A press on the box between the parts puts the caret in the field it falls on.
    guitest::sendMouse(ip, wxEVT_LEFT_DOWN, 8 + 5, 8);
    EXPECT_EQ(wxWindow::FindFocus(), one);
    EXPECT_EQ(one->GetInsertionPoint(), 1);
}

TEST_F(IPAddressBoxRealInputTest, AnAddressBoxTakesNoZeroInItsFirstFieldButASubnetBoxDoes) {
    for (bool subnet : {false, true}) {
        SCOPED_TRACE(subnet);
        panel_->DestroyChildren();
        IPAddressBox* ip = box(subnet);
        ASSERT_TRUE(pumpUntil([&] { return ip->Field(1)->IsShownOnScreen(); }));
        ip->FocusFirstField();
        ASSERT_TRUE(pumpUntil([&] { return wxWindow::FindFocus() == ip->Field(1); }));
        // Typed for real, through the display.
        wxUIActionSimulator input;
        EXPECT_TRUE(realInput([&] { input.Char('0'); }, [&] { return !ip->Field(1)->GetValue().empty(); }));
        EXPECT_EQ(ip->Field(1)->GetValue(), subnet ? "0" : "223");
    }
}

TEST_F(IPAddressBoxTest, DisablingMakesTheFieldsReadOnlyOnceAndPressesThenDoNothing) {
    IPAddressBox* ip = box(false);
    ip->SetValue("10.0.0.1");
    EXPECT_TRUE(ip->Enable(false));
    EXPECT_FALSE(ip->Enable(false));
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(ip->Field(k)->IsEditable());
    EXPECT_EQ(ip->Field(1)->GetBackgroundColour(), wxColour(212, 208, 200));
    ip->Field(4)->SetFocus();
    guitest::sendMouse(ip, wxEVT_LEFT_DOWN, 8 + 5, 8);
    EXPECT_NE(wxWindow::FindFocus(), ip->Field(1));
    EXPECT_TRUE(ip->Enable(true));
    EXPECT_TRUE(ip->Field(1)->IsEditable());
}

TEST_F(IPAddressBoxTest, PressPositionsMapToFieldsAndCaretsInEitherReadingDirection) {
    const struct {
        const char* language;
        int x;
        int field;
        int offset;
    } presses[] = {{"en", 7, 0, 0},  {"en", 8, 1, 0},   {"en", 50, 2, 7},   {"en", 137, 4, 24},
                   {"en", 138, 0, 0}, {"he", 130, 1, 4}, {"he", 20, 4, 9}, {"he", 140, 0, -2}};
    for (const auto& p : presses) {
        language(p.language, kTexts);
        EXPECT_EQ(ipFieldAt(p.x, true), p.field) << p.language << " " << p.x;
        EXPECT_EQ(ipFieldAt(p.x, false), p.offset) << p.language << " " << p.x;
    }
    const struct {
        const char* language;
        int n, offset, caret;
    } carets[] = {{"en", 3, 3, 0}, {"en", 3, 4, 1}, {"en", 3, 15, 2}, {"en", 3, 16, 3}, {"he", 3, 5, 0},
                  {"he", 3, 11, 1}, {"en", 2, 9, 0}, {"en", 2, 10, 1}, {"en", 2, 16, 2}, {"en", 1, 12, 0},
                  {"en", 1, 13, 1}, {"en", 0, 20, 1}};
    for (const auto& c : carets) {
        language(c.language, kTexts);
        EXPECT_EQ(ipCaretPosition(c.n, c.offset), c.caret) << c.language << " " << c.n << " " << c.offset;
    }
}

TEST_F(IPAddressBoxTest, TheInvalidEntryTextIsFilledInNeverUsedAsAFormat) {
    const struct {
        const char* pattern;
        const char* message;
    } cases[] = {
        {"%s is not valid (%u-%u).", "300 is not valid (0-255)."},
        {"%u..%u: %s", "300..0: 255"},  // filled in the order given
        {"100%% %n%x %s %u %u %u %s", "100% %n%x 300 0 255 %u %s"},
    };
    for (const auto& c : cases) EXPECT_EQ(invalidIpMessage(c.pattern, "300", 0, 255), c.message) << c.pattern;
    // Without "%u" the user is not told.
    language("en", "InvalidIP=Not valid: %s\r\n");
    EXPECT_FALSE(IpEventHandler::CheckRange("300", 0, 255));
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_TRUE(IpEventHandler::CheckRange("0255", 0, 255));
    EXPECT_FALSE(IpEventHandler::CheckRange("99999999999999999999999", 0, 255));
}

// The looks, through the factory as the wizard makes them, saved only when GUI_SHOTS_DIR is set.
TEST_F(IPAddressBoxTest, TheFactoryMirrorsTheBoxAndItsPartsInARightToLeftInterface) {
    for (const char* code : {"he", "en"}) {
        SCOPED_TRACE(code);
        language(code, kTexts);
        panel_->DestroyChildren();
        WindowRegistry::ResetForTests();
        std::vector<IPAddressBox*> made;
        for (int row = 0; row < 3; ++row) {
            TemplateItem item;
            item.kind = kKindIPAddressBox;
            item.SetName(row == 0 ? "Address" : row == 1 ? "Mask" : "Gateway");
            item.x = 20;
            item.y = 20 + 30 * row;
            item.width = 10;  // not used: the box has its own size
            item.height = 10;
            if (row == 1) item.SetMask("subnet");
            made.push_back(dynamic_cast<IPAddressBox*>(item.Create(panel_, nullptr)));
            ASSERT_NE(made.back(), nullptr);
        }
        EXPECT_FALSE(made[0]->IsSubnet());
        EXPECT_TRUE(made[1]->IsSubnet());
        made[0]->SetValue("192.168.100.255");  // three digits in every field
        made[1]->SetValue("255.255.255.0");
        made[2]->SetValue("10.0.0.138");
        made[2]->Enable(false);
        const int width = panel_->GetClientSize().x;
        const wxRect box = made[0]->GetRect();
        const wxRect first = made[0]->Field(1)->GetRect();
        if (std::string(code) == "he") {
            EXPECT_EQ(box.x, width - 20 - 144);
            EXPECT_EQ(first.x, box.x + 144 - 8 - 25);  // field 1 at the box's right
        } else {
            EXPECT_EQ(box.x, 20);
            EXPECT_EQ(first.x, 28);
        }
        ASSERT_TRUE(pumpUntil([&] { return made[2]->Field(4)->IsShownOnScreen(); }));
        guitest::saveScreenshot(panel_, std::string("ip-address-box-") + code);
    }
}

}  // namespace
