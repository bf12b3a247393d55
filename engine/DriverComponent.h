#pragma once
// Printer drivers as parts of a component: re-adding an installed driver from its own record
// (the port-monitor action changes a driver's monitor so).

#include "foundation/CStdStr.h"
#include "platform/Spooler.h"

class DriverComponent {
public:
    // Re-adds the driver (a record of level 3 or 6 as the spooler lists it) after staging
    // its files in the printer-driver folder; a driver for another Windows version is left
    // alone (true).
    static bool UpdatePrinterDriver(const plat::DriverInfo& record, int level);
};
