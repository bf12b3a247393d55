/*
 * Drives a wizard page and its frame with synthetic wx events and checks which script sections
 * run, in what order, and what the window registry holds at that moment. A fixture describes the
 * page as template items. Creating the page registers its controls, and events sent to them end as
 * calls in a recording script. Tests empty that record with take() after the set-up, so a later
 * comparison sees just the calls of the step under test. Where a value matters, the onRecord hook
 * reads the registry while the section is being called. Events the controls queue themselves need
 * the event loop pumped before they can be checked.
 */
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "gui/BitmapListBox.h"
#include "gui/CheckBox.h"
#include "gui/CheckTree.h"
#include "gui/ChildWindow.h"
#include "gui/ControlData.h"
#include "gui/FocusHandler.h"
#include "gui/FrameWindow.h"
#include "gui/GuiEvents.h"
#include "gui/IPAddressBox.h"
#include "gui/LangBitmapList.h"
#include "gui/LeafControls.h"
#include "gui/PopupWindow.h"
#include "gui/RadioButton.h"
#include "gui/TemplateItem.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/TemplateTestSupport.h"
#include "gui/tests/WindowTestSupport.h"

namespace {

using guitest::makeItem;
using Calls = std::vector<std::string>;

// A page "Welcome" with a default button Next, a button Back, an edit box Name, a list Rows
// and a far button whose id lies beyond the event range; the page sits in a frame.
class WindowEventsTest : public guitest::TemplateTest {
protected:
    WindowEventsTest() {
        // The registry is shared by the whole test program, so numbering has to restart here: the
        // tests rely on the page getting id 100 and its first control 101.
        WindowRegistry::ResetForTests();
        next_.SetText("Next");
        next_.isDefault = true;
        back_.SetText("Back");
        welcome_.SetName("Welcome");
        welcome_.SetText("Welcome title");
        name_.SetText("Ann");
        // The order of these calls fixes the ids the tests use as plain numbers: Next 101, Back
        // 102, Name 103, Rows 104. A control added by a test comes after them, from 105 on; one
        // inserted between them would shift the numbers.
        application_.add("Welcome", makeItem(kKindButton, "Next", 300, 260, 80, 24, &next_));
        application_.add("Welcome", makeItem(kKindButton, "Back", 210, 260, 80, 24, &back_));
        application_.add("Welcome", makeItem(kKindEditBox, "Name", 20, 20, 200, 24, &name_));
        application_.add("Welcome", makeItem(kKindListBox, "Rows", 20, 60, 200, 150));
        application_.add("ROOT", makeItem(kKindWindow, "Welcome", 0, 0, 400, 300, &welcome_));
        frame_ = new wxFrame(nullptr, wxID_ANY, "events");
        frame_->SetClientSize(400, 300);
    }
    // A frame's Destroy() only schedules its deletion, so the events are pumped to let the windows
    // go before the focus handlers and the registry entries they may still use are cleared.
    ~WindowEventsTest() override {
        if (frame_) frame_->Destroy();
        guitest::pumpEvents(5);
        FocusHandler::DeleteAll();
        WindowRegistry::ResetForTests();
    }

    // Creation already runs the page's Init section, which is why most tests call script_.take()
    // right after this. The result is null if the template yields something other than a
    // ChildWindow. Without a parent the page goes into frame_.
    ChildWindow* makeWelcome(wxWindow* parent = nullptr) {
        return dynamic_cast<ChildWindow*>(
            application_.FindTemplateItem("ROOT", "Welcome")->Create(parent ? parent : frame_, &application_));
    }
    wxWindow* control(const char* name) { return WindowRegistry::GetWindowByName(name); }
    // Goes through GetEventHandler() rather than the window itself, so handlers pushed onto the
    // window see the event too. Processing is synchronous: what the event itself causes is done on
    // return, while events it queues still wait for the loop.
    void send(wxEvent& event, wxWindow* to) { to->GetEventHandler()->ProcessEvent(event); }

    // take() returns the calls recorded so far and empties the record. onRecord is called as a
    // section is being run, which lets a test look at the state the script would find.
    guitest::RecordingScript script_;
    guitest::TestApplication application_;
    ButtonData next_, back_;
    WindowData welcome_;
    ControlData name_;
    ImageListData languages_;
    // Null in FrameTest, which puts a FrameWindow in its place.
    wxFrame* frame_ = nullptr;
};

// Init belongs to creation, Load and EnableControls to showing. Both showing sections are queued
// before a single Run, so one Run in the expected calls covers the two of them.
TEST_F(WindowEventsTest, APageRunsInitOnceItsControlsExistAndLoadThenEnableControlsBeforeItShows) {
    std::vector<bool> controlsAtInit;
    script_.onRecord = [&](const std::string& call) {
        if (call == "Init:Welcome") controlsAtInit.push_back(WindowRegistry::GetWindowByName("Rows") != nullptr);
    };
    // Starts as true so that the later check fails if Load never runs. page is declared apart from
    // its creation because the second hook captures it by reference.
    bool shownAtLoad = true;
    ChildWindow* page = nullptr;
    page = makeWelcome();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(controlsAtInit, std::vector<bool>{true});
    EXPECT_EQ(script_.take(), (Calls{"Init:Welcome", "Run"}));
    EXPECT_EQ(page->GetLabel(), "Welcome title");
    // The ids come in the order the template items were added.
    EXPECT_EQ(page->controlIds(), (std::vector<int>{101, 102, 103, 104}));

    page->Hide();
    EXPECT_TRUE(script_.take().empty());
    script_.onRecord = [&](const std::string& call) {
        if (call == "Load:Welcome") shownAtLoad = page->IsShown();
    };
    page->Show();
    EXPECT_FALSE(shownAtLoad);
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(script_.take(), (Calls{"Load:Welcome", "EnableControls:Welcome", "Run"}));
    // A page that is shown already runs them again.
    page->Show();
    EXPECT_EQ(script_.take(), (Calls{"Load:Welcome", "EnableControls:Welcome", "Run"}));
}

// The section of the control comes first and has its own Run, so EnableControls works on what that
// section changed. On a hidden page the control's section still runs, but EnableControls is left
// out.
TEST_F(WindowEventsTest, AClickRunsTheControlsSectionThenTheEnableSectionWhileThePageIsShown) {
    ChildWindow* page = makeWelcome();
    script_.take();
    clickButton(control("Next"));
    EXPECT_EQ(script_.take(), (Calls{"Event:Welcome.Next.ButtonClick", "Run", "EnableControls:Welcome", "Run"}));
    page->Hide();
    script_.take();
    clickButton(control("Back"));
    EXPECT_EQ(script_.take(), (Calls{"Event:Welcome.Back.ButtonClick", "Run"}));
}

// A section reads its control's value from the registry, so the value has to be stored before the
// section starts. The hook notes the stored value at the moment of the call, which would show the
// previous value if the order were turned round.
TEST_F(WindowEventsTest, EditAndListEventsStoreTheControlsValueBeforeTheirSectionRuns) {
    makeWelcome();
    script_.take();
    std::vector<std::string> seen;
    script_.onRecord = [&](const std::string& call) {
        if (call.rfind("Event:Welcome.", 0) != 0) return;
        // The prefix "Event:Welcome." is 14 characters long, so the control's name runs from there
        // to the next dot: "Event:Welcome.Name.EditChange" gives "Name".
        const std::string control = call.substr(14, call.find('.', 14) - 14);
        seen.push_back(call + "=" + WindowRegistry::GetValue(WindowRegistry::GetIdByName(control)));
    };
    EXPECT_EQ(WindowRegistry::GetValue(103), "Ann");  // the factory stores the element text
    auto* box = static_cast<wxTextCtrl*>(control("Name"));
    // ChangeValue raises no text event, unlike AppendText, so emptying the box leaves no entry in
    // seen and the first one is for the key "1".
    box->ChangeValue("");
    for (const char* key : {"1", "9", "2"}) box->AppendText(key);  // one change per key typed

    auto* list = static_cast<wxListCtrl*>(control("Rows"));
    list->InsertColumn(0, "Row");
    for (int row = 0; row < 6; ++row) list->InsertItem(row, wxString::Format("row %d", row));
    // With single selection, choosing row 5 would drop row 2. Without that style both stay
    // selected and the stored value joins them with a line break: "row 2", then "row 2\nrow 5".
    list->SetWindowStyleFlag(list->GetWindowStyleFlag() & ~wxLC_SINGLE_SEL);
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(5, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

    // Events from other kinds of controls store nothing and still run their section.
    wxCommandEvent text(wxEVT_TEXT, 101);
    send(text, control("Next"));
    EXPECT_EQ(seen, (Calls{"Event:Welcome.Name.EditChange=1", "Event:Welcome.Name.EditChange=19",
                           "Event:Welcome.Name.EditChange=192", "Event:Welcome.Rows.ListboxChange=row 2",
                           "Event:Welcome.Rows.ListboxChange=row 2\nrow 5", "Event:Welcome.Next.EditChange="}));
}

TEST_F(WindowEventsTest, ProgramEventsRunTheirSectionsAsTheirConditionsSay) {
    ChildWindow* page = makeWelcome();
    // Hidden, so that EnableControls does not follow each section and the table needs to name just
    // the event's own calls.
    page->Hide();
    script_.take();
    // Each row is an event type, the id it is sent under and the calls expected. Data, link, check
    // and radio events run the section of whatever control has the id, even one of another kind;
    // menu, tree and image list events run nothing unless the control is of their kind. Id 101 is
    // a button, so those three rows expect no calls.
    const struct {
        wxEventType type;
        int id;
        Calls calls;
    } cases[] = {
        {kEvtDataFinished, 104, {"Event:Welcome.Rows.DataFinished", "Run"}},
        {kEvtDataFinished, 555, {}},  // no window under the id
        {kEvtLinkClicked, 103, {"Event:Welcome.Name.LinkClicked", "Run"}},
        {kEvtCheckboxCheck, 103, {"Event:Welcome.Name.CheckboxCheck", "Run"}},
        {kEvtRadioSelect, 102, {"Event:Welcome.Back.RadioSelect", "Run"}},
        {kEvtMenuClick, 101, {}},   // not a drop-down menu
        {kEvtTreeChecked, 101, {}}, // not a tree
        {kEvtImageListChange, 101, {}},
    };
    for (const auto& c : cases) {
        wxCommandEvent event(c.type, c.id);
        send(event, page);
        EXPECT_EQ(script_.take(), c.calls) << c.type << " " << c.id;
    }
    // Leading zeros are dropped and a blank part counts as 0, so "010" becomes "10" and the last
    // part, a single space, becomes "0".
    EXPECT_EQ(normalizeIpAddress("010.001.2. "), "10.1.2.0");
}

// A selection runs TreeChanging before the new path is stored and TreeChange after it. The move
// from Drivers to Drivers.Laser shows this: the first section still reads "Drivers", the second
// reads "Drivers.Laser".
TEST_F(WindowEventsTest, ATreeStoresTheSelectedPathAndRunsItsSections) {
    TreeControlData parts;
    application_.add("Welcome", makeItem(kKindTree, "Parts", 20, 60, 200, 150, &parts));
    ChildWindow* page = makeWelcome();
    page->Hide();
    auto* tree = dynamic_cast<Tree*>(control("Parts"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetRootName(), "Root");
    tree->AddItem("Drivers", "Drivers", "", true, false, false);
    tree->AddItem("Drivers.Laser", "Laser", "", true, false, false);
    script_.take();
    std::vector<std::string> seen;
    script_.onRecord = [&](const std::string& call) {
        if (call.rfind("Event:", 0) == 0) seen.push_back(call + "=" + WindowRegistry::GetValue(tree->GetId()));
    };
    CStdString path = "Drivers";
    tree->SelectItem(tree->FindItemByPath(path, false));
    path = "Drivers.Laser";
    tree->SelectItem(tree->FindItemByPath(path, false));
    // The same path as stored, whatever its case, runs nothing.
    WindowRegistry::SetValue(tree->GetId(), "DRIVERS.LASER");
    // The event names the item already selected, whose path differs from the stored one in case
    // alone. No section runs and nothing is stored: the TreeChecked section afterwards still reads
    // "DRIVERS.LASER".
    wxTreeEvent again(wxEVT_TREE_SEL_CHANGED, tree, tree->GetFocusedItem());
    send(again, page);
    wxCommandEvent checked(kEvtTreeChecked, tree->GetId());
    send(checked, page);
    EXPECT_EQ(seen, (Calls{"Event:Welcome.Parts.TreeChanging=Drivers", "Event:Welcome.Parts.TreeChange=Drivers",
                           "Event:Welcome.Parts.TreeChanging=Drivers",
                           "Event:Welcome.Parts.TreeChange=Drivers.Laser",
                           "Event:Welcome.Parts.TreeChecked=DRIVERS.LASER"}));
}

// Indexes follow the order of the codes given to Load, so 0 is "en" and 1 is "de". The registry
// gets the code, not the index.
TEST_F(WindowEventsTest, TheImageListStoresTheChosenLanguageBeforeItsSectionRuns) {
    for (const char* code : {"en", "de"}) picture(std::string(guitest::kImages) + "\\" + code + ".bmp", 30, 12);
    auto* pictures = new LangBitmapList;
    ASSERT_TRUE(pictures->Load(guitest::kImages, {"en", "de"}));
    languages_.SetImageList(pictures);
    application_.add("Welcome", makeItem(kKindImageListBox, "Language", 250, 20, -1, -1, &languages_));
    ChildWindow* page = makeWelcome();
    page->Hide();
    auto* list = dynamic_cast<BitmapListBox*>(control("Language"));
    ASSERT_NE(list, nullptr);
    script_.take();
    std::vector<std::string> seen;
    script_.onRecord = [&](const std::string& call) {
        if (call.rfind("Event:", 0) == 0) seen.push_back(call + "=" + WindowRegistry::GetValue(list->GetId()));
    };
    // The page reads the selection when it handles the queued change.
    list->Select(1);
    // Choosing the same picture twice gives one section call, as the expected list holds a single
    // entry for "de".
    list->Select(1);
    // The first change has to be handled before the next selection. As the page reads the
    // selection late, two quick changes would both be stored as "en".
    ASSERT_TRUE(guitest::pumpUntil([&] { return seen.size() >= 1; }));
    list->Select(0);
    ASSERT_TRUE(guitest::pumpUntil([&] { return seen.size() >= 2; }));
    // Gives a surplus queued change the chance to arrive, so that the comparison below would catch
    // it.
    guitest::pumpEvents();
    EXPECT_EQ(seen, (Calls{"Event:Welcome.Language.ImageListChange=de", "Event:Welcome.Language.ImageListChange=en"}));
}

// Ids come from the registry by name here, since six more controls follow the usual four. The
// stored states are read as one line, A to D without gaps, then Keep, then Address.
TEST_F(WindowEventsTest, CheckRadioAndIpEventsStoreTheStatesTheControlsReportBeforeTheirSectionRuns) {
    // Radio buttons A (group), B, C (group), D, then a check box and an IP address box.
    const struct {
        int kind;
        const char* name;
        std::int32_t style;
    } items[] = {{kKindRadioButton, "A", RadioButton::kGroupStyle}, {kKindRadioButton, "B", -1},
                 {kKindRadioButton, "C", RadioButton::kGroupStyle}, {kKindRadioButton, "D", -1},
                 {kKindCheckBox, "Keep", -1}, {kKindIPAddressBox, "Address", -1}};
    int y = 220;
    for (const auto& item : items) application_.add("Welcome", makeItem(item.kind, item.name, 240, y += 22, 150, 20,
                                                                        nullptr, item.style));
    std::vector<std::string> seen;
    // Reads the registry and not the control, because the two may differ until the control's event
    // is handled.
    auto value = [](const char* name) { return WindowRegistry::GetValue(WindowRegistry::GetIdByName(name)); };
    script_.onRecord = [&](const std::string& call) {
        if (call.rfind("Event:", 0) != 0) return;
        seen.push_back(call.substr(14) + " " + value("A") + value("B") + value("C") + value("D") + " " +
                       value("Keep") + " " + value("Address"));
    };
    ChildWindow* page = makeWelcome();
    page->Hide();
    // The check box tells its first state as soon as the page handles events.
    EXPECT_TRUE(guitest::pumpUntil([&] { return !seen.empty(); }));
    // The first button of each group starts checked, so A and C are true. Keep is false and the
    // address is still empty, which leaves the blank at the end.
    EXPECT_EQ(seen, (Calls{"Keep.CheckboxCheck truefalsetruefalse false "}));
    seen.clear();

    // The controls change here, but the stored values stay as they were until the events below are
    // handled. That gap is what lets the test see which event stores what.
    dynamic_cast<RadioButton*>(control("D"))->SetChecked(true);
    dynamic_cast<RadioButton*>(control("B"))->SetChecked(true);
    dynamic_cast<CheckBox*>(control("Keep"))->SetChecked(true);
    dynamic_cast<IPAddressBox*>(control("Address"))->SetValue("192.168.000.001");
    // B belongs to the first group and D to the second. After B's event the line reads
    // "falsetruetruefalse": A and B are updated, while C and D keep their old values although D is
    // already checked on screen. D's event then brings in the second group.
    for (const char* name : {"B", "D"}) {
        wxCommandEvent select(kEvtRadioSelect, WindowRegistry::GetIdByName(name));
        send(select, page);
    }
    wxCommandEvent ip(kEvtIPChange, WindowRegistry::GetIdByName("Address"));
    send(ip, page);
    // Three events were sent directly; the fourth is the one Keep queued when it was checked, so
    // it comes last and is the first to show Keep as true.
    EXPECT_TRUE(guitest::pumpUntil([&] { return seen.size() == 4; }));
    // Each radio event stores its own group only; the address is stored normalised.
    EXPECT_EQ(seen, (Calls{"B.RadioSelect falsetruetruefalse false ", "D.RadioSelect falsetruefalsetrue false ",
                           "Address.IPChange falsetruefalsetrue false 192.168.0.1",
                           "Keep.CheckboxCheck falsetruefalsetrue true 192.168.0.1"}));
}

// The page is left shown, so a section started by mistake would also bring an EnableControls call
// into the record.
TEST_F(WindowEventsTest, ControlsWithIdsFromOneThousandRaiseNoSection) {
    ChildWindow* page = makeWelcome();
    // Registering takes the next id even for a name used before. Ids up to 104 are taken, so these
    // 895 entries use up 105 to 999 and the button made next gets 1000, the first id outside the
    // range.
    for (int i = 105; i < 1000; ++i) WindowRegistry::Register("filler");
    ButtonData far;
    far.SetText("Far");
    wxWindow* button = makeItem(kKindButton, "Far", 0, 0, 50, 20, &far).Create(page, &application_);
    ASSERT_EQ(button->GetId(), 1000);
    script_.take();
    clickButton(button);
    wxCommandEvent ip(kEvtIPChange, 1000);
    send(ip, page);
    EXPECT_TRUE(script_.take().empty());
}

// Enter does two things here: the page clicks its default button as a real click would, with
// EnableControls after it, and the edit box still receives the key.
TEST_F(WindowEventsTest, EnterInAnEditBoxClicksTheDefaultButtonAndStillReachesTheBox) {
    makeWelcome();
    script_.take();
    bool boxGotEnter = false;
    control("Name")->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) {
        boxGotEnter = event.GetKeyCode() == WXK_RETURN;
        // Without Skip() this observer would end the handling of the key, and handlers after it
        // would not see Enter.
        event.Skip();
    });
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    enter.SetId(103);
    enter.SetEventObject(control("Name"));
    send(enter, control("Name"));
    EXPECT_TRUE(boxGotEnter);
    EXPECT_EQ(script_.take(), (Calls{"Event:Welcome.Next.ButtonClick", "Run", "EnableControls:Welcome", "Run"}));

    // Enter on a button is the button's own; a disabled default button takes no Enter.
    wxKeyEvent onButton(enter);
    // Id 102 is Back. Its section running instead of Next's shows that the button with the focus
    // goes before the default button.
    onButton.SetId(102);
    send(onButton, control("Back"));
    EXPECT_EQ(script_.take(), (Calls{"Event:Welcome.Back.ButtonClick", "Run", "EnableControls:Welcome", "Run"}));
    control("Next")->Disable();
    // Same key and same box as the first time; the disabled button is the one difference, and
    // neither its section nor EnableControls runs.
    send(enter, control("Name"));
    EXPECT_TRUE(script_.take().empty());
}

// Keys typed faster than the page takes in their queued events: Enter right after an arrow
// key clicks the default button on the choice the radio buttons show.
TEST_F(WindowEventsTest, EnterRightAfterAnArrowKeyActsOnTheNewChoice) {
    application_.add("Welcome",
                     makeItem(kKindRadioButton, "Now", 240, 220, 150, 20, nullptr, RadioButton::kGroupStyle));
    application_.add("Welcome", makeItem(kKindRadioButton, "Later", 240, 245, 150, 20, nullptr, -1));
    std::vector<std::string> seen;
    script_.onRecord = [&](const std::string& call) {
        if (call.rfind("Event:", 0) == 0)
            seen.push_back(call.substr(14) + " " + WindowRegistry::GetValue(WindowRegistry::GetIdByName("Later")));
    };
    makeWelcome();
    // Takes in the events the radio buttons queue while they start up, so that seen holds nothing
    // but the results of the two keys.
    guitest::pumpEvents(3);
    seen.clear();
    wxWindow* now = control("Now");
    // The arrow moves the choice from Now to Later, so Enter is sent to Later, where the focus
    // would be. The loop pumps no events between the keys: the RadioSelect entry can precede the
    // click only if the pending change is taken in before the button acts.
    for (int key : {WXK_DOWN, WXK_RETURN}) {
        wxWindow* focused = key == WXK_DOWN ? now : control("Later");
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = key;
        press.SetId(focused->GetId());
        press.SetEventObject(focused);
        send(press, focused);
    }
    EXPECT_EQ(seen, (Calls{"Later.RadioSelect true", "Next.ButtonClick true"}));
}

TEST_F(WindowEventsTest, AFocusSectionRunsOnlyWhenTheFocusedWindowChanged) {
    makeWelcome();
    script_.take();
    // Name, Name, Rows, Name: the second event repeats the window that already has the focus and
    // runs nothing, so four events give three sections. Coming back to Name after Rows counts as a
    // change again.
    for (int id : {103, 103, 104, 103}) {
        wxFocusEvent focus(wxEVT_SET_FOCUS, id);
        focus.SetEventObject(WindowRegistry::GetWindowById(id));
        send(focus, WindowRegistry::GetWindowById(id));
    }
    EXPECT_EQ(script_.take(),
              (Calls{"Event:Welcome.Name.OnFocus", "Run", "EnableControls:Welcome", "Run", "Event:Welcome.Rows.OnFocus",
                     "Run", "EnableControls:Welcome", "Run", "Event:Welcome.Name.OnFocus", "Run",
                     "EnableControls:Welcome", "Run"}));
}

TEST_F(WindowEventsTest, DestroyingAPageRemovesItsControlsAndItselfFromTheRegistry) {
    ChildWindow* page = makeWelcome();
    EXPECT_EQ(WindowRegistry::GetIdByName("Welcome"), 100);
    // The page still lists Back's id when it is destroyed, so its clean-up has to cope with an id
    // that has no window any more.
    delete control("Back");  // a control destroyed another way is skipped
    page->Destroy();
    guitest::pumpUntil([] { return WindowRegistry::GetIdByName("Welcome") == -1; });
    for (const char* name : {"Welcome", "Next", "Back", "Name", "Rows"}) EXPECT_EQ(WindowRegistry::GetIdByName(name), -1) << name;
    // Next was the default button. The registry must forget it too, or a later Enter would act on
    // a deleted window.
    EXPECT_EQ(WindowRegistry::GetDefaultButton(), nullptr);
}

// Replaces the plain frame with a FrameWindow whose main window holds the splitter for the pages.
// As frame_ is null here, makeWelcome needs a parent passed to it.
class FrameTest : public WindowEventsTest {
protected:
    FrameTest() {
        frame_->Destroy();
        frame_ = nullptr;
        SplitterData split;
        application_.add("ROOT", makeItem(kKindWindow, "Main", 0, 0, 400, 300, &main_));
        main_.SetName("Main");
        split_.mode = 1;
        application_.add("Main", makeItem(kKindSplitter, "mainSplitter", 0, 0, 400, 300, &split_));
    }
    // The events are pumped here and not left to the base destructor: main_ and split_ are gone by
    // the time that one runs, and the frame's windows were built from them. A test whose frame has
    // already been deleted must set mainFrame_ to null, or it would be destroyed twice.
    ~FrameTest() override {
        if (mainFrame_) mainFrame_->Destroy();
        guitest::pumpEvents(5);
    }
    FrameWindow* makeFrame() {
        mainFrame_ = new FrameWindow(&application_, application_.FindTemplateItem("ROOT", "Main"), "Wizard",
                                     wxDefaultPosition, wxSize(400, 300), 0x20000800);
        return mainFrame_;
    }
    // Puts the page into the splitter's first pane, as the page exchange does.
    void showInSplitter(wxWindow* page) {
        auto* splitter = static_cast<wxSplitterWindow*>(control("mainSplitter"));
        // A wxSplitterWindow accepts only its own children as panes, so the page has to change
        // parents before Initialize.
        page->Reparent(splitter);
        splitter->Initialize(page);
    }

    WindowData main_;
    SplitterData split_;
    FrameWindow* mainFrame_ = nullptr;
};

// Who decides about a close depends on the state: with no page in the splitter the application is
// asked, with a page its close section runs, and with closing() set the application is asked even
// though a page is there.
TEST_F(FrameTest, ShowingTheFrameLoadsItsMainWindowFirstAndTheCloseBoxAsksThePageShown) {
    FrameWindow* frame = makeFrame();
    ASSERT_NE(frame->mainWindow(), nullptr);
    EXPECT_EQ(frame->mainWindow()->GetParent(), frame->clientPage());
    EXPECT_EQ(WindowRegistry::GetIdByName("Main"), frame->mainWindow()->GetId());
    EXPECT_TRUE(frame->HasFlag(wxCLOSE_BOX));
    script_.take();
    frame->SetClientSize(400, 300);
    frame->Show();
    EXPECT_EQ(script_.take(), (Calls{"Load:Main", "EnableControls:Main", "Run"}));
    // The window system may settle the size after Show() returns, so the check waits for it.
    EXPECT_TRUE(guitest::pumpUntil([&] { return frame->GetClientSize() == wxSize(400, 300); }))
        << frame->GetClientSize().x << "x" << frame->GetClientSize().y;

    // Without a page in the main splitter the application confirms at once.
    script_.closeSectionExists = true;
    application_.confirmAnswer = false;
    frame->Close();
    EXPECT_EQ(application_.confirmations, 1);
    EXPECT_TRUE(script_.take().empty());

    // With one, its close section decides and the frame stays.
    showInSplitter(makeWelcome(frame->clientPage()));
    script_.take();
    frame->Close();
    EXPECT_EQ(script_.take(), (Calls{"Close:Welcome", "Run"}));
    EXPECT_EQ(application_.confirmations, 1);

    // A close the application asked for confirms without the script.
    application_.closing() = true;
    application_.confirmAnswer = true;
    frame->Close();
    EXPECT_EQ(application_.confirmations, 2);
    // An accepted close deletes the frame later, from the event loop. The list of top-level
    // windows is searched by pointer value, so the check does not touch a frame that is gone.
    EXPECT_TRUE(guitest::pumpUntil([&] { return wxTopLevelWindows.Find(frame) == nullptr; }));
    mainFrame_ = nullptr;
}

// A refused close leaves the run as if it had not been asked for: the next close is the
// user's again (the page's close section decides). A close that comes while the question is
// open, or after the close went through, asks nothing more.
TEST_F(FrameTest, ARefusedCloseIsForgottenAndASecondCloseAsksNothingMore) {
    FrameWindow* frame = makeFrame();
    frame->Show();
    script_.closeSectionExists = true;
    showInSplitter(makeWelcome(frame->clientPage()));
    script_.take();

    // The application's own request is refused: the question counts once and closing() falls back
    // to false. The close after it therefore runs Close:Welcome and leaves the count at 1.
    application_.closing() = true;
    application_.confirmAnswer = false;
    frame->Close();
    EXPECT_EQ(application_.confirmations, 1);
    EXPECT_FALSE(application_.closing());
    frame->Close();
    EXPECT_EQ(script_.take(), (Calls{"Close:Welcome", "Run"}));
    EXPECT_EQ(application_.confirmations, 1);

    application_.closing() = true;
    application_.confirmAnswer = true;
    // Closes the frame again from inside the question. The count rises from 1 to 2 and not to 3,
    // so the inner close is dropped while the outer one waits for its answer.
    application_.whileAsking = [frame] { frame->Close(); };
    frame->Close();
    EXPECT_EQ(application_.confirmations, 2);
    // No events have been pumped since the accepted close, so the frame still exists and may be
    // called. After the wait below it may not.
    frame->Close();
    EXPECT_EQ(application_.confirmations, 2);
    EXPECT_TRUE(script_.take().empty());
    EXPECT_TRUE(guitest::pumpUntil([&] { return wxTopLevelWindows.Find(frame) == nullptr; }));
    mainFrame_ = nullptr;
}

TEST_F(FrameTest, APopupBorrowsARegisteredWindowOrMakesOneFromTheRootTemplate) {
    FrameWindow* frame = makeFrame();
    {
        // The name is neither registered nor in the root template. The popup stays without a
        // window, and ShowModal returns 0 at once instead of waiting for a user.
        PopupWindow missing(frame, "Nowhere", &application_);
        EXPECT_FALSE(missing.isReady());
        EXPECT_EQ(missing.ShowModal(), 0);
    }
    {
        // Not registered yet: made inside the dialog, and deleted with it.
        PopupWindow popup(frame, "Welcome", &application_);
        ASSERT_TRUE(popup.isReady());
        EXPECT_EQ(popup.hosted()->GetParent(), &popup);
        EXPECT_EQ(popup.GetTitle(), "Welcome title");
        // The dialog registers itself under the window's name with "Popup" added, so both can be
        // found side by side. Both names are gone once the dialog is.
        EXPECT_EQ(WindowRegistry::GetWindowByName("WelcomePopup"), &popup);
        EXPECT_EQ(popup.GetClientSize(), wxSize(400, 300));
    }
    EXPECT_EQ(WindowRegistry::GetIdByName("Welcome"), -1);
    EXPECT_EQ(WindowRegistry::GetIdByName("WelcomePopup"), -1);

    // Registered: borrowed while the dialog is shown, then given back where it was.
    ChildWindow* page = makeWelcome(frame->clientPage());
    // An unusual position, so that the check after the dialog can tell a restored place from the
    // default one.
    page->Move(7, 9);
    {
        PopupWindow popup(frame, "Welcome", &application_);
        ASSERT_TRUE(popup.isReady());
        EXPECT_EQ(popup.hosted(), page);
        // Borrowing happens when the dialog is initialised, not when it is constructed. Calling
        // this directly does that step without ShowModal, which would block the test.
        popup.InitDialog();
        EXPECT_EQ(page->GetParent(), &popup);
        EXPECT_EQ(page->GetPosition(), wxPoint(0, 0));
        // The close box does nothing.
        EXPECT_FALSE(popup.Close());
    }
    // The end of the dialog's scope gives the page back, with its old parent and position. The
    // page itself lives on and keeps its registration, unlike one the dialog made.
    EXPECT_EQ(page->GetParent(), frame->clientPage());
    EXPECT_EQ(page->GetPosition(), wxPoint(7, 9));
    EXPECT_EQ(WindowRegistry::GetWindowByName("Welcome"), page);
}

}  // namespace
