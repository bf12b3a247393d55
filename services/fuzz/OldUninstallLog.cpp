// Uninstall records of earlier releases: the conversion table file and the old log file
// ("QenFiles.usr"), both from outside. The input is the table file, a NUL byte, then the old
// log (without a NUL, all of it is the old log and the tables are empty). The old log is
// read, restructured and converted into a fresh current log.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/PathObject.h"
#include "platform/fuzz/FuzzMachine.h"
#include "services/OldUnstLog.h"
#include "services/UninstallLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::fuzzMachine();
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* split = size ? static_cast<const char*>(std::memchr(bytes, '\0', size)) : nullptr;
    if (split) {
        const std::size_t tableSize = static_cast<std::size_t>(split - bytes);
        plat::writeFuzzFile("C:\\fuzz\\OldLogTables.ini", data, tableSize);
        oldLogTables().Read("C:\\fuzz\\OldLogTables.ini");
        plat::writeFuzzFile("C:\\fuzz\\QenFiles.usr", data + tableSize + 1, size - tableSize - 1);
    } else {
        oldLogTables().clear();
        plat::writeFuzzFile("C:\\fuzz\\QenFiles.usr", data, size);
    }

    OldUnstLog old(PathObject("C:\\fuzz\\QenFiles.usr"));
    old.setOwner("P1");
    old.loadFile();
    UninstallLog log(2);
    log.SetProductKey("P1");
    old.convertAll(log);
    log.applyComponentMoves();
    return 0;
}
