#pragma once
// One Windows service through the service control manager: open by name, create, start
// (then start again the dependents that an earlier stop took down), stop (optionally its
// active dependents first, remembered for the next start), delete, describe, ask whether
// it runs. Objects are short-lived locals made for one operation.

#include <cstdint>
#include <vector>

#include "foundation/CStdStr.h"
#include "platform/Services.h"

class ServiceControl {
public:
    // Manager access masks: everything but creation, and creation.
    static constexpr std::uint32_t kManagerAccess = 0x34;
    static constexpr std::uint32_t kManagerCreateAccess = 0x36;

    // Opens the manager and the service; a failure shows only as a null handle. A service
    // that does not exist is not logged, so that Create may follow.
    ServiceControl(const CStdString& serviceName, const CStdString& machineName, std::uint32_t managerAccess);
    virtual ~ServiceControl();
    ServiceControl(const ServiceControl&) = delete;
    ServiceControl& operator=(const ServiceControl&) = delete;

    // Starts the service and waits until it runs; true when it runs (also when it ran already).
    virtual bool start();
    // Stops the service, with its active dependents first when asked; true when it is stopped.
    virtual bool stop(bool stopDependentsFirst);

    bool Delete(bool force);
    // `dependencies`: names each ended by a NUL, the list ended by a further NUL (may be null).
    bool Create(const CStdString& displayName, const CStdString& binaryPath, std::uint32_t desiredAccess,
                std::uint32_t serviceType, std::uint32_t startType, const char* dependencies);
    bool SetDescription(const CStdString& description);
    bool isRunning();
    // Polls until the state is reached or the service stops making progress; the last state read.
    std::uint32_t waitOnService(std::uint32_t wantedState);

    const CStdString& getServiceName() const { return serviceName_; }
    bool hasService() const { return service_ != nullptr; }

    // The dependents that stops have taken down and that the next start of the service
    // (by name, ignoring case) brings back, in the order they were stopped.
    static std::vector<CStdString> stoppedDependentsOf(const CStdString& serviceName);
    // A binary path whose program part holds blanks, with that part quoted.
    static CStdString quoteBinaryPath(const CStdString& binaryPath);
    // The binary path of the service's configuration; false without a service or when it cannot
    // be read.
    bool getBinaryPath(CStdString& binaryPath);
    // The library a shared host (svchost.exe) runs for the service: the ServiceDll value of the
    // service's Parameters key, as written. False when there is none or it cannot be read.
    bool getServiceDll(CStdString& library);
    // The full path of the program a binary path starts: its quotes and arguments dropped, the
    // variables of Windows' folders (%SystemRoot%, %windir%, %SystemDrive%, %ProgramFiles%,
    // %CommonProgramFiles%) and the kernel's "\SystemRoot\" and "\??\" read, a path without a
    // drive taken from the Windows folder, a bare name from the system folder. Empty when it
    // cannot be told (no program, an unclosed quote, another variable).
    static CStdString programPath(const CStdString& binaryPath);

    // What the calling thread's stops and pauses took down (a running service stopped, a printer
    // paused that printed), each recorded until a start or resume on the thread brings it back,
    // so that work cut short can bring back what it took down since a mark
    // (SpoolerControl::bringBack).
    struct TakenDown {
        std::uint64_t serial;
        bool printer;
        CStdString name;
    };
    // The mark of what is taken down from now on.
    static std::uint64_t takenDownMark();

protected:
    bool stopDependents();
    void restartDependents();

    // The calling thread's record, oldest first.
    static std::vector<TakenDown>& takenDown();
    static void noteTakenDown(bool printer, const CStdString& name);
    static void noteBroughtBack(bool printer, const CStdString& name);

    CStdString serviceName_;
    CStdString machineName_;
    plat::ScHandle manager_ = nullptr;
    plat::ScHandle service_ = nullptr;
};
