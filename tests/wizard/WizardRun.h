#pragma once
// What the wizard's end-to-end tests share: demo machines in a folder of their own (made by
// the demo's recipe, removed afterwards), the demo's uninstall tree as the start-up fills
// it, and the application started in this process without switches, as a person starts the wizard,
// with its message boxes answered and recorded, and taken down again after Finish.
//
// Needs MACHINE_TOOL, UNINSTALLER_EXE, ENGINE_DLL, SETUP_EXE and DEMO_DIR defined by the build.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/toplevel.h>

#include "app/UninstallApp.h"
#include "foundation/DebugLog.h"
#include "gui/FocusHandler.h"
#include "gui/MessageDialog.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Machine.h"
#include "platform/SystemFolders.h"
#include "script/ScriptControl.h"
#include "tests/DemoMachineState.h"
#include "tests/wizard/WizardRoad.h"
#include "BuildPaths.h"

namespace wizardtest {

namespace fs = std::filesystem;

using demo::kAnswers;
using demo::kProgram;
using demo::kUlf;
// Where the wizard's runs of the demo write their debug log and script trace.
inline const char* const kDebugLog = "C:\\WINDOWS\\Temp\\demoprint.log";
inline const char* const kScriptTrace = "C:\\WINDOWS\\Temp\\cgf.log";

// A temporary folder for a test's demo machines.
class DemoMachinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wizard-e2e-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        ::unsetenv("UNINSTALLER_MACHINE");
        plat::setModuleFileName("");
        getDebugLog().setFileName("");
        plat::Machine::use({});
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    fs::path machine(const std::string& name) const { return folder_ / name; }

    // Makes the machine current in this process and for the engine library, which keeps its
    // own copy of the machine layer and finds the machine through the environment.
    static void use(const fs::path& root) {
        ASSERT_TRUE(plat::Machine::use(root));
        ::setenv("UNINSTALLER_MACHINE", root.c_str(), 1);
    }

    fs::path folder_;
};

// The demo's uninstall tree as road::describe gives it after the start-up: every item
// checked; with `laserBusy` (a job waiting on "Demo Laser 4000 PS") that printer greyed.
inline std::vector<std::string> demoTree(bool laserBusy) {
    return {
        "Printers|2|on",
        "  Demo Laser (Office)|2|on",
        laserBusy ? "  Demo Laser 4000 PS|4|off" : "  Demo Laser 4000 PS|2|on",
        "Printer drivers|2|on",
        "  Demo Jet 200|2|on",
        "  Demo Legacy|2|on",
        "Printer Tools|2|on",
        "  Help files|2|on",
        "Bar-code fonts|2|on",
        "Status Monitor|2|on",
    };
}

// Gives the product on the machine in the folder another name: its language files' common
// name, which every text of the wizard shows. False when no such file was found or written.
inline bool setProductName(const fs::path& root, const std::string& name) {
    bool written = false;
    for (const auto& entry : fs::recursive_directory_iterator(root / "drive_c")) {
        if (!entry.is_regular_file() || demo::lower(entry.path().filename().string()) != "common.nls") continue;
        std::string text = demo::readHostFile(entry.path());
        const std::string key = "ProductName=";
        const std::size_t at = text.find(key);
        if (at == std::string::npos) continue;
        text.replace(at + key.size(), text.find_first_of("\r\n", at) - at - key.size(), name);
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
        written = true;
    }
    return written;
}

// The application in this process on the current machine, started as the installed program
// (without switches unless given); every message box is answered Yes and its text kept in
// `questions`, unless the boxes are to show on the screen.
class WizardRun {
public:
    WizardRun() = default;
    WizardRun(const WizardRun&) = delete;
    WizardRun& operator=(const WizardRun&) = delete;
    ~WizardRun() { close(); }

    // Starts the application and waits for the welcome page.
    void start(const std::vector<CStdString>& switches = {}, bool boxesOnScreen = false) {
        plat::setModuleFileName(kProgram);
        if (!boxesOnScreen) {
            MessageDialog::setPresenter([this](const MessageBoxRequest& request) {
                questions.push_back(request.text.utf8_string());
                return static_cast<int>(wxID_YES);
            });
        }
        toolkitApp_ = wxApp::GetInstance();
        app_ = new UninstallApp;
        wxApp::SetInstance(app_);
        std::vector<CStdString> arguments{kProgram};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        app_->setArguments(arguments);
        ASSERT_TRUE(app_->OnInit());
        ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Welcome"); }));
    }

    UninstallApp& app() { return *app_; }

    // Next from the welcome page: the selection page's tree, or null when it does not show.
    Tree* toSelection() {
        road::click("Next");
        if (!guitest::pumpUntil([] { return road::pageShown("Select"); })) return nullptr;
        return road::uninstallTree();
    }

    // Clicks Finish and waits for the windows to go, then ends the application.
    void finish() {
        road::click("Finish");
        EXPECT_TRUE(guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); }));
        close();
    }

    // Ends the application and undoes what it set up in this process; nothing when it was not
    // started or has ended.
    void close() {
        if (!app_) return;
        if (app_->mainFrame && !wxTopLevelWindows.IsEmpty()) {
            app_->mainFrame->Destroy();
            guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); });
        }
        app_->mainFrame = nullptr;
        app_->OnExit();
        ScriptControl::ResetForTests();
        WindowRegistry::ResetForTests();
        FocusHandler::DeleteAll();
        MessageDialog::setPresenter({});
        wxApp::SetInstance(toolkitApp_);
        delete app_;
        app_ = nullptr;
    }

    std::vector<std::string> questions;

private:
    wxAppConsole* toolkitApp_ = nullptr;
    UninstallApp* app_ = nullptr;
};

}  // namespace wizardtest
