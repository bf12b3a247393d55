#include "platform/Environment.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Spooler.h"
#include "platform/StandInTools.h"
#include "platform/System.h"

namespace plat {

// One line per service that seeds a new machine.
void runCreateHooks(Machine& machine, const OsProfile& profile) {
    seedRegistry(machine, profile);
    seedEnvironment(machine, profile);
    seedSpooler(machine, profile);
    seedSystem(machine, profile);
    installStandInTools(machine, profile);
}

}  // namespace plat
