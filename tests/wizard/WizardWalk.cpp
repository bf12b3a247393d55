// Walks the wizard's main road on a machine as a person would, without a person: the
// uninstaller's application object starts in this process (as the program does without
// switches), and synthetic clicks and keys take it from the welcome page to the selection
// page, uncheck one printer, remove the rest, wait for the progress page to finish and click
// Finish. Every question is answered Yes and printed, and so is every status text of the
// progress page as it shows. Each page is saved as a PNG file in the output folder and its
// path printed.
//
// Usage: wizard_walk MACHINE_DIR PROGRAM OUT_DIR [SWITCH...]
//   PROGRAM   the uninstaller's Windows path on the machine
//   SWITCH    the program's own switches, such as /L:he
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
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

// How long the walk waits for a page: the removal's, on a loaded machine, takes seconds, and
// the clip on its page keeps events coming, so a bound in pump rounds alone would end early.
constexpr auto kPageWait = std::chrono::seconds(120);

bool waitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kPageWait;
    while (!guitest::pumpUntil(done, 25)) {
        if (std::chrono::steady_clock::now() > end) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: wizard_walk MACHINE_DIR PROGRAM OUT_DIR [SWITCH...]\n");
        return 2;
    }
    // Each line as it happens, also into a pipe: a person watching must see the walk go on.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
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
    auto shoot = [&](const char* page, const std::string& file) {
        const std::string path = out + "/" + file;
        if (!guitest::saveWindowPng(app->mainFrame, path))
            fail("cannot save a screenshot");
        else
            std::printf("%s: %s\n", page, path.c_str());
    };

    if (!wxTheApp->CallOnInit() || !app->mainFrame) {
        fail("the wizard did not open");
    } else if (!waitFor([] { return road::pageShown("Welcome"); })) {
        fail("the welcome page did not show");
    } else {
        // The page's list of printer models fills in the background: shown once it has.
        waitFor([] {
            auto* models = dynamic_cast<ListBox*>(WindowRegistry::GetWindowByName("ModelList"));
            return !models || (!models->IsFilling() && models->GetItemCount() > 0);
        });
        shoot("Welcome page", "1-welcome.png");
        road::click("Next");
        Tree* tree = road::uninstallTree();
        if (!waitFor([] { return road::pageShown("Select"); }) || !tree) {
            fail("Next did not show the selection page with its tree");
        } else {
            shoot("Select page", "2-select.png");
            if (!road::toggle(*tree, kKeptPrinter)) fail("no printer to uncheck");
            guitest::pumpEvents(5);
            shoot(("Select page, " + std::string(kKeptPrinter) + " unchecked").c_str(), "3-unchecked.png");
            // The progress page as each of the engine's status texts shows, the last one kept.
            // The engine waits while a text is shown, and the page's clip never lets the window
            // settle: one look at the screen for each text, once it is drawn.
            wxImage progress;
            bool looking = false, lookAgain = false;
            road::StatusWatch watch([&](const std::string& text) {
                std::printf("progress: %s\n", text.c_str());
                if (looking) {
                    lookAgain = true;
                    return;
                }
                looking = true;
                do {
                    lookAgain = false;
                    app->mainFrame->Update();  // the buttons turned off are drawn so
                    guitest::pumpEvents(3);
                    progress = guitest::grabScreen(app->mainFrame->GetScreenRect());
                } while (lookAgain);
                looking = false;
            });
            road::click("Remove");
            const bool done = waitFor([] { return road::pageShown("Done"); });
            if (progress.IsOk()) {
                const std::string path = out + "/4-progress.png";
                if (progress.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG))
                    std::printf("Progress page: %s\n", path.c_str());
                else
                    fail("cannot save a screenshot");
            }
            if (!done) {
                fail("the removal did not end on the finish page");
            } else {
                shoot("Done page", "5-done.png");
                road::click("Finish");
                if (!waitFor([] { return wxTopLevelWindows.IsEmpty(); })) fail("Finish did not close the wizard");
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
