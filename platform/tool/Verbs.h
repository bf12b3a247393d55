#pragma once
// Verbs and "show" subjects that the layer's services add to the `machine` tool: one row per
// verb, so a new service adds its row and nothing else.

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

struct ToolVerb {
    const char* name;
    const char* usage;                                                    // after "machine "
    int (*run)(Machine& machine, const std::vector<std::string>& args);  // null: show-only
    int (*show)(Machine& machine);                                        // null: verb-only
    // What it does, for `machine help`: the first line is its summary, further lines say more.
    const char* help = nullptr;
};

std::vector<ToolVerb> toolVerbs();

}  // namespace plat
