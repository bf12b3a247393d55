// The value operations scripts call on controls by name, per control class.
#include <gtest/gtest.h>

#include <wx/statbox.h>

#include <string>
#include <vector>

#include "gui/BitmapListBox.h"
#include "gui/BoxData.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/ControlData.h"
#include "gui/ControlValues.h"
#include "gui/WxText.h"
#include "gui/EditBox.h"
#include "gui/GridControl.h"
#include "gui/IPAddressBox.h"
#include "gui/LangBitmapList.h"
#include "gui/LeafControls.h"
#include "gui/ListBox.h"
#include "gui/RadioButton.h"
#include "gui/StandardText.h"
#include "gui/TextWindow.h"
#include "gui/tests/ControlTestSupport.h"

namespace {

using Texts = std::vector<std::string>;

// List data that counts how often its items were computed again.
class CountingData : public BoxData {
public:
    // Leaves the items untouched, so rows given through SetItems are still there after a refetch
    // and the count is the one trace of it.
    void Fill() override { ++fills; }
    int fills = 0;
};

// Makes real controls on the panel, registers them by name and drives them through the free
// functions scripts use. The tests then compare two sides: what the control shows and what the
// registry holds under its name.
class ControlValuesTest : public guitest::ControlTest {
protected:
    // The base constructor has already loaded an "en" without texts. This writes and loads the
    // same file again with one key, so that %Global.Greeting% resolves to Hello.
    ControlValuesTest() { language("en", "Greeting=Hello\r\n"); }
    // Runs before the base destructor, so the controls are gone by the time the frame is destroyed
    // and the registry is reset.
    ~ControlValuesTest() override { panel_->DestroyChildren(); }

    // The name is registered first, because the control needs the id when it is made. The window
    // is attached to the id afterwards, which is what lets setControlValue reach it by name.
    // Returns the type that make returns, so callers need no cast.
    template <typename Make>
    static auto add(const char* name, Make make) {
        return guitest::registered(name, make);
    }
    // Reads the registry instead of the window, so a test can tell a value that was stored from
    // one that is merely shown.
    static std::string stored(const char* name) {
        return WindowRegistry::GetValue(WindowRegistry::GetIdByName(name));
    }
    static void store(const char* name, const char* value) {
        WindowRegistry::SetValue(WindowRegistry::GetIdByName(name), value);
    }
    // Call it once per data object, since it adds the two columns each time. The box is given the
    // address of the data, so the caller declares the data first and keeps it while the box is in
    // use. An item such as "a|1" fills both columns of a row.
    ListBox* list(const char* name, CountingData& data, const std::vector<CStdString>& items) {
        data.AddColumn("Name", 80);
        data.AddColumn("Size", 40);
        data.SetItems(items);
        return add(name, [&](int id) {
            return new ListBox(panel_, id, &data, wxPoint(0, 0), wxSize(200, 120), wxLC_REPORT | wxLC_SINGLE_SEL);
        });
    }
    // Adds no columns, unlike list(): an entry's text stays whole, so "Blue|b" is read back with
    // its bar.
    ComboBox* combo(const char* name, CountingData& data, const std::vector<CStdString>& items) {
        data.SetItems(items);
        return add(name, [&](int id) {
            return new ComboBox(panel_, id, &data, wxPoint(0, 130), wxSize(150, -1), wxCB_DROPDOWN | wxCB_READONLY);
        });
    }
    // GetItemText without a column reads the first one, so the item "a|1" appears here as "a".
    static Texts rows(ListBox& box) {
        Texts texts;
        for (long row = 0; row < box.GetItemCount(); ++row) texts.push_back(box.GetItemText(row).utf8_string());
        return texts;
    }
    // Starting from -1 includes row 0 in the search. The result is -1 when nothing is selected,
    // and one row is enough because list() makes single-selection boxes.
    static long selectedRow(ListBox& box) { return box.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }
};

TEST_F(ControlValuesTest, ACheckBoxTakesStatesAndOtherWordsAsItsLabel) {
    CheckBox* box = add("Check", [this](int id) { return new CheckBox(panel_, id, "label", wxPoint(0, 0), wxSize(150, 20)); });
    struct Case {
        const char* value;
        bool checked;
        const char* stored;
        const char* label;
    } cases[] = {
        {"1", true, "true", "label"},
        {"0", false, "false", "label"},
        {"TRUE", true, "TRUE", "label"},
        {"Yes", true, "TRUE", "Yes"},             // a label: nothing stored, the state kept
        {"%Global.Greeting%", true, "TRUE", "Hello"},
        {"", true, "TRUE", "Hello"},              // an empty label changes nothing
        {"False", false, "False", "Hello"},
    };
    // The cases build on one another, as one box goes through them in order. "1" is stored as
    // "true", but "TRUE" keeps its spelling, and that is the value still stored after the label
    // cases that follow it.
    for (const Case& c : cases) {
        // Registered as "Check" and addressed as "check": the lookup by name ignores letter case.
        setControlValue("check", c.value);
        EXPECT_EQ(box->IsChecked(), c.checked) << c.value;
        EXPECT_EQ(stored("Check"), c.stored) << c.value;
        EXPECT_EQ(box->LabelText(), c.label) << c.value;
    }
}

TEST_F(ControlValuesTest, ARadioGroupAlwaysKeepsOneButtonOn) {
    std::vector<RadioButton*> buttons;
    for (const char* name : {"R1", "R2", "R3", "Other"}) {
        // A button with the group style starts a group and those after it join, which gives R1,
        // R2, R3 as one group and Other alone as the second.
        const long style = std::string(name) == "R1" || std::string(name) == "Other" ? RadioButton::kGroupStyle : 0;
        buttons.push_back(add(name, [&](int id) {
            // The button is made before push_back adds it, so size() is still 0, 1, 2, 3 and the
            // buttons stand at y 0, 30, 60 and 90.
            return new RadioButton(panel_, id, name, wxPoint(0, 30 * static_cast<int>(buttons.size())),
                                   wxSize(150, 20), style);
        }));
    }
    // The four stored values followed by the four checked states in the same order, so one
    // comparison also catches a change in a button that was not addressed. "false false true true
    // 0011" means R3 and Other are on, in the registry and on screen alike.
    auto states = [&] {
        std::string text;
        for (const char* name : {"R1", "R2", "R3", "Other"}) text += stored(name) + " ";
        for (RadioButton* button : buttons) text += button->IsChecked() ? "1" : "0";
        return text;
    };
    struct Case {
        const char* name;
        const char* value;
        const char* expected;
    } cases[] = {
        {"R3", "1", "false false true true 0011"},  // the other group's first started on
        {"R2", "false", "true false false true 1001"},  // "false" turns the group's first on
        {"R2", "true", "false true false true 0101"},
        {"R3", "no", "false true false true 0101"},  // a label: nothing changes or is stored
    };
    // Each case starts from the state the one before it left. In the second, R2 is already off and
    // R3 is on, yet "false" for R2 moves the choice to R1 and turns R3 off.
    for (const Case& c : cases) {
        setControlValue(c.name, c.value);
        EXPECT_EQ(states(), c.expected) << c.name << "," << c.value;
    }
    EXPECT_EQ(buttons[2]->LabelText(), "no");
}

TEST_F(ControlValuesTest, TextControlsShowAndStoreTheResolvedValue) {
    EditBox* edit = add("Edit", [this](int id) {
        return new EditBox(panel_, id, "", wxPoint(0, 0), wxSize(150, -1), 0, "", 0);
    });
    StandardText* plain = add("Plain", [this](int id) {
        return new StandardText(panel_, id, "", wxPoint(0, 30), wxSize(150, -1), 0);
    });
    TextWindow* html = add("Html", [this](int id) {
        return new TextWindow(panel_, id, wxPoint(0, 60), wxSize(150, 40), 0);
    });
    wxStaticBox* frame = add("Frame", [this](int id) {
        return new wxStaticBox(panel_, id, "", wxPoint(0, 110), wxSize(150, 60));
    });
    IPAddressBox* address = add("Address", [this](int id) {
        return new IPAddressBox(panel_, id, wxPoint(0, 180), "", false);
    });
    for (const char* name : {"Edit", "Plain", "Html", "Frame"}) setControlValue(name, "%Global.Greeting% there");
    EXPECT_EQ(edit->GetText(), "Hello there");
    EXPECT_EQ(plain->GetValue(), "Hello there");
    // The page text has markup around the value, so it is searched instead of compared whole.
    EXPECT_NE(html->GetPageText().find("Hello there"), std::string::npos);
    EXPECT_EQ(frame->GetLabel(), "Hello there");
    for (const char* name : {"Edit", "Plain", "Html", "Frame"}) EXPECT_EQ(stored(name), "Hello there") << name;
    setControlValue("Address", "10.1.2.3");
    EXPECT_EQ(address->GetValue(), "10.1.2.3");
    EXPECT_EQ(stored("Address"), "10.1.2.3");
    setControlValue("Nothing", "x");  // no window: nothing, no crash
}

// Right to left, a text set by the script comes back as it was set, byte for byte (its own
// right-to-left mark included), and its first line's length is its own; the marks of the
// reading order are in what the toolkit shows only.
TEST_F(ControlValuesTest, ATextSetRightToLeftComesBackAsSetAndOnlyTheToolkitHasTheMarks) {
    // Loaded before the controls are made, in place of the "en" from the constructor.
    language("he", "");
    StandardText* plain = add("Plain", [this](int id) {
        return new StandardText(panel_, id, "", wxPoint(0, 0), wxSize(300, 60), wxTE_MULTILINE | wxTE_READONLY);
    });
    TextWindow* html = add("Html", [this](int id) {
        return new TextWindow(panel_, id, wxPoint(0, 70), wxSize(300, 60), wxHW_SCROLLBAR_NEVER);
    });
    // These controls are made directly, not through the control factory, so the test sets their
    // direction itself, and does so before the text arrives.
    for (wxWindow* text : {static_cast<wxWindow*>(plain), static_cast<wxWindow*>(html)})
        text->SetLayoutDirection(wxLayout_RightToLeft);
    // "Demo Printer Suite removed" with the text's own right-to-left mark (0xFE in the code
    // page) before it, and a second line.
    const CStdString text =
        "\xfe"
        "Demo Printer Suite \xe4\xe5\xf1\xf8\nDemo <b>\xe4\xe5\xf1\xf8</b>";
    // The same mark as the 0xFE byte above, as the Unicode character that the toolkit's strings
    // hold.
    const wxString mark(wxUniChar(0x200F), 1);
    for (const char* name : {"Plain", "Html"}) setControlValue(name, text);

    for (const char* name : {"Plain", "Html"}) EXPECT_EQ(stored(name), text) << name;
    EXPECT_EQ(FromWxString(plain->GetValue()), text);
    // "Demo Printer Suite " has 19 characters and the last word 4. With the text's own mark that
    // makes 24; counting the mark added for display would give 25.
    EXPECT_EQ(getControlSize("Plain"), 24);  // the mark and the 23 letters and blanks of line 1
    EXPECT_EQ(plain->GetLineText(1), wxString::FromUTF8("Demo <b>\xd7\x94\xd7\x95\xd7\xa1\xd7\xa8</b>"));
    // The qualified call goes past StandardText's own GetValue to the raw content. Each line there
    // starts with an added mark, so the first line starts with two: the added one and the text's
    // own.
    EXPECT_EQ(plain->wxTextCtrl::GetValue(),
              mark + text.ToWxString().BeforeFirst('\n') + "\n" + mark + text.ToWxString().AfterFirst('\n'));
    EXPECT_NE(html->GetPageText().find(">" + text + "</body>"), std::string::npos) << html->GetPageText();
    // What the HTML window draws has a mark before each word besides the text's own.
    const wxString drawn = html->ToText();
    // A lower bound, not an exact count: the text's own mark alone would give 1.
    EXPECT_GE(drawn.Freq(wxUniChar(0x200F)), 4) << drawn.utf8_string();
    guitest::saveScreenshot(panel_, "text-set-right-to-left");

    // Left to right again: the same text, and no mark but its own.
    plain->SetLayoutDirection(wxLayout_LeftToRight);
    html->SetLayoutDirection(wxLayout_LeftToRight);
    // The text is not set again after the change of direction, so the controls themselves must
    // have taken the added marks out.
    EXPECT_EQ(FromWxString(plain->GetValue()), text);
    EXPECT_EQ(plain->wxTextCtrl::GetValue(), text.ToWxString());
    EXPECT_EQ(html->ToText().Freq(wxUniChar(0x200F)), 1);
}

TEST_F(ControlValuesTest, ListsSelectTheEntryAndStoreTheValueAsGiven) {
    CountingData listData;
    CountingData comboData;
    ListBox* rowsBox = list("List", listData, {"a|1", "b|2", "c|3"});
    ComboBox* box = combo("Combo", comboData, {"Red|r", "Green|g"});

    // The value is matched against the first column, so "b" finds the row made from "b|2".
    setControlValue("List", "b");
    EXPECT_EQ(selectedRow(*rowsBox), 1);
    EXPECT_EQ(stored("List"), "b");
    setControlValue("List", "zzz");  // no such row: the selection stays
    EXPECT_EQ(selectedRow(*rowsBox), 1);
    EXPECT_EQ(stored("List"), "zzz");

    setControlValue("Combo", "Green");
    EXPECT_EQ(box->GetSelection(), 1);
    // Two differences show here: an unmatched value clears the combo box's selection where the
    // list box kept its own, and the variable is not resolved as it is for text controls.
    setControlValue("Combo", "%Global.Greeting%");  // stored as given, no entry selected
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(stored("Combo"), "%Global.Greeting%");
}

TEST_F(ControlValuesTest, ListDataIsAddedRemovedAndCleared) {
    CountingData listData;
    CountingData comboData;
    ListBox* rowsBox = list("List", listData, {"a|1", "b|2", "c|3"});
    ComboBox* box = combo("Combo", comboData, {"Red|r"});
    // Taken after the list is made, so that fills during its construction do not count.
    const int listFills = listData.fills;

    addControlValue("List", "d|4", true);  // shown again as it is
    EXPECT_EQ(rows(*rowsBox), (Texts{"a", "b", "c", "d"}));
    EXPECT_EQ(listData.fills, listFills);
    addControlValue("List", "e|5", false);  // fetched again
    EXPECT_EQ(listData.fills, listFills + 1);
    EXPECT_EQ(rows(*rowsBox), (Texts{"a", "b", "c", "d", "e"}));
    addControlValue("Combo", "Blue|b", false);
    EXPECT_EQ(box->GetCount(), 2u);
    EXPECT_EQ(box->GetItemText(1), "Blue|b");

    removeListItem("List", "b", true);
    EXPECT_EQ(rows(*rowsBox), (Texts{"a", "c", "d", "e"}));
    // The item must leave the data as well as the window, or the next refresh would bring the row
    // back.
    EXPECT_EQ(listData.GetItems().size(), 4u);
    EXPECT_EQ(rowsBox->GetItemState(0, wxLIST_STATE_FOCUSED), wxLIST_STATE_FOCUSED);
    setControlValue("List", "d");
    removeListItem("List", "zzz", true);  // no such row: not shown again, the selection kept
    // The rows are now a, c, d, e, so "d" is at index 2.
    EXPECT_EQ(selectedRow(*rowsBox), 2);
    removeListItem("Combo", "Red", true);  // only list boxes
    EXPECT_EQ(box->GetCount(), 2u);

    clearControl("List");
    clearControl("Combo");
    EXPECT_EQ(rowsBox->GetItemCount(), 0);
    EXPECT_TRUE(listData.GetItems().empty());
    EXPECT_EQ(box->GetCount(), 0u);
    EXPECT_TRUE(comboData.GetItems().empty());
}

TEST_F(ControlValuesTest, AMaximumLengthIsSetOnlyWhenAboveZero) {
    EditBox* edit = add("Edit", [this](int id) {
        return new EditBox(panel_, id, "", wxPoint(0, 0), wxSize(150, -1), 0, "", 0);
    });
    // The toolkit refuses what is typed beyond the limit.
    auto kept = [&] {
        // Emptied first, so that letters kept from an earlier round do not use up the limit.
        edit->SetText("");
        for (char c : std::string("abcdefgh")) edit->AppendText(wxString(c));
        return edit->GetText();
    };
    setEditMaxLength("Edit", "5");
    ASSERT_EQ(kept(), "abcde");
    // Zero, a negative number, a word and an empty text all leave the earlier limit of 5 in force;
    // none of them lifts it.
    for (const char* length : {"0", "-5", "abc", ""}) {
        setEditMaxLength("Edit", length);
        EXPECT_EQ(kept(), "abcde") << length;
    }
    // The leading digits count and the rest is ignored: "7x" sets 7, so seven of the eight letters
    // stay.
    setEditMaxLength("Edit", "7x");
    EXPECT_EQ(kept(), "abcdefg");
}

TEST_F(ControlValuesTest, TheLanguageListSelectsTheCodeElseEnglishElseItsFirst) {
    for (const char* code : {"de", "en", "fr"}) {
        wxImage picture(40, 12);
        const std::filesystem::path host = machine_.host(std::string("C:\\Lang\\") + code + ".bmp");
        std::filesystem::create_directories(host.parent_path());
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(host.string()), wxBITMAP_TYPE_BMP));
    }
    // "xx" has no picture in either list. With "en" present that is selected; without it the first
    // code in the order given, "fr", and not the alphabetically first "de".
    struct Case {
        std::vector<CStdString> codes;
        const char* value;
        const char* selected;
    } cases[] = {
        {{"de", "en", "fr"}, "fr", "fr"},
        {{"de", "en", "fr"}, "xx", "en"},
        {{"fr", "de"}, "xx", "fr"},
    };
    for (const Case& c : cases) {
        // The name "Language" is registered anew in each round, so the entry of the round before
        // must be gone.
        WindowRegistry::ResetForTests();
        ImageListData data;
        auto* pictures = new LangBitmapList;
        ASSERT_TRUE(pictures->Load("C:\\Lang", c.codes));
        data.SetImageList(pictures);
        // createImageListBox returns a more general type; the cast gives access to
        // GetStringSelection and fails the test if another class was made.
        auto* box = dynamic_cast<BitmapListBox*>(
            add("Language", [&](int id) { return createImageListBox(panel_, id, &data, wxPoint(0, 0), 0); }));
        ASSERT_NE(box, nullptr);
        setControlValue("Language", c.value);
        EXPECT_EQ(box->GetStringSelection(), c.selected) << c.value;
        EXPECT_EQ(stored("Language"), "") << "the page's selection event stores it";
        // The data lives for one round of the loop, so the box that points to it has to go first.
        box->Destroy();
    }
}

TEST_F(ControlValuesTest, AGridTakesRowsAndCountsThem) {
    GridData data;
    data.AddColumn("Name", 80);
    data.AddColumn("Language", 80);
    auto* grid = dynamic_cast<GridControl*>(
        add("Grid", [&](int id) { return createGrid(panel_, id, &data, wxPoint(0, 0), wxSize(200, 100), 0); }));
    ASSERT_NE(grid, nullptr);
    addControlValue("Grid", "Driver;English|German", false);
    addControlValue("Grid", "Monitor;French", true);
    // For a grid the size is its number of rows, where for a text it was the length of the first
    // line. Both rows count, whichever flag they were added with.
    EXPECT_EQ(getControlSize("Grid"), 2);
    // Rows count from 0, and the row comes back in the semicolon form it was given in.
    EXPECT_EQ(grid->GetRowText(1), "Monitor;French");
}

}  // namespace
