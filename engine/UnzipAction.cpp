#include "engine/UnzipAction.h"

#include "engine/OwnFiles.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/ZipArchive.h"
#include "services/UninstallLog.h"

namespace {

// Wherever in the target an entry would land (below a sub-folder too), it must not be the log,
// which holds every product's records, nor a folder in its place.
bool reachesLog(const CStdString& path, UninstallLogReach& reachesUninstallLog) {
    if (!reachesUninstallLog(path)) return false;
    getDebugLog() << "UnzipAction::Perform: refusing to replace the uninstall log " << path << std::endl;
    return true;
}

}  // namespace

UnzipAction::UnzipAction(std::vector<CStdString> parameters) {
    parameters.resize(3);
    operation_ = wordIndex(parameters[0], {"EXTRACT", "LIST", "EXTRACTANDLIST"});
    archive_.setFullPath(parameters[1]);
    target_.setFullPath(parameters[2]);
    listFiles(false);
}

bool UnzipAction::Perform() {
    // The target folder would be made in the log's place before any entry is judged.
    UninstallLogReach reaches;
    if (operation_ != kList && reachesLog(target_.getFolder(), reaches)) return false;
    switch (operation_) {
    case kExtract:
        return extractFiles();
    case kList:
        return listFiles(true);
    case kExtractAndList:
        return extractAndListFiles();
    default:
        return false;
    }
}

bool UnzipAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const UnzipAction*>(&other);
    return o && o->archive_ == archive_ && o->target_ == target_;
}

bool UnzipAction::listFiles(bool record) {
    const bool listed = ZipGetContents(archive_, entries_);
    if (!record) {
        weight_ = static_cast<int>(entries_.size());
        return true;
    }
    if (!listed) {
        getDebugLog() << "UnzipAction::listFiles: could not list the files of " << archive_.getFullPath() << "."
                      << std::endl;
        return false;
    }
    const ZipEntryJudge mayWrite = judge();
    for (const auto& entry : entries_)
        if (mayWrite(entry)) writeToLog(kUnstFile, "", extractedPath(entry));
    return true;
}

CStdString UnzipAction::extractedPath(const CStdString& entry) const { return target_.getFolder() + "\\" + entry; }

ZipEntryJudge UnzipAction::judge() const {
    return [this, reaches = UninstallLogReach()](const CStdString& entry) mutable {
        return !reachesLog(extractedPath(entry), reaches);
    };
}

bool UnzipAction::extractFiles() {
    if (!FileOp::DirExists(target_, true)) {
        getDebugLog() << "UnzipAction::extractFiles: could not create path " << target_.getFullPath() << "."
                      << std::endl;
        return false;
    }
    std::vector<CStdString> written;
    const bool whole = ZipExtractAllListed(archive_, target_, entries_, &written, judge());
    if (!whole)
        getDebugLog() << "UnzipAction::extractFiles: could not extract " << archive_.getFullPath() << "." << std::endl;
    // Only what this extraction wrote is recorded, also after a failure, so that the removal
    // takes that away and never a file of an entry's name that was refused or passed over
    // (a read-only file of another's).
    for (const auto& entry : written) writeToLog(kUnstFile, "", extractedPath(entry));
    return whole;
}

bool UnzipAction::extractAndListFiles() {
    if (!FileOp::DirExists(target_, true)) {
        getDebugLog() << "UnzipAction::extractAndListFiles: could not create path " << target_.getFullPath() << "."
                      << std::endl;
        return false;
    }
    return ZipExtractAllListed(archive_, target_, entries_, nullptr, judge());
}
