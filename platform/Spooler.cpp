/*
 * Plays the Windows print spooler for the current machine, with printers, drivers, ports,
 * monitors, jobs and settings kept as rows of the machine's store. The simulated spooler calls
 * first go through answer(), which checks that the service runs and applies scripted faults; the
 * seed and list functions go straight to the store, so fixtures work with the service stopped.
 * Enumerations load records, measure them and hand them over through deliver(), which plays the
 * two-step protocol of asking for a size and then for data. Calls on a printer need a handle from
 * openPrinter(), which closePrinter() frees. Results are reported through the return value and the
 * last error.
 */
#include "platform/Spooler.h"

#include <filesystem>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/KillPoint.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/PortMonitor.h"
#include "platform/Services.h"
#include "platform/ServicesText.h"
#include "platform/fixtures/PortMonitor.h"
#include "platform/fixtures/Services.h"
#include "platform/fixtures/Spooler.h"

namespace plat {

// What a PrinterHandle points to. It holds the name and not the record, so each call on the handle
// looks the printer up again and notices when it has gone meanwhile. The open functions allocate
// it and closePrinter() deletes it, so the caller owns it in between.
struct PrinterObject {
    std::string name;  // as stored
    // The access asked for when opening. Later calls test these bits and not the machine's
    // administrator setting, which counts at open time.
    std::uint32_t access = 0;
    std::string xcvMonitor;  // a port monitor's data channel: the monitor's name
};

namespace {

namespace fs = std::filesystem;

// Null when no machine is current. A store in hand therefore proves that Machine::current() is not
// null, which seedJob() and the open functions rely on.
Store* store() {
    Machine* m = Machine::current();
    if (!m) return nullptr;
    return &m->store();
}

std::string os() {
    Machine* m = Machine::current();
    return m ? m->setting("os") : std::string();
}

// An unset system or a missing machine gives an empty text, which counts as NT here.
bool is9x() {
    std::string o = os();
    return o == "95" || o == "98" || o == "98se" || o == "me";
}

// The spooler answers only while its service runs; a scripted fault may refuse the call.
// Returns the store, or null with the last error set.
Store* answer(const char* call, const std::string& target, std::uint32_t* faultError = nullptr) {
    // Without a machine there is no spooler to ask, which is told apart from a stopped service by
    // the error.
    Store* st = store();
    if (!st) {
        setLastError(kErrorInvalidHandle);
        return nullptr;
    }
    if (!serviceIsRunning("Spooler")) {
        setLastError(kErrorRpcServerUnavailable);
        return nullptr;
    }
    // The matching fault with the lowest id decides the call, and later ones wait until it is used
    // up. A fault with an empty target fits whatever the call is about; the enumerations of
    // printers, drivers, ports and monitors pass an empty target themselves, so a fault that names
    // a target does not reach them.
    Statement q(*st,
                "SELECT id, skip, times, error FROM spooler_faults WHERE call = ? AND (target = '' OR target = ?) "
                "ORDER BY id LIMIT 1");
    q.bind(1, call).bind(2, target);
    if (!q.step()) return st;
    std::int64_t id = q.getInt(0), skip = q.getInt(1), times = q.getInt(2);
    auto error = static_cast<std::uint32_t>(q.getInt(3));
    // Skips are spent before failures. With skip 1 and times 2, the first call passes, the second
    // and third fail, and the fourth finds the fault gone.
    if (skip > 0) {
        Statement u(*st, "UPDATE spooler_faults SET skip = skip - 1 WHERE id = ?");
        u.bind(1, id).run();
        return st;
    }
    // The last failure removes the row, so that a used-up fault no longer hides later ones. A
    // negative count matches neither branch and the fault stays for good.
    if (times == 1) {
        Statement d(*st, "DELETE FROM spooler_faults WHERE id = ?");
        d.bind(1, id).run();
    } else if (times > 1) {
        Statement u(*st, "UPDATE spooler_faults SET times = times - 1 WHERE id = ?");
        u.bind(1, id).run();
    }
    // A "buffer too small" fault has to come with a size to be believable, and that is known after
    // the records are read. Callers that pass faultError get the store and leave the failing to
    // deliver(); for other callers it is an ordinary refusal.
    if (faultError && error == kErrorInsufficientBuffer) {
        *faultError = error;  // the caller reports a size larger than what it has
        return st;
    }
    setLastError(error);
    return nullptr;
}

// The environment names are those the print API uses. is64 has no effect on 9x.
std::string environmentFor(bool nt, bool is64) {
    if (!nt) return "Windows 4.0";
    return is64 ? "Windows x64" : "Windows NT x86";
}

// Counts the terminating zero, so an empty text still takes one byte.
std::size_t textSize(const std::string& s) { return s.size() + 1; }

// Takes both separators. A path without one is returned whole, which addPrinterDriver() uses to
// tell a bare name from a path; a path that ends in a separator gives an empty name.
std::string fileNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Finishes an enumeration: fails with 122 (and the size) when the buffer is too small.
template <typename T>
bool deliver(std::vector<T>&& records, std::size_t size, std::uint32_t faultError, std::size_t bufferSize,
             std::vector<T>& out, std::size_t& needed) {
    // Adding bufferSize itself keeps the demand above whatever the caller brings. Records of 300
    // bytes and a buffer of 1000 give 1364; a retry with 1364 is told 1728.
    if (faultError == kErrorInsufficientBuffer) size += 64 + bufferSize;  // a list that keeps growing
    // Set on success as well as failure, since the caller needs the size to make its next buffer.
    needed = size;
    // An exact fit succeeds, and so does an empty list with a buffer of 0 bytes. On failure out is
    // left as it was.
    if (size > bufferSize) return fail(kErrorInsufficientBuffer);
    out = std::move(records);
    return succeed();
}

// The order is a contract with readPrinter(), which reads by index. The last two columns are
// computed: the number of jobs in the queue and whether the printer is the default one, so neither
// can go stale in the printer's row.
const char* const kPrinterColumns =
    "name, server, share, port, driver, comment, location, processor, datatype, attributes, status, "
    "(SELECT COUNT(*) FROM spooler_jobs j WHERE j.printer = spooler_printers.name), "
    "(SELECT COUNT(*) FROM spooler_settings s WHERE s.name = 'default_printer' AND s.value = spooler_printers.name "
    "COLLATE NOCASE)";

// Expects a row selected with kPrinterColumns; adding or moving a column there means changing the
// indexes here.
PrinterInfo readPrinter(Statement& q) {
    PrinterInfo p;
    p.name = q.getText(0);
    p.serverName = q.getText(1);
    p.shareName = q.getText(2);
    p.portName = q.getText(3);
    p.driverName = q.getText(4);
    p.comment = q.getText(5);
    p.location = q.getText(6);
    p.printProcessor = q.getText(7);
    p.dataType = q.getText(8);
    p.attributes = static_cast<std::uint32_t>(q.getInt(9));
    p.status = static_cast<std::uint32_t>(q.getInt(10));
    p.jobs = static_cast<std::uint32_t>(q.getInt(11));
    // The default flag is derived from the settings on each read. bindPrinter() takes it off again
    // before writing, or a former default printer would keep the flag in its row.
    if (q.getInt(12) != 0) p.attributes |= kPrinterAttributeDefault;
    return p;
}

std::vector<PrinterInfo> loadPrinters(Store& st) {
    std::string sql = std::string("SELECT ") + kPrinterColumns + " FROM spooler_printers ORDER BY id";
    Statement q(st, sql.c_str());
    std::vector<PrinterInfo> out;
    while (q.step()) out.push_back(readPrinter(q));
    return out;
}

bool loadPrinter(Store& st, const std::string& name, PrinterInfo& out) {
    std::string sql = std::string("SELECT ") + kPrinterColumns + " FROM spooler_printers WHERE name = ?";
    Statement q(st, sql.c_str());
    q.bind(1, name);
    if (!q.step()) return false;
    out = readPrinter(q);
    return true;
}

// A fixed part for the record plus its texts with their zeros. A printer with nine empty texts
// measures 84 + 9 = 93 bytes.
std::size_t printerSize(const PrinterInfo& p) {
    return 84 + textSize(p.serverName) + textSize(p.name) + textSize(p.shareName) + textSize(p.portName) +
           textSize(p.driverName) + textSize(p.comment) + textSize(p.location) + textSize(p.printProcessor) +
           textSize(p.dataType);
}

// Reads by index in the order of kDriverColumns. The dependent files share one column, one name
// per line, as saveDriver() joins them.
DriverInfo readDriver(Statement& q) {
    DriverInfo d;
    d.name = q.getText(0);
    d.environment = q.getText(1);
    d.version = static_cast<std::uint32_t>(q.getInt(2));
    d.driverPath = q.getText(3);
    d.dataFile = q.getText(4);
    d.configFile = q.getText(5);
    d.helpFile = q.getText(6);
    d.dependentFiles = splitText(q.getText(7), '\n');
    d.monitorName = q.getText(8);
    d.defaultDataType = q.getText(9);
    return d;
}

const char* const kDriverColumns =
    "name, environment, version, driver_path, data_file, config_file, help_file, dependent_files, monitor, "
    "default_datatype";

// An empty environment means the drivers of all environments. The placeholder exists just when
// there is something to bind, so the two tests on environment must stay alike.
std::vector<DriverInfo> loadDrivers(Store& st, const std::string& environment) {
    std::string sql = std::string("SELECT ") + kDriverColumns + " FROM spooler_drivers" +
                      (environment.empty() ? "" : " WHERE environment = ?") + " ORDER BY id";
    Statement q(st, sql.c_str());
    if (!environment.empty()) q.bind(1, environment);
    std::vector<DriverInfo> out;
    while (q.step()) out.push_back(readDriver(q));
    return out;
}

// The dependent files are measured as a list of zero-terminated names closed by one more zero,
// which is the single 1 at the end. Two names of five letters add 6 + 6 + 1 = 13 bytes; no names
// still add 1.
std::size_t driverSize(const DriverInfo& d) {
    std::size_t n = 40 + textSize(d.name) + textSize(d.environment) + textSize(d.driverPath) + textSize(d.dataFile) +
                    textSize(d.configFile) + textSize(d.helpFile) + textSize(d.monitorName) +
                    textSize(d.defaultDataType) + 1;
    for (const auto& f : d.dependentFiles) n += textSize(f);
    return n;
}

std::vector<PortInfo> loadPorts(Store& st) {
    Statement q(st, "SELECT name, monitor, description, type FROM spooler_ports ORDER BY id");
    std::vector<PortInfo> out;
    while (q.step())
        out.push_back({q.getText(0), q.getText(1), q.getText(2), static_cast<std::uint32_t>(q.getInt(3))});
    return out;
}

std::vector<MonitorInfo> loadMonitors(Store& st) {
    Statement q(st, "SELECT name, environment, dll FROM spooler_monitors ORDER BY id");
    std::vector<MonitorInfo> out;
    while (q.step()) out.push_back({q.getText(0), q.getText(1), q.getText(2)});
    return out;
}

// Keeps what a caller may see beside the script that drives the job. enumJobs() needs both,
// listJobs() drops the script.
struct JobRow {
    JobInfo info;
    JobScript script;
};

// Jobs come in id order, which is the order of queueing. An empty printer name means the jobs of
// all queues.
std::vector<JobRow> loadJobs(Store& st, const std::string& printer) {
    std::string sql =
        "SELECT id, printer, machine, user, document, datatype, status, pages, printed, reads, then_status, finishes "
        "FROM spooler_jobs";
    if (!printer.empty()) sql += " WHERE printer = ?";
    sql += " ORDER BY id";
    Statement q(st, sql.c_str());
    if (!printer.empty()) q.bind(1, printer);
    std::vector<JobRow> out;
    std::string last;
    std::uint32_t position = 0;
    while (q.step()) {
        JobRow r;
        r.info.jobId = static_cast<std::uint32_t>(q.getInt(0));
        r.info.printerName = q.getText(1);
        r.info.machineName = q.getText(2);
        r.info.userName = q.getText(3);
        r.info.document = q.getText(4);
        r.info.dataType = q.getText(5);
        r.info.status = static_cast<std::uint32_t>(q.getInt(6));
        r.info.totalPages = static_cast<std::uint32_t>(q.getInt(7));
        r.info.pagesPrinted = static_cast<std::uint32_t>(q.getInt(8));
        r.script.reads = static_cast<int>(q.getInt(9));
        r.script.thenStatus = static_cast<std::uint32_t>(q.getInt(10));
        r.script.finishes = q.getInt(11) != 0;
        // Positions are counted from 1 while reading and are not stored, so the jobs behind a
        // deleted one move up by themselves: jobs 4, 7 and 9 of one queue are at 1, 2 and 3, and
        // without job 4 the others are at 1 and 2.
        if (!equalsNoCaseAscii(last, r.info.printerName)) position = 0;
        last = r.info.printerName;
        r.info.position = ++position;
        out.push_back(std::move(r));
    }
    return out;
}

// Printers marked for deletion go once no job waits in their queue, and with them their
// place as the default printer.
bool finishPendingDeletions(Store& st) {
    // One condition serves both deletions below, so that they agree on which printers go.
    const std::string idle =
        "SELECT name FROM spooler_printers WHERE (status & " + std::to_string(kPrinterStatusPendingDeletion) +
        ") != 0 AND NOT EXISTS (SELECT 1 FROM spooler_jobs j WHERE j.printer = spooler_printers.name)";
    // Prepared here and run first: it finds the names through the printers' rows, so once those
    // were deleted it would match nothing and the setting would name a printer that is gone.
    Statement def(
        st, ("DELETE FROM spooler_settings WHERE name = 'default_printer' AND value COLLATE NOCASE IN (" + idle + ")")
                .c_str());
    Statement gone(st, ("DELETE FROM spooler_printers WHERE name IN (" + idle + ")").c_str());
    // The printers stay when clearing the setting fails. Callers run this inside their own
    // transaction, together with the change that emptied the queue or set the mark.
    return def.run() && gone.run();
}

// The spooler's answer to an enumeration of records that `load` reads and `sizeOf` measures.
template <typename T, typename Load, typename Size>
bool enumerate(const char* call, Load load, Size sizeOf, std::size_t bufferSize, std::vector<T>& out,
               std::size_t& needed) {
    // Cleared before the service is asked, so a refused call leaves no records or size from an
    // earlier one.
    out.clear();
    needed = 0;
    std::uint32_t faultError = 0;
    Store* st = answer(call, "", &faultError);
    if (!st) return false;
    std::vector<T> records = load(*st);
    std::size_t size = 0;
    // The whole list is measured before anything is handed over: the caller gets all records or
    // none, with the size it needs.
    for (const auto& r : records) size += sizeOf(r);
    return deliver(std::move(records), size, faultError, bufferSize, out, needed);
}

// Any version counts. Printers name a driver without its version.
bool driverExists(Store& st, const std::string& name, const std::string& environment) {
    Statement q(st, "SELECT 1 FROM spooler_drivers WHERE name = ? AND environment = ?");
    q.bind(1, name).bind(2, environment);
    return q.step();
}

bool portExists(Store& st, const std::string& name) {
    Statement q(st, "SELECT 1 FROM spooler_ports WHERE name = ?");
    q.bind(1, name);
    return q.step();
}

// Binds the stored fields of a printer to parameters 1 to 11.
Statement& bindPrinter(Statement& q, const PrinterInfo& p) {
    // Parameter 1 is the name, and the UPDATE in setPrinter() uses it twice, as the new value and
    // as the key. Renumbering here affects both statements that bind a printer.
    return q.bind(1, p.name)
        .bind(2, p.serverName)
        .bind(3, p.shareName)
        .bind(4, p.portName)
        .bind(5, p.driverName)
        .bind(6, p.comment)
        .bind(7, p.location)
        .bind(8, p.printProcessor)
        .bind(9, p.dataType)
        .bind(10, p.attributes & ~static_cast<std::uint32_t>(kPrinterAttributeDefault))
        .bind(11, p.status);
}

// Checks nothing itself; seedPrinter() and addPrinter() have already refused empty and existing
// names.
bool insertPrinter(Store& st, const PrinterInfo& p) {
    Statement q(st,
                "INSERT INTO spooler_printers(name, server, share, port, driver, comment, location, processor, "
                "datatype, attributes, status) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    return bindPrinter(q, p).run();
}

bool printerExists(Store& st, const std::string& name) {
    Statement q(st, "SELECT 1 FROM spooler_printers WHERE name = ?");
    q.bind(1, name);
    return q.step();
}

// An environment that is not recognised falls to the folder for 32-bit NT, which also covers
// "Windows NT x86" itself.
std::string driverFolderName(const std::string& environment) {
    if (equalsNoCaseAscii(environment, "Windows x64")) return "x64";
    if (equalsNoCaseAscii(environment, "Windows 4.0")) return "WIN40";
    if (equalsNoCaseAscii(environment, "Windows IA64")) return "IA64";
    return "W32X86";
}

// Where the files of an installed driver live: the version folder (the system folder on 9x).
std::string installFolder(const DriverInfo& d) {
    std::string dir;
    getPrinterDriverDirectory(d.environment, dir);
    // These environments have no version folders, so the driver directory itself is the place.
    if (is9x() || equalsNoCaseAscii(d.environment, "Windows 4.0")) return dir;
    // Version 3 of a "Windows NT x86" driver lives in spool\drivers\W32X86\3 below the system
    // folder.
    return dir + "\\" + std::to_string(d.version);
}

// Each missing folder is made in the one found before it, name by name (createDirectory).
bool makeFolders(const std::string& winFolder) {
    const std::string full = fullWindowsPath(winFolder);
    if (full.size() < 3 || full[1] != ':') return false;
    // The search starts at 3 to step over the root, such as C:\. For C:\A\B it makes C:\A at the
    // first backslash; the next search finds none, and substr up to npos then gives the full path
    // for the last round.
    for (std::size_t at = full.find('\\', 3);; at = full.find('\\', at + 1)) {
        // A name that already exists is no failure here, since most of the path usually stands.
        if (!createDirectory(full.substr(0, at)) && lastError() != kErrorAlreadyExists) return false;
        if (at == std::string::npos) break;
    }
    // "Already exists" may also mean a file or a link with that name. Driver files must not be
    // written through a link to some other place, so the result is looked at once more.
    const std::uint32_t attributes = getFileAttributes(full);
    return attributes != kInvalidAttributes && (attributes & kAttrDirectory) && !(attributes & kAttrReparsePoint);
}

// The pointers lead into d, so that callers can rewrite the paths in place. They hold as long as d
// lives and its dependentFiles are not resized. Empty paths are included, and callers have to pass
// over them.
std::vector<std::string*> driverFiles(DriverInfo& d) {
    std::vector<std::string*> files{&d.driverPath, &d.dataFile, &d.configFile, &d.helpFile};
    for (auto& f : d.dependentFiles) files.push_back(&f);
    return files;
}

bool saveDriver(Store& st, const DriverInfo& d) {
    // Name, environment and version together identify an installed driver. Installing the same
    // three again replaces the entry; another version gets a row of its own beside it.
    Statement del(st, "DELETE FROM spooler_drivers WHERE name = ? AND environment = ? AND version = ?");
    del.bind(1, d.name).bind(2, d.environment).bind(3, d.version).run();
    Statement q(st,
                "INSERT INTO spooler_drivers(name, environment, version, driver_path, data_file, config_file, "
                "help_file, dependent_files, monitor, default_datatype) VALUES(?,?,?,?,?,?,?,?,?,?)");
    q.bind(1, d.name)
        .bind(2, d.environment)
        .bind(3, d.version)
        .bind(4, d.driverPath)
        .bind(5, d.dataFile)
        .bind(6, d.configFile)
        .bind(7, d.helpFile)
        .bind(8, joinText(d.dependentFiles, '\n'))
        .bind(9, d.monitorName)
        .bind(10, d.defaultDataType);
    return q.run();
}

// Fills in the defaults before a driver is placed or saved, so that the folder and the row agree
// on the environment.
DriverInfo withEnvironment(const DriverInfo& driver) {
    DriverInfo d = driver;
    if (d.environment.empty()) d.environment = currentEnvironment();
    // "Windows 4.0" has no version folders, so two versions would share their files. With one
    // fixed version the second installation replaces the first entry.
    if (equalsNoCaseAscii(d.environment, "Windows 4.0")) d.version = 0;
    return d;
}

}  // namespace

// ---- Fixtures ----

bool seedPrinter(const PrinterInfo& printer) {
    Store* st = store();
    if (!st) return false;
    if (printer.name.empty()) return fail(kErrorInvalidPrinterName);
    if (printerExists(*st, printer.name)) return fail(kErrorPrinterAlreadyExists);
    return insertPrinter(*st, printer) ? succeed() : fail(kErrorInvalidData);
}

// Installs a driver without source files. The paths given supply just the file names; the record
// is rewritten to point into the install folder.
bool seedPrinterDriver(const DriverInfo& driver) {
    Store* st = store();
    if (!st || driver.name.empty()) return fail(kErrorInvalidParameter);
    DriverInfo d = withEnvironment(driver);
    std::string folder = installFolder(d);
    makeFolders(folder);
    for (std::string* f : driverFiles(d)) {
        if (f->empty()) continue;
        *f = folder + "\\" + fileNameOf(*f);
        // A missing file is made empty, so that code looking for the driver's files finds them.
        // One that a fixture has already written keeps its content.
        if (getFileAttributes(*f) == kInvalidAttributes) writeFileAtomic(*f, "");
    }
    return saveDriver(*st, d) ? succeed() : fail(kErrorInvalidData);
}

bool seedPort(const PortInfo& port) {
    Store* st = store();
    if (!st || port.name.empty()) return fail(kErrorInvalidParameter);
    if (portExists(*st, port.name)) return fail(kErrorAlreadyExists);
    Statement q(*st, "INSERT INTO spooler_ports(name, monitor, description, type) VALUES(?,?,?,?)");
    q.bind(1, port.name).bind(2, port.monitorName).bind(3, port.description).bind(4, port.type);
    return q.run() ? succeed() : fail(kErrorInvalidData);
}

// Returns the id of the new job, or 0 on failure. The script tells how many reads the job lasts
// and what becomes of it then; enumJobs() carries it out.
std::uint32_t seedJob(const std::string& printer, const std::string& document, std::uint32_t status,
                      const JobScript& script) {
    Store* st = store();
    if (!st || !printerExists(*st, printer)) {
        setLastError(kErrorInvalidPrinterName);
        return 0;
    }
    Machine* m = Machine::current();
    Statement q(*st,
                "INSERT INTO spooler_jobs(printer, machine, user, document, status, reads, then_status, finishes) "
                "VALUES(?,?,?,?,?,?,?,?)");
    q.bind(1, printer)
        .bind(2, "\\\\" + m->setting("computer_name"))
        .bind(3, m->setting("user_name"))
        .bind(4, document)
        .bind(5, status)
        .bind(6, script.reads)
        .bind(7, script.thenStatus)
        .bind(8, script.finishes ? 1 : 0);
    if (!q.run()) return 0;
    // Gives the id of the latest insert, so no other insert may come between the two statements.
    Statement id(*st, "SELECT last_insert_rowid()");
    return id.step() ? static_cast<std::uint32_t>(id.getInt(0)) : 0;
}

std::vector<PrinterInfo> listPrinters() {
    Store* st = store();
    return st ? loadPrinters(*st) : std::vector<PrinterInfo>{};
}

std::vector<DriverInfo> listPrinterDrivers() {
    Store* st = store();
    return st ? loadDrivers(*st, "") : std::vector<DriverInfo>{};
}

std::vector<PortInfo> listPorts() {
    Store* st = store();
    return st ? loadPorts(*st) : std::vector<PortInfo>{};
}

std::vector<MonitorInfo> listMonitors() {
    Store* st = store();
    return st ? loadMonitors(*st) : std::vector<MonitorInfo>{};
}

// Looks without touching: unlike enumJobs(), it does not move the jobs' scripts on, so a test can
// inspect the queue as often as it likes.
std::vector<JobInfo> listJobs(const std::string& printer) {
    std::vector<JobInfo> out;
    Store* st = store();
    if (!st) return out;
    for (auto& r : loadJobs(*st, printer)) out.push_back(std::move(r.info));
    return out;
}

bool addSpoolerFault(const std::string& call, const std::string& target, std::uint32_t error, std::uint32_t skip,
                     int times) {
    Store* st = store();
    // A count of 0 is refused because answer() treats a row that is neither 1 nor more as one
    // without end.
    if (!st || times == 0) return false;
    Statement q(*st, "INSERT INTO spooler_faults(call, target, skip, times, error) VALUES(?,?,?,?,?)");
    // A negative count is stored as -1 and means that the fault stays for good.
    q.bind(1, call).bind(2, target).bind(3, skip).bind(4, times < 0 ? -1 : times).bind(5, error);
    return q.run();
}

// Gives a new machine its services first and then the monitors and ports of its system.
void seedSpooler(Machine& machine, const OsProfile& profile) {
    seedServices(machine, profile);
    Store& st = machine.store();
    std::string env = environmentFor(profile.nt, profile.is64);
    std::vector<MonitorInfo> monitors{{"Local Port", env, profile.nt ? "localspl.dll" : "spoolss.dll"}};
    // The TCP/IP monitor is left out for 9x and for NT 4.
    if (profile.nt && profile.name != "nt4") monitors.push_back({"Standard TCP/IP Port", env, "tcpmon.dll"});
    for (const auto& mon : monitors) {
        // A row that would break a uniqueness rule of the table is passed over and does not stop
        // the seeding.
        Statement q(st, "INSERT OR IGNORE INTO spooler_monitors(name, environment, dll) VALUES(?,?,?)");
        q.bind(1, mon.name).bind(2, mon.environment).bind(3, mon.dllName).run();
    }
    for (const char* port : {"LPT1:", "LPT2:", "LPT3:", "COM1:", "COM2:", "COM3:", "COM4:", "FILE:"}) {
        Statement q(st, "INSERT OR IGNORE INTO spooler_ports(name, monitor, description) VALUES(?,?,?)");
        q.bind(1, port).bind(2, "Local Port").bind(3, "Local Port").run();
    }
}

// ---- Calls ----

std::string currentEnvironment() {
    Machine* m = Machine::current();
    return environmentFor(!is9x(), m && m->setting("os_64bit") == "1");
}

// Does not ask the service, so the folder can be had while the spooler is stopped.
bool getPrinterDriverDirectory(const std::string& environment, std::string& folder) {
    Machine* m = Machine::current();
    if (!m) return fail(kErrorInvalidHandle);
    std::string sys = m->setting("system_dir");
    // 9x keeps driver files in the system folder, whatever environment is named.
    if (is9x()) {
        folder = sys;
        return succeed();
    }
    folder = sys + "\\spool\\drivers\\" + driverFolderName(environment.empty() ? currentEnvironment() : environment);
    return succeed();
}

bool enumPrinters(std::uint32_t flags, std::size_t bufferSize, std::vector<PrinterInfo>& out, std::size_t& needed) {
    // Flags that name neither kind count as a request for local printers. On 9x that request also
    // brings the connections; on NT these come only when asked for.
    bool local = (flags & kPrinterEnumLocal) || !(flags & kPrinterEnumConnections);
    bool connections = (flags & kPrinterEnumConnections) || (local && is9x());
    auto load = [&](Store& st) {
        std::vector<PrinterInfo> records;
        for (auto& p : loadPrinters(st)) {
            // A printer with a server name is a connection, one without is local.
            if (p.serverName.empty() ? local : connections) records.push_back(std::move(p));
        }
        return records;
    };
    return enumerate("EnumPrinters", load, printerSize, bufferSize, out, needed);
}

bool enumPrinterDrivers(const std::string& environment, std::size_t bufferSize, std::vector<DriverInfo>& out,
                        std::size_t& needed) {
    // The empty environment is replaced here because loadDrivers() would take it to mean all
    // environments.
    auto load = [&](Store& st) { return loadDrivers(st, environment.empty() ? currentEnvironment() : environment); };
    return enumerate("EnumPrinterDrivers", load, driverSize, bufferSize, out, needed);
}

bool enumPorts(std::size_t bufferSize, std::vector<PortInfo>& out, std::size_t& needed) {
    auto size = [](const PortInfo& p) {
        return 20 + textSize(p.name) + textSize(p.monitorName) + textSize(p.description);
    };
    return enumerate("EnumPorts", loadPorts, size, bufferSize, out, needed);
}

bool enumMonitors(std::size_t bufferSize, std::vector<MonitorInfo>& out, std::size_t& needed) {
    auto size = [](const MonitorInfo& m) { return 12 + textSize(m.name) + textSize(m.environment) + textSize(m.dllName); };
    return enumerate("EnumMonitors", loadMonitors, size, bufferSize, out, needed);
}

namespace {

// The space at the end belongs to the prefix. addPrinter() refuses commas in names, so a printer
// added that way cannot be taken for a monitor channel.
const char kXcvMonitorPrefix[] = ",XcvMonitor ";

// Opens a data channel to a port monitor instead of a printer. An unknown monitor is reported
// before the rights are looked at.
PrinterHandle openXcvMonitor(Store& st, const std::string& monitor, std::uint32_t access) {
    Statement q(st, "SELECT name FROM spooler_monitors WHERE name = ?");
    q.bind(1, monitor);
    if (!q.step()) {
        setLastError(kErrorInvalidPrinterName);
        return nullptr;
    }
    Machine* m = Machine::current();
    // Both are needed: the caller must ask for the administer right, and the user must be an
    // administrator. Without the setting the user counts as one.
    if (!(access & kServerAccessAdminister) || m->setting("administrator", "1") != "1") {
        setLastError(kErrorAccessDenied);
        return nullptr;
    }
    auto* h = new PrinterObject;
    // The monitor's name is taken from the table, so the handle carries the stored spelling and
    // not the caller's.
    h->name = std::string(kXcvMonitorPrefix) + q.getText(0);
    h->access = access;
    h->xcvMonitor = q.getText(0);
    succeed();
    return h;
}

}  // namespace

// Lets other parts of the platform pass through the same gate. No faultError is handed on, so a
// "buffer too small" fault refuses the call like any other.
Store* spoolerAnswer(const char* call, const std::string& target) { return answer(call, target); }

// Empty for a printer's handle and for null, which is how a data channel is told from a printer.
std::string xcvMonitorOf(PrinterHandle handle) { return handle ? handle->xcvMonitor : std::string(); }

PrinterHandle openPrinter(const std::string& name, std::uint32_t access) {
    Store* st = answer("OpenPrinter", name);
    if (!st) return nullptr;
    // Must come before the lookup among the printers. The prefix has 12 characters and sizeof
    // counts its zero too, hence the - 1: ",XcvMonitor Local Port" leaves "Local Port".
    if (name.rfind(kXcvMonitorPrefix, 0) == 0)
        return openXcvMonitor(*st, name.substr(sizeof kXcvMonitorPrefix - 1), access);
    PrinterInfo p;
    if (!loadPrinter(*st, name, p)) {
        setLastError(kErrorInvalidPrinterName);
        return nullptr;
    }
    Machine* m = Machine::current();
    // Here the right is refused only if it was asked for. A plain user can open the printer with
    // less access, and calls that change it then fail on the handle's access bits.
    if ((access & kPrinterAccessAdminister) && m->setting("administrator", "1") != "1") {
        setLastError(kErrorAccessDenied);
        return nullptr;
    }
    auto* h = new PrinterObject;
    h->name = p.name;
    h->access = access;
    succeed();
    return h;
}

bool closePrinter(PrinterHandle printer) {
    if (!printer) return fail(kErrorInvalidHandle);
    delete printer;
    return succeed();
}

bool setPrinterControl(PrinterHandle printer, std::uint32_t command) {
    if (!printer) return fail(kErrorInvalidHandle);
    Store* st = answer("SetPrinter", printer->name);
    if (!st) return false;
    // Tested after answer(), so a stopped service or a scripted fault is reported before a lack of
    // rights.
    if (!(printer->access & kPrinterAccessAdminister)) return fail(kErrorAccessDenied);
    PrinterInfo p;
    if (!loadPrinter(*st, printer->name, p)) return fail(kErrorInvalidPrinterName);
    const char* sql = nullptr;
    switch (command) {
        case kPrinterControlPause:
            // Bit 1 is the paused state. Pause and resume change that bit alone, so a mark for
            // deletion survives both: 4 becomes 5 and then 4 again.
            sql = "UPDATE spooler_printers SET status = status | 1 WHERE name = ?";
            break;
        case kPrinterControlResume:
            sql = "UPDATE spooler_printers SET status = status & ~1 WHERE name = ?";
            break;
        case kPrinterControlPurge:
            // An emptied queue may have been the last thing that kept a printer marked for
            // deletion, which is why the pending deletions are looked at below.
            sql = "DELETE FROM spooler_jobs WHERE printer = ?";
            break;
        default:
            return fail(kErrorInvalidPrinterCommand);
    }
    // The fax printer of Vista takes no pause or resume.
    if (command != kPrinterControlPurge && (p.attributes & kPrinterAttributeFax) && os() == "vista")
        return fail(kErrorInvalidParameter);
    // Commit is reached only when the command and the pending deletions have both succeeded.
    Transaction tx(*st);
    Statement q(*st, sql);
    q.bind(1, p.name);
    return q.run() && finishPendingDeletions(*st) && tx.commit() ? succeed() : fail(kErrorInvalidData);
}

bool setPrinter(PrinterHandle printer, const PrinterInfo& info) {
    if (!printer) return fail(kErrorInvalidHandle);
    Store* st = answer("SetPrinter", printer->name);
    if (!st) return false;
    if (!(printer->access & kPrinterAccessAdminister)) return fail(kErrorAccessDenied);
    PrinterInfo p;
    if (!loadPrinter(*st, printer->name, p)) return fail(kErrorInvalidPrinterName);
    // The driver is checked only when it changes, so a printer whose driver is not installed can
    // still have its comment or port set.
    if (!equalsNoCaseAscii(info.driverName, p.driverName) && !driverExists(*st, info.driverName, currentEnvironment()))
        return fail(kErrorUnknownPrinterDriver);
    // Six fields come from the caller. Name, server, print processor, data type and status keep
    // their stored values, so this call can neither rename a printer nor lift its pause or mark
    // for deletion.
    PrinterInfo merged = p;
    merged.shareName = info.shareName;
    merged.portName = info.portName;
    merged.driverName = info.driverName;
    merged.comment = info.comment;
    merged.location = info.location;
    merged.attributes = info.attributes;
    Statement q(*st,
                "UPDATE spooler_printers SET name = ?1, server = ?2, share = ?3, port = ?4, driver = ?5, comment = ?6, "
                "location = ?7, processor = ?8, datatype = ?9, attributes = ?10, status = ?11 WHERE name = ?1");
    return bindPrinter(q, merged).run() ? succeed() : fail(kErrorInvalidData);
}

bool getPrinter(PrinterHandle printer, PrinterInfo& out) {
    if (!printer) return fail(kErrorInvalidHandle);
    Store* st = answer("GetPrinter", printer->name);
    if (!st) return false;
    return loadPrinter(*st, printer->name, out) ? succeed() : fail(kErrorInvalidPrinterName);
}

// Marks the printer first and then removes it if its queue is empty. With jobs waiting it stays
// listed with the mark until a purge or the last job's end takes it. The handle is not freed and
// still has to be closed.
bool deletePrinter(PrinterHandle printer) {
    if (!printer) return fail(kErrorInvalidHandle);
    Store* st = answer("DeletePrinter", printer->name);
    if (!st) return false;
    if (!(printer->access & kPrinterAccessAdminister)) return fail(kErrorAccessDenied);
    Transaction tx(*st);
    Statement q(*st, "UPDATE spooler_printers SET status = status | ? WHERE name = ?");
    q.bind(1, kPrinterStatusPendingDeletion).bind(2, printer->name);
    return q.run() && finishPendingDeletions(*st) && tx.commit() ? succeed() : fail(kErrorInvalidData);
}

// first counts from 0 within the queue. Reading is what drives the scripted jobs, so a successful
// call can change what the next one returns.
bool enumJobs(PrinterHandle printer, std::uint32_t first, std::uint32_t count, std::size_t bufferSize,
              std::vector<JobInfo>& out, std::size_t& needed) {
    out.clear();
    needed = 0;
    if (!printer) return fail(kErrorInvalidHandle);
    std::uint32_t faultError = 0;
    Store* st = answer("EnumJobs", printer->name, &faultError);
    if (!st) return false;
    // Opened before the read, so that the list handed out and the script steps that follow from it
    // belong together.
    Transaction tx(*st);
    std::vector<JobRow> rows = loadJobs(*st, printer->name);
    std::vector<JobInfo> records;
    std::size_t size = 0;
    for (std::size_t i = first; i < rows.size() && records.size() < count; ++i) {
        const JobInfo& j = rows[i].info;
        size += 64 + textSize(j.printerName) + textSize(j.machineName) + textSize(j.userName) + textSize(j.document) +
                textSize(j.dataType);
        // Copied and not moved, because the rows are needed again below for the script steps.
        records.push_back(j);
    }
    // Leaves before the scripts are touched: a call that only asks for the size uses up no read.
    if (!deliver(std::move(records), size, faultError, bufferSize, out, needed)) return false;
    // A job read moves its script on by one.
    for (std::size_t i = first; i < rows.size() && i < first + out.size(); ++i) {
        const JobRow& r = rows[i];
        // A negative count marks a job without a script or one whose script has run out.
        if (r.script.reads < 0) continue;
        // With reads 2 and finishes set, the first read leaves 1, the second still returns the job
        // and then deletes it, and the third no longer finds it. The caller sees the state from
        // before the step.
        if (r.script.reads > 1) {
            Statement u(*st, "UPDATE spooler_jobs SET reads = reads - 1 WHERE id = ?");
            u.bind(1, r.info.jobId).run();
        } else if (r.script.finishes) {
            Statement d(*st, "DELETE FROM spooler_jobs WHERE id = ?");
            d.bind(1, r.info.jobId).run();
            // This may have been the last job of a printer marked for deletion.
            finishPendingDeletions(*st);
        } else {
            // The job stays with its new status, and reads at -1 keeps later reads from changing
            // it again.
            Statement u(*st, "UPDATE spooler_jobs SET reads = -1, status = ? WHERE id = ?");
            u.bind(1, r.script.thenStatus).bind(2, r.info.jobId).run();
        }
    }
    tx.commit();
    return succeed();
}

bool addPrinter(const PrinterInfo& printer) {
    Store* st = answer("AddPrinter", printer.name);
    if (!st) return false;
    // A backslash would look like a path to a server, and a comma separates names elsewhere, as in
    // the monitor prefix.
    if (printer.name.empty() || printer.name.find_first_of("\\,") != std::string::npos)
        return fail(kErrorInvalidPrinterName);
    if (printerExists(*st, printer.name)) return fail(kErrorPrinterAlreadyExists);
    if (!driverExists(*st, printer.driverName, currentEnvironment())) return fail(kErrorUnknownPrinterDriver);
    // A printer may pool several ports, as in "LPT1:,LPT2:". One unknown name among them refuses
    // the printer.
    std::vector<std::string> ports = splitText(printer.portName, ',');
    if (ports.empty()) return fail(kErrorUnknownPort);
    for (const auto& port : ports) {
        if (!portExists(*st, port)) return fail(kErrorUnknownPort);
    }
    PrinterInfo p = printer;
    // What is added here is local by definition, so server name and network flag from the caller
    // are dropped. A share name brings the shared flag with it.
    p.serverName.clear();
    p.attributes = (p.attributes | kPrinterAttributeLocal) & ~static_cast<std::uint32_t>(kPrinterAttributeNetwork);
    if (!p.shareName.empty()) p.attributes |= kPrinterAttributeShared;
    return insertPrinter(*st, p) ? succeed() : fail(kErrorInvalidData);
}

// Copies the driver's files into its install folder and then saves the entry. The entry comes
// last, so a missing or uncopied file leaves no record of a driver that is incomplete.
bool addPrinterDriver(const DriverInfo& driver) {
    Store* st = answer("AddPrinterDriver", driver.name);
    if (!st) return false;
    if (driver.name.empty() || driver.driverPath.empty()) return fail(kErrorInvalidParameter);
    DriverInfo d = withEnvironment(driver);
    std::string staging;
    getPrinterDriverDirectory(d.environment, staging);
    std::string folder = installFolder(d);
    if (!makeFolders(folder)) return fail(kErrorPathNotFound);
    for (std::string* f : driverFiles(d)) {
        if (f->empty()) continue;
        std::string name = fileNameOf(*f);
        std::string target = folder + "\\" + name;
        // Tried in this order: the path as given, if it has a folder; the driver directory, where
        // installers put files beforehand; and the install folder, for a file that is already in
        // place.
        std::vector<std::string> candidates;
        if (name != *f) candidates.push_back(*f);
        candidates.push_back(staging + "\\" + name);
        candidates.push_back(target);
        bool found = false;
        for (const auto& source : candidates) {
            std::uint32_t attrs = getFileAttributes(source);
            if (attrs == kInvalidAttributes || (attrs & kAttrDirectory)) continue;
            // Where the source is the target itself, there is nothing to copy and the file counts
            // as found. A failed copy ends the call with the error that copyFile() left.
            if (!equalsNoCaseAscii(fullWindowsPath(source), fullWindowsPath(target)) && !copyFile(source, target, false))
                return false;
            found = true;
            break;
        }
        if (!found) return fail(kErrorFileNotFound);
        *f = target;
    }
    return saveDriver(*st, d) ? succeed() : fail(kErrorInvalidData);
}

bool deletePrinterDriver(const std::string& environment, const std::string& name, bool deleteFiles) {
    Store* st = answer("DeletePrinterDriver", name);
    if (!st) return false;
    std::string env = environment.empty() ? currentEnvironment() : environment;
    std::vector<DriverInfo> gone;
    std::vector<DriverInfo> remaining;
    // All environments are read, since a file may be shared with a driver of another one. Every
    // version of the named driver goes into gone.
    for (auto& d : loadDrivers(*st, "")) {
        const bool thisOne = equalsNoCaseAscii(d.environment, env) && equalsNoCaseAscii(d.name, name);
        (thisOne ? gone : remaining).push_back(std::move(d));
    }
    if (gone.empty()) return fail(kErrorUnknownPrinterDriver);
    // Printers use the driver of the machine's own environment, so one for another environment can
    // go even if a printer names the same driver.
    if (equalsNoCaseAscii(env, currentEnvironment())) {
        Statement used(*st, "SELECT 1 FROM spooler_printers WHERE driver = ? COLLATE NOCASE");
        used.bind(1, name);
        if (used.step()) return fail(kErrorPrinterDriverInUse);
    }
    // The spooler finishes a deletion whatever becomes of its caller. Here the caller's
    // process does the work, so the files go before the entry: a caller killed in between
    // leaves the driver installed, and deleting it again takes what is left.
    if (deleteFiles) {
        // A file another driver still names stays. The spooler keeps a driver's files in the
        // driver's folder, by name: a file a record names elsewhere is not one it put there.
        for (auto& d : gone) {
            const std::string folder = installFolder(d);
            for (std::string* f : driverFiles(d)) {
                const std::string full = f->empty() ? std::string() : fullWindowsPath(*f);
                // Compares the full path with the place where installation would have put that
                // file name. A record that names C:\Other\x.dll fails this and the file is left
                // alone.
                if (full.empty() || !equalsNoCaseAscii(full, fullWindowsPath(folder + "\\" + fileNameOf(full)))) continue;
                bool shared = false;
                for (auto& other : remaining) {
                    for (std::string* g : driverFiles(other)) shared = shared || equalsNoCaseAscii(*f, *g);
                }
                // The result is not looked at: a file already taken by an interrupted deletion
                // must not stop this one.
                if (!shared) deleteFile(*f);
            }
        }
    }
    killPoint("spooler-driver-half-deleted");
    Transaction tx(*st);
    // Names no version, so the versions collected in gone leave together.
    Statement q(*st, "DELETE FROM spooler_drivers WHERE name = ? AND environment = ?");
    q.bind(1, name).bind(2, env);
    if (!q.run() || !tx.commit()) return fail(kErrorInvalidData);
    return succeed();
}

bool addPort(const std::string& name, const std::string& monitorName) {
    Store* st = answer("AddPort", name);
    if (!st) return false;
    Statement mon(*st, "SELECT name FROM spooler_monitors WHERE name = ?");
    mon.bind(1, monitorName);
    if (!mon.step()) return fail(kErrorUnknownPrintMonitor);
    // The port takes the monitor's stored spelling, and uses it as its description as well.
    std::string monitor = mon.getText(0);
    if (name.empty()) return fail(kErrorInvalidParameter);
    if (portExists(*st, name)) return fail(kErrorAlreadyExists);
    Statement q(*st, "INSERT INTO spooler_ports(name, monitor, description) VALUES(?,?,?)");
    q.bind(1, name).bind(2, monitor).bind(3, monitor);
    return q.run() ? succeed() : fail(kErrorInvalidData);
}

bool deletePort(const std::string& name) {
    Store* st = answer("DeletePort", name);
    if (!st) return false;
    if (!portExists(*st, name)) return fail(kErrorUnknownPort);
    for (const auto& p : loadPrinters(*st)) {
        // Each port of a pool counts as used: a printer on "LPT1:,LPT2:" keeps both from being
        // deleted.
        for (const auto& port : splitText(p.portName, ',')) {
            if (equalsNoCaseAscii(port, name)) return fail(kErrorBusy);
        }
    }
    Transaction tx(*st);
    Statement q(*st, "DELETE FROM spooler_ports WHERE name = ?");
    q.bind(1, name);
    if (!q.run()) return fail(kErrorInvalidData);
    // In the same transaction, so that a port added later under this name does not inherit the old
    // settings.
    forgetPortSettings(*st, name);
    return tx.commit() ? succeed() : fail(kErrorInvalidData);
}

// A monitor's name is unique on the machine whatever its environment; an empty environment is
// stored as the current one.
bool addMonitor(const MonitorInfo& monitor) {
    Store* st = answer("AddMonitor", monitor.name);
    if (!st) return false;
    if (monitor.name.empty() || monitor.dllName.empty()) return fail(kErrorInvalidParameter);
    Statement exists(*st, "SELECT 1 FROM spooler_monitors WHERE name = ?");
    exists.bind(1, monitor.name);
    if (exists.step()) return fail(kErrorPrintMonitorAlreadyInstalled);
    Statement q(*st, "INSERT INTO spooler_monitors(name, environment, dll) VALUES(?,?,?)");
    q.bind(1, monitor.name)
        .bind(2, monitor.environment.empty() ? currentEnvironment() : monitor.environment)
        .bind(3, monitor.dllName);
    return q.run() ? succeed() : fail(kErrorInvalidData);
}

bool deleteMonitor(const std::string& environment, const std::string& name) {
    (void)environment;  // monitors belong to the machine, whatever environment is named
    Store* st = answer("DeleteMonitor", name);
    if (!st) return false;
    Statement exists(*st, "SELECT 1 FROM spooler_monitors WHERE name = ?");
    exists.bind(1, name);
    if (!exists.step()) return fail(kErrorUnknownPrintMonitor);
    // Ports refer to their monitor by name, so it has to stay while one of them does.
    Statement used(*st, "SELECT 1 FROM spooler_ports WHERE monitor = ? COLLATE NOCASE");
    used.bind(1, name);
    if (used.step()) return fail(kErrorPrintMonitorInUse);
    Statement q(*st, "DELETE FROM spooler_monitors WHERE name = ?");
    q.bind(1, name);
    return q.run() ? succeed() : fail(kErrorInvalidData);
}

bool getDefaultPrinter(std::string& name) {
    Store* st = answer("GetDefaultPrinter", "");
    if (!st) return false;
    Statement q(*st, "SELECT value FROM spooler_settings WHERE name = 'default_printer'");
    // A missing setting and an empty one both mean that no default is chosen. name is left as it
    // was.
    if (!q.step() || q.getText(0).empty()) return fail(kErrorFileNotFound);
    name = q.getText(0);
    return succeed();
}

bool setDefaultPrinter(const std::string& name) {
    Store* st = answer("SetDefaultPrinter", name);
    if (!st) return false;
    PrinterInfo p;
    // An empty name takes the choice back, and succeeds even if there was none.
    if (name.empty()) {
        Statement d(*st, "DELETE FROM spooler_settings WHERE name = 'default_printer'");
        return d.run() ? succeed() : fail(kErrorInvalidData);
    }
    if (!loadPrinter(*st, name, p)) return fail(kErrorInvalidPrinterName);
    Statement q(*st,
                "INSERT INTO spooler_settings(name, value) VALUES('default_printer', ?) "
                "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    // The printer's stored spelling is saved, not the caller's. The upsert keeps one row for the
    // setting however often the default changes.
    q.bind(1, p.name);
    return q.run() ? succeed() : fail(kErrorInvalidData);
}

}  // namespace plat
