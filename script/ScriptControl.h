#pragma once
// The script host: loads the script file, knows which language it is written in and runs its
// sections when windows and controls ask. In the block language a section's command lines go
// to the pending list, which RunScript then executes, offering each line to the
// application's extension first; in the newer language the driver runs a section itself.
//
// One state for the whole process, used on the GUI thread only.

#include <memory>
#include <vector>

#include "foundation/CStdStr.h"
#include "script/ScriptExtension.h"

class CGFFile;
class CGFFileSection;
class GuiApplication;
class PageScript;
class ScriptBlock;
class wxWindow;

namespace ScriptControl {

// Loads "<config>\<name>" (a name with a folder part is the whole path; an empty name is
// "main.cgf"), the config folder lying beside the program's folder, and reads the language.
// Also makes the host the page windows' script. False when the file is missing or unread.
bool Initialize(GuiApplication* application, ScriptExtension* extension, const CStdStr<char>& fileName,
                ScriptDriver* driver, VariableMap& variables);
void initializeDriver(VariableMap& variables);

// The extension's block for the section, else a plain block with no references.
std::unique_ptr<ScriptBlock> createBlock(const CGFFileSection* section);
// The extension's resolution; false, with an empty output, without an extension.
bool resolveScriptString(const CStdStr<char>& input, CStdStr<char>& output);

// Queues the section: its taken command lines (block language) or hands its lines to the
// driver. False when there is no such section, the block does not parse, and always in the
// newer language.
bool parseSection(const CStdStr<char>& name);
bool runControlEvent(const CStdStr<char>& window, const CStdStr<char>& control, const CStdStr<char>& event);
bool runWindowInit(const CStdStr<char>& window);
bool runWindowLoad(const CStdStr<char>& window);
bool runEnableControls(const CStdStr<char>& window);
// The window's ".Close" section, else "Main.Close".
bool runWindowClose(const CStdStr<char>& window);

void takePendingCommands(std::vector<CStdStr<char>>& out);
// Executes the pending command lines on behalf of the parent. False only when a Break ran.
bool RunScript(wxWindow* parent);

int scriptVersion();
CGFFile& sectionStore();
std::vector<CStdStr<char>>& pendingCommands();
GuiApplication* application();
ScriptExtension* extension();
// In the newer language, the registered window whose section runs (its ".Init" or ".Load",
// a control's event, its close), else none.
wxWindow* sectionWindow();
// The host as the page windows see it.
PageScript& pageScript();

// Back to the state before Initialize (tests only).
void ResetForTests();

}  // namespace ScriptControl
