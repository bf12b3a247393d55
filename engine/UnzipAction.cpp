#include "engine/UnzipAction.h"

#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/ZipArchive.h"
#include "services/UninstallLog.h"

UnzipAction::UnzipAction(std::vector<CStdString> parameters) {
    parameters.resize(3);
    operation_ = wordIndex(parameters[0], {"EXTRACT", "LIST", "EXTRACTANDLIST"});
    archive_.setFullPath(parameters[1]);
    target_.setFullPath(parameters[2]);
    listFiles(false);
}

bool UnzipAction::Perform() {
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
    for (const auto& entry : entries_) writeToLog(kUnstFile, "", extractedPath(entry));
    return true;
}

CStdString UnzipAction::extractedPath(const CStdString& entry) const { return target_.getFolder() + "\\" + entry; }

void UnzipAction::recordWhatCameOut() {
    // The entries that could be reached are listed even when not all could.
    ZipGetContents(archive_, entries_);
    for (const auto& entry : entries_) {
        const CStdString path = extractedPath(entry);
        // A folder entry ends with a backslash: it came out when its folder is there.
        CStdString probe = path;
        if (!probe.empty() && probe.back() == '\\') probe.pop_back();
        if (FileOp::FileExists(PathObject(probe))) writeToLog(kUnstFile, "", path);
    }
}

bool UnzipAction::extractFiles() {
    if (!FileOp::DirExists(target_, true)) {
        getDebugLog() << "UnzipAction::extractFiles: could not create path " << target_.getFullPath() << "."
                      << std::endl;
        return false;
    }
    if (!ZipExtractAll(archive_, target_)) {
        getDebugLog() << "UnzipAction::extractFiles: could not extract " << archive_.getFullPath() << "." << std::endl;
        // What did come out is recorded all the same, so that the removal takes it away; what
        // never came out is not, so that the removal cannot take another's file of that name.
        recordWhatCameOut();
        return false;
    }
    listFiles(true);
    return true;
}

bool UnzipAction::extractAndListFiles() {
    if (!FileOp::DirExists(target_, true)) {
        getDebugLog() << "UnzipAction::extractAndListFiles: could not create path " << target_.getFullPath() << "."
                      << std::endl;
        return false;
    }
    return ZipExtractAllListed(archive_, target_, entries_);
}
