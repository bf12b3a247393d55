#pragma once
// The "File" action: copies, expands, merges, deletes and creates files and folders for a
// component, and records every file it puts on disk in the uninstall log. Its weight is
// counted when it is made, by a dry run of its operation.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"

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
    explicit FileAction(std::vector<CStdStr<char>> parameters);

    bool Perform() override;
    bool isSame(const Action& other) const override;
    CStdStr<char> getTarget() const { return target_; }
    int getOperation() const { return operation_; }

private:
    bool run(bool doIt);
    bool simpleCopy(const CStdStr<char>& source, const CStdStr<char>& target, bool doIt);
    bool copySomeOrAllFilesFile(const CStdStr<char>& pattern, const CStdStr<char>& target, bool doIt);
    bool recursivelyCopyAllFiles(const CStdStr<char>& source, const CStdStr<char>& target, bool doIt);
    bool recursivelyCopySomeFiles(const CStdStr<char>& source, const CStdStr<char>& target, bool doIt);
    bool multiCopy(const CStdStr<char>& source, const CStdStr<char>& target, bool doIt);
    bool deleteFile(bool doIt);
    bool deleteDirectory(bool doIt);
    bool deleteFilesWithWildCard(bool doIt);
    bool deleteFilesMatchingWildCard(const CStdStr<char>& path, bool doIt);
    bool createPath(const CStdStr<char>& path);
    bool mergeFiles(const CStdStr<char>& source, const CStdStr<char>& target);
    bool copyOrMergeFiles(const CStdStr<char>& source, const CStdStr<char>& target);
    bool delayedCopy(const CStdStr<char>& source, const CStdStr<char>& target);

    CStdStr<char> source_;
    CStdStr<char> target_;
    CStdStr<char> folderToCreate_;
    bool keepCompressed_ = false;
    bool checkVersions_ = true;
    int operation_ = kNone;
    CStdStr<char> sourceFileName_;
    CStdStr<char> lastFolderMade_;  // during one Perform
};
