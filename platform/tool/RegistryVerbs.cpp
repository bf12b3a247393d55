/*
 * Checks the argument count of the two registry verbs, passes the work to the .reg reader or
 * writer, and reports its error text with exit code 1, against 2 for bad usage.
 */
#include "platform/tool/RegistryVerbs.h"

#include <cstdio>

#include "platform/RegFile.h"

namespace plat {

int importRegistryVerb(Machine& machine, const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: machine import DIR file.reg\n");
        return 2;
    }
    std::string error;
    if (!importRegFile(machine, args[0], error)) {
        std::fprintf(stderr, "machine import: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    return 0;
}

int exportRegistryVerb(Machine& machine, const std::vector<std::string>& args) {
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: machine export DIR [key]\n");
        return 2;
    }
    std::string text, error;
    if (!exportRegText(machine, args.empty() ? "" : args[0], text, error)) {
        std::fprintf(stderr, "machine export: %s\n", error.c_str());
        return 1;
    }
    // fwrite may only fill the buffer, so the flush is checked too: a full disk can show up there
    // first.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace plat
