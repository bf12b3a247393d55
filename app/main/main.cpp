// The uninstaller's entry: the machine first, then the application object. A silent or
// answers-file run shows no window, so it runs without the GUI toolkit (and without a
// display); the wizard starts the toolkit. The end operation runs also when the start ended
// the run, and the exit code is always 0.
#include <wx/app.h>

#include <cstdio>
#include <vector>

#include "gui/MessageDialog.h"
#include "app/UninstallApp.h"
#include "foundation/KeptFolders.h"
#include "gui/Toolkit.h"
#include "platform/Machine.h"

wxAppConsole* wxCreateApp() {
    wxApp::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "uninstaller");
    return new UninstallApp;
}

int main(int argc, char** argv) {
    const plat::Machine& machine = plat::Machine::require();
    // Before anything the run does can move them.
    KeptFolders::takeAtStart();
    UninstallApp* app = static_cast<UninstallApp*>(wxCreateApp());
    app->setMachineDescription(machine.root().string());
    // The arguments as the system gave them, before the toolkit reads them in its own way.
    app->setArguments(std::vector<CStdString>(argv, argv + argc));
    wxApp::SetInstance(app);
    MessageDialog::useMachineSettings();

    app->readCommandLine();
    if (!app->showsWindows()) {
        // One engine run (or a message in the debug log and on stderr), then the end.
        app->OnInit();
        app->OnExit();
        wxApp::SetInstance(nullptr);
        delete app;
        return 0;
    }

    if (!Toolkit::start(argc, argv)) {
        std::fprintf(stderr, "uninstaller: cannot start the GUI toolkit (no display?)\n");
        return 1;
    }
    if (wxTheApp->CallOnInit()) wxTheApp->OnRun();
    wxTheApp->OnExit();
    Toolkit::stop();
    return 0;
}
