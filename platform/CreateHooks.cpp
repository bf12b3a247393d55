#include "platform/Environment.h"
#include "platform/Machine.h"
#include "platform/Registry.h"
#include "platform/Spooler.h"
#include "platform/StandInTools.h"
#include "platform/System.h"
#include "platform/fixtures/Environment.h"
#include "platform/fixtures/Registry.h"
#include "platform/fixtures/Spooler.h"
#include "platform/fixtures/System.h"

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
