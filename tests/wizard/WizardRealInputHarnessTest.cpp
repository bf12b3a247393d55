// The real-input tests' close and click, tried on a window of their own under the window
// manager: given again only where the display lost them, they let no program fault pass. A
// button that swallows its first press, or a window left off (the toolkit drops a close request
// that reaches a window that is off), fails the close or click at once, asked once. And the
// display the tests run on: its window manager holds its keys (Alt+F4) before a test's first key
// comes, and a test's question who holds them never takes them from it.
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>

#include "BuildPaths.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/RawInput.h"
#include "gui/tests/WindowTestSupport.h"
#include "tests/DemoMachineState.h"
#include "tests/wizard/Desktop.h"
#include "tests/wizard/WizardRealInput.h"
// After the toolkit's headers: the X headers define macros (Status, None, Bool) they use.
#include <X11/Xlib.h>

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

// A window of the harness's own under the window manager.
class WizardRealInputHarness : public WizardRealInputTest {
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

class WizardRealInputHarnessTest : public WizardRealInputHarness, public ::testing::WithParamInterface<HarnessCase> {};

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

using WizardRealInputManagerKeysTest = WizardRealInputHarness;

constexpr const char* kChildVariable = "WIZARD_OWN_DISPLAY_CHILD";

// Whether this process is a child that a test below started on a display of its own.
bool ownDisplayChild() { return std::getenv(kChildVariable) != nullptr; }

// This program on a fresh display of scripts/own-display, with its window manager or without,
// running the one test; its output goes to the file.
pid_t startOnOwnDisplay(const std::string& test, bool manager, const fs::path& output) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = "--gtest_filter=WizardRealInputManagerKeysTest." + test;
    std::vector<const char*> command{OWN_DISPLAY};
    if (manager) command.push_back("--window-manager");
    command.insert(command.end(), {self.c_str(), filter.c_str(), nullptr});
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::setenv(kChildVariable, "1", 1);
        ::execv(OWN_DISPLAY, const_cast<char* const*>(command.data()));
        ::_exit(127);
    }
    return pid;
}

// Whether the process passed: ended with exit code 0.
bool passed(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// A child's failures from its output, without the toolkit's warnings around them.
std::string failuresIn(const fs::path& output) {
    std::istringstream lines(demo::readHostFile(output));
    std::string failures;
    bool inFailure = false;
    for (std::string line; std::getline(lines, line);) {
        const bool status = line.rfind("[", 0) == 0;  // gtest's "[ RUN ]", "[ FAILED ]"...
        if (status || line.find(": Failure") != std::string::npos) inFailure = !status;
        if (inFailure || line.find("own-display") != std::string::npos) failures += line + "\n";
    }
    return failures.empty() ? "no failure told" : failures;
}

// The failure story asks who holds Alt+F4 by grabbing it. A window manager that grabs its keys
// anew (after a change of the keyboard) while the question holds the key would lose it for good:
// on a display without a manager, a client that grabs Alt+F4 again and again as such a manager
// does is never refused it for the question's sake.
TEST_F(WizardRealInputManagerKeysTest, AskingWhoHoldsAltF4NeverTakesItFromTheWindowManager) {
    const fs::path output = machine("asked.txt");
    const pid_t child = startOnOwnDisplay("AskedWhileAnotherClientGrabsAltF4AgainAndAgain", false, output);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(passed(status)) << failuresIn(output);
}

int refusals = 0;
int countRefusal(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) ++refusals;
    return 0;
}

// Run by the test above.
TEST_F(WizardRealInputManagerKeysTest, AskedWhileAnotherClientGrabsAltF4AgainAndAgain) {
    if (!ownDisplayChild()) GTEST_SKIP() << "run by AskingWhoHoldsAltF4NeverTakesItFromTheWindowManager";
    const auto aSecond = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(1); };
    const pid_t grabber = ::fork();
    if (grabber == 0) {
        // A process of X calls alone: its exit code is how often it was refused the key.
        Display* display = XOpenDisplay(nullptr);
        if (!display) ::_exit(255);
        XSetErrorHandler(countRefusal);
        const KeyCode f4 = XKeysymToKeycode(display, XStringToKeysym("F4"));
        for (const auto end = aSecond(); std::chrono::steady_clock::now() < end && refusals < 100;) {
            XGrabKey(display, f4, Mod1Mask, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
            XUngrabKey(display, f4, Mod1Mask, DefaultRootWindow(display));
            XSync(display, False);
        }
        ::_exit(refusals);
    }
    ASSERT_GT(grabber, 0);
    int asked = 0;
    for (const auto end = aSecond(); std::chrono::steady_clock::now() < end; ++asked) managerHoldsAltF4();
    int status = 0;
    ASSERT_EQ(::waitpid(grabber, &status, 0), grabber);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "times refused while Alt+F4's holder was asked " << asked << " times";
}

// A program's first key on a display of scripts/own-display --window-manager finds the window
// manager holding its keys: the key own-display gives before the program starts had it grab them
// again already. Forty fresh displays, some at once.
TEST_F(WizardRealInputManagerKeysTest, TheWindowManagerHoldsItsKeysBeforeTheProgramStarts) {
    constexpr int kDisplays = 40;
    constexpr std::size_t kAtOnce = 4;
    std::vector<std::pair<pid_t, fs::path>> running;
    int started = 0;
    int closed = 0;
    std::string failures;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while ((started < kDisplays || !running.empty()) && std::chrono::steady_clock::now() < deadline) {
        while (started < kDisplays && running.size() < kAtOnce) {
            const fs::path output = machine("display-" + std::to_string(started++) + ".txt");
            const pid_t child = startOnOwnDisplay("AltF4AsTheFirstKeyOfAFreshDisplay", true, output);
            ASSERT_GT(child, 0);
            running.emplace_back(child, output);
        }
        for (auto at = running.begin(); at != running.end();) {
            int status = 0;
            if (::waitpid(at->first, &status, WNOHANG) == 0) {
                ++at;
                continue;
            }
            closed += passed(status);
            if (!passed(status)) failures += failuresIn(at->second);
            at = running.erase(at);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const auto& [child, output] : running) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(closed, kDisplays) << failures;
}

// Run by the test above: Alt+F4 as the display's first key from the program, its F4 given at the
// moment the window manager lets go of its keys (a change of the keyboard has it grab them
// again), if it does within a while.
TEST_F(WizardRealInputManagerKeysTest, AltF4AsTheFirstKeyOfAFreshDisplay) {
    if (!ownDisplayChild()) GTEST_SKIP() << "run by TheWindowManagerHoldsItsKeysBeforeTheProgramStarts";
    ASSERT_NO_FATAL_FAILURE(show(false));
    guitest::RawInputLog raw;
    input_.KeyDown(WXK_ALT);
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
         std::chrono::steady_clock::now() < end && managerHoldsAltF4();) {
    }
    input_.KeyDown(WXK_F4);
    input_.KeyUp(WXK_F4);
    input_.KeyUp(WXK_ALT);
    EXPECT_TRUE(guitest::pumpFor([&] { return closes_ > 0; }, std::chrono::seconds(5)))
        << "no close request; the display passed: " << guitest::describe(raw.all());
}

}  // namespace
