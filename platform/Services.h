#pragma once
// The machine's service control manager: services with their configuration, state,
// dependencies and description. A start or stop runs through a pending state that lasts a
// configurable number of status queries, so callers' polling loops are exercised. Calls fail
// with the Windows error numbers of the service calls (1051, 1056, 1060, 1062, 1072, 1073...).
//
// The 9x family has no service control manager: opening it fails with 120 there. The
// services still exist in the store (the spooler's state is kept as on NT).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>


namespace plat {

// Service states.
enum : std::uint32_t {
    kServiceStopped = 1,
    kServiceStartPending = 2,
    kServiceStopPending = 3,
    kServiceRunning = 4,
};

// Manager and service access bits.
enum : std::uint32_t {
    kScManagerConnect = 0x0001,
    kScManagerCreateService = 0x0002,
    kScManagerEnumerateService = 0x0004,
    kScManagerLock = 0x0008,
    kScManagerQueryLockStatus = 0x0010,
    kScManagerModifyBootConfig = 0x0020,
    kScManagerAllAccess = 0xF003F,
    kServiceAllAccess = 0xF01FF,
};

// Service types, start types, controls, enumeration filters.
enum : std::uint32_t {
    kServiceKernelDriver = 0x01,
    kServiceWin32OwnProcess = 0x10,
    kServiceWin32ShareProcess = 0x20,
    kServiceAutoStart = 2,
    kServiceDemandStart = 3,
    kServiceDisabled = 4,
    kServiceControlStop = 1,
    kServiceControlInterrogate = 4,
    kServiceActive = 1,
    kServiceInactive = 2,
    kServiceStateAll = 3,
};

// Error numbers of the service calls that Errors.h does not list.
enum : std::uint32_t {
    kErrorInvalidServiceControl = 1052,
    kErrorServiceDependencyFail = 1068,
    kErrorServiceDependencyDeleted = 1075,
};

struct ServiceStatus {
    std::uint32_t serviceType = 0;
    std::uint32_t currentState = 0;
    std::uint32_t controlsAccepted = 0;
    std::uint32_t win32ExitCode = 0;
    std::uint32_t checkPoint = 0;
    std::uint32_t waitHint = 0;
};

struct ServiceConfig {
    std::string name;
    std::string displayName;
    std::string binaryPath;
    std::string account;  // empty: LocalSystem
    std::uint32_t serviceType = kServiceWin32OwnProcess;
    std::uint32_t startType = kServiceDemandStart;
    std::uint32_t errorControl = 1;
    std::vector<std::string> dependencies;  // names of services this one needs
    std::string description;
};

struct ScObject;
using ScHandle = ScObject*;

// Opens the manager of the local computer (empty name or this computer's name); 1722 for any
// other computer, 120 on the 9x family, 5 for rights beyond connect and enumerate when the
// user is no administrator.
ScHandle openSCManager(const std::string& machineName, std::uint32_t access);
// Opens a service by name (ignoring case); null with 1060 when there is none.
ScHandle openService(ScHandle manager, const std::string& name, std::uint32_t access);
// Creates a service (1073 exists, 1072 marked for delete, 5 no create access, 123 bad name).
ScHandle createService(ScHandle manager, const ServiceConfig& config, std::uint32_t access);
bool closeServiceHandle(ScHandle handle);

// Starts a stopped service after the services it depends on (1056 already running, 1058
// disabled, 1068/1075 a dependency cannot start or is missing).
bool startService(ScHandle service);
// Sends a control; stop fails with 1062 when the service is stopped and 1051 while an
// active service depends on it. The status after the control is returned.
bool controlService(ScHandle service, std::uint32_t control, ServiceStatus& status);
// Each query of a pending service advances it by one poll.
bool queryServiceStatus(ScHandle service, ServiceStatus& status);
bool queryServiceConfig(ScHandle service, ServiceConfig& out);
// Deletes at once when stopped; a running service is marked and goes when it stops (1072 when marked).
bool deleteService(ScHandle service);

struct DependentService {
    std::string name;
    std::string displayName;
    ServiceStatus status;
};
// The services that depend on this one, directly or not, in an order safe for stopping
// (dependents of dependents first), filtered by state (kServiceActive, kServiceInactive,
// kServiceStateAll). Two-call protocol: fails with 234 (more data) and sets `needed` when
// `bufferSize` is too small; with no dependents it succeeds at any size.
bool enumDependentServices(ScHandle service, std::uint32_t stateFilter, std::size_t bufferSize,
                           std::vector<DependentService>& out, std::size_t& needed);

// The description call exists from Windows 2000 on; programs look it up before use.
bool serviceDescriptionSupported();
bool changeServiceDescription(ScHandle service, const std::string& description);

}  // namespace plat
