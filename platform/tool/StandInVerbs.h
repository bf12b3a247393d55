#pragma once
// `machine` tool verb that puts a stand-in program into a machine.

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

int standInVerb(Machine& machine, const std::vector<std::string>& args);

}  // namespace plat
