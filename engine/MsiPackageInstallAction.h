#pragma once
// The "MsiPackage" action installs a Windows Installer package quietly with the system's
// msiexec, after installing Windows Installer itself with the given installer program when
// one is named; exit code 3010 of either is success that asks for a restart. It records
// nothing in the uninstall log.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"

class MsiPackageInstallAction : public Action {
public:
    // Fields after the keyword: the installer program and the package, or the package alone.
    explicit MsiPackageInstallAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action&) const override { return false; }

private:
    CStdString installer_;
    CStdString package_;
    bool packageOnly_ = true;
};
