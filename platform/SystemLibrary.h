#pragma once
// The system libraries the machine provides itself ("setupapi.dll", "cfgmgr32.dll",
// "newdev.dll", "winspool.drv"; of "kernel32.dll", "user32.dll" and "advapi32.dll" only the
// exports programs look up): modules whose exports programs look up by name, as they do for
// functions older Windows versions lack (the spooler's XcvDataW and AddPrinterDriverExA exist
// from Windows 2000 on). The machine setting "missing_exports" (names separated by ",",
// ignoring case) takes exports away, as on a system that lacks them; "missing_libraries"
// takes whole libraries away.

#include <string>

namespace plat {

// The module of a system library by its file name (ignoring case, any folder part
// ignored); null with the last error 126 for a library the machine does not provide.
void* loadSystemLibrary(const std::string& name);
// An export of a system library; null with the last error 127. Cast it to the export's
// type, declared beside its implementation (Decompress.h for the setup library).
void* getSystemProcAddress(void* module, const std::string& name);

}  // namespace plat
