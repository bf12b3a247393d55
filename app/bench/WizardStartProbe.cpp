// The wizard's start as the program makes it without switches (the machine, the application
// object, the toolkit, the templates, the main frame and its first page), run in the current
// folder's machine. Prints "ready" once the first page is shown and the program idle, then
// ends without running the program's exit.
//
// Usage (in the machine's folder): wizard_start_probe PROGRAM   (the uninstaller's Windows path)
#include <wx/app.h>
#include <wx/frame.h>

#include <cstdio>
#include <filesystem>

#include "app/UninstallApp.h"
#include "app/bench/ReadyWhenIdle.h"
#include "gui/MessageDialog.h"
#include "gui/Toolkit.h"
#include "gui/WindowRegistry.h"
#include "platform/Machine.h"
#include "platform/SystemFolders.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wizard_start_probe PROGRAM\n");
        return 2;
    }
    // The program finds its machine from the drive it lies on; the probe lies elsewhere.
    if (!plat::Machine::use(std::filesystem::current_path())) return 1;
    plat::setModuleFileName(argv[1]);
    auto* app = new UninstallApp;
    app->setArguments({CStdString(argv[1])});
    wxApp::SetInstance(app);
    MessageDialog::useMachineSettings();
    app->readCommandLine();
    int toolkitArgc = 1;
    if (!Toolkit::start(toolkitArgc, argv) || !wxTheApp->CallOnInit() || !app->mainFrame) return 1;
    const bool ready = startbench::reportWhenIdle([] {
        wxWindow* page = WindowRegistry::GetWindowByName("Welcome");
        return page && page->IsShownOnScreen();
    });
    app->mainFrame->Destroy();
    wxTheApp->OnExit();
    Toolkit::stop();
    return ready ? 0 : 1;
}
