#pragma once
// The host commands that show, hide, enable and exchange windows, with the history of the
// pages left for "back".

#include <vector>

#include "foundation/CStdStr.h"
#include "script/ScriptCommands.h"

class wxWindow;

namespace ScriptControl {

// Shows the window of that name (made from the template "ROOT" when none is registered) in
// the place of another window, or in a splitter's pane ("<splitter>.left", ".top", ".right",
// ".bottom"); with capture, a replaced pane's window goes into the history.
void changeWindow(wxWindow* parent, const CStdStr<char>& name, const CStdStr<char>& location, bool capture);

}  // namespace ScriptControl

CommandResult runEnableWindow(wxWindow* parent, std::vector<CStdStr<char>>& arguments);
CommandResult runShowWindow(wxWindow* parent, std::vector<CStdStr<char>>& arguments);
CommandResult runHideMainFrame(wxWindow* parent, std::vector<CStdStr<char>>& arguments);
CommandResult runShowMainFrame(wxWindow* parent, std::vector<CStdStr<char>>& arguments);
CommandResult runPopupWindow(wxWindow* parent, std::vector<CStdStr<char>>& arguments);
CommandResult runChangeWindow(wxWindow* parent, std::vector<CStdStr<char>>& arguments);
CommandResult runGoBack(wxWindow* parent, std::vector<CStdStr<char>>& arguments);
