/*
 * Runs queued command lines one after another and holds the table of the host's own commands.
 * ScriptControl::RunScript takes the pending lines, splits each into a name and arguments and
 * passes it to runCommand, which traces it, offers it to the extension and only then looks it up
 * in the table. A handler's kStop becomes -1 there and false from RunScript; runRunSection turns
 * that false into kStop again, so a Break ends the enclosing runs too. runDepth, shared by all
 * runs, limits how deeply sections may nest.
 */
#include "script/ScriptCommands.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/RebootReplace.h"
#include "foundation/Resolver.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "foundation/TextFile.h"
#include "gui/GuiApplication.h"
#include "gui/MessageDialog.h"
#include "gui/WindowRegistry.h"
#include "script/ProgramCommands.h"
#include "script/ScriptControl.h"
#include "script/ScriptNames.h"
#include "script/TreeCommands.h"
#include "script/WindowCommands.h"

namespace {

using Arguments = std::vector<CStdString>;

// Sections that run sections (RunSection, or a shown window running its own) stop here, so a
// section that reaches itself ends instead of the program.
constexpr int kMaxRunDepth = 32;
int runDepth = 0;

// Fixed length, so the trace does not show how long the hidden text is.
constexpr const char* kHiddenValue = "********";

CommandResult runBreak(wxWindow*, Arguments&) { return CommandResult::kStop; }

CommandResult runExitApp(wxWindow*, Arguments& a) {
    const bool confirm = a[0].EqualsNoCase(kOptionPrompt);
    // Assigned, not only raised: "ExitApp,prompt" clears a restart an action asked for.
    setRebootRequired(a.size() == 2 && a[1].EqualsNoCase(kOptionReboot));
    // The restart flag is already set when ExitApp runs. Without an application the command only
    // sets the flag.
    if (GuiApplication* application = ScriptControl::application()) application->ExitApp(confirm);
    return CommandResult::kContinue;
}

// The kind replaces the style instead of adding to it: kKindError passes wxICON_EXCLAMATION
// without wxOK, and an unknown kind keeps wxOK. The dialog is modal, so the next line waits until
// it closes, and its answer is not used.
CommandResult runShowMessage(wxWindow*, Arguments& a) {
    long style = wxOK;
    if (a[2].EqualsNoCase(kKindCancel)) style = wxCANCEL;
    if (a[2].EqualsNoCase(kKindError)) style = wxICON_EXCLAMATION;
    CStdString message;
    ScriptControl::resolveScriptString(a[0], message);
    MessageDialog box(nullptr, message.ToWxString(), resolveText(a[1]).ToWxString(), style);
    box.ShowModal();
    return CommandResult::kContinue;
}

// The caller's RunScript holds its own lines in a local vector, so this inner run does not disturb
// its place in them.
CommandResult runRunSection(wxWindow* parent, Arguments& a) {
    ScriptControl::parseSection(a[0]);
    return ScriptControl::RunScript(parent) ? CommandResult::kContinue : CommandResult::kStop;
}

// The control a "#name" or "#name:n.suffix" string reads, when it is a password box.
bool namesPasswordControl(const CStdString& text) {
    if (text.empty() || text[0] != '#') return false;
    const std::size_t colon = text.rfind(':');
    // In "#pwd:1.x" the last colon is at 4, so three characters from index 1 give "pwd"; without a
    // colon the rest of the text is the name.
    const CStdString name = text.substr(1, colon == CStdString::npos ? CStdString::npos : colon - 1);
    const auto* box = dynamic_cast<const wxTextCtrl*>(WindowRegistry::GetWindowByName(name));
    return box && box->HasFlag(wxTE_PASSWORD);
}

// "[date time] Name(a,b)" with the resolved arguments, appended to the trace when a tester
// created it. What a password box holds, or is given, never reaches the file.
void trace(const PathObject& path, const CStdString& name, const Arguments& arguments) {
    // Checked for each command, so tracing begins as soon as the file appears; it is not created
    // here.
    if (!FileOp::FileExists(path)) return;
    TextFile file;
    if (!file.Open(path.getFullPath(), TextFile::kAppend, TextFile::kDetect)) return;
    // For SetValue on a password box, the first argument names the box and everything after it is
    // masked, as in SetValue(pwd,********).
    const bool setsPassword = name.EqualsNoCase("SetValue") && !arguments.empty() &&
                              dynamic_cast<const wxTextCtrl*>(WindowRegistry::GetWindowByName(arguments[0])) &&
                              WindowRegistry::GetWindowByName(arguments[0])->HasFlag(wxTE_PASSWORD);
    CStdString line = "[" + formatCurrentTime("%m/%d/%Y %H:%M:%S") + "] " + name + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) line += ',';
        if (namesPasswordControl(arguments[i]) || (setsPassword && i > 0)) {
            line += kHiddenValue;
            continue;
        }
        CStdString text;
        // Resolves into a local text, so the command still receives its arguments as written.
        ScriptControl::resolveScriptString(arguments[i], text);
        line += text;
    }
    line += ")\n";
    file.WriteString(line);
    file.Close();
}

}  // namespace

const std::vector<HostCommand>& hostCommands() {
    // Built on the first call and kept until the program ends, which lets findHostCommand return
    // pointers into it. The counts are also the bounds check for handlers such as runShowMessage,
    // which reads a[2] without testing the size because its row demands exactly 3.
    static const std::vector<HostCommand> table = {
        {"Break", 0, -1, nullptr, runBreak},
        {"ExitApp", 1, 2, nullptr, runExitApp},
        {"ShowMessage", 3, 3, "ScriptControl::RunScript:ShowMessage: Invalid parameters.", runShowMessage},
        {"SetValue", 1, -1, "ScriptControl::RunScript:SetValue: Invalid parameters.", runSetValue},
        {"SetStyle", 2, 2, "ScriptControl::RunScript:SetStyle: Invalid parameters passed", runSetStyle},
        {"SetCaption", 2, 2, "ScriptControl::RunScript:SetCaption: Invalid parameters passed", runSetCaption},
        {"SetMaxSize", 2, 2, nullptr, runSetMaxSize},
        {"SetBoxParameters", 3, 3, nullptr, runSetBoxParameters},
        {"RefreshGrid", 1, -1, nullptr, runRefreshGrid},
        {"ClearControl", 1, 1, "ScriptControl::RunScript:ClearControl: Invalid parameters.", runClearControl},
        {"RemoveData", 2, 2, "ScriptControl::RunScript:RemoveData: Invalid parameters.", runRemoveData},
        {"UpdateListValue", 4, 4, "ScriptControl::RunScript:UpdateListValue: Invalid parameters.", runUpdateListValue},
        {"AddValue", 2, 4, "ScriptControl::RunScript:AddValue: Invalid parameters.", runAddValue},
        {"EnableWindow", 2, 2, "ScriptControl::RunScript:EnableWindow: Invalid parameters.", runEnableWindow},
        {"HideMainFrame", 0, -1, nullptr, runHideMainFrame},
        {"ShowMainFrame", 0, -1, nullptr, runShowMainFrame},
        {"ShowWindow", 2, 2, "ScriptControl::RunScript:ShowWindow: Invalid parameters.", runShowWindow},
        {"PopupWindow", 1, 1, "ScriptControl::RunScript:PopupWindow: Invalid parameters.", runPopupWindow},
        {"ChangeWindow", 2, 3, "ScriptControl::RunScript:ChangeWindow: Invalid parameters.", runChangeWindow},
        {"ShowMenu", 1, -1, nullptr, runShowMenu},
        {"GoBack", 0, -1, nullptr, runGoBack},
        {"SetFocus", 1, 1, "ScriptControl::RunScript:SetFocus: Invalid parameters.", runSetFocus},
        {"AddTreeItem", 4, 10, nullptr, runAddTreeItem},
        {"ChangeTreeWindow", 1, 1, nullptr, runChangeTreeWindow},
        {"SaveTree", 1, 1, nullptr, runSaveTree},
        {"SetTreeItemText", 2, 3, nullptr, runSetTreeItemText},
        {"DeleteTreeItem", 2, 2, nullptr, runDeleteTreeItem},
        {"EnableTreeItem", 3, 4, nullptr, runEnableTreeItem},
        {"ExpandTreeItem", 3, 3, nullptr, runExpandTreeItem},
        {"CheckTreeItem", 3, 3, nullptr, runCheckTreeItem},
        {"CheckEntireTree", 3, 3, nullptr, runCheckEntireTree},
        {"SelectTreeItem", 1, 2, nullptr, runSelectTreeItem},
        {"RunSection", 1, 1, nullptr, runRunSection},
        {"MoveWindow", 3, 3, nullptr, runMoveWindow},
        {"MoveWindowEx", 3, 3, nullptr, runMoveWindowEx},
        {"ResizeWindow", 3, 3, nullptr, runResizeWindow},
        {"SetDefaultPrinter", 1, 1, nullptr, runSetDefaultPrinter},
        {"PrintTestPage", 1, 2, nullptr, runPrintTestPage},
        {"OpenHelpFile", 3, 3, nullptr, runOpenHelpFile},
        {"RunProgram", 1, 5, nullptr, runRunProgram},
        {"RunProgramAsUser", 1, 5, nullptr, runRunProgramAsUser},
        {"RunShell", 1, 1, nullptr, runRunShell},
        {"ToggleTreeItems", 3, 3, nullptr, runToggleTreeItems},
        {"ReparentTreeItem", 4, 6, nullptr, runReparentTreeItem},
        {"HideTreeItem", 2, 3, nullptr, runHideTreeItem},
        {"SetTreeItemDep", 3, 3, nullptr, runSetTreeItemDep},
        {"DeleteDir", 1, 1, nullptr, runDeleteDir},
        {"SetTreeItemAttrib", 3, 3, nullptr, runSetTreeItemAttrib},
    };
    return table;
}

const HostCommand* findHostCommand(const CStdString& name) {
    // By reference, since the address returned must be that of the row in the table, not of a
    // copy.
    for (const HostCommand& command : hostCommands())
        if (name.EqualsNoCase(command.name)) return &command;
    return nullptr;
}

void splitCommandLine(const CStdString& line, CStdString& name, Arguments& arguments) {
    StringTokenizer tokens(line, ',', 0);
    tokens.getAllTokens(arguments);
    // For "AddValue,list,red" the name is AddValue and the arguments are list and red. The name
    // has to be copied before erase shifts the arguments down. A line without tokens gives an
    // empty name.
    name = arguments.empty() ? CStdString() : arguments.front();
    if (!arguments.empty()) arguments.erase(arguments.begin());
}

// Gives at least one piece and keeps empty ones, also at the end: "a,,b," split at "," gives "a",
// "", "b" and "".
std::vector<CStdString> splitPieces(const CStdString& text, char delimiter) {
    std::vector<CStdString> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(delimiter, start)) != CStdString::npos; start = at + 1)
        pieces.emplace_back(text.substr(start, at - start));
    pieces.emplace_back(text.substr(start));
    return pieces;
}

namespace ScriptControl {

int runCommand(wxWindow* parent, const PathObject& tracePath, const CStdString& name, Arguments& arguments) {
    // Traced first, so commands the extension takes, unknown names and wrong counts show up in the
    // trace as well.
    trace(tracePath, name, arguments);
    if (ScriptExtension* extension = ScriptControl::extension()) {
        const int answer = extension->RunScript(name, arguments);
        // 0 and 1 are final; another answer leaves the command to the host's table.
        if (answer == 0 || answer == 1) return answer;
    }
    const HostCommand* command = findHostCommand(name);
    if (!command) {
        getDebugLog() << "ScriptControl::RunScript: Action name is invalid: " << name << std::endl;
        return 1;
    }
    const int given = static_cast<int>(arguments.size());
    if (given < command->minArguments || (command->maxArguments >= 0 && given > command->maxArguments)) {
        if (command->wrongCount) getDebugLog() << command->wrongCount << std::endl;
        return 1;
    }
    // A row without a handler counts as done and the run goes on.
    if (command->run && command->run(parent, arguments) == CommandResult::kStop) return -1;
    return 1;
}

int runCommand(const CStdString& name, Arguments& arguments) {
    // A section of the newer language runs as soon as it is queued, before its window hands
    // itself over: the host knows the window, else the pages and dialogs belong to the frame.
    wxWindow* parent = sectionWindow();
    if (!parent && wxTheApp) parent = wxTheApp->GetTopWindow();
    return runCommand(parent, tracePath(), name, arguments);
}

bool RunScript(wxWindow* parent) {
    if (scriptVersion() > 0) return true;
    EventScope event;
    std::vector<CStdString> lines;
    // Taken before the depth test, so a run that is too deep can report how many lines it drops.
    // It returns true, which lets the caller go on.
    takePendingCommands(lines);
    if (runDepth >= kMaxRunDepth) {
        getDebugLog() << "ScriptControl::RunScript: Sections nested too deeply; " << lines.size()
                      << " command lines not run." << std::endl;
        return true;
    }
    // Declared after the test, so a refused run does not lower a count it never raised; the
    // destructor restores the count on every return below. With the limit at 32, a run started
    // inside 32 others is refused.
    struct DepthGuard {
        DepthGuard() { ++runDepth; }
        ~DepthGuard() { --runDepth; }
    } depth;

    // The temporary folder is asked for once an event; the trace itself may appear at any line.
    const PathObject& traceFile = tracePath();
    CStdString name;
    Arguments arguments;
    for (const CStdString& line : lines) {
        // A spent event runs no more lines; the run itself went as far as it could.
        if (!chargeWork(kCommandWork + workForText(line.size()))) return true;
        splitCommandLine(line, name, arguments);
        const int result = runCommand(parent, traceFile, name, arguments);
        // 0 ends only this run: true lets an enclosing RunSection go on. A negative result returns
        // false, which stops the enclosing run as well.
        if (result == 0) return true;
        if (result < 0) return false;
    }
    return true;
}

}  // namespace ScriptControl
