// Walks the wizard's main road on a machine as a person would, without a person: the
// uninstaller's application object starts in this process (as the program does without
// switches), and synthetic clicks and keys take it from the welcome page to the selection
// page, uncheck one printer, remove the rest, wait for the progress page to finish and click
// Finish. Every question is answered Yes and printed. Each page is saved as a PNG file in
// the output folder and its path printed.
//
// Usage: wizard_walk MACHINE_DIR PROGRAM OUT_DIR [SWITCH...]
//   PROGRAM   the uninstaller's Windows path on the machine
//   SWITCH    the program's own switches, such as /L:he
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/toplevel.h>

#include "app/UninstallApp.h"
#include "gui/ListBox.h"
#include "gui/MessageDialog.h"
#include "gui/Toolkit.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Machine.h"
#include "platform/SystemFolders.h"
#include "tests/wizard/WizardRoad.h"

namespace {

// The printer the walk keeps.
const char* const kKeptPrinter = "Demo Laser (Office)";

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
    // The engine library keeps its own copy of the machine layer: it finds the machine so.
    ::setenv("UNINSTALLER_MACHINE", argv[1], 1);
    const std::string program = argv[2];
    const std::string out = argv[3];
    plat::setModuleFileName(program);

    auto* app = new UninstallApp;
    std::vector<CStdString> arguments{program};
    for (int i = 4; i < argc; ++i) arguments.emplace_back(argv[i]);
    app->setArguments(arguments);
    wxApp::SetInstance(app);
    MessageDialog::setPresenter([](const MessageBoxRequest& request) {
        std::printf("question: %s: %s -> Yes\n", request.caption.utf8_string().c_str(),
                    request.text.utf8_string().c_str());
        return static_cast<int>((request.flags & wxYES_NO) ? wxID_YES : wxID_OK);
    });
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
    std::vector<std::string> saved;
    auto shoot = [&](const char* page, const std::string& file, bool quiet = false) {
        const std::string path = out + "/" + file;
        if (!guitest::saveWindowPng(app->mainFrame, path)) fail("cannot save a screenshot");
        else if (!quiet) std::printf("%s: %s\n", page, path.c_str());
    };

    if (!wxTheApp->CallOnInit() || !app->mainFrame) {
        fail("the wizard did not open");
    } else if (!guitest::pumpUntil([] { return road::pageShown("Welcome"); })) {
        fail("the welcome page did not show");
    } else {
        // The page's list of printer models fills in the background: shown once it has.
        guitest::pumpUntil([] {
            auto* models = dynamic_cast<ListBox*>(WindowRegistry::GetWindowByName("ModelList"));
            return !models || (!models->IsFilling() && models->GetItemCount() > 0);
        });
        shoot("Welcome page", "1-welcome.png");
        road::click("Next");
        Tree* tree = road::uninstallTree();
        if (!guitest::pumpUntil([] { return road::pageShown("Select"); }) || !tree) {
            fail("Next did not show the selection page with its tree");
        } else {
            shoot("Select page", "2-select.png");
            if (!road::toggle(*tree, kKeptPrinter)) fail("no printer to uncheck");
            guitest::pumpEvents(5);
            shoot(("Select page, " + std::string(kKeptPrinter) + " unchecked").c_str(), "3-unchecked.png");
            // The progress page as the engine's status texts arrive; the last one is kept.
            bool progressShot = false;
            road::StatusWatch watch([&](const std::string&) {
                app->mainFrame->Update();  // the buttons turned off are drawn so
                shoot("", "4-progress.png", true);
                progressShot = true;
            });
            road::click("Remove");
            if (progressShot) std::printf("Progress page: %s/4-progress.png\n", out.c_str());
            if (!guitest::pumpUntil([] { return road::pageShown("Done"); })) {
                fail("the removal did not end on the finish page");
            } else {
                shoot("Done page", "5-done.png");
                road::click("Finish");
                if (!guitest::pumpUntil([] { return wxTopLevelWindows.IsEmpty(); })) fail("Finish did not close the wizard");
                app->mainFrame = nullptr;
            }
        }
    }
    if (app->mainFrame) {
        app->mainFrame->Destroy();
        guitest::pumpEvents(10);
    }
    wxTheApp->OnExit();
    Toolkit::stop();
    return status;
}
