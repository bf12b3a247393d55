#pragma once
// The machine's print spooler: printers (local ones and connections to printers of other
// computers), printer drivers per environment and version with their files, ports and port
// monitors, jobs per printer and the default printer. While the machine's "Spooler" service
// is not running every call fails with 1722, as the spooler's RPC interface does.
//
// Enumerations follow the spooler's two-call protocol: the caller says how large its buffer
// is; when the records need more the call fails with 122 and reports the size needed, and
// with no records it succeeds at any size.
//
// Fixtures give jobs a script and make calls fail (platform/fixtures/Spooler.h), so that
// callers' waits and error paths are testable.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace plat {

// Printer attributes, printer status, job status bits, controls and access rights.
enum : std::uint32_t {
    kPrinterAttributeQueued = 0x0001,
    kPrinterAttributeDefault = 0x0004,
    kPrinterAttributeShared = 0x0008,
    kPrinterAttributeNetwork = 0x0010,
    kPrinterAttributeLocal = 0x0040,
    kPrinterAttributeEnableBidi = 0x0800,
    kPrinterAttributeFax = 0x4000,

    kPrinterStatusPaused = 0x0001,
    kPrinterStatusPendingDeletion = 0x0004,

    kJobStatusPaused = 0x0001,
    kJobStatusError = 0x0002,
    kJobStatusSpooling = 0x0008,
    kJobStatusPrinting = 0x0010,
    kJobStatusPrinted = 0x0080,

    kPrinterControlPause = 1,
    kPrinterControlResume = 2,
    kPrinterControlPurge = 3,

    kServerAccessAdminister = 0x0001,
    kPrinterAccessAdminister = 0x0004,
    kPrinterAccessUse = 0x0008,
    kPrinterAllAccess = 0xF000C,

    kPrinterEnumLocal = 0x0002,
    kPrinterEnumConnections = 0x0004,
};


// Every member has an initializer, so `{.name = "Printer1"}` names only what it sets.
struct PrinterInfo {
    std::string serverName{};  // "\\\\HOST" for a connection, empty for a local printer
    std::string name{};        // a connection's name is "\\\\HOST\\printer"
    std::string shareName{};
    std::string portName{};    // one or more ports separated by commas
    std::string driverName{};
    std::string comment{};
    std::string location{};
    std::string printProcessor = "WinPrint";
    std::string dataType = "RAW";
    std::uint32_t attributes = kPrinterAttributeLocal;
    std::uint32_t status = 0;
    std::uint32_t jobs = 0;  // filled by the spooler
};

struct DriverInfo {
    std::string name;
    std::string environment;  // "Windows 4.0", "Windows NT x86", "Windows x64"; empty: the machine's own
    std::uint32_t version = 3;
    std::string driverPath;   // full Windows paths once installed
    std::string dataFile;
    std::string configFile;
    std::string helpFile;
    std::vector<std::string> dependentFiles;
    std::string monitorName;
    std::string defaultDataType;
};

struct PortInfo {
    std::string name;
    std::string monitorName;
    std::string description;
    std::uint32_t type = 0x3;  // write | read
};

struct MonitorInfo {
    std::string name;
    std::string environment;
    std::string dllName;
};

struct JobInfo {
    std::uint32_t jobId = 0;
    std::string printerName;
    std::string machineName;
    std::string userName;
    std::string document;
    std::string dataType = "RAW";
    std::uint32_t status = 0;
    std::uint32_t position = 0;
    std::uint32_t totalPages = 1;
    std::uint32_t pagesPrinted = 0;
};

// The environment of the machine's own drivers, and the folder the spooler installs them from.
std::string currentEnvironment();
bool getPrinterDriverDirectory(const std::string& environment, std::string& folder);

bool enumPrinters(std::uint32_t flags, std::size_t bufferSize, std::vector<PrinterInfo>& out, std::size_t& needed);
bool enumPrinterDrivers(const std::string& environment, std::size_t bufferSize, std::vector<DriverInfo>& out,
                        std::size_t& needed);
bool enumPorts(std::size_t bufferSize, std::vector<PortInfo>& out, std::size_t& needed);
bool enumMonitors(std::size_t bufferSize, std::vector<MonitorInfo>& out, std::size_t& needed);

struct PrinterObject;
using PrinterHandle = PrinterObject*;

// Opens a printer by name (ignoring case): 1801 unknown, 5 administer access without rights.
// ",XcvMonitor NAME" opens the data channel of a port monitor (PortMonitor.h) instead: 1801
// when no monitor has the name, 5 without administer-server access or without rights.
PrinterHandle openPrinter(const std::string& name, std::uint32_t access);
bool closePrinter(PrinterHandle printer);
// Pause, resume or purge (kPrinterControl...). A fax printer refuses pause and resume with 87 on Vista.
bool setPrinterControl(PrinterHandle printer, std::uint32_t command);
// Writes share name, ports, driver, comment, location and attributes of an open printer.
bool setPrinter(PrinterHandle printer, const PrinterInfo& info);
bool getPrinter(PrinterHandle printer, PrinterInfo& out);
// A printer with jobs waiting stays, marked pending deletion (kPrinterStatusPendingDeletion),
// until its last job leaves the queue; meanwhile it still uses its driver and ports.
bool deletePrinter(PrinterHandle printer);
// Jobs of an open printer from position `first`, at most `count`; two-call protocol.
bool enumJobs(PrinterHandle printer, std::uint32_t first, std::uint32_t count, std::size_t bufferSize,
              std::vector<JobInfo>& out, std::size_t& needed);

// Adds a printer (1802 taken, 1797 unknown driver, 1796 unknown port).
bool addPrinter(const PrinterInfo& printer);
// Installs a driver from files in the driver directory (or named with a folder) into its
// version folder; 2 when a file is missing.
bool addPrinterDriver(const DriverInfo& driver);
// Removes a driver of an environment (all versions); 3001 while a printer uses it, 1797 unknown.
bool deletePrinterDriver(const std::string& environment, const std::string& name, bool deleteFiles);
bool addPort(const std::string& name, const std::string& monitorName);   // 3000 unknown monitor, 183 taken
bool deletePort(const std::string& name);                                // 1796 unknown, 170 in use
bool addMonitor(const MonitorInfo& monitor);                             // 3006 installed already
bool deleteMonitor(const std::string& environment, const std::string& name);  // 3000 unknown, 3008 in use

// The default printer's name; false with 2 when there is none.
bool getDefaultPrinter(std::string& name);
bool setDefaultPrinter(const std::string& name);  // 1801 unknown; empty name clears it

}  // namespace plat
