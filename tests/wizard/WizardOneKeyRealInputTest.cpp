// One key press is one action: a key does what it does once, in the control that has the
// keyboard, and a key that answers a question box never reaches the page behind it, pressed,
// repeated or released. Real keys under the window manager on a demo machine with the real
// engine library, the question boxes on the screen and answered with keys as a person does
// (some keys held until the box has gone and a while after, past the display's repeat
// delay), in both script languages and in English, German and Hebrew; run apart, on a display
// of their own (scripts/own-display --window-manager).
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "foundation/Resolver.h"
#include "gui/CheckBox.h"
#include "gui/CheckTree.h"
#include "gui/RadioButton.h"
#include "gui/StandardText.h"
#include "gui/TextWindow.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/Spooler.h"
#include "platform/fixtures/FileState.h"
#include "platform/fixtures/Spooler.h"
#include "tests/wizard/WizardRealInput.h"
#include "tests/wizard/WizardRoad.h"

namespace {

using namespace wizardtest;

struct Script {
    const char* name;
    bool cgf;
    const char* language;  // "" for English
};

void PrintTo(const Script& s, std::ostream* out) { *out << s.name; }

std::string scriptName(const ::testing::TestParamInfo<Script>& info) { return info.param.name; }

// How a question is answered: its button, and the key pressed on it, held down until the box
// has gone and on past the display's delay before it repeats a key, or pressed and let go.
struct Answer {
    int button;
    int key;
    bool held;
};

// Answers the question boxes of the run with real keys, in the order given, from inside their
// modal loops; keeps each box's text. A box nobody expected is answered No at once.
class BoxKeys : public wxTimer {
public:
    explicit BoxKeys(std::string shotPrefix) : shotPrefix_(std::move(shotPrefix)) { Start(20); }
    ~BoxKeys() override {
        Stop();
        if (holding_) wxUIActionSimulator().KeyUp(heldKey_);
    }

    void expect(const Answer& answer) { answers_.push_back(answer); }
    // Every answer given, its box gone and its key let go.
    bool settled() const { return answers_.empty() && !box_ && !holding_; }

    // The words of each box's text (unbrokenWords).
    std::vector<std::string> texts;
    int unexpected = 0;

    void Notify() override {
        if (busy_) return;
        busy_ = true;
        step();
        busy_ = false;
    }

private:
    // Ticks of the timer the key stays down after its box went: over a second.
    static constexpr int kHeldTicks = 60;

    void step() {
        if (holding_) {
            if (box_ || ++heldTicks_ < kHeldTicks) return;
            wxUIActionSimulator().KeyUp(heldKey_);
            holding_ = false;
            return;
        }
        if (box_) return;  // its answer is on the way
        wxDialog* box = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal() && dialog->IsShownOnScreen())
                box = dialog;
        if (!box || !box->IsActive()) return;
        box_ = box;
        box->Bind(wxEVT_DESTROY, [this, box](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == box) box_ = nullptr;
            event.Skip();
        });
        auto* message = dynamic_cast<wxMessageDialogBase*>(box);
        texts.push_back(unbrokenWords(message ? message->GetMessage() : box->GetTitle()));
        guitest::saveScreenshot(box, shotPrefix_ + "-box" + std::to_string(texts.size()));
        if (answers_.empty()) {
            ++unexpected;
            box->EndModal(wxID_NO);
            return;
        }
        const Answer answer = answers_.front();
        answers_.erase(answers_.begin());
        wxWindow* button = box->FindWindow(answer.button);
        if (!button) {
            box->EndModal(answer.button);
            return;
        }
        button->SetFocus();
        guitest::pumpUntil([&] { return wxWindow::FindFocus() == button; }, 100);
        if (answer.held) {
            wxUIActionSimulator().KeyDown(answer.key);
            holding_ = true;
            heldKey_ = answer.key;
            heldTicks_ = 0;
        } else {
            wxUIActionSimulator().Char(answer.key);
        }
    }

    std::string shotPrefix_;
    std::vector<Answer> answers_;
    wxDialog* box_ = nullptr;
    bool busy_ = false;
    bool holding_ = false;
    int heldKey_ = 0;
    int heldTicks_ = 0;
};

// The buttons pressed, by name, in order.
class Presses : public wxEventFilter {
public:
    Presses() { wxEvtHandler::AddFilter(this); }
    ~Presses() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_BUTTON && WindowRegistry::GetWindowById(event.GetId()))
            names.push_back(WindowRegistry::GetName(event.GetId()));
        return Event_Skip;
    }
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(names);
        return taken;
    }
    std::vector<std::string> names;
};

// Printers the user added, kept for the documents that wait in their queues: the notes that
// name them hold more than they show, so the keyboard reaches them.
const char* const kKeptPrinters[] = {
    "Accounting Colour Laser - Building 7, Third Floor, Room 312",
    "Marketing Department Large Format Plotter - North Wing, Level 4",
    "Human Resources Confidential Printer - Executive Suite 12",
    "Engineering Drawing Office Wide Carriage Printer (Tray 3)",
};

// The words of a box's text, as the boxes' texts are kept.
std::string textOf(const char* key) { return unbrokenWords(resolveText(key).ToWxString()); }

class WizardOneKeyRealInputTest : public WizardRealInputTest {
protected:
    // Every press counts: a close or click is given once.
    WizardOneKeyRealInputTest() { attempts_ = 1; }

    // The demo on a fresh machine with printers kept for their documents; with `restart` the
    // status monitor's program in use, so the removal ends with a restart pending.
    void startDemo(const Script& script, bool restart) {
        ASSERT_TRUE(demo::install(machine("demo"), false, script.cgf));
        use(machine("demo"));
        for (const char* name : kKeptPrinters) {
            plat::PrinterInfo added;
            added.name = name;
            added.driverName = "Demo Laser 4000 PS";
            added.portName = "IP_192.168.1.50";
            ASSERT_TRUE(plat::seedPrinter(added));
            ASSERT_NE(plat::seedJob(name, "report.txt", plat::kJobStatusSpooling), 0u);
        }
        if (restart) {
            ASSERT_TRUE(plat::setFileLock("C:\\Program Files\\Demo Printer Suite\\Monitor\\demostat.exe",
                                          plat::kErrorSharingViolation));
        }
        std::vector<CStdString> switches;
        if (*script.language) switches.push_back(std::string("/L:") + script.language);
        ASSERT_NO_FATAL_FAILURE(startOnCurrentMachine(switches, true));
    }

    void toSelection() {
        ASSERT_NO_FATAL_FAILURE(click("Next"));
        ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Select"); }));
    }

    // Tab pressed until the keyboard is on the window.
    void tabTo(wxWindow* window) {
        for (int tabs = 0; tabs < 8 && wxWindow::FindFocus() != window; ++tabs) {
            wxWindow* before = wxWindow::FindFocus();
            input_.Char(WXK_TAB);
            guitest::pumpUntil([&] { return wxWindow::FindFocus() != before; }, 100);
        }
        ASSERT_EQ(wxWindow::FindFocus(), window) << focusedName();
    }

    // Tab (Shift+Tab with `back`) once, and the name of the control the keyboard went to.
    std::string tab(bool back = false) {
        wxWindow* before = wxWindow::FindFocus();
        input_.Char(WXK_TAB, back ? wxMOD_SHIFT : wxMOD_NONE);
        guitest::pumpUntil([&] { return wxWindow::FindFocus() != before; }, 100);
        const wxWindow* focus = wxWindow::FindFocus();
        return focus ? WindowRegistry::GetName(focus->GetId()) : std::string();
    }

    // Whether the note shows that it has the keyboard: its dotted frame, drawn.
    static bool framed(wxWindow* note) {
        if (auto* html = dynamic_cast<TextWindow*>(note)) return !html->DrawnFocusFrame().IsEmpty();
        if (auto* plain = dynamic_cast<StandardText*>(note)) return !plain->DrawnFocusFrame().IsEmpty();
        return false;
    }

    static wxWindow* named(const char* name) { return WindowRegistry::GetWindowByName(name); }
};

// ---------------------------------------------------------------------------------------------

class WizardOneKeyEnterRealInputTest : public WizardOneKeyRealInputTest, public ::testing::WithParamInterface<Script> {};

// On the selection page with printers kept for their documents, the note beside the tree has
// the keyboard, framed: Enter there presses Remove once, and No (Enter) keeps the page. Enter
// again and Yes: the removal runs and the finish page waits for the user, nothing pressed and
// Windows not restarted. There the keyboard goes down the page as it stands: it starts on the
// note naming the printers kept (framed), then the restart choice, then Finish. The user
// chooses to restart later and presses Enter: Finish, once, and no restart.
TEST_P(WizardOneKeyEnterRealInputTest, EnterInTheNotePressesRemoveOnceAndOnlyTheUserFinishes) {
    const Script& script = GetParam();
    ASSERT_NO_FATAL_FAILURE(startDemo(script, true));
    ASSERT_NO_FATAL_FAILURE(toSelection());
    const std::string shot = std::string("one-enter-") + script.name;
    BoxKeys boxes(shot);
    Presses presses;

    wxWindow* busyNote = named("BusyNote");
    ASSERT_NE(busyNote, nullptr);
    ASSERT_NO_FATAL_FAILURE(tabTo(busyNote));
    EXPECT_TRUE(guitest::pumpUntil([&] { return framed(busyNote); }, 100));
    guitest::saveScreenshot(frame_, shot + "-note");
    boxes.expect({wxID_NO, WXK_RETURN, false});
    input_.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::pumpUntil([&] { return boxes.settled(); }));
    guitest::pumpEvents(25);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{textOf("%Uninstall.ConfirmRemove%")});
    EXPECT_EQ(boxes.unexpected, 0);
    EXPECT_EQ(presses.take(), std::vector<std::string>{"Remove"});
    ASSERT_FALSE(wxTopLevelWindows.IsEmpty());
    EXPECT_TRUE(road::pageShown("Select"));

    ASSERT_NO_FATAL_FAILURE(tabTo(busyNote));
    boxes.expect({wxID_YES, WXK_RETURN, false});
    input_.Char(WXK_RETURN);
    // The engine's run, up to a minute on a loaded machine.
    ASSERT_TRUE(guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty() || road::pageShown("Done"); }, 3000));
    ASSERT_FALSE(wxTopLevelWindows.IsEmpty()) << "the wizard ended by itself";
    wxWindow* keptNote = named("KeptNote");
    ASSERT_NE(keptNote, nullptr);
    EXPECT_TRUE(guitest::pumpUntil([&] { return wxWindow::FindFocus() == keptNote; })) << focusedName();
    guitest::pumpEvents(25);
    ASSERT_FALSE(wxTopLevelWindows.IsEmpty()) << "the wizard ended by itself";
    EXPECT_TRUE(road::pageShown("Done"));
    EXPECT_EQ(presses.take(), std::vector<std::string>{"Remove"});
    EXPECT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.unexpected, 0);
    EXPECT_TRUE(plat::Machine::current()->journalEntries("restart").empty());
    EXPECT_FALSE(logHas("* Finished Uninstallation GUI"));

    // The finish page from the top: the note, the choice, Finish, and round again.
    EXPECT_TRUE(guitest::pumpUntil([&] { return framed(keptNote); }, 100));
    guitest::saveScreenshot(frame_, shot + "-done");
    auto* later = dynamic_cast<RadioButton*>(named("RestartLaterOption"));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(tab(), "RestartNowOption");
    EXPECT_TRUE(guitest::pumpUntil([&] { return !framed(keptNote); }, 100));
    EXPECT_EQ(tab(), "Finish");
    EXPECT_EQ(tab(), "KeptNote");
    EXPECT_EQ(tab(true), "Finish");
    EXPECT_EQ(tab(true), "RestartNowOption");

    input_.Char(WXK_DOWN);
    ASSERT_TRUE(guitest::pumpUntil([&] { return later->IsChecked() && wxWindow::FindFocus() == later; }));
    input_.Char(WXK_RETURN);
    ASSERT_TRUE(guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); })) << "Enter did not finish";
    run_.app().mainFrame = nullptr;
    EXPECT_EQ(presses.take(), std::vector<std::string>{"Finish"});
    EXPECT_TRUE(plat::Machine::current()->journalEntries("restart").empty());
}

INSTANTIATE_TEST_SUITE_P(Script, WizardOneKeyEnterRealInputTest,
                         ::testing::Values(Script{"Block", false, ""}, Script{"CgfGerman", true, "de"},
                                           Script{"BlockHebrew", false, "he"}, Script{"CgfHebrew", true, "he"}),
                         scriptName);

// ---------------------------------------------------------------------------------------------

enum class Asks { kNothing, kRemove, kLeave };
enum class Change { kNone, kKeepBox, kTree };
constexpr int kAltF4 = -1;

// A key on a control that has the keyboard (Alt+F4 on the window) and what it does, once: the
// question it asks, answered No as given, the button it presses, the page shown after it and
// what it changes.
struct KeyStep {
    const char* control;
    int key;
    Asks asks;
    Answer answer;
    const char* pressed;  // "" for none
    const char* page;
    Change change = Change::kNone;
};

const char* keyName(int key) {
    switch (key) {
        case WXK_RETURN: return "Enter";
        case WXK_SPACE: return "Space";
        case WXK_ESCAPE: return "Esc";
        case kAltF4: return "Alt+F4";
        default: return "?";
    }
}

constexpr Answer kNoByEnter{wxID_NO, WXK_RETURN, false};
constexpr Answer kNoBySpaceHeld{wxID_NO, WXK_SPACE, true};
constexpr Answer kNoByEnterHeld{wxID_NO, WXK_RETURN, true};
constexpr Answer kNone{0, 0, false};

// Every control that takes the keyboard on the welcome and selection pages with Enter, Space
// and Esc, and the ways a question comes (Remove, Cancel, closing the window), in the order
// they are walked.
const KeyStep kSteps[] = {
    {"KeepSettingsBox", WXK_SPACE, Asks::kNothing, kNone, "", "Welcome", Change::kKeepBox},
    {"KeepSettingsBox", WXK_ESCAPE, Asks::kLeave, kNoBySpaceHeld, "", "Welcome"},
    {"ModelList", WXK_SPACE, Asks::kNothing, kNone, "", "Welcome"},
    {"ModelList", WXK_ESCAPE, Asks::kLeave, kNoByEnterHeld, "", "Welcome"},
    {"ModelList", WXK_RETURN, Asks::kNothing, kNone, "Next", "Select"},
    {"UninstallTree", WXK_SPACE, Asks::kNothing, kNone, "", "Select", Change::kTree},
    {"UninstallTree", WXK_SPACE, Asks::kNothing, kNone, "", "Select", Change::kTree},
    {"UninstallTree", WXK_RETURN, Asks::kRemove, kNoBySpaceHeld, "Remove", "Select"},
    {"UninstallTree", WXK_ESCAPE, Asks::kLeave, kNoBySpaceHeld, "", "Select"},
    {"BusyNote", WXK_SPACE, Asks::kNothing, kNone, "", "Select"},
    {"BusyNote", WXK_RETURN, Asks::kRemove, kNoByEnter, "Remove", "Select"},
    {"BusyNote", WXK_ESCAPE, Asks::kLeave, kNoByEnterHeld, "", "Select"},
    {"Remove", WXK_SPACE, Asks::kRemove, kNoByEnterHeld, "Remove", "Select"},
    {"Cancel", WXK_RETURN, Asks::kLeave, kNoBySpaceHeld, "Cancel", "Select"},
    {"UninstallTree", kAltF4, Asks::kLeave, kNoByEnterHeld, "", "Select"},
};

class WizardOneKeyStepsRealInputTest : public WizardOneKeyRealInputTest, public ::testing::WithParamInterface<Script> {};

TEST_P(WizardOneKeyStepsRealInputTest, EachKeyActsOnceAndAKeyThatAnswersNeverReachesThePage) {
    const Script& script = GetParam();
    ASSERT_NO_FATAL_FAILURE(startDemo(script, false));
    BoxKeys boxes(std::string("key-steps-") + script.name);
    Presses presses;
    auto* keep = dynamic_cast<CheckBox*>(named("KeepSettingsBox"));
    ASSERT_NE(keep, nullptr);
    const auto tree = [] {
        Tree* shown = road::uninstallTree();
        return shown ? road::describe(*shown) : std::vector<std::string>{};
    };

    for (const KeyStep& step : kSteps) {
        SCOPED_TRACE(std::string(step.control) + " " + keyName(step.key));
        wxWindow* control = named(step.control);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(guitest::pumpUntil([&] { return frame_->IsActive(); })) << "the wizard is not active";
        control->SetFocus();
        ASSERT_TRUE(guitest::pumpUntil([&] {
            const wxWindow* focus = wxWindow::FindFocus();
            return focus && (focus == control || control->IsDescendant(const_cast<wxWindow*>(focus)));
        })) << focusedName();
        const bool keptBefore = keep->IsChecked();
        const std::vector<std::string> treeBefore = tree();
        const std::size_t asked = boxes.texts.size();
        if (step.asks != Asks::kNothing) boxes.expect(step.answer);

        if (step.key == kAltF4) {
            close(CloseBy::kAltF4);
        } else {
            input_.Char(step.key);
        }
        ASSERT_TRUE(guitest::pumpUntil([&] { return boxes.settled() && road::pageShown(step.page); }))
            << "the page " << step.page << " does not show";
        guitest::pumpEvents(10);

        std::vector<std::string> questions(boxes.texts.begin() + static_cast<std::ptrdiff_t>(asked), boxes.texts.end());
        std::vector<std::string> expected;
        if (step.asks == Asks::kRemove) expected.push_back(textOf("%Uninstall.ConfirmRemove%"));
        if (step.asks == Asks::kLeave) expected.push_back(textOf("%Uninstall.CancelRusure%"));
        EXPECT_EQ(questions, expected);
        EXPECT_EQ(boxes.unexpected, 0);
        boxes.unexpected = 0;
        std::vector<std::string> pressed;
        if (*step.pressed) pressed.push_back(step.pressed);
        EXPECT_EQ(presses.take(), pressed);
        ASSERT_FALSE(wxTopLevelWindows.IsEmpty());
        EXPECT_TRUE(road::pageShown(step.page));
        EXPECT_EQ(keep->IsChecked(), keptBefore != (step.change == Change::kKeepBox));
        if (step.change == Change::kTree) {
            EXPECT_NE(tree(), treeBefore);
        } else if (road::pageShown("Select") && !treeBefore.empty()) {
            EXPECT_EQ(tree(), treeBefore);
        }
    }
    EXPECT_TRUE(plat::Machine::current()->journalEntries("restart").empty());
    EXPECT_FALSE(logHas("* Finished Uninstallation GUI"));
}

INSTANTIATE_TEST_SUITE_P(Script, WizardOneKeyStepsRealInputTest,
                         ::testing::Values(Script{"Block", false, ""}, Script{"CgfGerman", true, "de"},
                                           Script{"CgfHebrew", true, "he"}, Script{"BlockHebrew", false, "he"}),
                         scriptName);

}  // namespace
