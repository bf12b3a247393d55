#pragma once
// The "Scan" action: removes the product's scanners (the devices whose hardware IDs the
// driver catalogue lists under "Scanners") from the system's device list. The same object
// tells whether such a device is there.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "platform/Devices.h"
#include "services/DeviceSetupApi.h"

class ScanAction : public Action {
public:
    // Field after the keyword: the operation word, "UNINSTALL".
    explicit ScanAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action&) const override { return true; }

    virtual bool deviceExists();

    bool isReady() const { return ready_; }
    bool enumerateDevices(bool detectOnly);
    bool isProductDevice(plat::DevInfo list, const plat::DeviceInfoData& device);

private:
    bool uninstallCallback(plat::DevInfo list, plat::DeviceInfoData& device);

    int operation_ = -1;
    bool ready_ = true;
    DeviceSetupApi api_;
};
