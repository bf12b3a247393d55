/*
 * Turns template items into live wx controls and checks what comes out, then checks the style
 * arithmetic behind them. The tests on the fixture build items with makeItem, pass them through
 * create() or CreateAll() under one parent panel, and read the result back from the window itself
 * and from WindowRegistry. Registry, interface language and font faces are static state shared
 * between tests, so the fixture sets them up before each test and puts them back afterwards. The
 * last two tests open no window: they compare translateStyle and itemStyle with tables of expected
 * bits.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <memory>
#include <string>

#include "foundation/NlsFile.h"
#include "gui/AviWindow.h"
#include "gui/BrowseButtons.h"
#include "gui/CheckBox.h"
#include "gui/ChildWindow.h"
#include "gui/ControlData.h"
#include "gui/ControlFactory.h"
#include "gui/EditBox.h"
#include "gui/ExtButton.h"
#include "gui/Fonts.h"
#include "gui/RadioButton.h"
#include "gui/SplitterWindow.h"
#include "gui/TextWindow.h"
#include "gui/StyleTranslation.h"
#include "gui/TemplateItem.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/TemplateTestSupport.h"
#include "gui/tests/WindowTestSupport.h"

namespace {

using guitest::makeItem;

// A frame with a 500 by 300 client panel as the parent of the controls a test makes; the
// installed faces are "Arial" and "Courier New" for every language.
class ControlFactoryTest : public guitest::TemplateTest {
protected:
    // Runs anew for each test. The face source is replaced before the fonts are reset, so fonts
    // chosen after the reset can see only the two listed faces. Resetting the registry makes the
    // first registered name get id 100, which the tests rely on as a literal number.
    ControlFactoryTest() {
        setFontFaceSource([](const std::string&) { return std::vector<std::string>{"Arial", "Courier New"}; });
        resetInterfaceFontsForTests();
        WindowRegistry::ResetForTests();
        frame_ = new wxFrame(nullptr, wxID_ANY, "factory");
        frame_->SetClientSize(500, 300);
        parent_ = new wxPanel(frame_, wxID_ANY, wxPoint(0, 0), wxSize(500, 300));
        // The plain static text test compares a control's background with this colour. As it is no
        // usual system default, a match shows that the control took it from its parent.
        parent_->SetBackgroundColour(wxColour(10, 20, 30));
        parent_->SetForegroundColour(wxColour(200, 210, 220));
    }
    // Destroy() on a top-level window only schedules the deletion, so events are pumped while
    // application_ and script_ still exist and the registry still holds the controls' entries.
    // Only then are registry, language and faces put back, so that a right-to-left or Japanese
    // interface cannot leak into the next test.
    ~ControlFactoryTest() override {
        frame_->Destroy();
        guitest::pumpEvents(5);
        WindowRegistry::ResetForTests();
        useLanguage("en", "");
        setFontFaceSource({});
        resetInterfaceFontsForTests();
    }

    // Loads a language file of that code as the interface language.
    void useLanguage(const std::string& code, const std::string& extra) {
        // The extra text lands inside the [Global] section, straight after the FileBrowse line,
        // unless it opens a section of its own.
        config("NLS\\" + code + ".nls", "[Global]\r\nFileBrowse=Choose a file\r\n" + extra);
        NlsFile::LoadFile(std::string(guitest::kConfig) + "\\NLS\\" + code + ".nls", code);
    }

    // The control becomes a child of parent_, which destroys it along with the frame, so tests
    // must not delete the returned pointer. It may be null for items that make nothing.
    wxWindow* create(const TemplateItem& item) { return item.Create(parent_, &application_); }

    guitest::RecordingScript script_;
    guitest::TestApplication application_;
    // Both windows belong to the toolkit: the frame deletes the panel and the panel its controls,
    // which is why plain pointers are enough here.
    wxFrame* frame_ = nullptr;
    wxPanel* parent_ = nullptr;
};

template <typename T>
bool is(const wxWindow* window) {
    // A null window gives false, and a class derived from T passes too.
    return dynamic_cast<const T*>(window) != nullptr;
}

// Runs one row per control under the same parent. A row that took no id, or took two, would shift
// the expected id of every row after it.
TEST_F(ControlFactoryTest, EachKindMakesItsClassWithItsStyleAndFontAndIsRegisteredUnderItsId) {
    // The descriptions are declared ahead of the table because its rows take their addresses.
    TextData html;
    html.SetText("<b>Hello</b>");
    ButtonData button;
    button.SetText("Go");
    BrowseButtonData browse;
    WindowData page;
    page.SetName("Inner");
    SplitterData splitter;
    splitter.mode = 2;
    splitter.sash = 120;
    ControlData edit;
    edit.SetText("typed");
    // "typed" has five characters, so it fits the limit of 12 and the rows using this description
    // expect it back whole.
    edit.SetMaxSize(12);
    TreeControlData tree;
    // Built apart from the table because the mask is set by a call of its own. The mask is what
    // makes this edit box expect the fixed-width face instead of the interface one.
    TemplateItem masked = makeItem(kKindEditBox, "Masked", 10, 130, 100, 24);
    masked.SetMask("###-###");
    constexpr const char* kInterface = "Arial";
    constexpr const char* kFixed = "Courier New";
    constexpr const char* kUnset = nullptr;  // the toolkit's own font

    struct Case {
        TemplateItem item;
        std::function<bool(const wxWindow*)> isClass;
        long style;  // bits the control is made with (the toolkit may add its own)
        const char* value;  // the registry value after creation
        const char* face = kInterface;
        long absent = 0;  // bits it must not have
    };
    // The Digits row passes 0x1 | 0x10: 0x10 must arrive as wxTE_READONLY, while 0x1 is listed as
    // absent because it must not reach the control. The Check row likewise asks for a simple
    // border and must end up with none.
    const Case cases[] = {
        {makeItem(kKindAviWindow, "Clip", 0, 0, 50, 50), is<AviWindow>, wxTAB_TRAVERSAL, ""},
        {makeItem(kKindButton, "Go", 10, 10, 80, 24, &button), is<ExtButton>, wxNO_BORDER, "", kUnset},
        {makeItem(kKindCheckBox, "Check", 10, 40, 100, 20, nullptr, wxSIMPLE_BORDER), is<CheckBox>, wxNO_BORDER,
         "false", kInterface, wxSIMPLE_BORDER},
        {makeItem(kKindComboBox, "Combo", 10, 70, 100, 24), is<wxComboBox>, wxCB_SORT | wxCB_READONLY, ""},
        {makeItem(kKindFileBrowse, "File", 10, 100, 80, 24, &browse), is<FileBrowse>, wxNO_BORDER, ""},
        {makeItem(kKindEditBox, "Edit", 10, 130, 100, 24, &edit), is<EditBox>, 0, "typed"},
        {makeItem(kKindEditBox, "Digits", 10, 130, 100, 24, &edit, 0x1 | 0x10), is<EditBox>, wxTE_READONLY,
         "typed", kInterface, 0x1},
        {masked, is<EditBox>, 0, "", kFixed},
        {makeItem(kKindGauge, "Bar", 10, 160, 100, 20), is<wxGauge>, wxSIMPLE_BORDER | wxGA_SMOOTH, ""},
        {makeItem(kKindListBox, "List", 10, 190, 100, 80), is<wxListCtrl>, wxLC_REPORT | wxLC_SINGLE_SEL, ""},
        {makeItem(kKindRadioButton, "Radio", 120, 10, 100, 20, nullptr, 0x4), is<RadioButton>, RadioButton::kGroupStyle, "true"},
        {makeItem(kKindSplitter, "Split", 120, 40, 300, 100, &splitter), is<SplitterWindow>, 0, ""},
        {makeItem(kKindStaticBox, "Group", 120, 150, 100, 50), is<wxStaticBox>, 0, ""},
        {makeItem(kKindWindow, "Inner", 0, 0, 200, 100, &page),
         [](const wxWindow* w) { return is<ChildWindow>(w); }, wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL, ""},
        {makeItem(kKindWindow, "Styled", 0, 0, 200, 100, &page, 0x2000000), is<ChildWindow>,
         wxTAB_TRAVERSAL | wxSIMPLE_BORDER, ""},
        {makeItem(kKindStaticText, "Html", 120, 210, 200, 40, &html), is<TextWindow>, wxHW_SCROLLBAR_NEVER, ""},
        {makeItem(kKindTree, "Tree", 330, 150, 150, 100, &tree), is<wxTreeCtrl>,
         wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT, ""},
    };
    // The first id handed out after the registry reset in the constructor.
    int expectedId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.name);
        wxWindow* made = create(c.item);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.isClass(made));
        EXPECT_EQ(made->GetId(), expectedId);
        EXPECT_EQ(WindowRegistry::GetWindowById(expectedId), made);
        EXPECT_EQ(WindowRegistry::GetName(expectedId), c.item.name);
        EXPECT_EQ(WindowRegistry::GetValue(expectedId), c.value);
        // Cut to 32 bits because wxVSCROLL is the top bit of a 32-bit value, and long may be wider
        // and carry a sign extension.
        const auto flags = static_cast<std::uint32_t>(made->GetWindowStyleFlag());
        // Only the listed bits are compared, so a row with style 0 checks nothing here.
        EXPECT_EQ(flags & static_cast<std::uint32_t>(c.style), static_cast<std::uint32_t>(c.style)) << std::hex << flags;
        EXPECT_EQ(flags & static_cast<std::uint32_t>(c.absent), 0u) << std::hex << flags;
        const std::string face = made->GetFont().GetFaceName().utf8_string();
        if (c.face) {
            EXPECT_EQ(face, c.face);
        } else {
            // The toolkit's font differs between systems, so the test can only rule out the two
            // faces the program would have chosen.
            EXPECT_NE(face, kInterface);
            EXPECT_NE(face, kFixed);
        }
        ++expectedId;
    }
}

// The id is taken before the control is attempted: an unused kind, a number out of range or
// unsuitable data still uses up 100, while a missing kind or an empty name stops earlier.
TEST_F(ControlFactoryTest, ItemsThatMakeNothingConsumeAnIdOnlyWhenTheyHaveAKindAndAName) {
    // The base description in place of a SplitterData, so the splitter row has data of the wrong
    // type and must yield null, not a half-made window.
    ControlData notASplitter;
    const struct {
        TemplateItem item;
        int nextId;  // the id the next registration gets
    } cases[] = {
        {makeItem(kKindNone, "Nothing", 0, 0, 10, 10), 100},
        {makeItem(kKindButton, "", 0, 0, 10, 10), 100},
        {makeItem(kKindUnused, "Unused", 0, 0, 10, 10), 101},
        {makeItem(23, "OutOfRange", 0, 0, 10, 10), 101},
        {makeItem(kKindSplitter, "NoData", 0, 0, 10, 10, &notASplitter), 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.name);
        // Without a reset for each row, the ids used by earlier rows would add up and the expected
        // 100 or 101 would hold for the first row only.
        WindowRegistry::ResetForTests();
        EXPECT_EQ(create(c.item), nullptr);
        // The probe takes the next free id itself: 100 means the item used none, 101 that it used
        // one.
        EXPECT_EQ(WindowRegistry::Register("probe"), c.nextId);
        // A name registered without a window stays findable, with no window.
        if (c.nextId == 101) {
            EXPECT_EQ(WindowRegistry::GetIdByName(c.item.name), 100);
        }
        EXPECT_EQ(WindowRegistry::GetWindowByName(c.item.name), nullptr);
    }
}

// Names need not be unique. Both gauges are made, each with its own id, and a lookup by name,
// which ignores case ("BAR", "bar"), stops at the first.
TEST_F(ControlFactoryTest, TwoItemsOfOneNameGetTwoIdsAndScriptsReachTheFirst) {
    WindowTemplate page;
    page.push_back(makeItem(kKindGauge, "Bar", 0, 0, 100, 20));
    page.push_back(makeItem(kKindGauge, "Bar", 0, 30, 100, 20));
    page.push_back(TemplateItem());
    std::vector<wxWindow*> made;
    page.CreateAll(made, parent_, &application_);
    // The empty third item still gets a slot, holding null, so made[i] always belongs to page[i].
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2], nullptr);
    EXPECT_EQ(made[0]->GetId(), 100);
    EXPECT_EQ(made[1]->GetId(), 101);
    EXPECT_EQ(WindowRegistry::GetWindowByName("BAR"), made[0]);
    EXPECT_EQ(page.FindItem("bar"), &page[0]);
}

// The mirrored x is the parent width less the item's x and width: 500 - 20 - 100 = 380 for the
// gauges and 500 - 0 - 150 = 350 for the combo box. The y stays as given, and a page keeps its x
// of 20.
TEST_F(ControlFactoryTest, RightToLeftInterfacesMirrorEveryPlaceButAPagesAndLayOutLeafControlsRightToLeft) {
    useLanguage("he", "");
    WindowData page;
    const struct {
        TemplateItem item;
        // The expected position after creation, not the x in the template.
        int x;
        wxLayoutDirection direction;
    } cases[] = {
        {makeItem(kKindGauge, "Plain", 20, 5, 100, 20), 380, wxLayout_RightToLeft},
        // Any extended style keeps the layout the style asks for, and the place is mirrored still.
        {makeItem(kKindGauge, "Styled", 20, 5, 100, 20, nullptr, -1, 0x200), 380, wxLayout_LeftToRight},
        {makeItem(kKindComboBox, "Combo", 0, 50, 150, 24), 350, wxLayout_RightToLeft},
        {makeItem(kKindWindow, "Page", 20, 80, 100, 100, &page), 20, wxLayout_LeftToRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.name);
        wxWindow* made = create(c.item);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetPosition(), wxPoint(c.x, c.item.y));
        EXPECT_EQ(made->GetLayoutDirection(), c.direction);
    }
}

// The sash is turned round only when the interface is right-to-left, the mode is 2 (side by side)
// and the sash is not 0: 600 - 200 = 400. A sash of 0 stays 0 and does not become 600.
TEST_F(ControlFactoryTest, AVerticalSplitterCountsItsSashFromTheRightInARightToLeftInterface) {
    const struct {
        bool rightToLeft;
        int sash, mode, width, expected;
    } cases[] = {
        {true, 200, 2, 600, 400}, {true, 200, 1, 600, 200}, {true, 0, 2, 600, 0}, {false, 200, 2, 600, 200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitterSashPosition(c.rightToLeft, c.sash, c.mode, c.width), c.expected)
            << c.rightToLeft << " " << c.sash << " " << c.mode;

    // The same sum again through the factory, with the width of 600 coming from the item.
    useLanguage("he", "");
    SplitterData data;
    data.mode = 2;
    data.sash = 200;
    auto* splitter = dynamic_cast<wxSplitterWindow*>(create(makeItem(kKindSplitter, "Split", 0, 0, 600, 200, &data)));
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(splitter->GetSashPosition(), 400);
}

// Plain text needs a description, one of the listed languages and no forceHtml. With no
// description at all, even Japanese gives HTML.
TEST_F(ControlFactoryTest, StaticTextIsHtmlButInTheEastAsianAndRightToLeftLanguagesUnlessForced) {
    TextData plain;
    plain.SetText("text");
    TextData forced;
    forced.SetText("text");
    forced.forceHtml = true;
    const struct {
        const char* language;
        const ControlData* description;
        bool plain;
    } cases[] = {
        {"en", &plain, false}, {"ja", &plain, true}, {"zh_TW", &plain, true}, {"he", &plain, true},
        {"ja", &forced, false}, {"ja", nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(staticTextIsPlain(c.description, c.language), c.plain) << c.language;

    // Follows the plain branch through the factory: the item must become a read-only text control
    // without a border instead of a TextWindow.
    useLanguage("ja", "");
    wxWindow* made = create(makeItem(kKindStaticText, "Note", 10, 10, 200, 40, &plain, 0x1));
    ASSERT_TRUE(is<wxTextCtrl>(made));
    EXPECT_TRUE(made->HasFlag(wxTE_READONLY | wxTE_MULTILINE | wxNO_BORDER));
    EXPECT_EQ(made->GetBackgroundColour(), parent_->GetBackgroundColour());
    // The static_cast relies on the ASSERT above, which ends the test if the control is null or of
    // another class.
    EXPECT_EQ(static_cast<wxTextCtrl*>(made)->GetValue(), "text");
}

// The meaning of a bit depends on the class, so the same number can give different results. In the
// frame rows, 0x20000000 alone gives a caption without a close box; the close box comes only once
// 0x800 and 0x400 are added.
TEST(StyleTranslation, OlderBitsBecomeTheBitsOfTheClassTheyAreGivenTo) {
    const struct {
        StyleClass styleClass;
        // Unsigned so that values with the top bit set, such as 0xC0080000, can be written as they
        // are; the call below converts them to the signed type translateStyle takes.
        std::uint32_t style;
        long expected;
    } cases[] = {
        // The same bit 0x10 per class: read-only text, no sash, read-only combo box.
        {StyleClass::kText, 0x10, wxTE_READONLY},
        {StyleClass::kSplitter, 0x10, wxSP_NOSASH},
        {StyleClass::kWindow, 0x10, wxCB_READONLY},
        // The program's digits-only bit never reaches a text control.
        {StyleClass::kText, 0x1 | 0x20, wxTE_MULTILINE},
        // The older full-sash and border bits, and the split modes kept in the same list.
        {StyleClass::kSplitter, 0x400 | 0x20 | 0x2, wxSP_3DBORDER},
        {StyleClass::kFileDialog, 0x41, wxFD_OPEN | wxFD_CHANGE_DIR},
        {StyleClass::kDirDialog, 0x80, 0},
        // No 3-D (here: always show scroll bars) is dropped from every class.
        {StyleClass::kWindow, 0x800000 | 0x2000000, wxSIMPLE_BORDER},
        {StyleClass::kFrame, 0x20000000 | 0x800 | 0x400, wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX},
        {StyleClass::kFrame, 0x20000000, wxCAPTION},
        {StyleClass::kWindow, 0xC0080000u, wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL},
    };
    // Both sides are compared as 32-bit values, so a sign-extended top bit in a wider long makes
    // no difference.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(translateStyle(c.styleClass, static_cast<std::int32_t>(c.style))),
                  static_cast<std::uint32_t>(c.expected))
            << std::hex << c.style;
}

// A style of -1 means none was given, whereas 0 is a real choice: a window gets 0xC0080000 for -1
// but only its constant 0x80000 for 0. A button's own style replaces the default, a check box
// ignores it, and plain static text adds it to its fixed bits, 0x200032 | 0x1 = 0x200033.
TEST(ItemStyle, DefaultsFixedStylesAndTheBitsAKindAlwaysHas) {
    const struct {
        int kind;
        std::int32_t style;
        bool plainText;
        // Still in the older numbering. The window default 0xC0080000 is also an input of the
        // translation test above, where it becomes both scroll bars and tab traversal.
        std::uint32_t expected;
    } cases[] = {
        {kKindButton, -1, false, 0x200000},       {kKindButton, 0x2000000, false, 0x2000000},
        {kKindCheckBox, 0x2000000, false, 0x200000}, {kKindComboBox, -1, false, 0x18},
        {kKindDirBrowse, -1, false, 0x80},        {kKindFileBrowse, -1, false, 0x41},
        {kKindGauge, -1, false, 0x2000020},       {kKindGrid, 0, false, 0x2040000},
        {kKindImageListBox, -1, false, 0x88000000u}, {kKindListBox, -1, false, 0x2020},
        {kKindWindow, -1, false, 0xC0080000u},    {kKindWindow, 0, false, 0x80000},
        {kKindStaticText, -1, false, 2},          {kKindStaticText, -1, true, 0x200032},
        {kKindStaticText, 0x1, true, 0x200033},   {kKindTree, -1, false, 0x809},
        {kKindEditBox, -1, false, 0},             {kKindAviWindow, -1, false, 0x80000},
    };
    // The result is signed, so it is made unsigned before comparing; the image list box's
    // 0x88000000 would otherwise be negative.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(itemStyle(c.kind, c.style, c.plainText)), c.expected)
            << c.kind << " " << c.style;
}

}  // namespace
