/*
 * Adds or deletes a print monitor, or ties the product's printer drivers to one and unties them
 * again. The constructor reads the fields by operation, and Perform sends each operation down its
 * own path. Deleting asks the judge first, restarts the spooler, then removes the monitor's ports
 * before the monitor itself. Associating rewrites the monitor name in each matching driver and
 * then turns on bidirectional support for the printers that use such drivers. Both choose drivers
 * through isProductDriver. Only a failed create makes the action fail; other failures end in the
 * debug log at most.
 */
#include "engine/MonitorAction.h"

#include <cstdlib>
#include <string>

#include "engine/DriverComponent.h"
#include "engine/OwnFiles.h"
#include "engine/PortAction.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/KeptFolders.h"
#include "foundation/OSInfo.h"
#include "foundation/SystemPath.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Spooler.h"
#include "services/DriversIni.h"
#include "services/PrinterOp.h"
#include "services/SpoolerControl.h"
#include "services/UninstallLog.h"

MonitorAction::MonitorAction(std::vector<CStdString> parameters) {
    weight_ = 5;
    // Missing fields become empty text, so the reads below stay in range.
    parameters.resize(4);
    operation_ = wordIndex(parameters[0], {"Create", "Delete", "Associate", "Disassociate"});
    monitorName_ = parameters[1];
    if (operation_ == kCreate) {
        libraryName_ = parameters[2];
        environment_ = parameters[3];
    }
    // The third field has two meanings: a library name for Create, a number here. Empty or
    // non-numeric text gives 0.
    if (operation_ == kAssociate || operation_ == kDisassociate) selector_ = std::atoi(parameters[2].c_str());
}

// No two monitor actions count as the same, even with equal fields.
bool MonitorAction::isSame(const Action&) const { return false; }

bool MonitorAction::Perform() {
    const OSInfo os;
    // The driver info level that associate hands on to UpdatePrinterDriver; Create and Delete do
    // not use it.
    const int level = os.Is2000OrLater() ? 6 : 3;
    switch (operation_) {
        case kCreate: {
            // A monitor of that name is enough: its library and environment are not compared. When
            // the list cannot be read, monitorExists answers false and the add is tried anyway.
            if (monitorExists(monitorName_)) return true;
            plat::MonitorInfo monitor;
            monitor.name = monitorName_;
            monitor.environment = environment_;
            monitor.dllName = libraryName_;
            if (plat::addMonitor(monitor)) return true;
            getDebugLog() << "MonitorAction::Perform: Call to AddMonitor failed. Error Code: " << plat::lastError()
                          << std::endl;
            return false;
        }
        case kDelete:
            // Callers go on whatever came of it; the debug log has the reason.
            deletePortMonitor();
            return true;
        case kAssociate:
            associate(level, false);
            // Runs whether or not associate succeeded, since its result is not looked at.
            checkBidi();
            return true;
        case kDisassociate:
            associate(level, true);
            return true;
        default:
            return true;
    }
}

bool MonitorAction::monitorExists(const CStdString& name) {
    std::vector<plat::MonitorInfo> monitors;
    std::size_t needed = 0;
    // The call with no room is expected to fail with "insufficient buffer" and give the size for
    // the second call. Any other outcome ends the search as not found, a success with nothing to
    // list included.
    if (plat::enumMonitors(0, monitors, needed) || plat::lastError() != plat::kErrorInsufficientBuffer || needed == 0) {
        getDebugLog() << "MonitorAction::MonitorExists: First call to EnumMonitors failed with code "
                      << plat::lastError() << std::endl;
        return false;
    }
    if (!plat::enumMonitors(needed, monitors, needed)) {
        getDebugLog() << "MonitorAction::monitorExists: Call to EnumMonitors() failed. Error code: " << plat::lastError()
                      << std::endl;
        return false;
    }
    for (const auto& monitor : monitors) {
        if (monitor.name == name) return true;
    }
    return false;
}

// Returns true only when the ports that belong to the monitor are gone and the monitor is deleted
// or was already unknown to the spooler.
bool MonitorAction::deletePortMonitor() {
    // Windows' monitors and other products' stay, whatever a line names; so do such ports.
    OwnFiles judge;
    CStdString why;
    if (judge.judgeMonitor(monitorName_, why) != OwnFiles::kMayGo) {
        getDebugLog() << "MonitorAction::deletePortMonitor: refusing to delete monitor " << printablePath(monitorName_)
                      << " (" << why << ")" << std::endl;
        return false;
    }
    {
        // The spooler lets go of the monitor only when it restarts.
        SpoolerControl spooler;
        spooler.StopPrinting();
        plat::pauseMs(2000);
        spooler.StartPrinting();
    }
    // Read after the restart, because both lists come from the running spooler and must show its
    // present state.
    std::vector<plat::PrinterInfo> printers;
    if (!PrinterOp::ListPrinters(plat::kPrinterEnumLocal, printers)) {
        getDebugLog() << "MonitorAction::deletePortMonitor: EnumPrinters failed with error " << plat::lastError()
                      << std::endl;
        return false;
    }
    std::uint32_t count = 0;
    std::vector<plat::PortInfo> ports;
    if (const std::uint32_t code = PortAction::OurEnumPorts(count, ports)) {
        getDebugLog() << "MonitorAction::deletePortMonitor: EnumPorts failed with error " << code << std::endl;
        return false;
    }
    bool result = true;
    for (const auto& port : ports) {
        // A port belongs to the monitor when its description is the monitor's name, ignoring case.
        if (!monitorName_.EqualsNoCase(port.description)) continue;
        const plat::PrinterInfo* user = nullptr;
        for (const auto& printer : printers) {
            if (!user && printer.portName == port.name) user = &printer;
        }
        if (user) {
            // The action still succeeds (callers go on); the reason is here.
            getDebugLog() << "MonitorAction::deletePortMonitor: port " << port.name << " is used by printer "
                          << user->name << "; the monitor stays." << std::endl;
            // The walk goes on so that further ports in use are logged too, while the cleared
            // result stops more deletions. With free port A, used port B and free port C, in that
            // order, A is deleted, B and C stay, and so does the monitor.
            result = false;
        } else if (result && judge.judgePort(port.name, why) != OwnFiles::kMayGo) {
            getDebugLog() << "MonitorAction::deletePortMonitor: refusing to delete port " << printablePath(port.name)
                          << " (" << why << "); the monitor stays." << std::endl;
            result = false;
        } else if (result && !plat::deletePort(port.name)) {
            getDebugLog() << "MonitorAction::deletePortMonitor: DeletePort of port " << port.name
                          << " failed with error code " << plat::lastError() << std::endl;
            result = false;
            break;
        }
    }
    if (!result) return false;
    // Taken from the system's bitness, not from environment_, which is filled for Create alone.
    const char* environment = OSInfo().Is64Bit() ? "Windows x64" : "Windows NT x86";
    // A monitor the spooler does not know counts as deleted, so a repeated run succeeds.
    if (!plat::deleteMonitor(environment, monitorName_) && plat::lastError() != plat::kErrorUnknownPrintMonitor) {
        getDebugLog() << "MonitorAction::deletePortMonitor: DeleteMonitor of " << monitorName_ << " failed with code "
                      << plat::lastError() << std::endl;
        return false;
    }
    return true;
}

bool MonitorAction::associate(int level, bool disassociate) {
    std::vector<plat::DriverInfo> drivers;
    bool sized = false;
    const bool read = PrinterOp::ReadSpoolerList([&](std::size_t size, std::size_t& needed) {
        return plat::enumPrinterDrivers("", size, drivers, needed);
    }, sized);
    if (!sized) return false;
    if (!read) {
        getDebugLog() << "MonitorAction::associate: EnumPrinterDrivers failed with code " << plat::lastError()
                      << std::endl;
        return false;
    }
    for (plat::DriverInfo& driver : drivers) {
        // Disassociating also accepts any name the driver catalogue knows; associating keeps to
        // the product's own records.
        if (!isProductDriver(driver.name, selector_, disassociate)) continue;
        // Keeps a driver without a monitor from matching when monitorName_ is empty too.
        const bool named = !driver.monitorName.empty();
        const bool ours = named && monitorName_.EqualsNoCase(driver.monitorName);
        // Writes only where something changes: associating skips drivers that already name this
        // monitor, and disassociating leaves drivers that name another one or none.
        if (disassociate ? ours : !ours) {
            driver.monitorName = disassociate ? std::string() : std::string(monitorName_);
            DriverComponent::UpdatePrinterDriver(driver, level);
        }
    }
    return true;
}

// Sets the bidirectional attribute on the printers whose driver passes isProductDriver. It returns
// true in every case; failures to list, open or change a printer are only logged.
bool MonitorAction::checkBidi() {
    std::vector<plat::PrinterInfo> printers;
    bool sized = false;
    const bool read =
        PrinterOp::ListPrinters(plat::kPrinterEnumLocal | plat::kPrinterEnumConnections, printers, sized);
    if (!sized) return true;
    if (!read) {
        getDebugLog() << "MonitorAction::checkBidi: EnumPrinters returned: " << plat::lastError() << std::endl;
        return true;
    }
    for (plat::PrinterInfo& printer : printers) {
        if (!isProductDriver(printer.driverName, selector_, false)) continue;
        plat::PrinterHandle handle = plat::openPrinter(printer.name, plat::kPrinterAllAccess);
        if (!handle) {
            getDebugLog() << "MonitorAction::checkBidi: OpenPrinter of printer " << printer.name << " failed with code "
                          << plat::lastError() << std::endl;
            continue;
        }
        // Added to the attributes just listed, so the printer's other flags are written back
        // unchanged.
        printer.attributes |= plat::kPrinterAttributeEnableBidi;
        if (!plat::setPrinter(handle, printer)) {
            getDebugLog() << "MonitorAction::checkBidi: SetPrinter of printer " << printer.name << " failed with code "
                          << plat::lastError() << std::endl;
        }
        plat::closePrinter(handle);
    }
    return true;
}

// Asks the recorded driver lists first, then the catalogue if allowed, and last the product's
// DriverUnst.ini.
bool MonitorAction::isProductDriver(const CStdString& driverName, int selector, bool catalogue) {
    if (hasDriverList(driverName, getUninstallLog(), selector)) return true;
    if (catalogue && DriversIni::isKnownPrinterName(driverName)) return true;
    for (const char* folder : {"Install", "Config"}) {
        PathObject file(SystemPath(SystemPath::kProgramParent, true));
        file.appendFolder(folder);
        file.setFileName("DriverUnst.ini");
        if (!FileOp::FileExists(file)) continue;
        DriversIni product(file.getFullPath());
        // The first DriverUnst.ini found decides: when the one under Install lacks the name, the
        // one under Config is not consulted.
        if (!product.hasPrinterName(driverName)) return false;
        const int level = product.printerNetworkLevel(driverName);
        // Level 2 matches selector 2 only, while level 0 matches selector 0 and also -1.
        return level == selector || (level == 0 && selector == -1);
    }
    return false;
}
