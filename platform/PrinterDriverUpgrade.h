#pragma once
// AddPrinterDriverEx: adds or re-adds a printer driver as addPrinterDriver does, with copy
// flags. With the strict-upgrade flag a driver that is installed already (same name,
// environment and version) is replaced only when none of the new record's files is older
// than the installed file of the same name (by their version resources when both have one,
// else by their last-write times); otherwise the call fails with 1795 and changes nothing.
// Re-adding a driver from its own files therefore succeeds.

#include <cstdint>

#include "platform/Spooler.h"

namespace plat {

enum : std::uint32_t {
    kApdStrictUpgrade = 0x1,
    kErrorPrinterDriverAlreadyInstalled = 1795,
};

bool addPrinterDriverEx(const DriverInfo& driver, std::uint32_t copyFlags);
using AddPrinterDriverExFunction = bool (*)(const DriverInfo&, std::uint32_t);

}  // namespace plat
