/*
 * Puts a strict-upgrade check in front of addPrinterDriver. Each file of the new record is matched
 * by bare name with the files of the installed driver of the same name, environment and version,
 * and one older file refuses the whole driver before anything is changed. Without the flag, or
 * with no such driver installed, the record goes straight through.
 */
#include "platform/PrinterDriverUpgrade.h"

#include <algorithm>

#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/fixtures/Spooler.h"

namespace plat {

namespace {

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> filesOf(const DriverInfo& d) {
    std::vector<std::string> files{d.driverPath, d.dataFile, d.configFile, d.helpFile};
    files.insert(files.end(), d.dependentFiles.begin(), d.dependentFiles.end());
    // A record may leave files unnamed; without this, two empty names would match each other as
    // the same file.
    files.erase(std::remove(files.begin(), files.end(), std::string()), files.end());
    return files;
}

// True when `candidate` is older than `installed`; a file that cannot be read is not.
bool isOlder(const std::string& candidate, const std::string& installed) {
    VersionInfo a, b;
    if (getFileVersionInfo(candidate, a) && getFileVersionInfo(installed, b) && a.hasFixed && b.hasFixed)
        return std::lexicographical_compare(a.fileVersion, a.fileVersion + 4, b.fileVersion, b.fileVersion + 4);
    std::int64_t ta = 0, tb = 0;
    return getFileWriteTime(candidate, ta) && getFileWriteTime(installed, tb) && ta < tb;
}

// Where addPrinterDriver takes a file from: the path as given, else the staging folder.
std::string sourceOf(const std::string& file, const std::string& environment) {
    if (file.find_first_of("\\/") != std::string::npos) return file;
    std::string staging;
    getPrinterDriverDirectory(environment, staging);
    return staging + "\\" + file;
}

}  // namespace

bool addPrinterDriverEx(const DriverInfo& driver, std::uint32_t copyFlags) {
    if (!spoolerAnswer("AddPrinterDriverEx", driver.name)) return false;
    if (copyFlags & kApdStrictUpgrade) {
        // An empty environment means the current one; it must be filled in before it can match an
        // installed driver's.
        const std::string environment = driver.environment.empty() ? currentEnvironment() : driver.environment;
        for (const DriverInfo& installed : listPrinterDrivers()) {
            if (!equalsNoCaseAscii(installed.name, driver.name) ||
                !equalsNoCaseAscii(installed.environment, environment) || installed.version != driver.version)
                continue;
            for (const std::string& file : filesOf(driver)) {
                for (const std::string& old : filesOf(installed)) {
                    if (equalsNoCaseAscii(fileNameOf(old), fileNameOf(file)) &&
                        isOlder(sourceOf(file, environment), old))
                        return fail(kErrorPrinterDriverAlreadyInstalled);
                }
            }
        }
    }
    return addPrinterDriver(driver);
}

}  // namespace plat
