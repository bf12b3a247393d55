#include "engine/Killer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/Action.h"
#include "engine/OwnFiles.h"
#include "foundation/CStdStringList.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/KeptFolders.h"
#include "foundation/PathObject.h"
#include "foundation/Registry.h"
#include "foundation/Shortcut.h"
#include "foundation/StringTokenizer.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "services/UninstallLog.h"

namespace {

// The component's items of the type in the order of the log's item lists (sorted ignoring
// case), copied out of the log (which the removal changes) into one buffer: a large product
// has many, and a text of its own each would cost an allocation.
// What must stay true for the sort: each view is followed by a NUL in the buffer (the sort
// reads a name up to the NUL behind it, where the lists' compare ends a name; a NUL inside
// one ends it there too), and the views are made only after the last append, so the buffer
// no longer moves under them.
class ItemsOf {
public:
    ItemsOf(const UninstallLog& log, unsigned type, const CStdString& component) {
        std::vector<std::string_view> inLog;
        log.itemViews(type, component, inLog);
        std::size_t size = 0;
        for (const std::string_view item : inLog) size += item.size() + 1;
        texts_.reserve(size);
        for (const std::string_view item : inLog) texts_.append(item).push_back('\0');
        items_.reserve(inLog.size());
        std::size_t at = 0;
        for (const std::string_view item : inLog) {
            items_.emplace_back(texts_.data() + at, item.size());
            at += item.size() + 1;
        }
        sortUniqueNoCase(items_);
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::string texts_;  // each item followed by a NUL
    std::vector<std::string_view> items_;
};

// A plain full path (isPlainPath) of ASCII names, short enough for PathObject to keep every part
// whole: a PathObject of it is a file and gives it back byte for byte, so it need not be made.
bool isFilePathAsIs(const CStdString& plainPath) {
    constexpr std::size_t kLongestKept = 2 + 255;  // the drive, then a folder part of at most 255
    return plainPath.size() <= kLongestKept &&
           std::all_of(plainPath.begin(), plainPath.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A link file by its name: ".lnk", ".pif" or ".url".
bool namesLink(const CStdString& path) {
    const CStdString name = PathObject(path).getFileName();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const CStdString extension = name.substr(dot);
    return extension.EqualsNoCase(".lnk") || extension.EqualsNoCase(".pif") || extension.EqualsNoCase(".url");
}

// A folder that holds nothing but links and folders of links.
bool isFolderOfLinks(const CStdString& folder) {
    for (const auto& entry : plat::findFiles(folder + "\\*")) {
        if (entry.name == "." || entry.name == "..") continue;
        const CStdString path = folder + "\\" + entry.name;
        if (entry.attributes & plat::kAttrReparsePoint) return false;
        if ((entry.attributes & plat::kAttrDirectory) ? !isFolderOfLinks(path) : !namesLink(path)) return false;
    }
    return true;
}

}  // namespace

void splitRegistryEntry(const CStdString& entry, CStdString& root, CStdString& key, CStdString& value) {
    StringTokenizer tokens(entry, ',', StringTokenizer::kQuotes | StringTokenizer::kTrim);
    root.clear();
    key.clear();
    value.clear();
    tokens.nextToken(root);
    tokens.nextToken(key);
    tokens.nextToken(value);
}

Killer::Killer(UninstallLog* log, const CStdString& component, GuiTransfer* progress)
    : component_(component), log_(log), progress_(progress) {}

Killer::~Killer() = default;

OwnFiles& Killer::judge() {
    if (!judge_) judge_ = std::make_unique<OwnFiles>(*log_, component_);
    return *judge_;
}

int Killer::countItems() const {
    std::vector<std::string_view> views;
    int families = 0;
    for (unsigned type = kUnstFile; type <= kUnstStartFolder; type += 2) {
        const std::size_t before = views.size();
        log_->itemViews(type, component_, views);
        log_->itemViews(type + 1, component_, views);
        if (views.size() != before) ++families;
    }
    // The count is that of a list holding every name once as the item lists compare them
    // (ASCII case folded, a NUL ending a name). Without sorting when, and only when, that cannot
    // differ from the names as read: all of them come from one family, whose records of both
    // kinds lie in one section, and a section holds each name once under the same ASCII fold
    // of all its bytes. A NUL inside a name breaks the second (two names the section tells
    // apart behind their NUL are one for the lists), and two families may record one name: then
    // the names are sorted, each a string of its own, which has the NUL sortUniqueNoCase needs
    // behind it.
    const bool hidden =
        std::any_of(views.begin(), views.end(), [](std::string_view name) { return name.find('\0') != name.npos; });
    if (families <= 1 && !hidden) return static_cast<int>(views.size());
    std::vector<CStdString> all(views.begin(), views.end());
    sortUniqueNoCase(all);
    return static_cast<int>(all.size());
}

void Killer::step() {
    if (progress_) progress_->step(1);
}

bool Killer::stillReferenced(unsigned type, const CStdString& entry) {
    log_->removeItem(type, component_, entry);
    return log_->countItemReferences(type, entry) != 0;
}

int Killer::othersRecording(unsigned type, const CStdString& entry) const {
    const int count = log_->countItemReferences(type, entry);
    return log_->hasItem(type, component_, entry) ? count - 1 : count;
}

// Walks what is still in the folder on disk and asks the log's index about each entry, so
// the cost follows the folder's contents, not the size of the log.
bool Killer::folderHoldsOthersItems(const CStdString& folder) const {
    for (const auto& entry : plat::findFiles(folder + "\\*")) {
        if (entry.name == "." || entry.name == "..") continue;
        const CStdString path = folder + "\\" + entry.name;
        if (entry.attributes & plat::kAttrDirectory) {
            if (othersRecording(kUnstFolder, path) > 0 || othersRecording(kUnstStartFolder, path) > 0 ||
                folderHoldsOthersItems(path))
                return true;
        } else if (othersRecording(kUnstFile, path) > 0 || othersRecording(kUnstStartLink, path) > 0) {
            return true;
        }
    }
    return false;
}

bool Killer::folderGoes(const CStdString& folder, OwnFiles& own) const {
    return !folderHoldsOthersItems(folder) && own.judgeFolder(folder) != OwnFiles::kNotOwn;
}

bool Killer::keyHoldsOthersItems(const CStdString& root, const CStdString& key) const {
    Registry registry;
    plat::RegKey handle;
    if (!registry.openKey(root, key, plat::kRegRead, handle)) return false;
    std::vector<plat::RegValueEntry> values;
    plat::regListValues(handle, values);
    for (const auto& v : values) {
        if (othersRecording(kUnstRegValue, root + "," + key + "," + v.name) > 0) return true;
    }
    std::vector<std::string> subkeys;
    plat::regListSubkeys(handle, subkeys);
    for (const auto& name : subkeys) {
        const CStdString sub = key + "\\" + name;
        if (othersRecording(kUnstRegKey, root + "," + sub) > 0 || keyHoldsOthersItems(root, sub)) return true;
    }
    return false;
}

void Killer::removeLoggedFiles() {
    // Judged before the component's own record leaves the log: in a kept folder another
    // component's record of the same file under another spelling keeps it too.
    OwnFiles& own = judge();
    CStdString entry;  // the item's text, in the same room each time
    for (const std::string_view item : ItemsOf(*log_, kUnstFile, component_)) {
        entry.assign(item);
        if (!entry.empty()) {
            const bool plain = isPlainPath(entry);
            const OwnFiles::Verdict verdict = plain ? own.judgePlainPath(entry) : own.judge(entry);
            if (stillReferenced(kUnstFile, entry) || (verdict != OwnFiles::kMayGo && verdict != OwnFiles::kTheLog)) {
                getDebugLog() << "Killer::removeLoggedFiles: not yet removing shared file " << entry << std::endl;
            } else if (verdict == OwnFiles::kTheLog) {
                getDebugLog() << "Killer::removeLoggedFiles: not removing the uninstall log " << entry << std::endl;
            } else if (plain && isFilePathAsIs(entry)) {
                FileOp::RemoveFilePath(entry, 0);
            } else {
                FileOp::Remove(PathObject(entry), 0);
            }
        }
        step();
    }
    for (const std::string_view item : ItemsOf(*log_, kUnstFolder, component_)) {
        entry.assign(item);
        if (!entry.empty()) {
            // Judged while the component still records it: in another product's folder only its own goes.
            const bool judged = own.judgeFolder(entry) != OwnFiles::kNotOwn;
            if (stillReferenced(kUnstFolder, entry)) {
                getDebugLog() << "Killer::removeLoggedFiles: not yet removing shared dir " << entry << std::endl;
            } else if (!judged || folderHoldsOthersItems(entry)) {
                // Wiping it would take what other components or products still record.
                getDebugLog() << "Killer::removeLoggedFiles: not yet removing dir holding shared items " << entry
                              << std::endl;
            } else {
                PathObject folder;
                folder.setFolder(entry);
                WipeOutDirectory(folder);
            }
        }
        step();
    }
    const CStdString baseDir = log_->getSpecial(component_, "BaseDir");
    if (baseDir.empty()) return;
    PathObject folder;
    folder.setFolder(baseDir);
    // Another product's folders keep even their empty folders.
    if (own.judgeFolder(baseDir) == OwnFiles::kNotOwn || !RemoveEmptyDir(folder, true)) return;
    const KeptFolders kept;
    for (;;) {
        folder = folder.getParent();
        if (folder.getFullPath().find('\\') == std::string::npos) return;
        // The walk ends below the folders no wipe takes (Program Files, the system folder, ...).
        if (kept.keeps(folder.getFolder()) || own.judgeFolder(folder.getFolder()) == OwnFiles::kNotOwn ||
            !RemoveEmptyDir(folder, false))
            return;
    }
}

void Killer::removeLoggedRegistry() {
    OwnFiles& own = judge();
    Registry registry;
    CStdString root, key, value, entry;
    for (const std::string_view item : ItemsOf(*log_, kUnstRegValue, component_)) {
        entry.assign(item);
        splitRegistryEntry(entry, root, key, value);
        // Judged while the component still records it: in Windows' keys only its own goes.
        const OwnFiles::Verdict verdict = own.judgeValue(root, key, value);
        if (stillReferenced(kUnstRegValue, entry)) {
            getDebugLog() << "Killer::removeLoggedFiles: not yet removing shared registry " << entry << std::endl;
        } else if (verdict != OwnFiles::kMayGo) {
            getDebugLog() << "Killer::removeLoggedRegistry: not removing " << entry << " ("
                          << OwnFiles::explain(verdict) << ")" << std::endl;
        } else {
            if (!value.empty()) registry.DeleteValue(root, key, value);
            // Its key may be gone with the value already, taken by a run that was cut short
            // before the key's parents: they go now.
            own.removeEmptyKeys(registry, root, key, true, true);
        }
        step();
    }
    for (const std::string_view item : ItemsOf(*log_, kUnstRegKey, component_)) {
        entry.assign(item);
        splitRegistryEntry(entry, root, key, value);
        const OwnFiles::Verdict verdict = key.empty() ? OwnFiles::kMayGo : own.judgeKey(root, key);
        if (stillReferenced(kUnstRegKey, entry)) {
            getDebugLog() << "Killer::removeLoggedFiles: not yet removing shared reg key " << entry << std::endl;
        } else if (key.empty()) {
            // An empty key deletes nothing.
        } else if (verdict == OwnFiles::kWindows) {
            // Never wiped: what the product records in it as its own goes by those records.
            getDebugLog() << "Killer::removeLoggedRegistry: not wiping " << entry << " (" << OwnFiles::explain(verdict)
                          << ")" << std::endl;
            own.removeEmptyKeys(registry, root, key, false);
        } else if (verdict == OwnFiles::kNotOwn || keyHoldsOthersItems(root, key)) {
            getDebugLog() << "Killer::removeLoggedFiles: not yet removing reg key holding shared items " << entry
                          << std::endl;
        } else {
            registry.DeleteKey(root, key);
            // Acts only when the delete failed and left the key empty: then the key goes, and
            // so do the parents that it leaves empty, as after a value.
            own.removeEmptyKeys(registry, root, key, true);
        }
        step();
    }
}

void Killer::removeLink(const CStdString& entry, unsigned type) {
    const std::uint32_t attributes = plat::getFileAttributes(entry);
    const bool present = attributes != plat::kInvalidAttributes;
    const bool folder = present && (attributes & plat::kAttrDirectory) && !(attributes & plat::kAttrReparsePoint);
    // Judged while the component still records it: a link in a kept folder or in another
    // product's folder must be its own.
    const OwnFiles::Verdict verdict = folder ? judge().judgeFolder(entry) : judge().judge(entry);
    if (stillReferenced(type, entry)) {
        getDebugLog() << "Killer::removeLoggedShortcuts: not yet removing shared link " << entry << std::endl;
        return;
    }
    if (present && !(folder ? isFolderOfLinks(entry) : namesLink(entry))) {
        getDebugLog() << "Killer::removeLoggedShortcuts: not removing " << entry
                      << " (neither a link nor a folder of links)" << std::endl;
        return;
    }
    if (folder && folderHoldsOthersItems(entry)) {
        getDebugLog() << "Killer::removeLoggedShortcuts: not yet removing link folder holding shared items " << entry
                      << std::endl;
        return;
    }
    if (verdict != OwnFiles::kMayGo) {
        getDebugLog() << "Killer::removeLoggedShortcuts: not removing " << entry << " (" << OwnFiles::explain(verdict)
                      << ")" << std::endl;
        return;
    }
    PathObject path(entry);
    RemoveLink(path);
    path.setFileName("");
    judge().removeEmptyLinkFolders(path);
}

void Killer::removeLoggedShortcuts() {
    CStdString entry;
    for (unsigned type : {kUnstStartLink, kUnstStartFolder}) {
        for (const std::string_view item : ItemsOf(*log_, type, component_)) {
            entry.assign(item);
            removeLink(entry, type);
            step();
        }
    }
}

void Killer::run() {
    removeLoggedFiles();
    removeLoggedRegistry();
    removeLoggedShortcuts();
}
