#pragma once
// `machine import DIR file.reg` and `machine export DIR [key]`.

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

int importRegistryVerb(Machine& machine, const std::vector<std::string>& args);
int exportRegistryVerb(Machine& machine, const std::vector<std::string>& args);

}  // namespace plat
