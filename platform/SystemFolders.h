#pragma once
// The folders Windows reports through its own calls, for the machine's OS profile: the
// Windows and system folders, the temporary folder, the running program, the spooler's
// print-processor folder and the user's documents. (The shell folders themselves are
// registry values, seeded with the registry; the printer-driver folder is the spooler's.)

#include <string>

namespace plat {

std::string windowsDirectory();
std::string systemDirectory();
// The temporary folder as GetTempPath finds it: TMP, else TEMP, else USERPROFILE, else the
// Windows folder; always ending in a backslash.
std::string tempPath();

// The running program's Windows path: the one set with setModuleFileName, else the host
// executable when it lies on one of the machine's drives. False (last error 2) otherwise.
bool moduleFileName(std::string& out);
// Fixes the program path this process reports (tests; programs run from outside a drive).
// An empty path goes back to the executable.
void setModuleFileName(const std::string& winPath);
// The Windows path of the loaded library that holds the address (a library asking where it
// lies itself). False (last error 126) when the address is in no library on a machine drive.
bool libraryFileName(const void* address, std::string& out);

// The local spooler's print-processor folder for the default environment; on the 9x family
// the system folder, as there.
bool printProcessorDirectory(std::string& out);

// The current user's documents folder (the shell's personal folder); false when the user
// has none.
bool documentsFolder(std::string& out);

}  // namespace plat
