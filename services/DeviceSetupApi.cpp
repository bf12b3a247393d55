/*
 * Fills a DeviceSetupApi with function pointers from SetupApi.dll and turns raw device property
 * bytes into texts. One table drives the look-up: load walks its rows, takes those that carry a
 * name for the given user, and stores each address through the row's own setter. The two free
 * functions work in sequence, readDeviceProperty fetching the bytes and propertyTexts splitting
 * them.
 */
#include "services/DeviceSetupApi.h"

#include <type_traits>

#include "foundation/DebugLog.h"
#include "platform/Errors.h"
#include "platform/SystemLibrary.h"

namespace {

// The slot is a template argument, so each one gets its own function of the same signature, and
// the table can hold them all as plain function pointers. The type of api.*Member is a reference,
// which has to be stripped before the cast.
template <auto Member>
void store(DeviceSetupApi& api, void* proc) {
    api.*Member = reinterpret_cast<std::remove_reference_t<decltype(api.*Member)>>(proc);
}

// A function of the library: its export, the name each user's line gives it (null: that user
// does not look it up; the names are those the lines have always carried) and its slot. The
// scan action looks up the INF class function with the others, though it never calls it.
struct Row {
    const char* exportName;
    // Indexed by DeviceSetupApi::User, so the order must match that enum; kUserNames follows the
    // same order.
    const char* names[2];
    void (*set)(DeviceSetupApi&, void*);
};

const Row kRows[] = {
    {"SetupDiEnumDeviceInfo", {"SetupDiEnumDeviceInfo", "SetupDiEnumDeviceInfoA"},
     store<&DeviceSetupApi::enumDeviceInfo>},
    {"SetupDiGetINFClassA", {"SetupDiGetINFClassA", "SetupDiGetINFClassA"}, store<&DeviceSetupApi::getInfClass>},
    {"SetupDiGetClassDevsA", {"SetupDiGetClassDevsA", "SetupDiGetClassDevsA"}, store<&DeviceSetupApi::getClassDevs>},
    {"SetupDiDestroyDeviceInfoList", {"SetupDiDestroyDeviceInfoListA", "SetupDiDestroyDeviceInfoListA"},
     store<&DeviceSetupApi::destroyDeviceInfoList>},
    {"SetupDiCallClassInstaller", {"SetupDiCallClassInstallerA", "SetupDiCallClassInstallerA"},
     store<&DeviceSetupApi::callClassInstaller>},
    {"SetupDiGetDeviceRegistryPropertyA",
     {"SetupDiGetDeviceRegistryPropertyA", "SetupDiGetDeviceRegistryPropertyA"},
     store<&DeviceSetupApi::getDeviceRegistryProperty>},
    {"SetupDiCreateDeviceInfoA", {"SetupDiCreateDeviceInfoW", nullptr}, store<&DeviceSetupApi::createDeviceInfo>},
    {"SetupDiCreateDeviceInfoList", {"SetupDiCreateDeviceInfoList", nullptr},
     store<&DeviceSetupApi::createDeviceInfoList>},
    {"SetupDiSetDeviceRegistryPropertyA", {"SetupDiSetDeviceRegistryProperty", nullptr},
     store<&DeviceSetupApi::setDeviceRegistryProperty>},
    {"SetupOpenInfFileA", {"SetupOpenInfFile", nullptr}, store<&DeviceSetupApi::openInfFile>},
    {"SetupCloseInfFile", {"SetupCloseInfFile", nullptr}, store<&DeviceSetupApi::closeInfFile>},
    {"SetupDiOpenDevRegKey", {"SetupDiOpenDevRegKey", nullptr}, store<&DeviceSetupApi::openDevRegKey>},
};

const char* const kUserNames[] = {"Device", "ScanAction"};

}  // namespace

bool DeviceSetupApi::load(User user) {
    const char* const origin = kUserNames[user];
    // The library is one of the machine's own modules: nothing to free.
    void* library = plat::loadSystemLibrary("SetupApi.dll");
    if (!library) {
        getDebugLog() << origin << "::ctor: Could not load SetupApi.dll!" << std::endl;
        return false;
    }
    bool complete = true;
    for (const Row& row : kRows) {
        const char* name = row.names[user];
        // A row skipped here leaves its slot as it was and does not make the result false.
        if (!name) continue;
        void* proc = plat::getSystemProcAddress(library, row.exportName);
        if (!proc) {
            getDebugLog() << origin << "::ctor: no " << name << " function!" << std::endl;
            complete = false;
        }
        // Stored even when null, so that a slot looked up in vain reads as null and the loop still
        // reaches the remaining rows.
        row.set(*this, proc);
    }
    return complete;
}

bool readDeviceProperty(plat::SetupDiGetDeviceRegistryPropertyProc get, plat::DevInfo list,
                        const plat::DeviceInfoData& device, std::uint32_t code, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::uint32_t size = 0;
    // Success without a buffer means the property holds no data: true with empty bytes.
    if (get(list, device, code, nullptr, nullptr, 0, &size)) return true;
    // The error code must be read directly after the failed call. Requiring a larger size each
    // time makes the loop end: 40 bytes asked, then 52 reported, gives a second round with 52, but
    // 40 reported again gives up.
    while (plat::lastError() == plat::kErrorInsufficientBuffer && size > bytes.size()) {
        bytes.assign(size, 0);
        if (get(list, device, code, nullptr, bytes.data(), size, &size)) return true;
    }
    bytes.clear();
    return false;
}

std::vector<CStdString> propertyTexts(const std::vector<unsigned char>& bytes) {
    std::vector<CStdString> texts;
    std::size_t at = 0;
    // The bytes "A", NUL, "BC", NUL, NUL give "A" and "BC": the position goes 0, 2, 5, where the
    // empty text stops the loop. Without a last NUL, the position passes the end and stops it too.
    while (at < bytes.size() && bytes[at] != 0) {
        std::size_t end = at;
        while (end < bytes.size() && bytes[end] != 0) ++end;
        texts.emplace_back(std::string(reinterpret_cast<const char*>(bytes.data() + at), end - at));
        at = end + 1;
    }
    return texts;
}
