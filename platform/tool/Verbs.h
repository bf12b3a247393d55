#pragma once
// Verbs and "show" subjects that the layer's services add to the `machine` tool.

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

struct ToolVerb {
    const char* name;
    const char* usage;
    int (*run)(Machine& machine, const std::vector<std::string>& args);  // null: show-only
    int (*show)(Machine& machine);                                        // null: verb-only
};

std::vector<ToolVerb> toolVerbs();

}  // namespace plat
