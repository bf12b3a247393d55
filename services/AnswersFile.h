#pragma once
// The answers file the uninstaller writes and the engine library reads: its section and key
// names, the marks of a choice, and how a printer's or driver's name stands in it. Both sides
// take them from here so they cannot drift apart.

#include "foundation/CStdStr.h"

class IniFile;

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

// The spooler takes any name for a printer or driver; an INI name cannot begin with a comment
// mark, a "[" or a blank, nor hold a "=". So an entry of "Printers" or "Drivers" is the name
// itself where the INI format reads it back as it is (IniFile::HoldsName), else the name between
// double quotes with "%", "=" and control characters written as "%" and two hexadecimal digits
// ("[Lab] Colour Laser" becomes "\"[Lab] Colour Laser\"", "Lab=Colour" becomes
// "\"Lab%3DColour\""). A name that begins and ends with a double quote itself is written the
// second way too, so every name reads back as itself.
CStdString encodeName(const CStdString& name);
// The printer or driver an entry stands for: a quoted entry decoded (a "%" not followed by two
// hexadecimal digits stays as it is), any other entry as it is, as a person writes one.
CStdString decodeName(const CStdString& entry);
// Reads an answers file into the model (IniFile::Read, merging), the entries of "Printers" and
// "Drivers" as the names they stand for (decodeName): the model holds names, the file entries.
bool read(IniFile& answers, const CStdString& path);
// Writes the answers (IniFile::Write) with the entries of "Printers" and "Drivers" as
// encodeName gives them; the model keeps the names themselves. In the model's encoding where
// every name stands as it is in it, else as ANSI (a UTF-16 file cuts a name at a NUL and turns
// a byte its code page lacks into "?"). False when the file could not be written (the old one
// stays as it was).
bool write(IniFile& answers, const CStdString& path);

}  // namespace AnswersFile
