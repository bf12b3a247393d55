// The `machine` tool: creates, seeds and inspects stand-in Windows machines.
//   machine create DIR [--os xp]      machine set DIR NAME VALUE
//   machine show DIR [settings|drives|journal]

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/StandInTools.h"
#include "platform/tool/Verbs.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: machine create DIR [--os NAME]\n"
                 "       machine set DIR NAME VALUE\n"
                 "       machine show DIR [settings|drives|journal]\n");
    for (const auto& verb : plat::toolVerbs()) std::fprintf(stderr, "       machine %s\n", verb.usage);
    return 2;
}

int create(const std::vector<std::string>& args) {
    std::string dir, os = "xp";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--os" && i + 1 < args.size()) {
            os = args[++i];
        } else if (dir.empty()) {
            dir = args[i];
        } else {
            return usage();
        }
    }
    if (dir.empty()) return usage();
    std::string error;
    if (!plat::Machine::create(dir, os, error)) {
        std::fprintf(stderr, "machine create: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int show(plat::Machine& m, const std::string& what) {
    if (what.empty() || what == "settings") {
        for (const auto& [name, value] : m.settings()) std::printf("%s=%s\n", name.c_str(), value.c_str());
    } else if (what == "drives") {
        for (const auto& d : plat::drives())
            std::printf("%c: %s %s %s\n", d.letter, d.type.c_str(), d.host.c_str(), d.label.c_str());
    } else if (what == "journal") {
        for (const auto& [kind, text] : m.journalEntries()) std::printf("%s: %s\n", kind.c_str(), text.c_str());
    } else {
        for (const auto& verb : plat::toolVerbs()) {
            if (verb.show && what == verb.name) return verb.show(m);
        }
        std::fprintf(stderr, "machine show: nothing called %s\n", what.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    if (plat::runAsStandInTool(argc, argv, exitCode)) return exitCode;
    if (argc < 3) return usage();
    std::string verb = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (verb == "create") return create(args);
    if (!plat::Machine::use(args[0])) {
        std::fprintf(stderr, "machine: no machine in %s\n", args[0].c_str());
        return 1;
    }
    plat::Machine& m = *plat::Machine::current();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (verb == "set") {
        if (rest.size() != 2) return usage();
        return m.setSetting(rest[0], rest[1]) ? 0 : 1;
    }
    if (verb == "show") return show(m, rest.empty() ? "" : rest[0]);
    for (const auto& v : plat::toolVerbs()) {
        if (v.run && verb == v.name) return v.run(m, rest);
    }
    return usage();
}
