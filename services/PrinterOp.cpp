#include "services/PrinterOp.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "foundation/DebugLog.h"
#include "foundation/OSInfo.h"
#include "platform/Process.h"
#include "platform/Spooler.h"

namespace {

// Share names longer than this are refused by Windows; names over 12 characters are not
// reachable from MS-DOS workstations.
constexpr std::size_t kMaxShareName = 80;
constexpr std::size_t kShareNameKeep = 76;
constexpr std::size_t kDosShareName = 12;

// Makes a taken name different: ".2" appended, or its numeric suffix counted up.
void changeShareName(CStdString& name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        name += ".2";
        return;
    }
    const char* suffix = name.c_str() + dot + 1;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(suffix, &end, 10);
    // A number too large to count up is treated as no number.
    if (end != suffix && errno != ERANGE && n < INT_MAX && n > INT_MIN) {
        CStdString counted;
        counted.Format(".%d", static_cast<int>(n) + 1);
        name = name.substr(0, dot) + counted;
    } else if (*suffix == '\0') {
        name += "2";
    } else {
        name += ".2";
    }
}

bool isTaken(const std::vector<CStdString>& taken, const CStdString& name) {
    for (const auto& t : taken) {
        if (CompareNoCaseChars(name.c_str(), t.c_str()) == 0) return true;
    }
    return false;
}

}  // namespace

namespace PrinterOp {

bool ListPrinters(std::uint32_t flags, std::vector<plat::PrinterInfo>& printers) {
    bool sized = false;
    return ListPrinters(flags, printers, sized);
}

bool ListPrinters(std::uint32_t flags, std::vector<plat::PrinterInfo>& printers, bool& sized) {
    const bool read = ReadSpoolerList([&](std::size_t size, std::size_t& needed) {
        return plat::enumPrinters(flags, size, printers, needed);
    }, sized);
    if (!read) printers.clear();
    return read;
}

void PrintWindowsTestPage(const CStdString& printer) {
    if (!OSInfo().Is2000OrLater()) return;
    // A quote in the name would end the argument early and pass the rest as further arguments.
    if (printer.find('"') != std::string::npos) {
        getDebugLog() << "PrinterOp::PrintWindowsTestPage: refusing printer name with a quote: " << printer
                      << std::endl;
        return;
    }
    CStdString parameters = "printui.dll,PrintUIEntry /k /n\"" + printer + "\"";
    plat::ProcessOptions options;
    options.detached = true;
    plat::Process process;
    plat::createProcess("rundll32.exe " + parameters, options, process);
}

bool ValidateShareName(const std::vector<CStdString>& taken, const CStdString& origin, CStdString& result) {
    result = origin;
    // Every name tried is remembered: a name met again means counting up and cutting back
    // to 76 characters go round in a circle.
    std::set<CStdString, NoCaseKeyOrder> tried{result};
    bool circle = false;
    for (;;) {
        bool changed = false;
        if (isTaken(taken, result)) {
            changeShareName(result);
            changed = true;
        }
        if (result.size() > kMaxShareName) {
            result = origin.substr(0, kShareNameKeep);
            getDebugLog() << "PrinterOp::ValidateShareName(): The share name exceeds 80 characters. Truncating to "
                             "accomodate Microsoft restrictions."
                          << std::endl;
            getDebugLog() << "PrinterOp::ValidateShareName(): New Share name : " << result << std::endl;
            changed = true;
        }
        if (!changed) break;
        if (!tried.insert(result).second) {
            circle = true;
            break;
        }
    }
    if (circle) {
        // Number the cut name instead; one of taken.size() + 1 numbers is free.
        for (std::size_t n = 2;; ++n) {
            CStdString suffix = "." + std::to_string(n);
            result = origin.substr(0, kMaxShareName - suffix.size()) + suffix;
            if (!isTaken(taken, result)) break;
        }
        getDebugLog() << "PrinterOp::ValidateShareName(): New Share name : " << result << std::endl;
    }
    if (result.size() > kDosShareName) {
        getDebugLog() << "PrinterOp::ValidateShareName(): This sharename " << result
                      << " is over 12 characters and may not be accessible from some MS-DOS workstations."
                      << std::endl;
    }
    return true;
}

bool GetPrintersForDrivers(PrinterPortMap& result, const std::vector<CStdString>& drivers) {
    std::vector<plat::PrinterInfo> printers;
    if (!ListPrinters(plat::kPrinterEnumLocal, printers)) return false;
    bool found = false;
    for (const auto& printer : printers) {
        for (const auto& driver : drivers) {
            if (CompareNoCaseChars(printer.driverName.c_str(), driver.c_str()) == 0) {
                result[printer.name] = printer.portName;
                found = true;
                break;
            }
        }
    }
    return found;
}

bool GetPrinterAndShareNames(std::vector<CStdString>& names, std::vector<CStdString>& shareNames) {
    std::vector<plat::PrinterInfo> printers;
    if (!ListPrinters(plat::kPrinterEnumLocal, printers)) return false;
    for (const auto& printer : printers) {
        names.push_back(printer.name);
        if (!printer.shareName.empty()) shareNames.push_back(printer.shareName);
    }
    return true;
}

bool GetInstalledDrivers(std::vector<CStdString>& names) {
    std::vector<plat::DriverInfo> drivers;
    std::size_t needed = 0;
    plat::enumPrinterDrivers("", 0, drivers, needed);
    if (needed == 0) return false;  // no driver installed, or the spooler does not answer
    // A failed second call reports failure rather than an empty success.
    if (!plat::enumPrinterDrivers("", needed, drivers, needed)) return false;
    for (const auto& driver : drivers) names.push_back(driver.name);
    return true;
}

}  // namespace PrinterOp
