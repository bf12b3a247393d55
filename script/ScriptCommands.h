#pragma once
// The host's own commands: one row per command name, in the order names are compared, with
// the argument counts it accepts and the debug-log line written for any other count.

#include <vector>

#include "foundation/CStdStr.h"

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
    CommandResult (*run)(wxWindow* parent, std::vector<CStdStr<char>>& arguments);
};

const std::vector<HostCommand>& hostCommands();
// The first row whose name equals the name ignoring case; null for none.
const HostCommand* findHostCommand(const CStdStr<char>& name);
// Splits "Name,value,..." at every ",": blanks around each "," are dropped, an empty piece
// between two commas is an empty argument, an empty or blank last piece is dropped.
void splitCommandLine(const CStdStr<char>& line, CStdStr<char>& name, std::vector<CStdStr<char>>& arguments);
