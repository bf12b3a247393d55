/*
 * Takes the whole listing when the finder is built and then steps through that copy, so entries
 * deleted or created during a walk do not change what it visits.
 */
#include "foundation/FileFinder.h"

#include "platform/Files.h"

FileFinder::FileFinder(const PathObject& pattern) : folder_(pattern.getFolder()) {
    for (const auto& e : plat::findFiles(pattern.getFullPath())) {
        FindRecord r;
        r.attributes = e.attributes;
        r.name = e.name;
        r.size = e.size;
        r.writeTime = e.writeTime;
        entries_.push_back(r);
    }
    load();
}

FileFinder::~FileFinder() = default;

void FileFinder::load() {
    hasEntry = position_ < entries_.size();
    // Past the end findData keeps the last entry, so read it only while hasEntry is true.
    if (hasEntry) findData = entries_[position_];
}

bool FileFinder::next() {
    if (hasEntry) {
        ++position_;
        load();
    }
    return hasEntry;
}

bool FileFinder::isDots() const { return findData.name == "." || findData.name == ".."; }

PathObject FileFinder::getPath() const {
    PathObject path;
    path.setFolder(folder_);
    path.setFileName(findData.name);
    return path;
}
