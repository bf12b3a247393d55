#include "engine/OwnFiles.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/FileOp.h"
#include "foundation/KeptKeys.h"
#include "foundation/PathObject.h"
#include "foundation/Registry.h"
#include "foundation/Shortcut.h"
#include "platform/AsciiCase.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "services/ProductDescription.h"
#include "services/UninstallLog.h"

namespace {

thread_local const OwnFiles::Scope* currentScope = nullptr;

// The families whose records name places, by their sections' suffix.
struct Family {
    const char* suffix;
    unsigned type;
};
constexpr Family kFamilies[] = {{"_Files", kUnstFile}, {"_Reg", kUnstRegValue}, {"_Start", kUnstStartLink}};

// Where every product's Add/Remove Programs entry is, named by its product identifier.
const char* const kAddRemoveProgramsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The folder of a normalised path; a drive root keeps its separator.
std::string_view folderOf(std::string_view place) {
    const std::size_t slash = place.rfind('\\');
    if (slash == std::string::npos) return {};
    return place.substr(0, slash == 2 && place[1] == ':' ? 3 : slash);
}

// Everything below a folder on the disk now; a link is an entry of its own, never entered.
void walkFiles(const std::string& folder, std::vector<std::string>& files) {
    for (const auto& entry : plat::findFiles(folder + "\\*")) {
        if (entry.name == "." || entry.name == "..") continue;
        const std::string path = folder + "\\" + entry.name;
        if ((entry.attributes & plat::kAttrDirectory) && !(entry.attributes & plat::kAttrReparsePoint)) {
            walkFiles(path, files);
        } else {
            files.push_back(path);
        }
    }
}

// The keys of the environment's variables: all users' and the current user's.
bool isEnvironmentKey(const std::string& place) {
    return place == registryKeyPlace("HKLM", "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment") ||
           place == registryKeyPlace("HKCU", "Environment");
}

// The variables Windows sets itself. A name of either list is Windows' in either scope: a user's
// variable hides all users' of the same name, and Windows builds the environment from both.
// All users' (the system's environment key; Os2LibPath on NT 4 and 2000, FP_NO_HOST_CHECK from
// XP, PSModulePath later) and what every process gets from Windows besides (9x: winbootdir):
const char* const kSystemVariables[] = {"ComSpec",
                                        "NUMBER_OF_PROCESSORS",
                                        "OS",
                                        "Path",
                                        "PATHEXT",
                                        "TEMP",
                                        "TMP",
                                        "windir",
                                        "Os2LibPath",
                                        "FP_NO_HOST_CHECK",
                                        "PSModulePath",
                                        "SystemRoot",
                                        "SystemDrive",
                                        "ProgramFiles",
                                        "ProgramFiles(x86)",
                                        "ProgramW6432",
                                        "CommonProgramFiles",
                                        "CommonProgramFiles(x86)",
                                        "CommonProgramW6432",
                                        "ProgramData",
                                        "ALLUSERSPROFILE",
                                        "PUBLIC",
                                        "COMPUTERNAME",
                                        "winbootdir",
                                        "PROMPT",
                                        "CMDLINE",
                                        "DriverData"};
// Each user's: the user's environment key (TEMP, TMP) and what the logon sets for the session.
const char* const kUserVariables[] = {
    "TEMP",          "TMP",         "USERPROFILE", "USERNAME",  "USERDOMAIN",  "USERDOMAIN_ROAMINGPROFILE",
    "USERDNSDOMAIN", "HOMEDRIVE",   "HOMEPATH",    "HOMESHARE", "LOGONSERVER", "APPDATA",
    "LOCALAPPDATA",  "SESSIONNAME", "CLIENTNAME"};

bool isWindowsVariable(const CStdString& name) {
    // PROCESSOR_ARCHITECTURE, _IDENTIFIER, _LEVEL, _REVISION, PROCESSOR_ARCHITEW6432 ...
    if (name.size() >= 10 && plat::equalsNoCaseAscii(std::string_view(name).substr(0, 10), "PROCESSOR_")) return true;
    const auto listed = [&](const auto& list) {
        return std::any_of(std::begin(list), std::end(list), [&](const char* own) { return name.EqualsNoCase(own); });
    };
    return listed(kSystemVariables) || listed(kUserVariables);
}

bool endsWithNoCase(const std::string& text, const char* suffix) {
    const std::size_t size = std::char_traits<char>::length(suffix);
    return text.size() >= size && plat::equalsNoCaseAscii(std::string_view(text).substr(text.size() - size), suffix);
}

}  // namespace

OwnFiles::Scope::Scope(const UninstallLog& log, const CStdString& component)
    : log_(log), component_(component), previous_(currentScope) {
    currentScope = this;
}

OwnFiles::Scope::~Scope() { currentScope = previous_; }

OwnFiles::OwnFiles() {
    if (currentScope) {
        log_ = &currentScope->log_;
        component_ = currentScope->component_;
        return;
    }
    const UninstallLog& global = getUninstallLog();
    component_ = global.getCurrentComponent();
    // A log never loaded (or cleared since) says nothing of what the file records: the file is
    // read when it is first asked.
    if (global.isLoaded()) log_ = &global;
}

OwnFiles::OwnFiles(const UninstallLog& log, const CStdString& component) : log_(&log), component_(component) {}

OwnFiles::~OwnFiles() = default;

const UninstallLog& OwnFiles::log() {
    if (log_) return *log_;
    read_ = std::make_unique<UninstallLog>(2);
    CStdString owner = getUninstallLog().getOwner();
    if (owner.empty()) getProductKey(owner);
    read_->SetProductKey(owner);
    read_->readFrom(PathObject(UninstallLog::getFilePath()));
    log_ = read_.get();
    return *log_;
}

std::string OwnFiles::pathPlace(const CStdString& path) {
    if (hasControlCharacter(path) || normalFolderPath(path).empty()) return {};
    return log().placeOf(kUnstFile, path);
}

OwnFiles::Verdict OwnFiles::judge(const CStdString& file, bool strict) {
    return judgeAs(file, isPlainPath(file), strict);
}

OwnFiles::Verdict OwnFiles::judgePlainPath(const CStdString& file) { return judgeAs(file, true, false); }

OwnFiles::Verdict OwnFiles::judgeAs(const CStdString& file, bool plain, bool strict) {
    // A plain path (which holds no control character) is its own full form: judged as it stands,
    // with its drive letter in capitals.
    std::string normal;
    std::string_view place = file;
    if (!plain) {
        if (hasControlCharacter(file)) return kNotOwn;
        place = normal = normalFolderPath(file);
    }
    // A name Windows refuses reaches no file; nothing is judged for it.
    if (place.empty()) return kNotOwn;
    if (plat::upperAscii(place[0]) != place[0]) {
        if (normal.empty()) normal = file;
        normal[0] = plat::upperAscii(normal[0]);
        place = normal;
    }
    // The log's own file lies in a kept folder, however it is reached.
    const KeptFolders::Reason kept = strict ? KeptFolders::kNeeded : folderReason(folderOf(place));
    if (!kept && !log().othersNameAnything()) return kMayGo;
    const std::string key = log().placeOf(kUnstFile, file);
    if (key == log().filePlace()) return kTheLog;
    if (log().othersName(key)) return kNotOwn;
    // In a folder another product's records name, as in a kept folder, only the product's own go.
    if (!kept && !log().othersNameAbove(kUnstFile, key)) return kMayGo;
    if (ownRecord(key)) return kMayGo;
    // Refused for the rule that keeps it: a name right under a drive (a folder given without its
    // closing separator among them) is judged as a file of the root.
    if (!kept) return kNotOwn;
    return kept == KeptFolders::kRoot ? kInRoot : kInKeptFolder;
}

OwnFiles::Verdict OwnFiles::judgeFolder(const CStdString& folder) {
    const std::string key = pathPlace(folder);
    if (key.empty()) return kNotOwn;
    const std::string& logKey = log().filePlace();
    if (logKey == key ||
        (logKey.size() > key.size() && logKey.compare(0, key.size(), key) == 0 && logKey[key.size()] == '/'))
        return kTheLog;
    return othersHold(key) || inOthers(kUnstFolder, key) ? kNotOwn : kMayGo;
}

bool OwnFiles::wipe(const CStdString& folder, const char* who) {
    const std::string full = normalFolderPath(folder);
    PathObject path;
    path.setFolder(full.empty() ? std::string(folder) : full);
    if (hasControlCharacter(folder) || full.empty()) return WipeOutDirectory(path);  // refused there, with its line
    if (const KeptFolders::Reason reason = folderReason(full)) {
        if (reason != KeptFolders::kNeeded) return WipeOutDirectory(path);  // refused there, with its line
    } else {
        const Verdict verdict = judgeFolder(full);
        if (verdict == kMayGo) return WipeOutDirectory(path);
        getDebugLog() << who << ": refusing to delete " << full << " (" << explain(verdict) << ")" << std::endl;
        // Another product's folder keeps what lies in it but the product's own files; one that
        // merely holds what they name, or holds the log, keeps everything.
        const std::string key = pathPlace(full);
        if (verdict != kNotOwn || !(log().othersName(key) || log().othersNameAbove(kUnstFolder, key))) return false;
    }
    // The folder stays: of what lies in it only the product's own files go.
    std::vector<std::string> files;
    walkFiles(full, files);
    for (const auto& file : files)
        if (judge(file, true) == kMayGo) FileOp::Remove(PathObject(file), 0);
    return false;
}

void OwnFiles::removeEmptyLinkFolders(PathObject folder) {
    folder.setFileName("");
    while (folder.hasFolder()) {
        const CStdString path = folder.getFolder();
        // Roots, shell folders and Windows' folders end the walk (RemoveLink refuses them too).
        const std::string full = normalFolderPath(path);
        if (full.empty() || folderReason(full) != KeptFolders::kNotKept) return;
        for (const auto& entry : plat::findFiles(path + "\\*"))
            if (entry.name != "." && entry.name != "..") return;
        if (judgeFolder(path) != kMayGo) return;
        PathObject asFolder;
        asFolder.setFolder(path);
        if (!RemoveLink(asFolder)) return;
        folder = folder.getParent();
    }
}

OwnFiles::Verdict OwnFiles::judgeValue(const CStdString& root, const CStdString& key, const CStdString& value) {
    const std::string place = registryValuePlace(root, key, value);
    // A root the registry does not know reaches no value; the registry says so.
    if (place.empty()) return kMayGo;
    if (log().othersName(place) || inOthers(kUnstRegValue, place)) return kNotOwn;
    // The environment's variables are the programs' own, but those Windows sets itself.
    if (isEnvironmentKey(registryParentPlace(place))) return isWindowsVariable(value) ? kWindowsVariable : kMayGo;
    return isWindowsKey(place) && !ownRecord(place) ? kWindows : kMayGo;
}

OwnFiles::Verdict OwnFiles::judgeKey(const CStdString& root, const CStdString& key) {
    const std::string place = registryKeyPlace(root, key);
    if (place.empty()) return kMayGo;
    // Of Windows' keys only the product's own Add/Remove Programs entry is the product's whole.
    const CStdString owner = log().getOwner();
    if (isWindowsKey(place) &&
        (owner.empty() || place != registryKeyPlace("HKLM", CStdString(kAddRemoveProgramsKey) + "\\" + owner)))
        return kWindows;
    return othersHold(place) || inOthers(kUnstRegKey, place) ? kNotOwn : kMayGo;
}

bool OwnFiles::removeEmptyKeys(Registry& registry, const CStdString& root, const CStdString& key, bool parents,
                               bool pastGone) {
    bool removed = false;
    CStdString path = key;
    for (bool first = true; !path.empty(); first = false) {
        const std::string place = registryKeyPlace(root, path);
        // The key a value lay in goes when it is left empty, even in Windows' keys (an
        // Add/Remove Programs entry) and in another product's; the keys above it there are theirs.
        if (place.empty() || (!first && (isWindowsKey(place) || inOthers(kUnstRegKey, place))) || othersHold(place))
            break;
        bool found = true;
        if (registry.isKeyEmpty(root, path, &found)) {
            if (!registry.DeleteEmptyKey(root, path, false)) break;
            removed = true;
        } else if (found || !pastGone) {
            break;
        }  // else gone already: its parents are asked as after it
        const std::size_t slash = path.rfind('\\');
        if (!parents || slash == std::string::npos || slash == 0) break;
        path = path.substr(0, slash);
    }
    return removed;
}

void OwnFiles::cleanKey(Registry& registry, const CStdString& root, const CStdString& key) {
    const std::string place = registryKeyPlace(root, key);
    // A root, or a root the registry does not know: refused there, with its line.
    if (place.empty() || registryParentPlace(place).empty()) {
        registry.CleanKey(root, key);
    } else if (isWindowsKey(place) || inOthers(kUnstRegKey, place)) {
        removeEmptyKeys(registry, root, key, false);
    } else {
        cleanBelow(registry, root, key);
    }
}

bool OwnFiles::cleanBelow(Registry& registry, const CStdString& root, const CStdString& key) {
    plat::RegKey handle;
    if (!registry.openKey(root, key, plat::kRegRead, handle)) return false;
    std::vector<std::string> subkeys;
    plat::regListSubkeys(handle, subkeys);
    for (auto name = subkeys.rbegin(); name != subkeys.rend(); ++name)
        cleanBelow(registry, root, key.back() == '\\' ? key + *name : key + "\\" + *name);
    return removeEmptyKeys(registry, root, key, false);
}

const char* OwnFiles::explain(Verdict verdict) {
    switch (verdict) {
        case kTheLog: return "it holds the uninstall log";
        case kNotOwn: return "another product's records name it or what it holds";
        case kWindows: return "a key of Windows'";
        case kWindowsVariable: return "a variable Windows sets itself";
        case kInRoot: return "it lies in a drive or share root and is not recorded as this product's own";
        case kInKeptFolder:
            return "it lies in a folder Windows, other products or the users need and is not recorded as this "
                   "product's own";
        default: return "";
    }
}

KeptFolders::Reason OwnFiles::folderReason(std::string_view place) {
    if (place.empty()) return KeptFolders::kRoot;
    // The files of a removal come folder by folder.
    if (lastFolder_ && place == lastFolder_->first) return lastFolder_->second;
    const std::string key = plat::lowerCaseAscii(std::string(place));
    auto known = folders_.find(key);
    if (known == folders_.end()) {
        if (!kept_) kept_.emplace();
        known = folders_.emplace(key, kept_->reasonFor(CStdString(place))).first;
    }
    lastFolder_.emplace(std::string(place), known->second);
    return known->second;
}

bool OwnFiles::othersHold(const std::string& place) { return log().othersName(place) || log().othersNameWithin(place); }

bool OwnFiles::inOthers(unsigned type, const std::string& place) {
    return log().othersNameAbove(type, place) && !ownRecord(place);
}

bool OwnFiles::ownRecord(const std::string& place) {
    std::vector<CStdString> holders;
    log().sectionsNaming(place, holders);
    return holders.size() == 1 && isOwnSection(holders.front());
}

// "<component>_Files,<owner>" (or "_Reg", "_Start") of a component linked into the owner's tree,
// or the untagged section of a shared component no other product installed; the named
// component's only, when there is one.
bool OwnFiles::isOwnSection(const CStdString& section) {
    const std::string name = plat::lowerCaseAscii(section);
    const auto known = ownSections_.find(name);
    if (known != ownSections_.end()) return known->second;
    CStdString first, tag;
    UninstallLog::splitSectionName(section, first, tag);
    bool own = false;
    for (const Family& family : kFamilies) {
        if (!endsWithNoCase(first, family.suffix)) continue;
        const CStdString component = first.substr(0, first.size() - std::char_traits<char>::length(family.suffix));
        const UninstallLog& records = log();
        own = !records.getOwner().empty() && !component.empty() &&
              (component_.empty() || component.EqualsNoCase(component_)) &&
              records.getSection(family.type, component).EqualsNoCase(section) && records.isLogged(component, true) &&
              !(records.isShared(component) && records.isInstalledByOthers(component));
        break;
    }
    ownSections_.emplace(name, own);
    return own;
}
