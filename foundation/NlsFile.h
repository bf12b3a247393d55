#pragma once
// The language table: the interface language chosen from the language files of one folder
// ("<code>.nls", then "Common.nls" and "OEM.nls" merged over it), its texts looked up by
// text key ("Section.Name"; no section: "Global"), and switching the language at run time.
// Process-wide state; read from the GUI thread and the message channel's listener, changed
// only at start-up and by a switch.

#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/CStdStringList.h"

namespace NlsFile {

// Chooses the language for the wanted one (the user's locale when empty; "LangConv.ini"
// may map it; a leading number is a LANGID) among the files found, and loads them. Always true.
bool InitializeFromFiles(const CStdString& folder, const CStdString& wanted);
// With a language: clears the table and makes it the current language first. Then merges
// the file into the table; false when it could not be read.
bool LoadFile(const CStdString& path, const CStdString& language);
// True when the language changed; an empty language returns to the one used before the
// first switch.
bool SwitchLanguage(const CStdString& language);

CStdString GetLanguage();
// Four hexadecimal digits of the Windows language ("0009", "0404").
CStdString GetLanguageCode();
CStdStringList GetLanguageList();
// The resolved text for a key; empty when the section or the value does not exist.
CStdString GetString(const CStdString& key);
// The same for a key already cut into its section and name (the name may hold dots).
CStdString GetString(const CStdString& section, const CStdString& name);

}  // namespace NlsFile

// A component's name as the user reads it: its text in section "Components" of the language
// table, or the name itself when the language has none, so that nothing shows a bare text key.
// The text goes into the buffer (a caller naming many components copies no name twice).
const CStdString& componentLabel(const CStdString& name, CStdString& text);

// False for a text of two or more characters that begins and ends with "#" (a font name
// that counts as not set), else true.
bool isNotHashEnclosed(const CStdString& text);

// A language text whose "%s", "%d" and "%u" take the values in order, by literal
// substitution (the text comes from a file, so it never becomes a format); "%%" is one "%".
// A placeholder without a value left stays as written.
CStdString fillPlaceholders(const CStdString& text, const std::vector<CStdString>& values);
