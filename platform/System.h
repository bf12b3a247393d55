#pragma once
// What Windows answers about the user and the hardware, from the machine's settings:
// administrator (0/1), memory_mb, free_disk_mb, processor_mhz, wmi_fails (0/1). A restart
// request never touches the host: it goes to the journal and raises the machine flag
// restart_requested, which the machine tool's restart carries out and clears.

#include <cstdint>
#include <string>

#include "platform/Machine.h"

namespace plat {

// True when the machine's user belongs to the Administrators group.
bool isAdministrator();

// Asks Windows to restart; force closes running programs without asking them. Journal
// entry "restart" with the text "reboot" or "reboot force".
bool requestRestart(bool force);

// The system's warning beep: journal entry "beep".
void messageBeep();

// Total physical memory in bytes.
std::uint64_t physicalMemoryBytes();

// Free space available to the caller on the drive of a folder. False with the last error
// (3) when the folder does not exist or lies on no drive. A CD-ROM has none.
bool diskFreeSpace(const std::string& folder, std::uint64_t& availableBytes);

// The processor's MaxClockSpeed as the management service (WMI) reports it; false when
// the service fails (setting wmi_fails=1).
bool wmiProcessorMaxClockSpeed(std::uint32_t& mhz);

// Create hook: the processor's clock as the registry keeps it for programs ("~MHz"), and
// the run/ folder of named objects closed to other users.
void seedSystem(Machine& machine, const OsProfile& profile);

}  // namespace plat
