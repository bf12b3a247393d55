#pragma once
// What Windows answers about the user and the hardware, from the machine's settings:
// administrator (0/1), os_64bit (0/1), processor_architecture, user_langid, locale_name,
// memory_mb, free_disk_mb, processor_mhz, wmi_fails (0/1), message_boxes and
// message_box_answer. A restart request never touches the host: it goes to the journal and
// raises the machine flag restart_requested, which the machine tool's restart carries out
// and clears.

#include <cstdint>
#include <string>

namespace plat {

// True when the machine's user belongs to the Administrators group.
bool isAdministrator();

// IsWow64Process for the calling program: true on 64-bit Windows, where the program runs as
// a 32-bit process.
bool isWow64Process();

// GetNativeSystemInfo's processor architecture: the machine's own processor, which a 32-bit
// program under WOW64 is not told by the plain system information call.
enum : std::uint16_t {
    kProcessorArchitectureIntel = 0,
    kProcessorArchitectureIa64 = 6,
    kProcessorArchitectureAmd64 = 9,
};
std::uint16_t nativeProcessorArchitecture();

// GetUserDefaultLangID (0x0409 without a machine) and GetUserDefaultLocaleName ("de-AT";
// empty when the system gives none).
std::uint16_t getUserDefaultLangId();
std::string getUserDefaultLocaleName();

// A machine that runs unattended keeps its message boxes in the journal instead of showing
// them (setting message_boxes=journal).
bool messageBoxesGoToJournal();
// Such a box: the journal entry "message_box" (style in hex, caption and text separated by
// tabs) and the answer the machine gives ("ok", "yes", "no", "cancel"; empty: the default
// button). False without a machine.
bool journalMessageBox(std::uint64_t style, const std::string& caption, const std::string& text,
                       std::string& answer);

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

}  // namespace plat
