// The wizard's main road end to end, on a fresh demo machine with the real engine library:
// the application started without switches shows the wizard, the selection tree lists what
// the uninstall log and the spooler say (a printer with a waiting job greyed), one printer is
// unchecked, Remove runs the engine with its progress on the progress page, the finish page
// appears, and the machine is left as a silent run leaves the same machine, but for the
// unchecked printer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "app/UninstallApp.h"
#include "foundation/DebugLog.h"
#include "gui/FocusHandler.h"
#include "gui/MessageDialog.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Process.h"
#include "platform/SystemFolders.h"
#include "script/ScriptControl.h"
#include "tests/DemoMachineState.h"
#include "tests/wizard/WizardRoad.h"

namespace {

namespace fs = std::filesystem;

const char* const kProgram = "C:\\Program Files\\Demo Printer Suite\\Uninstall\\uninstaller.exe";
const char* const kAnswers = "C:\\WINDOWS\\Temp\\uninstall.isf";
const char* const kDebugLog = "C:\\WINDOWS\\Temp\\demoprint.log";
const char* const kUlf = "C:\\WINDOWS\\system32\\QenFiles.ulf";
const char* const kBusyPrinter = "Demo Laser 4000 PS";
const char* const kKeptPrinter = "Demo Laser (Office)";

class WizardRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wizard-road-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        for (const fs::path& machine : {wizard(), silent()}) {
            ASSERT_TRUE(demo::install(machine, false));
            use(machine);
            // A job waits in one printer's queue on both machines.
            ASSERT_NE(plat::seedJob(kBusyPrinter, "report.txt", plat::kJobStatusSpooling), 0u);
        }
    }
    void TearDown() override {
        ::unsetenv("UNINSTALLER_MACHINE");
        plat::setModuleFileName("");
        getDebugLog().setFileName("");
        plat::Machine::use({});
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    fs::path wizard() const { return folder_ / "wizard"; }
    fs::path silent() const { return folder_ / "silent"; }
    static void use(const fs::path& root) {
        ASSERT_TRUE(plat::Machine::use(root));
        // The engine library keeps its own copy of the machine layer: it finds the machine so.
        ::setenv("UNINSTALLER_MACHINE", root.c_str(), 1);
    }

    fs::path folder_;
};

TEST_F(WizardRoadTest, UncheckingOnePrinterKeepsItAndRemovesTheRestAsTheSilentRunDoes) {
    // The silent run first, as the program runs from a shell.
    use(silent());
    plat::Process process;
    ASSERT_TRUE(plat::createProcess("\"" + std::string(kProgram) + "\" /S:", {}, process));
    std::uint32_t exitCode = 1;
    ASSERT_TRUE(plat::waitProcess(process, 60000, exitCode));
    EXPECT_EQ(exitCode, 0u);
    const demo::MachineState silentState = demo::machineState({kAnswers, kDebugLog, kUlf});
    const demo::LogContent silentLog = demo::logContent(kUlf);

    use(wizard());
    plat::setModuleFileName(kProgram);
    std::vector<std::string> questions;
    MessageDialog::setPresenter([&](const MessageBoxRequest& request) {
        questions.push_back(request.text.utf8_string());
        return static_cast<int>(wxID_YES);
    });
    wxAppConsole* toolkitApp = wxApp::GetInstance();
    auto* app = new UninstallApp;
    wxApp::SetInstance(app);
    app->setArguments({kProgram});
    ASSERT_TRUE(app->OnInit());
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Welcome"); }));

    road::click("Next");
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Select"); }));
    Tree* tree = road::uninstallTree();
    ASSERT_NE(tree, nullptr);
    // Everything the start-up collected, checked; the busy printer unavailable.
    EXPECT_EQ(road::describe(*tree), (std::vector<std::string>{
                                         "Printers|2|on",
                                         "  Demo Laser (Office)|2|on",
                                         "  Demo Laser 4000 PS|4|off",
                                         "Printer drivers|2|on",
                                         "  Demo Jet 200|2|on",
                                         "  Demo Legacy|2|on",
                                         "Printer Tools|2|on",
                                         "  Help files|2|on",
                                         "Bar-code fonts|2|on",
                                         "Status Monitor|2|on",
                                     }));
    guitest::saveScreenshot(app->mainFrame, "road-select");

    ASSERT_TRUE(road::toggle(*tree, kKeptPrinter));
    guitest::pumpEvents(5);
    // The other printer cannot be chosen: nothing of the printers is.
    EXPECT_EQ(road::describe(*tree)[0], "Printers|1|on");
    EXPECT_EQ(road::describe(*tree)[1], "  Demo Laser (Office)|1|on");
    EXPECT_TRUE(WindowRegistry::GetWindowByName("Remove")->IsEnabled());

    // The status texts as the progress page shows them while the engine works.
    std::vector<std::string> statuses;
    // Meanwhile nothing can be clicked away.
    bool buttonsOff = true;
    road::StatusWatch watch([&](const std::string& text) {
        statuses.push_back(text);
        for (const char* button : {"Back", "Remove", "Cancel"})
            buttonsOff = buttonsOff && !WindowRegistry::GetWindowByName(button)->IsEnabled();
    });
    road::click("Remove");
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }));
    ASSERT_FALSE(statuses.empty());
    EXPECT_TRUE(buttonsOff);
    EXPECT_EQ(statuses.front(), "Removing printer driver Demo Jet 200...") << statuses.size();
    auto* bar = dynamic_cast<wxGauge*>(WindowRegistry::GetWindowByName("ProgressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->GetRange(), 1);
    EXPECT_EQ(bar->GetValue(), bar->GetRange());
    EXPECT_TRUE(WindowRegistry::GetWindowByName("Finish")->IsShown());
    EXPECT_EQ(questions, (std::vector<std::string>{"Remove the checked items now?"}));
    guitest::saveScreenshot(app->mainFrame, "road-done");

    // The answers file as the tree wrote it over what the start-up collected.
    EXPECT_EQ(demo::readHostFile(wizard() / "drive_c/WINDOWS/Temp/uninstall.isf"),
              "[Uninstall]\r\nPrinters=0\r\nDrivers=2\r\nPrinter Tools=2\r\nShared Fonts=2\r\nStatus Monitor=2\r\n\r\n"
              "[Printers]\r\nDemo Laser (Office)=0\r\nDemo Laser 4000 PS=0\r\n\r\n"
              "[Drivers]\r\nDemo Jet 200=2\r\nDemo Legacy=2\r\n\r\n"
              "[Printer Tools]\r\nHelp Files=2\r\n\r\n"
              "[Version]\r\nScriptVersion=10.5.0\r\n\r\n");

    road::click("Finish");
    EXPECT_TRUE(guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); }));
    app->mainFrame = nullptr;
    app->OnExit();
    ScriptControl::ResetForTests();
    WindowRegistry::ResetForTests();
    FocusHandler::DeleteAll();
    MessageDialog::setPresenter({});
    wxApp::SetInstance(toolkitApp);
    delete app;

    // The same machine as the silent run's, but for the printer kept (which uses the
    // driver and the port that the busy printer keeps anyway).
    demo::MachineState wizardState = demo::machineState({kAnswers, kDebugLog, kUlf, "C:\\WINDOWS\\Temp\\cgf.log"});
    const std::string kept = std::string(kKeptPrinter) + "|Demo Laser 4000 PS|IP_192.168.1.50|DEMOLASER";
    ASSERT_EQ(std::count(wizardState.printers.begin(), wizardState.printers.end(), kept), 1);
    wizardState.printers.erase(std::find(wizardState.printers.begin(), wizardState.printers.end(), kept));
    EXPECT_EQ(wizardState.files, silentState.files);
    EXPECT_EQ(wizardState.registry, silentState.registry);
    EXPECT_EQ(wizardState.printers, silentState.printers);
    EXPECT_EQ(wizardState.drivers, silentState.drivers);
    EXPECT_EQ(wizardState.ports, silentState.ports);
    EXPECT_EQ(wizardState.services, silentState.services);
    EXPECT_EQ(demo::logContent(kUlf), silentLog);
}

}  // namespace
