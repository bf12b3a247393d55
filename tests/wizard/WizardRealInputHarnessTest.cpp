// The real-input tests' close and click, tried on a window of their own under the window
// manager: given again only where the display lost them, they let no program fault pass. A
// button that swallows its first press, or a window left off (the toolkit drops a close request
// that reaches a window that is off), fails the close or click at once, asked once.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>

#include "gui/WindowRegistry.h"
#include "gui/tests/RawInput.h"
#include "gui/tests/WindowTestSupport.h"
#include "tests/wizard/WizardRealInput.h"

namespace {

using namespace wizardtest;

enum class Action { kClick, kAltF4, kCloseBox };

struct HarnessCase {
    const char* name;
    Action action;
    bool fault;           // the first press swallowed; for a close, the window off
    const char* failure;  // what the failure says reached the process; "" when the action passes
};

void PrintTo(const HarnessCase& c, std::ostream* out) { *out << c.name; }

class WizardRealInputHarnessTest : public WizardRealInputTest, public ::testing::WithParamInterface<HarnessCase> {
protected:
    void SetUp() override {
        WizardRealInputTest::SetUp();
        // A window asks the application for its name; a wizard's run ended before took its
        // application along.
        if (!wxTheApp) {
            app_ = new wxApp;
            wxApp::SetInstance(app_);
        }
    }

    void TearDown() override {
        if (window_) {
            window_->Destroy();
            guitest::pumpUntil([&] { return wxTopLevelWindows.Find(window_) == nullptr; });
        }
        frame_ = nullptr;
        WindowRegistry::ResetForTests();
        delete app_;
        WizardRealInputTest::TearDown();
    }

    // A window with one button, "Press"; its closes are counted and refused, so it stays.
    void show(bool swallowFirstPress) {
        window_ = new wxFrame(nullptr, wxID_ANY, "Harness", wxDefaultPosition, wxSize(360, 240));
        auto* button = new wxButton(window_, wxID_ANY, "Press", wxPoint(110, 80), wxSize(140, 48));
        WindowRegistry::SetWindow(WindowRegistry::Register("Press"), button);
        // Taken, the press never reaches the toolkit's button.
        button->Bind(wxEVT_LEFT_DOWN, [this, swallowFirstPress](wxMouseEvent& event) {
            if (!swallowFirstPress || ++downs_ > 1) event.Skip();
        });
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++presses_; });
        window_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            ++closes_;
            event.Veto();
        });
        window_->Show();
        frame_ = window_;
        ASSERT_NO_FATAL_FAILURE(awaitManagerFrame());
    }

    wxApp* app_ = nullptr;
    wxFrame* window_ = nullptr;
    int downs_ = 0;
    int presses_ = 0;
    int closes_ = 0;
};

TEST_P(WizardRealInputHarnessTest, AnActionThatReachedTheProgramIsNeverGivenAgain) {
    const HarnessCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(show(c.fault && c.action == Action::kClick));
    if (c.fault && c.action != Action::kClick) window_->Disable();

    guitest::RawInputLog raw;
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        switch (c.action) {
            case Action::kClick: click("Press"); break;
            case Action::kAltF4: close(CloseBy::kAltF4); break;
            case Action::kCloseBox: close(CloseBy::kCloseBox); break;
        }
    }
    guitest::pumpEvents(10);

    // Given once, whatever came of it.
    const auto given =
        c.action == Action::kClick ? raw.of({guitest::RawInput::Kind::kButtonPress})
                                   : raw.of({guitest::RawInput::Kind::kCloseRequest});
    EXPECT_EQ(given.size(), 1u) << guitest::describe(raw.all());
    if (!*c.failure) {
        EXPECT_EQ(failures.size(), 0);
        EXPECT_EQ(c.action == Action::kClick ? presses_ : closes_, 1);
        return;
    }
    ASSERT_EQ(failures.size(), 1) << guitest::describe(raw.all());
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find(c.failure), std::string::npos) << message;
    EXPECT_NE(message.find("reached this process"), std::string::npos) << message;
    EXPECT_EQ(presses_ + closes_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Case, WizardRealInputHarnessTest,
    ::testing::Values(HarnessCase{"Click", Action::kClick, false, ""},
                      HarnessCase{"ClickFirstPressSwallowed", Action::kClick, true, "ButtonPress 1 on 0x"},
                      HarnessCase{"AltF4", Action::kAltF4, false, ""},
                      HarnessCase{"AltF4WindowOff", Action::kAltF4, true, "close request on 0x"},
                      HarnessCase{"CloseBox", Action::kCloseBox, false, ""},
                      HarnessCase{"CloseBoxWindowOff", Action::kCloseBox, true, "close request on 0x"}),
    [](const ::testing::TestParamInfo<HarnessCase>& info) { return std::string(info.param.name); });

}  // namespace
