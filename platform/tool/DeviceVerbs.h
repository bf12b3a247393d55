#pragma once
// `machine` tool verbs for devices, the INF store and the driver files Windows keeps.

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

int deviceVerb(Machine& machine, const std::vector<std::string>& args);
int showDevices(Machine& machine);
int showInfStore(Machine& machine);

}  // namespace plat
