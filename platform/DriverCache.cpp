/*
 * Puts printer-driver files on the current machine in the layout its Windows keeps: compressed
 * cabinets with an index, or an unpacked driver store. The command handler picks the layout from
 * the "os" setting and passes the standard file set to one of two installers. Both build their
 * paths from machine settings, create missing folders first and stop at the first failed write,
 * leaving earlier files in place.
 */
#include "platform/DriverCache.h"

#include <cstdio>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestArchives.h"

namespace plat {

namespace {

// The search starts at index 3, past "C:\", so the drive itself is never tried. For
// "C:\WINDOWS\inf" it tries "C:\WINDOWS", then the whole path, since a folder needs its parent
// first.
bool makeFolders(const std::string& path) {
    // Each folder of the path below the drive, made when missing.
    for (std::size_t at = path.find('\\', 3); ; at = path.find('\\', at + 1)) {
        const std::string part = at == std::string::npos ? path : path.substr(0, at);
        if (getFileAttributes(part) == kInvalidAttributes && !createDirectory(part)) return false;
        if (at == std::string::npos) return true;
    }
}

bool is64(Machine& m) { return m.setting("os_64bit") == "1"; }

std::string cabinetSection(const std::string& section, const std::vector<DriverFile>& files) {
    std::string text = "[" + section + "]\r\n";
    for (const auto& file : files) text += file.name + "\r\n";
    return text + "\r\n";
}

}  // namespace

std::vector<DriverFile> standardDriverFiles() {
    std::vector<DriverFile> files;
    for (const char* name : {"unidrv.dll", "unidrvui.dll", "unidrv.hlp", "unires.dll", "pscript5.dll", "ps5ui.dll",
                             "pscript.hlp", "pscript.ntf", "stdnames.gpd"}) {
        files.push_back({name, std::string("standard driver file ") + name + "\r\n"});
    }
    return files;
}

bool installDriverCabinets(const std::vector<DriverFile>& driverCab, const std::vector<DriverFile>& servicePackCab) {
    Machine* m = Machine::current();
    if (!m) return false;
    const std::string windows = m->setting("windows_dir", "C:\\WINDOWS");
    const std::string cache = windows + "\\Driver Cache\\" + (is64(*m) ? "amd64" : "i386");
    if (!makeFolders(cache) || !makeFolders(windows + "\\inf")) return false;
    auto cabinet = [](const std::vector<DriverFile>& files) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& file : files) entries.emplace_back(file.name, file.data);
        return makeMszipCabinet(entries);
    };
    const bool servicePack = !servicePackCab.empty();
    std::string index = "[Version]\r\nsignature=\"$Windows NT$\"\r\nCabFiles=";
    // SP2 stands before driver so that its copy of a file listed in both comes first. Without
    // service pack files, the index names SP2 nowhere.
    index += servicePack ? "SP2,driver\r\n\r\n" : "driver\r\n\r\n";
    if (servicePack) index += cabinetSection("SP2", servicePackCab);
    index += cabinetSection("driver", driverCab);
    index += "[Cabs]\r\ndriver=driver.cab\r\n";
    if (servicePack) index += "SP2=sp2.cab\r\n";
    if (!writeFileAtomic(cache + "\\driver.cab", cabinet(driverCab))) return false;
    if (servicePack && !writeFileAtomic(cache + "\\sp2.cab", cabinet(servicePackCab))) return false;
    // Written last, so that a failed cabinet write never leads to a new index naming it.
    return writeFileAtomic(windows + "\\inf\\drvindex.inf", index);
}

bool installDriverStore(const std::vector<DriverFile>& files, std::string& folder) {
    Machine* m = Machine::current();
    if (!m) return false;
    const std::string arch = m->setting("processor_architecture");
    // Any other architecture, an empty setting included, falls back to I386.
    const std::string sub = equalsNoCaseAscii(arch, "AMD64") ? "Amd64" : equalsNoCaseAscii(arch, "IA64") ? "IA64" : "I386";
    // Set before anything is written, so the caller receives the path even when a later step
    // fails.
    folder = m->setting("system_dir", "C:\\WINDOWS\\system32") + "\\DriverStore\\FileRepository\\ntprint.inf_3dd8a6e8";
    const std::string target = folder + "\\" + sub;
    if (!makeFolders(target)) return false;
    if (!writeFileAtomic(folder + "\\ntprint.inf", "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"))
        return false;
    for (const auto& file : files)
        if (!writeFileAtomic(target + "\\" + file.name, file.data)) return false;
    return true;
}

// Returns 2 for stray arguments, 1 for a Windows without a known layout or a failed write, and 0
// on success. The installers work on Machine::current(), so the machine passed here must be the
// current one.
int driverCacheVerb(Machine& machine, const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: machine driver-cache DIR\n");
        return 2;
    }
    const std::string os = machine.setting("os");
    bool ok = true;
    if (os == "vista") {
        std::string folder;
        ok = installDriverStore(standardDriverFiles(), folder);
    } else if (os == "2000" || os == "xp" || os == "2003") {
        ok = installDriverCabinets(standardDriverFiles(), {});
    } else {
        std::fprintf(stderr, "machine driver-cache: Windows %s keeps no driver cabinets\n", os.c_str());
        return 1;
    }
    if (!ok) std::fprintf(stderr, "machine driver-cache: could not write the files\n");
    return ok ? 0 : 1;
}

}  // namespace plat
