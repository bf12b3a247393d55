// The uninstaller's entry: the machine first, then the toolkit with the application object.
// The end operation runs also when the start ended the run, and the exit code is always 0.
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <vector>

#include "gui/MessageDialog.h"
#include "app/UninstallApp.h"
#include "platform/Machine.h"

wxAppConsole* wxCreateApp() {
    wxApp::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "uninstaller");
    return new UninstallApp;
}

int main(int argc, char** argv) {
    plat::Machine::require();
    UninstallApp* app = static_cast<UninstallApp*>(wxCreateApp());
    // The arguments as the system gave them, before the toolkit reads them in its own way.
    app->setArguments(std::vector<CStdStr<char>>(argv, argv + argc));
    wxApp::SetInstance(app);
    MessageDialog::useMachineSettings();
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "uninstaller: cannot start the GUI toolkit (no display?)\n");
        return 1;
    }
    if (wxTheApp->CallOnInit()) wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
