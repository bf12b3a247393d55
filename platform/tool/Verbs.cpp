#include "platform/tool/Verbs.h"

#include "platform/Environment.h"
#include "platform/Snapshot.h"
#include "platform/tool/FileVerbs.h"
#include "platform/tool/RegistryVerbs.h"
#include "platform/tool/SessionVerbs.h"
#include "platform/tool/SpoolerVerbs.h"

namespace plat {

// One row per service verb (import, export, printers, services...).
std::vector<ToolVerb> toolVerbs() {
    return {
        {"import", "import DIR file.reg", importRegistryVerb, nullptr},
        {"export", "export DIR [key]", exportRegistryVerb, nullptr},
        {"setenv", "setenv DIR NAME [VALUE]", setEnvironmentVerb, nullptr},
        {"environment", "show DIR environment", nullptr, showEnvironment},
        {"printer", "printer DIR add NAME --driver D --port P [options]", printerVerb, nullptr},
        {"driver", "driver DIR add NAME [--env E] [--version N] [--driver-file F] ...", driverVerb, nullptr},
        {"port", "port DIR add NAME [--monitor M]", portVerb, nullptr},
        {"job", "job DIR add PRINTER DOCUMENT [--status N] [--after READS --then N|--finishes]", jobVerb, nullptr},
        {"service", "service DIR add NAME [options] | start NAME | stop NAME", serviceVerb, nullptr},
        {"spooler-fault", "spooler-fault DIR CALL --error N [--target T] [--skip N] [--times N]", spoolerFaultVerb,
         nullptr},
        {"printers", "show DIR printers", nullptr, showPrinters},
        {"drivers", "show DIR drivers", nullptr, showDrivers},
        {"ports", "show DIR ports", nullptr, showPorts},
        {"monitors", "show DIR monitors", nullptr, showMonitors},
        {"jobs", "show DIR jobs", nullptr, showJobs},
        {"services", "show DIR services", nullptr, showServices},
        {"lock", "lock DIR PATH [32|33] [--no-rename]", lockVerb, nullptr},
        {"unlock", "unlock DIR PATH", unlockVerb, nullptr},
        {"attrib", "attrib DIR PATH [+R|-R|+H|-H|+S|-S|+A|-A ...]", attribVerb, nullptr},
        {"version", "version DIR PATH TEXT [--lang 0x0409] [--codepage 0x04B0]", versionVerb, nullptr},
        {"restart", "restart DIR", restartVerb, nullptr},
        {"cmd", "cmd DIR /C COMMAND...", commandInterpreterVerb, nullptr},
        {"locks", "show DIR locks", nullptr, showLocks},
        {"moves", "show DIR moves", nullptr, showPendingMoves},
        {"snapshot", "snapshot DIR", snapshotVerb, nullptr},
        {"fonts", "show DIR fonts", nullptr, showFonts},
        {"program", "program DIR add PATH [--pid N] | end PID", programVerb, nullptr},
        {"window", "window DIR add PID TITLE [--hidden] [--minimized]", windowVerb, nullptr},
        {"programs", "show DIR programs", nullptr, showPrograms},
        {"network", "network DIR add NAME [--user U] [--password-stdin] [--unreachable] [--address A] | share ... | host ...",
         networkVerb, showNetwork},
    };
}

}  // namespace plat
