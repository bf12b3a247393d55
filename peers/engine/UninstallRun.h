#pragma once
// One removal as the answers file selects it, on behalf of one product (the log's owner):
//   - the printers of section "Printers" with the value 2 (3: jobs are waiting, they stay),
//     then the drivers of section "Drivers" with 2 and the drivers of removed printers that
//     no printer uses any more (with the product's driver-list records of them), and the
//     removed printers' ports that nothing uses (Windows' own local ports stay); the log
//     records those ports, and each removed printer's driver, until their turn, for a run that
//     ends before it and is run again with the same choice. Only the product's
//     own: a printer of a driver that is not the product's, and such a driver, stay whatever
//     the file says, with a line each;
//   - the components of section "Uninstall" with 2, each after its children; a child's choice
//     is in the section named by its dotted path and defaults to its parent's. A component
//     with a child that stays, stays too. Each component's services are stopped and deleted,
//     its logged items removed (what another component still records stays) and it is
//     unlinked from the log; a shared component that other products installed only loses
//     this product from its list;
//   - with "KeepSettings" = "1" in section "Options", the settings the removed components'
//     CIF files list stay, recorded as the product's kept settings, and so do those an earlier
//     run kept; without it, settings an earlier run kept go (KeptSettings.h);
//   - the product's "Uninstaller" component last, once nothing else of the product is left:
//     no component, and no printer or printer driver of the product (which a spooler that
//     does not answer cannot tell: it stays then, for a later run); the log no longer
//     records it before its files (the running program) go, and the next restart deletes
//     those files when a run ends in between. Settings kept then stay on the computer, and
//     the log no longer records them either;
//   - the log is saved, or deleted when no component is left in it.
// A component that the product describes in a CIF file (the Config folder's "install.map"
// names it) is removed through its file's uninstall actions first, then through its logged
// items; a component without one through its logged items alone. A component whose uninstall
// actions fail stays, with what the log records of it.
// Nothing is removed when the log did not load, records no product, or cannot be written:
// the log must stay in step with what is on the computer. Records of printer drivers that
// are no longer installed are dropped.

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/CStdStr.h"
#include "peers/engine/KeptSettings.h"

class CifFile;
class GenericComponent;
class GuiTransfer;
class IniFile;
class UninstallLog;

class UninstallRun {
public:
    // `progress` may be null (no GUI).
    UninstallRun(IniFile& answers, UninstallLog& log, GuiTransfer* progress);

    // The product's Config folder, where "install.map" and the CIF files are; none: every
    // component goes through its logged items alone.
    void setConfigFolder(const CStdString& folder) { configFolder_ = folder; }

    // False when the log could not be used or saved; a single item that could not be removed
    // is logged and the run goes on.
    bool run();

private:
    struct ComponentStep {
        CStdString name;
        bool ownerOnly;  // shared and installed by other products: only this product leaves it
        int weight;
        bool kept = false;                 // its uninstall actions failed: it stays
        KeptSettings::Records settings{};  // its records that went to the kept settings
    };

    // Whether the component will be gone; appends the steps in removal order.
    bool planComponent(const CStdString& name, const CStdString& path, bool selected,
                       std::vector<CStdString>& chain);
    void planUninstaller();
    bool isChosen(const CStdString& section, const CStdString& entry, bool fallback);
    // The printers or drivers chosen (2) in the section, by the names their entries stand for;
    // those with jobs waiting (3) in `busy`.
    std::vector<CStdString> chosenEntries(const CStdString& section, std::vector<CStdString>* busy);
    void keepOthersPrintersAndDrivers();
    int totalWeight() const;

    bool recordPrinterUses();
    bool rememberServicePrograms();
    // The services the product's records name, in the order of its component tree, each once.
    std::vector<CStdString> recordedServices() const;
    void removePrinters();
    void removeDrivers();
    void dropDriverRecords();
    void removePorts();
    void announce(const ComponentStep& step);
    void removeComponent(ComponentStep& step);
    bool removeUninstaller(const ComponentStep& step);
    bool logUsable();
    void dropStaleDriverRecords();
    static bool saveLog(UninstallLog& log);
    void removeServices(const CStdString& component);
    // Runs the uninstall actions of the component's CIF file, when the product has one;
    // false when they failed.
    bool runCifUninstall(const CStdString& component);
    // The component made from the product's CIF file for it, read into `cif`; null when there
    // is none.
    std::unique_ptr<GenericComponent> cifComponent(const CStdString& component, CifFile& cif) const;
    bool keepsSettings();
    bool hasKeptSettings() const;
    void planKeptSettings();
    void keepSettings();
    void dropKeptSettings();
    bool printersOrDriversLeft(CStdString& why);
    CStdString cifFileOf(const CStdString& component) const;

    void status(const CStdString& key, const CStdString& subject);
    void stepProgress(int amount);

    IniFile& answers_;
    UninstallLog& log_;
    GuiTransfer* progress_;
    CStdString configFolder_;
    std::vector<ComponentStep> steps_;
    // The names of steps_, as stepKey gives them: a large product's plan asks for each component.
    std::unordered_set<std::string> plannedNames_;
    static std::string stepKey(const CStdString& name);
    bool planned(const CStdString& name) const;
    void addStep(ComponentStep step);
    bool keepSettings_ = false;
    KeptSettings kept_;
    std::vector<CStdString> printers_;
    std::vector<CStdString> busyPrinters_;
    std::vector<CStdString> drivers_;
    // What the removed printers used.
    std::vector<CStdString> printerDrivers_;
    std::vector<CStdString> printerPorts_;
    // The drivers of printers an earlier run removed, by printer, as that run recorded them.
    std::vector<std::pair<CStdString, CStdString>> recordedDrivers_;
};
