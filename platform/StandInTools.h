#pragma once
// The machine's system tools that the program starts as processes (the command interpreter
// for the batch files it writes) are stand-ins of ours: the `machine` tool, installed into
// the machine under the tool's Windows name, acts as that tool when started by that name.

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

// Puts the stand-in tools into a new machine's system folders ("cmd.exe" in the system
// folder on NT, "COMMAND.COM" in the Windows folder on 9x; "expand.exe", Expand.h, on NT).
void installStandInTools(Machine& machine, const OsProfile& profile);

// When the running program was started as "--stand-in NAME args...", runs that tool with
// the arguments and returns true with its exit code.
bool runAsStandInTool(int argc, char** argv, int& exitCode);

}  // namespace plat
