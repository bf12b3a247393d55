/*
 * Finds, installs and removes Plug and Play devices by hardware ID through SetupAPI. The searches
 * and removals share one walk: forEachDevice lists the devices and hands them to applyOperation,
 * which acts on one device, fills the WalkResult and says by its return value whether to go on.
 * install clears unknown devices, makes a root device for the driver update to find and removes it
 * afterwards. uninstall looks up the installed inf, removes the matching devices and then deletes
 * that inf. Walks do nothing unless the constructor could load SetupAPI.
 */
#include "services/Device.h"

#include "foundation/DebugLog.h"
#include "foundation/FileFinder.h"
#include "foundation/FileOp.h"
#include "foundation/InfFile.h"
#include "foundation/IniFile.h"
#include "foundation/OSInfo.h"
#include "foundation/RebootReplace.h"
#include "foundation/StringTokenizer.h"
#include "foundation/SystemPath.h"
#include "platform/Errors.h"
#include "platform/InfStore.h"
#include "platform/Registry.h"
#include "platform/SystemLibrary.h"

namespace {

constexpr int kProgramFolderCode = 10;
constexpr int kInfFolderCode = 20;
constexpr std::uint32_t kMaxPath = 260;

// The product description, "product.ini" in the folder "Config" beside the program folder.
CStdString productDescriptionPath() {
    PathObject path = SystemPath(kProgramFolderCode, false).getParent();
    path.appendFolder("Config");
    path.setFileName("product.ini");
    return path.getFullPath();
}

}  // namespace

// forEachDevice and install test this flag before they use api_. createRootDevice does not, and
// relies on install having done so.
Device::Device() { setupApiUsable_ = api_.load(DeviceSetupApi::kDevice); }

Device::~Device() = default;

bool Device::getRegistryProperty(plat::DevInfo list, const plat::DeviceInfoData& device, std::uint32_t code,
                                 std::vector<unsigned char>& bytes) {
    return readDeviceProperty(api_.getDeviceRegistryProperty, list, device, code, bytes);
}

// The property is a list of IDs, and one equal text, ignoring case, is enough. A device whose
// property cannot be read counts as no match.
bool Device::carriesHardwareId(plat::DevInfo list, const plat::DeviceInfoData& device,
                               const CStdString& hardwareId) {
    std::vector<unsigned char> bytes;
    if (!getRegistryProperty(list, device, plat::kSpdrpHardwareId, bytes)) return false;
    for (const auto& id : propertyTexts(bytes))
        if (id.EqualsNoCase(hardwareId)) return true;
    return false;
}

bool Device::hasText(plat::DevInfo list, const plat::DeviceInfoData& device, std::uint32_t code,
                     const CStdString& text) {
    std::vector<unsigned char> bytes;
    if (!getRegistryProperty(list, device, code, bytes)) return false;
    // The text ends at the first NUL or at the end of the bytes, so a value stored without a
    // terminator is not read past its end.
    std::size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0) ++length;
    return CStdString(reinterpret_cast<const char*>(bytes.data()), length).EqualsNoCase(text);
}

bool Device::removeFromSystem(plat::DevInfo list, plat::DeviceInfoData& device) {
    return api_.callClassInstaller(plat::kDifRemove, list, &device);
}

// Reads the value from the device's own hardware key, not from its driver key. On failure port
// keeps what it held, which is why applyOperation clears the text beforehand.
bool Device::readPortName(plat::DevInfo list, const plat::DeviceInfoData& device, CStdString& port) {
    plat::RegKey key;
    if (!api_.openDevRegKey(list, device, plat::kDicsFlagGlobal, 0, plat::kDiregDev, plat::kRegRead, key)) return false;
    // Zero filled, and at most 259 of its 260 bytes are offered to the query, so the last byte
    // stays a terminator.
    char buffer[kMaxPath] = {};
    std::uint32_t size = kMaxPath - 1;  // room for a terminator the value may lack
    std::uint32_t type = 0;
    if (!plat::regQueryValue(key, "PortName", &type, buffer, &size)) return false;
    port = buffer;
    return true;
}

// With an inf path whose class can be read, the walk covers that setup class only; otherwise it
// covers all classes. If SetupAPI is unusable or no list can be made, result stays as the caller
// passed it, which callers read as nothing found.
void Device::forEachDevice(WalkResult& result, int operation, const CStdString& hardwareId, unsigned walkFlags,
                           const char* infPath) {
    if (!setupApiUsable_) return;
    plat::Guid classGuid;
    bool hasClass = false;
    if (infPath) {
        std::uint32_t size = 0;
        // Asked without a buffer, the call is expected to fail and report the size the class name
        // needs. Only the "insufficient buffer" error makes that size usable for the second call.
        api_.getInfClass(infPath, classGuid, nullptr, 0, &size);
        if (plat::lastError() == plat::kErrorInsufficientBuffer && size > 0) {
            std::vector<char> name(size);
            hasClass = api_.getInfClass(infPath, classGuid, name.data(), size, &size);
        }
    }
    // Without the present flag the list also holds devices that are known to the system but not
    // attached now.
    std::uint32_t flags = (walkFlags & kPresentOnly) ? std::uint32_t{plat::kDigcfPresent} : 0u;
    // SetupAPI wants either a class or this flag to build the list.
    if (!hasClass) flags |= plat::kDigcfAllClasses;
    plat::DevInfo list = api_.getClassDevs(hasClass ? &classGuid : nullptr, nullptr, nullptr, flags);
    if (!list) return;
    CStdString joined;
    plat::DeviceInfoData device;
    for (std::uint32_t index = 0; api_.enumDeviceInfo(list, index, device); ++index) {
        // Root-enumerated devices are left out unless asked for, so an operation aimed at them
        // needs kRootToo.
        if (!(walkFlags & kRootToo) && hasText(list, device, plat::kSpdrpEnumeratorName, "ROOT")) continue;
        if (operation == kKeyValues) {
            // Here false means the device matched, and the walk goes on regardless to collect the
            // others. Ports COM3 and COM5 give "COM3|COM5"; a match without a port name adds
            // neither text nor separator.
            if (!applyOperation(result, kKeyValue, hardwareId, list, device)) {
                if (!result.text.empty()) joined += (joined.empty() ? "" : "|") + result.text;
            }
            continue;
        }
        if (!applyOperation(result, operation, hardwareId, list, device)) break;
    }
    // Reached after a break as well, so the list is released however the walk ended.
    api_.destroyDeviceInfoList(list);
    // result.text holds only what the last device left, so the joined text replaces it.
    if (operation == kKeyValues) result.text = joined;
}

// Returns true to go on with the next device and false to end the walk. An unknown operation does
// nothing and goes on.
bool Device::applyOperation(WalkResult& result, int operation, const CStdString& hardwareId, plat::DevInfo list,
                            plat::DeviceInfoData& device) {
    switch (operation) {
    case kRemoveUnknown:
        if (hasText(list, device, plat::kSpdrpClass, "UNKNOWN") && carriesHardwareId(list, device, hardwareId))
            removeFromSystem(list, device);
        return true;
    // Ends at the first root device that is removed; after a failed removal the walk tries the
    // next match.
    case kRemoveRoot:
        if (hasText(list, device, plat::kSpdrpEnumeratorName, "ROOT") && carriesHardwareId(list, device, hardwareId)) {
            if (removeFromSystem(list, device)) return false;
            getDebugLog() << "Failed to remove root device" << std::endl;
        }
        return true;
    // Goes on after a match, so several devices with the same ID are removed in one walk.
    case kRemove:
        if (carriesHardwareId(list, device, hardwareId)) {
            if (removeFromSystem(list, device))
                getDebugLog() << "Device was removed successfully: " << hardwareId << std::endl;
            else
                getDebugLog() << "Failed to remove device " << hardwareId << std::endl;
        }
        return true;
    case kMatch:
    // For this operation hardwareId carries the device description to compare with, not an ID.
    case kMatchDescription: {
        const bool matches = operation == kMatch ? carriesHardwareId(list, device, hardwareId)
                                                 : hasText(list, device, plat::kSpdrpDeviceDesc, hardwareId);
        if (!matches) return true;
        void* configManager = plat::loadSystemLibrary("cfgmgr32.dll");
        auto getStatus = reinterpret_cast<plat::CmGetDevNodeStatusProc>(
            plat::getSystemProcAddress(configManager, "CM_Get_DevNode_Status"));
        std::uint32_t status = 0, problem = 0;
        // A match counts only if the configuration manager knows its node. The status and problem
        // values are not looked at, so a device with a problem still counts as found. If the
        // function cannot be loaded, nothing is found.
        if (getStatus && getStatus(&status, &problem, device.devInst, 0) == plat::kCrSuccess) {
            result.found = true;
            return false;
        }
        return true;
    }
    case kFirstOnly:
        return false;
    case kKeyValue:
        result.text.clear();
        if (!carriesHardwareId(list, device, hardwareId)) return true;
        // The first match ends the search even when it has no port name; the text is then empty.
        readPortName(list, device, result.text);
        return false;
    default:
        return true;
    }
}

void Device::removeUnknownDevices(bool rootToo, const CStdString& hardwareId) {
    WalkResult result;
    forEachDevice(result, kRemoveUnknown, hardwareId, rootToo ? kPresentOnly | kRootToo : kPresentOnly, nullptr);
}

void Device::removeRootDevices(const CStdString& hardwareId) {
    WalkResult result;
    // kRootToo is required here, since the walk would otherwise skip the very devices this
    // operation is for.
    forEachDevice(result, kRemoveRoot, hardwareId, kPresentOnly | kRootToo, nullptr);
}

// An empty hardwareId stands for the object's own hardwareId_.
bool Device::isPresent(bool rootToo, const CStdString& hardwareId) {
    WalkResult result;
    forEachDevice(result, kMatch, hardwareId.empty() ? hardwareId_ : hardwareId,
                  rootToo ? kPresentOnly | kRootToo : kPresentOnly, nullptr);
    return result.found;
}

CStdString Device::getPortName(const CStdString& hardwareId) {
    WalkResult result;
    // Without kPresentOnly, so the port of a device that is not attached now can be found too.
    forEachDevice(result, kKeyValue, hardwareId, kRootToo, nullptr);
    return result.text;
}

CStdString Device::getPortNames(const CStdString& hardwareId) {
    WalkResult result;
    forEachDevice(result, kKeyValues, hardwareId, kRootToo, nullptr);
    return result.text;
}

// Looks up the device by its number in the product description. Number 2 reads the key "Device2"
// of "Devices", and the second of its comma-separated fields is the hardware ID. Without that
// field the answer is false; root-enumerated devices are not considered.
bool Device::isConnected(unsigned number) {
    IniFile description(0);
    description.Read(productDescriptionPath());
    CStdString key;
    key.Format("Device%u", number);
    const CStdString value = description.GetValue("Devices", key);
    std::vector<CStdString> fields;
    StringTokenizer(value, ',', 0).getAllTokens(fields);
    if (fields.size() < 2 || fields[1].empty()) return false;
    WalkResult result;
    forEachDevice(result, kMatch, fields[1], kPresentOnly, nullptr);
    return result.found;
}

// The order matters: the driver update works on devices that exist in the system, so
// createRootDevice has to come before it, and the root device is removed only after it. Having no
// inf is a success, as the unknown devices have been cleared by then.
bool Device::install() {
    if (!setupApiUsable_) {
        getDebugLog() << "Device::install: SetupAPI library was not loaded. Stop." << std::endl;
        return false;
    }
    removeUnknownDevices(true, hardwareId_);
    if (infPath_.empty()) {
        getDebugLog() << "Device::install: No inf for this device. Stop." << std::endl;
        return true;
    }
    if (!createRootDevice()) return false;
    bool rebootNeeded = false;
    const bool result = updateDriver(rebootNeeded, nullptr);
    // Runs whatever the update returned, so a failed or cancelled update does not leave the root
    // device behind.
    removeRootDevices(hardwareId_);
    if (rebootNeeded) setRebootRequired(true);
    return result;
}

// Makes sure a device with hardwareId_ exists, and creates one only if none is present. The new
// device is first an element of a list in memory; the system knows it only once it is registered,
// after its hardware ID has been set.
bool Device::createRootDevice() {
    if (isPresent(true, "")) return true;
    plat::Guid classGuid;
    std::uint32_t size = 0;
    api_.getInfClass(infPath_.c_str(), classGuid, nullptr, 0, &size);
    if (plat::lastError() != plat::kErrorInsufficientBuffer || size == 0) return false;
    std::vector<char> className(size);
    if (!api_.getInfClass(infPath_.c_str(), classGuid, className.data(), size, &size)) return false;
    plat::DevInfo list = api_.createDeviceInfoList(&classGuid, nullptr);
    if (!list) return false;
    plat::DeviceInfoData device;
    // The class name serves as the device's name, and the flag has SetupAPI generate a unique
    // instance ID from it.
    if (!api_.createDeviceInfo(list, className.data(), classGuid, nullptr, nullptr, plat::kDicdGenerateId, &device)) {
        api_.destroyDeviceInfoList(list);
        return false;
    }
    const std::uint32_t manual = plat::kConfigFlagManualInstall;
    // The property is a four-byte number stored lowest byte first, so this layout holds the flag
    // as long as it fits in one byte.
    const unsigned char flags[4] = {static_cast<unsigned char>(manual), 0, 0, 0};
    api_.setDeviceRegistryProperty(list, device, plat::kSpdrpConfigFlags, flags, sizeof flags);
    // A list of one text: the text, its terminator and the list's.
    std::vector<unsigned char> ids(hardwareId_.begin(), hardwareId_.end());
    ids.push_back(0);
    ids.push_back(0);
    bool result = false;
    // The size counts the two zero bytes added above: an ID of 8 characters is passed as 10 bytes.
    if (api_.setDeviceRegistryProperty(list, device, plat::kSpdrpHardwareId, ids.data(),
                                   static_cast<std::uint32_t>(hardwareId_.size() + 2))) {
        result = api_.callClassInstaller(plat::kDifRegisterDevice, list, &device);
        if (!result) getDebugLog() << "Failed to create root device for " << hardwareId_ << std::endl;
    }
    api_.destroyDeviceInfoList(list);
    return result;
}

// False means that the update function is missing or the user cancelled. Other errors are logged
// and returned as true, so that the installation goes on.
bool Device::updateDriver(bool& rebootNeeded, void* parentWindow) {
    void* newdev = plat::loadSystemLibrary("newdev.dll");
    auto update = reinterpret_cast<plat::UpdateDriverForPlugAndPlayDevicesProc>(
        plat::getSystemProcAddress(newdev, "UpdateDriverForPlugAndPlayDevicesA"));
    if (!update) return false;
    // A separate update inf takes precedence over the device's own inf.
    const CStdString& inf = updateInfPath_.empty() ? infPath_ : updateInfPath_;
    if (update(parentWindow, hardwareId_.c_str(), inf.c_str(), 0, &rebootNeeded)) return true;
    // Fetched before any logging, which could overwrite the last error.
    const std::uint32_t code = plat::lastError();
    if (code == plat::kErrorUnknownPort) {
        getDebugLog() << "UpdatePnP returned code " << code << ". Ingnore it." << std::endl;
        return true;
    }
    if (code == plat::kErrorCancelled) {
        getDebugLog() << "User has cancelled the UpdatePnP and uninstaller will be launched. " << std::endl;
        return false;
    }
    getDebugLog() << "UpdatePnP failed with error " << code << ". Installation will continue." << std::endl;
    return true;
}

// Windows keeps added driver infs under names of the form oem<number>.inf, so the original name is
// no help and the contents are searched. The first inf with an install section for hardwareId_
// wins; the result is empty if there is none.
CStdString Device::findOemInf() {
    if (hardwareId_.empty()) return CStdString();
    PathObject pattern = SystemPath(kInfFolderCode, false);
    pattern.setFileName("oem*.inf");
    for (FileFinder finder(pattern); finder.hasEntry; finder.next()) {
        if (finder.isDots() || (finder.findData.attributes & plat::kAttrDirectory)) continue;
        const CStdString path = finder.getPath().getFullPath();
        InfFile inf(path);
        if (!inf.FindInstallSection(hardwareId_).empty()) return path;
    }
    return CStdString();
}

bool Device::uninstall() {
    CStdString oemInf = findOemInf();
    WalkResult result;
    // Without kPresentOnly, so devices that are not attached now are removed as well.
    forEachDevice(result, kRemove, hardwareId_, kRootToo, nullptr);
    if (oemInf.empty()) return false;
    if (OSInfo().IsVista()) {
        // SetupUninstallOEMInf takes the bare file name, without a folder.
        const CStdString fileName = PathObject(oemInf).getFileName();
        void* setupApi = plat::loadSystemLibrary("setupapi.dll");
        if (!setupApi) {
            getDebugLog() << "SetupUninstallOEMInf:Failed to open setupapi.dll" << std::endl;
            return false;
        }
        auto uninstallInf = reinterpret_cast<plat::SetupUninstallOEMInfProc>(
            plat::getSystemProcAddress(setupApi, "SetupUninstallOEMInfA"));
        if (!uninstallInf) {
            getDebugLog() << "Failed to load SetupUninstallOEMInf" << std::endl;
            return false;
        }
        // The force flag removes the inf even if a device still uses it.
        if (uninstallInf(fileName.c_str(), plat::kSuoiForceDelete, nullptr))
            getDebugLog() << "OEM inf was removed: " << fileName << std::endl;
        else
            getDebugLog() << "Failed to remove OEM inf: " << fileName << std::endl;
        return false;
    }
    // Upper case lets the replacement below find the extension however it was written: oem5.inf
    // becomes OEM5.INF, then OEM5.PNF, the precompiled form Windows keeps beside the inf. File
    // names ignore case here, so both removals still reach their files.
    oemInf.MakeUpper();
    FileOp::Remove(PathObject(oemInf), 0);
    oemInf.Replace(".INF", ".PNF");
    FileOp::Remove(PathObject(oemInf), 0);
    return false;
}
