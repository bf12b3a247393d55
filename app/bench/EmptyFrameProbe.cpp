// The yardstick of the wizard's start: the least a toolkit program does to show a window,
// an empty frame of the wizard's size. Prints "ready" once it is shown and idle, then ends;
// with --stay it goes on running, as a program would, until it is ended from outside.
#include <cstring>

#include <wx/app.h>
#include <wx/frame.h>

#include "app/bench/ReadyWhenIdle.h"

int main(int argc, char** argv) {
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    int toolkitArgc = 1;  // the switch is ours, not the toolkit's
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit()) return 1;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Empty", wxDefaultPosition, wxSize(500, 360));
    frame->Show();
    const bool ready = startbench::reportWhenIdle([frame] { return frame->IsShownOnScreen(); });
    if (ready && stay) wxTheApp->OnRun();
    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return ready ? 0 : 1;
}
