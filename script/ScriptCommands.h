#pragma once
// The host's own commands: one row per command name, in the order names are compared, with
// the argument counts it accepts and the debug-log line written for any other count.

#include <vector>

#include "foundation/CStdStr.h"

class PathObject;
class wxWindow;

enum class CommandResult {
    kContinue,  // go on with the next line
    kStop,      // drop the remaining lines; the run returns false
};

struct HostCommand {
    const char* name;
    int minArguments;
    int maxArguments;      // -1: any number
    const char* wrongCount;  // null: a wrong count does nothing silently
    // Null for commands whose work other parts of the program provide.
    CommandResult (*run)(wxWindow* parent, std::vector<CStdString>& arguments);
};

const std::vector<HostCommand>& hostCommands();
// The first row whose name equals the name ignoring case; null for none.
const HostCommand* findHostCommand(const CStdString& name);
// Splits "Name,value,..." at every ",": blanks around each "," are dropped, an empty piece
// between two commas is an empty argument, an empty or blank last piece is dropped.
void splitCommandLine(const CStdString& line, CStdString& name, std::vector<CStdString>& arguments);
// The pieces between every delimiter as they stand (one piece for a text without it).
std::vector<CStdString> splitPieces(const CStdString& text, char delimiter);

namespace ScriptControl {

// One command: traced, offered to the application's extension, else run as the host's own
// command (a wrong argument count or an unknown name is logged and the run goes on).
// 1: go on; 0: the extension asks to drop the remaining lines; -1: the command stops the
// run (Break).
int runCommand(wxWindow* parent, const PathObject& tracePath, const CStdString& name,
               std::vector<CStdString>& arguments);
// The same on behalf of the window whose section runs (else the application's top window),
// with the trace in the temporary folder.
int runCommand(const CStdString& name, std::vector<CStdString>& arguments);

}  // namespace ScriptControl
