// What this product left on the computer, collected into the answers file at start-up: its
// components as the uninstall log records them, the printers that use its drivers, and its
// drivers that no printer uses.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "app/UninstallApp.h"
#include "engine/Component.h"
#include "foundation/DebugLog.h"
#include "platform/Spooler.h"
#include "services/AnswersFile.h"
#include "services/DriversIni.h"
#include "services/PrinterOp.h"
#include "services/ProductDescription.h"
#include "services/UninstallLog.h"

namespace {

using AnswersFile::kDriversSection;
using AnswersFile::kPrintersSection;
using AnswersFile::kUninstallSection;
const char* const kSelected = AnswersFile::kChosen;
const char* const kSelectedBusy = AnswersFile::kChosenJobsWaiting;

// Every local and connected printer with its driver, in the spooler's order; none, and false,
// when the spooler does not answer.
bool spoolerPrinters(std::vector<plat::PrinterInfo>& printers) {
    const std::uint32_t flags = plat::kPrinterEnumLocal | plat::kPrinterEnumConnections;
    return PrinterOp::ListPrinters(flags, printers);
}

// A printer deleted already stays only until the documents in its queue are printed, and then
// goes by itself: it keeps its driver installed no longer than that.
bool keepsItsDriver(const plat::PrinterInfo& printer) {
    return !(printer.status & plat::kPrinterStatusPendingDeletion);
}

const plat::PrinterInfo* printerNamed(const std::vector<plat::PrinterInfo>& printers, const CStdString& name) {
    const auto found = std::find_if(printers.begin(), printers.end(),
                                    [&](const plat::PrinterInfo& p) { return name.EqualsNoCase(p.name); });
    return found == printers.end() ? nullptr : &*found;
}

// True when `name` is one of the dot-separated parts of `path` (ignoring case).
bool isOnPath(const CStdString& path, const CStdString& name) {
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        if (CStdString(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start))
                .EqualsNoCase(name))
            return true;
        if (dot == std::string::npos) return false;
        start = dot + 1;
    }
}

}  // namespace

void UninstallApp::collectUninstallInfo() {
    CStdString productKey;
    getProductKey(productKey);
    uninstallLog.SetProductKey(productKey);
    uninstallLog.Load(false, false);
    collectPrintersAndDrivers();
    if (!answersFile.GetSection(kUninstallSection)) answersFile.AddSection(new IniSection(kUninstallSection));
    CStdStringList entries(CStdStringList::kRejectDuplicates);
    uninstallLog.getChildren("Install", entries, false);
    collectComponents(entries, true);
}

void UninstallApp::collectPrintersAndDrivers() {
    PathObject catalogue = configFolder();
    catalogue.setFileName("Drivers.ini");
    DriversIni::Initialize(catalogue.getFullPath());

    std::vector<CStdString> drivers;
    PrinterOp::GetInstalledDrivers(drivers);
    std::vector<plat::PrinterInfo> found;
    spoolerPrinters(found);
    // Driver name (exactly, case included) -> the printers that use it; and the drivers that a
    // printer keeps installed. A driver only printers waiting for deletion use is listed both
    // with them and as one no printer uses: the run that finds them gone removes it too, and
    // while they are there it stays for them.
    std::map<CStdString, std::vector<CStdString>> printersOfDriver;
    std::set<CStdString> keptDrivers;
    for (const auto& printer : found) {
        printersOfDriver[printer.driverName].push_back(printer.name);
        if (keepsItsDriver(printer)) keptDrivers.insert(printer.driverName);
    }

    CStdStringList printers(CStdStringList::kRejectDuplicates);
    CStdStringList unusedDrivers(CStdStringList::kRejectDuplicates);
    for (const auto& driver : drivers) {
        if (!isProductDriver(driver, uninstallLog)) continue;
        auto used = printersOfDriver.find(driver);
        if (used != printersOfDriver.end()) {
            for (const auto& printer : used->second) printers.insert(printer);
        }
        if (!keptDrivers.count(driver)) unusedDrivers.insert(driver);
    }

    // The queues asked, then the printers again: a printer that went meanwhile (its last job
    // ended while it waited for deletion) is not listed, and its driver is, once no printer
    // left keeps it.
    std::vector<std::pair<CStdString, bool>> queues;
    for (const auto& printer : printers) queues.emplace_back(printer, PrinterComponent::IsQueueEmpty(printer));
    std::vector<plat::PrinterInfo> left;
    if (!queues.empty() && spoolerPrinters(left)) {
        std::erase_if(queues, [&](const auto& queue) {
            if (printerNamed(left, queue.first)) return false;
            getDebugLog() << "UninstallApp::collectPrintersAndDrivers: printer " << queue.first << " has gone."
                          << std::endl;
            const plat::PrinterInfo* gone = printerNamed(found, queue.first);
            const bool kept = !gone || std::any_of(left.begin(), left.end(), [&](const plat::PrinterInfo& p) {
                return keepsItsDriver(p) && p.driverName == gone->driverName;
            });
            if (!kept) unusedDrivers.insert(gone->driverName);
            return true;
        });
    }

    if (!queues.empty()) {
        answersFile.SetValue(kUninstallSection, kPrintersSection, kSelected);
        for (const auto& [printer, empty] : queues)
            answersFile.SetValue(kPrintersSection, printer, empty ? kSelected : kSelectedBusy);
    }
    if (!unusedDrivers.empty()) {
        answersFile.SetValue(kUninstallSection, kDriversSection, kSelected);
        // A driver's name opens no queue, so this normally counts as empty.
        for (const auto& driver : unusedDrivers)
            answersFile.SetValue(kDriversSection, driver, PrinterComponent::IsQueueEmpty(driver) ? kSelected : kSelectedBusy);
    }
}

void UninstallApp::splitEntry(const CStdString& text, CStdString& first, CStdString& second) {
    UninstallLog::splitSectionName(text, first, second);
}

void UninstallApp::collectComponents(CStdStringList& entries, bool topLevel) {
    const CStdString productKey = uninstallLog.getOwner();
    while (!entries.empty()) {
        const CStdString entry = entries.front();
        CStdString path, owner;
        splitEntry(entry, path, owner);
        const std::size_t dot = entry.rfind('.');
        CStdString name = dot == std::string::npos ? entry : CStdString(entry.substr(dot + 1));
        const std::size_t comma = name.find(',');
        if (comma != std::string::npos) name = name.Left(static_cast<int>(comma));

        if (topLevel && (owner.empty() || owner.EqualsNoCase(productKey)) && path != "Uninstaller")
            answersFile.SetValue(kUninstallSection, path, kSelected);

        std::vector<CStdString> children;
        uninstallLog.getChildren(name, children, false);
        CStdStringList nextLevel(CStdStringList::kRejectDuplicates);
        for (const auto& child : children) {
            answersFile.SetValue(path, child, kSelected);
            // A component linked below itself would be walked without end.
            if (isOnPath(path, child)) {
                getDebugLog() << "UninstallApp::collectComponents: component links form a cycle at " << path << "."
                              << child << std::endl;
                continue;
            }
            nextLevel.insert(path + "." + child);
        }
        entries.pop_front();
        if (!nextLevel.empty()) collectComponents(nextLevel, false);
    }
}
