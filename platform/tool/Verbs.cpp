#include "platform/tool/Verbs.h"

namespace plat {

// One row per service verb (import, export, printers, services...).
std::vector<ToolVerb> toolVerbs() {
    return {};
}

}  // namespace plat
