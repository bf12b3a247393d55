#pragma once
// The uninstaller's application object. Its start decides how the run goes: with the
// wizard, directly from a given answers file (/I:), or silently (/S:). It holds what lives
// as long as the process: the answers file, the uninstall log, the script variables, the
// single-instance mutex, the programs to start at the end and the main frame. Every other
// part reaches it through wxGetApp().

#include <memory>
#include <vector>

#include "app/BaseApp.h"
#include "app/InstallGuiApp.h"
#include "app/UninstallScript.h"
#include "foundation/CStdStr.h"
#include "foundation/CStdStringList.h"
#include "foundation/IniFile.h"
#include "foundation/Mutex.h"
#include "script/CGFControl.h"
#include "script/ScriptBlock.h"
#include "services/UninstallLog.h"

class IpcGui;
class wxFrame;

// The version the banner and the answers file carry.
constexpr const char* kProgramVersion = "10.5.0";
constexpr const char* kInstanceMutexName = "{6491AB68-185E-4d39-A63D-E7133CA81AB2-InstallGui}";

class UninstallApp : public BaseApp {
public:
    UninstallApp();
    ~UninstallApp() override;

    bool OnInit() override;
    int OnExit() override;
    bool ExitApp(bool confirm) override;
    bool ConfirmExit() override;
    // While the engine removes: from the start of a run until its end reached the GUI thread.
    bool isBusy() override;

    // The program's arguments, program name first, as the system handed them over (bytes in
    // the ANSI code page). Set before the toolkit starts; without them the toolkit's are used.
    void setArguments(std::vector<CStdString> arguments) { arguments_ = std::move(arguments); }
    // Where the program's machine is, for a person told that nothing was found to remove.
    void setMachineDescription(const CStdString& description) { machineDescription_ = description; }

    // Reads the program's arguments (ParseCommandLine) the first time it is called; OnInit's
    // first step. The program calls it before OnInit to learn whether the run can show a window.
    void readCommandLine();
    // False for a run with an answers file (given, or written by a silent run): it ends after
    // one engine run, and anything it would show goes to the debug log and stderr instead.
    bool showsWindows() const { return !silentMode && answersFile.GetFileName().empty(); }

    // Start-up steps, in the order OnInit takes them.
    bool ParseCommandLine(const std::vector<CStdString>& arguments);
    void collectUninstallInfo();
    void collectPrintersAndDrivers();
    // Walks the component entries (emptied on return) into the answers file.
    void collectComponents(CStdStringList& entries, bool topLevel);
    static void splitEntry(const CStdString& text, CStdString& first, CStdString& second);
    bool buildTemplates();
    // False when the templates hold no main frame (template "ROOT", item "MAIN").
    bool createMainFrame();

    // One run of the engine library. Without a window it runs on the calling thread and
    // returns when the engine ended; with one it shows the progress of the run.
    void RunEngine(const CStdString& popupName, const CStdString& firstBarName,
                   const CStdString& statusName, const CStdString& secondBarName, bool wait, bool window);

    // Names the answers file "uninstall.isf" in the temporary folder, adds the version and
    // writes it. A write that fails is said, as the caller's, in the debug log and to the user
    // (a message box; without a window, the debug log and stderr): then nothing may run on the
    // file, which is not this run's.
    bool writeDefaultAnswersFile(const char* caller);
    // Takes the file the user chose as the answers file: read into the model and handed to
    // the engine as it stands on disk.
    void useAnswersFile(const CStdString& path);

    // True while the answers file is the one this program wrote: it is written anew before
    // every engine run, so the engine never gets an earlier selection.
    bool answersFileGenerated = false;

    IniFile answersFile;
    bool engineRebootAlert = false;
    // How the last removal the script started ended (the condition CheckUninstallResult).
    RemovalOutcome removalOutcome = RemovalOutcome::kNone;
    // The message channel's server of the last engine run with a window.
    std::unique_ptr<IpcGui> ipcGui;
    std::vector<CStdString> programsToStart;
    std::unique_ptr<VariableMap> variableMap;
    // Runs the script's sections when the script is written in the newer language.
    CGFControl cgfControl;
    // The uninstaller's own commands and blocks for the script host.
    UninstallScript uninstallScript{*this};
    UninstallLog uninstallLog;
    Mutex instanceMutex;
    CStdString language;
    CStdString baseName = "uninstall";
    // One "name=value" line, ended by a line feed, per name=value argument.
    CStdString nameValueText;
    bool silentMode = false;
    bool guiAllowed = true;
    bool exitRequested = false;
    wxFrame* mainFrame = nullptr;
    bool allowMultipleInstances = false;

private:
    bool obtainInstanceMutex();
    std::vector<CStdString> commandLineArguments() const;

    std::vector<CStdString> arguments_;
    CStdString machineDescription_ = "(none)";
    bool commandLineRead_ = false;
    bool mutexObtained_ = false;
};

wxDECLARE_APP(UninstallApp);
