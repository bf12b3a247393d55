#pragma once
// The "Monitor" action: installs ("Create") or removes ("Delete") a port monitor, or sets it
// as the language monitor of the product's printer drivers ("Associate", which also turns on
// bidirectional support on their printers) or takes it off them ("Disassociate"). Drivers
// are changed by re-adding them from their own records (DriverComponent). It records
// nothing in the uninstall log.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"

class MonitorAction : public Action {
public:
    enum Operation { kNone = -1, kCreate = 0, kDelete = 1, kAssociate = 2, kDisassociate = 3 };

    // Fields after the keyword: operation, monitor name, then for Create the monitor's
    // library and environment, for (Dis)associate the driver-list selector.
    explicit MonitorAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action& other) const override;

    bool monitorExists(const CStdString& name);
    bool deletePortMonitor();
    // Driver-information level 6 (Windows 2000 and later) or 3.
    bool associate(int level, bool disassociate);
    bool checkBidi();
    // Whether the driver is one of the product's: in the uninstall log's driver lists for
    // the selector, or (with the catalogue flag) known to the driver catalogue, or in the
    // product's "DriverUnst.ini" with the selector's network level.
    static bool isProductDriver(const CStdString& driverName, int selector, bool catalogue);

private:
    int operation_ = kNone;
    CStdString monitorName_;
    CStdString libraryName_;
    CStdString environment_;
    int selector_ = -1;
};
