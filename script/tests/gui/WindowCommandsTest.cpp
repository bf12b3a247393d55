// The window and control commands as the scripts call them, on real controls registered as
// the control factory registers them.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "foundation/NlsFile.h"
#include "gui/BoxData.h"
#include "gui/CheckBox.h"
#include "gui/ChildWindow.h"
#include "gui/ComboBox.h"
#include "gui/DropdownMenu.h"
#include "gui/GridControl.h"
#include "gui/IPAddressBox.h"
#include "gui/LeafControls.h"
#include "gui/ListBox.h"
#include "gui/ListProviders.h"
#include "gui/SplitterWindow.h"
#include "gui/tests/ControlTestSupport.h"
#include "script/ScriptBlock.h"
#include "script/ScriptCommands.h"
#include "script/tests/CGFTestSupport.h"
#include "script/tests/ScriptTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// List data that records its parameters and counts how often its items were computed.
class RecordingData : public BoxData {
public:
    // Counting is all it does, so items given by SetItems() stay as they are when a command has
    // them computed again.
    void Fill() override { ++fills; }
    void SetParameters(const std::vector<CStdString>& given) override { parameters.assign(given.begin(), given.end()); }
    int fills = 0;
    Lines parameters;
};

// Language-mismatch rows that count how often they were computed.
class CountingMismatchData : public LanguageGridData {
public:
    void Fill() override {
        // The two rows appear in the grid once it has asked for them; RefreshGrid's test counts
        // them at its end.
        ++fills;
        rows_ = {"Components.Fax;German;Fax", "Components.Scan;French;Scan"};
    }
    int fills = 0;
};

// A menu that notes that it was popped up instead of waiting in a menu loop.
class NotedMenu : public DropdownMenu {
public:
    NotedMenu(wxWindow* parent, int id, ControlData* data)
        : DropdownMenu(parent, id, data, wxPoint(0, 0), wxSize(10, 10), 0) {}
    void ShowMenu() override { ++shown; }
    int shown = 0;
};

// An address box that notes where the focus was asked to go.
class NotedAddressBox : public IPAddressBox {
public:
    NotedAddressBox(wxWindow* parent, int id) : IPAddressBox(parent, id, wxPoint(0, 200), "", false) {}
    void FocusFirstField() override { ++focused; }
    int focused = 0;
};

// Each test gets a frame and registers its own controls below it by name, then sends command lines
// through run(). Effects are read from the controls, from the recording data classes, from
// application_.history and from the log.
class WindowCommandsTest : public scripttest::ScriptTest {
public:
    WindowCommandsTest() {
        extension_.answer = -1;  // every line goes to the host's own commands
        ScriptControl::Initialize(&application_, &extension_, "none.cgf", nullptr, variables_);
        language("en");
        frame_ = new wxFrame(nullptr, wxID_ANY, "commands", wxPoint(0, 0), wxSize(500, 400));
        // The frame is not registered under a name. It is made the application's main window
        // instead, and SetStyle's test addresses it as mainframe.
        wxTheApp->SetTopWindow(frame_);
        std::filesystem::remove(machine_.host(scripttest::kLog));
    }
    ~WindowCommandsTest() override {
        // The application must not keep pointing at a frame about to go. Destroy() on a top-level
        // window takes effect in the event loop, hence the pumping while the members still exist.
        wxTheApp->SetTopWindow(nullptr);
        frame_->Destroy();
        guitest::pumpEvents(5);
        // The loaded language is shared by the whole process, and several tests leave Hebrew
        // behind. English is loaded again so that the next test does not start mirrored.
        NlsFile::LoadFile("C:\\NLS\\en.nls", "en");
    }

    // The code alone decides the direction: the text is the same for each language, and "he" and
    // "ar" make the interface run from right to left.
    void language(const std::string& code) {
        machine_.writeFile("C:\\NLS\\" + code + ".nls", "[Global]\r\nHello=Hello\r\n");
        NlsFile::LoadFile("C:\\NLS\\" + code + ".nls", code);
    }
    template <typename Make>
    static auto add(const char* name, Make make) {
        return guitest::registered(name, make);
    }
    wxWindow* panel(const char* name, wxWindow* parent, const wxPoint& position, const wxSize& size) {
        return add(name, [&](int id) { return new wxWindow(parent, id, position, size, wxBORDER_NONE); });
    }
    ListBox* list(const char* name, RecordingData& data, const std::vector<CStdString>& items, int columns) {
        // Columns and items are in place before the control is made. The list keeps the data's
        // address, so the caller's object has to outlive it.
        for (int column = 0; column < columns; ++column) data.AddColumn("C", 40);
        data.SetItems(items);
        return add(name, [&](int id) {
            return new ListBox(frame_, id, &data, wxPoint(0, 0), wxSize(200, 120), wxLC_REPORT | wxLC_SINGLE_SEL);
        });
    }
    // Runs "Name,arg,..." lines as the host runs them for a page.
    void run(const Lines& lines) {
        for (const std::string& line : lines) {
            CStdString name;
            std::vector<CStdString> arguments;
            splitCommandLine(line, name, arguments);
            // The command runs at once and without the queue, so a test can check its effect right
            // after run().
            ScriptControl::runCommand(frame_, PathObject(scripttest::tracePath()), name, arguments);
        }
    }
    struct SplitPages {
        SplitterWindow* splitter;
        wxWindow* left;   // the logical panes
        wxWindow* right;
        wxWindow* page2;  // "Page2", outside the splitter
    };
    // The frame shown with a vertical splitter "Split" of the two pages named.
    SplitPages showSplit(const char* left, const char* right) {
        // The splitter comes first because both panes are its children. Page2 belongs to the
        // frame, which lets ChangeWindow bring it in from outside.
        auto* splitter = add("Split", [this](int id) {
            return new SplitterWindow(frame_, id, wxPoint(0, 0), wxSize(400, 300), wxSP_3D, "Split");
        });
        SplitPages pages{splitter, panel(left, splitter, wxPoint(0, 0), wxSize(100, 300)),
                         panel(right, splitter, wxPoint(0, 0), wxSize(100, 300)),
                         panel("Page2", frame_, wxPoint(0, 0), wxSize(50, 50))};
        splitter->SplitVertically(pages.left, pages.right, 150);
        // The frame is shown and events are pumped so that panes have their real positions and
        // IsShown() means something before a test looks.
        frame_->Show();
        guitest::pumpEvents(5);
        return pages;
    }
    // Reads the value the registry keeps for a control, which is separate from the text the
    // control shows; SetValue has to change both.
    static std::string stored(const char* name) { return WindowRegistry::GetValue(WindowRegistry::GetIdByName(name)); }

    scripttest::RefusingExtension extension_;
    cgftest::RecordingApplication application_;
    wxFrame* frame_ = nullptr;
};

TEST_F(WindowCommandsTest, SetValueResolvesItsValueAndLogsWhatItCannotResolve) {
    auto* edit = add("Edit1", [this](int id) { return new wxTextCtrl(frame_, id, "old"); });
    extension_.variables["Name"] = "Jo";
    run({"SetValue,Edit1,!Name"});
    EXPECT_EQ(edit->GetValue(), "Jo");
    EXPECT_EQ(stored("Edit1"), "Jo");
    run({"SetValue,Edit1"});  // only the name: the value is empty
    EXPECT_EQ(edit->GetValue(), "");
    // Both lines are logged, each with its own message: a value that cannot be resolved, and a
    // command without even a control name.
    run({"SetValue,Edit1,?x", "SetValue"});
    EXPECT_EQ(edit->GetValue(), "");
    EXPECT_EQ(logLines(), (Lines{"ScriptControl::RunScript:SetValue: Unable to resolve script string : ?x",
                                 "ScriptControl::RunScript:SetValue: Invalid parameters."}));
}

TEST_F(WindowCommandsTest, SetStyleTakesItsStyleFromTheFirstName) {
    auto* edit = add("Edit1", [this](int id) { return new wxTextCtrl(frame_, id, ""); });
    const long before = edit->GetWindowStyleFlag();
    ASSERT_FALSE(before & wxSIMPLE_BORDER);
    // Three lines without effect: an unknown name in first place discards the whole list even
    // though SIMPLE_BORDER follows, the window does not exist, or the text cannot be resolved.
    // Unlike SetValue, none of them is logged.
    run({"SetStyle,Edit1,NOSUCH|SIMPLE_BORDER", "SetStyle,Nothing,SIMPLE_BORDER", "SetStyle,Edit1,?x"});
    EXPECT_EQ(edit->GetWindowStyleFlag(), before);
    // Here the first name is known, in any case and with blanks around it, and the unknown second
    // name adds nothing.
    run({"SetStyle,Edit1,simple_border | NOSUCH"});
    EXPECT_EQ(edit->GetWindowStyleFlag(), wxSIMPLE_BORDER);  // the whole style replaced
    // Further names that are known are combined with the first. The caption bit is in the mask to
    // show that the frame's old style is replaced, not added to.
    run({"SetStyle,mainframe,SYSTEM_MENU|SIMPLE_BORDER"});
    EXPECT_EQ(frame_->GetWindowStyleFlag() & (wxSYSTEM_MENU | wxSIMPLE_BORDER | wxCAPTION),
              wxSYSTEM_MENU | wxSIMPLE_BORDER);
    EXPECT_EQ(logLines(), Lines{});
}

TEST_F(WindowCommandsTest, CaptionsFocusMenusAndMaximumLengths) {
    auto* box = add("Check", [this](int id) { return new CheckBox(frame_, id, "old", wxPoint(0, 0), wxSize(150, 20)); });
    auto* edit = add("Edit1", [this](int id) { return new wxTextCtrl(frame_, id, "keep"); });
    BoxData menuData;
    auto* menu = add("Menu", [&](int id) { return new NotedMenu(frame_, id, &menuData); });
    auto* address = add("Address", [this](int id) { return new NotedAddressBox(frame_, id); });
    extension_.variables["Caption"] = "New caption";
    // A caption goes to the check box but not to the text field, whose content would be
    // overwritten. Neither that line nor the unresolvable one is logged.
    run({"SetCaption,Check,!Caption", "SetCaption,Edit1,!Caption", "SetCaption,Check,?x"});
    EXPECT_EQ(box->LabelText(), "New caption");
    EXPECT_EQ(edit->GetValue(), "keep");

    // ShowMenu needs a menu and logs any other control, while focus on an address box has to go to
    // its first field through FocusFirstField().
    run({"ShowMenu,Menu", "ShowMenu,Edit1", "SetFocus,Address", "SetFocus,Nothing"});
    EXPECT_EQ(menu->shown, 1);
    EXPECT_EQ(address->focused, 1);
    EXPECT_EQ(logLines(), (Lines{"ScriptControl::RunScript:ShowMenu: Window is invalid : Edit1",
                                 "ScriptControl::RunScript:SetFocus: Control is invalid : Nothing"}));
}

TEST_F(WindowCommandsTest, EnableAndShowTakeOnlyTrueAsOn) {
    wxWindow* button = panel("Btn", frame_, wxPoint(0, 0), wxSize(50, 20));
    // The rows act on one button in turn. ShowWindow leaves the enabled state alone, so the false
    // set by "yes" carries on into the last two rows. There, btn also shows that window names
    // ignore case.
    struct Case {
        const char* line;
        bool enabled;
        bool shown;
    } cases[] = {
        {"EnableWindow,Btn,1", false, true},
        {"EnableWindow,Btn,TRUE", true, true},
        {"EnableWindow,Btn,yes", false, true},
        {"ShowWindow,Btn,false", false, false},
        {"ShowWindow,btn,True", false, true},
    };
    for (const Case& c : cases) {
        run({c.line});
        EXPECT_EQ(button->IsEnabled(), c.enabled) << c.line;
        EXPECT_EQ(button->IsShown(), c.shown) << c.line;
    }
    run({"EnableWindow,Nothing,true", "ShowWindow,Nothing,true"});
    EXPECT_EQ(logLines(), (Lines{"ScriptControl::RunScript:EnableWindow: Window is invalid : Nothing",
                                 "ScriptControl::RunScript:ShowWindow: Window is invalid : Nothing"}));
}

TEST_F(WindowCommandsTest, MoveWindowExMirrorsInARightToLeftInterface) {
    wxWindow* wide = panel("Wide", frame_, wxPoint(0, 0), wxSize(400, 100));
    wxWindow* empty = panel("Empty", frame_, wxPoint(0, 0), wxSize(0, 100));
    panel("Btn", wide, wxPoint(0, 0), wxSize(100, 30));
    panel("Flat", empty, wxPoint(0, 0), wxSize(100, 30));
    // Mirroring gives parent width - x - window width: 400 - 10 - 100 = 290, and x = 0 gives 300,
    // flush with the right edge. Flat's parent has width 0, so x replaces it: 10 - 10 - 100 =
    // -100. MoveWindow never mirrors, and y stays as given.
    struct Case {
        const char* language;
        const char* line;
        const char* name;
        int x;
    } cases[] = {
        {"he", "MoveWindowEx,Btn,10,20", "Btn", 290},
        {"ar", "MoveWindowEx,Btn,0,20", "Btn", 300},
        {"he", "MoveWindow,Btn,10,20", "Btn", 10},
        {"en", "MoveWindowEx,Btn,10,20", "Btn", 10},
        {"he", "MoveWindowEx,Flat,10,20", "Flat", -100},  // a parent without width: x stands in for it
    };
    for (const Case& c : cases) {
        language(c.language);
        run({c.line});
        wxWindow* window = WindowRegistry::GetWindowByName(c.name);
        EXPECT_EQ(window->GetPosition(), wxPoint(c.x, 20)) << c.language << " " << c.line;
        EXPECT_EQ(window->GetSize(), wxSize(100, 30)) << c.line;
    }
    auto* page = add("Page", [this](int) { return new ChildWindow(frame_, nullptr, &application_, wxPoint(0, 0), 200, 100, 0); });
    run({"ResizeWindow,Btn,120,40", "ResizeWindow,Page,800,900", "MoveWindow,Nothing,1,1", "ResizeWindow,Nothing,1,1"});
    // The position is the one left by the "en" row, since resizing keeps the upper left corner,
    // also in a mirrored interface.
    EXPECT_EQ(WindowRegistry::GetWindowByName("Btn")->GetRect(), wxRect(10, 20, 120, 40));
    EXPECT_EQ(page->GetVirtualSize(), wxSize(800, 900));  // a page scrolls over the size
    EXPECT_EQ(page->GetSize(), wxSize(200, 100));
    // MoveWindow and ResizeWindow pass over an unknown window silently, where EnableWindow and
    // ShowWindow log it.
    EXPECT_EQ(logLines(), Lines{});
}

// The numbers are pixels at 96 pixels per inch, as the window description's: on a screen of
// 144 logical pixels per inch (larger text) they grow by half, as the description's geometry.
TEST_F(WindowCommandsTest, MovedAndResizedWindowsGrowWithTheScreensPixelsPerInch) {
    wxWindow* wide = panel("Wide", frame_, wxPoint(0, 0), wxSize(450, 100));
    panel("Btn", wide, wxPoint(0, 0), wxSize(100, 30));
    auto* page = add(
        "Page", [this](int) { return new ChildWindow(frame_, nullptr, &application_, wxPoint(0, 0), 200, 100, 0); });
    // From here on 144 / 96 = 1.5 applies to the numbers in script lines: 120 by 40 becomes 180 by
    // 60, and position 10, 20 becomes 15, 30. The page's scrolled size grows likewise.
    setFixedDisplayMetrics(144);
    run({"ResizeWindow,Btn,120,40", "MoveWindow,Btn,10,20", "ResizeWindow,Page,300,400"});
    EXPECT_EQ(WindowRegistry::GetWindowByName("Btn")->GetRect(), wxRect(15, 30, 180, 60));
    EXPECT_EQ(page->GetVirtualSize(), wxSize(450, 600));
    language("he");
    run({"MoveWindowEx,Btn,10,20"});
    // The parent's 450 are already screen pixels and are not scaled again; just x and the size
    // from the script are, which puts the button at 255.
    EXPECT_EQ(WindowRegistry::GetWindowByName("Btn")->GetPosition(), wxPoint(450 - 15 - 180, 30));
    // The fixed value is shared by later tests too, so it is taken back here.
    setFixedDisplayMetrics(0);
}

TEST_F(WindowCommandsTest, UpdateListValueRewritesCellsRowByRow) {
    // The third argument is the row and the fourth the column, counted from 0, with * for each
    // one. With * as the row, value n goes to row n and values left over are dropped; with * as
    // the column, values fill the row from the left, so A|B leaves f alone. A trailing | opens no
    // further field: "a|b|c|" has fields 0 to 2, and column 3 changes nothing.
    struct Case {
        std::vector<CStdString> items;
        int columns;
        const char* line;
        Lines expected;
    } cases[] = {
        {{"a|b|c", "d|e|f", "g|h|i"}, 3, "UpdateListValue,List1,*,2,x|y|z", {"a|b|x", "d|e|y", "g|h|z"}},
        {{"a|b|c", "d|e|f"}, 3, "UpdateListValue,List1,*,2,x | y|z", {"a|b|x", "d|e|y"}},
        {{"a|b|c", "d|e|f", "g|h|i"}, 3, "UpdateListValue,List1,1,*,A|B", {"a|b|c", "A|B|f", "g|h|i"}},
        {{"a|b|c|", "d|e|f|"}, 4, "UpdateListValue,List1,0,3,x", {"a|b|c|", "d|e|f|"}},  // column = fields
        {{"a|b|c", "d|e|f"}, 3, "UpdateListValue,List1,2,0,x", {"a|b|c", "d|e|f"}},      // no such row
        {{"a|b|c", "d|e"}, 3, "UpdateListValue,List1,*,2,x|y", {"a|b|x", "d|e"}},         // a short item kept
        {{"a|b|c", "d|e|f"}, 3, "UpdateListValue,List1,0,1,!None", {"a|b|c", "d|e|f"}},  // no values
    };
    for (const Case& c : cases) {
        // List1 is registered anew for each case, so the registration of the case before has to go
        // first.
        WindowRegistry::ResetForTests();
        RecordingData data;
        ListBox* box = list("List1", data, c.items, c.columns);
        // Row 1 is selected so that the check below can show that rewriting the cells keeps the
        // selection.
        box->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        run({c.line});
        const std::vector<CStdString> items = data.GetItems();
        EXPECT_EQ(Lines(items.begin(), items.end()), c.expected) << c.line;
        // Checks the cell on screen, not just the data. Fields are one character long, so position
        // 4 of "a|b|x" is the third field.
        EXPECT_EQ(box->GetItemText(0, 2).utf8_string(), c.expected[0].substr(4, 1)) << c.line;
        EXPECT_EQ(box->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1) << c.line;
        // The list holds a pointer to data, which ends with this round of the loop, so the list
        // has to go before it.
        box->Destroy();
    }
    EXPECT_EQ(logLines(), Lines{});
}

TEST_F(WindowCommandsTest, AddValueRemoveDataAndClearControlChangeListData) {
    RecordingData listData;
    RecordingData comboData;
    ListBox* box = list("List1", listData, {"one", "two"}, 1);
    auto* combo = add("Combo1", [&](int id) {
        return new ComboBox(frame_, id, &comboData, wxPoint(0, 150), wxSize(150, -1), wxCB_DROPDOWN | wxCB_READONLY);
    });
    extension_.variables["Piece"] = "P Q";
    // Taken once before the loop, so the numbers in the table are running totals: a row that
    // fetches raises the count by one over the row before.
    const int fills = listData.fills;
    // softRefresh avoids the fetch only as the last of three arguments. With a fourth argument it
    // is not looked at, so the second row fetches. trimSpace works on the resolved pieces: "X
    // |!Piece" becomes "X|PQ", with the blank inside "P Q" removed as well.
    struct Case {
        const char* line;
        const char* added;
        int fetched;  // times the list's items were computed again
    } cases[] = {
        {"AddValue,List1,A,softRefresh", "A", 0},
        {"AddValue,List1,B,SOFTREFRESH,x", "B", 1},            // four arguments: the third not examined
        {"AddValue,List1,C,softRefresh,trimSpace", "C", 2},
        {"AddValue,List1,X |!Piece,x,trimSpace", "X|PQ", 3},  // every blank of each piece removed
        {"AddValue,List1,X |!Piece", "X |P Q", 4},
        {"AddValue,List1,%Global.Hello%|!Piece", "Hello|P Q", 5},  // text keys after joining
    };
    for (const Case& c : cases) {
        run({c.line});
        EXPECT_EQ(listData.GetItems().back(), c.added) << c.line;
        EXPECT_EQ(listData.fills - fills, c.fetched) << c.line;
    }
    // Two items at the start and one from each of the six rows.
    EXPECT_EQ(box->GetItemCount(), 8);
    run({"AddValue,Combo1,A | B,x,trimSpace"});
    EXPECT_EQ(combo->GetItemText(0), "A|B");

    extension_.variables["Row"] = "two";
    // The item is found by its resolved text. The second line cannot be resolved and removes
    // nothing, without a log line.
    run({"RemoveData,List1,!Row", "RemoveData,List1,?x"});
    EXPECT_EQ(box->GetItemCount(), 7);
    EXPECT_EQ(box->FindItem(-1, "two"), -1);
    // One command empties both kinds of control. Without a name it is logged as invalid.
    run({"ClearControl,Combo1", "ClearControl,List1", "ClearControl"});
    EXPECT_EQ(box->GetItemCount(), 0);
    EXPECT_EQ(combo->GetCount(), 0u);
    EXPECT_EQ(logLines(), Lines{"ScriptControl::RunScript:ClearControl: Invalid parameters."});
}

TEST_F(WindowCommandsTest, SetBoxParametersHandsResolvedPiecesAndReloadsOnRequest) {
    RecordingData listData;
    RecordingData comboData;
    list("List1", listData, {"a"}, 1);
    add("Combo1", [&](int id) {
        return new ComboBox(frame_, id, &comboData, wxPoint(0, 150), wxSize(150, -1), wxCB_DROPDOWN | wxCB_READONLY);
    });
    extension_.variables["Model"] = "Laser";
    // Pieces are cut at |, trimmed and resolved one by one, and the empty piece after the last |
    // is dropped: "Acme | !Model|" gives two parameters. Both refresh words lead to a fetch here,
    // whereas AddValue's softRefresh can avoid one.
    struct Case {
        const char* line;
        RecordingData* data;
        Lines parameters;
        int fetched;
    } cases[] = {
        {"SetBoxParameters,List1,Acme | !Model|,none", &listData, {"Acme", "Laser"}, 0},
        {"SetBoxParameters,List1,x,refresh", &listData, {"x"}, 1},
        {"SetBoxParameters,List1,y,SoftRefresh", &listData, {"y"}, 1},
        {"SetBoxParameters,Combo1,!Model,refresh", &comboData, {"Laser"}, 1},
    };
    for (const Case& c : cases) {
        // Counted anew for each row, so the table holds the fetches of that single line, not a
        // running total.
        const int before = c.data->fills;
        run({c.line});
        EXPECT_EQ(c.data->parameters, c.parameters) << c.line;
        EXPECT_EQ(c.data->fills - before, c.fetched) << c.line;
    }
}

TEST_F(WindowCommandsTest, RefreshGridRecomputesOnlyALanguageMismatchGrid) {
    CountingMismatchData mismatch;
    GridData plain;
    // The cast gives both list elements the type GridData*, without which the loop's list would
    // have no common type.
    for (GridData* data : {static_cast<GridData*>(&mismatch), &plain}) {
        data->AddColumn("Name", 80);
        data->AddColumn("Language", 80);
    }
    auto* grid = add("Grid", [&](int id) { return createGrid(frame_, id, &mismatch, wxPoint(0, 0), wxSize(200, 100), 0); });
    auto* other = add("Other", [&](int id) { return createGrid(frame_, id, &plain, wxPoint(0, 100), wxSize(200, 100), 0); });
    const int before = mismatch.fills;
    // Running totals again. Without a kind, or with an empty one, the grid is computed again just
    // as with langmismatch; another kind, a plain grid or an unknown name leaves the count at 3.
    struct Case {
        const char* line;
        int fills;
    } cases[] = {
        {"RefreshGrid,Grid", 1}, {"RefreshGrid,Grid,langmismatch", 2}, {"RefreshGrid,Grid,,x", 3},
        {"RefreshGrid,Grid,Other", 3}, {"RefreshGrid,Other", 3}, {"RefreshGrid,Nothing", 3},
    };
    for (const Case& c : cases) {
        run({c.line});
        EXPECT_EQ(mismatch.fills - before, c.fills) << c.line;
    }
    EXPECT_EQ(static_cast<GridControl*>(grid)->GetNumberRows(), 2);
    EXPECT_EQ(static_cast<GridControl*>(other)->GetNumberRows(), 0);
}

TEST_F(WindowCommandsTest, ChangeWindowThenGoBackShowsTheReplacedPaneAgain) {
    const SplitPages pages = showSplit("Left", "Page1");
    SplitterWindow* splitter = pages.splitter;
    wxWindow* left = pages.left;
    wxWindow* page1 = pages.right;
    wxWindow* page2 = pages.page2;
    // Kept to check that the page returns to the exact place it had before it was replaced.
    const wxRect place = page1->GetRect();

    run({"GoBack"});  // an empty history: nothing, no log line
    // With capture, the page being replaced and its place are put on the history as
    // "Page1,Split.right". GoBack takes that entry off again and shows Page1 there, hiding Page2.
    run({"ChangeWindow,Page2,Split.right,capture"});
    EXPECT_EQ(splitter->GetWindow2(), page2);
    EXPECT_FALSE(page1->IsShown());
    EXPECT_EQ(application_.history, std::vector<CStdString>{"Page1,Split.right"});
    run({"GoBack"});
    EXPECT_EQ(splitter->GetWindow2(), page1);
    EXPECT_TRUE(page1->IsShown());
    EXPECT_FALSE(page2->IsShown());
    EXPECT_EQ(page1->GetRect(), place);
    EXPECT_TRUE(application_.history.empty());

    // Without "capture" nothing is kept; a place without "." is another window's.
    run({"ChangeWindow,Page2,Split.right,x", "ChangeWindow,Left,Page2"});
    EXPECT_TRUE(application_.history.empty());
    EXPECT_FALSE(page2->IsShown());
    // Left takes over Page2's place and size without leaving the splitter.
    EXPECT_EQ(left->GetParent(), splitter);
    EXPECT_EQ(left->GetClientSize(), page2->GetSize());

    // Neither entry has the form "window,place" that ChangeWindow stores, so each GoBack logs a
    // problem and changes no pane.
    application_.history = {"broken", "Page1"};
    run({"GoBack", "GoBack"});
    EXPECT_EQ(logLines(), (Lines{"ScriptControl::RunScript:GoBack: Problem with stored windows.",
                                 "ScriptControl::RunScript:GoBack: Problem with stored windows."}));
}

// In a right-to-left interface a vertical split shows its logical left pane on the right:
// the page ChangeWindow put into the left pane is the one active there, in both script languages.
TEST_F(WindowCommandsTest, ThePageChangeWindowPutIntoAPaneIsActiveThereInARightToLeftInterface) {
    // The language is set before the splitter is made and shown, so its panes are laid out
    // mirrored from the start.
    language("he");
    const SplitPages pages = showSplit("Page1", "Right");
    run({"ChangeWindow,Page2,Split.left"});
    guitest::pumpEvents(5);
    ASSERT_TRUE(pages.page2->IsShown());
    // Page2 is in the logical left pane, yet its x is the larger one. Comparing x alone would take
    // it for the right pane.
    EXPECT_GT(pages.page2->GetPosition().x, pages.right->GetPosition().x);  // on the right of the screen

    CGFControl cgf;
    cgf.Initialize(variables_);
    // The logical first pane answers to both left and top. Page1 is no longer active in the pane
    // it was replaced in, and a visible page is not active in the other pane.
    const struct {
        const char* window;
        const char* pane;
        bool active;
    } cases[] = {
        {"Page2", "Split.left", true},   {"Page2", "Split.top", true},      {"Right", "Split.right", true},
        {"Page2", "Split.right", false}, {"Right", "Split.left", false},    {"Page1", "Split.left", false},
    };
    for (const auto& c : cases) {
        const std::string condition = std::string("IsWindowActive(") + c.window + "," + c.pane + ")";
        EXPECT_EQ(ScriptBlock(nullptr, -1, &extension_.restart, &extension_.variables, nullptr).evalCondition(condition),
                  c.active)
            << condition;
        // The same question in the second script language, with quoted arguments and the answer as
        // a number, 1 or 0. The variable r is assigned again in each round.
        cgf.Parse({CStdString(std::string("r = IsWindowActive(\"") + c.window + "\", \"" + c.pane + "\");")});
        // The next line reads through this pointer, so the test has to stop here if r was not
        // made.
        ASSERT_NE(cgf.FindSymbol("r"), nullptr);
        EXPECT_EQ(cgf.FindSymbol("r")->number, c.active ? 1 : 0) << "CGF " << condition;
    }
}

}  // namespace
