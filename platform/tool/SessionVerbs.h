#pragma once
// `machine` tool verbs for the session around the program: loaded fonts, running programs
// and their windows, and the network (computers, their shares, host names, connections).

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

int showFonts(Machine& machine);
int programVerb(Machine& machine, const std::vector<std::string>& args);
int windowVerb(Machine& machine, const std::vector<std::string>& args);
int showPrograms(Machine& machine);
int networkVerb(Machine& machine, const std::vector<std::string>& args);
int showNetwork(Machine& machine);

}  // namespace plat
