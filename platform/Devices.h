#pragma once
// The machine's Plug and Play devices: device nodes with an instance id, a setup class (name
// and GUID), hardware IDs, an enumerator ("ROOT" for devices made by software, "USB",
// "USBPRINT"...), whether the device is present, a description, configuration flags, the
// INF of its driver, and the values of its device key (such as "PortName"), which live in
// the registry under HKLM\SYSTEM\CurrentControlSet\Enum\<instance id>\Device Parameters.
//
// The calls are those of the device-setup library ("setupapi.dll"), the configuration
// manager ("cfgmgr32.dll") and the driver-update library ("newdev.dll"), which programs look
// up by name (SystemLibrary.h); their types are declared here beside them. Device property
// reads follow the two-call size protocol: a buffer too small fails with 122 and reports the
// size needed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Registry.h"

namespace plat {

// Device registry properties.
enum : std::uint32_t {
    kSpdrpDeviceDesc = 0x00,
    kSpdrpHardwareId = 0x01,
    kSpdrpClass = 0x07,
    kSpdrpClassGuid = 0x08,
    kSpdrpDriver = 0x09,
    kSpdrpConfigFlags = 0x0A,
    kSpdrpEnumeratorName = 0x16,
};

// Flags and codes of the device-setup calls.
enum : std::uint32_t {
    kDigcfPresent = 0x02,
    kDigcfAllClasses = 0x04,
    kDicdGenerateId = 0x01,
    kDifRemove = 0x05,
    kDifRegisterDevice = 0x19,
    kDicsFlagGlobal = 0x01,
    kDiregDev = 0x01,
    kConfigFlagManualInstall = 0x04,
    kCrSuccess = 0x00,
    kCrNoSuchDevnode = 0x0D,
};

// Error numbers of the device-setup calls (the user's cancel, 1223, is in Errors.h).
enum : std::uint32_t {
    kErrorInvalidClass = 0xE0000209,
    kErrorNoSuchDevinst = 0xE000020B,
    kErrorInvalidDeviceId = 0xE0000216,
    kErrorDevinstAlreadyExists = 0xE0000207,
    kErrorInfInUseByDevices = 0xE000023D,
};

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
    bool operator==(const Guid& other) const;
    bool isNull() const { return *this == Guid{}; }
};
// "{4D36E979-E325-11CE-BFC1-08002BE10318}"; false for any other form.
bool parseGuid(const std::string& text, Guid& out);
std::string guidText(const Guid& guid);
// The GUID of a well-known setup class ("Printer", "Image", "Ports", "USB", "Unknown"), or "".
std::string knownClassGuid(const std::string& className);

struct DeviceInfoSet;
using DevInfo = DeviceInfoSet*;  // null: an invalid set

struct DeviceInfoData {
    std::uint32_t devInst = 0;  // the device node
    Guid classGuid;
};

// SetupDiGetClassDevsA: the devices of a class (all classes with kDigcfAllClasses), only the
// present ones with kDigcfPresent, and only those of one enumerator when one is named.
using SetupDiGetClassDevsProc = DevInfo (*)(const Guid* classGuid, const char* enumerator, void* window,
                                            std::uint32_t flags);
DevInfo setupDiGetClassDevs(const Guid* classGuid, const char* enumerator, void* window, std::uint32_t flags);
// SetupDiEnumDeviceInfo: false with 259 past the last device.
using SetupDiEnumDeviceInfoProc = bool (*)(DevInfo set, std::uint32_t index, DeviceInfoData& out);
bool setupDiEnumDeviceInfo(DevInfo set, std::uint32_t index, DeviceInfoData& out);
using SetupDiDestroyDeviceInfoListProc = bool (*)(DevInfo set);
bool setupDiDestroyDeviceInfoList(DevInfo set);
// SetupDiGetDeviceRegistryPropertyA: the property's bytes (texts with their terminator, a
// list of texts ended by an empty one, a number as 4 bytes). 122 with the size needed when
// the buffer is too small (a null buffer with size 0 asks for the size), 13 when the device
// has no such property, 0xE000020B when the device is gone.
using SetupDiGetDeviceRegistryPropertyProc = bool (*)(DevInfo set, const DeviceInfoData& device,
                                                      std::uint32_t property, std::uint32_t* regType,
                                                      unsigned char* buffer, std::uint32_t bufferSize,
                                                      std::uint32_t* requiredSize);
bool setupDiGetDeviceRegistryProperty(DevInfo set, const DeviceInfoData& device, std::uint32_t property,
                                      std::uint32_t* regType, unsigned char* buffer, std::uint32_t bufferSize,
                                      std::uint32_t* requiredSize);
// SetupDiSetDeviceRegistryPropertyA: the hardware IDs (a list of texts) and the
// configuration flags (4 bytes); 87 for other properties or malformed bytes.
using SetupDiSetDeviceRegistryPropertyProc = bool (*)(DevInfo set, DeviceInfoData& device, std::uint32_t property,
                                                      const unsigned char* buffer, std::uint32_t size);
bool setupDiSetDeviceRegistryProperty(DevInfo set, DeviceInfoData& device, std::uint32_t property,
                                      const unsigned char* buffer, std::uint32_t size);
// SetupDiCallClassInstaller: kDifRemove removes the device (and its device key);
// kDifRegisterDevice makes a device created in the set a root-enumerated, present device.
using SetupDiCallClassInstallerProc = bool (*)(std::uint32_t function, DevInfo set, DeviceInfoData* device);
bool setupDiCallClassInstaller(std::uint32_t function, DevInfo set, DeviceInfoData* device);
// SetupDiCreateDeviceInfoList: an empty set of a class (or none).
using SetupDiCreateDeviceInfoListProc = DevInfo (*)(const Guid* classGuid, void* window);
DevInfo setupDiCreateDeviceInfoList(const Guid* classGuid, void* window);
// SetupDiCreateDeviceInfoA: a new device in the set, not yet registered; with
// kDicdGenerateId the name is a class name and the id becomes "ROOT\<NAME>\0000" (the
// first free number).
using SetupDiCreateDeviceInfoProc = bool (*)(DevInfo set, const char* name, const Guid& classGuid,
                                             const char* description, void* window, std::uint32_t flags,
                                             DeviceInfoData* out);
bool setupDiCreateDeviceInfo(DevInfo set, const char* name, const Guid& classGuid, const char* description,
                             void* window, std::uint32_t flags, DeviceInfoData* out);
// SetupDiGetINFClassA: the class of an INF from its [Version] section ("Class" and
// "ClassGUID"; a %key% value is taken from [Strings]). The name's size counts its
// terminator: 122 with the size needed when the buffer is too small, 2 when the file is
// missing, 0xE0000209 when it names no class.
using SetupDiGetINFClassProc = bool (*)(const char* infPath, Guid& classGuid, char* className,
                                        std::uint32_t classNameSize, std::uint32_t* requiredSize);
bool setupDiGetINFClass(const char* infPath, Guid& classGuid, char* className, std::uint32_t classNameSize,
                        std::uint32_t* requiredSize);
// SetupDiOpenDevRegKey: the device key (kDiregDev, global scope); 2 when it has none.
using SetupDiOpenDevRegKeyProc = bool (*)(DevInfo set, const DeviceInfoData& device, std::uint32_t scope,
                                          std::uint32_t profile, std::uint32_t keyType, std::uint32_t access,
                                          RegKey& out);
bool setupDiOpenDevRegKey(DevInfo set, const DeviceInfoData& device, std::uint32_t scope, std::uint32_t profile,
                          std::uint32_t keyType, std::uint32_t access, RegKey& out);
// SetupOpenInfFileA / SetupCloseInfFile: a handle of an INF file that exists (null with 2).
using SetupOpenInfFileProc = void* (*)(const char* path, const char* infClass, std::uint32_t style,
                                       std::uint32_t* errorLine);
void* setupOpenInfFile(const char* path, const char* infClass, std::uint32_t style, std::uint32_t* errorLine);
using SetupCloseInfFileProc = void (*)(void* inf);
void setupCloseInfFile(void* inf);

// CM_Get_DevNode_Status (cfgmgr32.dll): kCrSuccess for a present device whose status can be
// read, kCrNoSuchDevnode otherwise.
using CmGetDevNodeStatusProc = std::uint32_t (*)(std::uint32_t* status, std::uint32_t* problem,
                                                 std::uint32_t devInst, std::uint32_t flags);
std::uint32_t cmGetDevNodeStatus(std::uint32_t* status, std::uint32_t* problem, std::uint32_t devInst,
                                 std::uint32_t flags);

// UpdateDriverForPlugAndPlayDevicesA (newdev.dll): installs the INF into the INF store
// (InfStore.h) and makes it the driver of every present device that carries the hardware
// ID. Fails with 2 for a missing INF and 0xE000020B when no present device carries the ID.
// Fixtures: the machine setting "update_driver_error" makes it fail with that number (1796,
// 1223 for a user who cancelled...), "update_driver_reboot"=1 makes it ask for a restart.
using UpdateDriverForPlugAndPlayDevicesProc = bool (*)(void* window, const char* hardwareId, const char* infPath,
                                                       std::uint32_t flags, bool* rebootRequired);
bool updateDriverForPlugAndPlayDevices(void* window, const char* hardwareId, const char* infPath,
                                       std::uint32_t flags, bool* rebootRequired);

}  // namespace plat
