/*
 * Opens, starts, stops, creates and deletes one Windows service, and works out which program file
 * a service's binary path names. An object holds a manager handle and a service handle; a null
 * service handle means there is nothing to act on. Stopping with dependents enters them in a
 * process-wide record under the service's name, and a later successful start, even through another
 * object, reads that record and starts them again. A second record, kept per thread, notes what
 * was taken down and not yet brought back. Both start and stop judge success by asking for the
 * status afterwards, not by the control call alone.
 */
#include "services/ServiceControl.h"

#include <map>

#include "foundation/DebugLog.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace {

// Dependents stopped for a service (lower-cased name), in the order they were stopped.
std::map<CStdString, std::vector<CStdString>>& stoppedDependents() {
    static std::map<CStdString, std::vector<CStdString>> record;
    return record;
}

CStdString lowerName(const CStdString& name) {
    CStdString key = name;
    key.MakeLower();
    return key;
}

// Reads the last error at the moment of the call. Callers store the text before they touch the
// log, since writing the log may itself change the last error.
CStdString code() { return std::to_string(plat::lastError()); }

// Where the program part of an unquoted binary path ends: after a ".exe" or ".sys" that ends
// the text or is followed by a blank; what follows are arguments. Of several such places the
// first that names an existing file wins (Windows tries them in that order), else the first;
// without one, the whole text.
std::size_t programEnd(const CStdString& binaryPath) {
    // For "C:\My.exe dir\svc.exe /a" the candidates are 9 and 21. If "C:\My.exe" is no file, 21
    // wins and " /a" is left as the arguments; if neither exists, 9 is returned. The search runs
    // on a lower-cased copy of the same length, so its positions hold for the original.
    CStdString lower = binaryPath;
    lower.MakeLower();
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at + 4 <= lower.size(); ++at) {
        bool extension = lower.compare(at, 4, ".exe") == 0 || lower.compare(at, 4, ".sys") == 0;
        if (extension && (at + 4 == lower.size() || lower[at + 4] == ' ')) ends.push_back(at + 4);
    }
    for (std::size_t candidate : ends) {
        std::uint32_t attributes = plat::getFileAttributes(binaryPath.substr(0, candidate));
        if (attributes != plat::kInvalidAttributes && !(attributes & plat::kAttrDirectory)) return candidate;
    }
    return ends.empty() ? binaryPath.size() : ends.front();
}

// The serial of the next entry of the calling thread's record of what was taken down.
std::uint64_t& nextSerial() {
    // Counts up and is not reset when entries are erased, so a serial is not used twice within a
    // thread.
    thread_local std::uint64_t serial = 0;
    return serial;
}

// The NUL-separated dependency list of the service calls.
std::vector<std::string> splitMultiString(const char* list) {
    std::vector<std::string> names;
    if (!list) return names;
    // An empty string ends the list, so the caller's text needs a second NUL after the last name.
    for (const char* p = list; *p; p += std::char_traits<char>::length(p) + 1) names.emplace_back(p);
    return names;
}

}  // namespace

ServiceControl::ServiceControl(const CStdString& serviceName, const CStdString& machineName,
                               std::uint32_t managerAccess)
    : serviceName_(serviceName), machineName_(machineName) {
    manager_ = plat::openSCManager(machineName_, managerAccess);
    if (!manager_) {
        CStdString error = code();
        getDebugLog() << "ServiceControl::ctor: OpenSCManager failed with code " << error << std::endl;
        return;
    }
    service_ = plat::openService(manager_, serviceName_, plat::kServiceAllAccess);
    // A service that does not exist is a normal outcome and is not logged: the manager handle
    // stays open with a null service handle, which is the state Create needs.
    if (!service_ && plat::lastError() != plat::kErrorServiceDoesNotExist) {
        CStdString error = code();
        getDebugLog() << "ServiceControl::ctor: OpenService of " << serviceName_ << " failed with code " << error
                      << std::endl;
    }
}

ServiceControl::~ServiceControl() {
    if (manager_) plat::closeServiceHandle(manager_);
    if (service_) plat::closeServiceHandle(service_);
}

bool ServiceControl::start() {
    if (!service_) return false;
    if (plat::startService(service_)) {
        waitOnService(plat::kServiceRunning);
    } else {
        // A refused start is not yet a failure. A service that is already running refuses too, and
        // the status query below then still leads to true.
        CStdString error = code();
        getDebugLog() << "ServiceControl::start: StartService of " << serviceName_ << " returned " << error
                      << std::endl;
    }
    plat::ServiceStatus status;
    if (!plat::queryServiceStatus(service_, status)) {
        CStdString error = code();
        getDebugLog() << "ServiceControl::start: QueryServiceStatus of " << serviceName_ << " returned " << error
                      << std::endl;
        return false;
    }
    if (status.currentState != plat::kServiceRunning) return false;
    // Reached only once the service is seen running, because its dependents cannot run without it.
    // Each dependent is started through its own start(), which in turn brings back the dependents
    // recorded for it.
    noteBroughtBack(false, serviceName_);
    restartDependents();
    return true;
}

bool ServiceControl::stop(bool stopDependentsFirst) {
    if (!service_) return false;
    bool stopping = false;
    // If the dependents cannot be stopped, no stop control is sent, but the status is still
    // queried, so the result tells the service's real state. With stopDependentsFirst false,
    // Windows refuses the control while dependents are running.
    if (!stopDependentsFirst || stopDependents()) {
        plat::ServiceStatus status;
        stopping = plat::controlService(service_, plat::kServiceControlStop, status);
        if (stopping) {
            waitOnService(plat::kServiceStopped);
        } else {
            CStdString error = code();
            getDebugLog() << "ServiceControl::stop: failed to stop service " << serviceName_ << std::endl;
            getDebugLog() << "\tControlService returned code " << error << std::endl;
        }
    }
    plat::ServiceStatus status;
    if (!plat::queryServiceStatus(service_, status)) {
        CStdString error = code();
        getDebugLog() << "ServiceControl::stop: QueryServiceStatus of service " << serviceName_ << " failed with code "
                      << error << std::endl;
        return false;
    }
    // The control was taken: the service ran (or was on its way) until this stop.
    if (stopping) noteTakenDown(false, serviceName_);
    return status.currentState == plat::kServiceStopped;
}

bool ServiceControl::Delete(bool force) {
    if (!service_) return false;
    // Only the running state triggers a stop here; with force the service is deleted without
    // looking at its state.
    if (!force && isRunning()) {
        getDebugLog() << "ServiceControl::Delete: this service is running, first we will stop it." << std::endl;
        stop(false);
        // The state is asked again instead of using stop()'s result, so a service that is merely
        // on its way down no longer blocks the deletion.
        if (isRunning()) {
            getDebugLog() << "ServiceControl: not deleting service " << serviceName_ << " becuase it is still running."
                          << std::endl;
            return false;
        }
    }
    if (!plat::deleteService(service_)) {
        CStdString error = code();
        getDebugLog() << "ServiceControl::Delete: DeleteService of " << serviceName_ << " failed with code " << error
                      << std::endl;
        return false;
    }
    // Windows keeps a deleted service until its last handle is closed. The null handle keeps the
    // destructor from closing it twice and lets Create be called on this object again.
    plat::closeServiceHandle(service_);
    service_ = nullptr;
    return true;
}

bool ServiceControl::Create(const CStdString& displayName, const CStdString& binaryPath,
                            std::uint32_t desiredAccess, std::uint32_t serviceType, std::uint32_t startType,
                            const char* dependencies) {
    if (service_) {
        getDebugLog() << "ServiceControl::Create: tried to create a service that already exists!" << std::endl;
        return false;
    }
    plat::ServiceConfig config;
    config.name = serviceName_;
    config.displayName = displayName.empty() ? serviceName_ : displayName;
    // An unquoted path with blanks would let Windows start "C:\Program.exe" instead.
    config.binaryPath = quoteBinaryPath(binaryPath);
    config.serviceType = serviceType;
    config.startType = startType;
    config.errorControl = 1;
    config.dependencies = splitMultiString(dependencies);
    plat::ScHandle created = plat::createService(manager_, config, desiredAccess);
    if (!created) {
        CStdString error = code();
        getDebugLog() << "ServiceControl::Create: could not create service " << serviceName_ << " (Error " << error
                      << ")" << std::endl;
        return false;
    }
    // The new handle carries just the rights in desiredAccess, unlike one opened by the
    // constructor, so a later start, stop or delete through this object works only if the caller
    // asked for those rights.
    service_ = created;
    return true;
}

bool ServiceControl::SetDescription(const CStdString& description) {
    if (!service_) return false;
    // The description call is missing on NT 4 and the 9x family.
    if (!plat::serviceDescriptionSupported()) return false;
    if (plat::changeServiceDescription(service_, description)) return true;
    CStdString error = code();
    getDebugLog() << "ServiceControl::SetDescription: ChangeServiceConfig2() failed with error code " << error
                  << std::endl;
    return false;
}

bool ServiceControl::isRunning() {
    if (!service_) return false;
    plat::ServiceStatus status;
    if (!plat::queryServiceStatus(service_, status)) {
        CStdString error = code();
        getDebugLog() << "ServiceControl::isRunning: QueryServiceStatus of " << serviceName_ << " failed with code "
                      << error << std::endl;
        return false;
    }
    // Pending states count as not running, and so does a status that could not be read.
    return status.currentState == plat::kServiceRunning;
}

// Returns the last state seen, which need not be the wanted one, or 0 when there was no status to
// read at the outset. start() and stop() ignore it and query again.
std::uint32_t ServiceControl::waitOnService(std::uint32_t wantedState) {
    if (!service_) return 0;
    plat::ServiceStatus status;
    if (!plat::queryServiceStatus(service_, status)) {
        CStdString error = code();
        getDebugLog() << "ServiceControl::waitOnService: QueryServiceStatus of " << serviceName_
                      << " failed with code " << error << std::endl;
        return 0;
    }
    std::uint64_t progressTime = plat::tickCount();
    std::uint32_t lastCheckPoint = status.checkPoint;
    if (status.currentState == wantedState) return status.currentState;
    for (;;) {
        // A tenth of the service's own estimate, held between 1 and 10 seconds: a hint of 30000 ms
        // polls every 3000 ms, while a hint of 2000 ms gives 200 and is raised to 1000.
        std::uint32_t interval = status.waitHint / 10;
        if (interval < 1000) interval = 1000;
        if (interval > 10000) interval = 10000;
        plat::pauseMs(interval);
        if (!plat::queryServiceStatus(service_, status)) return status.currentState;
        // A raised checkpoint is the service's sign that it is still working, and it restarts the
        // clock. A service that raises none is given about one interval. One that has arrived
        // usually leaves through the branch below as well, with the fresh state as the result.
        if (status.checkPoint > lastCheckPoint) {
            progressTime = plat::tickCount();
            lastCheckPoint = status.checkPoint;
        } else if (plat::tickCount() - progressTime >= interval) {
            return status.currentState;  // no progress during a whole poll interval
        }
        plat::queryServiceStatus(service_, status);
        if (status.currentState == wantedState) return status.currentState;
    }
}

bool ServiceControl::stopDependents() {
    if (!service_) return false;
    std::vector<plat::DependentService> dependents;
    std::size_t needed = 0;
    // Success with an empty buffer means there are no active dependents. Otherwise this call has
    // set the size that the second one passes.
    if (plat::enumDependentServices(service_, plat::kServiceActive, 0, dependents, needed)) return true;
    if (!plat::enumDependentServices(service_, plat::kServiceActive, needed, dependents, needed)) {
        CStdString error = code();
        getDebugLog() << "ServiceControl::stopDependents: EnumDependentServices of " << serviceName_
                      << " failed with code " << error << std::endl;
    }
    bool allStopped = true;
    for (const auto& dependent : dependents) {
        ServiceControl other(dependent.name, "", kManagerAccess);
        // Entered before the stop is tried, so that a dependent which fails to stop, or is still
        // stopping, is also started again when the attempt is given up.
        stoppedDependents()[lowerName(serviceName_)].push_back(dependent.name);
        if (!other.stop(false)) {
            allStopped = false;
            break;
        }
    }
    if (allStopped) return true;
    // Undoes the partial work: the dependents stopped so far are started again before the failure
    // is reported.
    restartDependents();
    return false;
}

void ServiceControl::restartDependents() {
    auto& record = stoppedDependents();
    auto it = record.find(lowerName(serviceName_));
    if (it == record.end()) return;
    // A copy: starting a dependent may touch the record.
    std::vector<CStdString> names = it->second;
    for (const auto& name : names) {
        ServiceControl dependent(name, "", kManagerAccess);
        dependent.start();
    }
    // Cleared whether or not each start worked, so a second call does not start the same services
    // again.
    record[lowerName(serviceName_)].clear();
}

std::vector<ServiceControl::TakenDown>& ServiceControl::takenDown() {
    // Per thread, like the serials, so one thread's marks and entries do not mix with another's.
    thread_local std::vector<TakenDown> record;
    return record;
}

// Entries made after this call have a serial equal to or above the mark: with a mark of 5, the
// next entry gets 5. Erasing entries in between does not disturb the comparison.
std::uint64_t ServiceControl::takenDownMark() { return nextSerial(); }

void ServiceControl::noteTakenDown(bool printer, const CStdString& name) {
    takenDown().push_back({nextSerial()++, printer, name});
}

void ServiceControl::noteBroughtBack(bool printer, const CStdString& name) {
    // Removes every entry of that name and kind, however often it was taken down. The printer flag
    // keeps a printer and a service of the same name apart.
    std::erase_if(takenDown(),
                  [&](const TakenDown& entry) { return entry.printer == printer && entry.name.EqualsNoCase(name); });
}

std::vector<CStdString> ServiceControl::stoppedDependentsOf(const CStdString& serviceName) {
    // Looked up with find, so that asking does not create an empty entry. The caller gets a copy,
    // which later stops and starts do not change.
    auto& record = stoppedDependents();
    auto it = record.find(lowerName(serviceName));
    return it == record.end() ? std::vector<CStdString>{} : it->second;
}

CStdString ServiceControl::quoteBinaryPath(const CStdString& binaryPath) {
    if (binaryPath.empty() || binaryPath[0] == '"' || binaryPath.find(' ') == std::string::npos) return binaryPath;
    // "C:\My App\svc.exe -k run" becomes "C:\My App\svc.exe" in quotes followed by -k run.
    // "C:\App\svc.exe -k run" is returned unchanged, because its only blanks are in the arguments.
    const std::size_t end = programEnd(binaryPath);
    CStdString program = binaryPath.substr(0, end);
    if (program.find(' ') == std::string::npos) return binaryPath;
    return "\"" + program + "\"" + binaryPath.substr(end);
}

bool ServiceControl::getBinaryPath(CStdString& binaryPath) {
    plat::ServiceConfig config;
    if (!service_ || !plat::queryServiceConfig(service_, config)) return false;
    binaryPath = config.binaryPath;
    return true;
}

bool ServiceControl::getServiceDll(CStdString& library) {
    if (!service_) return false;
    RegistryValue value;
    Registry registry;
    const CStdString key = "SYSTEM\\CurrentControlSet\\Services\\" + serviceName_ + "\\Parameters";
    if (!registry.ReadValue("HKLM", key, "ServiceDll", value)) return false;
    // A value of another kind holds no path, so it counts as no library and the out value is left
    // untouched.
    if (value.kind != RegistryValue::kText && value.kind != RegistryValue::kExpandText) return false;
    library = value.text;
    return true;
}

// Gives the program file without quotes and arguments as a full path, or an empty string when it
// cannot be worked out, for example when the opening quote is never closed.
CStdString ServiceControl::programPath(const CStdString& binaryPath) {
    CStdString program;
    if (!binaryPath.empty() && binaryPath[0] == '"') {
        const std::size_t close = binaryPath.find('"', 1);
        if (close == std::string::npos) return CStdString();
        program = binaryPath.substr(1, close - 1);
    } else {
        program = binaryPath.substr(0, programEnd(binaryPath));
    }
    // The variables Windows writes into its own services' paths, as the folders they name;
    // any other is not known here.
    static const struct {
        const char* name;
        int folder;
    } kVariables[] = {{"%SystemRoot%", SystemPath::kWindows},
                      {"%windir%", SystemPath::kWindows},
                      {"%SystemDrive%", SystemPath::kWindowsDrive},
                      {"%ProgramFiles%", SystemPath::kProgramFiles},
                      {"%CommonProgramFiles%", SystemPath::kCommonFiles}};
    for (const auto& variable : kVariables) {
        const std::size_t size = std::char_traits<char>::length(variable.name);
        // The search goes on behind the inserted folder, so a percent sign inside the folder's
        // name is not matched again and the loop always moves forward. A percent sign that does
        // not start this variable is stepped over by one character.
        for (std::size_t at = 0; (at = program.find('%', at)) != std::string::npos;) {
            if (program.size() - at >= size && CStdString(program.substr(at, size)).EqualsNoCase(variable.name)) {
                const CStdString folder = SystemPath(variable.folder).getFolder();
                program.replace(at, size, folder);
                at += folder.size();
            } else {
                ++at;
            }
        }
    }
    // A percent sign still left means an unknown variable; an empty result is preferred to a path
    // that names no real file.
    if (program.empty() || program.find('%') != std::string::npos) return CStdString();
    // The kernel's spellings: "\??\C:\..." and "\SystemRoot\...".
    if (program.compare(0, 4, "\\??\\") == 0) program.erase(0, 4);
    // Removing the prefix may leave nothing, and the tests below read the first character.
    if (program.empty()) return CStdString();
    const CStdString windows = SystemPath(SystemPath::kWindows).getFolder();
    // The 12 characters include both backslashes, and the copy starts at 11 to keep the second:
    // with Windows in C:\Windows, "\SystemRoot\system32\x.sys" becomes
    // "C:\Windows\system32\x.sys".
    if (CStdString(program.substr(0, 12)).EqualsNoCase("\\SystemRoot\\")) return windows + program.substr(11);
    // Paths with a drive letter and network paths are complete already. This has to come before
    // the next test, which would put a drive in front of a network path.
    if (program.size() >= 2 && (program[1] == ':' || (program[0] == '\\' && program[1] == '\\'))) return program;
    if (program[0] == '\\') return SystemPath(SystemPath::kWindowsDrive).getFolder() + program;
    // Relative: a driver's path from the Windows folder, a bare program from the system folder.
    if (program.find('\\') != std::string::npos) return windows + "\\" + program;
    return SystemPath(SystemPath::kSystem).getFolder() + "\\" + program;
}
