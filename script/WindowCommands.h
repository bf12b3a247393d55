#pragma once
// The host commands that change windows and controls: their values, styles, captions and
// list contents, visibility, focus, position and size, pop-up windows and menus, and the
// exchange of pages in the wizard's panes with the history of the pages left for "back".

#include <vector>

#include "foundation/CStdStr.h"
#include "script/ScriptCommands.h"

class wxWindow;

namespace ScriptControl {

// Shows the window of that name (made from the template "ROOT" when none is registered) in
// the place of another window, or in a splitter's pane ("<splitter>.left", ".top", ".right",
// ".bottom"); with capture, a replaced pane's window goes into the history.
void changeWindow(wxWindow* parent, const CStdString& name, const CStdString& location, bool capture);

}  // namespace ScriptControl

CommandResult runSetValue(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runSetStyle(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runSetCaption(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runSetMaxSize(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runSetBoxParameters(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runRefreshGrid(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runClearControl(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runRemoveData(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runUpdateListValue(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runAddValue(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runShowMenu(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runSetFocus(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runMoveWindow(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runMoveWindowEx(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runResizeWindow(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runEnableWindow(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runShowWindow(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runHideMainFrame(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runShowMainFrame(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runPopupWindow(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runChangeWindow(wxWindow* parent, std::vector<CStdString>& arguments);
CommandResult runGoBack(wxWindow* parent, std::vector<CStdString>& arguments);
