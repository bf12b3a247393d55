#include "script/SystemConditions.h"

#include <cstdlib>

#include "foundation/BuiltinVariables.h"
#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/FileOp.h"
#include "foundation/IniFile.h"
#include "foundation/LanguageCodes.h"
#include "foundation/Mutex.h"
#include "foundation/NlsFile.h"
#include "foundation/OSInfo.h"
#include "foundation/PathObject.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "foundation/SystemUtils.h"
#include "foundation/Uncompress.h"
#include "services/Device.h"
#include "services/DriversIni.h"
#include "services/NetComputer.h"
#include "services/PrinterOp.h"
#include "services/ServiceControl.h"
#include "services/WindowOP.h"
#include "script/ScriptBlock.h"
#include "script/ScriptNames.h"

namespace {

using Arguments = std::vector<CStdStr<char>>;
using Texts = std::vector<CStdStr<char>>;

constexpr unsigned kMutexWaitMs = 500;

// Variables are written only when the block has a map.
void setVariable(ScriptBlock& block, const CStdStr<char>& name, const CStdStr<char>& value) {
    if (VariableMap* variables = block.variables()) (*variables)[name] = value;
}

Texts splitAt(const CStdStr<char>& text, char separator) {
    Texts parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != CStdStr<char>::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

bool containsNoCase(const Texts& names, const CStdStr<char>& name) {
    for (const CStdStr<char>& candidate : names)
        if (candidate.EqualsNoCase(name)) return true;
    return false;
}

CStdStr<char> decimalText(std::uint64_t number) {
    CStdStr<char> text;
    text.Format("%llu", static_cast<unsigned long long>(number));
    return text;
}

bool isAdministrator(ScriptBlock&, const Arguments&) { return isAdmin(); }

bool checkOS(ScriptBlock&, const Arguments& a) {
    CStdStr<char> wanted = a[0];
    wanted.MakeUpper();
    Texts tags;
    OSInfo().GetOsTags(tags);
    for (const CStdStr<char>& alternative : splitAt(wanted, '|'))
        for (const CStdStr<char>& tag : tags)
            if (alternative == tag) return true;
    return false;
}

bool isServiceRunning(ScriptBlock&, const Arguments& a) {
    ServiceControl service(resolvedArgument(a[0]), "", ServiceControl::kManagerAccess);
    return service.hasService() && service.isRunning();
}

bool isProcessActive(ScriptBlock&, const Arguments& a) {
    CStdStr<char> programs = resolvedArgument(a[0]);
    return containsNoCase(WindowOP::GetAllWindowsVisible(programs), resolvedArgument(a[1]));
}

bool regExists(ScriptBlock& block, const Arguments& a) {
    Registry registry;
    const CStdStr<char> key = resolvedArgument(a[1]);
    if (!registry.KeyExists(a[0], key)) return false;
    if (a.size() == 2) return true;
    const CStdStr<char> name = resolvedArgument(a[2]);
    if (!registry.ValueExists(a[0], key, name)) return false;
    if (a.size() == 4) setVariable(block, a[3], registry.ReadString(a[0], key, name));
    return true;
}

bool iniSectionKeyExists(ScriptBlock& block, const Arguments& a) {
    IniFile file(0);
    const CStdStr<char> path = resolvedArgument(a[0]);
    // A file that is not there has no sections.
    if (FileOp::FileExists(PathObject(path))) file.Read(path);
    // The section is looked for as written; its value below under the resolved name.
    if (!file.FindSection(a[1])) return false;
    if (a.size() == 2) return true;
    const CStdStr<char> key = resolvedArgument(a[2]);
    if (key.empty()) return false;
    const CStdStr<char> value = file.GetValue(resolvedArgument(a[1]), key);
    if (value.empty()) return false;
    if (a.size() == 4) setVariable(block, a[3], value);
    return true;
}

bool validateComputer(ScriptBlock&, const Arguments& a) {
    NetComputer computer(storedControlValue(a[0]), storedControlValue(a[1]), storedControlValue(a[2]));
    return computer.Validate();
}

bool checkMutex(ScriptBlock&, const Arguments& a) {
    const CStdStr<char>& state = a[1];
    const bool locked = state.EqualsNoCase(kMutexLocked);
    const bool unlocked = state.EqualsNoCase(kMutexUnlocked);
    const bool exists = state.EqualsNoCase(kMutexExists);
    if (!locked && !unlocked && !exists) return false;
    Mutex mutex(a[0]);
    if (!mutex.hasHandle()) return false;
    bool result = mutex.existed();
    if (!exists) {
        const bool obtained = mutex.wait(kMutexWaitMs);
        result = locked ? !obtained : obtained;
        // Never keep it: one release for this wait, then the handle goes.
        if (obtained) mutex.release();
    }
    mutex.close();
    return result;
}

// LookupDir, IsCompInstallable and IsReqSatisfied ask the component table. The blocks of this
// program carry none, and a lookup in an absent table finds nothing: false, no variable written.
bool componentLookup(ScriptBlock&, const Arguments& a) {
    (void)a;
    return false;
}

bool isModelInstalled(ScriptBlock& block, const Arguments& a) {
    CStdStr<char> model;
    if (!ScriptBlock::findInstalledModel(model)) return false;
    setVariable(block, a[0], model);
    return true;
}

bool isAbleToSetADefault(ScriptBlock& block, const Arguments& a) {
    CStdStr<char> printer;
    if (!ScriptBlock::findDefaultPrinter(resolvedArgument(a[0]), printer)) return false;
    setVariable(block, a[1], printer);
    return true;
}

bool doesFileExist(ScriptBlock&, const Arguments& a) {
    const CStdStr<char> path = resolvedArgument(a[0]);
    if (path.find_first_of("*?") == CStdStr<char>::npos) return FileOp::FileExists(PathObject(path));
    const FileFinder finder{PathObject(path)};
    return finder.hasEntry;
}

bool copyFile(ScriptBlock&, const Arguments& a) {
    return FileOp::Copy(PathObject(resolvedArgument(a[0])), PathObject(resolvedArgument(a[1])),
                        FileOp::kCopyIfVersionDiffers);
}

bool isDirectoryValid(ScriptBlock& block, const Arguments& a) {
    if (a.size() == 2) return false;  // one argument, or three
    const bool withSpace = a.size() == 3;
    CStdStr<char> folder = resolvedArgument(a[0]);
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    const PathObject path(folder);
    CStdStr<char> root, rest;
    path.splitRoot(root, rest);
    if (root.empty() || !FileOp::DirExists(path, true)) {
        if (withSpace) setVariable(block, a[2], NlsFile::GetString(kTextInvalidDir));
        return false;
    }
    if (!withSpace) return true;

    const std::uint64_t free = getFreeDiskSpaceMB(root + "\\");
    std::uint64_t need = 0;
    if (root.EqualsNoCase(getVariableValue(kBuiltinWindowsDrive)) && block.variables()) {
        const auto it = block.variables()->find(kVariableSpaceMin);
        if (it != block.variables()->end()) need = std::strtoull(it->second.c_str(), nullptr, 10);
    }
    // Each listed component would add its own disk space from the component table; the
    // blocks of this program carry none, so the names are only resolved.
    for (const CStdStr<char>& name : splitAt(resolvedArgument(a[1]), '|')) {
        CStdStr<char> component = resolvedArgument(name);
        component.MakeUpper();
    }
    if (free >= need) return true;
    CStdStr<char> message = NlsFile::GetString(kTextDiskSpaceFailed);
    message.Replace('#', '%');
    setVariable(block, a[2], fillPlaceholders(message, {root, decimalText(free), decimalText(need)}));
    return false;
}

bool isLangSupported(ScriptBlock&, const Arguments& a) {
    return !MatchLanguage(NlsFile::GetLanguageList(), resolvedArgument(a[0])).empty();
}

bool isDeviceConnected(ScriptBlock&, const Arguments& a) {
    const long number = std::strtol(a[0].c_str(), nullptr, 10);
    if (number < 0) return false;
    Device device;
    return device.isConnected(static_cast<unsigned>(number));
}

bool doesDriverExist(ScriptBlock& block, const Arguments& a) {
    const CStdStr<char> driver = resolvedArgument(a[0]);
    Texts installed;
    PrinterOp::GetInstalledDrivers(installed);
    if (!containsNoCase(installed, driver)) return false;
    PrinterPortMap printers;
    if (PrinterOp::GetPrintersForDrivers(printers, {driver}) && !printers.empty())
        setVariable(block, a[1], printers.begin()->second);
    return true;
}

bool isSharedNameValid(ScriptBlock&, const Arguments& a) {
    const CStdStr<char> name = resolvedArgument(a[0]);
    Texts printers, shares;
    if (!PrinterOp::GetPrinterAndShareNames(printers, shares)) return false;
    CStdStr<char> unique;
    PrinterOp::ValidateShareName(shares, name, unique);
    return unique.EqualsNoCase(name);
}

bool compareFileVer(ScriptBlock&, const Arguments& a) {
    PathObject first(resolvedArgument(a[0]));
    PathObject second(resolvedArgument(a[1]));
    if (!FileOp::FileExists(first) || !FileOp::FileExists(second)) return false;
    Texts copies;
    if (Uncompress::IsCompressedName(first) && ScriptBlock::expandCompressedCopy(first, kFolderFirstExpanded))
        copies.push_back(first.getFullPath());
    if (Uncompress::IsCompressedName(second) && ScriptBlock::expandCompressedCopy(second, kFolderSecondExpanded))
        copies.push_back(second.getFullPath());
    CStdStr<char> order;
    order.Format("%d", FileOp::CompareVersions(first, second));
    const bool result = ScriptBlock::compareStrings(order, a[3], a[2]);
    for (const CStdStr<char>& copy : copies) FileOp::Remove(PathObject(copy), FileOp::kRemoveNotAtReboot);
    return result;
}

// A name the expansion would write: a separator, a drive or ".." would take it out of its folder.
bool isPlainFileName(const CStdStr<char>& name) {
    return !name.empty() && name.find_first_of("\\/:") == CStdStr<char>::npos && name.find("..") == CStdStr<char>::npos;
}

// Whether the display name of the model's stream is the name of an installed driver.
bool streamInstalled(const CStdStr<char>& model, const CStdStr<char>& stream, const Texts& installed,
                     CStdStr<char>& displayName) {
    return DriversIni::getStreamDisplayName(model, stream, displayName) && !displayName.empty() &&
           containsNoCase(installed, displayName);
}

}  // namespace

CStdStr<char> fillPlaceholders(const CStdStr<char>& text, const std::vector<CStdStr<char>>& values) {
    CStdStr<char> out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char kind = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '%' && kind == '%') {
            out += '%';
            ++i;
        } else if (c == '%' && (kind == 's' || kind == 'd' || kind == 'u') && next < values.size()) {
            out += values[next++];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool ScriptBlock::findInstalledModel(CStdStr<char>& model) {
    Texts installed;
    PrinterOp::GetInstalledDrivers(installed);
    Texts models;
    DriversIni::getModels(models, "");
    Texts matches;
    for (const char* stream : {kStreamPcl, kStreamPs}) {
        if (!matches.empty()) break;
        for (const CStdStr<char>& candidate : models) {
            CStdStr<char> displayName;
            if (!DriversIni::getStreamDisplayName(candidate, stream, displayName) || displayName.empty()) continue;
            for (const CStdStr<char>& driver : installed)
                if (driver.EqualsNoCase(displayName)) matches.push_back(candidate);
        }
    }
    model.clear();
    if (matches.size() == 1) {
        model = matches.front();
    } else {
        for (const CStdStr<char>& match : matches) {
            Texts streams;
            DriversIni::getSupportedStreams(match, streams);
            if (streams.size() > 1) {
                model = match;
                break;
            }
        }
    }
    return !matches.empty();
}

bool ScriptBlock::findDefaultPrinter(const CStdStr<char>& model, CStdStr<char>& printer) {
    Texts installed;
    PrinterOp::GetInstalledDrivers(installed);
    Texts streams;
    DriversIni::getSupportedStreams(model, streams);
    const CStdStr<char> defaultStream = DriversIni::getDefaultDriver(model);
    Texts candidates;
    CStdStr<char> choice;
    bool defaultFound = false;
    for (const CStdStr<char>& stream : streams) {
        if (defaultFound) break;
        CStdStr<char> displayName;
        if (!streamInstalled(model, stream, installed, displayName)) continue;
        if (stream.EqualsNoCase(defaultStream)) {
            choice = displayName;
            defaultFound = true;
        } else {
            candidates.push_back(displayName);
        }
    }
    if (defaultFound) candidates.assign(1, choice);
    if (candidates.size() != 1) return false;
    PrinterPortMap printers;
    if (!PrinterOp::GetPrintersForDrivers(printers, candidates) || printers.size() != 1) return false;
    printer = printers.begin()->first;
    return true;
}

bool ScriptBlock::expandCompressedCopy(PathObject& path, const CStdStr<char>& folder) {
    PathObject target = SystemPath(SystemPath::kTemp, true);
    target.appendFolder(folder);
    if (!FileOp::DirExists(target, true)) return false;
    // The name stored in the compressed file must stay a plain name in that folder.
    CStdStr<char> expanded;
    if (Uncompress::GetExpandedName(path.getFullPath(), expanded) == 1) {
        const CStdStr<char> prefix = path.getFolder() + "\\";
        const CStdStr<char> stored =
            expanded.Left(static_cast<int>(prefix.size())).EqualsNoCase(prefix) ? expanded.substr(prefix.size()) : "";
        if (!isPlainFileName(stored)) {
            getDebugLog() << "ScriptBlock::expandCompressedCopy: refused the stored name of " << path.getFullPath()
                          << std::endl;
            return false;
        }
    }
    target.setFileName(path.getFileName());
    CStdStr<char> written;
    if (!Uncompress::UncompressFile(path, target, written, false)) return false;
    path = PathObject(written);
    return true;
}

const std::vector<BlockCondition>& systemConditions() {
    static const std::vector<BlockCondition> table = {
        {"IsAdmin", 0, -1, isAdministrator},
        {"CheckOS", 1, 1, checkOS},
        {"IsServiceRunning", 1, 1, isServiceRunning},
        {"IsProcessActive", 2, 2, isProcessActive},
        {"RegExists", 2, 4, regExists},
        {"IniSectionKeyExists", 2, 4, iniSectionKeyExists},
        {"ValidateComputer", 3, 3, validateComputer},
        {"CheckMutex", 2, 2, checkMutex},
        {"LookupDir", 3, 3, componentLookup},
        {"IsModelInstalled", 1, 1, isModelInstalled},
        {"IsAbleToSetADefault", 2, 2, isAbleToSetADefault},
        {"DoesFileExists", 1, 1, doesFileExist},
        {"CopyFile", 2, 2, copyFile},
        {"IsDirectoryValid", 1, 3, isDirectoryValid},
        {"IsCompInstallable", 1, 2, componentLookup},
        {"IsReqSatisfied", 0, 2, componentLookup},
        {"IsLangSupported", 1, 1, isLangSupported},
        {"IsDeviceConnected", 1, 1, isDeviceConnected},
        {"DoesDriverExists", 2, 2, doesDriverExist},
        {"IsSharedNameValid", 1, 1, isSharedNameValid},
        {"CompareFileVer", 4, 4, compareFileVer},
    };
    return table;
}
