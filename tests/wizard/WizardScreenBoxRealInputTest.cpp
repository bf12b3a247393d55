// The wizard's message boxes on the screen they are shown on: a box wraps its text to a width
// that fits the screen's work area (above a task bar), as the system's boxes do, and shows every
// word of it, a long path broken between its folders; in both script languages and three
// languages, at the text size of the screen. Run apart, under the setting asked, on a display of its own
// (scripts/own-display --window-manager --screen ...).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "foundation/NlsFile.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "tests/wizard/WizardRealInput.h"
#include "tests/wizard/WizardRoad.h"

namespace {

using namespace wizardtest;

// The temporary folder of a user's profile, as Windows has it, and one whose path has no blank
// to break at.
const char* const kProfileTemp = "C:\\Documents and Settings\\Administrator\\Local Settings\\Temp";
const char* const kTempWithoutBlanks =
    "C:\\Documents_and_Settings\\Administrator\\Local_Settings\\Application_Data\\Printer_Suite_Temporary_Files";

// Sets the reading order of a line that begins with a word written left to right (a path).
const wxUniChar kRightToLeftMark(0x200F);

struct BoxCase {
    const char* name;
    bool cgf;
    const char* language;  // "" for English
    const char* temp;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

// A message box as it shows: its text's lines, in order, and where they and the box stand on
// the screen.
struct ShownMessage {
    bool seen = false;
    std::vector<wxString> lines;
    std::vector<wxRect> places;  // in the box
    std::vector<int> needs;      // the width each line's text takes
    wxRect client;               // the box's inside
    wxRect outer;                // the box on the screen, with the window manager's frame
};

// Answers the question before the removal Yes and looks at the next box, once its window
// manager framed it and gave it the keyboard, then answers it OK. Ends a box it cannot
// answer after some ten seconds.
class MessageWatch : public wxTimer {
public:
    MessageWatch(ShownMessage& shown, std::string shot) : shown_(shown), shot_(std::move(shot)) { Start(20); }
    void Notify() override {
        wxDialog* box = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) box = dialog;
        if (++ticks_ > 500) {
            Stop();
            if (box) box->EndModal(wxID_CANCEL);
            return;
        }
        if (!box || !box->IsActive() || box->GetSize() == box->GetClientSize()) return;
        if (box->FindWindow(wxID_YES)) {
            box->EndModal(wxID_YES);
            return;
        }
        guitest::pumpEvents(3);
        shown_.seen = true;
        shown_.client = box->GetClientRect();
        shown_.outer = box->GetScreenRect();
        collect(box);
        guitest::saveScreenshot(box, shot_);
        Stop();
        box->EndModal(wxID_OK);
    }

private:
    void collect(wxWindow* box) {
        for (wxWindow* child : box->GetChildren()) {
            if (auto* line = dynamic_cast<wxStaticText*>(child)) {
                shown_.lines.push_back(line->GetLabel());
                shown_.places.push_back(line->GetRect());
                shown_.needs.push_back(line->GetTextExtent(line->GetLabel()).x);
            }
        }
    }

    ShownMessage& shown_;
    std::string shot_;
    int ticks_ = 0;
};

class WizardScreenBoxRealInputTest : public WizardRealInputTest, public ::testing::WithParamInterface<BoxCase> {};

// The list of what to remove cannot be written (a read-only one is left in the temporary
// folder): the box says so with the folder's whole path, every word of it shown.
TEST_P(WizardScreenBoxRealInputTest, TheBoxWrapsItsTextToTheScreenAndShowsEveryWord) {
    const BoxCase& c = GetParam();
    ASSERT_TRUE(demo::install(machine("demo"), false, c.cgf));
    use(machine("demo"));
    // The folder made, one level at a time, and the user's temporary folder there.
    const std::string temp = c.temp;
    for (std::size_t at = temp.find('\\', 3); at != std::string::npos; at = temp.find('\\', at + 1))
        plat::createDirectory(temp.substr(0, at));
    ASSERT_TRUE(plat::createDirectory(temp) || plat::getFileAttributes(temp) != plat::kInvalidAttributes);
    for (const char* name : {"TMP", "TEMP"}) ASSERT_TRUE(plat::setEnvironmentVariable(name, temp));
    const std::string answers = temp + "\\uninstall.isf";
    ASSERT_TRUE(plat::writeFileAtomic(answers, "[Uninstall]\r\n"));
    ASSERT_TRUE(plat::setFileAttributes(answers, plat::kAttrReadOnly));

    std::vector<CStdString> switches;
    if (*c.language) switches.push_back(std::string("/L:") + c.language);
    // A task bar of 40 of the screen's pixels below the work area.
    ASSERT_NO_FATAL_FAILURE(addPanel(40));
    ASSERT_NO_FATAL_FAILURE(startOnCurrentMachine(switches, true));
    const wxRect area = wxDisplay(frame_).GetClientArea();
    const std::string screen = screenName();
    ASSERT_NO_FATAL_FAILURE(click("Next"));
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Select"); }));

    ShownMessage shown;
    MessageWatch watch(shown, "box-" + screen + "-" + c.name);
    ASSERT_NO_FATAL_FAILURE(click("Remove"));
    ASSERT_TRUE(guitest::pumpUntil([&] { return !watch.IsRunning(); }, 1500));
    ASSERT_TRUE(shown.seen) << "no box came up";

    CStdString told = NlsFile::GetString("Uninstall.AnswersNotWritten");
    told.Replace("%s", answers.c_str());
    const wxString message = told.ToWxString();
    wxString lines;
    for (const wxString& line : shown.lines) lines += line + "\n";
    // Every word, in its order, on lines that wrapped.
    EXPECT_EQ(unbrokenWords(lines), unbrokenWords(message)) << lines;
    EXPECT_GT(shown.lines.size(), 1u) << lines;
    // Each line read right to left in a right-to-left box, also one that begins with a path.
    if (std::string(c.language) == "he") {
        for (const wxString& line : shown.lines) EXPECT_TRUE(line.StartsWith(kRightToLeftMark)) << line;
    }
    // Each line whole in the box, and the box whole on the work area.
    for (std::size_t i = 0; i < shown.lines.size(); ++i) {
        EXPECT_TRUE(shown.client.Contains(shown.places[i])) << shown.lines[i];
        EXPECT_LE(shown.needs[i], shown.places[i].width) << shown.lines[i];
    }
    EXPECT_TRUE(area.Contains(shown.outer)) << "the box's " << shown.outer.width << " x " << shown.outer.height
                                            << " at " << shown.outer.x << "," << shown.outer.y << " on " << screen;
}

INSTANTIATE_TEST_SUITE_P(Script, WizardScreenBoxRealInputTest,
                         ::testing::Values(BoxCase{"Block", false, "", kProfileTemp},
                                           BoxCase{"CgfGerman", true, "de", kProfileTemp},
                                           BoxCase{"CgfHebrew", true, "he", kProfileTemp},
                                           BoxCase{"BlockGermanPathWithoutBlanks", false, "de", kTempWithoutBlanks}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
