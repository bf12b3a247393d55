#include "foundation/FileOp.h"

#include "platform/Files.h"

bool FileOp::FileExists(const PathObject& path) {
    if (!path.hasFileName()) return false;
    return plat::getFileAttributes(path.getFullPath()) != plat::kInvalidAttributes;
}
