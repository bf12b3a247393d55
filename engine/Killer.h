#pragma once
// Takes away what a component's install put on the system, as the uninstall log records it:
// files, folders, registry values and keys, shortcuts and shortcut folders. What another
// component (of any product sharing the log) still records stays, and the debug log says so.

#include "foundation/CStdStr.h"

class GuiTransfer;
class UninstallLog;

class Killer {
public:
    Killer(UninstallLog* log, const CStdString& component, GuiTransfer* progress);

    int countItems() const;
    void removeLoggedFiles();
    void removeLoggedRegistry();
    void removeLoggedShortcuts();
    void run();

    // How many components other than this one record the entry.
    int othersRecording(unsigned type, const CStdString& entry) const;
    // Whether another component records something still inside the folder.
    bool folderHoldsOthersItems(const CStdString& folder) const;

private:
    // Takes this component's record of the entry out of the log, then tells whether any
    // component still records it.
    bool stillReferenced(unsigned type, const CStdString& entry);
    // Whether another component records something still inside the registry key.
    bool keyHoldsOthersItems(const CStdString& root, const CStdString& key) const;
    void step();

    CStdString component_;
    UninstallLog* log_;
    GuiTransfer* progress_;
};

// "HKLM,Software\X,Value" -> root, key, value name; missing parts are empty.
void splitRegistryEntry(const CStdString& entry, CStdString& root, CStdString& key, CStdString& value);
