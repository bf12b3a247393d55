#pragma once
// `machine` tool verbs for the file state of a machine (locks, attributes, versions), its
// restart and its command interpreter.

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

int lockVerb(Machine& machine, const std::vector<std::string>& args);
int unlockVerb(Machine& machine, const std::vector<std::string>& args);
int attribVerb(Machine& machine, const std::vector<std::string>& args);
int versionVerb(Machine& machine, const std::vector<std::string>& args);
int restartVerb(Machine& machine, const std::vector<std::string>& args);
int commandInterpreterVerb(Machine& machine, const std::vector<std::string>& args);

int showLocks(Machine& machine);
int showPendingMoves(Machine& machine);

}  // namespace plat
