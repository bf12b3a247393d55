/*
 * Performing the action logs the forced restart and marks one as required; it does not restart
 * Windows itself.
 */
#include "engine/RebootAlertAction.h"

#include "foundation/DebugLog.h"
#include "foundation/RebootReplace.h"

bool RebootAlertAction::Perform() {
    getDebugLog() << "! Reboot Required: Forced reboot by component install - Reboot action. Inside "
                     "RebootAlertAction::Perform."
                  << std::endl;
    setRebootRequired(true);
    return true;
}
