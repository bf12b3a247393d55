#include "platform/tool/StandInVerbs.h"

#include <cstdio>

#include "platform/Errors.h"
#include "platform/StandInPrograms.h"
#include "platform/tool/Options.h"

namespace plat {

// stand-in DIR PATH [--exit N] [--run-ms N]
int standInVerb(Machine&, const std::vector<std::string>& args) {
    VerbOptions a;
    StandInBehaviour behaviour;
    if (!a.parse("stand-in", args, {{"exit", true}, {"run-ms", true}}) || a.words().size() != 1 ||
        !a.number("exit", behaviour.exitCode) || !a.number("run-ms", behaviour.runMs)) {
        std::fprintf(stderr, "usage: machine stand-in DIR PATH [--exit N] [--run-ms N]\n");
        return 2;
    }
    if (!installStandInProgram(a.words()[0], behaviour)) {
        std::fprintf(stderr, "machine stand-in: error %u\n", lastError());
        return 1;
    }
    return 0;
}

}  // namespace plat
