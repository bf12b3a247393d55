#include "peers/engine/UninstallRun.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/Action.h"
#include "engine/CifFile.h"
#include "engine/Component.h"
#include "engine/CustomFactory.h"
#include "engine/Killer.h"
#include "engine/OwnFiles.h"
#include "foundation/CStdStringList.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/IniFile.h"
#include "foundation/IpcHandler.h"
#include "foundation/NlsFile.h"
#include "foundation/StringTokenizer.h"
#include "peers/engine/KeptSettings.h"
#include "peers/engine/OwnFilesAtRestart.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/KillPoint.h"
#include "platform/Spooler.h"
#include "services/AnswersFile.h"
#include "services/DriversIni.h"
#include "services/PrinterOp.h"
#include "services/ServiceControl.h"
#include "services/UninstallLog.h"

namespace {

const char* const kUninstallerComponent = "Uninstaller";
const char* const kSelected = AnswersFile::kChosen;
const char* const kJobsWaiting = AnswersFile::kChosenJobsWaiting;
// The product's records of the printer drivers it installed.
const char* const kDriverLists[] = {"DriverListNew", "DriverList"};
// While a run removes printers, the ports they use and, by printer, their drivers, so that a
// run that ends before their turn leaves the next run what to look at: the printers are gone by
// then.
const char* const kPortRecords = OwnFiles::kPortRecords;
const char* const kDriverRecords = "DriversToRemove";
// Where the records of settings kept earlier that are gone wait, within a run, for their removal.
const char* const kReleasedSettings = "Released Settings";

bool sameName(const CStdString& a, const CStdString& b) { return a.CompareNoCase(b) == 0; }

bool contains(const std::vector<CStdString>& names, const CStdString& name) {
    return std::any_of(names.begin(), names.end(), [&](const CStdString& n) { return sameName(n, name); });
}

CStdString errorCode() { return std::to_string(plat::lastError()); }

// A printer's or driver's name in a driver record, read back as itself: an entry as the answers
// file holds it; a value the same, but the reader takes one pair of double quotes off a value,
// so a quoted one gets a pair more.
CStdString recordedValue(const CStdString& name) {
    const CStdString entry = AnswersFile::encodeName(name);
    return entry == name ? entry : "\"" + entry + "\"";
}

// The local printers as the spooler lists them now; empty when it cannot be asked.
std::vector<plat::PrinterInfo> currentPrinters() {
    std::vector<plat::PrinterInfo> printers;
    PrinterOp::ListPrinters(plat::kPrinterEnumLocal, printers);
    return printers;
}

// Whether the spooler no longer knows the printer: one deleted while its jobs waited goes once
// they end, also between the answers file's making and the run.
bool printerGone(const CStdString& name) {
    plat::PrinterHandle printer = plat::openPrinter(name, plat::kPrinterAllAccess);
    if (printer) plat::closePrinter(printer);
    return !printer && plat::lastError() == plat::kErrorInvalidPrinterName;
}

// The names of the installed printer drivers; false when the spooler cannot be asked.
bool installedDrivers(std::vector<CStdString>& names) {
    std::vector<plat::DriverInfo> drivers;
    std::size_t needed = 0;
    if (!plat::enumPrinterDrivers("", 0, drivers, needed) &&
        (needed == 0 || !plat::enumPrinterDrivers("", needed, drivers, needed)))
        return false;
    for (const auto& driver : drivers) names.push_back(driver.name);
    return true;
}

}  // namespace

UninstallRun::UninstallRun(IniFile& answers, UninstallLog& log, GuiTransfer* progress)
    : answers_(answers), log_(log), progress_(progress) {}

// ---- the plan ----

bool UninstallRun::isChosen(const CStdString& section, const CStdString& entry, bool fallback) {
    IniSection* choices = answers_.GetSection(section);
    CStdString value;
    if (!choices || !choices->GetValue(entry, value)) return fallback;
    value.TrimLeft().TrimRight();
    return value == kSelected;
}

std::vector<CStdString> UninstallRun::chosenEntries(const CStdString& section,
                                                       std::vector<CStdString>* busy) {
    std::vector<CStdString> chosen;
    IniSection* choices = answers_.GetSection(section);
    if (!choices) return chosen;
    for (auto& [entry, value] : IniPairs(choices)) {
        value.TrimLeft().TrimRight();
        if (entry.empty()) continue;
        const CStdString name = AnswersFile::decodeName(entry);
        if (value == kSelected) {
            chosen.push_back(name);
        } else if (busy && value == kJobsWaiting) {
            busy->push_back(name);
        }
    }
    return chosen;
}

// The answers file chooses among the product's own printers and drivers, whoever wrote it: a
// printer goes only when it uses a driver of the product, a driver only when the catalogue or
// the log says it is the product's (as the uninstaller's collection decides). A printer the
// spooler cannot show is left to the removal, which says why it cannot remove it.
void UninstallRun::keepOthersPrintersAndDrivers() {
    const auto othersPrinter = [&](const CStdString& name) {
        plat::PrinterHandle printer = plat::openPrinter(name, plat::kPrinterAllAccess);
        if (!printer) return false;
        plat::PrinterInfo info;
        const bool others = plat::getPrinter(printer, info) && !isProductDriver(info.driverName, log_);
        plat::closePrinter(printer);
        if (others) {
            getDebugLog() << "UninstallRun::run: not removing printer " << name << ": its driver " << info.driverName
                          << " is not the product's." << std::endl;
        }
        return others;
    };
    std::erase_if(printers_, othersPrinter);
    std::erase_if(busyPrinters_, othersPrinter);
    std::erase_if(drivers_, [&](const CStdString& name) {
        if (isProductDriver(name, log_)) return false;
        getDebugLog() << "UninstallRun::run: not removing driver " << name << ": it is not the product's." << std::endl;
        return true;
    });
}

bool UninstallRun::planComponent(const CStdString& name, const CStdString& path, bool selected,
                                 std::vector<CStdString>& chain) {
    if (contains(chain, name)) {
        getDebugLog() << "UninstallRun::planComponent: " << name << " is linked below itself; not following the link."
                      << std::endl;
        return false;
    }
    chain.push_back(name);
    std::vector<CStdString> children;
    log_.getChildren(name, children, false);
    bool childrenGo = true;
    for (const auto& child : children) {
        // The kept settings go or stay by the Keep box alone (planKeptSettings, keepSettings).
        if (sameName(name, kUninstallerComponent) && sameName(child, kKeptSettingsComponent)) continue;
        const CStdString childPath = path + "." + child;
        if (!planComponent(child, childPath, isChosen(path, child, selected), chain)) childrenGo = false;
    }
    chain.pop_back();
    if (!selected) return false;
    if (!childrenGo) {
        getDebugLog() << "UninstallRun::planComponent: keeping " << name << ": a part of it stays." << std::endl;
        return false;
    }
    if (planned(name)) return true;  // reached along a second link
    ComponentStep step{name, log_.isShared(name) && log_.isInstalledByOthers(name), 1};
    if (!step.ownerOnly) {
        CStdStringList services(1);
        log_.getItems(kUnstService, name, services);
        step.weight = Killer(&log_, name, nullptr).countItems() + static_cast<int>(services.size());
    }
    addStep(std::move(step));
    return true;
}

// Names compare as sameName compares them: up to a NUL, ignoring ASCII case.
std::string UninstallRun::stepKey(const CStdString& name) { return plat::lowerCaseAscii(name.c_str()); }

bool UninstallRun::planned(const CStdString& name) const { return plannedNames_.count(stepKey(name)) != 0; }

void UninstallRun::addStep(ComponentStep step) {
    plannedNames_.insert(stepKey(step.name));
    steps_.push_back(std::move(step));
}

// The uninstaller goes last, and only when every other component of the product goes.
void UninstallRun::planUninstaller() {
    std::vector<CStdString> installed;
    log_.getChildren("Install", installed, false);
    bool uninstallerLogged = false;
    for (const auto& component : installed) {
        if (sameName(component, kUninstallerComponent)) {
            uninstallerLogged = true;
            continue;
        }
        if (!planned(component)) return;
    }
    if (!uninstallerLogged) return;
    std::vector<CStdString> chain;
    planComponent(kUninstallerComponent, kUninstallerComponent, true, chain);
}

int UninstallRun::totalWeight() const {
    int total = static_cast<int>(2 * printers_.size() + drivers_.size());
    for (const auto& step : steps_) total += std::max(step.weight, 1);
    return total;
}

// ---- reporting ----

void UninstallRun::stepProgress(int amount) {
    if (progress_) progress_->step(amount);
}

// The language text of the key with "%s" standing for the subject; nothing when the
// product's language files lack the key.
void UninstallRun::status(const CStdString& key, const CStdString& subject) {
    if (!progress_) return;
    CStdString text = NlsFile::GetString(key);
    if (text.empty()) return;
    text.Replace("%s", subject.c_str());
    progress_->setStatus(text, 0);
}

// ---- printers, drivers, ports ----

// Records the ports and the drivers of the printers to remove in the log, and saves it, before
// any goes; false when the log could not be saved (then nothing may go: the log would not stay
// in step).
bool UninstallRun::recordPrinterUses() {
    // An earlier run's records first: the printers it removed are gone.
    std::vector<CStdString> entries;
    log_.appendItems(kUnstSpecial, kDriverRecords, entries);
    for (const auto& entry : entries) {
        const CStdString driver = AnswersFile::decodeName(log_.getSpecial(kDriverRecords, entry));
        if (!driver.empty()) recordedDrivers_.emplace_back(AnswersFile::decodeName(entry), driver);
    }
    bool recorded = false;
    for (const auto& name : printers_) {
        plat::PrinterHandle printer = plat::openPrinter(name, plat::kPrinterAllAccess);
        if (!printer) continue;
        plat::PrinterInfo info;
        if (plat::getPrinter(printer, info)) {
            StringTokenizer ports(info.portName, ',', StringTokenizer::kTrim);
            for (CStdString port; ports.nextToken(port);) {
                if (!port.empty() && log_.addItem(kUnstSpecial, kPortRecords, port)) recorded = true;
            }
            if (!info.driverName.empty()) {
                log_.setSpecial(kDriverRecords, AnswersFile::encodeName(name), recordedValue(info.driverName));
                recorded = true;
            }
        }
        plat::closePrinter(printer);
    }
    if (recorded && !log_.Save()) {
        getDebugLog() << "UninstallRun::recordPrinterUses: could not save the uninstall log." << std::endl;
        return false;
    }
    return true;
}

// What each service the product's records name runs, where that makes it the product's, is
// recorded in the log and saved before anything goes: the file may go before the service, with
// a component removed earlier, or in an earlier run that chose it and not the service. Each
// record stays while the product records its service and its file has gone (or is still the
// product's); one that explains no record of the product's goes. False when the log could not be
// saved (then nothing may go).
bool UninstallRun::rememberServicePrograms() {
    bool recorded = false;
    OwnFiles own(log_, "");
    const std::vector<CStdString> services = recordedServices();
    std::unordered_set<std::string> names;
    for (const auto& name : services) names.insert(stepKey(name));
    std::vector<CStdString> entries;
    log_.appendItems(kUnstSpecial, OwnFiles::kServicePrograms, entries);
    for (const auto& entry : entries) {
        if (names.count(stepKey(AnswersFile::decodeName(entry))) != 0) continue;
        log_.removeItem(kUnstSpecial, OwnFiles::kServicePrograms, entry);
        recorded = true;
    }
    for (const auto& name : services) {
        const CStdString entry = AnswersFile::encodeName(name);
        const bool remembered = log_.hasItem(kUnstSpecial, OwnFiles::kServicePrograms, entry);
        const CStdString stored = remembered ? log_.getSpecial(OwnFiles::kServicePrograms, entry) : CStdString();
        ServiceControl service(name, "", ServiceControl::kManagerAccess);
        CStdString file;
        if (own.ownServiceFile(service, file)) {
            const CStdString value = recordedValue(file);
            if (remembered && stored == value) continue;
            log_.setSpecial(OwnFiles::kServicePrograms, entry, value);
            recorded = true;
        } else if (remembered && !OwnFiles::hasGone(AnswersFile::decodeName(stored))) {
            // An earlier run's entry stands for a file that went since; a file that is there is
            // what it is now.
            log_.removeItem(kUnstSpecial, OwnFiles::kServicePrograms, entry);
            recorded = true;
        }
    }
    if (recorded && !log_.Save()) {
        getDebugLog() << "UninstallRun::rememberServicePrograms: could not save the uninstall log." << std::endl;
        return false;
    }
    return true;
}

std::vector<CStdString> UninstallRun::recordedServices() const {
    std::vector<CStdString> services;
    std::unordered_set<std::string> named;
    log_.walkChildren("Install", false, [&](const CStdString& component, const std::vector<CStdString>&) {
        std::vector<CStdString> items;
        log_.appendItems(kUnstService, component, items);
        for (auto& item : items)
            if (!item.empty() && named.insert(stepKey(item)).second) services.push_back(std::move(item));
        return false;
    });
    return services;
}

void UninstallRun::removePrinters() {
    for (const auto& name : busyPrinters_) {
        if (printerGone(name)) {
            getDebugLog() << "UninstallRun::removePrinters: printer " << name << " has gone." << std::endl;
            continue;
        }
        getDebugLog() << "UninstallRun::removePrinters: not removing " << name << ": jobs are waiting." << std::endl;
        if (progress_) {
            CStdString text = NlsFile::GetString("Engine.PrinterKept");
            if (!text.empty()) {
                text.Replace("%s", name.c_str());
                progress_->showMessage(NlsFile::GetString("Engine.PrinterKeptTitle"), text);
            }
        }
    }
    for (const auto& name : printers_) {
        status("Engine.RemovingPrinter", name);
        CStdString driver;
        plat::PrinterHandle printer = plat::openPrinter(name, plat::kPrinterAllAccess);
        if (!printer && plat::lastError() == plat::kErrorInvalidPrinterName) {
            getDebugLog() << "UninstallRun::removePrinters: printer " << name << " has gone already." << std::endl;
            // A run that removed it ended before its driver's turn.
            const auto record = std::find_if(recordedDrivers_.begin(), recordedDrivers_.end(),
                                             [&](const auto& r) { return sameName(r.first, name); });
            if (record != recordedDrivers_.end() && isProductDriver(record->second, log_)) driver = record->second;
        } else if (!printer) {
            getDebugLog() << "UninstallRun::removePrinters: OpenPrinter of " << name << " returned " << errorCode()
                          << std::endl;
        } else {
            plat::PrinterInfo info;
            const bool known = plat::getPrinter(printer, info);
            if (plat::deletePrinter(printer)) {
                plat::PrinterInfo after;
                if (plat::getPrinter(printer, after) && (after.status & plat::kPrinterStatusPendingDeletion)) {
                    getDebugLog() << "UninstallRun::removePrinters: printer " << name << " goes once its jobs end."
                                  << std::endl;
                } else {
                    getDebugLog() << "UninstallRun::removePrinters: removed printer " << name << std::endl;
                }
                if (known) {
                    driver = info.driverName;
                    StringTokenizer ports(info.portName, ',', StringTokenizer::kTrim);
                    for (CStdString port; ports.nextToken(port);) {
                        if (!port.empty() && !contains(printerPorts_, port)) printerPorts_.push_back(port);
                    }
                }
            } else {
                getDebugLog() << "UninstallRun::removePrinters: DeletePrinter of " << name << " returned "
                              << errorCode() << std::endl;
            }
            plat::closePrinter(printer);
        }
        printerDrivers_.push_back(driver);
        stepProgress(1);
    }
}

void UninstallRun::removeDrivers() {
    std::vector<CStdString> candidates = drivers_;
    candidates.insert(candidates.end(), printerDrivers_.begin(), printerDrivers_.end());
    std::vector<CStdString> done;
    for (const auto& name : candidates) {
        if (!name.empty() && !contains(done, name)) {
            done.push_back(name);
            const auto printers = currentPrinters();
            const auto user = std::find_if(printers.begin(), printers.end(), [&](const plat::PrinterInfo& p) {
                return sameName(p.driverName, name);
            });
            if (user != printers.end()) {
                getDebugLog() << "UninstallRun::removeDrivers: keeping driver " << name << ": printer " << user->name
                              << " uses it." << std::endl;
            } else {
                status("Engine.RemovingDriver", name);
                if (plat::deletePrinterDriver("", name, true)) {
                    getDebugLog() << "UninstallRun::removeDrivers: removed driver " << name << std::endl;
                    // The product's record that it installed the driver goes with the driver.
                    for (const char* list : kDriverLists) {
                        if (log_.hasItem(kUnstSpecial, list, name)) log_.removeItem(kUnstSpecial, list, name);
                    }
                } else if (plat::lastError() == plat::kErrorUnknownPrinterDriver) {
                    // Deleted since the answers file was made, or by a run that ended before it saved the log.
                    getDebugLog() << "UninstallRun::removeDrivers: driver " << name << " has gone already."
                                  << std::endl;
                } else {
                    getDebugLog() << "UninstallRun::removeDrivers: DeletePrinterDriver of " << name << " returned "
                                  << errorCode() << std::endl;
                }
            }
        }
        stepProgress(1);
    }
}

// The drivers' records have served: the removed printers' drivers went or stay for a printer
// that uses them. An earlier run's record of a printer this run does not choose goes too, so
// that no later run takes a driver by a choice it did not make.
void UninstallRun::dropDriverRecords() {
    std::vector<CStdString> entries;
    log_.appendItems(kUnstSpecial, kDriverRecords, entries);
    for (const auto& entry : entries) log_.removeItem(kUnstSpecial, kDriverRecords, entry);
}

// Ports the removed printers used and nothing uses now; the local ports are Windows' own.
void UninstallRun::removePorts() {
    // Ports and printers are looked up by name (lower case): a product may leave many ports.
    std::vector<CStdString> candidates = printerPorts_;
    std::unordered_set<std::string> known;
    for (const auto& port : candidates) known.insert(plat::lowerCaseAscii(port));
    CStdStringList records(1);
    log_.getItems(kUnstSpecial, kPortRecords, records);
    for (const auto& port : records) {
        if (!port.empty() && known.insert(plat::lowerCaseAscii(port)).second) candidates.push_back(port);
    }
    if (candidates.empty()) return;
    std::vector<plat::PortInfo> ports;
    std::size_t needed = 0;
    if (!plat::enumPorts(0, ports, needed) && needed) plat::enumPorts(needed, ports, needed);
    std::unordered_map<std::string, const plat::PortInfo*> portsByName;
    for (const auto& port : ports) portsByName.emplace(plat::lowerCaseAscii(port.name), &port);
    const auto printers = currentPrinters();
    // The last printer that lists a port is its user.
    std::unordered_map<std::string, const plat::PrinterInfo*> users;
    for (const auto& printer : printers) {
        StringTokenizer names(printer.portName, ',', StringTokenizer::kTrim);
        for (CStdString other; names.nextToken(other);) users[plat::lowerCaseAscii(other)] = &printer;
    }
    CStdString why;
    for (const auto& name : candidates) {
        const std::string key = plat::lowerCaseAscii(name);
        const auto used = users.find(key);
        const plat::PrinterInfo* user = used == users.end() ? nullptr : used->second;
        // A printer deleted while its jobs wait goes once they end: the record leaves the port
        // to a later run, which no longer sees that printer.
        const bool userGoes = user && (user->status & plat::kPrinterStatusPendingDeletion);
        if (!userGoes && log_.hasItem(kUnstSpecial, kPortRecords, name))
            log_.removeItem(kUnstSpecial, kPortRecords, name);
        const auto found = portsByName.find(key);
        const plat::PortInfo* port = found == portsByName.end() ? nullptr : found->second;
        if (!port || sameName(port->monitorName, "Local Port")) continue;
        if (user) {
            getDebugLog() << "UninstallRun::removePorts: keeping port " << name << ": printer " << user->name
                          << (userGoes ? " uses it until its jobs end." : " uses it.") << std::endl;
        } else if (OwnFiles(log_, "").judgePort(name, why) != OwnFiles::kMayGo) {
            getDebugLog() << "UninstallRun::removePorts: keeping port " << name << " (" << why << ")" << std::endl;
        } else if (plat::deletePort(name)) {
            getDebugLog() << "UninstallRun::removePorts: removed port " << name << std::endl;
        } else {
            getDebugLog() << "UninstallRun::removePorts: DeletePort of " << name << " returned " << errorCode()
                          << std::endl;
        }
    }
}

// ---- components ----

void UninstallRun::removeServices(const CStdString& component) {
    CStdStringList services(1);
    log_.getItems(kUnstService, component, services);
    for (const auto& name : services) {
        // Judged while the component still records it: the record makes it the product's.
        ServiceControl service(name, "", ServiceControl::kManagerAccess);
        CStdString why;
        const OwnFiles::Verdict verdict = OwnFiles(log_, component).judgeRecordedService(service, why);
        log_.removeItem(kUnstService, component, name);
        // What it ran is remembered while the product records it.
        const CStdString remembered = AnswersFile::encodeName(name);
        if (!log_.recordsText(kUnstService, CStdString(), name, false) &&
            log_.hasItem(kUnstSpecial, OwnFiles::kServicePrograms, remembered))
            log_.removeItem(kUnstSpecial, OwnFiles::kServicePrograms, remembered);
        if (log_.countItemReferences(kUnstService, name) != 0) {
            getDebugLog() << "UninstallRun::removeServices: not yet removing shared service " << name << std::endl;
        } else if (!service.hasService()) {
            getDebugLog() << "UninstallRun::removeServices: service " << name << " is not installed." << std::endl;
        } else if (verdict != OwnFiles::kMayGo) {
            // A record names it, yet Windows' services and other products' stay.
            getDebugLog() << "UninstallRun::removeServices: not removing service " << name << " (" << why << ")"
                          << std::endl;
        } else if (service.Delete(false)) {
            getDebugLog() << "UninstallRun::removeServices: removed service " << name << std::endl;
        }
        stepProgress(1);
    }
}

CStdString UninstallRun::cifFileOf(const CStdString& component) const {
    if (configFolder_.empty()) return CStdString();
    const CStdString mapPath = configFolder_ + "\\install.map";
    IniFile map(0);
    if (!FileOp::FileExists(PathObject(mapPath)) || !map.Read(mapPath)) return CStdString();
    IniSection* components = map.GetSection("Components");
    if (!components) return CStdString();
    for (auto& [name, file] : IniPairs(components)) {
        const std::size_t dot = name.rfind('.');
        const CStdString shortName = dot == std::string::npos ? name : CStdString(name.substr(dot + 1));
        file.TrimLeft().TrimRight();
        // A CIF file lies in the Config folder itself.
        if (sameName(shortName, component) && !file.empty() && file.find_first_of("\\/:") == std::string::npos)
            return configFolder_ + "\\" + file;
    }
    return CStdString();
}

std::unique_ptr<GenericComponent> UninstallRun::cifComponent(const CStdString& component, CifFile& cif) const {
    const CStdString path = cifFileOf(component);
    if (path.empty()) return nullptr;
    cif.SetFileName(path);
    std::unique_ptr<InstallComponent> made(CustomFactory().doMake(component, cif));
    if (!dynamic_cast<GenericComponent*>(made.get())) {
        getDebugLog() << "UninstallRun::removeComponent: no component " << component << " in " << path
                      << "; removing its logged items only." << std::endl;
        return nullptr;
    }
    return std::unique_ptr<GenericComponent>(static_cast<GenericComponent*>(made.release()));
}

bool UninstallRun::runCifUninstall(const CStdString& component) {
    CifFile cif(1);
    const std::unique_ptr<GenericComponent> generic = cifComponent(component, cif);
    if (!generic) return true;
    getDebugLog() << "UninstallRun::removeComponent: uninstall actions of " << component << " from "
                  << cif.GetFileName() << std::endl;
    generic->setProgressSink(progress_);
    // The actions judge which files in kept folders are the component's by the run's log.
    const OwnFiles::Scope judging(log_, component);
    if (!generic->runActionSet(generic->uninstallActions(), "", false)) {
        getDebugLog() << component << ": Failed to uninstall component!" << std::endl;
        return false;
    }
    return true;
}

bool UninstallRun::keepsSettings() {
    CStdString keep = answers_.GetValue(AnswersFile::kOptionsSection, AnswersFile::kKeepSettingsKey);
    keep.TrimLeft().TrimRight();
    return keep == AnswersFile::kKeepSettings;
}

bool UninstallRun::hasKeptSettings() const {
    std::vector<CStdString> children;
    log_.getChildren(kUninstallerComponent, children, false);
    return contains(children, kKeptSettingsComponent);
}

// Settings an earlier run kept go with a run that does not keep them, whatever else it
// removes; before the uninstaller, which they are linked below.
void UninstallRun::planKeptSettings() {
    if (keepSettings_ || !hasKeptSettings()) return;
    addStep({kKeptSettingsComponent, false, Killer(&log_, kKeptSettingsComponent, nullptr).countItems()});
}

// The settings the components to remove list stay, when the answers file keeps them, with
// those an earlier run kept: before anything of the components goes, their records and those
// of the folders holding them leave the components' records for the product's kept settings,
// those of the keys holding them for the uninstaller's. What an earlier run kept and the user
// has deleted since goes from there, with the folders that then hold no setting. The
// uninstaller's own records stay as they are until it goes (dropKeptSettings).
void UninstallRun::keepSettings() {
    if (!keepSettings_) return;
    for (const auto& step : steps_) {
        CifFile cif(1);
        if (!step.ownerOnly && cifComponent(step.name, cif)) kept_.add(step.name, cif);
    }
    const bool recorded = hasKeptSettings();
    if (recorded) kept_.addRecorded(log_, kKeptSettingsComponent);
    kept_.dropMissing();
    CStdString keeper = kKeptSettingsComponent, keyKeeper = kUninstallerComponent;
    if (!log_.isLogged(kUninstallerComponent, true)) {
        getDebugLog() << "UninstallRun::keepSettings: the product has no " << kUninstallerComponent
                      << " component to record its kept settings; they stay unrecorded." << std::endl;
        keeper.clear();
        keyKeeper.clear();
    }
    if (recorded) {
        Killer released(&log_, kReleasedSettings, nullptr);
        // Records that were there before would be removed with them.
        if (released.countItems() > 0) {
            getDebugLog() << "UninstallRun::keepSettings: the log already records " << kReleasedSettings
                          << "; keeping every kept setting's record." << std::endl;
        } else if (kept_.release(log_, kKeptSettingsComponent, kReleasedSettings) > 0) {
            released.run();
        }
    }
    if (kept_.empty() && !recorded) return;
    for (auto& step : steps_) {
        // What stays is done with.
        if (!step.ownerOnly && !sameName(step.name, kUninstallerComponent))
            stepProgress(kept_.keep(log_, step.name, keeper, keyKeeper, true, &step.settings));
    }
    const bool anyKept = Killer(&log_, kKeptSettingsComponent, nullptr).countItems() > 0;
    if (anyKept && !recorded) {
        log_.AddComponent(kKeptSettingsComponent, kUninstallerComponent, false);
    } else if (!anyKept && recorded) {
        log_.RemoveComponent(kKeptSettingsComponent, false);
    }
}

// The product goes while the user keeps its settings: they stay on the computer and leave the
// log with the product (no uninstaller of it is left to remove them), and so do the folders
// and keys of the uninstaller's records that hold them.
void UninstallRun::dropKeptSettings() {
    if (!keepSettings_) return;
    // What stays is done with.
    stepProgress(kept_.keep(log_, kUninstallerComponent, "", "", false));
    if (!hasKeptSettings()) return;
    getDebugLog() << "UninstallRun::run: the product's kept settings stay; the log no longer records them."
                  << std::endl;
    log_.RemoveComponent(kKeptSettingsComponent, false);
}

// Whether a printer or printer driver of the product may still be installed, and why: a driver
// the catalogue or the log says is the product's is (its printers use it, the removed printers'
// drivers are such drivers); when the spooler cannot be asked, any may be, unseen by this run.
bool UninstallRun::printersOrDriversLeft(CStdString& why) {
    std::vector<CStdString> installed;
    if (!installedDrivers(installed)) {
        getDebugLog() << "UninstallRun::run: the spooler cannot say which printers and drivers are left." << std::endl;
        why = "the spooler cannot say whether a printer or printer driver of the product stays";
        return true;
    }
    for (const auto& driver : installed) {
        if (isProductDriver(driver, log_)) {
            getDebugLog() << "UninstallRun::run: printer driver " << driver << " stays." << std::endl;
            why = "a printer or printer driver of the product stays";
            return true;
        }
    }
    return false;
}

void UninstallRun::announce(const ComponentStep& step) {
    getDebugLog() << "\n[--Uninstalling: " << step.name << "--]" << std::endl;
    if (progress_) progress_->send(IPC_SET_RANGE_SECOND, "", std::max(step.weight, 1));
    CStdString label;
    status("UNINSTALLING", componentLabel(step.name, label));
}

void UninstallRun::removeComponent(ComponentStep& step) {
    announce(step);
    if (step.ownerOnly) {
        getDebugLog() << "UninstallRun::removeComponent: Not removing shared component " << step.name << std::endl;
        stepProgress(1);
        return;
    }
    if (log_.isShared(step.name))
        getDebugLog() << "UninstallRun::removeComponent: Removing shared component " << step.name << std::endl;
    if (!runCifUninstall(step.name)) {
        step.kept = true;
        // It records its settings again: the kept settings' removal must not take them while
        // it stays.
        for (const auto& [type, entry] : step.settings) log_.addItem(type, step.name, entry);
        return;
    }
    removeServices(step.name);
    Killer(&log_, step.name, progress_).run();
    if (step.weight == 0) stepProgress(1);
}

// ---- the run ----

// Whether the log can be kept in step with the removal; says why not.
bool UninstallRun::logUsable() {
    const CStdString path = UninstallLog::getFilePath();
    if (log_.loadFailed()) {
        getDebugLog() << "UninstallRun::run: the uninstall log " << path
                      << " could not be read; removing nothing it does not record." << std::endl;
        return false;
    }
    if (!log_.GetSection("Install")) {
        getDebugLog() << "UninstallRun::run: the uninstall log " << path
                      << " records no product; removing nothing it does not record." << std::endl;
        return false;
    }
    if (!log_.isWritable()) {
        // Removing now would leave a log that lists what is gone.
        getDebugLog() << "UninstallRun::run: the uninstall log " << path
                      << " cannot be written (read-only or in use); removing nothing." << std::endl;
        return false;
    }
    return true;
}

// Records of drivers that are no longer installed: a run that deleted the driver and ended
// before it saved the log left them, and no later run would see the driver to drop them.
void UninstallRun::dropStaleDriverRecords() {
    std::vector<CStdString> installed;
    if (!installedDrivers(installed)) return;
    for (const char* list : kDriverLists) {
        CStdStringList records(1);
        log_.getItems(kUnstSpecial, list, records);
        for (const auto& name : records) {
            if (name.empty() || contains(installed, name)) continue;
            getDebugLog() << "UninstallRun::run: driver " << name << " is no longer installed; dropping its record."
                          << std::endl;
            log_.removeItem(kUnstSpecial, list, name);
        }
    }
}

// Saves the log, or deletes it once no component is left in it.
bool UninstallRun::saveLog(UninstallLog& log) {
    if (!log.hasComponents()) {
        getDebugLog() << "UninstallRun::run: no component is left in the uninstall log; deleting it." << std::endl;
        log.setDeleteOnSave(true);
    }
    if (!log.Save()) {
        getDebugLog() << "UninstallRun::run: could not save the uninstall log." << std::endl;
        return false;
    }
    return true;
}

// The product's own program goes last, and only once the log no longer records it, so that
// a run ended at any moment leaves a program that can be started again to finish the job:
// first what points at the program (the Add/Remove Programs entry, shortcuts) goes and the
// log is saved so; then its files are handed to the next restart, which deletes them only
// once the log no longer records them; then the log is saved as it will be without the
// component; then its files go, and the restart's job is withdrawn.
bool UninstallRun::removeUninstaller(const ComponentStep& step) {
    announce(step);
    if (!runCifUninstall(step.name)) return saveLog(log_);
    dropKeptSettings();
    removeServices(step.name);
    Killer killer(&log_, step.name, progress_);
    killer.removeLoggedRegistry();
    killer.removeLoggedShortcuts();
    if (!saveLog(log_)) return false;
    plat::killPoint("uninstaller-unlinked");

    UninstallLog after(2);
    after.SetProductKey(log_.getOwner());
    if (!after.readFrom(UninstallLog::getFilePath())) {
        getDebugLog() << "UninstallRun::run: could not read the uninstall log back; keeping " << step.name << "."
                      << std::endl;
        return false;
    }
    after.RemoveComponent(step.name, false);

    // While the log records the files, the pending file is there: the log's next content,
    // renamed over the log below, or the log itself when it goes. Both go through the log's
    // one save, which makes this removal on the file as it is then: what another writer did
    // since the log was read back stays.
    OwnFilesAtRestart atRestart(log_, killer, step.name);
    const bool logGoes = !after.hasComponents();
    const CStdString pending = logGoes ? UninstallLog::getFilePath() : atRestart.pendingLogPath();
    if (!logGoes && !after.Write(pending)) {
        getDebugLog() << "UninstallRun::run: could not save the uninstall log." << std::endl;
        return false;
    }
    const bool handedOver = atRestart.handOver(pending, !logGoes);
    plat::killPoint("uninstaller-handed-over");
    if (!(logGoes ? saveLog(after) : after.SaveThrough(pending))) {
        if (!logGoes) {
            getDebugLog() << "UninstallRun::run: could not save the uninstall log." << std::endl;
            plat::deleteFile(pending);
        }
        if (handedOver) atRestart.withdraw();
        return false;
    }
    plat::killPoint("uninstaller-record-gone");
    // Another writer took the last other product out meanwhile: the log goes now.
    if (!logGoes && !after.hasComponents()) saveLog(after);

    killer.removeLoggedFiles();
    plat::killPoint("uninstaller-files-gone");
    if (handedOver) atRestart.withdraw();
    if (step.weight == 0) stepProgress(1);
    log_.RemoveComponent(step.name, false);
    return true;
}

bool UninstallRun::run() {
    if (!logUsable()) return false;
    dropStaleDriverRecords();
    printers_ = chosenEntries(AnswersFile::kPrintersSection, &busyPrinters_);
    drivers_ = chosenEntries(AnswersFile::kDriversSection, nullptr);
    keepOthersPrintersAndDrivers();
    std::vector<CStdString> chain;
    if (IniSection* uninstall = answers_.GetSection(AnswersFile::kUninstallSection)) {
        // Each entry once, in order.
        std::vector<std::pair<CStdString, bool>> components;
        for (auto& [name, value] : IniPairs(uninstall)) {
            // "Printers" and "Drivers" stand for their sections; dotted names are the choices
            // of nested components, which their parents' sections carry.
            if (name.empty() || sameName(name, AnswersFile::kPrintersSection) ||
                sameName(name, AnswersFile::kDriversSection) ||
                name.find('.') != std::string::npos)
                continue;
            value.TrimLeft().TrimRight();
            components.emplace_back(name, value == kSelected);
        }
        for (const auto& [component, selected] : components) planComponent(component, component, selected, chain);
    }
    keepSettings_ = keepsSettings();
    planKeptSettings();
    planUninstaller();

    const int total = totalWeight();
    getDebugLog() << "UninstallRun::run: " << printers_.size() << " printer(s), " << drivers_.size()
                  << " driver(s) and " << steps_.size() << " component(s) to remove; " << total << " step(s)."
                  << std::endl;
    if (progress_) progress_->setRange(total);

    if (!rememberServicePrograms()) return false;
    plat::killPoint("removal-planned");
    if (!printers_.empty() || !drivers_.empty() || !busyPrinters_.empty()) {
        if (progress_) progress_->send(IPC_SET_RANGE_SECOND, "", static_cast<int>(2 * printers_.size() + drivers_.size()));
        if (!recordPrinterUses()) return false;
        removePrinters();
        removeDrivers();
        plat::killPoint("drivers-removed");
    }
    dropDriverRecords();
    removePorts();
    keepSettings();
    // The uninstaller's own component is kept for the end, whatever chose it.
    const ComponentStep* uninstaller = nullptr;
    for (auto& step : steps_) {
        if (!step.ownerOnly && sameName(step.name, kUninstallerComponent)) {
            uninstaller = &step;
        } else {
            removeComponent(step);
        }
    }
    // Unlinked only now: the reference counts of the removal stay the same (each component
    // took its own records out as it went), and the log's tree changes once rather than
    // after every component. Children come before their parents, which still link them.
    for (const auto& step : steps_) {
        if (&step != uninstaller && !step.kept) log_.RemoveComponent(step.name, step.ownerOnly);
    }
    plat::killPoint("components-removed");
    if (!uninstaller) return saveLog(log_);
    // It stays to remove later what this run leaves of the product.
    const bool partKept = std::any_of(steps_.begin(), steps_.end(), [](const ComponentStep& s) { return s.kept; });
    CStdString why = "a component of the product stays";
    if (partKept || printersOrDriversLeft(why)) {
        getDebugLog() << "UninstallRun::run: keeping " << uninstaller->name << ": " << why << "." << std::endl;
        stepProgress(std::max(uninstaller->weight, 1));
        return saveLog(log_);
    }
    return removeUninstaller(*uninstaller);
}
