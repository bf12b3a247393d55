#pragma once
// The machine's system tools that the program starts as processes (the command interpreter
// for the batch files it writes) are stand-ins of ours: the `machine` tool, installed into
// the machine under the tool's Windows name, acts as that tool when started by that name.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

// Puts the stand-in tools into a new machine's system folders ("cmd.exe" in the system
// folder on NT, "COMMAND.COM" in the Windows folder on 9x; "expand.exe", Expand.h, on NT;
// msiexec: StandInPrograms.h).
void installStandInTools(Machine& machine, const OsProfile& profile);

// Writes an executable launcher at a host path that runs the tool as the stand-in NAME with
// `args` before the arguments it is started with; false when the tool is not built or the
// file cannot be written.
bool writeStandInLauncher(const std::filesystem::path& target, const std::string& name,
                          const std::vector<std::string>& args);
// The host path of a Windows path on drive C: of a machine being created.
std::filesystem::path hostPathOnNewMachine(const Machine& machine, const std::string& winPath);

// Why a program started as the limited user could not run here, empty when it can: starting
// that user needs root, and the launchers run the `machine` tool, which must lie where that
// user may enter (a build tree below a folder closed to others cannot be run from).
std::string limitedUserCannotRunStandIns();

// When the running program was started as "--stand-in NAME args...", runs that tool with
// the arguments and returns true with its exit code.
bool runAsStandInTool(int argc, char** argv, int& exitCode);

}  // namespace plat
