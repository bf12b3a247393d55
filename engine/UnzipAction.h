#pragma once
// The "Unzip" action: extracts a zip archive into a folder and records the extracted files in
// the uninstall log, or only records the files an archive would produce.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"
#include "foundation/ZipArchive.h"

class UnzipAction : public Action {
public:
    enum Operation { kNone = -1, kExtract = 0, kList = 1, kExtractAndList = 2 };

    // Fields after the keyword: operation, archive path, target folder (ending in "\").
    explicit UnzipAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action& other) const override;

    bool listFiles(bool record);
    bool extractFiles();
    bool extractAndListFiles();
    const std::vector<CStdString>& getEntries() const { return entries_; }

private:
    // Where the extraction puts an entry: below the target's folder.
    CStdString extractedPath(const CStdString& entry) const;
    // Whether an entry may be written or recorded: not when it would reach the uninstall log
    // (a log line says so).
    ZipEntryJudge judge() const;

    int operation_ = kNone;
    PathObject archive_;
    PathObject target_;
    std::vector<CStdString> entries_;
};
