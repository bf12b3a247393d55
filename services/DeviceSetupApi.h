#pragma once
// The device-setup library's functions, looked up by name at run time so that the program
// starts on a system without them. The device object and the scan action each look up the
// ones they call, from one table, and log each missing one in their own words.

#include <cstdint>
#include <vector>

#include "foundation/CStdStr.h"
#include "platform/Devices.h"

struct DeviceSetupApi {
    // Who looks the functions up: each takes its own rows of the table and logs as itself.
    enum User { kDevice, kScanAction };

    // Loads the library and looks up the user's functions; a missing library or function
    // writes its line ("<user>::ctor: ..."), and every function is tried. False when
    // anything is missing.
    bool load(User user);

    plat::SetupDiEnumDeviceInfoProc enumDeviceInfo = nullptr;
    plat::SetupDiGetINFClassProc getInfClass = nullptr;
    plat::SetupDiGetClassDevsProc getClassDevs = nullptr;
    plat::SetupDiDestroyDeviceInfoListProc destroyDeviceInfoList = nullptr;
    plat::SetupDiCallClassInstallerProc callClassInstaller = nullptr;
    plat::SetupDiGetDeviceRegistryPropertyProc getDeviceRegistryProperty = nullptr;
    plat::SetupDiCreateDeviceInfoProc createDeviceInfo = nullptr;
    plat::SetupDiCreateDeviceInfoListProc createDeviceInfoList = nullptr;
    plat::SetupDiSetDeviceRegistryPropertyProc setDeviceRegistryProperty = nullptr;
    plat::SetupOpenInfFileProc openInfFile = nullptr;
    plat::SetupCloseInfFileProc closeInfFile = nullptr;
    plat::SetupDiOpenDevRegKeyProc openDevRegKey = nullptr;
};

// A device's property bytes, asked first for the size and read again while Windows reports
// a larger one; false when they cannot be read.
bool readDeviceProperty(plat::SetupDiGetDeviceRegistryPropertyProc get, plat::DevInfo list,
                        const plat::DeviceInfoData& device, std::uint32_t code, std::vector<unsigned char>& bytes);
// The texts of a list-of-texts property (each ended by a NUL, the list by an empty one); a
// list cut short ends where the bytes end.
std::vector<CStdString> propertyTexts(const std::vector<unsigned char>& bytes);
