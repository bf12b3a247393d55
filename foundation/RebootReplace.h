#pragma once
// What cannot be replaced or removed while Windows runs is left to the next restart: the
// system's delayed move where it has one, else the rename lines of "wininit.ini" for files
// and the batch file "unsttmp0.bat", run once at the next start, for folders. Every
// successful scheduling raises the process-wide restart flag.

#include <vector>

#include "foundation/CStdStr.h"

// The process-wide restart flag: the run ends with a restart of Windows when it is set.
bool isRebootRequired();
void setRebootRequired(bool required);

// Whether the file's deletion waits for the next restart, in the system's delayed moves or in
// the rename lines of "wininit.ini"; a move onto it scheduled since makes it a file again.
bool deletionScheduled(const CStdString& path);

// Adds a "target=source" line to the rename list unless a line equal to it (ignoring case)
// is there, and appends it as it is to the [rename] section of "wininit.ini" in the Windows
// folder. False when the file could not be written.
bool addToWininitList(const CStdString& line);
// The rename lines collected in this run, in the order added.
const std::vector<CStdString>& getWininitList();

// Adds the removal of a folder to the reboot batch file, which ends with the line deleting
// the batch file itself, and registers the batch file to run once at the next start. False
// when the batch file or its run-once entry could not be written.
bool addToRebootBatFile(const CStdString& folder);
