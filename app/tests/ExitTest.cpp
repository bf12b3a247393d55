// The end of a run: ExitApp asks the main frame to close, the frame's close handler asks
// ConfirmExit, which writes the closing line and then restarts the machine or starts the
// programs the engine queued.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <wx/frame.h>

#include "app/tests/AppTestSupport.h"
#include "platform/Clock.h"

namespace {

namespace fs = std::filesystem;
using apptest::AppTest;

const char* const kQueued = "C:\\Program Files\\Acme\\Post Install\\post.exe";

class ExitTest : public AppTest {
protected:
    ExitTest() {
        report_ = machine_.root() / "queued-report.txt";
        ::setenv("APP_TEST_CHILD_OUT", report_.c_str(), 1);
        machine_.machine().setSetting("local_time", "2024-03-05 14:30:00");
        plat::reloadClockSettings();
        // The queued program: a copy of this test program, which reports what it was given.
        const fs::path target = machine_.host(kQueued);
        fs::create_directories(target.parent_path());
        fs::copy_file(fs::read_symlink("/proc/self/exe"), target);
    }
    ~ExitTest() override {
        ::unsetenv("APP_TEST_CHILD_OUT");
        if (frame_) frame_->Destroy();
    }

    // The main frame as the window framework makes it: a close asked for by ExitApp goes
    // to ConfirmExit, which may refuse it.
    void showFrame() {
        frame_ = new wxFrame(nullptr, wxID_ANY, "main");
        frame_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            ++closeRequests_;
            if (app().closingFlag && app().ConfirmExit()) {
                frame_->Destroy();
                frame_ = nullptr;
            } else {
                event.Veto();
            }
        });
        app().SetTopWindow(frame_);
    }

    // The queued program's report, waited for however slow the machine (it appears whole).
    std::vector<std::string> queuedReport() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(report_) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(report_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Whether the queued program was started: it runs now, or it ran and left its report. A
    // detached start returns only once the program runs, so this needs no waiting.
    bool queuedProgramStarted() {
        std::error_code ec;
        const fs::path program = fs::canonical(machine_.host(kQueued), ec);
        for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code linkError;
            if (fs::read_symlink(it->path() / "exe", linkError) == program) return true;
        }
        return fs::exists(report_);
    }

    const std::string finished = "* Finished Uninstallation GUI : Tuesday, March 05, 2024 14:30:00";
    fs::path report_;
    wxFrame* frame_ = nullptr;
    int closeRequests_ = 0;
};

TEST_F(ExitTest, WithoutAFrameExitAppOnlyRecordsTheConfirmationAndTheRequest) {
    EXPECT_FALSE(app().ExitApp(false));
    EXPECT_FALSE(app().confirmExitFlag);
    EXPECT_FALSE(app().closingFlag);
    EXPECT_TRUE(app().exitRequested);
}

TEST_F(ExitTest, ExitAppWithRebootRestartsTheMachineAndStartsNothing) {
    showFrame();
    app().programsToStart.push_back(std::string("\"") + kQueued + "\" never");
    setRebootRequired(true);  // what ExitApp with "reboot" sets
    EXPECT_TRUE(app().ExitApp(false));
    EXPECT_EQ(closeRequests_, 1);
    EXPECT_EQ(frame_, nullptr);
    auto restarts = machine_.machine().journalEntries("restart");
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(machine_.machine().setting("restart_requested"), "1");
    EXPECT_EQ(logLines().back(), finished);
    EXPECT_FALSE(queuedProgramStarted());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ExitTest, ExitAppWithoutRebootStartsTheQueuedProgramsDetachedInTheirFolders) {
    showFrame();
    app().programsToStart.push_back(std::string("\"") + kQueued + "\" /finish \"two words\"");
    setRebootRequired(false);
    EXPECT_TRUE(app().ExitApp(false));
    EXPECT_TRUE(queuedProgramStarted());  // what the restart case relies on to see nothing started
    auto lines = queuedReport();
    EXPECT_EQ(lines, (std::vector<std::string>{"arg=/finish", "arg=two words",
                                               "cwd=C:\\Program Files\\Acme\\Post Install"}));
    EXPECT_TRUE(machine_.machine().journalEntries("restart").empty());
    EXPECT_EQ(logLines().back(), finished);
}

TEST_F(ExitTest, APromptAnsweredNoKeepsTheFrameAndTheNextCloseAsksAgain) {
    showFrame();
    setRebootRequired(true);
    answer(wxID_NO);
    EXPECT_FALSE(app().ExitApp(true));
    EXPECT_NE(frame_, nullptr);
    EXPECT_TRUE(app().closingFlag);
    EXPECT_TRUE(logLines().empty() || logLines().back() != finished);
    EXPECT_TRUE(machine_.machine().journalEntries("restart").empty());

    answer(wxID_YES);
    EXPECT_TRUE(frame_->Close(false));
    EXPECT_EQ(machine_.machine().journalEntries("restart").size(), 1u);
    auto shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].style, 0x8A);
}

TEST_F(ExitTest, TheBaseQuestionIsAskedOnlyWhenConfirmationIsWanted) {
    config("NLS\\en.nls", "[Global]\r\nCancelRusure=Quit?\r\nCancelRusureTitle=Setup\r\n");
    NlsFile::LoadFile(std::string(apptest::kConfig) + "\\NLS\\en.nls", "en");
    BaseApp& base = app();
    base.confirmExitFlag = false;
    EXPECT_TRUE(base.BaseApp::ConfirmExit());
    base.confirmExitFlag = true;
    answer(wxID_NO);
    EXPECT_FALSE(base.BaseApp::ConfirmExit());
    answer(wxID_CANCEL);
    EXPECT_TRUE(base.BaseApp::ConfirmExit());
    auto shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Setup");
    EXPECT_EQ(shown[0].text, "Quit?");
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ExitTest, TemplatesNeedAnXmlFileWhoseRootIsGui) {
    EXPECT_FALSE(app().buildTemplates());
    EXPECT_TRUE(logHas(std::string("BaseApp::BuildTemplates: XML file does not exist: ") + apptest::kConfig +
                       "\\uninstall.xml"));
    config("other.xml", "<WINDOWS><A/></WINDOWS>");
    EXPECT_FALSE(app().BuildTemplates(std::string(apptest::kConfig) + "\\other.xml"));
    EXPECT_TRUE(logHas("BaseApp::BuildTemplates: Invalid XmlElement."));
}

}  // namespace
