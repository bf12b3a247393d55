/*
 * Maps Windows error numbers to message text and keeps one last error number per thread. The
 * header's fail and succeed helpers go through setLastError, so a caller that gets false reads the
 * number back with lastError on the same thread. errorMessage is a plain lookup that neither reads
 * nor changes that number, so a text can be fetched without disturbing the error state.
 */
#include "platform/Errors.h"

namespace plat {

namespace {
// Thread-local, so a failure on one thread can't overwrite the number another thread is about to
// read. It starts as 0, which is kErrorSuccess, in each new thread.
thread_local std::uint32_t t_lastError = 0;
}

// Reading doesn't clear the number. Read it before making further calls of the layer, since a
// later succeed() resets it to 0 and a later fail() replaces it.
std::uint32_t lastError() { return t_lastError; }
// Stores the number as given; it isn't checked against WinError, so a number without a message can
// be kept too.
void setLastError(std::uint32_t code) { t_lastError = code; }

// The result points to a string literal: it stays valid for the whole run and must not be freed or
// written to. For example 5 gives "Access is denied." followed by CR LF. Two enumerators with the
// same number would make duplicate case labels here and stop the build.
const char* errorMessage(std::uint32_t code) {
    switch (code) {
        case kErrorSuccess: return "The operation completed successfully.\r\n";
        case kErrorInvalidFunction: return "Incorrect function.\r\n";
        case kErrorFileNotFound: return "The system cannot find the file specified.\r\n";
        case kErrorPathNotFound: return "The system cannot find the path specified.\r\n";
        case kErrorAccessDenied: return "Access is denied.\r\n";
        case kErrorInvalidHandle: return "The handle is invalid.\r\n";
        case kErrorNotEnoughMemory: return "Not enough storage is available to process this command.\r\n";
        case kErrorInvalidData: return "The data is invalid.\r\n";
        case kErrorNotReady: return "The device is not ready.\r\n";
        case kErrorWriteFault: return "The system cannot write to the specified device.\r\n";
        case kErrorSharingViolation:
            return "The process cannot access the file because it is being used by another process.\r\n";
        case kErrorLockViolation:
            return "The process cannot access the file because another process has locked a portion of the file.\r\n";
        // 39 and 112 both concern a full disk but keep separate texts, so the message still tells
        // which number was reported.
        case kErrorHandleDiskFull: return "The disk is full.\r\n";
        case kErrorNotSupported: return "The request is not supported.\r\n";
        case kErrorBadNetPath: return "The network path was not found.\r\n";
        case kErrorBadNetName: return "The network name cannot be found.\r\n";
        // Number 80. Number 183, kErrorAlreadyExists, has its own longer text further down; the
        // two are not interchangeable for callers that compare numbers.
        case kErrorFileExists: return "The file exists.\r\n";
        case kErrorInvalidParameter: return "The parameter is incorrect.\r\n";
        case kErrorBufferOverflow: return "The file name is too long.\r\n";
        case kErrorDiskFull: return "There is not enough space on the disk.\r\n";
        case kErrorCallNotImplemented: return "This function is not supported on this system.\r\n";
        case kErrorInsufficientBuffer: return "The data area passed to a system call is too small.\r\n";
        case kErrorInvalidName: return "The filename, directory name, or volume label syntax is incorrect.\r\n";
        case kErrorInvalidLevel: return "The system call level is not correct.\r\n";
        case kErrorModNotFound: return "The specified module could not be found.\r\n";
        case kErrorProcNotFound: return "The specified procedure could not be found.\r\n";
        case kErrorBadPathname: return "The specified path is invalid.\r\n";
        case kErrorEnvvarNotFound: return "The system could not find the environment option that was entered.\r\n";
        case kErrorDirectoryInvalid: return "The directory name is invalid.\r\n";
        case kErrorDirNotEmpty: return "The directory is not empty.\r\n";
        case kErrorBusy: return "The requested resource is in use.\r\n";
        // The "%1" is part of the returned text. Nothing here fills it in, so a caller showing
        // this message has to put the program's name there itself.
        case kErrorBadExeFormat: return "%1 is not a valid Win32 application.\r\n";
        case kErrorAlreadyExists: return "Cannot create a file when that file already exists.\r\n";
        case kErrorMoreData: return "More data is available.\r\n";
        case kErrorWaitTimeout: return "The wait operation timed out.\r\n";
        // Number 259, the end of a listing. It reads much like 234 above, which says the opposite:
        // that more data remains.
        case kErrorNoMoreItems: return "No more data is available.\r\n";
        case kErrorNotOwner: return "Attempt to release mutex not owned by caller.\r\n";
        case kErrorNoToken: return "An attempt was made to reference a token that does not exist.\r\n";
        case kErrorKeyDeleted: return "Illegal operation attempted on a registry key that has been marked for deletion.\r\n";
        case kErrorDependentServicesRunning:
            return "A stop control has been sent to a service that other running services are dependent on.\r\n";
        case kErrorServiceRequestTimeout:
            return "The service did not respond to the start or control request in a timely fashion.\r\n";
        case kErrorServiceAlreadyRunning: return "An instance of the service is already running.\r\n";
        case kErrorServiceDoesNotExist: return "The specified service does not exist as an installed service.\r\n";
        case kErrorServiceDisabled:
            // The two adjacent literals join into one string; the space before the first closing
            // quote keeps "devices" and "associated" apart.
            return "The service cannot be started, either because it is disabled or because it has no enabled devices "
                   "associated with it.\r\n";
        case kErrorServiceCannotAcceptCtrl: return "The service cannot accept control messages at this time.\r\n";
        case kErrorServiceMarkedForDelete: return "The specified service has been marked for deletion.\r\n";
        case kErrorServiceNotActive: return "The service has not been started.\r\n";
        case kErrorServiceExists: return "The specified service already exists.\r\n";
        case kErrorRpcServerUnavailable: return "The RPC server is unavailable.\r\n";
        case kErrorLogonFailure: return "Logon failure: unknown user name or bad password.\r\n";
        case kErrorUnknownPort: return "The specified port is unknown.\r\n";
        case kErrorUnknownPrinterDriver: return "The printer driver is unknown.\r\n";
        case kErrorInvalidPrinterName: return "The printer name is invalid.\r\n";
        case kErrorResourceTypeNotFound: return "The specified resource type cannot be found in the image file.\r\n";
        case kErrorPrinterAlreadyExists: return "The printer already exists.\r\n";
        case kErrorInvalidPrinterCommand: return "The printer command is invalid.\r\n";
        case kErrorCancelled: return "The operation was canceled by the user.\r\n";
        case kErrorUnknownPrintMonitor: return "The specified print monitor is unknown.\r\n";
        case kErrorPrintMonitorAlreadyInstalled: return "The specified print monitor has already been installed.\r\n";
        case kErrorPrintMonitorInUse: return "The specified print monitor is currently in use.\r\n";
        case kErrorPrinterDriverInUse: return "The specified printer driver is currently in use.\r\n";
        // A number without a case, such as 4, gives an empty string and not null, so the result
        // can be appended to text without a check. A number added to WinError needs a case above,
        // or it ends up here.
        default: return "";
    }
}

}  // namespace plat
