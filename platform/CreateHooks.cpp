#include "platform/Machine.h"

namespace plat {

// One line per service that seeds a new machine.
void runCreateHooks(Machine& machine, const OsProfile& profile) {
    (void)machine;
    (void)profile;
}

}  // namespace plat
