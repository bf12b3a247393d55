#pragma once
// The "Service" action creates, deletes, starts, stops or recycles a Windows service, or
// sets its description; the print spooler is started and stopped with its printers paused
// and resumed around it. The "Wait" action checks that a service runs and, when it does not,
// stops its action set after itself as frozen, so that a later thaw checks again. Neither
// records anything in the uninstall log.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"

class ServiceAction : public Action {
public:
    enum Operation { kNone = -1, kCreate = 0, kDelete = 1, kRecycle = 2, kSetDescription = 3, kStart = 4, kStop = 5 };

    // Fields after the keyword: operation, service name, then for Create the desired
    // access, service type, start type (hexadecimal), binary path, description and the
    // dependencies separated by "|"; for Start "FALSE" to start even when a restart is
    // pending; for SetDescription the description; for Recycle the pause in milliseconds.
    explicit ServiceAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool isSame(const Action& other) const override;

    bool createService();
    bool deleteService();
    bool startService();
    bool stopService();
    bool setDesc();

    // The dependencies in the system's list form: names each ended by a NUL, then a NUL.
    const std::string& getDependencies() const { return dependencies_; }
    std::uint32_t getDesiredAccess() const { return desiredAccess_; }

private:
    int operation_ = kNone;
    CStdString serviceName_;
    std::uint32_t desiredAccess_ = 0;
    std::uint32_t serviceType_ = 0;
    std::uint32_t startType_ = 0;
    CStdString binaryPath_;
    std::string dependencies_;
    CStdString description_;
    bool rebootCheck_ = true;
    int pause_ = 0;
};

class WaitAction : public Action {
public:
    enum Operation { kNone = 0, kService = 1 };

    // Fields after the keyword: "SERVICE", the service name.
    explicit WaitAction(std::vector<CStdString> parameters);
    bool Perform() override;
    bool freezeAfter() override { return notRunning_; }
    bool isSame(const Action&) const override { return false; }

private:
    int operation_ = kNone;
    CStdString serviceName_;
    bool notRunning_ = false;
};
