/*
 * Walks the system's device list to remove the product's scanners or merely to detect one. Perform
 * and deviceExists share enumerateDevices and differ in its detectOnly flag; isProductDevice
 * decides what matches. Both need the setup interface that the constructor loads, so they check
 * ready_ first.
 */
#include "engine/ScanAction.h"

#include "foundation/DebugLog.h"
#include "foundation/OSInfo.h"
#include "foundation/RebootReplace.h"
#include "services/DriversIni.h"

ScanAction::ScanAction(std::vector<CStdString> parameters) {
    parameters.resize(1);
    // Any other word gives -1, which Perform refuses; deviceExists works regardless of the
    // operation.
    operation_ = parameters[0].EqualsNoCase("UNINSTALL") ? 0 : -1;
    ready_ = api_.load(DeviceSetupApi::kScanAction);
}

bool ScanAction::Perform() {
    if (operation_ != 0) {
        getDebugLog() << "ScanAction::Perform: Unknown action type." << std::endl;
        return false;
    }
    if (!ready_) return false;
    return enumerateDevices(false);
}

bool ScanAction::deviceExists() { return ready_ && enumerateDevices(true); }

bool ScanAction::enumerateDevices(bool detectOnly) {
    // All classes and, without the present flag, devices that are not plugged in too.
    plat::DevInfo list = api_.getClassDevs(nullptr, nullptr, nullptr, plat::kDigcfAllClasses);
    if (!list) {
        getDebugLog() << "ScanAction::enumerateDevices: SetupDiGetClassDevs failed." << std::endl;
        return false;
    }
    bool matched = false;
    plat::DeviceInfoData device;
    for (std::uint32_t index = 0; api_.enumDeviceInfo(list, index, device); ++index) {
        // The match is computed before it is merged into the result, and the loop does not stop at
        // a hit, so with several scanners attached each one gets its removal call.
        const bool match = detectOnly ? isProductDevice(list, device) : uninstallCallback(list, device);
        matched = matched || match;
    }
    api_.destroyDeviceInfoList(list);
    if (OSInfo().Is9x() && matched && !detectOnly) {
        getDebugLog() << "! Reboot Required: 9X scan install needs reboot. Inside ScanAction::enumerateDevices."
                      << std::endl;
        setRebootRequired(true);
    }
    return matched;
}

// The result means that the device matched, not that it was removed; a failed removal is only
// logged.
bool ScanAction::uninstallCallback(plat::DevInfo list, plat::DeviceInfoData& device) {
    if (!isProductDevice(list, device)) return false;
    if (api_.callClassInstaller(plat::kDifRemove, list, &device))
        getDebugLog() << "ScanAction::uninstallCallback: Successfully removed device." << std::endl;
    else
        getDebugLog() << "ScanAction::uninstallCallback: Failed to remove device." << std::endl;
    return true;
}

bool ScanAction::isProductDevice(plat::DevInfo list, const plat::DeviceInfoData& device) {
    std::vector<unsigned char> bytes;
    if (!readDeviceProperty(api_.getDeviceRegistryProperty, list, device, plat::kSpdrpHardwareId, bytes)) return false;
    // A device can report several hardware IDs, and one listed ID is enough. Unreadable IDs count
    // as no match.
    for (const auto& id : propertyTexts(bytes))
        if (DriversIni::isScanner(id)) return true;
    return false;
}
