/*
 * Turns three text fields into an operation, a mutex name and a hold time, then waits briefly for
 * the mutex and pauses while holding it. Perform returns true on every path, so neither an unknown
 * operation nor a mutex it could not get counts as a failure.
 */
#include "engine/MutexAction.h"

#include <cstdlib>

#include "foundation/DebugLog.h"
#include "foundation/Mutex.h"
#include "platform/Clock.h"
#include "platform/WorkMeter.h"

namespace {

constexpr unsigned kObtainWithinMs = 500;

}  // namespace

MutexAction::MutexAction(std::vector<CStdString> parameters) {
    parameters.resize(3);
    operation_ = wordIndex(parameters[0], {"Create"});
    if (operation_ == kNone) getDebugLog() << "MutexAction::ctor: Invalid operation: " << parameters[0] << std::endl;
    mutexName_ = parameters[1];
    // An empty or non-numeric field gives 0, and Perform then closes the mutex without pausing.
    holdTime_ = std::atoi(parameters[2].c_str());
}

bool MutexAction::Perform() {
    if (operation_ != kCreate) return true;
    Mutex mutex(mutexName_);
    // Not held for longer than a script's event can pay for.
    if (mutex.wait(kObtainWithinMs) && holdTime_ > 0 && plat::mayPause(static_cast<std::uint32_t>(holdTime_)))
        plat::pauseMs(static_cast<std::uint32_t>(holdTime_));
    mutex.close();
    return true;
}

bool MutexAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const MutexAction*>(&other);
    return o && o->operation_ == operation_ && o->mutexName_.EqualsNoCase(mutexName_) && o->holdTime_ == holdTime_;
}
