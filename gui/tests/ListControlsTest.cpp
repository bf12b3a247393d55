/*
 * Checks list boxes, combo boxes and drop-down menus built by the template factory from list data,
 * mainly how their rows are filled, shown, selected and stored by name. A test hands list data to
 * a control through a template item; the control fills a copy, at once or on a worker thread, and
 * reports the end of a background fill by an event that arrives when the event loop is pumped.
 * Background fills are held at a gate shared by the data and its copies, so a test can look at a
 * control halfway and then let it finish. The order matters there: wait until a fill has begun,
 * check the placeholder, open the gate, pump. The fixture supplies a shown frame as parent and
 * clears the window registry before and after.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "gui/BoxData.h"
#include "gui/ChildWindow.h"
#include "gui/ComboBox.h"
#include "gui/DropdownMenu.h"
#include "gui/FocusHandler.h"
#include "gui/GuiEvents.h"
#include "gui/ListBox.h"
#include "gui/ListProviders.h"
#include "gui/TemplateItem.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/TemplateTestSupport.h"
#include "gui/tests/WholeLines.h"
#include "gui/tests/WindowTestSupport.h"
#include "BuildPaths.h"

namespace {

using Calls = std::vector<std::string>;
using Texts = std::vector<std::string>;

// List data that fills in the background and whose fill waits at a gate the test opens. Its
// copies (each control fills its own) share the gate, which counts the fills begun and done
// and notes the thread of the last.
class GatedData : public BoxData {
public:
    // With open false, fills block until open() is called, which is what keeps a control in its
    // loading state for as long as a test needs. The caption set here is the heading the list
    // shows meanwhile.
    explicit GatedData(std::vector<CStdString> rows, bool open = true)
        : rows_(std::move(rows)), gate_(std::make_shared<Gate>()) {
        // No lock is needed here, since the gate is not shared with a copy or a worker until
        // construction is over.
        gate_->open = open;
        async_ = true;
        caption_ = "Loading";
    }
    // The copy constructor is private, so std::make_unique could not reach it; hence the plain
    // new. The copy has its own rows but the same gate, so the test's object reads counts made by
    // the controls' copies.
    std::unique_ptr<BoxData> Copy() const override { return std::unique_ptr<BoxData>(new GatedData(*this)); }
    // The start is counted and announced before the wait, so waitStarted() can return while the
    // gate is still closed. Waiting releases the mutex, which lets open() in and lets a second
    // fill begin beside the first.
    void Fill() override {
        std::unique_lock<std::mutex> lock(gate_->mutex);
        ++gate_->started;
        gate_->changed.notify_all();
        gate_->changed.wait(lock, [this] { return gate_->open; });
        gate_->fillThread = std::this_thread::get_id();
        // Counted after the gate, so started minus fills is the number still waiting.
        ++gate_->fills;
        SetItems(rows_);
    }
    // Blocks without pumping events, so nothing the control has queued for the main thread is
    // handled meanwhile. It returns at once if a fill has already begun, and would hang if none
    // ever did.
    void waitStarted() {
        std::unique_lock<std::mutex> lock(gate_->mutex);
        gate_->changed.wait(lock, [this] { return gate_->started > 0; });
    }
    // The gate is not closed again, so later fills pass without waiting. All waiters are woken
    // because several fills, and waitStarted(), share the one condition variable.
    void open() {
        std::lock_guard<std::mutex> lock(gate_->mutex);
        gate_->open = true;
        gate_->changed.notify_all();
    }
    int started() const { return read(&Gate::started); }
    int fills() const { return read(&Gate::fills); }
    std::thread::id fillThread() const { return read(&Gate::fillThread); }

private:
    // The mutex guards every other member, as workers write them while the test thread reads them.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int started = 0;
        int fills = 0;
        std::thread::id fillThread;
    };
    // Memberwise: the rows are duplicated, the shared pointer still names the same gate.
    GatedData(const GatedData&) = default;
    template <typename T>
    T read(T Gate::*field) const {
        // The value to return is copied out before the lock is released, so the caller gets a
        // consistent one even while a worker is filling.
        std::lock_guard<std::mutex> lock(gate_->mutex);
        return (*gate_).*field;
    }

    // Held apart from the base class's items, so GetItems() stays empty on an object whose Fill()
    // has not run.
    std::vector<CStdString> rows_;
    std::shared_ptr<Gate> gate_;
};

// Fixture whose controls sit on a real frame, because sizes, scroll bars and hit tests need
// windows that are laid out on screen.
class ListControlsTest : public guitest::TemplateTest {
protected:
    ListControlsTest() {
        WindowRegistry::ResetForTests();
        frame_ = new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(0, 0), wxSize(640, 480));
        frame_->Show();
        // Showing takes effect through events, so the constructor pumps until the frame is really
        // on screen.
        guitest::pumpUntil([this] { return frame_->IsShownOnScreen(); });
    }
    ~ListControlsTest() override {
        // A frame's Destroy() only schedules its deletion, so events are pumped until no top-level
        // window is left. Focus handlers and the registry are cleared after that, when no control
        // can still use them. All this runs before application_ and script_ are destroyed, which
        // the controls may refer to until they go.
        if (frame_) frame_->Destroy();
        guitest::pumpUntil([] { return wxTopLevelWindows.empty(); });
        FocusHandler::DeleteAll();
        WindowRegistry::ResetForTests();
    }

    // A control of the kind made by the factory on the frame, under the name.
    template <typename Control>
    Control* make(int kind, const std::string& name, ControlData* data, int width = 300, int height = 150,
                  std::int32_t style = -1) {
        // The cast gives null when the factory made another kind of control or none. A style of -1
        // leaves the factory's own, which for combo boxes sorts the entries.
        const TemplateItem item = guitest::makeItem(kind, name, 0, 0, width, height, data, style);
        return dynamic_cast<Control*>(item.Create(frame_, &application_));
    }
    static Texts headings(ListBox& list) {
        Texts texts;
        // The qualified call asks the toolkit for its real columns. That number can differ from
        // the data's: a list without described columns has one real column and a data column count
        // of 0.
        for (int column = 0; column < list.wxListCtrl::GetColumnCount(); ++column) {
            wxListItem item;
            // The toolkit fills in only the parts named by the mask, so without this the text
            // would come back empty.
            item.SetMask(wxLIST_MASK_TEXT);
            list.GetColumn(column, item);
            texts.push_back(item.GetText().utf8_string());
        }
        return texts;
    }
    // Every row's cells joined by "|".
    static Texts rows(ListBox& list) {
        Texts texts;
        // Empty cells still give their bar: a row "a3" in a three-column list reads "a3||".
        for (long row = 0; row < list.wxListCtrl::GetItemCount(); ++row) {
            std::string text;
            for (int column = 0; column < list.wxListCtrl::GetColumnCount(); ++column)
                text += (column ? "|" : "") + list.GetItemText(row, column).utf8_string();
            texts.push_back(text);
        }
        return texts;
    }
    static CStdString value(const char* name) { return WindowRegistry::GetValue(WindowRegistry::GetIdByName(name)); }
    // Starting at -1 makes the search include row 0; the result is -1 when nothing is selected.
    static long selectedRow(ListBox& list) { return list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }
    // A point of the rows' window on the row's check image (icon) or on its text.
    static wxPoint pointOn(ListBox& list, long row, bool icon) {
        const wxSize size = list.RowsWindow()->GetClientSize();
        // Searches by hit test rather than computing positions, so row height and image place need
        // not be known. Every second pixel is tried, from the top left, within the first 80
        // columns of pixels.
        for (int y = 1; y < size.y; y += 2) {
            for (int x = 1; x < std::min(size.x, 80); x += 2) {
                int flags = 0;
                const long hit = list.HitTest(wxPoint(x, y), flags);
                if (hit != row) continue;
                // The text must also lie beyond x 40, which keeps the point well clear of a check
                // image 12 pixels wide.
                if (icon ? (flags & wxLIST_HITTEST_ONITEMICON) != 0 : (flags & wxLIST_HITTEST_ONITEMLABEL) && x > 40)
                    return wxPoint(x, y);
            }
        }
        // The failure does not end the test by itself; the caller goes on with a point outside the
        // window.
        ADD_FAILURE() << "no point on row " << row;
        return wxPoint(-1, -1);
    }
    // A mouse event on the rows' window, as the toolkit hands it; true when a handler took it.
    static bool mouse(ListBox& list, wxEventType type, wxPoint at) {
        // The event is handed straight to the rows' window, in that window's coordinates as
        // pointOn() gives them, and is handled before the call returns. Checks can therefore
        // follow without pumping, except where the toolkit itself acts later.
        wxWindow* rows = list.RowsWindow();
        wxMouseEvent event(type);
        event.m_x = at.x;
        event.m_y = at.y;
        // The button counts as held for a press and a double click, but not for a release.
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
        event.m_rightDown = type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK;
        event.SetEventObject(rows);
        return rows->GetEventHandler()->ProcessEvent(event);
    }
    // The space bar typed on the list; true when a handler took it.
    static bool space(ListBox& list) {
        // Unlike the mouse events this goes to the list itself, not to its rows' window. Both the
        // key code and the character are set, so a handler may look at either.
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = WXK_SPACE;
        event.m_uniChar = ' ';
        event.SetEventObject(&list);
        event.SetId(list.GetId());
        return list.GetEventHandler()->ProcessEvent(event);
    }

    guitest::RecordingScript script_;
    guitest::TestApplication application_;
    // Owned by the toolkit: it goes through Destroy(), not delete.
    wxFrame* frame_ = nullptr;
};

TEST_F(ListControlsTest, AListShowsItsColumnsRowsAndSelectionAsItsDataSays) {
    BoxData plain;
    plain.SetItems({"one|not shown", "two"});
    ListBox* list = make<ListBox>(kKindListBox, "Plain", &plain);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetName(), "wxListCtrl");
    // Without described columns the list makes one untitled column as wide as its client area, and
    // a row shows just its first field, so "one|not shown" reads "one".
    EXPECT_EQ(headings(*list), Texts{""});
    wxListItem column;
    column.SetMask(wxLIST_MASK_WIDTH);
    list->GetColumn(0, column);
    EXPECT_EQ(column.GetWidth(), list->GetClientSize().GetWidth());
    EXPECT_EQ(rows(*list), (Texts{"one", "two"}));
    EXPECT_EQ(list->GetDataColumnCount(), 0);
    EXPECT_EQ(selectedRow(*list), 0);
    // The stored value is the first field of the selected row, not the whole row.
    EXPECT_EQ(value("Plain"), "one");

    BoxData columns;
    columns.AddColumn("A", 60);
    columns.AddColumn("B", 60);
    columns.AddColumn("C", -1);
    // Quotes protect a bar inside a field: the second row has the fields "a|2" and "b2", and its
    // third cell stays empty.
    columns.SetItems({"a1|b1|c1", "\"a|2\"|b2", "a3"});
    ListBox* table = make<ListBox>(kKindListBox, "Table", &columns);
    EXPECT_EQ(headings(*table), (Texts{"A", "B", "C"}));
    EXPECT_EQ(rows(*table), (Texts{"a1|b1|c1", "a|2|b2|", "a3||"}));  // missing fields show empty
    EXPECT_EQ(table->GetDataColumnCount(), 3);
    // Reverses the headings alone. Code that maps a heading to a field by its index must allow for
    // this, as the cells keep their order.
    table->SetRightToLeft(true);
    EXPECT_EQ(headings(*table), (Texts{"C", "B", "A"}));
    EXPECT_EQ(rows(*table)[0], "a1|b1|c1");  // field 0 stays in column 0

    // Skip highlight: one row is still selected and stored; with more rows nothing is.
    const struct {
        std::vector<CStdString> items;
        bool skip;
        long selected;
        const char* value;
    } cases[] = {
        {{"only"}, true, 0, "only"},
        {{"x", "y", "z"}, true, -1, "before"},
        {{"x", "y", "z"}, false, 0, "x"},
        {{}, false, -1, "before"},
    };
    for (const auto& c : cases) {
        BoxData data;
        data.SetItems(c.items);
        data.SetSkipHighlight(c.skip);
        ListBox* shown = make<ListBox>(kKindListBox, "Shown", &data);
        // Making the control may already have stored a value, so a marker is written over it. If
        // "before" is still there after the reload, the reload stored nothing.
        WindowRegistry::SetValue(shown->GetId(), "before");
        shown->ReloadData(false, false);
        EXPECT_EQ(selectedRow(*shown), c.selected) << c.items.size() << c.skip;
        EXPECT_EQ(WindowRegistry::GetValue(shown->GetId()), c.value) << c.items.size() << c.skip;
        shown->Destroy();
    }
    guitest::saveScreenshot(frame_, "list-columns");
}

// A list of more rows than its room holds shows whole rows below its heading, and its scroll
// bar beside them at all times, so that it says it holds more: of the height it is given it
// takes what whole rows fill (never less by a row or more), also when given another height or
// another font. A column's width is the description's on the screen's scale, as the list's size.
TEST_F(ListControlsTest, AListShowsWholeRowsAndSaysThatItScrolls) {
    BoxData data;
    data.AddColumn("Model", 400);
    std::vector<CStdString> items;
    // Twelve rows are more than any of the rooms below can hold, so scrolling is needed in each
    // case.
    for (int i = 1; i <= 12; ++i) items.push_back("Demo Laser " + std::to_string(i));
    data.SetItems(items);
    data.SetSkipHighlight(true);
    auto* page = new wxPanel(frame_, wxID_ANY);
    const std::int32_t report = 0x20 | 0x2000 | 0x8000000;  // LC_REPORT|LC_SINGLE_SEL|SUNKEN_BORDER
    const TemplateItem item = guitest::makeItem(kKindListBox, "Models", 10, 10, 480, 70, &data, report);
    auto* list = dynamic_cast<ListBox*>(item.Create(page, &application_));
    ASSERT_NE(list, nullptr);
    // The list must be no higher than its room and lose less than one row to trimming. With rows
    // 17 high and a room of 70, a height from 54 to 70 passes.
    const auto expectWholeRowsIn = [&](int room, const std::string& what) {
        SCOPED_TRACE(what + " in " + std::to_string(room));
        const int rowHeight = guitest::rowHeight(*list);
        EXPECT_TRUE(guitest::pumpUntil([&] { return guitest::showsWholeRows(*list); }, 50))
            << list->RowsWindow()->GetClientSize().y << " of rows " << rowHeight << " high";
        EXPECT_LE(list->GetSize().y, room);
        EXPECT_GT(list->GetSize().y, room - rowHeight);
        // Rows per page times row height equals the visible height exactly, so no part of a row
        // shows at the bottom.
        EXPECT_EQ(list->GetCountPerPage() * rowHeight, list->RowsWindow()->GetClientSize().y);
        EXPECT_LT(list->GetCountPerPage(), list->wxListCtrl::GetItemCount());
        EXPECT_GT(list->GetScrollRange(wxVERTICAL), list->GetScrollThumb(wxVERTICAL));
        EXPECT_FALSE(guitest::overlaysScrollBars(list));
    };
    expectWholeRowsIn(70, "made");
    guitest::saveScreenshot(frame_, "list-whole-rows");
    // The rooms grow and shrink in turn, so a height trimmed for one room must not limit the next.
    for (const int room : {61, 83, 100, 50, 90}) {
        list->SetSize(wxSize(480, room));
        expectWholeRowsIn(room, "given");
    }
    wxFont larger = list->GetFont();
    larger.SetPointSize(larger.GetPointSize() + 5);
    list->SetFont(larger);
    // The new row height is checked against the 90 last given, not against the height already
    // trimmed from it; the list has to remember its room.
    list->ReloadData(true, false);
    expectWholeRowsIn(90, "with a larger font");

    // Column widths scale from 96 dots per inch: 400 at 72 gives 400 * 72 / 96 = 300.
    setFixedDisplayMetrics(72);
    list->ReloadData(true, false);
    wxListItem column;
    column.SetMask(wxLIST_MASK_WIDTH);
    list->GetColumn(0, column);
    EXPECT_EQ(column.GetWidth(), 300);
}

TEST_F(ListControlsTest, TheCheckImageTogglesOnItsRowsAndTheTextSelects) {
    picture(std::string(guitest::kImages) + "\\on.bmp", 12, 16);
    BoxData data;
    data.AddColumn("Model", 150);
    data.AddItemImage("on", std::string(guitest::kImages) + "\\on.bmp");
    data.AddItemImage("Off", std::string(guitest::kImages) + "\\missing.bmp");
    data.AddItemImage("Other", std::string(guitest::kImages) + "\\on.bmp");
    data.SetItems({"Laser", "Jet", "Fax"});
    data.SetSkipHighlight(true);
    ListBox* list = make<ListBox>(kKindListBox, "Models", &data);
    ASSERT_NE(list->GetImageList(wxIMAGE_LIST_SMALL), nullptr);
    EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL)->GetImageCount(), 4);  // blanks keep the indexes
    list->ReloadData(true, false);
    EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL)->GetImageCount(), 4);  // cleared on each display
    // Lets the layout settle before points are looked up by hit test.
    guitest::pumpEvents(5);

    const wxPoint icon1 = pointOn(*list, 1, true);
    mouse(*list, wxEVT_LEFT_DOWN, icon1);
    EXPECT_TRUE(list->IsItemChecked(1));
    EXPECT_EQ(selectedRow(*list), -1);  // a click on the image does not select
    // The right button toggles just as the left one does: the press before checked the row, this
    // one clears it.
    mouse(*list, wxEVT_RIGHT_DOWN, icon1);
    EXPECT_FALSE(list->IsItemChecked(1));
    // The row starts unchecked, the press checks it and the double-click event clears it again.
    mouse(*list, wxEVT_LEFT_DOWN, icon1);
    mouse(*list, wxEVT_LEFT_DCLICK, icon1);  // a double click toggles twice
    EXPECT_FALSE(list->IsItemChecked(1));

    list->SetItemCheckImage(2, true, false);
    mouse(*list, wxEVT_LEFT_DOWN, pointOn(*list, 2, true));
    EXPECT_TRUE(list->IsItemChecked(2) == false && !list->IsItemEnabled(2));
    EXPECT_EQ(selectedRow(*list), -1);

    // The space bar with nothing selected is passed on.
    EXPECT_FALSE(space(*list));

    script_.take();
    const wxPoint text0 = pointOn(*list, 0, false);
    mouse(*list, wxEVT_LEFT_DOWN, text0);
    mouse(*list, wxEVT_LEFT_UP, text0);
    // The toolkit may select after the mouse events have returned, so the selection is waited for
    // and then checked on its own line for a clear failure.
    guitest::pumpUntil([&] { return selectedRow(*list) == 0; });
    EXPECT_EQ(selectedRow(*list), 0);
    EXPECT_FALSE(list->IsItemChecked(0));
    EXPECT_TRUE(space(*list));
    EXPECT_TRUE(list->IsItemChecked(0));

    // Below the last row the click is consumed: the selection stays.
    const wxSize rowsSize = list->RowsWindow()->GetClientSize();
    mouse(*list, wxEVT_LEFT_DOWN, wxPoint(60, rowsSize.y - 2));
    guitest::pumpEvents(5);
    EXPECT_EQ(selectedRow(*list), 0);
    guitest::saveScreenshot(frame_, "list-check-images");
}

TEST_F(ListControlsTest, ABackgroundListShowsItsCaptionFillsOnAWorkerAndFinishesOnce) {
    GatedData data({"r1|x", "r2|y"}, false);
    data.AddColumn("Name", 100);
    data.AddColumn("Value", 100);
    ListBox* list = make<ListBox>(kKindListBox, "Slow", &data);
    auto* page = frame_;  // the list's parent gets the page event
    int finished = 0;
    // Binding after the list is made misses nothing, because the closed gate keeps the fill from
    // finishing before this.
    page->Bind(kEvtDataFinished, [&](wxCommandEvent& event) {
        if (event.GetId() == list->GetId()) ++finished;
    });
    data.waitStarted();
    EXPECT_EQ(headings(*list), Texts{"Loading"});
    EXPECT_TRUE(list->IsFilling());
    EXPECT_EQ(list->wxListCtrl::GetItemCount(), 0);
    // If this started a second fill, the count of 1 checked after the gate opens would be 2.
    list->ReloadData(false, false);  // nothing while the fill runs
    data.open();
    ASSERT_TRUE(guitest::pumpUntil([&] { return finished > 0; }));
    // Pumping on after the first event gives a wrongly repeated one time to arrive.
    guitest::pumpEvents(5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(data.fills(), 1);
    EXPECT_NE(data.fillThread(), std::this_thread::get_id());
    EXPECT_EQ(headings(*list), (Texts{"Name", "Value"}));
    EXPECT_EQ(rows(*list), (Texts{"r1|x", "r2|y"}));

    // A later full load keeps the old rows until its own are shown.
    list->ReloadData(false, false);
    // No events are handled since the reload, so even a fill that is already done cannot have
    // replaced the rows. A reload that cleared the list first would show 0 here.
    EXPECT_EQ(list->wxListCtrl::GetItemCount(), 2);
    // A value operation waits for the fill and shows its rows at once; its event is not
    // raised twice.
    list->WaitForFill();
    EXPECT_FALSE(list->IsFilling());
    EXPECT_EQ(headings(*list), (Texts{"Name", "Value"}));
    guitest::pumpEvents(10);
    // One event for each of the two background loads, though the second was shown early by the
    // wait.
    EXPECT_EQ(finished, 2);

    // Reuse and refill: computed here, no placeholder and no event.
    list->ReloadData(true, true);
    EXPECT_FALSE(list->IsFilling());
    // The last fill ran on the calling thread, so the list was complete when the reload returned.
    EXPECT_EQ(data.fillThread(), std::this_thread::get_id());
    guitest::pumpEvents(10);
    EXPECT_EQ(finished, 2);
}

TEST_F(ListControlsTest, AListDestroyedDuringItsFillWaitsForTheWorker) {
    GatedData data({"late"}, false);
    ListBox* list = make<ListBox>(kKindListBox, "Going", &data);
    int finished = 0;
    frame_->Bind(kEvtDataFinished, [&](wxCommandEvent&) { ++finished; });
    data.waitStarted();
    // The worker is inside its fill and leaves it as the list goes: its event is queued on a
    // window that is being destroyed, or not at all.
    data.open();
    // The gate has to be open before this. A destruction that waits for the worker would otherwise
    // block for good, as open() is called from this same thread.
    list->Destroy();
    guitest::pumpEvents(20);
    EXPECT_EQ(finished, 0);
    // The fill still ran to its end; it was waited for, not abandoned.
    EXPECT_EQ(data.fills(), 1);
}

TEST_F(ListControlsTest, AComboBoxShowsTheTextBeforeTheBarAndSelectsTheFirstShown) {
    // The last two columns are the stored value and the full item behind entry 0. In the first
    // case sorting puts "A4" before "Letter", and the full item "A4|9" must move with its entry.
    const struct {
        std::vector<CStdString> items;
        std::int32_t style;
        Texts entries;
        const char* value;
        const char* whole;
    } cases[] = {
        {{"Letter|1", "A4|9"}, -1, {"A4", "Letter"}, "A4", "A4|9"},  // the factory's style sorts
        {{"Letter|1", "A4|9"}, 0, {"Letter", "A4"}, "Letter", "Letter|1"},
        {{"|x", "whole"}, 0, {"", "whole"}, "", "|x"},
        {{}, -1, {}, "", ""},  // nothing stored
    };
    for (const auto& c : cases) {
        BoxData data;
        data.SetItems(c.items);
        ComboBox* combo = make<ComboBox>(kKindComboBox, "Paper", &data, 120, 28, c.style);
        ASSERT_NE(combo, nullptr);
        Texts entries;
        for (unsigned i = 0; i < combo->GetCount(); ++i) entries.push_back(combo->GetString(i).utf8_string());
        EXPECT_EQ(entries, c.entries);
        // Also asked of an empty combo box, where index 0 is out of range and an empty text is
        // expected.
        EXPECT_EQ(combo->GetItemText(0), c.whole);
        if (!c.entries.empty()) {
            EXPECT_EQ(combo->GetSelection(), 0);
        }
        EXPECT_EQ(WindowRegistry::GetValue(combo->GetId()), c.value);
        combo->Destroy();
    }
    ControlData other;  // not list data: an empty control
    ComboBox* empty = make<ComboBox>(kKindComboBox, "Other", &other);
    EXPECT_EQ(empty->GetCount(), 0u);
    // Without list data a reload has nothing to show and returns 0.
    EXPECT_EQ(empty->ReloadData(), 0);
    EXPECT_EQ(empty->GetName(), "ComboBox");
}

TEST_F(ListControlsTest, AMenuNumbersItsEntriesFrom400AndStoresTheChosenValue) {
    BoxData data;
    // Menu items are written value first, then label, the reverse of the combo box's text before
    // the bar. A lone bar makes a separator.
    data.SetItems({"a|First", "|", "b|Second", "\"x|y\"|Label", "c"});
    DropdownMenu* menu = make<DropdownMenu>(kKindMenu, "Actions", &data, 10, 10);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsEnabled());
    EXPECT_EQ(menu->GetName(), "Window");
    Texts entries;
    for (const wxMenuItem* item : menu->GetMenu()->GetMenuItems())
        entries.push_back(item->IsSeparator() ? "-" : std::to_string(item->GetId()) + " " +
                                                          item->GetItemLabelText().utf8_string() + "=" +
                                                          menu->ValueOf(item->GetId()));
    // The separator takes no number, so "Second" is 401 and not 402. An item without a label, "c",
    // gets a single space as its label and keeps its value.
    EXPECT_EQ(entries, (Texts{"400 First=a", "-", "401 Second=b", "402 Label=x|y", "403  =c"}));

    int clicked = 0;
    frame_->Bind(kEvtMenuClick, [&](wxCommandEvent& event) {
        if (event.GetId() == menu->GetId()) ++clicked;
    });
    // Stands for the user's choice of "Second". The value is stored while the event is handled;
    // the click event for the page follows through the event loop, hence the wait.
    wxCommandEvent choose(wxEVT_MENU, 401);
    menu->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(value("Actions"), "b");
    ASSERT_TRUE(guitest::pumpUntil([&] { return clicked == 1; }));

    ControlData other;
    DropdownMenu* empty = make<DropdownMenu>(kKindMenu, "Empty", &other, 10, 10);
    EXPECT_EQ(empty->GetMenu()->GetMenuItemCount(), 0u);

    GatedData later({"v|Later"}, false);
    DropdownMenu* background = make<DropdownMenu>(kKindMenu, "Later", &later, 10, 10);
    later.waitStarted();
    // A background menu has no placeholder entry; it stays empty until its fill has ended and
    // events are pumped.
    EXPECT_EQ(background->GetMenu()->GetMenuItemCount(), 0u);
    later.open();
    ASSERT_TRUE(guitest::pumpUntil([&] { return background->GetMenu()->GetMenuItemCount() == 1; }));
    // Numbering starts at 400 in this menu too, so an entry's id has a meaning only within its own
    // menu.
    EXPECT_EQ(background->ValueOf(400), "v");
}

// Two controls made from one template item (a page made twice) each fill a copy of their
// own: the two background fills run at once without sharing a data object.
TEST_F(ListControlsTest, TwoListsOfOneItemFillTheirOwnDataAtOnce) {
    GatedData data({"r1|x", "r2|y"}, false);
    data.AddColumn("Name", 100);
    data.AddColumn("Value", 100);
    const TemplateItem item = guitest::makeItem(kKindListBox, "Twice", 0, 0, 300, 150, &data);
    auto* first = dynamic_cast<ListBox*>(item.Create(frame_, &application_));
    auto* second = dynamic_cast<ListBox*>(item.Create(frame_, &application_));
    ASSERT_TRUE(first && second);
    // No fill can leave while the gate is closed, so a count of 2 proves that both are under way
    // at the same time. Fills run one after the other would stop at 1.
    ASSERT_TRUE(guitest::pumpUntil([&] { return data.started() == 2; }));  // both inside a fill
    EXPECT_NE(first->GetData(), second->GetData());
    EXPECT_NE(first->GetData(), &data);
    // One opening releases both fills.
    data.open();
    ASSERT_TRUE(guitest::pumpUntil([&] { return !first->IsFilling() && !second->IsFilling(); }));
    guitest::pumpEvents(5);
    EXPECT_EQ(data.fills(), 2);
    for (ListBox* list : {first, second}) {
        EXPECT_EQ(headings(*list), (Texts{"Name", "Value"}));
        EXPECT_EQ(rows(*list), (Texts{"r1|x", "r2|y"}));
    }
    EXPECT_TRUE(data.GetItems().empty());  // the item's own data is never filled

    // Combo boxes and menus too; every kind of list data copies as its own kind.
    BoxData plain;
    plain.SetItems({"a|1", "b|2"});
    auto* combo = make<ComboBox>(kKindComboBox, "Paper", &plain, 120, 28);
    auto* menu = make<DropdownMenu>(kKindMenu, "Actions", &plain, 10, 10);
    EXPECT_NE(combo->GetData(), &plain);
    EXPECT_NE(menu->GetData(), &plain);
    EXPECT_NE(combo->GetData(), menu->GetData());
    EXPECT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(menu->GetMenu()->GetMenuItemCount(), 2u);
    for (ListSource source : {ListSource::Items, ListSource::Manufacturer, ListSource::Printer, ListSource::PrinterEx,
                              ListSource::Custom, ListSource::Computer}) {
        // The data is made and copied but not filled, so the named library need not exist.
        const std::unique_ptr<BoxData> made(makeListData(source, ListSourceSettings{"nosuch.dll", "List", "1|2"}));
        const std::unique_ptr<BoxData> copy = made->Copy();
        const BoxData& original = *made;
        // typeid on a polymorphic object gives its real class, so a kind that merely inherited
        // Copy() and came back as its base would fail here.
        EXPECT_EQ(typeid(*copy), typeid(original)) << static_cast<int>(source);
        EXPECT_EQ(copy->IsAsync(), made->IsAsync());
        EXPECT_EQ(copy->GetCaption(), made->GetCaption());
    }
}

// A page as the wizard builds it from its description: a static list, a column list with
// check images, a list over the sample provider library, a sorted combo box and a menu.
TEST_F(ListControlsTest, APageOfListsRunsTheLibraryListsDataFinishedOnce) {
    // The library must be in place before the page is created, since creation starts the fill that
    // loads it.
    const std::filesystem::path library = machine_.host(std::string(guitest::kBase) + "\\Bin\\listprov.dll");
    std::filesystem::create_directories(library.parent_path());
    std::filesystem::copy_file(LISTPROV_DLL, library, std::filesystem::copy_options::overwrite_existing);
    config("NLS\\en.nls", "[Global]\r\nListBoxSearching=Searching...\r\n");
    // Loaded before the page is built, because the searching text becomes the heading of the
    // background list.
    NlsFile::LoadFile(std::string(guitest::kConfig) + "\\NLS\\en.nls", "en");
    picture(std::string(guitest::kImages) + "\\off.bmp", 12, 16);
    ASSERT_TRUE(build("<GUI><Window ID='Lists'><PROPERTIES><SIZE>600,400</SIZE></PROPERTIES>"
                      "<ListBox ID='Static'><POSITION>10,10</POSITION><SIZE>150,100</SIZE>"
                      "<DATA><i>one</i><i>two</i></DATA></ListBox>"
                      "<ListBox ID='Models'><POSITION>170,10</POSITION><SIZE>250,100</SIZE>"
                      "<COLUMNS><c>Model,120</c><c>Driver,100</c></COLUMNS>"
                      "<ItemImages><i>Off,Image\\off.bmp</i></ItemImages>"
                      "<DATA><i>Laser|PS</i><i>Jet|GDI</i></DATA></ListBox>"
                      "<ListBox ID='Found' TYPE='CUSTOM'><POSITION>10,120</POSITION><SIZE>250,150</SIZE>"
                      "<FILENAME>listprov.dll</FILENAME><FUNCTION>ListRows</FUNCTION>"
                      "<FUNCTIONPARMS>4|Item</FUNCTIONPARMS>"
                      "<COLUMNS><c>Item,120</c><c>Detail,100</c></COLUMNS></ListBox>"
                      "<ComboBox ID='Paper'><POSITION>270,120</POSITION><SIZE>120,28</SIZE>"
                      "<DATA><i>Letter|1</i><i>A4|9</i></DATA></ComboBox>"
                      "<MENU ID='Actions'><POSITION>400,120</POSITION><SIZE>10,10</SIZE>"
                      "<DATA><i>a|First</i><i>|</i><i>b|Second</i></DATA></MENU>"
                      "</Window></GUI>",
                      application_.templates));
    auto* page = dynamic_cast<ChildWindow*>(application_.FindTemplateItem("ROOT", "Lists")->Create(frame_, &application_));
    ASSERT_NE(page, nullptr);
    auto* found = dynamic_cast<ListBox*>(WindowRegistry::GetWindowByName("Found"));
    ASSERT_NE(found, nullptr);
    // No gate holds this fill, so it may be over already; the placeholder is checked just while
    // the list still reports filling.
    if (found->IsFilling()) {
        EXPECT_EQ(headings(*found), Texts{"Searching..."});
    }
    // Drops what was recorded while the page was made, so that the counts below cover the end of
    // the fill alone.
    script_.take();
    ASSERT_TRUE(guitest::pumpUntil([&] { return !found->IsFilling(); }));
    guitest::pumpEvents(10);
    // Showing the rows selects the first (its ListboxChange runs too) and then raises DataFinished.
    const Calls calls = script_.take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Event:Lists.Found.DataFinished"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Event:Lists.Found.ListboxChange"), 1);
    // Two events with four calls each: the event's section, Run, EnableControls, Run.
    EXPECT_EQ(calls.size(), 8u) << "each event section runs with the page's EnableControls";
    // The parameters "4|Item" ask the library for four rows named after "Item".
    EXPECT_EQ(rows(*found), (Texts{"Item 1|Detail 1", "Item 2|Detail 2", "Item 3|Detail 3", "Item 4|Detail 4"}));
    EXPECT_EQ(value("Found"), "Item 1");
    EXPECT_EQ(value("Static"), "one");
    EXPECT_EQ(value("Paper"), "A4");

    auto* models = dynamic_cast<ListBox*>(WindowRegistry::GetWindowByName("Models"));
    // One image is described here and three in the check image test, yet both image lists hold
    // four.
    EXPECT_EQ(models->GetImageList(wxIMAGE_LIST_SMALL)->GetImageCount(), 4);

    // 401 is "Second", as the separator before it has no number.
    wxCommandEvent choose(wxEVT_MENU, 401);
    WindowRegistry::GetWindowByName("Actions")->GetEventHandler()->ProcessEvent(choose);
    ASSERT_TRUE(guitest::pumpUntil([&] { return !script_.calls.empty(); }));
    EXPECT_EQ(script_.take(), (Calls{"Event:Lists.Actions.MenuClick", "Run", "EnableControls:Lists", "Run"}));
    EXPECT_EQ(value("Actions"), "b");
    guitest::saveScreenshot(frame_, "list-page");
}

}  // namespace
