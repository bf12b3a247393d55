#include "platform/tool/SpoolerVerbs.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/Errors.h"
#include "platform/Services.h"
#include "platform/ServicesText.h"
#include "platform/Spooler.h"

namespace plat {

namespace {

// Positional words and "--name value" options; a flag without value is in `flags`.
struct Args {
    std::vector<std::string> words;
    std::multimap<std::string, std::string> options;
    std::vector<std::string> flags;

    bool has(const std::string& flag) const {
        for (const auto& f : flags) {
            if (f == flag) return true;
        }
        return false;
    }
    std::string get(const std::string& name, const std::string& fallback = "") const {
        auto it = options.find(name);
        return it == options.end() ? fallback : it->second;
    }
    std::vector<std::string> all(const std::string& name) const {
        std::vector<std::string> out;
        auto range = options.equal_range(name);
        for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
        return out;
    }
    std::uint32_t number(const std::string& name, std::uint32_t fallback = 0) const {
        std::string v = get(name);
        return v.empty() ? fallback : static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 0));
    }
};

// Options that stand alone, without a value.
bool isFlag(const std::string& name) {
    return name == "--paused" || name == "--default" || name == "--running" || name == "--stalls" ||
           name == "--finishes" || name == "--fax";
}

Args parse(const std::vector<std::string>& args) {
    Args out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) == 0) {
            if (isFlag(a)) {
                out.flags.push_back(a);
            } else if (i + 1 < args.size()) {
                out.options.emplace(a, args[++i]);
            }
        } else {
            out.words.push_back(a);
        }
    }
    return out;
}

int failed(const char* what) {
    std::fprintf(stderr, "machine %s: failed with error %u\n", what, lastError());
    return 1;
}

int usage(const char* text) {
    std::fprintf(stderr, "usage: machine %s\n", text);
    return 2;
}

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
    Args a = parse(raw);
    if (a.words.size() != 2 || a.words[0] != "add") return usage(text);
    PrinterInfo p;
    p.name = a.words[1];
    p.driverName = a.get("--driver");
    p.portName = a.get("--port");
    p.shareName = a.get("--share");
    p.comment = a.get("--comment");
    p.serverName = a.get("--server");
    p.attributes = a.number("--attributes", kPrinterAttributeQueued);
    if (p.serverName.empty()) {
        p.attributes |= kPrinterAttributeLocal;
    } else {
        p.attributes |= kPrinterAttributeNetwork;
        p.attributes &= ~static_cast<std::uint32_t>(kPrinterAttributeLocal);
        p.name = p.serverName + "\\" + p.name;
    }
    if (!p.shareName.empty()) p.attributes |= kPrinterAttributeShared;
    if (a.has("--fax")) p.attributes |= kPrinterAttributeFax;
    if (a.has("--paused")) p.status |= kPrinterStatusPaused;
    if (!seedPrinter(p)) return failed("printer");
    if (a.has("--default") && !setDefaultPrinter(p.name)) return failed("printer");
    return 0;
}

int driverVerb(Machine&, const std::vector<std::string>& raw) {
    const char* text =
        "driver DIR add NAME [--env E] [--version N] [--driver-file F] [--data-file F] [--config-file F] "
        "[--help-file F] [--dependent F]... [--monitor M]";
    Args a = parse(raw);
    if (a.words.size() != 2 || a.words[0] != "add") return usage(text);
    DriverInfo d;
    d.name = a.words[1];
    d.environment = a.get("--env");
    d.version = a.number("--version", 3);
    d.driverPath = a.get("--driver-file", "UNIDRV.DLL");
    d.dataFile = a.get("--data-file");
    d.configFile = a.get("--config-file");
    d.helpFile = a.get("--help-file");
    d.dependentFiles = a.all("--dependent");
    d.monitorName = a.get("--monitor");
    return seedPrinterDriver(d) ? 0 : failed("driver");
}

int portVerb(Machine&, const std::vector<std::string>& raw) {
    Args a = parse(raw);
    if (a.words.size() != 2 || a.words[0] != "add") return usage("port DIR add NAME [--monitor M]");
    std::string monitor = a.get("--monitor", "Local Port");
    return seedPort({a.words[1], monitor, monitor, 0x3}) ? 0 : failed("port");
}

int jobVerb(Machine&, const std::vector<std::string>& raw) {
    const char* text = "job DIR add PRINTER DOCUMENT [--status N] [--after READS (--then N | --finishes)]";
    Args a = parse(raw);
    if (a.words.size() != 3 || a.words[0] != "add") return usage(text);
    JobScript script;
    if (!a.get("--after").empty()) {
        script.reads = static_cast<int>(a.number("--after"));
        script.thenStatus = a.number("--then");
        script.finishes = a.has("--finishes");
    }
    std::uint32_t id = seedJob(a.words[1], a.words[2], a.number("--status", kJobStatusPrinting), script);
    if (id == 0) return failed("job");
    std::printf("%u\n", id);
    return 0;
}

int serviceVerb(Machine&, const std::vector<std::string>& raw) {
    const char* text =
        "service DIR add NAME [--display D] [--binary P] [--start auto|demand|disabled] [--depends A,B] [--running] "
        "[--start-polls N] [--stop-polls N] [--wait-hint MS] [--stalls] [--start-error N] [--stop-error N] "
        "[--description T]\n       machine service DIR start|stop NAME";
    Args a = parse(raw);
    if (a.words.size() != 2) return usage(text);
    const std::string& name = a.words[1];
    if (a.words[0] == "start" || a.words[0] == "stop")
        return setServiceState(name, a.words[0] == "start" ? kServiceRunning : kServiceStopped) ? 0 : failed("service");
    if (a.words[0] != "add") return usage(text);
    ServiceConfig c;
    c.name = name;
    c.displayName = a.get("--display");
    c.binaryPath = a.get("--binary", "%SystemRoot%\\system32\\" + name + ".exe");
    std::string start = a.get("--start", "demand");
    c.startType = start == "auto" ? kServiceAutoStart : start == "disabled" ? kServiceDisabled : kServiceDemandStart;
    c.dependencies = splitText(a.get("--depends"), ',');
    c.description = a.get("--description");
    ServiceBehaviour b;
    b.startPolls = a.number("--start-polls");
    b.stopPolls = a.number("--stop-polls");
    b.waitHint = a.number("--wait-hint");
    b.stalls = a.has("--stalls");
    b.startError = a.number("--start-error");
    b.stopError = a.number("--stop-error");
    return addService(c, a.has("--running") ? kServiceRunning : kServiceStopped, b) ? 0 : failed("service");
}

int spoolerFaultVerb(Machine&, const std::vector<std::string>& raw) {
    const char* text = "spooler-fault DIR CALL --error N [--target NAME] [--skip N] [--times N|-1]";
    Args a = parse(raw);
    if (a.words.size() != 1 || a.get("--error").empty()) return usage(text);
    int times = std::atoi(a.get("--times", "1").c_str());
    return addSpoolerFault(a.words[0], a.get("--target"), a.number("--error"), a.number("--skip"), times)
               ? 0
               : failed("spooler-fault");
}

int showPrinters(Machine&) {
    for (const auto& p : listPrinters()) {
        std::printf("%s\tdriver=%s\tport=%s\tshare=%s\tattributes=0x%X\t%s%s\n", p.name.c_str(), p.driverName.c_str(),
                    p.portName.c_str(), p.shareName.c_str(), p.attributes,
                    (p.status & kPrinterStatusPaused) ? "paused" : "ready",
                    (p.attributes & kPrinterAttributeDefault) ? "\tdefault" : "");
    }
    return 0;
}

int showDrivers(Machine&) {
    for (const auto& d : listPrinterDrivers()) {
        std::printf("%s\t%s\tversion=%u\t%s", d.name.c_str(), d.environment.c_str(), d.version, d.driverPath.c_str());
        for (const std::string* f : {&d.dataFile, &d.configFile, &d.helpFile}) {
            if (!f->empty()) std::printf("\t%s", f->c_str());
        }
        for (const auto& f : d.dependentFiles) std::printf("\t%s", f.c_str());
        std::printf("\n");
    }
    return 0;
}

int showPorts(Machine&) {
    for (const auto& p : listPorts()) std::printf("%s\t%s\n", p.name.c_str(), p.monitorName.c_str());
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
        for (const auto& d : s.config.dependencies) deps += (deps.empty() ? "" : ",") + d;
        std::printf("%s\t%s\t%s%s%s%s\n", s.config.name.c_str(), stateName(s.status.currentState),
                    s.config.binaryPath.c_str(), deps.empty() ? "" : "\tdepends=", deps.c_str(),
                    s.markedForDelete ? "\tmarked-for-delete" : "");
    }
    return 0;
}

}  // namespace plat
