#pragma once
// The "CopyInf" action: installs a driver INF into the system's INF store through the
// device-setup library and records the stored INF and its precompiled ".pnf" in the
// uninstall log.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"

class CopyInfAction : public Action {
public:
    // Fields after the keyword: the INF's full path, "1" to copy only an INF whose catalog
    // file is a real one, a field without effect, the source media location (empty: the
    // INF's own folder).
    explicit CopyInfAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action& other) const override;

    // The name the INF received in the store; empty until a copy succeeded.
    virtual CStdString getInstalledName() const { return installedName_; }

    bool checkCatalog();

private:
    PathObject infPath_;
    bool checkCatalog_ = false;
    CStdString mediaLocation_;
    CStdString installedName_;
};
