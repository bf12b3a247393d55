#pragma once
// One Plug and Play device of the product, named by its hardware ID, with the INF that
// installs its driver: finds the devices Windows knows with that ID, installs a root device
// from the INF and has Windows update the driver of every matching device, removes matching
// devices together with the store's copy of their INF, reads their printer port names, and
// tells whether one is connected. The device-setup functions are looked up at run time, so
// the program starts on a system without them and reports each one that is missing.

#include <cstdint>
#include <vector>

#include "foundation/CStdStr.h"
#include "platform/Devices.h"
#include "services/DeviceSetupApi.h"

class Device {
public:
    // What a walk over the devices applies to each one.
    enum Operation {
        kRemoveUnknown = 1,
        kRemoveRoot = 2,
        kRemove = 3,
        kMatch = 4,
        kMatchDescription = 5,
        kFirstOnly = 6,
        kKeyValue = 7,
        kKeyValues = 8,
    };
    // Walk flags.
    static constexpr unsigned kPresentOnly = 1;
    static constexpr unsigned kRootToo = 2;

    // What a walk found: the match flag, the port name(s) of operations 7 and 8.
    struct WalkResult {
        bool found = false;
        CStdString text;
    };

    Device();
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    virtual bool install();
    // Always false, as callers of the removal expect nothing from it.
    virtual bool uninstall();

    // Whether device number n of the product description's [Devices] is present and not a
    // root device.
    bool isConnected(unsigned number);

    void setInfPath(const CStdString& path) { infPath_ = path; }
    void setHardwareId(const CStdString& id) { hardwareId_ = id; }
    void setUpdateInfPath(const CStdString& path) { updateInfPath_ = path; }
    bool isSetupApiUsable() const { return setupApiUsable_; }

    void forEachDevice(WalkResult& result, int operation, const CStdString& hardwareId, unsigned walkFlags,
                       const char* infPath);
    void removeUnknownDevices(bool rootToo, const CStdString& hardwareId);
    void removeRootDevices(const CStdString& hardwareId);
    // The own hardware ID when the text is empty.
    bool isPresent(bool rootToo, const CStdString& hardwareId);
    bool createRootDevice();
    bool updateDriver(bool& rebootNeeded, void* parentWindow);
    CStdString findOemInf();
    // The port name of the first device with the ID, and those of all of them joined by "|".
    CStdString getPortName(const CStdString& hardwareId);
    CStdString getPortNames(const CStdString& hardwareId);

    // readDeviceProperty with the device's own library.
    bool getRegistryProperty(plat::DevInfo list, const plat::DeviceInfoData& device, std::uint32_t code,
                             std::vector<unsigned char>& bytes);

private:
    bool applyOperation(WalkResult& result, int operation, const CStdString& hardwareId, plat::DevInfo list,
                        plat::DeviceInfoData& device);
    bool carriesHardwareId(plat::DevInfo list, const plat::DeviceInfoData& device, const CStdString& hardwareId);
    bool hasText(plat::DevInfo list, const plat::DeviceInfoData& device, std::uint32_t code, const CStdString& text);
    bool removeFromSystem(plat::DevInfo list, plat::DeviceInfoData& device);
    bool readPortName(plat::DevInfo list, const plat::DeviceInfoData& device, CStdString& port);

    CStdString infPath_;
    bool setupApiUsable_ = true;
    CStdString hardwareId_;
    CStdString updateInfPath_;

    DeviceSetupApi api_;
};
