#pragma once
// File-system operations on PathObject paths. Each reports success as bool and logs the
// reason of a failure to the debug log.

#include "foundation/PathObject.h"

class FileOp {
public:
    // True when the path names a file (or a folder) that exists.
    static bool FileExists(const PathObject& path);
};
