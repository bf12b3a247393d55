// Every way out of the wizard (Cancel, the close box, Alt+F4, Esc) on every page (Welcome,
// Select, the removal, Done), its question answered Yes or No, in either script language,
// with and without a Cancel refused before; and on the Done page while a restart is pending
// (a program of the suite in use), the close box, Alt+F4 and Esc, and Finish with either
// restart choice: each run ends as the program ends, with exit code 0, one closing line in the
// debug log and no toolkit assertion, and the machine as the choices say; only Finish with
// "restart now" chosen restarts it, a close is no choice. Each case is one wizard run in a
// child process of this program (as the program runs: a crash is its exit code, its toolkit
// assertions go to its debug log), driven with real keys and clicks under the window manager;
// the cases share one demo machine per script language, copied for each. Along the way the
// wizard and each box it shows offer no maximize: they cannot be resized, and the window
// manager lists no maximize or resize action for them.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "gui/ChoiceControl.h"
#include "platform/Errors.h"
#include "platform/Spooler.h"
#include "platform/fixtures/FileState.h"
#include "tests/DemoMachineState.h"
#include "tests/wizard/WizardRealInput.h"
#include "tests/wizard/WizardRoad.h"
#include "tests/wizard/WizardRun.h"

namespace {

using namespace wizardtest;

constexpr const char* kCaseVariable = "WIZARD_CLOSING_CASE";
constexpr const char* kMachineVariable = "WIZARD_CLOSING_MACHINE";
constexpr const char* kClosingLine = "* Finished Uninstallation GUI";

enum class Way { kCancel, kCloseBox, kAltF4, kEsc, kFinish };
enum class Page { kWelcome, kSelect, kRemoval, kDone };

struct Case {
    Way way;
    Page page;
    bool yes;            // the answer to the question the way out asks; with Finish, restart now
    bool cgf;            // the wizard's script in the CGF language
    bool refusedCancel;  // Cancel pressed and refused on the welcome page first (then in Hebrew)
    bool restart = false;  // a program of the suite in use: the removal ends with a restart pending
};

const char* const kWays[] = {"Cancel", "CloseBox", "AltF4", "Esc", "Finish"};
const char* const kPages[] = {"Welcome", "Select", "Removal", "Done"};

// Once the removal has started nothing asks: the answer is only looked at before it.
bool asks(const Case& c) { return c.page == Page::kWelcome || c.page == Page::kSelect; }
bool removes(const Case& c) { return !asks(c); }

std::string caseName(const Case& c) {
    std::string name = std::string(c.cgf ? "Cgf_" : "Block_") + kPages[static_cast<int>(c.page)] + "_" +
                       kWays[static_cast<int>(c.way)];
    if (asks(c)) name += c.yes ? "_Yes" : "_No";
    if (c.refusedCancel) name += "_AfterRefusedCancelHe";
    if (c.restart) name += c.way != Way::kFinish ? "_RestartPending" : c.yes ? "_RestartNow" : "_RestartLater";
    return name;
}

std::string encode(const Case& c) {
    return std::to_string(static_cast<int>(c.way)) + std::to_string(static_cast<int>(c.page)) + (c.yes ? "1" : "0") +
           (c.cgf ? "1" : "0") + (c.refusedCancel ? "1" : "0") + (c.restart ? "1" : "0");
}

Case decode(const std::string& text) {
    return {static_cast<Way>(text.at(0) - '0'), static_cast<Page>(text.at(1) - '0'), text.at(2) == '1',
            text.at(3) == '1', text.at(4) == '1', text.at(5) == '1'};
}

// Whether the run restarts Windows: only Finish with restarting now chosen.
bool restarts(const Case& c) { return c.restart && c.way == Way::kFinish && c.yes; }

// Every case: Cancel is off during the removal and hidden on Done, so it is no way out there;
// where nothing asks, one answer stands for both.
std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (bool cgf : {false, true})
        for (bool refused : {false, true})
            for (Page page : {Page::kWelcome, Page::kSelect, Page::kRemoval, Page::kDone})
                for (Way way : {Way::kCancel, Way::kCloseBox, Way::kAltF4, Way::kEsc})
                    for (bool yes : {true, false}) {
                        const Case c{way, page, yes, cgf, refused};
                        if (removes(c) && (way == Way::kCancel || !yes)) continue;
                        cases.push_back(c);
                    }
    // The Done page with a restart pending: the ways out of the window, and Finish with each choice.
    for (bool cgf : {false, true}) {
        for (Way way : {Way::kCloseBox, Way::kAltF4, Way::kEsc})
            cases.push_back({way, Page::kDone, false, cgf, false, true});
        for (bool now : {true, false}) cases.push_back({Way::kFinish, Page::kDone, now, cgf, false, true});
    }
    return cases;
}

// What a top-level window says to its window manager (its Motif hints; with the "all" bit set
// the other bits name what is taken away), and what the window manager then allows it (the
// actions it lists on the window). The toolkit's library is loaded with the toolkit; the
// window's X id is asked of it by name.
struct WindowOffers {
    bool close = true;
    bool maximize = true;          // function or title-bar box
    bool managerMaximizes = true;  // the window manager lists a maximize action
    bool managerResizes = true;
};

std::vector<unsigned long> windowProperty(Display* display, unsigned long window, const char* name, long most) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, most, False, AnyPropertyType, &type,
                           &format, &items, &left, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + items);
    }
    if (data) XFree(data);
    return values;
}

WindowOffers offers(wxWindow* window) {
    using WindowOf = void* (*)(void*);
    using IdOf = unsigned long (*)(void*);
    const auto windowOf = reinterpret_cast<WindowOf>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    const auto idOf = reinterpret_cast<IdOf>(::dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    WindowOffers result;
    if (!windowOf || !idOf || !windowOf(window->GetHandle())) return result;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return result;
    const unsigned long id = idOf(windowOf(window->GetHandle()));
    const std::vector<unsigned long> hints = windowProperty(display, id, "_MOTIF_WM_HINTS", 5);
    if (hints.size() >= 3) {
        constexpr unsigned long kFunctions = 1, kDecorations = 2, kAll = 1;
        constexpr unsigned long kMaximizeFunction = 0x10, kCloseFunction = 0x20, kMaximizeBox = 0x40;
        const auto given = [&](unsigned long bits, unsigned long bit) { return (bits & kAll) ? !(bits & bit) : (bits & bit) != 0; };
        if (hints[0] & kFunctions) {
            result.close = given(hints[1], kCloseFunction);
            result.maximize = given(hints[1], kMaximizeFunction);
        }
        if (hints[0] & kDecorations) result.maximize = result.maximize && given(hints[2], kMaximizeBox);
    }
    const std::vector<unsigned long> actions = windowProperty(display, id, "_NET_WM_ALLOWED_ACTIONS", 64);
    const auto allowed = [&](const char* name) {
        const Atom atom = XInternAtom(display, name, False);
        return std::find(actions.begin(), actions.end(), atom) != actions.end();
    };
    result.managerMaximizes = allowed("_NET_WM_ACTION_MAXIMIZE_HORZ") || allowed("_NET_WM_ACTION_MAXIMIZE_VERT");
    result.managerResizes = allowed("_NET_WM_ACTION_RESIZE");
    XCloseDisplay(display);
    return result;
}

// A window that cannot be resized offers no maximize, and its window manager agrees.
void expectFixedSize(wxWindow* window, const std::string& what) {
    const WindowOffers offered = offers(window);
    EXPECT_FALSE(offered.maximize) << what;
    EXPECT_FALSE(offered.managerMaximizes) << what;
    EXPECT_FALSE(offered.managerResizes) << what;
}

// The top-level windows as they stand, and where the focus and the pointer are: what a
// failed wait shows.
std::string windowsNow() {
    std::string out;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        auto* dialog = dynamic_cast<wxDialog*>(window);
        out += "\"" + (top ? top->GetTitle().utf8_string() : std::string()) + "\"" +
               (window->IsShownOnScreen() ? " shown" : " hidden") + (top && top->IsActive() ? " active" : "") +
               (dialog && dialog->IsModal() ? " modal" : "") + "; ";
    }
    const wxWindow* focus = wxWindow::FindFocus();
    const wxPoint pointer = wxGetMousePosition();
    out += "focus: " + (focus ? WindowRegistry::GetName(focus->GetId()) : std::string("none")) + ", pointer at " +
           std::to_string(pointer.x) + "," + std::to_string(pointer.y);
    return out;
}

// Answers the message boxes of the run with real keys, in the order given, from inside
// their modal loops; keeps each box's text and a picture of it.
class BoxAnswers : public wxTimer {
public:
    explicit BoxAnswers(std::string shotPrefix) : shotPrefix_(std::move(shotPrefix)) { Start(20); }

    void expect(int answer) { answers_.push_back(answer); }
    std::vector<std::string> texts;
    int unexpected = 0;

    // The last box was answered and has gone.
    bool settled() const { return answers_.empty() && !open_; }

    void Notify() override {
        if (busy_) return;
        wxDialog* box = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal() && dialog->IsShownOnScreen())
                box = dialog;
        if (open_ && box == open_) return;  // the answer is on its way
        open_ = nullptr;
        if (!box || !box->IsActive()) return;
        busy_ = true;
        open_ = box;
        auto* message = dynamic_cast<wxMessageDialogBase*>(box);
        texts.push_back(message ? message->GetMessage().utf8_string() : box->GetTitle().utf8_string());
        expectFixedSize(box, "the box \"" + texts.back() + "\"");
        guitest::saveScreenshot(box, shotPrefix_ + "-box" + std::to_string(texts.size()));
        // The click that opened the box ends (its release) before the box is answered, or the
        // button under it stays pressed and takes no next click.
        guitest::pumpEvents(10);
        int answer = wxID_NO;
        if (answers_.empty()) {
            ++unexpected;
        } else {
            answer = answers_.front();
            answers_.erase(answers_.begin());
        }
        // The keyboard on the answer's button, and the space bar (a mirrored box places its
        // buttons where the toolkit's coordinates do not say).
        if (wxWindow* button = box->FindWindow(answer)) {
            button->SetFocus();
            guitest::pumpUntil([&] { return wxWindow::FindFocus() == button; }, 100);
            wxUIActionSimulator().Char(' ');
        } else {
            box->EndModal(answer);
        }
        busy_ = false;
    }

private:
    std::string shotPrefix_;
    std::vector<int> answers_;
    wxDialog* open_ = nullptr;
    bool busy_ = false;
};

// One case, run as the child: the wizard on the machine named by the environment.
class ClosingRealInputChild : public WizardRealInputTest {
protected:
    void leave(Way way) {
        ASSERT_TRUE(guitest::pumpUntil([&] { return frame_->IsActive(); })) << "the wizard is not active";
        switch (way) {
            case Way::kCancel: ASSERT_NO_FATAL_FAILURE(click("Cancel")); break;
            case Way::kCloseBox: close(CloseBy::kCloseBox); break;
            case Way::kAltF4: close(CloseBy::kAltF4); break;
            case Way::kEsc: input_.Char(WXK_ESCAPE); break;
            case Way::kFinish: ASSERT_NO_FATAL_FAILURE(click("Finish")); break;
        }
    }

    bool ended() { return wxTopLevelWindows.IsEmpty(); }
};

TEST_F(ClosingRealInputChild, Run) {
    const char* encoded = std::getenv(kCaseVariable);
    if (!encoded) GTEST_SKIP() << "a case of WizardClosingRealInputTest, run by it";
    const Case c = decode(encoded);
    use(std::getenv(kMachineVariable));
    std::vector<CStdString> switches;
    if (c.refusedCancel) switches.push_back("/L:he");
    ASSERT_NO_FATAL_FAILURE(startOnCurrentMachine(switches, true));
    ASSERT_TRUE(guitest::pumpUntil([&] { return frame_->IsActive(); })) << "the wizard is not active";
    expectFixedSize(frame_, "the wizard");
    const std::string shot = "closing-" + caseName(c);
    BoxAnswers boxes(shot);
    std::size_t questions = 0;

    if (c.refusedCancel) {
        boxes.expect(wxID_NO);
        ASSERT_NO_FATAL_FAILURE(leave(Way::kCancel));
        ASSERT_TRUE(guitest::pumpUntil([&] { return boxes.settled(); }));
        ++questions;
        guitest::pumpEvents(10);
        ASSERT_FALSE(ended());
        EXPECT_TRUE(road::pageShown("Welcome"));
        EXPECT_FALSE(logHas(kClosingLine));
    }
    if (c.page != Page::kWelcome) {
        ASSERT_NO_FATAL_FAILURE(click("Next"));
        ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Select"); }));
    }

    if (asks(c)) {
        const char* page = c.page == Page::kWelcome ? "Welcome" : "Select";
        guitest::saveScreenshot(frame_, shot + "-page");
        if (!c.yes) {
            boxes.expect(wxID_NO);
            ASSERT_NO_FATAL_FAILURE(leave(c.way));
            ASSERT_TRUE(guitest::pumpUntil([&] { return boxes.settled(); }));
            ++questions;
            guitest::pumpEvents(10);
            // No: the wizard is as it was.
            ASSERT_FALSE(ended());
            EXPECT_TRUE(road::pageShown(page));
            EXPECT_FALSE(logHas(kClosingLine));
        }
        boxes.expect(wxID_YES);
        ASSERT_NO_FATAL_FAILURE(leave(c.way));
        ++questions;
    } else {
        Arrivals closes(frame_);
        bool during = false, stayed = false, offeredDuring = true;
        road::StatusWatch watch([&](const std::string&) {
            if (during || c.page != Page::kRemoval) return;
            during = true;
            offeredDuring = offers(frame_).close;
            leave(c.way);
            guitest::pumpUntil([&] { return closes.closes > 0; }, 250);
            guitest::pumpEvents(20);
            stayed = !ended() && frame_->IsShownOnScreen() && road::pageShown("Progress");
            guitest::saveScreenshot(frame_, shot + "-during");
        });
        boxes.expect(wxID_YES);
        ASSERT_NO_FATAL_FAILURE(click("Remove"));
        ++questions;
        // The engine's run, up to a minute on a loaded machine.
        ASSERT_TRUE(guitest::pumpUntil([&] { return ended() || road::pageShown("Done"); }, 3000));
        ASSERT_FALSE(ended()) << "the wizard ended during the removal";
        if (c.page == Page::kRemoval) {
            EXPECT_TRUE(during);
            EXPECT_TRUE(stayed);
            EXPECT_FALSE(offeredDuring);
            // The window manager's close comes and is refused; Esc may not even reach the
            // window, whose controls are all off.
            EXPECT_EQ(closes.closes, c.way == Way::kEsc ? closes.closes : 1);
            if (closes.closes > 0) {
                EXPECT_TRUE(logHas("FrameWindow::OnClose: the removal is running; the window stays open."));
            }
        }
        EXPECT_TRUE(offers(frame_).close);
        // The restart choice shows when a restart is pending, restarting now chosen.
        auto* now = dynamic_cast<ChoiceControl*>(WindowRegistry::GetWindowByName("RestartNowOption"));
        auto* later = dynamic_cast<ChoiceControl*>(WindowRegistry::GetWindowByName("RestartLaterOption"));
        ASSERT_TRUE(now && later);
        EXPECT_EQ(now->IsShown(), c.restart);
        EXPECT_EQ(later->IsShown(), c.restart);
        if (c.restart) {
            EXPECT_TRUE(now->IsChecked());
            if (c.way == Way::kFinish && !c.yes) {
                // The user's other choice, clicked.
                ASSERT_TRUE(guitest::pumpUntil([&] { return frame_->IsActive(); }));
                moveTo(later->GetScreenRect().GetPosition() +
                       wxPoint(later->BoxSide() / 2 + 1, later->GetSize().y / 2));
                input_.MouseClick();
                ASSERT_TRUE(guitest::pumpUntil([&] { return later->IsChecked(); }));
                EXPECT_FALSE(now->IsChecked());
            }
        }
        guitest::saveScreenshot(frame_, shot + "-done");
        if (c.page == Page::kRemoval) {
            ASSERT_NO_FATAL_FAILURE(click("Finish"));
        } else {
            ASSERT_NO_FATAL_FAILURE(leave(c.way));
        }
    }
    EXPECT_TRUE(guitest::pumpUntil([&] { return ended() && boxes.settled(); })) << windowsNow();
    run_.app().mainFrame = nullptr;
    EXPECT_EQ(boxes.texts.size(), questions);
    EXPECT_EQ(boxes.unexpected, 0);
}

// The parent: one case in a child process, then what it left.
class WizardClosingRealInputTest : public DemoMachinesTest, public ::testing::WithParamInterface<Case> {
protected:
    static void TearDownTestSuite() {
        std::error_code ec;
        for (const auto& [cgf, folder] : templates()) fs::remove_all(folder, ec);
        templates().clear();
    }

    // The demo installed once per script language; its snapshot without what a run writes.
    static std::map<bool, fs::path>& templates() {
        static std::map<bool, fs::path> made;
        return made;
    }
    static std::map<bool, std::vector<std::string>>& snapshots() {
        static std::map<bool, std::vector<std::string>> taken;
        return taken;
    }
    static std::vector<std::string> snapshot(const fs::path& root) {
        return demo::machineSnapshot(root, {kDebugLog, kAnswers, kScriptTrace, kUlf});
    }

    void machineFor(bool cgf, const fs::path& target) {
        if (!templates().count(cgf)) {
            std::string pattern = (fs::temp_directory_path() / "wizard-closing-XXXXXX").string();
            ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
            const fs::path root = fs::path(pattern) / "demo";
            ASSERT_TRUE(demo::install(root, false, cgf));
            templates()[cgf] = pattern;
            snapshots()[cgf] = snapshot(root);
            ASSERT_FALSE(snapshots()[cgf].empty());
        }
        fs::copy(templates()[cgf] / "demo", target, fs::copy_options::recursive);
    }

    // The child's exit status (as the shell gives it: 128 + a signal), its output kept. Its
    // desktop has a long double-click time, as a person who clicks slowly sets it: Cancel clicked
    // again soon after No counts as a click of its own all the same (WizardRealInputTest).
    static int runChild(const Case& c, const fs::path& root, const fs::path& output) {
        const fs::path config = output.parent_path() / "config";
        fs::create_directories(config / "gtk-3.0");
        std::ofstream(config / "gtk-3.0" / "settings.ini") << "[Settings]\ngtk-double-click-time=1500\n";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::setenv(kCaseVariable, encode(c).c_str(), 1);
            ::setenv(kMachineVariable, root.c_str(), 1);
            ::execl("/proc/self/exe", "wizard_tests", "--gtest_filter=ClosingRealInputChild.Run", nullptr);
            ::_exit(127);
        }
        if (pid < 0) return -1;
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

TEST_P(WizardClosingRealInputTest, EndsOnceWithExitCodeZeroAndTheMachineAsChosen) {
    const Case c = GetParam();
    const fs::path root = machine("case");
    ASSERT_NO_FATAL_FAILURE(machineFor(c.cgf, root));
    if (c.restart) {
        use(root);
        ASSERT_TRUE(plat::setFileLock("C:\\Program Files\\Demo Printer Suite\\Monitor\\demostat.exe",
                                      plat::kErrorSharingViolation));
        plat::Machine::use({});
    }
    const fs::path output = machine("child.txt");
    const int status = runChild(c, root, output);
    EXPECT_EQ(status, 0) << demo::readHostFile(output);
    // What the child gave again, on this run's error output as the other tests' own.
    std::istringstream childLines(demo::readHostFile(output));
    for (std::string line; std::getline(childLines, line);)
        if (line.rfind(guitest::kGivenAgain, 0) == 0) std::cerr << line << "\n";

    const std::string log = demo::readHostFile(root / "drive_c/WINDOWS/Temp/demoprint.log");
    EXPECT_EQ(count(log, kClosingLine), 1u) << log;
    EXPECT_EQ(count(log, "Toolkit::assertion"), 0u) << log;

    if (removes(c)) {
        use(root);
        for (const auto& printer : plat::listPrinters()) EXPECT_NE(printer.name.rfind("Demo Laser", 0), 0u);
        EXPECT_EQ(plat::Machine::current()->journalEntries("restart").size(), restarts(c) ? 1u : 0u);
        plat::Machine::use({});
    } else {
        EXPECT_EQ(demo::snapshotChanges(snapshots()[c.cgf], snapshot(root)), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Case, WizardClosingRealInputTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param); });

}  // namespace
