// The uninstall log as it is loaded from the system folder: the file comes from earlier
// runs and may be damaged. Load it, then walk its component tree and count references the
// way a removal does.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/SystemPath.h"
#include "platform/fuzz/FuzzMachine.h"
#include "services/UninstallLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::fuzzMachine();
    static const CStdStr<char> file = [] {
        SystemPath path(SystemPath::kSystem);
        path.setFileName("QenFiles.ulf");
        return path.getFullPath();
    }();
    plat::writeFuzzFile(file, data, size);

    UninstallLog log(2);
    log.SetProductKey("P1");
    if (!log.Load(false, false)) return 0;
    log.hasComponents();
    std::vector<CStdStr<char>> components;
    log.getChildren("Install", components, true);
    for (const CStdStr<char>& component : components) {
        log.isShared(component);
        log.isInstalledByOthers(component);
        log.isLogged(component, true);
        std::vector<CStdStr<char>> requiredBy;
        log.getRequiredBy(component, requiredBy);
        for (unsigned type = kUnstFile; type < kUnstItemTypeCount; ++type) {
            SortedList<CStdStr<char>> items(0);
            log.getItems(type, component, items);
            for (const CStdStr<char>& item : items) log.countItemReferences(type, item);
        }
    }
    log.applyComponentMoves();
    return 0;
}
