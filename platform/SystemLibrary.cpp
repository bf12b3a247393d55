/*
 * Plays the part of LoadLibrary and GetProcAddress over a fixed table of functions linked into the
 * program. loadSystemLibrary returns the address of a table entry as the module handle, and
 * getSystemProcAddress turns that handle back into the entry and searches its exports. The
 * machine's settings are asked at each lookup, so a change shows at the next one, but function
 * pointers already handed out keep working. Handles need no release.
 */
#include "platform/SystemLibrary.h"

#include <cstring>

#include "platform/Decompress.h"
#include "platform/Devices.h"
#include "platform/InfStore.h"
#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/RunningPrograms.h"
#include "platform/Safer.h"
#include "platform/PortMonitor.h"
#include "platform/PrinterDriverUpgrade.h"

namespace plat {

namespace {

// The function's type is lost in the void pointer. A caller must cast it back to exactly the type
// it was declared with, since nothing checks this.
struct Export {
    const char* name;
    void* function;
    bool from2000 = false;  // missing on the 9x family and on NT 4
};

// The address of a Module serves as its handle, so entries must not move once the table is built.
struct Module {
    const char* name;
    std::vector<Export> exports;
};

const std::vector<Module>& modules() {
    // Built once, at the first call, and never changed afterwards, which keeps the handles valid.
    // Names must be spelled just as programs ask for them, including a final "A" or "W".
    static const std::vector<Module> table = {
        {"setupapi.dll",
         {
             {"SetupGetFileCompressionInfoExA", reinterpret_cast<void*>(&setupGetFileCompressionInfoEx)},
             {"SetupGetFileCompressionInfoA", reinterpret_cast<void*>(&setupGetFileCompressionInfo)},
             {"SetupDecompressOrCopyFileA", reinterpret_cast<void*>(&setupDecompressOrCopyFile)},
             // Devices and the INF store (Devices.h, InfStore.h).
             {"SetupDiEnumDeviceInfo", reinterpret_cast<void*>(&setupDiEnumDeviceInfo)},
             {"SetupDiGetINFClassA", reinterpret_cast<void*>(&setupDiGetINFClass)},
             {"SetupDiGetClassDevsA", reinterpret_cast<void*>(&setupDiGetClassDevs)},
             {"SetupDiDestroyDeviceInfoList", reinterpret_cast<void*>(&setupDiDestroyDeviceInfoList)},
             {"SetupDiCallClassInstaller", reinterpret_cast<void*>(&setupDiCallClassInstaller)},
             {"SetupDiGetDeviceRegistryPropertyA", reinterpret_cast<void*>(&setupDiGetDeviceRegistryProperty)},
             {"SetupDiCreateDeviceInfoA", reinterpret_cast<void*>(&setupDiCreateDeviceInfo)},
             {"SetupDiCreateDeviceInfoList", reinterpret_cast<void*>(&setupDiCreateDeviceInfoList)},
             {"SetupDiSetDeviceRegistryPropertyA", reinterpret_cast<void*>(&setupDiSetDeviceRegistryProperty)},
             {"SetupOpenInfFileA", reinterpret_cast<void*>(&setupOpenInfFile)},
             {"SetupCloseInfFile", reinterpret_cast<void*>(&setupCloseInfFile)},
             {"SetupDiOpenDevRegKey", reinterpret_cast<void*>(&setupDiOpenDevRegKey)},
             {"SetupCopyOEMInfA", reinterpret_cast<void*>(&setupCopyOEMInf)},
             {"SetupUninstallOEMInfA", reinterpret_cast<void*>(&setupUninstallOEMInf)},
         }},
        {"cfgmgr32.dll",
         {
             {"CM_Get_DevNode_Status", reinterpret_cast<void*>(&cmGetDevNodeStatus)},
         }},
        {"newdev.dll",
         {
             {"UpdateDriverForPlugAndPlayDevicesA", reinterpret_cast<void*>(&updateDriverForPlugAndPlayDevices)},
         }},
        {"kernel32.dll",
         {
             {"CreateToolhelp32Snapshot", reinterpret_cast<void*>(&createToolhelp32Snapshot)},
             {"Process32First", reinterpret_cast<void*>(&process32First)},
             {"Process32Next", reinterpret_cast<void*>(&process32Next)},
         }},
        {"advapi32.dll",
         {
             {"SaferCreateLevel", reinterpret_cast<void*>(&saferCreateLevel)},
             {"SaferComputeTokenFromLevel", reinterpret_cast<void*>(&saferComputeTokenFromLevel)},
             {"SaferCloseLevel", reinterpret_cast<void*>(&saferCloseLevel)},
         }},
        {"user32.dll",
         {
             {"GetWindowInfo", reinterpret_cast<void*>(&getWindowInfo)},
         }},
        {"winspool.drv",
         {
             {"XcvDataW", reinterpret_cast<void*>(&xcvData), true},
             {"AddPrinterDriverExA", reinterpret_cast<void*>(&addPrinterDriverEx), true},
         }},
    };
    return table;
}

// Tells whether the current machine lacks the export. Without a machine nothing is missing. With
// os set to "98se", for example, XcvDataW is gone, while unmarked exports go only when
// missing_exports names them.
bool exportRemoved(const Export& e) {
    const std::string name = e.name;
    Machine* m = Machine::current();
    if (!m) return false;
    if (e.from2000) {
        const std::string os = m->setting("os");
        // The comparison is exact, so an os value not listed here counts as Windows 2000 or later.
        if (os == "95" || os == "98" || os == "98se" || os == "me" || os == "nt4") return true;
    }
    return m->settingLists("missing_exports", name);
}

}  // namespace

void* loadSystemLibrary(const std::string& name) {
    const std::size_t slash = name.find_last_of("\\/");
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    // Done after the folder part is cut off, so a dot in a folder name does not count:
    // "C:\app.1\SetupAPI" becomes "SetupAPI.dll" and finds "setupapi.dll". "winspool" without its
    // ending becomes "winspool.dll" and is not found, so callers must ask for "winspool.drv".
    if (file.find('.') == std::string::npos) file += ".dll";  // as LoadLibrary takes "kernel32"
    // Tested before the table and with the ending in place, so the name looked up in the setting
    // is "setupapi.dll", not "setupapi".
    if (Machine* m = Machine::current(); m && m->settingLists("missing_libraries", file)) {
        setLastError(kErrorModNotFound);
        return nullptr;
    }
    for (const Module& module : modules()) {
        // The const is cast away only because handles are plain void pointers;
        // getSystemProcAddress makes it const again and writes nothing through it.
        if (equalsNoCaseAscii(module.name, file)) return const_cast<Module*>(&module);
    }
    setLastError(kErrorModNotFound);
    return nullptr;
}

void* getSystemProcAddress(void* module, const std::string& name) {
    // The handle must be null or come from loadSystemLibrary; another pointer would be read as a
    // Module.
    const auto* m = static_cast<const Module*>(module);
    if (m) {
        for (const Export& e : m->exports) {
            // Export names are compared with their case, unlike library names: "xcvdataw" finds
            // nothing. A removed export ends in the same error as an unknown one.
            if (name == e.name && !exportRemoved(e)) return e.function;
        }
    }
    setLastError(kErrorProcNotFound);
    return nullptr;
}

}  // namespace plat
