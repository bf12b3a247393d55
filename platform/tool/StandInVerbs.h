#pragma once
// `machine` tool verbs of the stand-in programs and the shell: puts the generic program into
// a machine, runs the rundll32 stand-in, asks the shell to open a file, lists printed pages.

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

int standInVerb(Machine& machine, const std::vector<std::string>& args);
int rundll32Verb(Machine& machine, const std::vector<std::string>& args);
int shellVerb(Machine& machine, const std::vector<std::string>& args);
int showPrinted(Machine& machine);

}  // namespace plat
