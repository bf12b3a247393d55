#pragma once
// Programs and libraries of the machine. A Windows command line is split into arguments by
// the Windows quoting rules and its program path mapped into the machine; the program must
// be a host executable (the machine's system tools are stand-in programs of ours). No shell
// is ever involved. A child inherits the machine (UNINSTALLER_MACHINE) and its Windows
// current folder.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Splits a command line as Windows programs do (quotes, backslashes before quotes).
std::vector<std::string> splitCommandLine(const std::string& commandLine);
// Joins arguments into a command line that splitCommandLine gives back unchanged.
std::string joinCommandLine(const std::vector<std::string>& args);

// Finds a program named by a Windows path: as given (relative to the current folder), then
// in the system and Windows folders when it has no folder part, each with ".exe" added when
// it has no extension. False with last error 2 when there is none.
bool findProgram(const std::string& program, std::string& winPath);

struct ProcessOptions {
    std::string currentDirectory;  // Windows folder; empty: the caller's
    bool limitedUser = false;      // run as an unprivileged user; fails rather than run with full rights
    bool detached = false;         // not waited for; survives this process
};

struct Process {
    pid_t pid = 0;
    int exitCodeFd = -1;  // where a program of the machine reports its whole exit code
};

// Starts the program of a command line. False with the last error (2 not found,
// 193 not an executable, 5 access denied, 1008 no token for a limited user).
bool createProcess(const std::string& commandLine, const ProcessOptions& options, Process& out);
// Waits up to timeoutMs (0xFFFFFFFF: without limit) for the process; true when it ended,
// with its exit code. False on time-out (last error 258).
bool waitProcess(Process& process, std::uint32_t timeoutMs, std::uint32_t& exitCode);

// A host process ends with 8 bits of exit code, a Windows one with 32 (3010, 1603...). A
// program of the machine (a stand-in) reports its whole code before it exits: this gives
// the waiting parent the code and returns what to exit with.
int reportExitCode(std::uint32_t exitCode);

// Libraries: host shared objects loaded by the absolute host path of a Windows path.
void* loadLibrary(const std::string& winPath);  // null with last error 126
void* getProcAddress(void* library, const char* name);  // null with last error 127
void freeLibrary(void* library);

}  // namespace plat
