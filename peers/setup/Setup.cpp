// "setup": the product's installer as the demo needs it, on the install engine the
// uninstaller removes with. It installs every component that the Config folder's
// "install.map" names, through the component factory, the "Uninstaller" component last, and
// writes what the engine leaves to its caller: each component's link below its parent (the
// part of the map name before the last "."; "Install" for a name without one), its base
// folder ("BaseDir" of its main section, also recorded as a folder of the component), its
// version and whether it is shared ("Shared").
//
// Usage: setup CONFIG_FOLDER [--driver NAME]...   (CONFIG_FOLDER a Windows path)
//   --driver   a printer driver the product installed, recorded for its removal
// Exit code 0 when every component was made and the log saved; 1 otherwise (said on stderr).

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/CifFile.h"
#include "engine/Component.h"
#include "engine/CustomFactory.h"
#include "foundation/IniFile.h"
#include "foundation/KeptFolders.h"
#include "foundation/NlsFile.h"
#include "platform/Machine.h"
#include "services/ProductDescription.h"
#include "services/UninstallLog.h"

namespace {

const char* const kUninstaller = "Uninstaller";

struct MapEntry {
    CStdString name;    // the component (its section in the CIF file)
    CStdString parent;  // its parent in the log
    CStdString cif;     // the CIF file's path
};

std::vector<MapEntry> readMap(const CStdString& config) {
    std::vector<MapEntry> entries;
    IniFile map(0);
    if (!map.Read(config + "\\install.map")) return entries;
    IniSection* section = map.GetSection("Components");
    if (!section) return entries;
    for (const auto& [name, file] : IniPairs(section)) {
        const std::size_t dot = name.rfind('.');
        CStdString parent = "Install";
        if (dot != std::string::npos) {
            const CStdString head = name.substr(0, dot);
            const std::size_t before = head.rfind('.');
            parent = before == std::string::npos ? head : CStdString(head.substr(before + 1));
        }
        entries.push_back({dot == std::string::npos ? name : CStdString(name.substr(dot + 1)), parent,
                           config + "\\" + file});
    }
    return entries;
}

bool install(const MapEntry& entry) {
    CifFile cif(1);
    cif.SetFileName(entry.cif);
    std::unique_ptr<InstallComponent> component(CustomFactory().doMake(entry.name, cif));
    if (!component) {
        std::cerr << "setup: cannot make the component " << entry.name << " from " << entry.cif << std::endl;
        return false;
    }
    CifSection* main = cif.getSection(entry.name);
    CStdString shared, baseDir, version;
    main->GetValue("Shared", shared);
    main->GetValue("BaseDir", baseDir);
    main->GetValue("Version", version);
    UninstallLog& log = getUninstallLog();
    log.AddComponent(entry.name, entry.parent, shared == "1");
    if (!baseDir.empty()) {
        // The folder it made: it goes with the component, also what lands in it later.
        log.setSpecial(entry.name, "BaseDir", baseDir);
        log.addItem(kUnstFolder, entry.name, baseDir);
    }
    if (!version.empty()) log.setSpecial(entry.name, "Version", version);
    component->Install();
    if (component->actions().getState() != ActionSet::kDone) {
        std::cerr << "setup: the install actions of " << entry.name << " did not all run" << std::endl;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: setup CONFIG_FOLDER [--driver NAME]..." << std::endl;
        return 2;
    }
    plat::Machine::require();
    KeptFolders::takeAtStart();
    const CStdString config = argv[1];
    std::vector<CStdString> drivers;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) != "--driver") {
            std::cerr << "setup: unknown option " << argv[i] << std::endl;
            return 2;
        }
        drivers.push_back(argv[i + 1]);
    }
    CStdString productKey;
    if (!loadProductIni(config + "\\product.ini") || !getProductKey(productKey)) {
        std::cerr << "setup: no product key in " << config << "\\product.ini" << std::endl;
        return 1;
    }
    NlsFile::InitializeFromFiles(config + "\\NLS", "en");
    UninstallLog& log = getUninstallLog();
    log.SetProductKey(productKey);
    log.Load(false, false);

    const std::vector<MapEntry> entries = readMap(config);
    if (entries.empty()) {
        std::cerr << "setup: no components in " << config << "\\install.map" << std::endl;
        return 1;
    }
    bool ok = true;
    for (const auto& entry : entries) {
        if (!entry.name.EqualsNoCase(kUninstaller)) ok = install(entry) && ok;
    }
    for (const auto& entry : entries) {
        if (entry.name.EqualsNoCase(kUninstaller)) ok = install(entry) && ok;
    }
    for (const auto& driver : drivers) log.setSpecial("DriverListNew", driver, "1");
    if (!log.Save()) {
        std::cerr << "setup: cannot save the uninstall log" << std::endl;
        return 1;
    }
    return ok ? 0 : 1;
}
