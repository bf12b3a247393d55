// The judge of the system's items a removal may take: services, printer ports, port monitors.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/OwnFiles.h"
#include "foundation/RebootReplace.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Spooler.h"
#include "services/AnswersFile.h"
#include "services/DriversIni.h"
#include "services/PrinterOp.h"
#include "services/ServiceControl.h"

namespace {

// The ports Windows makes of its own devices and for its own printers, whichever monitor lists
// them, with or without their colon: the parallel and serial ports, the file port and the other
// devices DOS named, the ports of USB printers and of the terminal server's client printers
// (USB001, TS001: the prefix and digits alone), the document writer's port and the port that
// asks for a file name.
bool isWindowsPort(const CStdString& port) {
    std::string name = plat::lowerCaseAscii(port);
    if (!name.empty() && name.back() == ':') name.pop_back();
    for (const char* device : {"file", "nul", "prn", "aux", "xpsport", "portprompt"})
        if (name == device) return true;
    for (const std::string_view numbered : {"lpt", "com", "usb", "ts"}) {
        if (name.size() > numbered.size() && name.compare(0, numbered.size(), numbered) == 0 &&
            name.find_first_not_of("0123456789", numbered.size()) == std::string::npos)
            return true;
    }
    return false;
}

// A program that runs services of several programs, each from the library its service names.
bool isSharedHost(const CStdString& program) {
    const std::size_t slash = program.find_last_of("\\/");
    return CStdString(program.substr(slash == std::string::npos ? 0 : slash + 1)).EqualsNoCase("svchost.exe");
}

bool usesPort(const plat::PrinterInfo& printer, const CStdString& port) {
    StringTokenizer ports(printer.portName, ',', StringTokenizer::kTrim);
    for (CStdString name; ports.nextToken(name);)
        if (name.EqualsNoCase(port)) return true;
    return false;
}

// The printer drivers the spooler has; false when it cannot say.
bool readDrivers(std::vector<plat::DriverInfo>& drivers) {
    bool sized = false;
    return PrinterOp::ReadSpoolerList(
        [&](std::size_t size, std::size_t& needed) { return plat::enumPrinterDrivers("", size, drivers, needed); },
        sized);
}

}  // namespace

OwnFiles::Verdict OwnFiles::judgeService(ServiceControl& service, CStdString& why) {
    return judgeServiceBy(service, why, false);
}

OwnFiles::Verdict OwnFiles::judgeRecordedService(ServiceControl& service, CStdString& why) {
    return judgeServiceBy(service, why, true);
}

OwnFiles::Verdict OwnFiles::judgeServiceBy(ServiceControl& service, CStdString& why, bool byRecord) {
    if (!service.hasService()) return kMayGo;
    const CStdString& name = service.getServiceName();
    if (log().recordsText(kUnstService, CStdString(), name, true)) {
        why = "another product's records name it";
        return kNotOwn;
    }
    // Whatever records the service, what it runs decides: a careless record may name a service
    // the product only stopped.
    std::string file;
    Verdict verdict = judgeServiceFile(service, file, why);
    if (byRecord && verdict == kWindows && !file.empty() && ranWhatWentFirst(name, file)) verdict = kMayGo;
    if (verdict == kMayGo && name.EqualsNoCase("Spooler")) {
        why = "the print spooler is Windows' own";
        return kWindows;
    }
    return verdict;
}

// What the service ran when the removal began explains the product's record of it once that file
// and its record went first (with another component, in an earlier run), and nothing else: a file
// that is there is what it is now, whatever the log remembers of it.
bool OwnFiles::ranWhatWentFirst(const CStdString& name, const std::string& file) {
    if (!log().recordsText(kUnstService, component_, name, false)) return false;
    const CStdString remembered =
        AnswersFile::decodeName(log().getSpecial(kServicePrograms, AnswersFile::encodeName(name)));
    return !remembered.empty() && log().placeOf(kUnstFile, remembered) == log().placeOf(kUnstFile, file) &&
           hasGone(file);
}

bool OwnFiles::hasGone(const CStdString& file) {
    if (plat::getFileAttributes(file) != plat::kInvalidAttributes) return deletionScheduled(file);
    const std::uint32_t error = plat::lastError();
    return error == plat::kErrorFileNotFound || error == plat::kErrorPathNotFound;
}

bool OwnFiles::ownServiceFile(ServiceControl& service, CStdString& file) {
    if (!service.hasService()) return false;
    const CStdString& name = service.getServiceName();
    if (name.EqualsNoCase("Spooler") || log().recordsText(kUnstService, CStdString(), name, true)) return false;
    std::string judged;
    CStdString why;
    // Elsewhere the product's records do not decide whose a file is.
    if (judgeServiceFile(service, judged, why) != kMayGo || judged.empty() ||
        folderReason(PathObject(judged).getFolder()) == KeptFolders::kNotKept)
        return false;
    file = judged;
    return true;
}

OwnFiles::Verdict OwnFiles::judgeServiceFile(ServiceControl& service, std::string& file, CStdString& why) {
    CStdString binaryPath;
    if (!service.getBinaryPath(binaryPath)) {
        why = "its configuration cannot be read";
        return kNotOwn;
    }
    const CStdString program = ServiceControl::programPath(binaryPath);
    if (program.empty()) {
        why = "its program cannot be told from " + printablePath(binaryPath);
        return kNotOwn;
    }
    CStdString library;
    const bool hosted = isSharedHost(program);
    if (hosted && service.getServiceDll(library)) {
        // A shared host runs the service's library: that is the product's or not.
        const CStdString path = ServiceControl::programPath(library);
        if (path.empty()) {
            why = "its library cannot be told from " + printablePath(library);
            return kNotOwn;
        }
        return judgeProgram(path, "its library", why, &file);
    }
    const Verdict verdict = judgeProgram(program, "its program", why, hosted ? nullptr : &file);
    // A shared host says nothing of the service it runs without a library named.
    if (verdict == kMayGo && hosted) {
        why = "the library its host " + printablePath(program) + " runs for it cannot be read";
        return kNotOwn;
    }
    return verdict;
}

OwnFiles::Verdict OwnFiles::judgePort(const CStdString& port, CStdString& why) {
    if (isWindowsPort(port)) {
        why = "a port of Windows' own";
        return kWindows;
    }
    if (log().recordsText(kUnstSpecial, kPortRecords, port, true)) {
        why = "another product's records name it";
        return kNotOwn;
    }
    std::vector<plat::PrinterInfo> printers;
    if (!PrinterOp::ListPrinters(plat::kPrinterEnumLocal, printers)) {
        why = "the spooler cannot say which printers use it";
        return kNotOwn;
    }
    for (const auto& printer : printers) {
        if (!usesPort(printer, port) || isProductDriver(printer.driverName, log())) continue;
        why = "printer " + printer.name + " of another product uses it";
        return kNotOwn;
    }
    return kMayGo;
}

OwnFiles::Verdict OwnFiles::judgeMonitor(const CStdString& monitor, CStdString& why) {
    std::vector<plat::MonitorInfo> monitors;
    bool sized = false;
    if (!PrinterOp::ReadSpoolerList(
            [&](std::size_t size, std::size_t& needed) { return plat::enumMonitors(size, monitors, needed); }, sized)) {
        why = "the spooler cannot say which monitors it has";
        return kNotOwn;
    }
    const auto found = std::find_if(monitors.begin(), monitors.end(),
                                    [&](const plat::MonitorInfo& m) { return monitor.EqualsNoCase(m.name); });
    // No monitor of the name: its ports, if any, are judged one by one.
    if (found == monitors.end()) return kMayGo;
    // A monitor's library without a folder is in the system folder.
    CStdString library = found->dllName;
    if (library.empty()) {
        why = "it names no library";
        return kNotOwn;
    }
    if (library.find_first_of("\\/:") == std::string::npos)
        library = SystemPath(SystemPath::kSystem).getFolder() + "\\" + library;
    const Verdict verdict = judgeProgram(library, "its library", why);
    if (verdict != kMayGo) return verdict;
    std::vector<plat::DriverInfo> drivers;
    if (!readDrivers(drivers)) {
        why = "the spooler cannot say which drivers use it";
        return kNotOwn;
    }
    for (const auto& driver : drivers) {
        if (!monitor.EqualsNoCase(driver.monitorName) || isProductDriver(driver.name, log())) continue;
        why = "driver " + driver.name + " of another product uses it";
        return kNotOwn;
    }
    return kMayGo;
}

OwnFiles::Verdict OwnFiles::judgeProgram(const CStdString& file, const char* what, CStdString& why,
                                         std::string* judged) {
    const std::string full = file.empty() || hasControlCharacter(file) ? std::string() : normalFolderPath(file);
    if (full.empty()) {
        why = std::string(what) + " " + printablePath(file) + " names no place";
        return kNotOwn;
    }
    if (judged) *judged = full;
    // The product's own, whichever of its components records it.
    OwnFiles product(log(), CStdString());
    const Verdict verdict = product.judge(full);
    if (verdict == kMayGo) return kMayGo;
    const std::string named = std::string(what) + " " + full;
    if (verdict == kTheLog) {
        why = named + " is the uninstall log";
        return kTheLog;
    }
    const std::string place = log().placeOf(kUnstFile, full);
    if (!log().othersName(place) && folderReason(PathObject(full).getFolder()) != KeptFolders::kNotKept) {
        why = named + " lies in Windows' folders and is not the product's own";
        return kWindows;
    }
    why = named + " is another product's";
    return kNotOwn;
}
