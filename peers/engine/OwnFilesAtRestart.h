#pragma once
// The product's own files (the program, its engine library, the Config folder) go last, and
// only after the log has forgotten them, so that a run ended earlier leaves a program that can
// be started again. A run ended after the log forgot them and before they went would leave
// them for good: nothing records them any more. So, before the log forgets them, they are
// handed to the next restart: a batch file, run once at the next start of Windows, deletes
// what the removal of their records will delete, but only when the log has forgotten them by
// then. Whether it has is told by a file, the "pending" file, that is there exactly as long as
// the log still records them: the log's next content written beside it and then renamed over
// it, or, when the log is to go, the log itself. A run that got through withdraws the batch.

#include <vector>

#include "foundation/CStdStr.h"

class Killer;
class UninstallLog;

class OwnFilesAtRestart {
public:
    // The files and folders that `killer` removes for `component` of the log's owner.
    OwnFilesAtRestart(UninstallLog& log, const Killer& killer, const CStdString& component);

    // Where the log's next content waits until it replaces the log; one name per product, so
    // that one product's removal never takes another's for its own.
    CStdString pendingLogPath() const;

    // Writes the batch file and registers it to run once at the next start. `pending`: the
    // file whose presence means the log still records the files; the batch deletes it then
    // when `dropPending` (the log's waiting content, of no use once Windows restarted).
    // False when it could not: a run ended before the files are gone would leave them.
    bool handOver(const CStdString& pending, bool dropPending);
    // Deletes the batch file, then its run-once entry (a kill in between leaves an entry that
    // finds nothing to run).
    void withdraw();

    // The batch file's lines (each ended by "\n").
    CStdString batchText(const CStdString& pending, bool dropPending) const;

private:
    CStdString batchPath() const;
    CStdString runOnceName() const;

    UninstallLog& log_;
    const Killer& killer_;
    CStdString component_;
    CStdString owner_;  // as a file name
};
