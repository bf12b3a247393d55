/*
 * Keeps driver INF files in the current machine's inf folder as numbered oemN.inf files, each
 * paired with a .PNF that records where it came from. Installing compares contents first, so equal
 * bytes get the existing name, and otherwise takes the lowest free number. Uninstalling refuses
 * while a listed device names the INF, unless forced. The folder is the store's whole state: each
 * call reads it again, and oemNumber decides which names belong to it.
 */
#include "platform/InfStore.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Devices.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/fixtures/Devices.h"
#include "platform/fixtures/InfStore.h"

namespace plat {

namespace {

const char kPnfMark[] = "PNF1\r\n";

std::string infFolder() {
    Machine* m = Machine::current();
    return m ? m->setting("windows_dir", "C:\\WINDOWS") + "\\inf" : std::string();
}

// The number of "oemN.inf", or -1 for any other name.
long oemNumber(const std::string& name) {
    // The shortest accepted name, "oem0.inf", has 8 characters. For "OEM12.inf" the 9 characters
    // less the 7 of "oem" and ".inf" leave "12".
    const std::string lower = lowerCaseAscii(name);
    if (lower.size() < 8 || lower.compare(0, 3, "oem") != 0 || lower.compare(lower.size() - 4, 4, ".inf") != 0)
        return -1;
    const std::string digits = lower.substr(3, lower.size() - 7);
    // At most six digits, so the number fits a long on every platform.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::strtol(digits.c_str(), nullptr, 10);
}

// Needs a path that ends in a four-character extension; callers pass names that oemNumber accepted
// or that were built here.
std::string pnfOf(const std::string& infPath) { return infPath.substr(0, infPath.size() - 4) + ".PNF"; }

std::string pnfSource(const std::string& pnfPath) {
    std::string bytes;
    // The size less one leaves out the literal's closing NUL. A file shorter than the mark
    // compares unequal and gives an empty source.
    if (!readFile(pnfPath, bytes) || bytes.compare(0, sizeof kPnfMark - 1, kPnfMark) != 0) return {};
    std::string source = bytes.substr(sizeof kPnfMark - 1);
    while (!source.empty() && (source.back() == '\n' || source.back() == '\r')) source.pop_back();
    return source;
}

}  // namespace

bool installOemInf(const std::string& source, const std::string& mediaLocation, std::string& storedPath,
                   bool& copied) {
    copied = false;
    std::string bytes;
    if (!readFile(source, bytes)) return false;
    const std::string folder = infFolder();
    if (folder.empty()) return fail(kErrorInvalidHandle);
    if (getFileAttributes(folder) == kInvalidAttributes && !createDirectory(folder)) return false;
    // The lowest free number; an INF with the same bytes is the one already installed.
    std::vector<long> used;
    // The pattern also matches names such as "oemsetup.inf"; oemNumber answers -1 for those and
    // they are skipped.
    for (const auto& entry : findFiles(folder + "\\oem*.inf")) {
        const long number = oemNumber(entry.name);
        if (number < 0 || (entry.attributes & kAttrDirectory)) continue;
        // Recorded before the contents are read, so the number of an INF that cannot be read still
        // counts as taken.
        used.push_back(number);
        std::string existing;
        if (readFile(folder + "\\" + entry.name, existing) && existing == bytes) {
            storedPath = folder + "\\" + entry.name;
            return succeed();
        }
    }
    // With 0, 1 and 3 in use this stops at 2, so numbers freed by an uninstall are given out
    // again.
    long number = 0;
    while (std::find(used.begin(), used.end(), number) != used.end()) ++number;
    const std::string target = folder + "\\oem" + std::to_string(number) + ".inf";
    if (!writeFileAtomic(target, bytes)) return false;
    // If the .PNF cannot be written, the INF just stored is removed again, so a failed install
    // does not leave half a pair.
    if (!writeFileAtomic(pnfOf(target), kPnfMark + mediaLocation + "\r\n")) {
        deleteFile(target);
        return false;
    }
    storedPath = target;
    copied = true;
    Machine::current()->journal("inf", "installed " + source + " as " + target);
    return succeed();
}

bool setupCopyOEMInf(const char* source, const char* mediaLocation, std::uint32_t mediaType, std::uint32_t copyStyle,
                     std::string& destName) {
    destName.clear();
    if (!source || mediaType != kSpostPath) return fail(kErrorInvalidParameter);
    if (getFileAttributes(source) == kInvalidAttributes) return fail(kErrorFileNotFound);
    std::string location = mediaLocation ? mediaLocation : "";
    // Without a media location the source's own folder is recorded: "D:\drv\x.inf" gives "D:\drv".
    // A source without a backslash leaves it empty.
    if (location.empty()) {
        const std::size_t slash = std::string(source).find_last_of('\\');
        location = slash == std::string::npos ? std::string() : std::string(source).substr(0, slash);
    }
    std::string stored;
    bool copied = false;
    if (!installOemInf(source, location, stored, copied)) return false;
    if (stored.size() >= 260) return fail(kErrorInsufficientBuffer);
    destName = stored;
    // The name is handed out before this test, so a caller refused with kErrorFileExists still
    // learns which stored INF matches.
    if (!copied && (copyStyle & kSpCopyNoOverwrite)) return fail(kErrorFileExists);
    return succeed();
}

bool setupUninstallOEMInf(const char* infFileName, std::uint32_t flags, void*) {
    if (!infFileName) return fail(kErrorInvalidParameter);
    const std::string name = infFileName;
    // A separator or colon would let the name reach outside the inf folder, so only a bare
    // oemN.inf passes.
    if (name.find_first_of("\\/:") != std::string::npos || oemNumber(name) < 0) return fail(kErrorInvalidParameter);
    const std::string path = infFolder() + "\\" + name;
    if (getFileAttributes(path) == kInvalidAttributes) return fail(kErrorFileNotFound);
    if (!(flags & kSuoiForceDelete)) {
        for (const auto& device : listDevices())
            if (equalsNoCaseAscii(device.driverInf, name)) return fail(kErrorInfInUseByDevices);
    }
    if (!deleteFile(path)) return false;
    const std::string pnf = pnfOf(path);
    if (getFileAttributes(pnf) != kInvalidAttributes && !deleteFile(pnf)) return false;
    Machine::current()->journal("inf", "uninstalled " + name);
    return succeed();
}

std::vector<StoredInf> listInfStore() {
    std::vector<StoredInf> infs;
    const std::string folder = infFolder();
    for (const auto& entry : findFiles(folder + "\\oem*.inf")) {
        if (oemNumber(entry.name) < 0 || (entry.attributes & kAttrDirectory)) continue;
        StoredInf inf;
        inf.name = entry.name;
        const std::string pnf = pnfOf(folder + "\\" + entry.name);
        // Presence alone sets this flag; a .PNF without our mark counts as precompiled but has an
        // empty source.
        inf.precompiled = getFileAttributes(pnf) != kInvalidAttributes;
        inf.source = pnfSource(pnf);
        infs.push_back(inf);
    }
    return infs;
}

}  // namespace plat
