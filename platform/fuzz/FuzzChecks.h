#pragma once
// For fuzz targets that touch files on the fuzz machine: the machine's caches of file state
// and drives checked against what they are built from, in every build (the fuzz preset
// compiles the Debug-only checks out).

#include "platform/Assert.h"
#include "platform/FileStateCache.h"
#include "platform/Paths.h"
#include "platform/fuzz/FuzzMachine.h"

namespace plat {

inline void checkFuzzMachineCaches() {
    UNINSTALLER_REQUIRE(filestate::checkCache(fuzzMachine().machine()));
    UNINSTALLER_REQUIRE(checkDriveCache());
}

}  // namespace plat
