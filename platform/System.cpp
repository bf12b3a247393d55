/*
 * Answers questions about the user, the processor, memory and disks from the current machine's
 * settings, which are read again at each call. Actions that would reach the screen, the speaker or
 * the power state become journal entries instead. Without a current machine the functions return a
 * plain fallback, such as false, zero or US English, or do nothing. Seeding a new machine also
 * copies the processor speed into its registry.
 */
#include "platform/System.h"

#include <cstdio>
#include <filesystem>

#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/fixtures/Registry.h"
#include "platform/fixtures/System.h"

namespace plat {

bool isAdministrator() {
    Machine* m = Machine::current();
    return m && m->setting("administrator") == "1";
}

bool isWow64Process() {
    Machine* m = Machine::current();
    return m && m->setting("os_64bit") == "1";
}

std::uint16_t nativeProcessorArchitecture() {
    Machine* m = Machine::current();
    const std::string native = m ? m->setting("processor_architecture") : std::string();
    if (equalsNoCaseAscii(native, "IA64")) return kProcessorArchitectureIa64;
    if (equalsNoCaseAscii(native, "AMD64")) return kProcessorArchitectureAmd64;
    // An empty or unknown setting, and a missing machine, count as Intel.
    return kProcessorArchitectureIntel;
}

std::uint16_t getUserDefaultLangId() {
    constexpr std::uint16_t kEnglishUs = 0x0409;
    Machine* m = Machine::current();
    // A language identifier has 16 bits, so higher bits of the setting are cut off: 0x10407 gives
    // 0x0407.
    return m ? static_cast<std::uint16_t>(m->settingInt("user_langid", kEnglishUs) & 0xFFFF) : kEnglishUs;
}

std::string getUserDefaultLocaleName() {
    Machine* m = Machine::current();
    return m ? m->setting("locale_name") : std::string();
}

bool messageBoxesGoToJournal() {
    Machine* m = Machine::current();
    return m && equalsNoCaseAscii(m->setting("message_boxes"), "journal");
}

bool journalMessageBox(std::uint64_t style, const std::string& caption, const std::string& text,
                       std::string& answer) {
    Machine* m = Machine::current();
    if (!m) return false;
    // Room for the longest style: "0x", 16 hex digits, the tab and the closing zero make 20
    // characters.
    char head[24];
    std::snprintf(head, sizeof head, "0x%llX\t", static_cast<unsigned long long>(style));
    m->journal("message_box", head + caption + '\t' + text);
    answer = m->setting("message_box_answer");
    return true;
}

bool requestRestart(bool force) {
    Machine* m = Machine::current();
    if (!m) return false;
    bool ok = m->journal("restart", force ? "reboot force" : "reboot");
    // The flag is raised even when the journal entry failed; the result is true only when both
    // were written.
    return m->setSetting("restart_requested", "1") && ok;
}

void messageBeep() {
    if (Machine* m = Machine::current()) m->journal("beep", "");
}

std::uint64_t physicalMemoryBytes() {
    Machine* m = Machine::current();
    std::int64_t mb = m ? m->settingInt("memory_mb", 0) : 0;
    // Megabytes to bytes: 512 becomes 536870912. A missing, zero or negative setting gives 0.
    return mb > 0 ? static_cast<std::uint64_t>(mb) << 20 : 0;
}

bool diskFreeSpace(const std::string& folder, std::uint64_t& availableBytes) {
    Machine* m = Machine::current();
    std::string full = fullWindowsPath(folder);
    std::filesystem::path host;
    std::error_code ec;
    Drive drive;
    // The length is tested before the second character is read. A path without a drive letter,
    // such as \\server\share, is refused here, and so is a path that names a file instead of a
    // folder.
    if (!m || full.size() < 2 || full[1] != ':' || !findDrive(full[0], drive) || !toHost(full, host) ||
        !std::filesystem::is_directory(host, ec)) {
        setLastError(kErrorPathNotFound);
        return false;
    }
    // A CD-ROM succeeds with 0 bytes; the other drives share the one free_disk_mb setting.
    std::int64_t mb = drive.type == "cdrom" ? 0 : m->settingInt("free_disk_mb", 0);
    availableBytes = mb > 0 ? static_cast<std::uint64_t>(mb) << 20 : 0;
    return true;
}

bool wmiProcessorMaxClockSpeed(std::uint32_t& mhz) {
    Machine* m = Machine::current();
    if (!m || m->setting("wmi_fails") == "1") return false;
    std::int64_t v = m->settingInt("processor_mhz", 0);
    // A speed that is not set is still a successful answer, with 0 MHz; only wmi_fails or a
    // missing machine gives false.
    mhz = v > 0 ? static_cast<std::uint32_t>(v) : 0;
    return true;
}

void seedSystem(Machine& machine, const OsProfile& profile) {
    (void)profile;
    // Named objects of the machine's processes: for the owner only.
    std::error_code ec;
    // The error code is not looked at, so seeding goes on when the permissions cannot be changed.
    std::filesystem::permissions(machine.runFolder(), std::filesystem::perms::owner_all, ec);
    RegistryMachineScope scope(machine);
    // The registry gets the speed as it is at seeding, while wmiProcessorMaxClockSpeed reads the
    // setting at each call.
    regPutDword(RegRoot::LocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz",
                static_cast<std::uint32_t>(machine.settingInt("processor_mhz", 0)));
}

}  // namespace plat
