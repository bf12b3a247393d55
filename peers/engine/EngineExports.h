#pragma once
// The engine library "engine.dll": what the uninstaller calls, by name, in this order:
// SetupGuiIpc, SetLanguageA, SetTestMode, DoUninstallA, GetRebootAlert; ValidateScriptA
// when the user picks an answers file. Truth values are ints: 0 false, anything else true.
//
// A caller looks the exports up by name and calls them through these pointer types.

extern "C" {

// Opens the writer's side of the GUI's message channel; without a listening GUI the run
// stays silent.
using SetupGuiIpcProc = void (*)();
// The interface language ("en", "de", ...) of the texts the engine sends.
using SetLanguageAProc = void (*)(const char* language);
using SetTestModeProc = void (*)(int mode);
// Removes what the answers file selects. `nameValues`: "name=value" lines, each ended by a
// line feed; `logFile`: the debug log to append to (empty: no log).
using DoUninstallAProc = int (*)(const char* answersFile, const char* nameValues, const char* logFile);
// Whether Windows must restart to finish the last run.
using GetRebootAlertProc = int (*)();
// Whether the file is an answers file this engine accepts.
using ValidateScriptAProc = int (*)(const char* answersFile);

}
