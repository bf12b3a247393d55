#pragma once
// Free operations on printers for the script host and the test-page built-in: the Windows
// test page, a unique share name, and lists read from the spooler.

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/CStdStr.h"
#include "platform/Errors.h"
#include "platform/Spooler.h"

// Printer name -> port name, names compared ignoring case.
using PrinterPortMap = std::map<CStdString, CStdString, NoCaseKeyOrder>;

namespace PrinterOp {

// The spooler's two-call protocol: asks with an empty buffer (which suffices when there is
// nothing to list), then with the size it asked for. `sized`: whether a size came back.
template <typename Enumerate>
bool ReadSpoolerList(Enumerate enumerate, bool& sized) {
    std::size_t needed = 0;
    sized = false;
    if (enumerate(0, needed)) return true;
    sized = plat::lastError() == plat::kErrorInsufficientBuffer && needed > 0;
    return sized && enumerate(needed, needed);
}

// The printers the flags ask for (plat::kPrinterEnum...) by that protocol. False, with none
// and the spooler's error as the last error, when it cannot be asked; `sized` tells a failed
// read from a spooler that gave no size.
bool ListPrinters(std::uint32_t flags, std::vector<plat::PrinterInfo>& printers);
bool ListPrinters(std::uint32_t flags, std::vector<plat::PrinterInfo>& printers, bool& sized);

// Windows 2000 or later: has the system print the printer's test page; reports nothing.
void PrintWindowsTestPage(const CStdString& printer);
// `result` := `origin` made unique against the taken names (ignoring case); always true.
bool ValidateShareName(const std::vector<CStdString>& taken, const CStdString& origin, CStdString& result);
// The local printers that use one of the drivers, with their ports; true when there is one.
bool GetPrintersForDrivers(PrinterPortMap& result, const std::vector<CStdString>& drivers);
// Appends every local printer's name, and every non-empty share name; false when the
// spooler cannot be asked.
bool GetPrinterAndShareNames(std::vector<CStdString>& names, std::vector<CStdString>& shareNames);
// Appends the names of the printer drivers of the machine's environment; false when there
// are none or they cannot be read.
bool GetInstalledDrivers(std::vector<CStdString>& names);

}  // namespace PrinterOp
