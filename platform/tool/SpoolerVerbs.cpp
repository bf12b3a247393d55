/*
 * Turns the command lines of the spooler and service verbs into records for the machine's store,
 * and prints that store back as tab-separated lines. Each adding verb follows the same path: parse
 * the options, check the plain words, fill a record, then hand it to a seeding call. The show
 * functions list the stored records and change nothing. The library calls here get no machine
 * argument, so they rely on main having picked the machine with Machine::use first. Exit codes are
 * shared by the verbs: 0 for done, 1 when the machine refused, 2 for a bad command line.
 */
#include "platform/tool/SpoolerVerbs.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PortMonitor.h"
#include "platform/Services.h"
#include "platform/ServicesText.h"
#include "platform/Spooler.h"
#include "platform/fixtures/PortMonitor.h"
#include "platform/fixtures/Services.h"
#include "platform/fixtures/Spooler.h"
#include "platform/tool/Options.h"

namespace plat {

namespace {

// Reads lastError() itself, so call it straight after the call that failed; another platform call
// in between could replace the code.
int failed(const char* what) {
    std::fprintf(stderr, "machine %s: failed with error %u\n", what, lastError());
    return 1;
}

// The text comes without the leading "machine ", which is added here. A text with a second line,
// as in serviceVerb, has to carry the word itself on that line.
int usage(const char* text) {
    std::fprintf(stderr, "usage: machine %s\n", text);
    return 2;
}

// A state outside these four, such as a paused service, prints as "unknown".
const char* stateName(std::uint32_t state) {
    switch (state) {
        case kServiceStopped: return "stopped";
        case kServiceStartPending: return "start-pending";
        case kServiceStopPending: return "stop-pending";
        case kServiceRunning: return "running";
        default: return "unknown";
    }
}

}  // namespace

int printerVerb(Machine&, const std::vector<std::string>& raw) {
    const char* text =
        "printer DIR add NAME --driver D --port P [--share S] [--comment C] [--attributes N] [--server \\\\HOST] "
        "[--fax] [--paused] [--default]";
    VerbOptions a;
    // In the option table true marks an option that takes a value and false a bare flag. Flags are
    // asked for with has(), the others with text(), number() or all().
    if (!a.parse("printer", raw,
                 {{"driver", true}, {"port", true}, {"share", true}, {"comment", true}, {"attributes", true},
                  {"server", true}, {"fax", false}, {"paused", false}, {"default", false}}))
        return usage(text);
    if (a.words().size() != 2 || a.words()[0] != "add") return usage(text);
    PrinterInfo p;
    p.name = a.words()[1];
    p.driverName = a.text("driver");
    p.portName = a.text("port");
    p.shareName = a.text("share");
    p.comment = a.text("comment");
    p.serverName = a.text("server");
    // Without --attributes the printer starts from the queued bit alone. A given number replaces
    // that default, and the bits below are then added to it.
    if (!a.number("attributes", p.attributes, kPrinterAttributeQueued)) return usage(text);
    // A server name decides between a local printer and a connection. With --server \\HOST and the
    // name Laser, the stored name becomes \\HOST\Laser, the local bit is cleared even if
    // --attributes set it, and the network bit is set.
    if (p.serverName.empty()) {
        p.attributes |= kPrinterAttributeLocal;
    } else {
        p.attributes |= kPrinterAttributeNetwork;
        p.attributes &= ~static_cast<std::uint32_t>(kPrinterAttributeLocal);
        p.name = p.serverName + "\\" + p.name;
    }
    if (!p.shareName.empty()) p.attributes |= kPrinterAttributeShared;
    if (a.has("fax")) p.attributes |= kPrinterAttributeFax;
    if (a.has("paused")) p.status |= kPrinterStatusPaused;
    if (!seedPrinter(p)) return failed("printer");
    // The printer has to exist before it can become the default, and it is named by p.name, which
    // already holds the server part for a connection. If this step fails the verb returns 1, but
    // the printer added above stays.
    if (a.has("default") && !setDefaultPrinter(p.name)) return failed("printer");
    return 0;
}

int driverVerb(Machine&, const std::vector<std::string>& raw) {
    const char* text =
        "driver DIR add NAME [--env E] [--version N] [--driver-file F] [--data-file F] [--config-file F] "
        "[--help-file F] [--dependent F]... [--monitor M]";
    VerbOptions a;
    if (!a.parse("driver", raw,
                 {{"env", true}, {"version", true}, {"driver-file", true}, {"data-file", true}, {"config-file", true},
                  {"help-file", true}, {"dependent", true}, {"monitor", true}}))
        return usage(text);
    if (a.words().size() != 2 || a.words()[0] != "add") return usage(text);
    DriverInfo d;
    d.name = a.words()[1];
    // Stays empty without --env. The verb's help promises the machine's own environment as the
    // default, so that choice is left to the seeding call.
    d.environment = a.text("env");
    if (!a.number("version", d.version, 3)) return usage(text);
    d.driverPath = a.text("driver-file", "UNIDRV.DLL");
    d.dataFile = a.text("data-file");
    d.configFile = a.text("config-file");
    d.helpFile = a.text("help-file");
    // --dependent may be repeated, so all its values are collected, unlike the single-valued
    // options around it.
    d.dependentFiles = a.all("dependent");
    d.monitorName = a.text("monitor");
    return seedPrinterDriver(d) ? 0 : failed("driver");
}

int portVerb(Machine&, const std::vector<std::string>& raw) {
    const char* text = "port DIR add NAME [--monitor M]";
    VerbOptions a;
    if (!a.parse("port", raw, {{"monitor", true}}) || a.words().size() != 2 || a.words()[0] != "add")
        return usage(text);
    // The same monitor name goes into two fields of the port record. The braces below fill that
    // record by position, so a change to its field order must be followed here.
    std::string monitor = a.text("monitor", "Local Port");
    return seedPort({a.words()[1], monitor, monitor, 0x3}) ? 0 : failed("port");
}

int jobVerb(Machine&, const std::vector<std::string>& raw) {
    const char* text = "job DIR add PRINTER DOCUMENT [--status N] [--after READS (--then N | --finishes)]";
    VerbOptions a;
    if (!a.parse("job", raw, {{"status", true}, {"after", true}, {"then", true}, {"finishes", false}}))
        return usage(text);
    if (a.words().size() != 3 || a.words()[0] != "add") return usage(text);
    JobScript script;
    std::uint32_t reads = 0, status = 0;
    // The numbers are all parsed before any is used, so a malformed one is a usage error even
    // where its value would not matter.
    if (!a.number("after", reads) || !a.number("then", script.thenStatus) ||
        !a.number("status", status, kJobStatusPrinting))
        return usage(text);
    // Only --after gives the job a scripted change. "--after 2 --then 128" stores reads 2 and
    // thenStatus 128; without --after, a --then value is dropped by setting thenStatus back to 0.
    if (a.has("after")) {
        script.reads = static_cast<int>(reads);
        script.finishes = a.has("finishes");
    } else {
        script.thenStatus = 0;
    }
    // Id 0 means that no job was added. A real id is printed alone on its line, so that a script
    // can pick it up.
    std::uint32_t id = seedJob(a.words()[1], a.words()[2], status, script);
    if (id == 0) return failed("job");
    std::printf("%u\n", id);
    return 0;
}

int serviceVerb(Machine&, const std::vector<std::string>& raw) {
    const char* text =
        "service DIR add NAME [--display D] [--binary P] [--start auto|demand|disabled] [--depends A,B] [--running] "
        "[--start-polls N] [--stop-polls N] [--wait-hint MS] [--stalls] [--start-error N] [--stop-error N] "
        "[--description T]\n       machine service DIR start|stop NAME";
    VerbOptions a;
    if (!a.parse("service", raw,
                 {{"display", true}, {"binary", true}, {"start", true}, {"depends", true}, {"running", false},
                  {"start-polls", true}, {"stop-polls", true}, {"wait-hint", true}, {"stalls", false},
                  {"start-error", true}, {"stop-error", true}, {"description", true}}))
        return usage(text);
    if (a.words().size() != 2) return usage(text);
    const std::string& name = a.words()[1];
    // Starting and stopping need nothing but the name, so they are done before the configuration
    // for "add" is built.
    if (a.words()[0] == "start" || a.words()[0] == "stop")
        return setServiceState(name, a.words()[0] == "start" ? kServiceRunning : kServiceStopped) ? 0
                                                                                                 : failed("service");
    if (a.words()[0] != "add") return usage(text);
    ServiceConfig c;
    c.name = name;
    c.displayName = a.text("display");
    // For a service named Demo the default is %SystemRoot%\system32\Demo.exe. The variable is
    // stored as written and not expanded here.
    c.binaryPath = a.text("binary", "%SystemRoot%\\system32\\" + name + ".exe");
    const std::string start = a.text("start", "demand");
    // This check must come before the mapping below, whose last branch would take any misspelt
    // word as a demand start.
    if (start != "auto" && start != "demand" && start != "disabled") {
        std::fprintf(stderr, "machine service: --start is auto, demand or disabled, not \"%s\"\n", start.c_str());
        return usage(text);
    }
    c.startType = start == "auto" ? kServiceAutoStart : start == "disabled" ? kServiceDisabled : kServiceDemandStart;
    // "--depends A,B" becomes the two entries A and B; showServices joins them with a comma again.
    c.dependencies = splitText(a.text("depends"), ',');
    c.description = a.text("description");
    ServiceBehaviour b;
    if (!a.number("start-polls", b.startPolls) || !a.number("stop-polls", b.stopPolls) ||
        !a.number("wait-hint", b.waitHint) || !a.number("start-error", b.startError) ||
        !a.number("stop-error", b.stopError))
        return usage(text);
    b.stalls = a.has("stalls");
    // With --running the service is stored as running from the outset, without going through
    // setServiceState.
    return addService(c, a.has("running") ? kServiceRunning : kServiceStopped, b) ? 0 : failed("service");
}

int spoolerFaultVerb(Machine&, const std::vector<std::string>& raw) {
    const char* text = "spooler-fault DIR CALL --error N [--target NAME] [--skip N] [--times N|-1]";
    VerbOptions a;
    if (!a.parse("spooler-fault", raw, {{"error", true}, {"target", true}, {"skip", true}, {"times", true}}))
        return usage(text);
    // An omitted number passes the parsing below with its default, so the presence of --error has
    // to be asked for separately.
    if (a.words().size() != 1 || !a.has("error")) return usage(text);
    std::uint32_t error = 0, skip = 0;
    std::int32_t times = 1;
    // times is signed because -1 stands for "always"; left out, it is 1. With --skip 2 and no
    // --times, two matching calls succeed, the third fails and later ones succeed again.
    if (!a.number("error", error) || !a.number("skip", skip) || !a.signedNumber("times", times, 1)) return usage(text);
    return addSpoolerFault(a.words()[0], a.text("target"), error, skip, times) ? 0 : failed("spooler-fault");
}

int showPrinters(Machine&) {
    for (const auto& p : listPrinters()) {
        // The trailing "default" and "pending-deletion" columns appear only when their bits are
        // set, so a reader must look for the words and not count columns.
        std::printf("%s\tdriver=%s\tport=%s\tshare=%s\tattributes=0x%X\t%s%s%s\n", p.name.c_str(), p.driverName.c_str(),
                    p.portName.c_str(), p.shareName.c_str(), p.attributes,
                    (p.status & kPrinterStatusPaused) ? "paused" : "ready",
                    (p.attributes & kPrinterAttributeDefault) ? "\tdefault" : "",
                    (p.status & kPrinterStatusPendingDeletion) ? "\tpending-deletion" : "");
    }
    return 0;
}

int showDrivers(Machine&) {
    for (const auto& d : listPrinterDrivers()) {
        std::printf("%s\t%s\tversion=%u\t%s", d.name.c_str(), d.environment.c_str(), d.version, d.driverPath.c_str());
        // Empty paths are left out along with their tab. The fifth column may therefore be the
        // data, configuration or help file, or already a dependent file.
        for (const std::string* f : {&d.dataFile, &d.configFile, &d.helpFile}) {
            if (!f->empty()) std::printf("\t%s", f->c_str());
        }
        for (const auto& f : d.dependentFiles) std::printf("\t%s", f.c_str());
        std::printf("\n");
    }
    return 0;
}

int showPorts(Machine&) {
    // Fetched once, before the loop, and then matched against each port by name.
    const std::vector<TcpPortSettings> settings = listTcpPortSettings();
    for (const auto& p : listPorts()) {
        std::printf("%s\t%s", p.name.c_str(), p.monitorName.c_str());
        for (const auto& s : settings) {
            // Names are compared without regard to ASCII case. A port with no matching TCP
            // settings prints just its name and monitor; the line break after this loop ends the
            // line either way.
            if (!equalsNoCaseAscii(s.portName, p.name)) continue;
            std::printf("\thost=%s\tprotocol=%s\tport=%u\tqueue=%s\tip=%s\tsnmp=%s\tcommunity=%s\tdevice-index=%u"
                        "\tdouble-spool=%u",
                        s.hostAddress.c_str(), s.protocol == kProtocolLpr ? "lpr" : "raw", s.portNumber,
                        s.queue.c_str(), s.ipAddress.c_str(), s.snmpEnabled ? "on" : "off", s.snmpCommunity.c_str(),
                        s.snmpDevIndex, s.doubleSpool);
        }
        std::printf("\n");
    }
    return 0;
}

int showMonitors(Machine&) {
    for (const auto& m : listMonitors())
        std::printf("%s\t%s\t%s\n", m.name.c_str(), m.environment.c_str(), m.dllName.c_str());
    return 0;
}

int showJobs(Machine&) {
    for (const auto& j : listJobs())
        std::printf("%u\t%s\t%s\tstatus=0x%X\n", j.jobId, j.printerName.c_str(), j.document.c_str(), j.status);
    return 0;
}

int showServices(Machine&) {
    for (const auto& s : listServices()) {
        std::string deps;
        // The comma goes in front of each entry but the first: A gives "A", then B gives "A,B". An
        // empty result also drops the "depends=" column below.
        for (const auto& d : s.config.dependencies) deps += (deps.empty() ? "" : ",") + d;
        std::printf("%s\t%s\t%s%s%s%s\n", s.config.name.c_str(), stateName(s.status.currentState),
                    s.config.binaryPath.c_str(), deps.empty() ? "" : "\tdepends=", deps.c_str(),
                    s.markedForDelete ? "\tmarked-for-delete" : "");
    }
    return 0;
}

}  // namespace plat
