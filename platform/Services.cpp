/*
 * Plays the service control manager over the services table of the current machine's store. A
 * handle holds just a name and the rights asked for, so calls on a service look its row up again
 * by name. A start or stop settles at once or leaves a pending state with a count of polls, which
 * queryServiceStatus works off; no clock is involved. openSCManager comes first, then openService
 * or createService, then the calls on the service, whereas the fixture functions change rows
 * without a handle or a rights check.
 */
#include "platform/Services.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <vector>

#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/ServicesText.h"
#include "platform/StandInTools.h"
#include "platform/fixtures/Registry.h"
#include "platform/fixtures/Services.h"

namespace plat {

// One type serves both kinds of handle. For the manager `name` stays empty; `access` is the mask
// given at opening, and later calls are checked against it rather than against the user.
struct ScObject {
    bool manager = false;
    std::string name;  // the service's name as stored
    std::uint32_t access = 0;
};

namespace {

constexpr std::uint32_t kServiceQueryConfig = 0x0001;
constexpr std::uint32_t kServiceChangeConfig = 0x0002;
constexpr std::uint32_t kServiceQueryStatus = 0x0004;
constexpr std::uint32_t kServiceEnumerateDependents = 0x0008;
constexpr std::uint32_t kServiceStart = 0x0010;
constexpr std::uint32_t kServiceStop = 0x0020;
constexpr std::uint32_t kDelete = 0x10000;
// What a user without administrator rights may ask of the manager and of a service.
constexpr std::uint32_t kManagerUserAccess = kScManagerConnect | kScManagerEnumerateService | kScManagerQueryLockStatus;
// Of the rights listed above it contains query config, query status and enumerate dependents
// (together 0x0D), but not change config, start, stop or delete, so openService refuses those to
// such a user.
constexpr std::uint32_t kServiceUserAccess = 0x2018D;
// Where Windows keeps each service's key.
const char* const kServicesKey = "SYSTEM\\CurrentControlSet\\Services";

// A service row with the state of its pending transition.
struct Row {
    ServiceRecord rec;
    // Status queries still to come before `target` is reached.
    std::uint32_t pollsLeft = 0;
    // The state the service is moving to; 0 means it is settled.
    std::uint32_t target = 0;
};

Store* store() {
    Machine* m = Machine::current();
    if (!m) return nullptr;
    return &m->store();
}

bool isAdministrator() {
    Machine* m = Machine::current();
    // A machine without the setting counts as run by an administrator.
    return m && m->setting("administrator", "1") == "1";
}

bool is9x() {
    Machine* m = Machine::current();
    if (!m) return false;
    std::string os = m->setting("os");
    return os == "95" || os == "98" || os == "98se" || os == "me";
}

// readRow fetches these by position, 0 to 19, so a new column goes at the end or the indexes there
// must change with it.
const char* const kColumns =
    "name, display_name, binary_path, account, type, start_type, error_control, dependencies, description, "
    "state, checkpoint, polls_left, target, start_polls, stop_polls, wait_hint, stalls, start_error, stop_error, "
    "marked";

Row readRow(Statement& q) {
    Row r;
    auto& c = r.rec.config;
    c.name = q.getText(0);
    c.displayName = q.getText(1);
    c.binaryPath = q.getText(2);
    c.account = q.getText(3);
    c.serviceType = static_cast<std::uint32_t>(q.getInt(4));
    c.startType = static_cast<std::uint32_t>(q.getInt(5));
    c.errorControl = static_cast<std::uint32_t>(q.getInt(6));
    c.dependencies = splitText(q.getText(7), '\n');
    c.description = q.getText(8);
    auto& b = r.rec.behaviour;
    b.startPolls = static_cast<std::uint32_t>(q.getInt(13));
    b.stopPolls = static_cast<std::uint32_t>(q.getInt(14));
    b.waitHint = static_cast<std::uint32_t>(q.getInt(15));
    b.stalls = q.getInt(16) != 0;
    b.startError = static_cast<std::uint32_t>(q.getInt(17));
    b.stopError = static_cast<std::uint32_t>(q.getInt(18));
    r.rec.markedForDelete = q.getInt(19) != 0;
    r.pollsLeft = static_cast<std::uint32_t>(q.getInt(11));
    r.target = static_cast<std::uint32_t>(q.getInt(12));
    auto& s = r.rec.status;
    s.serviceType = c.serviceType;
    s.currentState = static_cast<std::uint32_t>(q.getInt(9));
    s.checkPoint = static_cast<std::uint32_t>(q.getInt(10));
    // The wait hint is reported only while a transition is pending. Likewise a control is accepted
    // only in the running state, which matches controlService, where a stop is let through in that
    // state alone.
    bool pending = s.currentState == kServiceStartPending || s.currentState == kServiceStopPending;
    s.waitHint = pending ? b.waitHint : 0;
    s.controlsAccepted = s.currentState == kServiceRunning ? 1u : 0u;
    return r;
}

// Leaves the choice of error to the caller. The name read back into `out` is the stored spelling,
// which callers then use for their updates.
bool loadRow(Store& st, const std::string& name, Row& out) {
    std::string sql = std::string("SELECT ") + kColumns + " FROM services WHERE name = ?";
    Statement q(st, sql.c_str());
    q.bind(1, name);
    if (!q.step()) return false;
    out = readRow(q);
    return true;
}

std::vector<Row> loadAll(Store& st) {
    std::string sql = std::string("SELECT ") + kColumns + " FROM services ORDER BY name COLLATE NOCASE";
    Statement q(st, sql.c_str());
    std::vector<Row> rows;
    while (q.step()) rows.push_back(readRow(q));
    return rows;
}

// Fills two tables, the service row and one row per dependency. The checkpoint, polls, target and
// marked columns are not listed and take the table's defaults. An empty display name falls back to
// the service name.
bool insertRow(Store& st, const ServiceConfig& c, std::uint32_t state, const ServiceBehaviour& b) {
    const std::string dependencies = joinText(c.dependencies, '\n');
    Statement q(st,
                "INSERT INTO services(name, display_name, binary_path, account, type, start_type, error_control, "
                "dependencies, description, state, start_polls, stop_polls, wait_hint, stalls, start_error, "
                "stop_error) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    q.bind(1, c.name)
        .bind(2, c.displayName.empty() ? c.name : c.displayName)
        .bind(3, c.binaryPath)
        .bind(4, c.account)
        .bind(5, c.serviceType)
        .bind(6, c.startType)
        .bind(7, c.errorControl)
        .bind(8, dependencies)
        .bind(9, c.description)
        .bind(10, state)
        .bind(11, b.startPolls)
        .bind(12, b.stopPolls)
        .bind(13, b.waitHint)
        .bind(14, b.stalls ? 1 : 0)
        .bind(15, b.startError)
        .bind(16, b.stopError);
    if (!q.run()) return false;
    // Who depends on a service is asked by its name (a stop, the dependents' list): the names as
    // a row's list reads back.
    Statement dependency(st, "INSERT OR IGNORE INTO service_dependencies(service, needs) VALUES(?,?)");
    for (const auto& needed : splitText(dependencies, '\n')) {
        dependency.bind(1, c.name).bind(2, needed);
        if (!dependency.run()) return false;
        // SQLite accepts new bindings only after a stepped statement is reset.
        dependency.reset();
    }
    return true;
}

// The key Windows keeps of a service (its Parameters among others) goes with the service.
void removeServiceKey(const std::string& name) {
    regRemoveSystemTree(RegRoot::LocalMachine, std::string(kServicesKey) + "\\" + name);
}

// The services that name this one among their dependencies, by name ignoring case.
std::vector<std::string> dependentsOf(Store& st, const std::string& name) {
    // Finds direct dependents only; collectDependents follows the chain further.
    Statement q(st, "SELECT service FROM service_dependencies WHERE needs = ? ORDER BY service COLLATE NOCASE");
    q.bind(1, name);
    std::vector<std::string> names;
    while (q.step()) names.push_back(q.getText(0));
    return names;
}

// Writes the state of a row; a marked service that has stopped goes away.
bool saveState(Store& st, const std::string& name, std::uint32_t state, std::uint32_t checkpoint,
               std::uint32_t pollsLeft, std::uint32_t target) {
    Statement q(st, "UPDATE services SET state = ?, checkpoint = ?, polls_left = ?, target = ? WHERE name = ?");
    q.bind(1, state).bind(2, checkpoint).bind(3, pollsLeft).bind(4, target).bind(5, name);
    if (!q.run()) return false;
    // Only arrival at the stopped state can remove a row, so every path that stops a service has
    // to go through here for a pending delete to take effect.
    if (state != kServiceStopped) return true;
    {
        Statement marked(st, "SELECT 1 FROM services WHERE name = ? AND marked <> 0");
        marked.bind(1, name);
        if (!marked.step()) return true;
    }
    Statement del(st, "DELETE FROM services WHERE name = ?");
    del.bind(1, name);
    if (!del.run()) return false;
    // From here the row is gone although the call returns true, so a caller that needs the status
    // afterwards must expect the reload to fail, as controlService does.
    removeServiceKey(name);
    return true;
}

// Moves a service towards a settled state: at once without polls, else into the pending state.
bool beginTransition(Store& st, const Row& row, std::uint32_t target) {
    const auto& b = row.rec.behaviour;
    std::uint32_t polls = target == kServiceRunning ? b.startPolls : b.stopPolls;
    // Settling at once stores 0 as the target, so later status queries have nothing to advance.
    if (polls == 0) return saveState(st, row.rec.config.name, target, 0, 0, 0);
    std::uint32_t pending = target == kServiceRunning ? kServiceStartPending : kServiceStopPending;
    return saveState(st, row.rec.config.name, pending, 0, polls, target);
}

// Pending states count as active, so a dependent that is still stopping blocks the stop of the
// service it needs.
bool isActive(std::uint32_t state) { return state != kServiceStopped && state != 0; }

// Starts the services a service needs, settled at once; false with the error to report.
bool startDependencies(Store& st, const Row& row, std::set<std::string>& visiting, std::uint32_t& error) {
    for (const auto& dep : row.rec.config.dependencies) {
        // Names are never taken out of the set, so a service needed by two others is also visited
        // once: if A needs B and C and both need D, D is handled under B and skipped under C.
        if (!visiting.insert(lowerCaseAscii(dep)).second) continue;  // a dependency cycle: started already on this path
        Row d;
        if (!loadRow(st, dep, d)) {
            error = kErrorServiceDependencyDeleted;
            return false;
        }
        if (d.rec.status.currentState == kServiceRunning) continue;
        if (d.rec.config.startType == kServiceDisabled || d.rec.behaviour.startError != 0 || d.rec.markedForDelete) {
            error = kErrorServiceDependencyFail;
            return false;
        }
        if (!startDependencies(st, d, visiting, error)) {
            // Replaces the deeper error: a missing service is reported as deleted only when the
            // started service names it directly; further down the chain it becomes a dependency
            // failure.
            error = kErrorServiceDependencyFail;
            return false;
        }
        // Runs after the dependency's own dependencies are up. Its start polls are ignored, and
        // one caught in a pending state is set running as well.
        saveState(st, d.rec.config.name, kServiceRunning, 0, 0, 0);
    }
    return true;
}

void collectDependents(Store& st, const std::string& name, std::set<std::string>& seen, std::vector<Row>& out) {
    for (const auto& dependent : dependentsOf(st, name)) {
        Row row;
        // The name is recorded before the row is loaded, which ends the recursion when
        // dependencies form a circle. Names whose service has no row are passed over.
        if (!seen.insert(lowerCaseAscii(dependent)).second || !loadRow(st, dependent, row)) continue;
        collectDependents(st, row.rec.config.name, seen, out);
        // Added after its own dependents, so the list is in stopping order: if B needs A and C
        // needs B, asking for A gives C, then B.
        out.push_back(std::move(row));
    }
}

bool checkService(ScHandle h, std::uint32_t need) {
    if (!h || h->manager) return fail(kErrorInvalidHandle);
    // All the bits in `need` must have been granted. A need of 0 only checks that the handle
    // belongs to a service.
    if ((h->access & need) != need) return fail(kErrorAccessDenied);
    return true;
}

// One call on an open service: the handle's rights checked, its row read inside a transaction.
struct ServiceCall {
    Store* st = nullptr;
    // Optional because a Transaction needs the store, which is known only in begin(). It lasts as
    // long as the ServiceCall, and a function that changes rows must commit it before returning.
    std::optional<Transaction> tx;
    Row row;

    bool begin(ScHandle h, std::uint32_t need) {
        if (!checkService(h, need)) return false;
        st = store();
        if (!st) return fail(kErrorInvalidHandle);
        tx.emplace(*st);
        // The handle does not keep the service alive: if the row was deleted after the handle was
        // opened, the call fails here. Every failure of begin() has set the last error, so callers
        // just return false.
        return loadRow(*st, h->name, row) || fail(kErrorServiceDoesNotExist);
    }
};

}  // namespace

// ---- Fixtures ----

bool addService(const ServiceConfig& config, std::uint32_t state, const ServiceBehaviour& behaviour) {
    Store* st = store();
    if (!st) return false;
    Row existing;
    if (loadRow(*st, config.name, existing)) {
        setLastError(kErrorServiceExists);
        return false;
    }
    // A fixture starts out settled: every state other than running, pending ones included, is
    // stored as stopped.
    return insertRow(*st, config, state == kServiceRunning ? kServiceRunning : kServiceStopped, behaviour);
}

bool setServiceBehaviour(const std::string& name, const ServiceBehaviour& b) {
    Store* st = store();
    Row row;
    if (!st || !loadRow(*st, name, row)) {
        setLastError(kErrorServiceDoesNotExist);
        return false;
    }
    // The state is left alone. A transition already under way keeps the polls it has left, but a
    // new wait hint or stall applies to it from the next read.
    Statement q(*st,
                "UPDATE services SET start_polls = ?, stop_polls = ?, wait_hint = ?, stalls = ?, start_error = ?, "
                "stop_error = ? WHERE name = ?");
    q.bind(1, b.startPolls)
        .bind(2, b.stopPolls)
        .bind(3, b.waitHint)
        .bind(4, b.stalls ? 1 : 0)
        .bind(5, b.startError)
        .bind(6, b.stopError)
        .bind(7, name);
    return q.run();
}

bool setServiceState(const std::string& name, std::uint32_t state) {
    Store* st = store();
    Row row;
    if (!st || !loadRow(*st, name, row)) {
        setLastError(kErrorServiceDoesNotExist);
        return false;
    }
    // Drops a transition in progress by clearing its polls and target, and does not look at
    // dependents. Setting a marked service to stopped removes it, through saveState.
    return saveState(*st, row.rec.config.name, state == kServiceRunning ? kServiceRunning : kServiceStopped, 0, 0, 0);
}

bool findService(const std::string& name, ServiceRecord& out) {
    Store* st = store();
    Row row;
    if (!st || !loadRow(*st, name, row)) return false;
    // Unlike queryServiceStatus, this look does not use up a poll of a pending service.
    out = row.rec;
    return true;
}

std::vector<ServiceRecord> listServices() {
    std::vector<ServiceRecord> out;
    Store* st = store();
    if (!st) return out;
    for (auto& r : loadAll(*st)) out.push_back(std::move(r.rec));
    return out;
}

bool serviceIsRunning(const std::string& name) {
    Store* st = store();
    Row row;
    // A service in a pending state does not count as running.
    return st && loadRow(*st, name, row) && row.rec.status.currentState == kServiceRunning;
}

void seedServices(Machine& machine, const OsProfile& profile) {
    Store& st = machine.store();
    ServiceBehaviour b;
    // With one poll, the first status query after a start still reports start pending and the
    // second reports running.
    b.startPolls = 1;
    b.stopPolls = 1;
    auto seed = [&](const ServiceConfig& config) {
        Row existing;
        // A service that already has a row is left as it is, so seeding again does not undo
        // changes to it.
        if (!loadRow(st, config.name, existing)) insertRow(st, config, kServiceRunning, b);
    };
    ServiceConfig spooler;
    spooler.name = "Spooler";
    spooler.displayName = "Print Spooler";
    const std::string spoolerProgram = profile.name == "nt4" ? "spoolss.exe" : "spoolsv.exe";
    spooler.binaryPath = "%SystemRoot%\\system32\\" + spoolerProgram;
    spooler.serviceType = kServiceWin32OwnProcess;
    spooler.startType = kServiceAutoStart;
    spooler.description = "Queues print jobs and hands them to the printers.";
    seed(spooler);
    // A 9x machine gets the Spooler row and nothing more, not even the program files written at
    // the end.
    if (!profile.nt) return;
    // The task scheduler: a program of its own up to 2000, then a library that the shared host
    // runs for it, named in the service's Parameters key.
    const bool hosted = profile.name != "nt4" && profile.name != "2000";
    ServiceConfig schedule;
    schedule.name = "Schedule";
    schedule.displayName = "Task Scheduler";
    // The bare file name is kept apart from its arguments because it also names the file created
    // below. A hosted scheduler gets "%SystemRoot%\System32\svchost.exe -k netsvcs" as its binary
    // path.
    const std::string scheduleProgram = hosted ? "svchost.exe" : profile.name == "2000" ? "MSTask.exe" : "AtSvc.Exe";
    schedule.binaryPath = "%SystemRoot%\\System32\\" + scheduleProgram + (hosted ? " -k netsvcs" : "");
    schedule.serviceType = hosted ? kServiceWin32ShareProcess : kServiceWin32OwnProcess;
    schedule.startType = kServiceAutoStart;
    schedule.description = "Starts programs at the times set for them.";
    seed(schedule);
    if (hosted) {
        // regPutString takes no machine, so the scope directs it to the one being seeded.
        RegistryMachineScope scope(machine);
        regPutString(RegRoot::LocalMachine, std::string(kServicesKey) + "\\Schedule\\Parameters", "ServiceDll",
                     "%SystemRoot%\\system32\\schedsvc.dll", kRegExpandSz);
    }
    // What these services run is there, as Windows installed it.
    std::vector<std::string> files = {spoolerProgram, scheduleProgram};
    if (hosted) files.push_back("schedsvc.dll");
    for (const auto& name : files) {
        const std::filesystem::path file = hostPathOnNewMachine(machine, profile.systemDir + "\\" + name);
        std::error_code ec;
        // A file already present is kept. The error code overload does not throw; a failed check
        // counts as absent and leads to the write.
        if (std::filesystem::exists(file, ec)) continue;
        // Only a short marker is written, beginning with the "MZ" signature of Windows
        // executables; it is not a program that could run.
        std::ofstream(file, std::ios::binary) << "MZ Windows' " << name;
    }
}

// ---- Calls ----

ScHandle openSCManager(const std::string& machineName, std::uint32_t access) {
    Machine* m = Machine::current();
    if (!m || !store()) {
        setLastError(kErrorInvalidHandle);
        return nullptr;
    }
    if (is9x()) {
        setLastError(kErrorCallNotImplemented);  // the 9x family has no service control manager
        return nullptr;
    }
    std::string own = m->setting("computer_name");
    // An empty name means this machine, and leading backslashes are dropped, so "\\BOX" is
    // compared as "BOX", ignoring case.
    std::string asked = machineName;
    while (asked.size() > 0 && asked[0] == '\\') asked.erase(0, 1);
    if (!asked.empty() && !equalsNoCaseAscii(asked, own)) {
        setLastError(kErrorRpcServerUnavailable);
        return nullptr;
    }
    // One bit outside the user's set refuses the whole request; rights are never trimmed to what
    // is allowed.
    if (!isAdministrator() && (access & ~kManagerUserAccess) != 0) {
        setLastError(kErrorAccessDenied);
        return nullptr;
    }
    auto* h = new ScObject;
    h->manager = true;
    h->access = access;
    setLastError(kErrorSuccess);
    return h;
}

ScHandle openService(ScHandle manager, const std::string& name, std::uint32_t access) {
    if (!manager || !manager->manager) {
        setLastError(kErrorInvalidHandle);
        return nullptr;
    }
    Store* st = store();
    Row row;
    // Looked up before the rights are checked, so an unknown name is reported as such to every
    // user.
    if (!st || !loadRow(*st, name, row)) {
        setLastError(kErrorServiceDoesNotExist);
        return nullptr;
    }
    if (!isAdministrator() && (access & ~kServiceUserAccess) != 0) {
        setLastError(kErrorAccessDenied);
        return nullptr;
    }
    auto* h = new ScObject;
    h->name = row.rec.config.name;
    h->access = access;
    setLastError(kErrorSuccess);
    return h;
}

ScHandle createService(ScHandle manager, const ServiceConfig& config, std::uint32_t access) {
    if (!manager || !manager->manager) {
        setLastError(kErrorInvalidHandle);
        return nullptr;
    }
    // No second administrator test is needed: openSCManager has already refused this right to
    // other users, and the manager's handle carries the result.
    if (!(manager->access & kScManagerCreateService)) {
        setLastError(kErrorAccessDenied);
        return nullptr;
    }
    // A separator is refused because the name becomes one part of a registry path: in
    // removeServiceKey a backslash would make it point at a nested key.
    if (config.name.empty() || config.name.size() > 256 || config.name.find_first_of("/\\") != std::string::npos) {
        setLastError(kErrorInvalidName);
        return nullptr;
    }
    if (config.binaryPath.empty()) {
        setLastError(kErrorInvalidParameter);
        return nullptr;
    }
    Store* st = store();
    if (!st) return nullptr;
    Transaction tx(*st);
    Row existing;
    if (loadRow(*st, config.name, existing)) {
        // A service marked for deletion holds its name until it stops, so its name cannot be used
        // again before then.
        setLastError(existing.rec.markedForDelete ? kErrorServiceMarkedForDelete : kErrorServiceExists);
        return nullptr;
    }
    if (!insertRow(*st, config, kServiceStopped, {}) || !tx.commit()) {
        setLastError(kErrorInvalidData);
        return nullptr;
    }
    auto* h = new ScObject;
    h->name = config.name;
    h->access = access;
    setLastError(kErrorSuccess);
    return h;
}

// Works for both kinds of handle, which must not be used afterwards. Closing has no bearing on
// deletion: a marked service goes when it stops, not with its last handle.
bool closeServiceHandle(ScHandle handle) {
    if (!handle) {
        setLastError(kErrorInvalidHandle);
        return false;
    }
    delete handle;
    return true;
}

bool startService(ScHandle service) {
    ServiceCall call;
    if (!call.begin(service, kServiceStart)) return false;
    const Row& row = call.row;
    if (row.rec.markedForDelete) return fail(kErrorServiceMarkedForDelete);
    // Anything but stopped counts as already running, a pending stop included.
    if (row.rec.status.currentState != kServiceStopped) return fail(kErrorServiceAlreadyRunning);
    if (row.rec.config.startType == kServiceDisabled) return fail(kErrorServiceDisabled);
    // The service's own name is in the set from the start, so a dependency circle that leads back
    // to it ends there.
    std::set<std::string> visiting{lowerCaseAscii(row.rec.config.name)};
    std::uint32_t error = 0;
    // Returns without a commit, unlike the case of the service's own start error below.
    if (!startDependencies(*call.st, row, visiting, error)) return fail(error);
    if (row.rec.behaviour.startError != 0) {
        call.tx->commit();  // the dependencies that did start stay running, as on Windows
        return fail(row.rec.behaviour.startError);
    }
    if (!beginTransition(*call.st, row, kServiceRunning) || !call.tx->commit()) return fail(kErrorInvalidData);
    return succeed();
}

bool controlService(ScHandle service, std::uint32_t control, ServiceStatus& status) {
    ServiceCall call;
    // Only a stop needs a right; other controls just need a service handle.
    if (!call.begin(service, control == kServiceControlStop ? kServiceStop : 0)) return false;
    const Row& row = call.row;
    std::uint32_t state = row.rec.status.currentState;
    // Reports the state without using up a poll, so repeated interrogation never moves a pending
    // service forward.
    if (control == kServiceControlInterrogate) {
        if (!isActive(state)) return fail(kErrorServiceNotActive);
        status = row.rec.status;
        return succeed();
    }
    if (control != kServiceControlStop) return fail(kErrorInvalidServiceControl);
    if (state == kServiceStopped) return fail(kErrorServiceNotActive);
    if (state != kServiceRunning) return fail(kErrorServiceCannotAcceptCtrl);
    // Checking direct dependents is enough to refuse the stop; the caller has to stop them first,
    // in the order enumDependentServices lists them.
    for (const auto& name : dependentsOf(*call.st, row.rec.config.name)) {
        Row other;
        if (loadRow(*call.st, name, other) && isActive(other.rec.status.currentState))
            return fail(kErrorDependentServicesRunning);
    }
    if (row.rec.behaviour.stopError != 0) return fail(row.rec.behaviour.stopError);
    if (!beginTransition(*call.st, row, kServiceStopped)) return fail(kErrorInvalidData);
    // Read again because the stop may have settled at once or become pending, and the caller is to
    // see which.
    Row after;
    if (loadRow(*call.st, row.rec.config.name, after)) {
        status = after.rec.status;
    } else {  // a service marked for delete went away as it stopped
        status = row.rec.status;
        status.currentState = kServiceStopped;
        status.checkPoint = 0;
        status.waitHint = 0;
    }
    call.tx->commit();
    return succeed();
}

bool queryServiceStatus(ScHandle service, ServiceStatus& status) {
    ServiceCall call;
    if (!call.begin(service, kServiceQueryStatus)) return false;
    const Row& row = call.row;
    status = row.rec.status;
    // The query reports the state, then the pending service makes one poll of progress.
    if (row.target != 0 && !row.rec.behaviour.stalls) {
        // With two start polls, the first query reports start pending with checkpoint 0 and stores
        // checkpoint 1 with one poll left; the second reports checkpoint 1 and settles; the third
        // reports running. A service that stalls never gets here and stays pending with its
        // checkpoint unchanged.
        if (row.pollsLeft <= 1) {
            // When a marked service settles as stopped, this removes it: the query still reports
            // stop pending, and the next one finds no service.
            saveState(*call.st, row.rec.config.name, row.target, 0, 0, 0);
        } else {
            saveState(*call.st, row.rec.config.name, row.rec.status.currentState, row.rec.status.checkPoint + 1,
                      row.pollsLeft - 1, row.target);
        }
        call.tx->commit();
    }
    return succeed();
}

bool queryServiceConfig(ScHandle service, ServiceConfig& out) {
    ServiceCall call;
    if (!call.begin(service, kServiceQueryConfig)) return false;
    out = call.row.rec.config;
    return succeed();
}

bool deleteService(ScHandle service) {
    ServiceCall call;
    if (!call.begin(service, kDelete)) return false;
    const Row& row = call.row;
    if (row.rec.markedForDelete) return fail(kErrorServiceMarkedForDelete);
    const bool stopped = row.rec.status.currentState == kServiceStopped;
    // A stopped service is deleted now. Any other keeps its state and is only marked: startService
    // then refuses it, and saveState deletes it once it stops.
    Statement q(*call.st, stopped ? "DELETE FROM services WHERE name = ?" : "UPDATE services SET marked = 1 WHERE name = ?");
    q.bind(1, row.rec.config.name);
    if (!q.run()) return fail(kErrorInvalidData);
    if (stopped) removeServiceKey(row.rec.config.name);
    if (!call.tx->commit()) return fail(kErrorInvalidData);
    return succeed();
}

bool enumDependentServices(ScHandle service, std::uint32_t stateFilter, std::size_t bufferSize,
                           std::vector<DependentService>& out, std::size_t& needed) {
    out.clear();
    needed = 0;
    if (!checkService(service, kServiceEnumerateDependents)) return false;
    Store* st = store();
    if (!st) return false;
    std::set<std::string> seen;
    std::vector<Row> dependents;
    collectDependents(*st, service->name, seen, dependents);
    // Gathered apart from `out`, so a caller whose buffer is too small gets an empty list along
    // with the size needed.
    std::vector<DependentService> result;
    for (const Row& r : dependents) {
        bool active = isActive(r.rec.status.currentState);
        if ((active && !(stateFilter & kServiceActive)) || (!active && !(stateFilter & kServiceInactive))) continue;
        result.push_back({r.rec.config.name, r.rec.config.displayName, r.rec.status});
        // Each entry counts a fixed 36 bytes plus both names with their NULs: "Fax" shown as "Fax
        // Service" takes 36 + 4 + 12 = 52.
        needed += 36 + r.rec.config.name.size() + 1 + r.rec.config.displayName.size() + 1;
    }
    // A caller can pass size 0 to learn the size and then call again; with nothing to list, size 0
    // already succeeds.
    if (needed > bufferSize) return fail(kErrorMoreData);
    out = std::move(result);
    return succeed();
}

bool serviceDescriptionSupported() {
    Machine* m = Machine::current();
    return m && !is9x() && m->setting("os") != "nt4";
}

bool changeServiceDescription(ScHandle service, const std::string& description) {
    // Comes before the handle check: on a system without descriptions the function itself is
    // reported as not found, whatever the handle.
    if (!serviceDescriptionSupported()) return fail(kErrorProcNotFound);
    ServiceCall call;
    if (!call.begin(service, kServiceChangeConfig)) return false;
    Statement q(*call.st, "UPDATE services SET description = ? WHERE name = ?");
    q.bind(1, description).bind(2, call.row.rec.config.name);
    return q.run() && call.tx->commit() ? succeed() : fail(kErrorInvalidData);
}

}  // namespace plat
