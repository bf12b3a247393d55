/*
 * Performs one operation on a named service, or looks up whether a service is running. The
 * constructor decodes the fields according to the operation word, because the same position means
 * different things for different operations, and Perform then calls the matching method. Starting,
 * stopping and querying the print spooler go through SpoolerControl, other services through a
 * ServiceControl object made for the call. A recycle is built from stopService and startService
 * with a pause between them.
 */
#include "engine/ServiceAction.h"

#include <cstdlib>

#include "engine/OwnFiles.h"
#include "foundation/DebugLog.h"
#include "foundation/KeptFolders.h"
#include "foundation/RebootReplace.h"
#include "foundation/StringTokenizer.h"
#include "platform/Clock.h"
#include "platform/WorkMeter.h"
#include "services/ServiceControl.h"
#include "services/SpoolerControl.h"

namespace {

// Every "0x" goes, then the rest reads as base 16; 0 when it does not read.
std::uint32_t hexadecimal(CStdString text) {
    // The prefix is optional and the digits are hexadecimal either way: "0xF01FF" and "F01FF" both
    // give 983551, and "10" gives 16.
    text.Replace("0x", "");
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

bool isSpooler(const CStdString& name) { return name.EqualsNoCase("spooler"); }

}  // namespace

ServiceAction::ServiceAction(std::vector<CStdString> parameters) {
    parameters.resize(8);
    serviceName_ = parameters[1];
    // The order of the words has to agree with the operation constants used in the switch below.
    operation_ = wordIndex(parameters[0], {"Create", "Delete", "Recycle", "SetDescription", "Start", "Stop"});
    switch (operation_) {
        case kCreate:
            weight_ = 10;
            desiredAccess_ = hexadecimal(parameters[2]);
            serviceType_ = hexadecimal(parameters[3]);
            startType_ = hexadecimal(parameters[4]);
            binaryPath_ = parameters[5];
            description_ = parameters[6];
            break;
        case kDelete: weight_ = 5; break;
        case kRecycle:
            weight_ = 50;
            pause_ = std::atoi(parameters[2].c_str());
            // With the check on, a pending reboot would make startService return true without
            // starting anything, and a recycle would leave the service stopped.
            rebootCheck_ = false;
            break;
        case kSetDescription:
            weight_ = 2;
            description_ = parameters[2];
            break;
        case kStart:
            weight_ = 15;
            if (parameters[2].EqualsNoCase("FALSE")) rebootCheck_ = false;
            break;
        case kStop: weight_ = 15; break;
        default: break;
    }
    // Builds the list form that Windows expects for service dependencies: each name ends in a null
    // and one more null ends the list. "A|B" becomes A, null, B, null, null.
    StringTokenizer names(parameters[7], '|', 0);
    for (CStdString name; names.nextToken(name);) {
        dependencies_ += name;
        dependencies_ += '\0';
    }
    dependencies_ += '\0';
    // Without names only the closing null is there; a second one gives the empty list its double
    // null as well.
    if (dependencies_.size() == 1) dependencies_ += '\0';
}

// Only the name counts, so a Create and a Stop for the same service are the same action here.
bool ServiceAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const ServiceAction*>(&other);
    return o && o->serviceName_.EqualsNoCase(serviceName_);
}

bool ServiceAction::Perform() {
    switch (operation_) {
        case kCreate: return createService();
        case kDelete: return deleteService();
        case kRecycle: {
            // A negative pause becomes 0, which would otherwise turn into a huge unsigned wait.
            // Text that is not a number is already 0.
            const auto pause = static_cast<std::uint32_t>(pause_ > 0 ? pause_ : 0);
            // A script's event affords only so much: the service is left running rather than
            // stopped for a pause the event cannot pay for.
            if (!plat::mayPause(pause)) {
                getDebugLog() << "ServiceAction::Perform: Service " << serviceName_ << " not restarted: a pause of "
                              << pause << " ms is more than may be waited now." << std::endl;
                return false;
            }
            // A failed stop ends the recycle before the pause and the start.
            if (!stopService()) return false;
            plat::pauseMs(pause);
            return startService();
        }
        case kSetDescription: return setDesc();
        case kStart: return startService();
        case kStop: return stopService();
        default: return false;
    }
}

bool ServiceAction::createService() {
    // Creating needs a manager handle with create access; the other operations ask for the
    // ordinary manager access.
    ServiceControl service(serviceName_, "", ServiceControl::kManagerCreateAccess);
    if (!service.Create(serviceName_, binaryPath_, desiredAccess_, serviceType_, startType_, dependencies_.c_str())) {
        getDebugLog() << "ServiceAction::createService: Could not create service " << serviceName_ << "." << std::endl;
        return false;
    }
    // The result is ignored on purpose of the return value: the service exists by now, so a
    // missing description does not fail the creation.
    if (!description_.empty()) setDesc();
    return true;
}

bool ServiceAction::deleteService() {
    ServiceControl service(serviceName_, "", ServiceControl::kManagerAccess);
    // Windows' services and other products' stay, whatever a line names.
    CStdString why;
    // The verdict must come before the delete call, and it fills in the reason for the log. Unlike
    // a refused registry deletion, a refusal here fails the action.
    if (OwnFiles().judgeService(service, why) != OwnFiles::kMayGo) {
        getDebugLog() << "ServiceAction::deleteService: refusing to delete service " << printablePath(serviceName_)
                      << " (" << why << ")" << std::endl;
        return false;
    }
    if (service.Delete(false)) return true;
    getDebugLog() << "ServiceAction::deleteService: Could not delete service " << serviceName_ << "." << std::endl;
    return false;
}

bool ServiceAction::startService() {
    // A start skipped because of a pending reboot counts as success, so the action does not fail
    // over it. A third field of "FALSE" on a Start turns this check off.
    if (isRebootRequired() && rebootCheck_) {
        getDebugLog() << "ServiceAction::startService: Could not start service " << serviceName_ << " due to reboot."
                      << std::endl;
        return true;
    }
    bool started = false;
    if (isSpooler(serviceName_)) {
        started = SpoolerControl().StartPrinting();
    } else {
        started = ServiceControl(serviceName_, "", ServiceControl::kManagerAccess).start();
    }
    if (started) return true;
    getDebugLog() << "ServiceAction::startService: Could not start service " << serviceName_ << "." << std::endl;
    return false;
}

bool ServiceAction::stopService() {
    bool stopped = false;
    if (isSpooler(serviceName_)) {
        stopped = SpoolerControl().StopPrinting();
    } else {
        stopped = ServiceControl(serviceName_, "", ServiceControl::kManagerAccess).stop(false);
    }
    if (stopped) return true;
    getDebugLog() << "ServiceAction::stopService: Could not stop service " << serviceName_ << "." << std::endl;
    return false;
}

bool ServiceAction::setDesc() {
    if (ServiceControl(serviceName_, "", ServiceControl::kManagerAccess).SetDescription(description_)) return true;
    getDebugLog() << "ServiceAction::setDesc: Failed to set the description for " << serviceName_ << " service."
                  << std::endl;
    return false;
}

WaitAction::WaitAction(std::vector<CStdString> parameters) {
    parameters.resize(2);
    if (parameters[0].EqualsNoCase("SERVICE")) {
        operation_ = kService;
    } else {
        getDebugLog() << "WaitAction::ctor: Invalid operation: " << parameters[0] << std::endl;
    }
    serviceName_ = parameters[1];
}

// Takes a single look at the service without waiting or polling. The return value is true in every
// case; the answer is in notRunning_, which is reset first so that an earlier run's answer cannot
// linger.
bool WaitAction::Perform() {
    notRunning_ = false;
    if (operation_ != kService) return true;
    const bool running = serviceName_.EqualsNoCase("Spooler")
                             ? SpoolerControl().isRunning()
                             : ServiceControl(serviceName_, "", ServiceControl::kManagerAccess).isRunning();
    notRunning_ = !running;
    return true;
}
