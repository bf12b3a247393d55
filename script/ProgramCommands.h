#pragma once
// The host commands that reach outside the wizard: start programs (as the user or as a
// limited user, waiting or not, or through the shell), open a help file, remove a folder,
// make a printer the Windows default and print test pages.

#include <vector>

#include "foundation/CStdStr.h"
#include "script/ScriptCommands.h"

class wxWindow;

CommandResult runSetDefaultPrinter(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runPrintTestPage(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runOpenHelpFile(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runRunShell(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runDeleteDir(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runRunProgram(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runRunProgramAsUser(wxWindow* parent, std::vector<CStdString>& arguments);
