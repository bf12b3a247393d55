/*
 * Removes the bidirectional support by calling three entries of a library loaded at run time:
 * register, uninstall, unregister. Perform first turns down a 9x machine that has a printer on a
 * USB port, then loads the library, runs the entries and frees it, and stops the service only when
 * the uninstall entry returned 0. Each failing exit sets failed_, which failureIsFatal hands to
 * the action set.
 */
#include "engine/BidiUnstAction.h"

#include "foundation/DebugLog.h"
#include "foundation/OSInfo.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/Spooler.h"
#include "services/PrinterOp.h"
#include "services/ServiceControl.h"

namespace {

using RegisterApp = void* (*)(int);
using UninstallRvt = int (*)(void*, int, int);
using UnregisterApp = void (*)(void*);

// The first local printer on a USB port, on the 9x family; empty when there is none.
CStdString usbPrinter() {
    std::vector<plat::PrinterInfo> printers;
    PrinterOp::ListPrinters(plat::kPrinterEnumLocal, printers);
    for (const auto& printer : printers) {
        // Upper case makes a port such as "usb001" count as well.
        CStdString port(printer.portName);
        port.MakeUpper();
        if (port.Left(3) == "USB") return printer.name;
    }
    return CStdString();
}

}  // namespace

BidiUnstAction::BidiUnstAction(std::vector<CStdString> parameters) {
    weight_ = 20;
    // Pads a missing path with an empty string, so that parameters[0] exists.
    parameters.resize(1);
    library_.setFullPath(parameters[0]);
}

bool BidiUnstAction::Perform() {
    if (OSInfo().Is9x()) {
        const CStdString printer = usbPrinter();
        if (!printer.empty()) {
            getDebugLog() << "BidiUnstAction::Perform: cannot uninstall Bidi becuase of USB printer: " << printer
                          << std::endl;
            failed_ = true;
            return false;
        }
    }
    // The library's own folder is where its dependencies are found.
    void* library = plat::loadLibrary(library_.getFullPath());
    if (!library) {
        // Read before anything is logged, since a later system call may replace the last error.
        const std::uint32_t code = plat::lastError();
        getDebugLog() << "BidiUnstAction::Perform: Failed to find BCE DLL." << std::endl;
        getDebugLog() << "\tDLL Path: " << library_.getFullPath() << std::endl;
        getDebugLog() << "\tLoadLibraryEx error: " << code << std::endl;
        failed_ = true;
        return false;
    }
    // Stays -1 when BceRegisterApp or BceUninstallRVT is missing, so such a library counts as
    // failed. Unregistering does not depend on the uninstall entry: once registered, the handle is
    // given back if the library can do so.
    int code = -1;
    if (auto registerApp = reinterpret_cast<RegisterApp>(plat::getProcAddress(library, "BceRegisterApp"))) {
        void* handle = registerApp(-1);
        if (auto uninstall = reinterpret_cast<UninstallRvt>(plat::getProcAddress(library, "BceUninstallRVT")))
            code = uninstall(handle, 0, 0);
        if (auto unregisterApp = reinterpret_cast<UnregisterApp>(plat::getProcAddress(library, "BceUnregisterApp")))
            unregisterApp(handle);
    }
    plat::freeLibrary(library);
    if (code != 0) {
        getDebugLog() << "BidiUnstAction::Perform: BceUninstall returned code " << code << std::endl;
        failed_ = true;
        return false;
    }
    plat::pauseMs(1000);
    ServiceControl("qenbces", "", ServiceControl::kManagerAccess).stop(false);
    plat::pauseMs(2000);
    return true;
}
