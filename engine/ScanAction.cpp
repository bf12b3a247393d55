#include "engine/ScanAction.h"

#include "foundation/DebugLog.h"
#include "foundation/OSInfo.h"
#include "foundation/RebootReplace.h"
#include "platform/SystemLibrary.h"
#include "services/Device.h"
#include "services/DriversIni.h"

ScanAction::ScanAction(std::vector<CStdStr<char>> parameters) {
    parameters.resize(1);
    operation_ = parameters[0].EqualsNoCase("UNINSTALL") ? 0 : -1;
    library_ = plat::loadSystemLibrary("SetupApi.dll");
    if (!library_) {
        getDebugLog() << "ScanAction::ctor: Could not load SetupApi.dll!" << std::endl;
        ready_ = false;
        return;
    }
    findExport(library_, "SetupDiEnumDeviceInfo", enumDeviceInfo_, "ScanAction::ctor: no SetupDiEnumDeviceInfoA function!",
            ready_);
    // Looked up with the others, though nothing here asks for an INF's class.
    findExport(library_, "SetupDiGetINFClassA", getInfClass_, "ScanAction::ctor: no SetupDiGetINFClassA function!", ready_);
    findExport(library_, "SetupDiGetClassDevsA", getClassDevs_, "ScanAction::ctor: no SetupDiGetClassDevsA function!",
            ready_);
    findExport(library_, "SetupDiDestroyDeviceInfoList", destroyDeviceInfoList_,
            "ScanAction::ctor: no SetupDiDestroyDeviceInfoListA function!", ready_);
    findExport(library_, "SetupDiCallClassInstaller", callClassInstaller_,
            "ScanAction::ctor: no SetupDiCallClassInstallerA function!", ready_);
    findExport(library_, "SetupDiGetDeviceRegistryPropertyA", getDeviceRegistryProperty_,
            "ScanAction::ctor: no SetupDiGetDeviceRegistryPropertyA function!", ready_);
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
    plat::DevInfo list = getClassDevs_(nullptr, nullptr, nullptr, plat::kDigcfAllClasses);
    if (!list) {
        getDebugLog() << "ScanAction::enumerateDevices: SetupDiGetClassDevs failed." << std::endl;
        return false;
    }
    bool matched = false;
    plat::DeviceInfoData device;
    for (std::uint32_t index = 0; enumDeviceInfo_(list, index, device); ++index) {
        const bool match = detectOnly ? isProductDevice(list, device) : uninstallCallback(list, device);
        matched = matched || match;
    }
    destroyDeviceInfoList_(list);
    if (OSInfo().Is9x() && matched && !detectOnly) {
        getDebugLog() << "! Reboot Required: 9X scan install needs reboot. Inside ScanAction::enumerateDevices."
                      << std::endl;
        setRebootRequired(true);
    }
    return matched;
}

bool ScanAction::uninstallCallback(plat::DevInfo list, plat::DeviceInfoData& device) {
    if (!isProductDevice(list, device)) return false;
    if (callClassInstaller_(plat::kDifRemove, list, &device))
        getDebugLog() << "ScanAction::uninstallCallback: Successfully removed device." << std::endl;
    else
        getDebugLog() << "ScanAction::uninstallCallback: Failed to remove device." << std::endl;
    return true;
}

bool ScanAction::isProductDevice(plat::DevInfo list, const plat::DeviceInfoData& device) {
    std::vector<unsigned char> bytes;
    if (!readDeviceProperty(getDeviceRegistryProperty_, list, device, plat::kSpdrpHardwareId, bytes)) return false;
    for (const auto& id : propertyTexts(bytes))
        if (DriversIni::isScanner(id)) return true;
    return false;
}
