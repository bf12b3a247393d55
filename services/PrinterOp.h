#pragma once
// Free operations on printers for the script host and the test-page built-in: the Windows
// test page, a unique share name, and lists read from the spooler.

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/CStdStr.h"
#include "platform/Spooler.h"

// Printer name -> port name, names compared ignoring case.
using PrinterPortMap = std::map<CStdStr<char>, CStdStr<char>, NoCaseKeyOrder>;

namespace PrinterOp {

// The printers the flags ask for (plat::kPrinterEnum...), the spooler's way: the size first,
// then the list. False, with none and the spooler's error as the last error, when it cannot
// be asked.
bool ListPrinters(std::uint32_t flags, std::vector<plat::PrinterInfo>& printers);

// Windows 2000 or later: has the system print the printer's test page; reports nothing.
void PrintWindowsTestPage(const CStdStr<char>& printer);
// `result` := `origin` made unique against the taken names (ignoring case); always true.
bool ValidateShareName(const std::vector<CStdStr<char>>& taken, const CStdStr<char>& origin, CStdStr<char>& result);
// The local printers that use one of the drivers, with their ports; true when there is one.
bool GetPrintersForDrivers(PrinterPortMap& result, const std::vector<CStdStr<char>>& drivers);
// Appends every local printer's name, and every non-empty share name; false when the
// spooler cannot be asked.
bool GetPrinterAndShareNames(std::vector<CStdStr<char>>& names, std::vector<CStdStr<char>>& shareNames);
// Appends the names of the printer drivers of the machine's environment; false when there
// are none or they cannot be read.
bool GetInstalledDrivers(std::vector<CStdStr<char>>& names);

}  // namespace PrinterOp
