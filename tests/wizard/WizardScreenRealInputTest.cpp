// The wizard on the screen it is shown on, used with real clicks: on a high-density screen,
// where the toolkit scales every pixel (GDK_SCALE), and with larger text (GDK_DPI_SCALE) it is
// as large as its fonts make it where that fits the screen's work area (above a task bar), else
// as large as fits; whole on the work area with its buttons where the pointer reaches them, and
// every text of every page whole, in both script languages and three languages. Run apart,
// under the setting asked, on a display of its own (scripts/own-display --window-manager
// --screen ...).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <wx/display.h>

#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "tests/wizard/WizardRealInput.h"
#include "tests/wizard/WizardRoad.h"

namespace {

using namespace wizardtest;

// A setting of the toolkit's from the environment, 1 when it is not set.
double setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::atof(value) : 1.0;
}

struct ScreenCase {
    const char* name;
    bool cgf;
    const char* language;  // "" for English
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

std::string sizeText(const wxSize& size) { return std::to_string(size.x) + " x " + std::to_string(size.y); }

class WizardScreenRealInputTest : public WizardRealInputTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    // The screen's pixels of a size the toolkit gives in its own.
    wxSize onScreen(const wxSize& size) const {
        const double scale = frame_->GetContentScaleFactor();
        return {static_cast<int>(size.x * scale), static_cast<int>(size.y * scale)};
    }

    // The wizard whole on the work area, with the buttons shown, and every text whole.
    void look(const std::string& page) {
        guitest::pumpEvents(5);
        const wxRect area = wxDisplay(frame_).GetClientArea();
        EXPECT_TRUE(area.Contains(frame_->GetScreenRect()))
            << page << ": the work area's " << sizeText(onScreen(area.GetSize())) << ", the wizard's "
            << sizeText(onScreen(frame_->GetSize()));
        for (const char* button : {"Back", "Next", "Remove", "Finish", "Cancel"}) {
            wxWindow* window = WindowRegistry::GetWindowByName(button);
            ASSERT_NE(window, nullptr) << button;
            if (window->IsShownOnScreen()) {
                EXPECT_TRUE(area.Contains(window->GetScreenRect())) << page << ": " << button;
            }
        }
        EXPECT_EQ(road::textsCutOff(frame_), std::vector<std::string>{}) << page;
        guitest::saveScreenshot(frame_, "screen-" + screenName() + "-" + GetParam().name + "-" + page);
    }
};

TEST_P(WizardScreenRealInputTest, TheWizardGrowsWithItsTextsAsFarAsTheScreenHoldsIt) {
    const ScreenCase& c = GetParam();
    const double pixels = setting("GDK_SCALE");
    const double text = setting("GDK_DPI_SCALE");
    ASSERT_TRUE(demo::install(machine("demo"), false, c.cgf));
    use(machine("demo"));
    std::vector<CStdString> switches;
    if (*c.language) switches.push_back(std::string("/L:") + c.language);
    // A task bar of 40 of the screen's pixels below the work area.
    ASSERT_NO_FATAL_FAILURE(addPanel(40));
    ASSERT_NO_FATAL_FAILURE(startOnCurrentMachine(switches, false));
    EXPECT_EQ(frame_->GetContentScaleFactor(), pixels);
    const wxSize area = wxDisplay(frame_).GetClientArea().GetSize();

    // The window description's 640 x 406 grow with the text, once; the toolkit's scale of every
    // pixel comes on top of it. Where that, in the window manager's frame, is larger than the
    // work area, the wizard is as large as the work area holds, in the description's proportions.
    const wxSize asked(static_cast<int>(640 * text), static_cast<int>(406 * text));
    const wxSize client = frame_->GetClientSize();
    const wxSize frame = frame_->GetSize() - client;
    if (asked.x + frame.x <= area.x && asked.y + frame.y <= area.y) {
        EXPECT_EQ(sizeText(onScreen(client)), sizeText(onScreen(asked)));
    } else {
        EXPECT_NEAR(client.x * 406.0 / 640.0, client.y, 1.5) << sizeText(onScreen(client));
        // Within a few of the text's steps of the work area, in the direction that holds it.
        const double across = static_cast<double>(client.x + frame.x) / area.x;
        const double down = static_cast<double>(client.y + frame.y) / area.y;
        EXPECT_GT(std::max(across, down), 0.95)
            << "the wizard's " << sizeText(onScreen(frame_->GetSize())) << " on " << sizeText(onScreen(area));
        EXPECT_LT(client.x, asked.x);
    }
    look("welcome");

    // The pages taken with the pointer; the question before the removal is answered Yes.
    ASSERT_NO_FATAL_FAILURE(click("Next"));
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Select"); })) << "Next took no click";
    look("select");
    bool progressSeen = false;
    road::StatusWatch watch([&](const std::string&) {
        if (progressSeen) return;
        progressSeen = true;
        look("progress");
    });
    ASSERT_NO_FATAL_FAILURE(click("Remove"));
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }, 3000)) << "Remove took no click";
    EXPECT_TRUE(progressSeen);
    look("done");
    ASSERT_NO_FATAL_FAILURE(click("Finish"));
    EXPECT_TRUE(guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); })) << "Finish took no click";
    run_.app().mainFrame = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Script, WizardScreenRealInputTest,
                         ::testing::Values(ScreenCase{"Block", false, ""}, ScreenCase{"CgfGerman", true, "de"},
                                           ScreenCase{"CgfHebrew", true, "he"}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
