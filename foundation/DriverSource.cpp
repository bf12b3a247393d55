/*
 * Looks for a folder that holds the package's media and returns its path, or an empty text when no
 * place has one. guessSourceFolder asks the places one after another and stops at the first hit,
 * so their order is their priority. The proof asked for differs: beside the program and on a CD
 * the product file only has to exist, a folder from the registry must also name the right prefix
 * in it, and under Program Files a co-installer DLL is looked for instead. Nothing is kept between
 * calls.
 */
#include "foundation/DriverSource.h"

#include <memory>
#include <new>
#include <vector>

#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/FileOp.h"
#include "foundation/InfFile.h"
#include "foundation/OSInfo.h"
#include "foundation/PathObject.h"
#include "foundation/Registry.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

namespace {

// The media's product file, below a folder.
PathObject productFileIn(const CStdString& folder) {
    PathObject file;
    file.setFolder(folder);
    file.appendFolder("install\\config");
    file.setFileName("product.ini");
    return file;
}

bool hasProductFile(const CStdString& folder) {
    return FileOp::FileExists(productFileIn(folder));
}

// The media's product file names the co-installer prefix it belongs to.
bool productFileNamesPrefix(const PathObject& productFile, const CStdString& prefix) {
    InfFile product(productFile.getFullPath());
    IniSection* data = product.GetSection("CoinstallerData");
    CStdString value;
    // The section pointer is tested before it is used, and the prefix is compared only once a
    // value was read, so a file without either simply does not match.
    return data && data->First() && data->GetValue("Prefix", value) && value.EqualsNoCase(prefix);
}

// Only a folder on a drive ("C:", "C:\...") or a share can be a media root; an empty or
// relative text would be taken against whatever the current folder is.
bool isAbsoluteFolder(const CStdString& path) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    // "C:" and "C:\media" pass; "C:media" does not, since it depends on the current folder of that
    // drive.
    if (path.size() >= 2 && letter(path[0]) && path[1] == ':') return path.size() == 2 || separator(path[2]);
    return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

// Expands environment references; a result longer than the first buffer is asked for
// again with the size the expansion reported.
bool expandCandidate(CStdString& candidate) {
    // A 20 byte text starts with 120 bytes; if the expansion reports 300, the next round allocates
    // 300 and the result is accepted. Four rounds bound the loop should the reported size keep
    // growing.
    auto size = static_cast<std::uint32_t>(candidate.size() + 100);
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
        if (!buffer) {
            getDebugLog() << "checkSourceFromRegistry: memory allocation failed" << std::endl;
            return false;
        }
        const std::uint32_t needed = plat::expandEnvironmentStrings(candidate, buffer.get(), size);
        if (needed == 0) {
            getDebugLog() << "checkSourceFromRegistry: ExpandEnvironmentStrings failed and returned "
                          << plat::lastError() << std::endl;
            return false;
        }
        if (needed <= size) {
            candidate = buffer.get();
            return true;
        }
        size = needed;
    }
    // No call failed here, the text just never fitted, so the log gets the buffer code by name
    // instead of lastError().
    getDebugLog() << "checkSourceFromRegistry: ExpandEnvironmentStrings failed and returned "
                  << plat::kErrorInsufficientBuffer << std::endl;
    return false;
}

}  // namespace

CStdString guessSourceFolder(const CStdString& coInstallerInf, const CStdString& prefix) {
    const CStdString besideProgram = SystemPath(SystemPath::kProgramParent, true).getFolder();
    if (hasProductFile(besideProgram)) return besideProgram;
    // The package's own keys name the media under the prefix (the default value without one).
    const struct {
        const char* key;
        CStdString value;
    } places[] = {
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Setup", "Installation Sources"},
        {"Software\\Microsoft\\Windows\\CurrentVersion", "DevicePath"},
        {"Software\\Vorn\\Caldrenix", prefix},
        {"Software\\QuenbarInkjet\\Caldrenix", prefix},
    };
    for (const auto& place : places) {
        CStdString found = checkSourceFromRegistry(place.key, place.value, prefix);
        if (!found.empty()) return found;
    }
    CStdString found = findSourceInProgramFiles(coInstallerInf);
    if (!found.empty()) return found;
    return findCdRoot();
}

CStdString checkSourceFromRegistry(const CStdString& key, const CStdString& valueName,
                                      const CStdString& prefix) {
    Registry registry;
    RegistryValue value;
    if (!registry.ReadValue("HKLM", key, valueName, value)) return CStdString();
    std::vector<CStdString> candidates;
    if (value.kind == RegistryValue::kText || value.kind == RegistryValue::kExpandText) {
        StringTokenizer tokenizer(value.text, ';', StringTokenizer::kTrim);
        tokenizer.getAllTokens(candidates);
    } else if (value.kind == RegistryValue::kStringList) {
        candidates = value.list;
    }
    // The loop takes a copy because the expansion and the added backslash change the text.
    for (CStdString candidate : candidates) {
        // A failed expansion ends the search of this whole value, while a relative folder only
        // skips to the next candidate.
        if (candidate.find('%') != std::string::npos && !expandCandidate(candidate)) return CStdString();
        if (!isAbsoluteFolder(candidate)) continue;
        if (candidate.back() != '\\') candidate += '\\';
        PathObject folder(candidate);
        // From "D:\media\drivers" the product file is looked for there, then in "D:\media", then
        // in the root of D:. The nearest one decides: if it names another prefix, the climb stops
        // and the next candidate is tried.
        for (;;) {
            const PathObject productFile = productFileIn(folder.getFolder());
            if (FileOp::FileExists(productFile)) {
                if (productFileNamesPrefix(productFile, prefix)) return folder.getFolder();
                break;
            }
            PathObject parent = folder.getParent();
            if (parent == folder) break;  // the root has been tested
            folder = parent;
        }
    }
    return CStdString();
}

CStdString findSourceInProgramFiles(const CStdString& coInstallerInf) {
    const CStdString programFiles = SystemPath(SystemPath::kProgramFiles, true).getFolder();
    InfFile inf(coInstallerInf);
    IniSection* files = inf.GetSection("CoInstallers_Files");
    if (!files || !files->First()) return CStdString();
    CStdString firstFile, unused;
    files->GetCurrentValue(firstFile, unused);
    // The first four characters of the first listed file serve as the prefix: "QXAB" leads to the
    // mask "C:\Program Files\Quenbar*" and, in each folder found, to "Install\x64\QXABsoft.dll"
    // or, on a 32-bit system, its x86 twin.
    const CStdString prefix = firstFile.Left(4);

    const char* mask = "%s\\*";
    if (prefix.Left(2).EqualsNoCase("QX"))
        mask = "%s\\Quenbar*";
    else if (prefix.Left(2).EqualsNoCase("VR"))
        mask = "%s\\Vorn*";
    CStdString pattern;
    pattern.FormatWithString(mask, programFiles);

    const char* coInstaller = OSInfo().Is64Bit() ? "%s\\Install\\x64\\%ssoft.dll" : "%s\\Install\\x86\\%ssoft.dll";
    for (FileFinder finder{PathObject(pattern)}; finder.hasEntry; finder.next()) {
        // Plain files are passed over, and so are "." and "..", which the open mask would match.
        if (!(finder.findData.attributes & plat::kAttrDirectory) || finder.isDots()) continue;
        const CStdString folder = finder.getPath().getFullPath();
        CStdString testFile;
        testFile.Format(coInstaller, folder.c_str(), prefix.c_str());
        if (FileOp::FileExists(PathObject(testFile))) return folder;
    }
    return CStdString();
}

CStdString findCdRoot() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const CStdString root = CStdString(1, letter) + ":\\";
        plat::Drive drive;
        // Other drive types are skipped even when they hold the media, so a copy on a hard disk is
        // not found here.
        if (!plat::findDrive(letter, drive) || !plat::equalsNoCaseAscii(drive.type, "cdrom")) continue;
        if (hasProductFile(root.Left(2))) return root.Left(2);
    }
    return CStdString();
}
