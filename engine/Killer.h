#pragma once
// Takes away what a component's install put on the system, as the uninstall log records it:
// files, folders, registry values and keys, shortcuts and shortcut folders. What another
// component (of any product sharing the log) still records stays, and the debug log says so;
// so does what the judge (engine/OwnFiles.h) keeps: what another product's records name or
// hold, the folders and keys of Windows, the uninstall log. A link record that names neither a
// link (".lnk", ".pif", ".url") nor a folder of links is not removed as a link.

#include <memory>

#include "foundation/CStdStr.h"

class GuiTransfer;
class OwnFiles;
class UninstallLog;

class Killer {
public:
    Killer(UninstallLog* log, const CStdString& component, GuiTransfer* progress);
    ~Killer();
    Killer(const Killer&) = delete;
    Killer& operator=(const Killer&) = delete;

    int countItems() const;
    void removeLoggedFiles();
    void removeLoggedRegistry();
    void removeLoggedShortcuts();
    void run();

    // How many components other than this one record the entry.
    int othersRecording(unsigned type, const CStdString& entry) const;
    // Whether removeLoggedFiles takes the folder whole, asked while the component still records
    // it: no other component records it or anything still in it, and the judge lets it go.
    bool folderGoes(const CStdString& folder, OwnFiles& own) const;

private:
    // Takes this component's record of the entry out of the log, then tells whether any
    // component still records it.
    bool stillReferenced(unsigned type, const CStdString& entry);
    // Whether another component records something still inside the folder (a file, folder, link
    // or link folder).
    bool folderHoldsOthersItems(const CStdString& folder) const;
    // Whether another component records something still inside the registry key.
    bool keyHoldsOthersItems(const CStdString& root, const CStdString& key) const;
    void removeLink(const CStdString& entry, unsigned type);
    void step();
    // The judge of the component's items, made when first asked.
    OwnFiles& judge();

    CStdString component_;
    UninstallLog* log_;
    GuiTransfer* progress_;
    std::unique_ptr<OwnFiles> judge_;
};

// "HKLM,Software\X,Value" -> root, key, value name; missing parts are empty.
void splitRegistryEntry(const CStdString& entry, CStdString& root, CStdString& key, CStdString& value);
