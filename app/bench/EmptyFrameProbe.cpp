// The yardstick of the wizard's start: the least a toolkit program does to show a window,
// an empty frame of the wizard's size. Prints "ready" once it is shown and idle, then ends.
#include <wx/app.h>
#include <wx/frame.h>

#include "app/bench/ReadyWhenIdle.h"

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 1;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Empty", wxDefaultPosition, wxSize(500, 360));
    frame->Show();
    const bool ready = startbench::reportWhenIdle([frame] { return frame->IsShownOnScreen(); });
    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return ready ? 0 : 1;
}
