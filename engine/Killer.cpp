#include "engine/Killer.h"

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

CStdStringList itemsOf(const UninstallLog& log, unsigned type, const CStdString& component) {
    CStdStringList list(1);
    log.getItems(type, component, list);
    return list;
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

int Killer::countItems() const {
    CStdStringList all(1);
    for (unsigned type = kUnstFile; type <= kUnstStartFolder; ++type) log_->getItems(type, component_, all);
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
            if (othersRecording(kUnstFolder, path) > 0 || folderHoldsOthersItems(path)) return true;
        } else if (othersRecording(kUnstFile, path) > 0) {
            return true;
        }
    }
    return false;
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
    OwnFiles own(*log_, component_);
    const CStdStringList files = itemsOf(*log_, kUnstFile, component_);
    for (const auto& entry : files) own.expect(entry);
    for (const auto& entry : files) {
        if (!entry.empty()) {
            const OwnFiles::Verdict verdict = own.judge(entry);
            if (stillReferenced(kUnstFile, entry) || verdict == OwnFiles::kNotOwn) {
                getDebugLog() << "Killer::removeLoggedFiles: not yet removing shared file " << entry << std::endl;
            } else if (verdict == OwnFiles::kTheLog) {
                getDebugLog() << "Killer::removeLoggedFiles: not removing the uninstall log " << entry << std::endl;
            } else {
                FileOp::Remove(PathObject(entry), 0);
            }
        }
        step();
    }
    for (const auto& entry : itemsOf(*log_, kUnstFolder, component_)) {
        if (!entry.empty()) {
            if (stillReferenced(kUnstFolder, entry)) {
                getDebugLog() << "Killer::removeLoggedFiles: not yet removing shared dir " << entry << std::endl;
            } else if (folderHoldsOthersItems(entry)) {
                // Wiping it would take files that other components still record.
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
    if (!RemoveEmptyDir(folder, true)) return;
    const KeptFolders kept;
    for (;;) {
        folder = folder.getParent();
        if (folder.getFullPath().find('\\') == std::string::npos) return;
        // The walk ends below the folders no wipe takes (Program Files, the system folder, ...).
        if (kept.keeps(folder.getFolder()) || !RemoveEmptyDir(folder, false)) return;
    }
}

void Killer::removeLoggedRegistry() {
    Registry registry;
    CStdString root, key, value;
    for (const auto& entry : itemsOf(*log_, kUnstRegValue, component_)) {
        if (stillReferenced(kUnstRegValue, entry)) {
            getDebugLog() << "Killer::removeLoggedFiles: not yet removing shared registry " << entry << std::endl;
        } else {
            splitRegistryEntry(entry, root, key, value);
            if (!value.empty()) registry.DeleteValue(root, key, value);
            registry.DeleteEmptyKey(root, key, true);
        }
        step();
    }
    for (const auto& entry : itemsOf(*log_, kUnstRegKey, component_)) {
        if (stillReferenced(kUnstRegKey, entry)) {
            getDebugLog() << "Killer::removeLoggedFiles: not yet removing shared reg key " << entry << std::endl;
        } else {
            splitRegistryEntry(entry, root, key, value);
            if (!key.empty()) {
                if (keyHoldsOthersItems(root, key)) {
                    getDebugLog() << "Killer::removeLoggedFiles: not yet removing reg key holding shared items "
                                  << entry << std::endl;
                } else {
                    registry.DeleteKey(root, key);
                    // Acts only when the delete failed and left the key empty: then the key
                    // goes, and so do the parents that it leaves empty, as after a value.
                    registry.DeleteEmptyKey(root, key, true);
                }
            }
        }
        step();
    }
}

void Killer::removeLoggedShortcuts() {
    for (unsigned type : {kUnstStartLink, kUnstStartFolder}) {
        for (const auto& entry : itemsOf(*log_, type, component_)) {
            PathObject path(entry);
            RemoveLink(path);
            path.setFileName("");
            RemoveEmptyLinkFolders(path);
            step();
        }
    }
}

void Killer::run() {
    removeLoggedFiles();
    removeLoggedRegistry();
    removeLoggedShortcuts();
}
