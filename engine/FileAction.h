#pragma once
// The "File" action: copies, expands, merges, deletes and creates files and folders for a
// component, and records every file it puts on disk in the uninstall log. Its weight is
// counted when it is made, by a dry run of its operation.

#include <optional>
#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "services/UninstallLog.h"

class FileAction : public Action {
public:
    enum Operation {
        kNone = -1,
        kCopy = 0,
        kCopyRecursive = 1,
        kDelete = 2,
        kDeleteDir = 3,
        kDeleteWithWildcard = 4,
        kCreateDir = 5,
        kMultiCopy = 6,
        kMerge = 7,
        kCopyOrMerge = 8,
        kDelayedCopy = 9,
    };

    // Fields after the keyword: operation, source, target, keep compressed ("TRUE"),
    // log ("NotLogIt"), check versions ("FALSE" turns it off).
    explicit FileAction(std::vector<CStdString> parameters);

    bool Perform() override;
    bool isSame(const Action& other) const override;
    CStdString getTarget() const { return target_; }
    int getOperation() const { return operation_; }

private:
    bool run(bool doIt);
    bool simpleCopy(const CStdString& source, const CStdString& target, bool doIt);
    bool copySomeOrAllFilesFile(const CStdString& pattern, const CStdString& target, bool doIt);
    bool recursivelyCopyAllFiles(const CStdString& source, const CStdString& target, bool doIt);
    bool recursivelyCopySomeFiles(const CStdString& source, const CStdString& target, bool doIt);
    bool multiCopy(const CStdString& source, const CStdString& target, bool doIt);
    bool deleteFile(bool doIt);
    bool deleteDirectory(bool doIt);
    bool deleteFilesWithWildCard(bool doIt);
    bool deleteFilesMatchingWildCard(const CStdString& path, bool doIt);
    bool createPath(const CStdString& path);
    bool mergeFiles(const CStdString& source, const CStdString& target);
    bool copyOrMergeFiles(const CStdString& source, const CStdString& target);
    bool delayedCopy(const CStdString& source, const CStdString& target);
    bool refusesLogTarget(const char* operation, const CStdString& target);

    CStdString source_;
    CStdString target_;
    CStdString folderToCreate_;
    bool keepCompressed_ = false;
    bool checkVersions_ = true;
    int operation_ = kNone;
    CStdString sourceFileName_;
    CStdString lastFolderMade_;  // during one Perform
    std::optional<UninstallLogReach> logPlace_;  // during one Perform, made at its first copy
};
