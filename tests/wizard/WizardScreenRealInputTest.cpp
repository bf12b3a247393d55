// The wizard on the screen it is shown on, used with real clicks: on a high-density screen,
// where the toolkit scales every pixel (GDK_SCALE), and with larger text (GDK_DPI_SCALE) it is
// as large as its fonts make it, whole on the screen with its buttons where the pointer
// reaches them, and every text of every page whole. Run apart, under the setting asked, on a
// display of its own (scripts/own-display --window-manager --screen ...).
#include <gtest/gtest.h>

#include <cstdlib>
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

class WizardScreenRealInputTest : public WizardRealInputTest {
protected:
    // The screen's pixels of a rectangle the toolkit gives in its own.
    wxRect onScreen(const wxRect& rect) const {
        const double scale = frame_->GetContentScaleFactor();
        return {static_cast<int>(rect.x * scale), static_cast<int>(rect.y * scale),
                static_cast<int>(rect.width * scale), static_cast<int>(rect.height * scale)};
    }

    // The button clicked with the pointer, which the toolkit places in its own pixels.
    void clickButton(const char* name) {
        wxWindow* button = WindowRegistry::GetWindowByName(name);
        ASSERT_NE(button, nullptr) << name;
        const wxRect rect = button->GetScreenRect();
        const wxPoint at(rect.x + rect.width / 2, rect.y + rect.height / 2);
        moveTo(at + wxPoint(4, 4));
        moveTo(at);
        EXPECT_EQ(wxGetMousePosition(), at) << name;
        input_.MouseClick();
    }

    void look(const std::string& page) {
        guitest::pumpEvents(5);
        EXPECT_EQ(road::textsCutOff(frame_), std::vector<std::string>{}) << page;
        guitest::saveScreenshot(frame_, "screen-" + screen_ + "-" + page);
    }

    std::string screen_;
};

TEST_F(WizardScreenRealInputTest, TheWizardGrowsWithItsTextsAndStandsWholeOnTheScreen) {
    const double pixels = setting("GDK_SCALE");
    const double text = setting("GDK_DPI_SCALE");
    screen_ =
        "scale" + std::to_string(static_cast<int>(pixels)) + "-text" + std::to_string(static_cast<int>(text * 10));
    ASSERT_NO_FATAL_FAILURE(startWizard());
    EXPECT_EQ(frame_->GetContentScaleFactor(), pixels);

    // The window description's 640 x 406 grow with the text, once; the toolkit's scale of
    // every pixel comes on top of it.
    const wxRect client = onScreen(wxRect(wxPoint(), frame_->GetClientSize()));
    const auto sizeText = [](int width, int height) { return std::to_string(width) + " x " + std::to_string(height); };
    EXPECT_EQ(sizeText(client.width, client.height), sizeText(static_cast<int>(static_cast<int>(640 * text) * pixels),
                                                              static_cast<int>(static_cast<int>(406 * text) * pixels)));
    // Whole on the screen, with its frame and its buttons.
    const wxRect screen = onScreen(wxDisplay(frame_).GetGeometry());
    EXPECT_TRUE(screen.Contains(onScreen(frame_->GetScreenRect())))
        << "the screen's " << screen.width << " x " << screen.height;
    for (const char* button : {"Next", "Cancel"}) {
        wxWindow* window = WindowRegistry::GetWindowByName(button);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(screen.Contains(onScreen(window->GetScreenRect()))) << button;
    }
    look("welcome");

    // The pages taken with the pointer; the question before the removal is answered Yes.
    ASSERT_NO_FATAL_FAILURE(clickButton("Next"));
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Select"); })) << "Next took no click";
    look("select");
    ASSERT_NO_FATAL_FAILURE(clickButton("Remove"));
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }, 3000)) << "Remove took no click";
    look("done");
    ASSERT_NO_FATAL_FAILURE(clickButton("Finish"));
    EXPECT_TRUE(guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); })) << "Finish took no click";
    run_.app().mainFrame = nullptr;
}

}  // namespace
