#pragma once
// The print spooler as a service: before driver files are replaced or a port monitor is
// removed, printing is stopped (every local printer paused, then the spooler and its
// dependents stopped) and afterwards started again (the spooler and its dependents started,
// then every local printer resumed).

#include <cstdint>

#include "platform/Spooler.h"
#include "services/ServiceControl.h"

class SpoolerControl : public ServiceControl {
public:
    SpoolerControl();

    bool StopPrinting();
    bool StartPrinting();

    // Pauses (1) or resumes (2) every local printer, in the spooler's order. A pause that
    // fails half-way resumes the printers it had paused before it returns false.
    bool controlPrinters(std::uint32_t command);
    bool pausePrinters() { return controlPrinters(plat::kPrinterControlPause); }
    bool resumePrinters() { return controlPrinters(plat::kPrinterControlResume); }
    // Waits (at most about 5 s) until the printer's first job is paused, in error or done.
    void waitOnCurrentJob(plat::PrinterHandle printer);
    // Polls until the spooler answers, for at most `limitSeconds`.
    bool waitForSpooler(double limitSeconds);

    // Brings back what the calling thread's stops and pauses took down since `mark` and nothing
    // brought back since (work cut short leaves nothing half done): each service that is not
    // running is started again, the last stopped first (the spooler waited for until it
    // answers), then each printer still paused is resumed, with one log line each. What was
    // deleted since is left alone; the record since the mark is emptied.
    static void bringBack(std::uint64_t mark);
};
