#include "platform/tool/Verbs.h"

#include "platform/Environment.h"

namespace plat {

// One row per service verb (import, export, printers, services...).
std::vector<ToolVerb> toolVerbs() {
    return {
        {"setenv", "setenv DIR NAME [VALUE]", setEnvironmentVerb, nullptr},
        {"environment", "show DIR environment", nullptr, showEnvironment},
    };
}

}  // namespace plat
