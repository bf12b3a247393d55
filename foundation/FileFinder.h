#pragma once
// Walks the entries of one folder that match a wildcard pattern, in the machine's fixed
// listing order. A missing or unreadable folder simply has no entries.

#include <cstdint>
#include <vector>

#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"
#include "platform/Files.h"  // attribute bits of the find record

// The current entry as the search reports it; callers read it directly.
struct FindRecord {
    std::uint32_t attributes = 0;  // plat::FileAttribute bits (kAttrDirectory ...)
    CStdString name;
    std::uint64_t size = 0;
    std::int64_t writeTime = 0;  // seconds since 1970
};

class FileFinder {
public:
    explicit FileFinder(const PathObject& pattern);
    ~FileFinder();
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;

    // Moves to the next entry; false once the entries are used up (and from then on).
    bool next();
    bool isDots() const;
    PathObject getPath() const;
    CStdString getFileName() const { return findData.name; }

    FindRecord findData;
    bool hasEntry = false;

private:
    void load();

    CStdString folder_;
    std::vector<FindRecord> entries_;  // the search's state; empty when it found nothing
    std::size_t position_ = 0;
};
