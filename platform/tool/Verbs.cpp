/*
 * Holds the table that ties command words to the functions that carry them out. main finds a row
 * by its name and calls run with the arguments after DIR, while "show DIR NAME" calls the row's
 * show function. A null run makes a row show-only and a null show makes it verb-only; network has
 * both. The usage and help texts feed the verb list and "machine help VERB".
 */
#include "platform/tool/Verbs.h"

#include "platform/Environment.h"
#include "platform/Snapshot.h"
#include "platform/fixtures/DriverCache.h"
#include "platform/fixtures/Environment.h"
#include "platform/tool/DeviceVerbs.h"
#include "platform/tool/FileVerbs.h"
#include "platform/tool/RegistryVerbs.h"
#include "platform/tool/SessionVerbs.h"
#include "platform/tool/SpoolerVerbs.h"
#include "platform/tool/StandInVerbs.h"

namespace plat {

// One row per service verb (import, export, printers, services...).
std::vector<ToolVerb> toolVerbs() {
    // The rows are listed by "machine help" in this order. A name must be unique and differ from
    // the tool's own verbs, since the lookup takes the first match and tries those first. Help
    // text needs its summary before the first line break and no break at the end, because the
    // printing code adds one. Defaults told here, such as driver version 3 or the "Local Port"
    // monitor, are set in the verb functions, so change both together. Each call builds a new
    // vector, so a pointer to a row lives only as long as the vector it came from.
    return {
        {"import", "import DIR file.reg", importRegistryVerb, nullptr,
         "merges a REGEDIT4 file into the registry\n"
         "[\\\\PC\\HKEY_...] keys seed the registry of a network computer."},
        {"export", "export DIR [key]", exportRegistryVerb, nullptr,
         "prints the registry, or one key with its subkeys, as REGEDIT4 text"},
        {"setenv", "setenv DIR NAME [VALUE]", setEnvironmentVerb, nullptr,
         "sets a system environment variable; without a value removes it"},
        {"environment", "show DIR environment", nullptr, showEnvironment, "the system environment variables"},
        {"printer", "printer DIR add NAME --driver D --port P [options]", printerVerb, nullptr,
         "adds a printer\n"
         "--share S, --comment C, --attributes N, --server \\\\HOST (a connection to a network printer),\n"
         "--fax, --paused, --default (becomes the default printer)."},
        {"driver", "driver DIR add NAME [--env E] [--version N] [--driver-file F] ...", driverVerb, nullptr,
         "adds a printer driver\n"
         "--env E (default: the machine's own), --version N (default 3), --driver-file F (default UNIDRV.DLL),\n"
         "--data-file F, --config-file F, --help-file F, --dependent F (repeatable), --monitor M."},
        {"port", "port DIR add NAME [--monitor M]", portVerb, nullptr, "adds a printer port (default monitor: Local Port)"},
        {"job", "job DIR add PRINTER DOCUMENT [--status N] [--after READS --then N|--finishes]", jobVerb, nullptr,
         "adds a print job and prints its id\n"
         "--status N sets its status; --after READS makes it change after that many status queries:\n"
         "to --then N, or --finishes (it leaves the queue)."},
        {"service", "service DIR add NAME [options] | start NAME | stop NAME", serviceVerb, nullptr,
         "adds a Windows service, or starts or stops one\n"
         "--display D, --binary P, --start auto|demand|disabled, --depends A,B, --running, --description T;\n"
         "how it behaves: --start-polls N and --stop-polls N (status queries a start or stop stays pending),\n"
         "--wait-hint MS, --stalls (never leaves the pending state), --start-error N, --stop-error N."},
        {"spooler-fault", "spooler-fault DIR CALL --error N [--target T] [--skip N] [--times N]", spoolerFaultVerb,
         nullptr,
         "makes a spooler call fail with an error\n"
         "CALL is EnumPrinters, OpenPrinter, SetPrinter, EnumJobs, EnumPrinterDrivers, EnumPorts, EnumMonitors...;\n"
         "--target T limits it to one printer, driver, port or monitor; it fails after --skip N good calls,\n"
         "--times N times (-1: always)."},
        {"printers", "show DIR printers", nullptr, showPrinters, "the printers"},
        {"drivers", "show DIR drivers", nullptr, showDrivers, "the printer drivers"},
        {"ports", "show DIR ports", nullptr, showPorts, "the printer ports"},
        {"monitors", "show DIR monitors", nullptr, showMonitors, "the port monitors"},
        {"jobs", "show DIR jobs", nullptr, showJobs, "the print jobs"},
        {"services", "show DIR services", nullptr, showServices, "the services and their states"},
        {"lock", "lock DIR PATH [32|33] [--no-rename]", lockVerb, nullptr,
         "marks a file as in use by another program\n"
         "Writing or deleting it fails with 32 (sharing violation) or 33 (lock violation, the default);\n"
         "--no-rename also refuses renaming it."},
        {"unlock", "unlock DIR PATH", unlockVerb, nullptr, "ends a lock"},
        {"attrib", "attrib DIR PATH [+R|-R|+H|-H|+S|-S|+A|-A ...]", attribVerb, nullptr,
         "prints or changes a file's attributes"},
        {"version", "version DIR PATH TEXT [--lang 0x0409] [--codepage 0x04B0]", versionVerb, nullptr,
         "gives a file a version resource entry (for files that are no real programs)"},
        {"restart", "restart DIR", restartVerb, nullptr,
         "does what Windows does at a restart\n"
         "The pending delayed moves and deletions in order, the wininit.ini [rename] lines and the RunOnce\n"
         "entries; prints what it did."},
        {"cmd", "cmd DIR /C COMMAND...", commandInterpreterVerb, nullptr,
         "runs a command line through the machine's command interpreter"},
        {"locks", "show DIR locks", nullptr, showLocks, "the files marked as in use"},
        {"moves", "show DIR moves", nullptr, showPendingMoves, "the moves and deletions waiting for a restart"},
        {"snapshot", "snapshot DIR", snapshotVerb, nullptr,
         "prints the whole machine as canonical text\n"
         "Files with size, checksum and attributes, the registry and every other table of the store, in a\n"
         "fixed order: two snapshots compare with diff."},
        {"fonts", "show DIR fonts", nullptr, showFonts, "the font resources programs have added"},
        {"program", "program DIR add PATH [--pid N] | end PID", programVerb, nullptr,
         "adds a running program to the session (printing its pid), or ends one"},
        {"window", "window DIR add PID TITLE [--hidden] [--minimized]", windowVerb, nullptr,
         "gives a running program a window (printing its handle)"},
        {"programs", "show DIR programs", nullptr, showPrograms, "the running programs and their windows"},
        {"network", "network DIR add NAME [--user U] [--password-stdin] [--unreachable] [--address A] | share ... | host ...",
         networkVerb, showNetwork,
         "adds a network computer, a share of one, or a host name\n"
         "add NAME: --user U, --password-stdin (the password from standard input, never the command line),\n"
         "--unreachable, --address A; share NAME SHARE [FOLDER]; host NAME ADDRESS. 'show DIR network' lists them."},
        {"device", "device DIR add INSTANCE-ID --hardware-id ID [options] | remove INSTANCE-ID", deviceVerb, nullptr,
         "adds a Plug and Play device, or removes one as the device manager does\n"
         "--hardware-id ID (repeatable), --class C (Printer, Image, Ports, USB, Unknown get their GUID),\n"
         "--class-guid G, --enumerator E (default: the instance id's first part), --description D,\n"
         "--absent (not plugged in), --no-status (its node status cannot be read), --value NAME=VALUE (a\n"
         "device-key value such as PortName, repeatable)."},
        {"devices", "show DIR devices", nullptr, showDevices, "the devices with their IDs, drivers and device-key values"},
        {"infs", "show DIR infs", nullptr, showInfStore, "the INF store: oemN.inf files and where they came from"},
        {"driver-cache", "driver-cache DIR", driverCacheVerb, nullptr,
         "puts the printer-driver files Windows keeps for itself in place\n"
         "Up to XP and Server 2003 driver.cab in the Driver Cache with drvindex.inf; on Vista the printer\n"
         "folder of the driver store."},
        {"stand-in", "stand-in DIR PATH [--exit N] [--run-ms N]", standInVerb, nullptr,
         "puts the generic stand-in program at a Windows path\n"
         "Started, it writes a 'program' journal entry (its command line, folder and user) and exits with\n"
         "--exit N (default 0, the whole Windows code) after running --run-ms N milliseconds (default 0)."},
        {"rundll32", "rundll32 DIR printui.dll,PrintUIEntry /k /n PRINTER", rundll32Verb, nullptr,
         "runs the machine's rundll32 stand-in: the printer's Windows test page\n"
         "The page goes to the print sink ('show DIR printed'); an unknown printer fails with 1801, a\n"
         "stopped spooler with 1722."},
        {"shell", "shell DIR open|openas FILE [PARAMETERS]", shellVerb, nullptr,
         "asks the machine's shell to open a file and prints its answer\n"
         "Above 32: taken (a 'shell-execute' journal entry); 2: no such file; 31: no program is\n"
         "associated with the type. 'open' takes addresses, folders, programs and types with a class\n"
         "under HKEY_CLASSES_ROOT (import a .reg file with [HKEY_CLASSES_ROOT\\.ext] @=\"class\");\n"
         "'openas' (the 'open with' choice) takes any file that exists."},
        {"printed", "show DIR printed", nullptr, showPrinted,
         "the pages printed on the machine's printers\n"
         "One line each: printer, title, paper and quality, separated by tabs; with the setting\n"
         "print_pictures=1 also the PNG picture of the page (picture=PATH)."},
    };
}

}  // namespace plat
