// The printer's bidirectional-communication library as the "BidiUnst" action calls it:
// BceRegisterApp(-1) gives a handle, BceUninstallRVT(handle, 0, 0) gives the uninstall code
// (the number in the file "bce-code" beside the library, 0 without it), BceUnregisterApp
// takes the handle back. Each call is appended to "bce-calls.txt" beside the library. A build
// with BCE_NO_UNINSTALL lacks BceUninstallRVT.

#include <cstdlib>

#include "platform/testlibs/LibraryCalls.h"

namespace {

int registration = 0;

std::string handleText(void* handle) { return handle == &registration ? "handle" : "unknown handle"; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* BceRegisterApp(int application) {
    testlib::recordCall("bce-calls.txt", "BceRegisterApp(" + std::to_string(application) + ")");
    return &registration;
}

#ifndef BCE_NO_UNINSTALL
__attribute__((visibility("default"))) int BceUninstallRVT(void* handle, int first, int second) {
    testlib::recordCall("bce-calls.txt", "BceUninstallRVT(" + handleText(handle) + ", " + std::to_string(first) +
                                             ", " + std::to_string(second) + ")");
    return std::atoi(testlib::settingBeside("bce-code", "0").c_str());
}
#endif

__attribute__((visibility("default"))) void BceUnregisterApp(void* handle) {
    testlib::recordCall("bce-calls.txt", "BceUnregisterApp(" + handleText(handle) + ")");
}

}  // extern "C"
