// A removal that removed nothing, or not all it was asked to, used with real keys and clicks
// under the window manager on a demo machine: the answers file cannot be written (a read-only
// "uninstall.isf" an earlier run left), the engine library cannot be loaded (a damaged
// install), or the engine library fails (a read-only uninstall log). The message box says what
// the user can do; the finish page says what became of the suite and why, in the three languages
// of the demo and both script languages, with Finish the only way on. Run apart, on a display of
// their own, with the other outcome tests (scripts/own-display --window-manager).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "foundation/NlsFile.h"
#include "foundation/Resolver.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Files.h"
#include "tests/wizard/WizardRealInput.h"
#include "tests/wizard/WizardRoad.h"

namespace {

using namespace wizardtest;

// What stands in the removal's way.
enum class Cause { kAnswersNotWritten, kEngineNotLoaded, kEngineFails };

struct NothingCase {
    const char* name;
    bool cgf;
    const char* language;  // "" for English
    Cause cause;
};

void PrintTo(const NothingCase& c, std::ostream* out) { *out << c.name; }

// A message box as it came up: its caption and its words.
struct SeenBox {
    std::string caption;
    std::string text;
};

// Answers each message box as a person does, once the box has the keyboard: a question's Yes
// is clicked with the mouse, any other box is answered with Enter (its OK). Each box's caption
// and words are kept and its picture saved first. A box still up after some ten seconds is
// closed by the watch, so a box that cannot be answered fails the test instead of holding it.
class BoxAnswers : public wxTimer {
public:
    BoxAnswers(std::string shot, std::function<void(const wxPoint&)> moveTo)
        : shot_(std::move(shot)), moveTo_(std::move(moveTo)) {
        Start(20);
    }

    void Notify() override {
        if (busy_) return;
        wxDialog* box = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) box = dialog;
        if (!box) {
            ticks_ = 0;
            return;
        }
        if (++ticks_ > 500) {
            box->EndModal(wxID_CANCEL);
            return;
        }
        if (box == answering_ || !box->IsActive()) return;
        busy_ = true;
        answer(*box);
        busy_ = false;
    }

    std::vector<SeenBox> boxes;

private:
    void answer(wxDialog& box) {
        answering_ = &box;
        ticks_ = 0;
        SeenBox seen{box.GetTitle().utf8_string(), {}};
        collectTexts(&box, seen.text);
        boxes.push_back(seen);
        guitest::saveScreenshot(&box, shot_ + "-" + std::to_string(boxes.size()));
        wxUIActionSimulator input;
        if (wxWindow* yes = box.FindWindow(wxID_YES)) {
            // Its middle, which a mirrored box leaves where it is.
            const wxPoint middle = yes->ClientToScreen(wxPoint(yes->GetSize().x / 2, yes->GetSize().y / 2));
            moveTo_(middle + wxPoint(4, 4));
            moveTo_(middle);
            input.MouseClick();
        } else {
            input.Char(WXK_RETURN);
        }
    }

    static void collectTexts(wxWindow* window, std::string& out) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* text = dynamic_cast<wxStaticText*>(child)) out += text->GetLabel().utf8_string() + " ";
            collectTexts(child, out);
        }
    }

    std::string shot_;
    std::function<void(const wxPoint&)> moveTo_;
    // The box answered last, null once it is gone: the next box may be made at the same place.
    wxWeakRef<wxDialog> answering_;
    int ticks_ = 0;
    bool busy_ = false;
};

class WizardOutcomeNothingRemovedRealInputTest : public WizardRealInputTest,
                                                 public ::testing::WithParamInterface<NothingCase> {
protected:
    // A language text as the wizard shows it: its text keys and built-in variables resolved.
    static std::string text(const char* key) { return resolveText(CStdString("%") + key + "%").ToWxString().utf8_string(); }

    // The finish page's title: the words of the one of its two titles that is shown.
    static std::string title() {
        const bool partly = shown("DonePartlyTitle");
        if (partly == shown("DoneTitle")) return "(" + std::to_string(partly ? 2 : 0) + " titles shown)";
        return road::shownText(partly ? "DonePartlyTitle" : "DoneTitle");
    }

    static bool shown(const char* name) {
        wxWindow* window = WindowRegistry::GetWindowByName(name);
        return window && window->IsShown();
    }

    // What the machine tool shows of the demo machine, without what every run writes.
    std::vector<std::string> snapshot() {
        plat::Machine::use({});
        std::vector<std::string> lines = demo::machineSnapshot(machine("demo"), {kDebugLog, kAnswers, kScriptTrace});
        use(machine("demo"));
        return lines;
    }
};

// Remove, answered Yes: the finish page says the suite was not removed (or not completely) and
// why, and what to do; the machine is as it was; Finish ends the wizard.
TEST_P(WizardOutcomeNothingRemovedRealInputTest, TheFinishPageSaysWhatWasNotRemovedAndWhy) {
    const NothingCase& c = GetParam();
    ASSERT_TRUE(demo::install(machine("demo"), false, c.cgf));
    use(machine("demo"));
    switch (c.cause) {
        case Cause::kAnswersNotWritten:
            // An earlier run's answers file, left read-only.
            std::ofstream(machine("demo") / "drive_c/WINDOWS/Temp/uninstall.isf", std::ios::binary)
                << "[Uninstall]\r\nPrinter Tools=2\r\n\r\n";
            ASSERT_TRUE(plat::setFileAttributes(kAnswers, plat::kAttrReadOnly));
            break;
        case Cause::kEngineNotLoaded:
            std::ofstream(machine("demo") / "drive_c/Program Files/Demo Printer Suite/Uninstall/engine.dll",
                          std::ios::binary | std::ios::trunc)
                << "MZ damaged";
            break;
        case Cause::kEngineFails:
            ASSERT_TRUE(plat::setFileAttributes(kUlf, plat::kAttrReadOnly));
            break;
    }
    const std::vector<std::string> before = snapshot();
    ASSERT_FALSE(before.empty());
    std::vector<CStdString> switches;
    if (*c.language) switches.push_back(std::string("/L:") + c.language);
    ASSERT_NO_FATAL_FAILURE(startOnCurrentMachine(switches, true));

    ASSERT_NO_FATAL_FAILURE(click("Next"));
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Select"); }));
    ASSERT_TRUE(guitest::pumpUntil([&] { return frame_->IsActive(); }));
    {
        BoxAnswers answers(std::string("nothing-removed-box-") + c.name, [&](const wxPoint& at) { moveTo(at); });
        ASSERT_NO_FATAL_FAILURE(click("Remove"));
        ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }, 3000))
            << answers.boxes.size() << " box(es) answered";
        guitest::pumpEvents(5);

        // The question, and where the answers file could not be written, what happened and
        // what to do.
        std::vector<std::string> expected{text("Uninstall.ConfirmRemove")};
        if (c.cause == Cause::kAnswersNotWritten) {
            CStdString told = NlsFile::GetString("Uninstall.AnswersNotWritten");
            told.Replace("%s", kAnswers);
            expected.push_back(told.ToWxString().utf8_string());
        }
        ASSERT_EQ(answers.boxes.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(unbrokenWords(wxString::FromUTF8(answers.boxes[i].text)), unbrokenWords(wxString::FromUTF8(expected[i]))) << answers.boxes[i].text;
        if (c.cause == Cause::kAnswersNotWritten) {
            EXPECT_EQ(answers.boxes[1].caption, text("Uninstall.UNINST_ERROR_TITLE"));
        }
    }

    const bool failed = c.cause == Cause::kEngineFails;
    EXPECT_EQ(title(), text(failed ? "Uninstall.DoneFailedTitle" : "Uninstall.DoneNotRemovedTitle"));
    EXPECT_EQ(road::shownText("DoneText"), text(failed ? "Uninstall.DoneFailedText" : "Uninstall.DoneNotRemovedText"));
    const char* why = c.cause == Cause::kAnswersNotWritten ? "Uninstall.DoneAnswersNotWritten"
                      : c.cause == Cause::kEngineNotLoaded ? "Uninstall.DoneEngineNotLoaded"
                                                           : "Uninstall.DoneRemovalFailed";
    EXPECT_EQ(road::shownText("KeptNote"), text(why));
    EXPECT_FALSE(shown("RestartNowOption"));
    // Finish is the only way on.
    for (const char* button : {"Back", "Next", "Remove", "Cancel"}) EXPECT_FALSE(shown(button)) << button;
    ASSERT_TRUE(shown("Finish"));
    EXPECT_TRUE(WindowRegistry::GetWindowByName("Finish")->IsEnabled());
    EXPECT_EQ(road::textsCutOff(frame_), std::vector<std::string>{});
    guitest::saveScreenshot(frame_, std::string("nothing-removed-done-") + c.name);

    ASSERT_TRUE(guitest::pumpUntil([&] { return frame_->IsActive(); }));
    ASSERT_NO_FATAL_FAILURE(click("Finish"));
    EXPECT_TRUE(guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); }));
    run_.app().mainFrame = nullptr;
    run_.close();
    EXPECT_EQ(demo::snapshotChanges(before, snapshot()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cause, WizardOutcomeNothingRemovedRealInputTest,
    ::testing::Values(NothingCase{"NotWrittenBlock", false, "", Cause::kAnswersNotWritten},
                      NothingCase{"NotWrittenBlockGerman", false, "de", Cause::kAnswersNotWritten},
                      NothingCase{"NotWrittenBlockHebrew", false, "he", Cause::kAnswersNotWritten},
                      NothingCase{"NotWrittenCgf", true, "", Cause::kAnswersNotWritten},
                      NothingCase{"NotWrittenCgfGerman", true, "de", Cause::kAnswersNotWritten},
                      NothingCase{"NotWrittenCgfHebrew", true, "he", Cause::kAnswersNotWritten},
                      NothingCase{"NoEngineBlockGerman", false, "de", Cause::kEngineNotLoaded},
                      NothingCase{"NoEngineCgfHebrew", true, "he", Cause::kEngineNotLoaded},
                      NothingCase{"NoEngineCgf", true, "", Cause::kEngineNotLoaded},
                      NothingCase{"EngineFailsBlockHebrew", false, "he", Cause::kEngineFails},
                      NothingCase{"EngineFailsCgfGerman", true, "de", Cause::kEngineFails},
                      NothingCase{"EngineFailsBlock", false, "", Cause::kEngineFails}),
    [](const ::testing::TestParamInfo<NothingCase>& info) { return std::string(info.param.name); });

}  // namespace
