// A library for the "RunLibFunction" action: "Succeed" returns 1, "Fail" returns 0; each call
// (and "SetupDebugLog", which a build without RUNLIB_NO_DEBUG_LOG exports) is appended as a
// line "name(argument)" to "calls.txt" beside the library.

#include "platform/testlibs/LibraryCalls.h"

namespace {

int record(const char* name, const char* argument) {
    testlib::recordCall("calls.txt", std::string(name) + "(" + (argument ? argument : "(null)") + ")");
    return 0;
}

}  // namespace

extern "C" {

#ifndef RUNLIB_NO_DEBUG_LOG
__attribute__((visibility("default"))) int SetupDebugLog(const char* logFile) { return record("SetupDebugLog", logFile); }
#endif

__attribute__((visibility("default"))) int Succeed(const char* argument) {
    record("Succeed", argument);
    return 1;
}

__attribute__((visibility("default"))) int Fail(const char* argument) { return record("Fail", argument); }

}  // extern "C"
