#include "app/EngineBridge.h"

#include <atomic>
#include <utility>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/toplevel.h>

#include "app/IpcGui.h"
#include "app/UninstallApp.h"
#include "foundation/DebugLog.h"
#include "foundation/SystemPath.h"
#include "gui/Toolkit.h"
#include "gui/WindowRegistry.h"
#include "platform/Errors.h"
#include "platform/Process.h"

namespace {

// The engine runs of the process. The running flag is also cleared from a worker when the
// application went away; the rest belongs to the GUI thread.
struct EngineRunState {
    std::atomic<bool> running{false};
    // Set when the end of the current run reached the GUI thread.
    bool ended = false;
    // The loop of a caller waiting for the current run.
    wxGUIEventLoop* waitLoop = nullptr;
    EnginePopupMaker popupMaker;
};

EngineRunState& runState() {
    static EngineRunState state;
    return state;
}

// Keeps the GUI thread's events going until the end of the current run reached it: the
// windows go on painting and the channel's records go on being shown while the engine works.
void dispatchUntilRunEnded() {
    EngineRunState& state = runState();
    if (state.ended) return;
    wxGUIEventLoop loop;
    state.waitLoop = &loop;
    loop.Run();
    state.waitLoop = nullptr;
}

// A removal cannot be stopped halfway: while it runs the main window offers no close box
// (a window manager that follows the hint greys or hides it; a close that still comes is
// ignored by the window).
void offerClose(bool offered) {
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
        top->EnableCloseButton(offered);
}

// The end of one run with a window, carried from the engine thread to the GUI thread.
// Dropped unhandled (the application ended first), it still lets later runs start.
class RunEnd {
public:
    RunEnd(const CStdString& progressBarName, bool rebootAlert, RemovalOutcome outcome)
        : progressBarName_(progressBarName), rebootAlert_(rebootAlert), outcome_(outcome) {}
    ~RunEnd() {
        if (!finished_) runState().running = false;
    }
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;

    // GUI thread.
    void finish() {
        wxGetApp().engineRebootAlert = rebootAlert_;
        wxGetApp().removalOutcome = outcome_;
        endProgressPopup();
        EngineRunState& state = runState();
        state.ended = true;
        state.running = false;
        offerClose(true);
        finished_ = true;
        // Only set while its caller is inside the loop: nothing else runs this before.
        if (state.waitLoop) state.waitLoop->ScheduleExit(0);
    }

private:
    // The popup that holds the first progress bar (in a panel of its own) is closed.
    void endProgressPopup() const {
        if (progressBarName_.empty()) return;
        auto* bar = dynamic_cast<wxGauge*>(WindowRegistry::GetWindowByName(progressBarName_));
        if (!bar || !bar->GetParent()) return;
        auto* popup = dynamic_cast<wxDialog*>(bar->GetParent()->GetParent());
        if (!popup || !popup->IsModal()) return;
        popup->EndModal(wxID_OK);
        if (wxWindow* parent = popup->GetParent()) parent->Refresh(true);
    }

    CStdString progressBarName_;
    bool rebootAlert_;
    RemovalOutcome outcome_;
    bool finished_ = false;
};

}  // namespace

// ---- InstallEngine ----

InstallEngine::InstallEngine(const CStdString& path) { loadTheDll(path); }

InstallEngine::~InstallEngine() {
    if (module_) plat::freeLibrary(module_);
}

bool InstallEngine::loadTheDll(const CStdString& path) {
    if (module_) plat::freeLibrary(module_);
    module_ = plat::loadLibrary(path);
    if (!module_) {
        getDebugLog() << "InstallEngine::loadTheDll: could not load " << path << " (error code: " << plat::lastError()
                      << ")" << std::endl;
        return false;
    }
    return true;
}

void* InstallEngine::ourGetProcAddress(const char* exportName) {
    if (!module_) {
        getDebugLog() << "InstallEngine::ourGetProcAddress: DLL has not been loaded." << std::endl;
        return nullptr;
    }
    return plat::getProcAddress(module_, exportName);
}

namespace {

template <typename Fn>
Fn exportOf(InstallEngine& engine, const char* name) {
    return reinterpret_cast<Fn>(engine.ourGetProcAddress(name));
}

}  // namespace

void InstallEngine::SetupGuiIpc() {
    if (auto fn = exportOf<EngineSetupGuiIpcFn>(*this, "SetupGuiIpc")) fn();
}

void InstallEngine::SetLanguageA(const CStdString& language) {
    if (auto fn = exportOf<EngineSetLanguageAFn>(*this, "SetLanguageA")) fn(language.c_str());
}

void InstallEngine::SetTestMode(int mode) {
    if (auto fn = exportOf<EngineSetTestModeFn>(*this, "SetTestMode")) fn(mode);
}

bool InstallEngine::DoUninstallA(const CStdString& answersFile, const CStdString& nameValueText,
                                 const CStdString& logFile) {
    auto fn = exportOf<EngineDoUninstallAFn>(*this, "DoUninstallA");
    return fn && fn(answersFile.c_str(), nameValueText.c_str(), logFile.c_str()) != 0;
}

bool InstallEngine::GetRebootAlert() {
    auto fn = exportOf<EngineGetRebootAlertFn>(*this, "GetRebootAlert");
    return fn && fn() != 0;
}

bool InstallEngine::ValidateScriptA(const CStdString& answersFile) {
    auto fn = exportOf<EngineValidateScriptAFn>(*this, "ValidateScriptA");
    return fn && fn(answersFile.c_str()) != 0;
}

// ---- EngineCall ----

EngineCall::EngineCall(const PathObject& enginePath, const PathObject& answersFile, const CStdString& language,
                       const CStdString& nameValueText)
    : answersFile_(answersFile), enginePath_(enginePath), language_(language), nameValueText_(nameValueText) {}

bool EngineCall::Run() {
    bool result = false;
    {
        InstallEngine engine(enginePath_.getFullPath());
        engine.SetupGuiIpc();
        engine.SetLanguageA(language_);
        engine.SetTestMode(1);
        // Without the library or its removal nothing is removed; the calls still go as above.
        const bool removes = engine.isLoaded() && engine.ourGetProcAddress("DoUninstallA");
        result = engine.DoUninstallA(answersFile_.getFullPath(), nameValueText_, getDebugLog().getFileName());
        rebootAlert_ = engine.GetRebootAlert();
        outcome_ = !removes ? RemovalOutcome::kNoEngine : result ? RemovalOutcome::kRemoved : RemovalOutcome::kFailed;
    }
    return result;
}

// ---- EngineThread ----

EngineThread::EngineThread(EngineCall* call, const CStdString& progressBarName, bool wait)
    : wxThread(wait ? wxTHREAD_JOINABLE : wxTHREAD_DETACHED), call_(call), progressBarName_(progressBarName) {}

EngineThread::~EngineThread() = default;

wxThread::ExitCode EngineThread::Entry() {
    call_->Run();
    auto end = std::make_shared<RunEnd>(progressBarName_, call_->rebootAlert(), call_->outcome());
    call_.reset();
    // Windows and the application belong to the GUI thread: the end of the run is its work.
    if (wxAppConsole* app = wxTheApp) app->CallAfter([end] { end->finish(); });
    end.reset();
    wxWakeUpIdle();
    return 0;
}

// ---- the run ----

bool isEngineRunning() { return runState().running.load(); }

void waitForEngineRun() {
    if (!isEngineRunning() || !Toolkit::isRunning() || !wxIsMainThread()) return;
    dispatchUntilRunEnded();
}

void setEnginePopupMaker(EnginePopupMaker maker) { runState().popupMaker = std::move(maker); }

void runEngine(UninstallApp& app, const CStdString& popupName, const CStdString& firstBarName,
               const CStdString& statusName, const CStdString& secondBarName, bool wait, bool window) {
    EngineRunState& state = runState();
    // The engine and the channel serve one run at a time.
    if (state.running.exchange(true)) {
        getDebugLog() << "UninstallApp::RunEngine: the engine is still running; this run is refused." << std::endl;
        return;
    }
    // Without the toolkit no window can show the run, and no event loop may wait for it.
    const bool withWindow = window && Toolkit::isRunning() &&
                            !(popupName.empty() && firstBarName.empty() && statusName.empty());
    PathObject enginePath = SystemPath(SystemPath::kProgramFolder);
    enginePath.setFileName("engine.dll");
    // A named answers file (given, or chosen in the wizard) is the engine's as it is on disk;
    // the one this program writes shows the selection as it is now, or there is no run.
    // Until the run's end says otherwise, it has not ended.
    app.removalOutcome = RemovalOutcome::kNone;
    if ((app.answersFile.GetFileName().empty() || app.answersFileGenerated) &&
        !app.writeDefaultAnswersFile("UninstallApp::RunEngine")) {
        app.removalOutcome = RemovalOutcome::kNotWritten;
        state.running = false;
        return;
    }

    // Loaded for the whole call, so a run that goes on in the background keeps the same library.
    InstallEngine engine(enginePath.getFullPath());
    auto call = std::make_unique<EngineCall>(enginePath, PathObject(app.answersFile.GetFileName()), app.language,
                                             app.nameValueText);
    getDebugLog() << "Calling engine with script : " << app.answersFile.GetFileName() << std::endl;
    getDebugLog() << "Output log file: " << getDebugLog().getFileName() << std::endl;

    if (!withWindow) {
        call->Run();
        app.engineRebootAlert = call->rebootAlert();
        app.removalOutcome = call->outcome();
        state.running = false;
        return;
    }

    // One server per process: the previous run's server would keep the channel with its
    // own control names.
    app.ipcGui.reset();
    app.ipcGui = std::make_unique<IpcGui>(firstBarName, statusName, secondBarName);
    app.ipcGui->open(IpcHandler::SERVER);

    wxDialog* popup = nullptr;
    if (!popupName.empty() && !wait && state.popupMaker) popup = state.popupMaker(app.GetTopWindow(), popupName);

    state.ended = false;
    auto* thread = new EngineThread(call.release(), firstBarName, wait);
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        getDebugLog() << "UninstallApp::RunEngine: could not start the engine thread." << std::endl;
        app.removalOutcome = RemovalOutcome::kNoEngine;
        delete thread;
        delete popup;
        state.running = false;
        return;
    }
    offerClose(false);
    if (wait) {
        dispatchUntilRunEnded();
        thread->Wait();
        delete thread;
    } else if (popup) {
        if (!state.ended) popup->ShowModal();
        delete popup;
    }
}
