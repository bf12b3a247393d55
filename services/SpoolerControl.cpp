/*
 * Takes printing down and brings it back around work that needs the spooler stopped. StopPrinting
 * pauses the local printers through controlPrinters and then stops the service; StartPrinting
 * starts the service, waits until the spooler answers and resumes the printers. Pauses and resumes
 * are noted in the calling thread's record, which belongs to ServiceControl, and bringBack reads
 * that record to restore what went down since a mark.
 */
#include "services/SpoolerControl.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/DebugLog.h"
#include "foundation/OSInfo.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "services/PrinterOp.h"

namespace {

// Pause between two questions to a spooler that is still starting.
constexpr std::uint32_t kSpoolerPollMs = 250;

// A status of 0 counts as settled, and so does one with the paused or the error bit, whatever else
// is set. Other bits alone keep waitOnCurrentJob polling.
bool jobSettled(std::uint32_t status) {
    return (status & plat::kJobStatusPaused) || status == 0 || (status & plat::kJobStatusError);
}

}  // namespace

SpoolerControl::SpoolerControl() : ServiceControl("spooler", "", kManagerAccess) {}

// The printers are paused while the spooler still runs, because pausing goes through it, and so
// that the current jobs can settle before the service goes. If the stop fails, the printers stay
// paused; those newly paused are on the thread's record for bringBack.
bool SpoolerControl::StopPrinting() {
    if (!pausePrinters()) return false;
    if (!stop(true)) return false;
    getDebugLog() << "SpoolerControl::StopPrinting: Printing has been stopped." << std::endl;
    return true;
}

bool SpoolerControl::StartPrinting() {
    if (!start()) return false;
    // A running service may not answer printer calls yet, and resumePrinters would then find no
    // printers to resume. Its result is not passed on: a printer that cannot be resumed shows in
    // the log alone.
    if (!waitForSpooler(10.0)) return false;
    resumePrinters();
    getDebugLog() << "SpoolerControl::StartPrinting: Printing has been resumed." << std::endl;
    return true;
}

bool SpoolerControl::controlPrinters(std::uint32_t command) {
    std::vector<plat::PrinterInfo> printers;
    if (!PrinterOp::ListPrinters(plat::kPrinterEnumLocal, printers)) {
        std::uint32_t error = plat::lastError();
        getDebugLog() << "SpoolerControl::controlPrinters: EnumPrinters failed with code " << error << std::endl;
        // A list that cannot be read counts as success, so StopPrinting still goes on to stop the
        // service.
        return true;
    }
    std::vector<CStdString> paused;
    for (const auto& printer : printers) {
        plat::PrinterHandle handle = plat::openPrinter(printer.name, plat::kPrinterAccessAdminister);
        if (!handle) {
            std::uint32_t error = plat::lastError();
            getDebugLog() << "SpoolerControl::controlPrinters: OpenPrinter of " << printer.name
                          << " failed with code " << error << std::endl;
            // A printer that cannot be opened is skipped and does not make the whole call fail.
            continue;
        }
        if (plat::setPrinterControl(handle, command)) {
            if (command == plat::kPrinterControlPause) {
                waitOnCurrentJob(handle);
                paused.push_back(printer.name);
                // The status comes from the list read before the pause. A printer that was paused
                // already is not noted, so bringBack will not resume it.
                if (!(printer.status & plat::kPrinterStatusPaused)) noteTakenDown(true, printer.name);
            } else {
                noteBroughtBack(true, printer.name);
            }
            plat::pauseMs(500);
        } else {
            std::uint32_t error = plat::lastError();
            // On Vista a fax printer may refuse the command as an invalid parameter. That is
            // logged and the loop goes on, while another error ends the call with false.
            if (error == plat::kErrorInvalidParameter && OSInfo().IsVista() &&
                (printer.attributes & plat::kPrinterAttributeFax)) {
                getDebugLog() << "SpoolerControl::controlPrinters: SetPrinter of " << printer.name
                              << " failed with code " << error
                              << ". Its a Fax printer(Vista) proceed with rest of the printers." << std::endl;
            } else {
                getDebugLog() << "SpoolerControl::controlPrinters: SetPrinter of " << printer.name
                              << " failed with code " << error << std::endl;
                plat::closePrinter(handle);
                // Printing is not going to be stopped: give back the printers paused so far.
                for (const auto& name : paused) {
                    getDebugLog() << "SpoolerControl::controlPrinters: resuming " << name << std::endl;
                    if (plat::PrinterHandle again = plat::openPrinter(name, plat::kPrinterAccessAdminister)) {
                        if (plat::setPrinterControl(again, plat::kPrinterControlResume)) noteBroughtBack(true, name);
                        plat::closePrinter(again);
                    }
                }
                return false;
            }
        }
        plat::closePrinter(handle);
    }
    return true;
}

void SpoolerControl::waitOnCurrentJob(plat::PrinterHandle printer) {
    std::vector<plat::JobInfo> jobs;
    std::size_t needed = 0;
    // Asked with no buffer, the call succeeds only when there is no job to return; otherwise it
    // fails and leaves the size to allocate in `needed`.
    if (plat::enumJobs(printer, 0, 1, 0, jobs, needed)) return;
    const std::size_t bufferSize = needed;
    if (!plat::enumJobs(printer, 0, 1, bufferSize, jobs, needed)) {
        std::uint32_t error = plat::lastError();
        getDebugLog() << "SpoolerControl::waitOnCurrentJob: EnumJobs failed with code " << error << std::endl;
        return;
    }
    if (jobs.empty()) return;
    plat::JobInfo job = jobs[0];
    if (jobSettled(job.status)) return;
    for (int round = 1;; ++round) {
        plat::pauseMs(100);
        // When this read fails, `job` keeps its last known status and the polling goes on.
        if (plat::enumJobs(printer, 0, 1, bufferSize, jobs, needed)) {
            if (jobs.empty()) return;  // the job has finished printing
            job = jobs[0];
        }
        if (jobSettled(job.status)) return;
        // 51 rounds of 100 ms make about 5.1 s, after which the wait is given up with a log line.
        if (round >= 51) {
            getDebugLog() << "SpoolerControl::waitOnCurrentJob: Job could not be paused on printer "
                          << job.printerName << std::endl;
            return;
        }
    }
}

bool SpoolerControl::waitForSpooler(double limitSeconds) {
    const std::uint64_t start = plat::tickCount();
    while (static_cast<double>(plat::tickCount() - start) * 0.001 < limitSeconds) {
        std::vector<plat::PrinterInfo> printers;
        std::size_t needed = 0;
        std::uint32_t error = plat::enumPrinters(plat::kPrinterEnumLocal, 0, printers, needed) ? 0 : plat::lastError();
        // With a buffer of size 0, a spooler that has printers to list answers "insufficient
        // buffer". That is as good an answer as success, since only its reply matters here.
        if (error == 0 || error == plat::kErrorInsufficientBuffer) return true;
        plat::pauseMs(kSpoolerPollMs);
    }
    return false;
}

namespace {

// The spooler comes back as a SpoolerControl, so that the dynamic_cast in bringBack finds it and
// waits for it to answer.
std::unique_ptr<ServiceControl> openService(const CStdString& name) {
    if (name.EqualsNoCase("spooler")) return std::make_unique<SpoolerControl>();
    return std::make_unique<ServiceControl>(name, "", ServiceControl::kManagerAccess);
}

}  // namespace

void SpoolerControl::bringBack(std::uint64_t mark) {
    std::vector<TakenDown> taken;
    // The entries are moved out before anything is started, since starts change the same record.
    // With mark 5, serials 5 and 6 are taken and 4 stays.
    std::erase_if(takenDown(), [&](const TakenDown& entry) {
        if (entry.serial < mark) return false;
        taken.push_back(entry);
        return true;
    });
    // The services still down (not those deleted since), the last stopped first: a service
    // comes back before those that depend on it, and its start brings back the dependents its
    // stop took down.
    std::vector<CStdString> down;
    for (auto entry = taken.rbegin(); entry != taken.rend(); ++entry) {
        if (entry->printer || std::any_of(down.begin(), down.end(),
                                          [&](const CStdString& name) { return name.EqualsNoCase(entry->name); }))
            continue;
        std::unique_ptr<ServiceControl> service = openService(entry->name);
        if (service->hasService() && !service->isRunning()) down.push_back(entry->name);
    }
    for (const CStdString& name : down) {
        std::unique_ptr<ServiceControl> service = openService(name);
        // Starting an earlier service of the list may have brought this one back with its
        // dependents, so the state is asked again.
        if (service->isRunning() || !service->start()) continue;
        if (auto* spooler = dynamic_cast<SpoolerControl*>(service.get())) spooler->waitForSpooler(10.0);
    }
    for (const CStdString& name : down) {
        getDebugLog() << "SpoolerControl::bringBack: Service " << name
                      << (openService(name)->isRunning() ? " has been started again." : " could not be started again.")
                      << std::endl;
    }
    // Then each printer still paused is resumed (not those deleted since).
    for (const TakenDown& entry : taken) {
        if (!entry.printer) continue;
        plat::PrinterHandle printer = plat::openPrinter(entry.name, plat::kPrinterAccessAdminister);
        if (!printer) continue;
        plat::PrinterInfo info;
        // The status is read afresh: a printer resumed since by other means is left as it is and
        // gets no log line.
        if (plat::getPrinter(printer, info) && (info.status & plat::kPrinterStatusPaused)) {
            const bool resumed = plat::setPrinterControl(printer, plat::kPrinterControlResume);
            getDebugLog() << "SpoolerControl::bringBack: Printer " << entry.name
                          << (resumed ? " has been resumed." : " could not be resumed.") << std::endl;
        }
        plat::closePrinter(printer);
    }
}
