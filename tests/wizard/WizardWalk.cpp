// Walks the wizard's first pages on a machine as a person would, without a person: the
// uninstaller's application object starts in this process (as the program does without
// switches), and synthetic clicks take it from the welcome page to the selection page and
// back. Each page is saved as a PNG file in the output folder and its path printed. Nothing is
// removed: the walk stops before the removal and closes the wizard without running its exit.
//
// Usage: wizard_walk MACHINE_DIR PROGRAM OUT_DIR [SWITCH...]
//   PROGRAM   the uninstaller's Windows path on the machine
//   SWITCH    the program's own switches, such as /L:he
#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include "app/UninstallApp.h"
#include "gui/LeafControls.h"
#include "gui/MessageDialog.h"
#include "gui/Toolkit.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Machine.h"
#include "platform/SystemFolders.h"

namespace {

bool pageShown(const char* name) {
    wxWindow* page = WindowRegistry::GetWindowByName(name);
    return page && page->IsShownOnScreen();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: wizard_walk MACHINE_DIR PROGRAM OUT_DIR [SWITCH...]\n");
        return 2;
    }
    if (!plat::Machine::use(argv[1])) {
        std::fprintf(stderr, "wizard_walk: no machine in %s\n", argv[1]);
        return 1;
    }
    const std::string program = argv[2];
    const std::string out = argv[3];
    plat::setModuleFileName(program);

    auto* app = new UninstallApp;
    std::vector<CStdStr<char>> arguments{program};
    for (int i = 4; i < argc; ++i) arguments.emplace_back(argv[i]);
    app->setArguments(arguments);
    wxApp::SetInstance(app);
    MessageDialog::useMachineSettings();
    app->readCommandLine();
    int toolkitArgc = 1;
    if (!Toolkit::start(toolkitArgc, argv)) {
        std::fprintf(stderr, "wizard_walk: cannot start the GUI toolkit (no display?)\n");
        return 1;
    }

    int status = 0;
    auto fail = [&status](const char* what) {
        std::fprintf(stderr, "wizard_walk: %s\n", what);
        status = 1;
    };
    auto shoot = [&](const char* page, const std::string& file) {
        const std::string path = out + "/" + file;
        if (guitest::saveWindowPng(app->mainFrame, path)) std::printf("%s: %s\n", page, path.c_str());
        else fail("cannot save a screenshot");
    };
    auto click = [](const char* button) { clickButton(WindowRegistry::GetWindowByName(button)); };

    if (!wxTheApp->CallOnInit() || !app->mainFrame) {
        fail("the wizard did not open");
    } else if (!guitest::pumpUntil([] { return pageShown("Welcome"); })) {
        fail("the welcome page did not show");
    } else {
        shoot("Welcome page", "1-welcome.png");
        click("Next");
        if (guitest::pumpUntil([] { return pageShown("Select"); })) shoot("Select page", "2-select.png");
        else fail("Next did not show the selection page");
        click("Back");
        if (guitest::pumpUntil([] { return pageShown("Welcome"); })) shoot("Welcome page after Back", "3-back.png");
        else fail("Back did not return to the welcome page");
    }
    if (app->mainFrame) {
        app->mainFrame->Destroy();
        guitest::pumpEvents(10);
    }
    wxTheApp->OnExit();
    Toolkit::stop();
    return status;
}
