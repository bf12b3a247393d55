/*
 * Carries out one file operation on paths taken from text parameters, in two passes through the
 * same code. The constructor calls run(false), which adds up the weight, and Perform calls
 * run(true), which does the work. run picks the method for the operation; the pattern, recursive
 * and multi-folder copies all end in simpleCopy, which handles one file. Perform first resets two
 * caches, the last folder made and the place of the uninstall log, which createPath and
 * refusesLogTarget fill on demand. Deletions consult OwnFiles and KeptFolders about what may go.
 */
#include "engine/FileAction.h"

#include <memory>

#include "engine/OwnFiles.h"
#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/FileOp.h"
#include "foundation/IniFile.h"
#include "foundation/KeptFolders.h"
#include "foundation/PathObject.h"
#include "foundation/SystemPath.h"
#include "foundation/Uncompress.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "services/UninstallLog.h"

namespace {

bool isFolder(const FindRecord& record) { return (record.attributes & plat::kAttrDirectory) != 0; }

// A search that found nothing is logged by the operation that made it.
bool foundAnything(const FileFinder& finder, const char* operation, const CStdString& pattern) {
    if (finder.hasEntry) return true;
    getDebugLog() << "FileAction::" << operation << ": Source path is invalid: " << pattern << std::endl;
    return false;
}

// The temporary folder's "LZ" sub-folder goes again once nothing is left in it.
void removeLzFolder(const PathObject& work) {
    // Takes over the folder part alone, because the removal is meant for the folder and not for
    // the file that lay in it. A file of another expansion still lying there keeps the folder.
    PathObject folder;
    folder.setFolder(work.getFolder());
    if (plat::pathIsDirectoryEmpty(folder.getFolder())) RemoveEmptyDir(folder, false);
}

}  // namespace

FileAction::FileAction(std::vector<CStdString> parameters) {
    // Pads a short line with empty fields so that the six reads below stay in range; fields beyond
    // the sixth are dropped.
    parameters.resize(6);
    // The words stand in the order of the Operation enum, since the index found is used as its
    // value: DELETEDIR is at index 3 and kDeleteDir is 3. A new operation has to be added to both
    // at the same place.
    operation_ = wordIndex(parameters[0], {"COPY", "COPYRECURSIVE", "DELETE", "DELETEDIR", "DELETEWITHWILDCARD",
                                            "CREATEDIR", "MULTICOPY", "MERGE", "COPYORMERGE", "DELAYEDCOPY"});
    source_ = parameters[1];
    target_ = parameters[2];
    keepCompressed_ = parameters[3].EqualsNoCase("TRUE");
    if (parameters[4].EqualsNoCase("NotLogIt")) logFlag_ = false;
    checkVersions_ = !parameters[5].EqualsNoCase("FALSE");
    sourceFileName_ = PathObject(source_).getFileName();
    // Creating a folder skips the dry run and adds no weight here. For the rest the dry run's
    // result is ignored: a source that is not there yet adds nothing to the weight, and Perform
    // searches for it again.
    if (operation_ == kCreateDir) {
        folderToCreate_ = source_;
    } else {
        run(false);
    }
}

bool FileAction::Perform() {
    // What an earlier Perform remembered may no longer hold: its folder could have been deleted
    // since, and createPath would then skip making it.
    lastFolderMade_.clear();
    logPlace_.reset();
    return run(true);
}

// Only the log's own save replaces or removes the uninstall log: a copy, expansion or merge
// over it would lose every product's records. Where the log lies is asked of the machine once
// for all the files of one Perform.
bool FileAction::refusesLogTarget(const char* operation, const CStdString& target) {
    if (!logPlace_) logPlace_.emplace();
    if (!logPlace_->isLog(target)) return false;
    getDebugLog() << "FileAction::" << operation << ": refusing to replace the uninstall log " << target << std::endl;
    return true;
}

bool FileAction::run(bool doIt) {
    // The file calls would take such a path only up to its control character: a mask that
    // looks like a product's could reach every file of a folder.
    if (hasControlCharacter(source_) || hasControlCharacter(target_)) {
        if (doIt)
            getDebugLog() << "FileAction::run: refusing a path with a control character: "
                          << printablePath(hasControlCharacter(source_) ? source_ : target_) << std::endl;
        return false;
    }
    // An operation written as "doIt && ..." adds no weight in the dry run, because its method is
    // not reached then.
    switch (operation_) {
    case kCopy:
        // A star in the file name makes this a pattern copy: C:\Src\*.dll goes to
        // copySomeOrAllFilesFile, C:\Src\a.dll to simpleCopy.
        return sourceFileName_.find('*') != std::string::npos ? copySomeOrAllFilesFile(source_, target_, doIt)
                                                               : simpleCopy(source_, target_, doIt);
    case kCopyRecursive:
        // Looks for a star followed by a dot, so *.dll takes the filtered copy and so does *.*,
        // while a lone * copies the whole tree.
        return sourceFileName_.find("*.") != std::string::npos ? recursivelyCopySomeFiles(source_, target_, doIt)
                                                                : recursivelyCopyAllFiles(source_, target_, doIt);
    case kDelete:
        return deleteFile(doIt);
    case kDeleteDir:
        return deleteDirectory(doIt);
    case kDeleteWithWildcard:
        return deleteFilesWithWildCard(doIt);
    case kMultiCopy:
        return multiCopy(source_, target_, doIt);
    case kCreateDir:
        return doIt && createPath(folderToCreate_);
    case kMerge:
        return doIt && mergeFiles(source_, target_);
    case kCopyOrMerge:
        return doIt && copyOrMergeFiles(source_, target_);
    case kDelayedCopy:
        return doIt && delayedCopy(source_, target_);
    default:
        return false;
    }
}

bool FileAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const FileAction*>(&other);
    // The options for compression, logging and version checks are not compared, so two lines that
    // differ in these alone count as the same. An action of another type gives null in the cast
    // and so false.
    return o && o->source_.EqualsNoCase(source_) && o->target_.EqualsNoCase(target_) && o->operation_ == operation_;
}

bool FileAction::simpleCopy(const CStdString& source, const CStdString& target, bool doIt) {
    if (!doIt) {
        ++weight_;
        return true;
    }
    const PathObject s(source);
    PathObject t(target);
    if (!t.hasFileName()) t.setFileName(s.getFileName());
    const bool expand = Uncompress::IsCompressedName(s) && !keepCompressed_;
    PathObject written = t;
    // An expanded file can get another name than the target's, so both names are held against the
    // uninstall log before anything is written.
    if (expand) Uncompress::NameExpanded(s, written);
    if (refusesLogTarget("simpleCopy", t.getFullPath()) || refusesLogTarget("simpleCopy", written.getFullPath()))
        return false;
    if (!createPath(target)) return false;

    if (expand) {
        CStdString written;
        bool result = Uncompress::UncompressFile(s, t, written, checkVersions_);
        if (!result) {
            // Some sources cannot be expanded where they are (a CD, a long path): try a copy.
            PathObject temp = SystemPath(SystemPath::kTemp);
            temp.appendFolder("LZ");
            temp.setFileName(s.getFileName());
            FileOp::DirExists(temp, true);
            FileOp::Copy(s, temp, 0);
            getDebugLog() << "\tAttempting uncompress on temporary file " << temp.getFullPath() << std::endl;
            result = Uncompress::UncompressFile(temp, t, written, checkVersions_);
            if (!result)
                getDebugLog() << "FileAction::simpleCopy: could not copy file " << s.getFullPath() << "." << std::endl;
            // The temporary copy goes whether or not the second attempt worked, and it goes before
            // removeLzFolder, which leaves a folder that still holds a file.
            FileOp::Remove(temp, 0);
            removeLzFolder(temp);
        }
        // The expansion reports the name it wrote, and that name goes into the log, not the target
        // as it was asked for. An empty name leaves nothing to record.
        if (result && !written.empty()) writeToLog(kUnstFile, "", written);
        return result;
    }

    // A version result below 0 keeps the target; at 0 the times decide, so 0 with a time result of
    // -1 keeps it, while 0 with 0 copies over it. Keeping the target counts as success but writes
    // no log record, as this action did not put the file there.
    if (checkVersions_ && FileOp::FileExists(t)) {
        const int versions = FileOp::CompareVersions(s, t);
        if (versions < 0 || (versions == 0 && FileOp::IsNewerTime(s, t) < 0)) return true;
    }
    if (!FileOp::Copy(s, t, FileOp::kCopySharingAsLock | FileOp::kCopyRecheckWhenBusy)) {
        getDebugLog() << "FileAction::simpleCopy: could not copy file " << s.getFullPath() << "." << std::endl;
        return false;
    }
    const CStdString full = t.getFullPath();
    // A read-only mark would get in the way of a later replacement or removal, so it is cleared
    // and the other attributes stay. The invalid value is tested first so that a failed query is
    // not taken for a set of attributes.
    const std::uint32_t attributes = plat::getFileAttributes(full);
    if (attributes != plat::kInvalidAttributes && (attributes & plat::kAttrReadOnly))
        plat::setFileAttributes(full, attributes & ~static_cast<std::uint32_t>(plat::kAttrReadOnly));
    writeToLog(kUnstFile, "", full);
    return true;
}

bool FileAction::copySomeOrAllFilesFile(const CStdString& pattern, const CStdString& target, bool doIt) {
    FileFinder finder{PathObject(pattern)};
    if (!foundAnything(finder, "copySomeOrAllFilesFile", pattern)) return false;
    for (; finder.hasEntry; finder.next()) {
        if (finder.isDots() || isFolder(finder.findData)) continue;
        simpleCopy(finder.getPath().getFullPath(), target + finder.getFileName(), doIt);
    }
    return true;
}

bool FileAction::recursivelyCopyAllFiles(const CStdString& source, const CStdString& target, bool doIt) {
    FileFinder finder{PathObject(source)};
    if (!foundAnything(finder, "recursivelyCopyAllFiles", source)) return false;
    for (; finder.hasEntry; finder.next()) {
        if (finder.isDots()) continue;
        const CStdString full = finder.getPath().getFullPath();
        if (isFolder(finder.findData))
            recursivelyCopyAllFiles(full + "/*", target + finder.getFileName() + "/", doIt);
        else
            simpleCopy(full, target + finder.getFileName(), doIt);
    }
    return true;
}

bool FileAction::recursivelyCopySomeFiles(const CStdString& source, const CStdString& target, bool doIt) {
    const PathObject s(source);
    const CStdString folder = s.getFolder();
    const CStdString pattern = s.getFileName();
    // Lists the folder with * and not with the wanted pattern, as *.dll would not find a subfolder
    // called Sub.
    FileFinder finder{PathObject(folder + "\\*")};
    if (!foundAnything(finder, "recursivelyCopySomeFiles", source)) return false;
    bool filesCopied = false;
    for (; finder.hasEntry; finder.next()) {
        if (finder.isDots()) continue;
        if (isFolder(finder.findData)) {
            recursivelyCopySomeFiles(finder.getPath().getFullPath() + "\\" + pattern,
                                     target + finder.getFileName() + "/", doIt);
        } else if (!filesCopied) {
            // The first plain file met sets off one pattern copy for the whole folder; without the
            // flag, ten files would start ten such copies. A folder that holds nothing but
            // subfolders starts none.
            filesCopied = true;
            copySomeOrAllFilesFile(folder + "/" + pattern, target, doIt);
        }
    }
    return true;
}

bool FileAction::multiCopy(const CStdString& source, const CStdString& target, bool doIt) {
    bool result = true;
    // Here the target is the search: C:\Data\* sends the source files into the folders directly
    // under C:\Data. Plain files among the matches are passed over, and a target without matches
    // is a success. The loop ends at the first folder for which the source pattern finds nothing.
    for (FileFinder finder{PathObject(target)}; finder.hasEntry && result; finder.next()) {
        if (finder.isDots() || !isFolder(finder.findData)) continue;
        result = copySomeOrAllFilesFile(source, finder.getPath().getFullPath() + "\\", doIt);
    }
    return result;
}

bool FileAction::deleteFile(bool doIt) {
    if (!doIt) {
        weight_ = 1;
        return true;
    }
    if (isUninstallLogFile(source_)) {
        getDebugLog() << "FileAction::deleteFile: refusing to delete the uninstall log " << source_ << std::endl;
        return false;
    }
    // A file is judged as every removal's; a folder (an empty one goes) as a wipe's.
    const PathObject path(source_);
    // A source with a file name skips the kept-folder test and rests on judge alone. For a kept
    // folder the verdict becomes kNotOwn without any judging, so that one test below refuses both
    // cases, and the message then gives the folder's reason instead of the verdict's.
    const KeptFolders::Reason kept =
        path.hasFileName() ? KeptFolders::kNotKept : KeptFolders().reasonFor(path.getFolder());
    const OwnFiles::Verdict verdict = kept                 ? OwnFiles::kNotOwn
                                      : path.hasFileName() ? OwnFiles().judge(path.getFullPath())
                                                           : OwnFiles().judgeFolder(path.getFolder());
    if (verdict != OwnFiles::kMayGo) {
        getDebugLog() << "FileAction::deleteFile: refusing to delete " << source_ << " ("
                      << (kept ? KeptFolders::explain(kept) : OwnFiles::explain(verdict)) << ")" << std::endl;
        return false;
    }
    if (!FileOp::Remove(path, 0)) {
        getDebugLog() << "FileAction::deleteFile: failed to delete file " << sourceFileName_ << "." << std::endl;
        return false;
    }
    return true;
}

bool FileAction::deleteDirectory(bool doIt) {
    if (!doIt) {
        weight_ = 1;
        return true;
    }
    const PathObject p(source_);
    const CStdString full = p.getFullPath();
    // Names the folder as its path spells it: its last name alone is empty for a folder given
    // with a separator at its end.
    const auto failed = [&full] {
        getDebugLog() << "FileAction::deleteDirectory: failed to delete directory " << full << "." << std::endl;
        return false;
    };
    if (!full.empty() && p == p.getParent()) {
        getDebugLog() << "FileAction::deleteDirectory: Attempt to delete root directory failed. Aborting! " << full
                      << "." << std::endl;
        return false;
    }
    // A source with a file name (C:\Acme\Data, no separator at its end) or one that names a file
    // is no folder: the wipe refuses it, and nothing is deleted. A folder that is not there fails.
    const std::string folder = normalFolderPath(p.getFolder());
    // An empty folder path is taken as not there, without a query, and so ends in the failure
    // below.
    const std::uint32_t attributes = folder.empty() ? plat::kInvalidAttributes : plat::getFileAttributes(folder);
    const bool isFile = attributes != plat::kInvalidAttributes && !(attributes & plat::kAttrDirectory);
    const bool missing = attributes == plat::kInvalidAttributes && !p.hasFileName();
    if (p.hasFileName() || isFile || missing) {
        // The wipe's result is not needed, since all three cases return failure; a missing folder
        // does not reach the wipe at all.
        if (!missing) WipeOutDirectory(isFile ? PathObject(p.getFolder()) : p);
        return failed();
    }
    OwnFiles own;
    // The result is false even when this wipe succeeds, because the folder that was to be deleted
    // is one that has to stay.
    if (const KeptFolders::Reason reason = KeptFolders().reasonFor(full)) {
        getDebugLog() << "FileAction::deleteDirectory: refusing to delete " << full << " ("
                      << KeptFolders::explain(reason) << ")" << std::endl;
        own.wipe(full, "FileAction::deleteDirectory");  // the product's own files in it still go
        return false;
    }
    if (!own.wipe(full, "FileAction::deleteDirectory")) return failed();
    return true;
}

bool FileAction::deleteFilesWithWildCard(bool doIt) {
    if (sourceFileName_.find('*') == std::string::npos) {
        getDebugLog() << "FileAction::deleteFilesWithWildCard: Can't find a wildcard(*) in path: " << source_
                      << std::endl;
        return false;
    }
    const PathObject pattern(source_);
    // In a folder that Windows or other products need, a mask's spelling says nothing of whose
    // files it reaches ("*e*" takes Windows' programs): there only what the uninstall log
    // records as the product's own goes, decided at the run (such a delete weighs 0).
    const KeptFolders::Reason reason = KeptFolders().reasonForMask(source_);
    if (reason && !doIt) return false;
    FileFinder finder{pattern};
    if (!foundAnything(finder, "deleteFilesWithWildCard", source_)) return false;
    // The matches are gathered before the first deletion, so that the search does not run over a
    // folder whose contents are changing.
    std::vector<CStdString> matches;
    for (; finder.hasEntry; finder.next()) {
        if (!finder.isDots() && !isFolder(finder.findData)) matches.push_back(finder.getPath().getFullPath());
    }
    std::unique_ptr<OwnFiles> own;
    if (doIt) own = std::make_unique<OwnFiles>();
    int notOwn = 0;
    // The dry run counts matches without judging them. Outside a kept folder, five matches of
    // which two are refused give a weight of 5 and three attempted deletions, and the result is
    // still true: refusals and failed removals are logged, not returned.
    for (const auto& path : matches) {
        if (doIt) {
            const OwnFiles::Verdict verdict = own->judge(path);
            // The log is told apart from the other refusals so that it gets its own message and
            // stays out of the notOwn count.
            if (verdict == OwnFiles::kTheLog) {
                getDebugLog() << "FileAction::deleteFilesWithWildCard: refusing to delete the uninstall log " << path
                              << std::endl;
                continue;
            }
            if (verdict != OwnFiles::kMayGo) {
                ++notOwn;
                continue;
            }
        }
        deleteFilesMatchingWildCard(path, doIt);
    }
    if (notOwn > 0)
        getDebugLog() << "FileAction::deleteFilesWithWildCard: refusing to delete " << sourceFileName_ << " in "
                      << pattern.getFolder() << " (" << KeptFolders::explain(reason) << "): " << notOwn
                      << " matching file(s) not recorded as this product's own" << std::endl;
    return true;
}

bool FileAction::deleteFilesMatchingWildCard(const CStdString& path, bool doIt) {
    if (!doIt) {
        ++weight_;
        return true;
    }
    if (!FileOp::Remove(PathObject(path), 0)) {
        getDebugLog() << "FileAction::deleteFilesMatchingWildCard: failed to delete file: " << path << "." << std::endl;
        return false;
    }
    return true;
}

bool FileAction::createPath(const CStdString& path) {
    // Works on the folder part of the path, so C:\App\a.dll asks for C:\App and a caller can pass
    // a file's full target.
    const PathObject p(path);
    // A tree or pattern copy asks for the same folder once per file: made once is enough.
    if (!lastFolderMade_.empty() && p.getFolder().EqualsNoCase(lastFolderMade_)) return true;
    if (!FileOp::DirExists(p, true)) {
        getDebugLog() << "FileAction::createPath: failed to create path " << p.getFolder() << "." << std::endl;
        return false;
    }
    // Remembered after success alone, so a folder that could not be made is tried again for the
    // next file.
    lastFolderMade_ = p.getFolder();
    return true;
}

bool FileAction::mergeFiles(const CStdString& source, const CStdString& target) {
    if (refusesLogTarget("mergeFiles", target)) return false;
    // Target and source are read into the same model, target first, and the target on disk is not
    // touched before Write. A source that cannot be read therefore leaves it as it was.
    IniFile model(1);
    model.Read(target);  // a missing target merges into an empty model
    if (!model.Read(source)) {
        getDebugLog() << "FileAction::mergeFiles: Could not merge files.. " << source << " with " << target << std::endl;
        return false;
    }
    getDebugLog() << "FileAction::mergeFiles: Merged file.. " << source << " with " << target << std::endl;
    if (!model.Write(target)) {
        getDebugLog() << "FileAction::mergeFiles: Error writing " << target << " to disk" << std::endl;
        return false;
    }
    getDebugLog() << "FileAction::mergeFiles: Writing merged file to disk.. " << target << std::endl;
    return true;
}

bool FileAction::copyOrMergeFiles(const CStdString& source, const CStdString& target) {
    // The two ways differ in the uninstall log: a new target goes through simpleCopy, which
    // records it, while a merge into an existing file writes no record.
    if (FileOp::FileExists(PathObject(target))) {
        const bool merged = mergeFiles(source, target);
        if (!merged)
            getDebugLog() << "FileAction::copyOrMergeFiles: Failed to call mergeFiles() with.." << source << "and "
                          << target << std::endl;
        return merged;
    }
    const bool copied = simpleCopy(source, target, true);
    if (!copied)
        getDebugLog() << "FileAction::copyOrMergeFiles: Failed to call simpleCopy() with.." << source << "and "
                      << target << std::endl;
    return copied;
}

bool FileAction::delayedCopy(const CStdString& source, const CStdString& target) {
    PathObject s(source);
    PathObject t(target);
    PathObject expanded;  // the expanded temporary file, gone once the copy is scheduled
    if (Uncompress::IsCompressedName(s)) {
        const PathObject tempName = getTempFilePath();
        // The temporary name's own empty file is not wanted: only its name is.
        if (tempName.hasFileName()) FileOp::Remove(tempName, FileOp::kRemoveNotAtReboot);
        // The temporary name is used again inside the LZ folder, and a leftover of that name is
        // removed first so that the expansion finds it free.
        PathObject work = tempName;
        work.appendFolder("LZ");
        createPath(work.getFullPath());
        FileOp::Remove(work, FileOp::kRemoveNotAtReboot);
        CStdString written;
        if (!Uncompress::UncompressFile(s, work, written, false)) {
            getDebugLog() << "FileAction::delayedCopy: failed to uncompress file " << s.getFullPath()
                          << " to temp; error:" << plat::lastError() << std::endl;
            return false;
        }
        // From here on the expanded file is the source. The target takes over its name, even where
        // the parameters gave another, and keeps its own folder.
        s = PathObject(written);
        t.setFileName(s.getFileName());
        expanded = s;
    }
    if (!t.hasFileName()) t.setFileName(s.getFileName());
    bool result = !refusesLogTarget("delayedCopy", t.getFullPath()) && createPath(target);
    if (result) {
        result = FileOp::CopyOnReboot(s, t, FileOp::kCopyIfVersionDiffers | FileOp::kCopyIfTimeDiffers);
        // The record is written as soon as the copy is scheduled, before the restart that puts the
        // file in place, since this action does not run again then.
        if (result) writeToLog(kUnstFile, "", t.getFullPath());
    }
    // Reached after a refusal or a failed scheduling too, so the expanded file does not stay
    // behind in those cases.
    if (expanded.hasFileName()) {
        FileOp::Remove(expanded, FileOp::kRemoveNotAtReboot);
        removeLzFolder(expanded);
    }
    return result;
}
