#pragma once
// The machine's command interpreter ("command.com", "cmd.exe"): runs the batch files the
// uninstaller writes. It knows labels and goto, "if [not] exist", del, rmdir/rd, cd/chdir and a
// drive ("D:"), setlocal/endlocal (no delayed expansion: "!" is always itself), echo, rem, exit
// and %-expansion (%% for "%", %0..%9, %NAME% from the machine's environment). Paths are
// Windows paths of the machine, relative ones taken from its current folder; a batch's change
// of folder ends with it. A /C command line runs its commands chained by "&", "&&" and "||".
//
// On a machine of the 9x family it is command.com: no setlocal/endlocal and no chaining, no
// switches but DEL's /P (another prints "Invalid switch - /X" and the command does nothing), an
// unknown command prints "Bad command or file name" and the batch goes on; its DELTREE (a
// program of its own there) deletes files and folder trees whatever their attributes.
//
// A loop that cannot end here (a batch waiting for a file that stays in use) stops after
// a fixed number of executed lines with exit code 1.

#include <string>
#include <vector>

namespace plat {

// Runs a batch file with its arguments; the exit code. `output` gets what echo and error
// messages print.
int runBatchFile(const std::string& winPath, const std::vector<std::string>& args, std::string* output = nullptr);

// The interpreter's own arguments: "/C" followed by a command line, either a batch file
// (quoted or not, with its arguments) or one command. The exit code.
int runCommandInterpreter(const std::vector<std::string>& args, std::string* output = nullptr);

// True when a program path names the machine's command interpreter (its file name is
// command.com or cmd.exe, with or without the extension).
bool isCommandInterpreter(const std::string& program);

// True when the program is a batch file by the name Windows runs (".bat" or ".cmd" once "."
// and "..", trailing dots and blanks are gone): Windows starts it through the interpreter.
bool isBatchProgram(const std::string& program);

}  // namespace plat
