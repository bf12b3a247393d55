#pragma once
// The engine library "engine.dll" beside the program, which does the removal, and one run of
// it: its exports called in a fixed order, on a worker thread while the wizard shows the
// progress, or directly on the calling thread when there is no window.
//
// The engine's progress reaches the window over the message channel (IpcGui). Everything a
// run does to windows happens on the GUI thread: the worker hands the end of the run over to
// it, and a caller that waits for the engine keeps dispatching events meanwhile, so the
// channel's records can still be shown.

#include <functional>
#include <memory>

#include <wx/thread.h>

#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"
#include "script/ScriptBlock.h"

class UninstallApp;
class wxDialog;
class wxWindow;

// The exports of the engine library, plain C functions. Truth values are ints (0 false).
extern "C" {
using EngineSetupGuiIpcFn = void (*)();
using EngineSetLanguageAFn = void (*)(const char* language);
using EngineSetTestModeFn = void (*)(int mode);
using EngineDoUninstallAFn = int (*)(const char* answersFile, const char* nameValueText, const char* logFile);
using EngineGetRebootAlertFn = int (*)();
using EngineValidateScriptAFn = int (*)(const char* answersFile);
}

// The loaded engine library. The constructor loads it by its full path, the destructor
// unloads it. Every export is looked up at each call; a missing one calls nothing.
class InstallEngine {
public:
    explicit InstallEngine(const CStdString& path);
    ~InstallEngine();
    InstallEngine(const InstallEngine&) = delete;
    InstallEngine& operator=(const InstallEngine&) = delete;

    bool loadTheDll(const CStdString& path);
    // Null when the library is not loaded (logged) or lacks the export (not logged).
    void* ourGetProcAddress(const char* exportName);
    bool isLoaded() const { return module_ != nullptr; }

    void SetupGuiIpc();
    void SetLanguageA(const CStdString& language);
    void SetTestMode(int mode);
    bool DoUninstallA(const CStdString& answersFile, const CStdString& nameValueText,
                      const CStdString& logFile);
    bool GetRebootAlert();
    bool ValidateScriptA(const CStdString& answersFile);

private:
    void* module_ = nullptr;
};

// One engine run: what the engine is given, and its answer whether Windows must restart.
class EngineCall {
public:
    EngineCall(const PathObject& enginePath, const PathObject& answersFile, const CStdString& language,
               const CStdString& nameValueText);

    // Loads the library, calls SetupGuiIpc, SetLanguageA, SetTestMode(1), DoUninstallA and
    // GetRebootAlert in that order and unloads it. The result is DoUninstallA's answer.
    bool Run();
    // GetRebootAlert's answer of the last Run (false when the library could not be loaded).
    bool rebootAlert() const { return rebootAlert_; }
    // How the last Run ended: removed or failed as DoUninstallA answered, or no engine when
    // the library could not be loaded or has no DoUninstallA (nothing was removed then).
    RemovalOutcome outcome() const { return outcome_; }

private:
    PathObject answersFile_;
    PathObject enginePath_;
    CStdString language_;
    CStdString nameValueText_;
    bool rebootAlert_ = false;
    RemovalOutcome outcome_ = RemovalOutcome::kNone;
};

// The worker of a run with a window. Joinable when the caller waits for it, else detached
// (it deletes itself). When the call returned it hands the end of the run to the GUI thread:
// the reboot answer and the run's outcome to the application, the end of the progress popup's
// modal loop, and the end of the caller's wait.
class EngineThread : public wxThread {
public:
    // Takes ownership of the call.
    EngineThread(EngineCall* call, const CStdString& progressBarName, bool wait);
    ~EngineThread() override;

    void OnExit() override {}

protected:
    ExitCode Entry() override;

private:
    std::unique_ptr<EngineCall> call_;
    CStdString progressBarName_;
};

// The body of UninstallApp::RunEngine: one run of the engine library for the application.
// With a window (window flag and at least one of the popup, first-bar and status names) the
// engine runs on an EngineThread while the channel's server shows its progress; the call
// waits for it ("wait", dispatching events meanwhile), shows the popup until the engine
// ended (a popup name and no wait), or returns at once. Without a window the engine runs on
// this thread. A run asked for while another one is going is refused with a log line. The
// application's removalOutcome says how the run ended once its end reached the GUI thread.
// GUI thread only.
void runEngine(UninstallApp& app, const CStdString& popupName, const CStdString& firstBarName,
               const CStdString& statusName, const CStdString& secondBarName, bool wait, bool window);

// True from the start of a run until its end reached the GUI thread.
bool isEngineRunning();

// Waits until a run that goes on in the background has ended, dispatching events meanwhile
// so that its records and its end reach the GUI thread; returns at once when none runs. The
// program ends only after it: the removal cannot be stopped halfway. GUI thread only.
void waitForEngineRun();

// Makes the progress popup of a run that shows one: a modal dialog under the parent for the
// popup name, or null. The window framework provides it; until then runs have no popup.
using EnginePopupMaker = std::function<wxDialog*(wxWindow* parent, const CStdString& popupName)>;
void setEnginePopupMaker(EnginePopupMaker maker);
