#pragma once
// The product's own uninstaller as a component. Installing it writes the product's entry in
// the list of installed programs (Add/Remove Programs), and only when other components of
// the product are installed. Uninstalling it is the last step of a removal: it does nothing
// while another component or a scanner of the product is left; its files that are still in
// use go through a batch file that loops until they can be deleted.

#include "engine/Component.h"

class UninstallerComponent : public GenericComponent {
public:
    explicit UninstallerComponent(ComponentSettings settings);
    ~UninstallerComponent() override;

    bool Install() override;
    bool Uninstall() override;

    // Appends the registry actions of the Add/Remove Programs entry to "_Actions".
    void addToRemovePrograms();
    // Writes the batch file that deletes the zombie list's entries, and starts it.
    void deleteWithBatchFile();
    // The batch file's lines for the zombie list (each line ended by "\n").
    static CStdString batchText(const CStdString& batchPath);
};

// Finds the target of the first file action that puts an ".exe" in place.
class FindExeOperator : public ActionOperator {
public:
    bool apply(Action& action) override;
    const CStdString& getFound() const { return found_; }

private:
    CStdString found_;
};
