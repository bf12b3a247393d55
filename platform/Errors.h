#pragma once
// Windows error numbers the layer reports, and the calling thread's last error.

#include <cstdint>

namespace plat {

enum WinError : std::uint32_t {
    kErrorSuccess = 0,
    kErrorInvalidFunction = 1,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorNotEnoughMemory = 8,
    kErrorInvalidData = 13,
    kErrorNotReady = 21,
    kErrorWriteFault = 29,
    kErrorSharingViolation = 32,
    kErrorLockViolation = 33,
    kErrorHandleDiskFull = 39,
    kErrorNotSupported = 50,
    kErrorBadNetPath = 53,
    kErrorFileExists = 80,
    kErrorInvalidParameter = 87,
    kErrorBufferOverflow = 111,
    kErrorDiskFull = 112,
    kErrorCallNotImplemented = 120,
    kErrorInsufficientBuffer = 122,
    kErrorInvalidName = 123,
    kErrorInvalidLevel = 124,
    kErrorModNotFound = 126,
    kErrorProcNotFound = 127,
    kErrorDirNotEmpty = 145,
    kErrorBusy = 170,
    kErrorBadExeFormat = 193,
    kErrorDirectoryInvalid = 267,
    kErrorBadPathname = 161,
    kErrorAlreadyExists = 183,
    kErrorEnvvarNotFound = 203,
    kErrorMoreData = 234,
    kErrorWaitTimeout = 258,
    kErrorNoMoreItems = 259,
    kErrorNotOwner = 288,
    kErrorNoToken = 1008,
    kErrorKeyDeleted = 1018,
    kErrorServiceRequestTimeout = 1053,
    kErrorDependentServicesRunning = 1051,
    kErrorServiceAlreadyRunning = 1056,
    kErrorServiceDisabled = 1058,
    kErrorServiceDoesNotExist = 1060,
    kErrorServiceCannotAcceptCtrl = 1061,
    kErrorServiceNotActive = 1062,
    kErrorServiceMarkedForDelete = 1072,
    kErrorServiceExists = 1073,
    kErrorInvalidPrinterName = 1801,
    kErrorResourceTypeNotFound = 1813,
    kErrorUnknownPrinterDriver = 1797,
    kErrorUnknownPort = 1796,
    kErrorPrinterAlreadyExists = 1802,
    kErrorInvalidPrinterCommand = 1803,
    kErrorCancelled = 1223,
    kErrorUnknownPrintMonitor = 3000,
    kErrorPrinterDriverInUse = 3001,
    kErrorPrintMonitorAlreadyInstalled = 3006,
    kErrorPrintMonitorInUse = 3008,
    kErrorRpcServerUnavailable = 1722,
    kErrorBadNetName = 67,
    kErrorLogonFailure = 1326,
};

// The calling thread's last error, as Windows keeps it.
std::uint32_t lastError();
void setLastError(std::uint32_t code);

// Return helpers of the layer's calls: fail sets the last error and gives false, succeed
// clears it and gives true.
inline bool fail(std::uint32_t code) {
    setLastError(code);
    return false;
}
inline bool succeed() {
    setLastError(kErrorSuccess);
    return true;
}

// The system's message text for an error number ("" when there is none); the text ends in
// CR LF as the system's messages do. Every number above has one.
const char* errorMessage(std::uint32_t code);

}  // namespace plat
