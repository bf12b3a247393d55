#include "platform/System.h"

#include <filesystem>

#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

namespace plat {

bool isAdministrator() {
    Machine* m = Machine::current();
    return m && m->setting("administrator") == "1";
}

bool requestRestart(bool force) {
    Machine* m = Machine::current();
    if (!m) return false;
    bool ok = m->journal("restart", force ? "reboot force" : "reboot");
    return m->setSetting("restart_requested", "1") && ok;
}

void messageBeep() {
    if (Machine* m = Machine::current()) m->journal("beep", "");
}

std::uint64_t physicalMemoryBytes() {
    Machine* m = Machine::current();
    std::int64_t mb = m ? m->settingInt("memory_mb", 0) : 0;
    return mb > 0 ? static_cast<std::uint64_t>(mb) << 20 : 0;
}

bool diskFreeSpace(const std::string& folder, std::uint64_t& availableBytes) {
    Machine* m = Machine::current();
    std::string full = fullWindowsPath(folder);
    std::filesystem::path host;
    std::error_code ec;
    Drive drive;
    if (!m || full.size() < 2 || full[1] != ':' || !findDrive(full[0], drive) || !toHost(full, host) ||
        !std::filesystem::is_directory(host, ec)) {
        setLastError(kErrorPathNotFound);
        return false;
    }
    std::int64_t mb = drive.type == "cdrom" ? 0 : m->settingInt("free_disk_mb", 0);
    availableBytes = mb > 0 ? static_cast<std::uint64_t>(mb) << 20 : 0;
    return true;
}

bool wmiProcessorMaxClockSpeed(std::uint32_t& mhz) {
    Machine* m = Machine::current();
    if (!m || m->setting("wmi_fails") == "1") return false;
    std::int64_t v = m->settingInt("processor_mhz", 0);
    mhz = v > 0 ? static_cast<std::uint32_t>(v) : 0;
    return true;
}

void seedSystem(Machine& machine, const OsProfile& profile) {
    (void)profile;
    // Named objects of the machine's processes: for the owner only.
    std::error_code ec;
    std::filesystem::permissions(machine.runFolder(), std::filesystem::perms::owner_all, ec);
    RegistryMachineScope scope(machine);
    regPutDword(RegRoot::LocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz",
                static_cast<std::uint32_t>(machine.settingInt("processor_mhz", 0)));
}

}  // namespace plat
