// The uninstall log as it is loaded from the system folder: the file comes from earlier
// runs and may be damaged. Load it, walk its component tree and count references the way a
// removal does, then take the components out item by item. After every step the log's
// indexes must be what a fresh build from the model gives. A log that did not load the file
// but read it and made the same removal saves its changes on the file: that must give what
// the loaded log holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/SystemPath.h"
#include "platform/Assert.h"
#include "platform/fuzz/FuzzChecks.h"
#include "platform/fuzz/FuzzMachine.h"
#include "services/UninstallLog.h"

namespace {

// The removal: each component's items, its place in others' lists, then the component.
void removeAll(UninstallLog& log, const std::vector<CStdString>& components) {
    for (const CStdString& component : components) {
        for (unsigned type = kUnstFile; type < kUnstItemTypeCount; ++type) {
            SortedList<CStdString> items(0);
            log.getItems(type, component, items);
            for (const CStdString& item : items) {
                log.removeItem(type, component, item);
                UNINSTALLER_REQUIRE(log.checkIndexes());
                log.countItemReferences(type, item);
                UNINSTALLER_REQUIRE(log.checkIndexes());
            }
        }
        log.removeFromList(component, "InstalledBy", "P1");
        UNINSTALLER_REQUIRE(log.checkIndexes());
        log.RemoveComponent(component, false);
        UNINSTALLER_REQUIRE(log.checkIndexes());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::fuzzMachine();
    static const CStdString file = [] {
        SystemPath path(SystemPath::kSystem);
        path.setFileName("QenFiles.ulf");
        return path.getFullPath();
    }();
    plat::writeFuzzFile(file, data, size);
    plat::checkFuzzMachineCaches();

    UninstallLog log(2);
    log.SetProductKey("P1");
    const bool loaded = log.Load(false, false);
    UNINSTALLER_REQUIRE(log.checkIndexes());
    plat::checkFuzzMachineCaches();
    if (!loaded) return 0;
    log.hasComponents();
    std::vector<CStdString> components;
    log.getChildren("Install", components, true);
    UNINSTALLER_REQUIRE(log.checkIndexes());
    for (const CStdString& component : components) {
        log.isShared(component);
        log.isInstalledByOthers(component);
        log.isLogged(component, true);
        std::vector<CStdString> requiredBy;
        log.getRequiredBy(component, requiredBy);
        UNINSTALLER_REQUIRE(log.checkIndexes());
        for (unsigned type = kUnstFile; type < kUnstItemTypeCount; ++type) {
            SortedList<CStdString> items(0);
            log.getItems(type, component, items);
            for (const CStdString& item : items) {
                log.countItemReferences(type, item);
                UNINSTALLER_REQUIRE(log.checkIndexes());
            }
        }
    }
    log.applyComponentMoves();
    UNINSTALLER_REQUIRE(log.checkIndexes());

    // What Load and the steps above changed, made by a log that read the file without loading it.
    UninstallLog copy(2);
    copy.SetProductKey("P1");
    copy.Read(file);
    copy.applyComponentMoves();
    copy.applyComponentMoves();
    for (UninstallLog* removing : {&log, &copy}) removeAll(*removing, components);
    const CStdString model = "C:\\fuzz\\model.ulf";
    if (!log.Write(model) || !copy.Save()) return 0;
    if (plat::fuzzMachine().readFile(model) != plat::fuzzMachine().readFile(file)) std::abort();
    UNINSTALLER_REQUIRE(copy.checkIndexes());
    return 0;
}
