/*
 * Brings the files of one driver record into the printer-driver folder and then hands the record
 * to the spooler again. UpdatePrinterDriver first holds the record's version against the running
 * Windows, then stages files on NT systems, and last calls the spooler, through AddPrinterDriverEx
 * when IsVista() holds and through AddPrinterDriver otherwise. Staging comes first and its failure
 * ends the update, so the spooler is not asked to add a driver whose files could not be put in
 * place.
 */
#include "engine/DriverComponent.h"

#include <vector>

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/OSInfo.h"
#include "foundation/PathObject.h"
#include "foundation/SystemPath.h"
#include "platform/Errors.h"
#include "platform/PrinterDriverUpgrade.h"
#include "platform/SystemLibrary.h"

namespace {

// The files to stage: the dependent files (a bare name lies in the driver folder's version
// folder), then with level 6 the help, configuration, data and driver files as given.
std::vector<PathObject> stagedFiles(const plat::DriverInfo& record, int level) {
    std::vector<PathObject> files;
    for (const auto& name : record.dependentFiles) {
        PathObject file(name);
        if (!file.hasFolder()) {
            file = SystemPath(SystemPath::kPrinterDriverVersion);
            file.setFileName(name);
        }
        files.push_back(file);
    }
    if (level == 6) {
        for (const std::string* name : {&record.helpFile, &record.configFile, &record.dataFile, &record.driverPath})
            files.emplace_back(*name);
    }
    return files;
}

bool stageFiles(const plat::DriverInfo& record, int level) {
    const SystemPath driverFolder(SystemPath::kPrinterDriver);
    for (const PathObject& source : stagedFiles(record, level)) {
        // An empty field of the record, such as no help file, becomes a path without a file name
        // and is passed over instead of being reported as missing.
        if (!source.hasFileName()) continue;
        PathObject target(driverFolder);
        target.setFileName(source.getFileName());
        // A file already in the driver folder is kept and its source is not looked at, so a record
        // whose source is gone still passes once the target is there. A failure further on returns
        // at once and leaves the files copied before it in place.
        if (FileOp::FileExists(target)) continue;
        if (!FileOp::FileExists(source)) {
            getDebugLog() << "DriverComponent::UpdatePrinterDriver: dependent file not found: " << source.getFullPath()
                          << std::endl;
            return false;
        }
        if (!FileOp::Copy(source, target, FileOp::kCopyIfVersionDiffers | FileOp::kCopyIfTimeDiffers)) {
            getDebugLog() << "DriverComponent::UpdatePrinterDriver: unable to copy file " << source.getFullPath()
                          << " to " << target.getFullPath() << std::endl;
            return false;
        }
    }
    return true;
}

}  // namespace

bool DriverComponent::UpdatePrinterDriver(const plat::DriverInfo& record, int level) {
    const OSInfo os;
    // On 9x a record of any version fits; 2000 or later takes version 3, and NT 4 takes version 2.
    // A version 2 record on 2000 is therefore logged and reported as true, so that leaving it
    // alone does not count as a failure.
    const bool fits = os.Is9x() || (os.Is2000OrLater() && record.version == 3) ||
                      (os.GetType() == OSInfo::kWinNT4 && record.version == 2);
    if (!fits) {
        getDebugLog() << "UpdatePrinterDriver: not updating alt driver " << record.name << " (version "
                      << record.version << "): wrong OS" << std::endl;
        return true;
    }
    if (os.IsNT() && !stageFiles(record, level)) return false;
    if (os.IsVista()) {
        void* spooler = plat::loadSystemLibrary("WINSPOOL.DRV");
        // The entry point is looked up at run time, and a library that did not load gives null
        // without a lookup. With no entry point the method returns true and adds nothing.
        auto addEx = spooler ? reinterpret_cast<plat::AddPrinterDriverExFunction>(
                                   plat::getSystemProcAddress(spooler, "AddPrinterDriverExA"))
                             : nullptr;
        if (!addEx) return true;
        if (addEx(record, plat::kApdStrictUpgrade)) {
            getDebugLog() << "DriverComponent::UpdatePrinterDriver: AddPrinterDriverEx succeded for Driver name: "
                          << record.name << std::endl;
            return true;
        }
        getDebugLog() << "DriverComponent::UpdatePrinterDriver: AddPrinterDriverEx failed with code "
                      << plat::lastError() << std::endl;
        getDebugLog() << "\tDriver name: " << record.name << std::endl;
        return false;
    }
    if (plat::addPrinterDriver(record)) return true;
    getDebugLog() << "DriverComponent::UpdatePrinterDriver: AddPrinterDriver failed with code " << plat::lastError()
                  << std::endl;
    getDebugLog() << "\tDriver name: " << record.name << std::endl;
    return false;
}
