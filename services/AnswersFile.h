#pragma once
// The answers file the uninstaller writes and the engine library reads: its section and key
// names, and the marks of a choice. Both sides take them from here so they cannot drift apart.

namespace AnswersFile {

// "Uninstall" lists the chosen top-level components and, as entries, "Printers" and
// "Drivers", which stand for the sections of those names. A component's children are chosen
// in the section named by its dotted path.
inline constexpr const char* kUninstallSection = "Uninstall";
inline constexpr const char* kPrintersSection = "Printers";
inline constexpr const char* kDriversSection = "Drivers";
inline constexpr const char* kVersionSection = "Version";
inline constexpr const char* kScriptVersionKey = "ScriptVersion";
// "Options": "KeepSettings" = "1" keeps the settings the product's components list (what the
// wizard's "Keep my settings" box asks); missing or anything else removes them with the rest.
inline constexpr const char* kOptionsSection = "Options";
inline constexpr const char* kKeepSettingsKey = "KeepSettings";
inline constexpr const char* kKeepSettings = "1";

// The marks, as a check box tree writes them: not chosen, partly chosen, chosen; and chosen
// while jobs are waiting in the printer's queue (it stays).
inline constexpr const char* kNotChosen = "0";
inline constexpr const char* kPartlyChosen = "1";
inline constexpr const char* kChosen = "2";
inline constexpr const char* kChosenJobsWaiting = "3";

}  // namespace AnswersFile
