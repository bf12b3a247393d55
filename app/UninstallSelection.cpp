// What this product left on the computer, collected into the answers file at start-up: its
// components as the uninstall log records them, the printers that use its drivers, and its
// drivers that no printer uses.
#include <map>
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

// Every local and connected printer with its driver, in the spooler's order; none when the
// spooler does not answer.
std::vector<plat::PrinterInfo> spoolerPrinters() {
    const std::uint32_t flags = plat::kPrinterEnumLocal | plat::kPrinterEnumConnections;
    std::vector<plat::PrinterInfo> printers;
    PrinterOp::ListPrinters(flags, printers);
    return printers;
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
    // Driver name (exactly, case included) -> the printers that use it.
    std::map<CStdString, std::vector<CStdString>> printersOfDriver;
    for (const auto& printer : spoolerPrinters()) printersOfDriver[printer.driverName].push_back(printer.name);

    CStdStringList printers(CStdStringList::kRejectDuplicates);
    CStdStringList unusedDrivers(CStdStringList::kRejectDuplicates);
    for (const auto& driver : drivers) {
        if (!isProductDriver(driver, uninstallLog)) continue;
        auto used = printersOfDriver.find(driver);
        if (used == printersOfDriver.end()) {
            unusedDrivers.insert(driver);
        } else {
            for (const auto& printer : used->second) printers.insert(printer);
        }
    }

    if (!printers.empty()) {
        answersFile.SetValue(kUninstallSection, kPrintersSection, kSelected);
        for (const auto& printer : printers)
            answersFile.SetValue(kPrintersSection, printer, PrinterComponent::IsQueueEmpty(printer) ? kSelected : kSelectedBusy);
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
