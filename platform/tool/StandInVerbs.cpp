#include "platform/tool/StandInVerbs.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Errors.h"
#include "platform/Shell.h"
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

// rundll32 DIR ENTRY [ARGS...]: what "rundll32.exe ENTRY ARGS" does on the machine.
int rundll32Verb(Machine& m, const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: machine rundll32 DIR printui.dll,PrintUIEntry /k /n PRINTER\n");
        return 2;
    }
    // The stand-in finds its machine as a program of the machine does.
    ::setenv("UNINSTALLER_MACHINE", m.root().c_str(), 1);
    const int code = runStandInRundll32(args);
    if (code != 0) std::fprintf(stderr, "machine rundll32: error %d\n", code);
    return code == 0 ? 0 : 1;
}

// shell DIR open|openas FILE [PARAMETERS]: prints the shell's answer (above 32: taken).
int shellVerb(Machine&, const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: machine shell DIR open|openas FILE [PARAMETERS]\n");
        return 2;
    }
    const std::uint32_t answer = shellExecute(args[0], args[1], args.size() == 3 ? args[2] : "", "");
    std::printf("%u\n", answer);
    return answer > 32 ? 0 : 1;
}

int showPrinted(Machine& m) {
    for (const auto& [kind, text] : m.journalEntries("print")) std::printf("%s\n", text.c_str());
    return 0;
}

}  // namespace plat
