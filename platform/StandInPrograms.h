#pragma once
// Programs that stand in for the ones a product or Windows brings:
//
// - A generic program that a fixture puts at any Windows path of the machine. Started, it
//   writes one journal entry of kind "program" (its path and arguments as a command line,
//   then "\tcwd=" its current folder and "\tas=" "current" or "limited"), runs for the time it
//   was told and exits with the code it was told.
// - The machine's Windows Installer, "msiexec.exe" in the system folder (from Windows ME and
//   2000 on, with the registry's "InstallerLocation"). "msiexec /i PACKAGE [/q]" reads a
//   package of our own small format, writes a journal entry of kind "msiexec" and exits with
//   the package's exit code: 1639 for a command line without "/i PACKAGE", 1619 for a package
//   it cannot read, 1620 for one that is not of the format.
//
// - The machine's "rundll32.exe" (system folder; the Windows folder on the 9x family). It
//   knows one entry, the printer test page of Windows 2000 and later:
//   "rundll32 printui.dll,PrintUIEntry /k /n PRINTER" (or "/nPRINTER") prints the test page
//   "Test Page" on the printer through the machine's print sink (PrintSink.h) and exits with
//   0, or with the print sink's error (1801 unknown printer, 1722 no spooler). Any other
//   entry exits with 1157 (a library it needs is missing), other options of PrintUIEntry
//   with 87.
//
// The package format: a first line "MSIPACKAGE 1", then lines "Name=text" and
// "ExitCode=decimal" (names ignoring case, lines ending in LF or CR LF, other names ignored).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

struct StandInBehaviour {
    std::uint32_t exitCode = 0;
    std::uint32_t runMs = 0;  // real time it runs: the launcher's waits count real time
    // A host file that gets the journal line too, for a program run by a user who cannot
    // reach the machine's store (a limited user); empty: none.
    std::string reportFile;
};

// Puts the generic program at a Windows path of the current machine (replacing a file
// there); false with the last error when it cannot be written.
bool installStandInProgram(const std::string& winPath, const StandInBehaviour& behaviour);

// Puts msiexec into a new machine (called while it is created).
void installMsiexec(Machine& machine, const OsProfile& profile);

struct MsiPackage {
    std::string name;
    std::uint32_t exitCode = 0;
};
// Reads a package; false when the text is not one.
bool parseMsiPackage(const std::string& text, MsiPackage& out);

// The stand-ins' own main functions (the `machine` tool runs them): their arguments after the
// tool's "--stand-in NAME", their exit code.
int runStandInProgram(const std::vector<std::string>& args);
int runStandInMsiexec(const std::vector<std::string>& args);
int runStandInRundll32(const std::vector<std::string>& args);

}  // namespace plat
