// Records of the message channel as the engine library writes them: 520 bytes (type, text,
// value) placed raw in the shared block, so the text need not end and the type need not be
// known. The uninstaller's server takes each one through its listener to two progress bars
// and a status control on the GUI thread. Needs a display (scripts/test gives one).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/init.h>
#include <wx/thread.h>
#include <wx/textctrl.h>

#include "app/IpcGui.h"
#include "app/UninstallApp.h"
#include "foundation/IpcHandler.h"
#include "gui/MessageDialog.h"
#include "gui/WindowRegistry.h"
#include "platform/NamedObjects.h"
#include "platform/fuzz/FuzzMachine.h"

namespace {

std::atomic<int> g_boxes{0};

struct Channel {
    IpcGui server{"Bar1", "Status", "Bar2"};
    plat::SharedMemory block;
    plat::NamedEvent exec;
    plat::NamedEvent done;
};

Channel* g_channel = nullptr;

void addControl(wxWindow* control, const char* name) {
    WindowRegistry::SetWindow(WindowRegistry::Register(name), control);
}

// Runs the GUI thread's pending work until the condition holds; a record that is never
// done is a hang.
template <typename Condition>
void pumpUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "ChannelRecords: a record was not done within 20 s\n");
            std::abort();
        }
        wxTheApp->ProcessPendingEvents();
    }
}

void finishOneThread() {
    struct Idle : wxThread {
        Idle() : wxThread(wxTHREAD_JOINABLE) {}
        ExitCode Entry() override { return 0; }
    } idle;
    if (idle.Run() == wxTHREAD_NO_ERROR) idle.Wait();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    plat::fuzzMachine();
    wxApp::SetInstance(new UninstallApp());
    if (!wxEntryStart(*argc, *argv)) {
        std::fprintf(stderr, "ChannelRecords: cannot start the GUI toolkit (no display?)\n");
        std::exit(1);
    }
    MessageDialog::setPresenter([](const MessageBoxRequest&) {
        ++g_boxes;
        return static_cast<int>(wxID_OK);
    });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(frame);
    addControl(new wxGauge(frame, wxID_ANY, 100), "Bar1");
    addControl(new wxGauge(frame, wxID_ANY, 100), "Bar2");
    addControl(new wxTextCtrl(frame, wxID_ANY), "Status");
    g_channel = new Channel;
    if (!g_channel->server.open(IpcHandler::SERVER) || !g_channel->block.open("ApplicationSpecificSharedMem") ||
        !g_channel->exec.create("ApplicationSpecificExec") || !g_channel->done.create("ApplicationSpecificDone")) {
        std::fprintf(stderr, "ChannelRecords: cannot open the channel\n");
        std::exit(1);
    }
    // The process ends right after the listener stops: a message box's detached thread may
    // still be finishing, and the toolkit's teardown under it crashes now and then. The
    // machine's temporary folder stays behind.
    // A finishing thread also clears its slot in the toolkit's per-thread data, whose key is
    // made when the first thread finishes and deleted at exit. Made here, before the handler
    // below, it is deleted only after that handler (which never returns), so no message box
    // thread finishing at exit finds it gone.
    finishOneThread();
    std::atexit([] {
        g_channel->server.close();
        std::fflush(nullptr);
        std::_Exit(0);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IpcRecord raw{};
    if (size > 0) std::memcpy(&raw, data, size < sizeof raw ? size : sizeof raw);  // an empty input has no data
    std::memcpy(g_channel->block.data(), &raw, sizeof raw);
    const int boxesBefore = g_boxes;
    g_channel->exec.set();
    pumpUntil([] { return g_channel->done.wait(0) == plat::WaitResult::Signaled; });
    // A message box is shown from a thread of its own: wait until it was answered.
    if (raw.type == IPC_MESSAGE_BOX) pumpUntil([&] { return g_boxes > boxesBefore; });
    wxGetApp().programsToStart.clear();
    return 0;
}
