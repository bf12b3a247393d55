// The `machine` tool: creates, seeds and inspects stand-in Windows machines.
//   machine create DIR [--os xp]      machine set DIR NAME VALUE
//   machine show DIR [WHAT]           machine help [VERB]

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/StandInTools.h"
#include "platform/tool/Options.h"
#include "platform/tool/Verbs.h"

namespace {

// The verbs of the tool itself; the services' verbs come from plat::toolVerbs().
const plat::ToolVerb kOwnVerbs[] = {
    {"create", "create DIR [--os NAME]", nullptr, nullptr,
     "makes a new machine in an empty or missing folder\n"
     "NAME is the Windows it plays (default xp): "},
    {"set", "set DIR NAME VALUE", nullptr, nullptr, "changes a setting of the machine (machine help settings)"},
    {"show", "show DIR [WHAT]", nullptr, nullptr,
     "prints the settings (the default), drives, journal or another part of the machine"},
    {"help", "help [VERB|settings]", nullptr, nullptr, "tells what a verb does, or lists the settings"},
};

// Printed at the end of the full verb list only, not with the help of a single verb.
const char* const kEnvironmentHelp =
    "Environment:\n"
    "  UNINSTALLER_MACHINE       the machine a program uses; without it, the machine whose drive holds\n"
    "                            the program\n"
    "  UNINSTALLER_CWD           the Windows current folder a program starts in; the machine sets it\n"
    "                            for the programs it starts (default C:\\)\n"
    "  UNINSTALLER_MACHINE_TOOL  the tool that new machines get as their command interpreter\n";

// Cuts the help text at its first line break: "adds a printer\n--share S..." gives "adds a
// printer". A null help gives an empty string, which listVerbs prints as usage alone.
std::string summaryOf(const plat::ToolVerb& verb) {
    if (!verb.help) return {};
    const char* end = std::strchr(verb.help, '\n');
    return end ? std::string(verb.help, end) : std::string(verb.help);
}

// Takes the stream as a parameter because the same list serves as requested help on stdout and as
// an error message on stderr.
void listVerbs(std::FILE* out) {
    std::fprintf(out, "usage: machine VERB DIR [ARGS...]    (DIR: the machine's folder)\n\n");
    auto line = [out](const plat::ToolVerb& verb) {
        const std::string summary = summaryOf(verb);
        // A usage of up to 44 characters shares its line with the summary; a longer one pushes the
        // summary to the next line. Both layouts start the summary after 55 characters: 2 + 8
        // ("machine ") + 44 + 1 in the one, 2 + 52 + 1 in the other. Change these widths together.
        if (summary.empty() || std::strlen(verb.usage) > 44) {
            std::fprintf(out, "  machine %s\n", verb.usage);
            if (!summary.empty()) std::fprintf(out, "  %-52s %s\n", "", summary.c_str());
        } else {
            std::fprintf(out, "  machine %-44s %s\n", verb.usage, summary.c_str());
        }
    };
    for (const auto& verb : kOwnVerbs) line(verb);
    for (const auto& verb : plat::toolVerbs()) line(verb);
    std::fprintf(out, "\n'machine help VERB' tells more; 'machine help settings' lists the settings.\n\n%s",
                 kEnvironmentHelp);
}

// Returns the exit code for a bad command line, so callers can print the list and leave in one
// statement.
int usage() {
    listVerbs(stderr);
    return 2;
}

void listSettings(std::FILE* out) {
    std::fprintf(out, "Settings (machine set DIR NAME VALUE; 'machine show DIR settings' prints them):\n");
    for (const auto& setting : plat::knownSettings()) {
        // The empty argument fills the padded name column of the second line, which sets the
        // values below the meaning.
        std::fprintf(out, "  %-24s %s\n  %-24s   values: %s", setting.name, setting.meaning, "",
                     plat::settingValuesText(setting).c_str());
        // A setting whose initial value is null or empty gets no remark about new machines.
        if (setting.initial && *setting.initial) std::fprintf(out, "; a new machine has %s", setting.initial);
        std::fprintf(out, "\n");
    }
}

// Looks through the tool's own verbs first, then the services' rows, and returns null for an
// unknown name. The pointer stays valid for the rest of the run, since both tables are static.
const plat::ToolVerb* findVerb(const std::string& name) {
    for (const auto& verb : kOwnVerbs) {
        if (name == verb.name) return &verb;
    }
    // Must be static: toolVerbs() returns a new vector, and a pointer into a local one would
    // dangle once this function returns.
    static const std::vector<plat::ToolVerb> verbs = plat::toolVerbs();
    for (const auto& verb : verbs) {
        if (name == verb.name) return &verb;
    }
    return nullptr;
}

// machine help [VERB|settings]: to stdout, exit 0; an unknown topic is a usage error.
int help(const std::string& topic) {
    if (topic.empty()) {
        listVerbs(stdout);
        return 0;
    }
    if (topic == "settings") {
        listSettings(stdout);
        return 0;
    }
    const plat::ToolVerb* verb = findVerb(topic);
    if (!verb) {
        std::fprintf(stderr, "machine help: no verb called %s\n", topic.c_str());
        return usage();
    }
    std::printf("usage: machine %s\n", verb->usage);
    // Help texts have no final line break. That lets the text of "create", which ends in "(default
    // xp): ", be continued below with the names on the same line before the break is printed.
    if (verb->help) std::printf("\n%s", verb->help);
    if (topic == "create") {
        const auto names = plat::osProfileNames();
        for (std::size_t i = 0; i < names.size(); ++i) std::printf("%s%s", i ? ", " : "", names[i].c_str());
        std::printf(".");
    }
    std::printf("\n");
    if (topic == "set") {
        std::printf("\n");
        listSettings(stdout);
    }
    if (topic == "show") {
        // These three subjects are built into show() and have no row of their own, so a new one
        // there must be added here by hand. The others come from the rows with a show function.
        std::printf("\nWHAT: settings, drives, journal");
        for (const auto& v : plat::toolVerbs()) {
            if (v.show) std::printf(", %s", v.name);
        }
        std::printf(".\n");
    }
    return 0;
}

// Gets the arguments with DIR still in front, unlike set and show, because main cannot open a
// machine that does not exist yet.
int create(const std::vector<std::string>& args) {
    plat::VerbOptions options;
    if (!options.parse("create", args, {{"os", true}}) || options.words().size() != 1) {
        std::fprintf(stderr, "usage: machine create DIR [--os NAME]\n");
        return 2;
    }
    std::string error;
    if (!plat::Machine::create(options.words()[0], options.text("os", "xp"), error)) {
        std::fprintf(stderr, "machine create: %s (machine help create)\n", error.c_str());
        return 1;
    }
    return 0;
}

// Checks the name and then the value before anything is written. Either being wrong returns 2;
// only a failure to store the setting returns 1.
int set(plat::Machine& m, const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: machine set DIR NAME VALUE\n");
        return 2;
    }
    const plat::SettingInfo* setting = plat::findSetting(args[0]);
    if (!setting) {
        std::fprintf(stderr, "machine set: no setting called %s; the settings are:\n", args[0].c_str());
        for (const auto& known : plat::knownSettings()) std::fprintf(stderr, "  %s\n", known.name);
        return 2;
    }
    std::string why;
    if (!plat::settingValueFits(*setting, args[1], why)) {
        std::fprintf(stderr, "machine set: %s\n", why.c_str());
        return 2;
    }
    return m.setSetting(setting->name, args[1]) ? 0 : 1;
}

int show(plat::Machine& m, const std::vector<std::string>& args) {
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: machine show DIR [WHAT]\n");
        return 2;
    }
    const std::string what = args.empty() ? "" : args[0];
    if (what.empty() || what == "settings") {
        for (const auto& [name, value] : m.settings()) std::printf("%s=%s\n", name.c_str(), value.c_str());
    } else if (what == "drives") {
        for (const auto& d : plat::drives())
            std::printf("%c: %s %s %s\n", d.letter, d.type.c_str(), d.host.c_str(), d.label.c_str());
    } else if (what == "journal") {
        for (const auto& [kind, text] : m.journalEntries()) std::printf("%s: %s\n", kind.c_str(), text.c_str());
    } else {
        // Rows without a show function are passed over, so "show DIR lock" is reported as unknown
        // although lock is a verb, while "show DIR locks" works.
        for (const auto& verb : plat::toolVerbs()) {
            if (verb.show && what == verb.name) return verb.show(m);
        }
        std::fprintf(stderr, "machine show: nothing called %s (machine help show)\n", what.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

// Runs one verb per call. The order of the steps matters: help and unknown verbs are settled
// before a machine is opened, create runs without one, and every other verb needs DIR to name an
// existing machine.
int main(int argc, char** argv) {
    int exitCode = 0;
    // Comes before any look at the arguments, because the same executable can also be started as
    // one of the machine's own tools. When this returns true, the run is over and exitCode holds
    // its result.
    if (plat::runAsStandInTool(argc, argv, exitCode)) return exitCode;
    if (argc < 2) return usage();
    const std::string verb = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (verb == "help" || verb == "--help" || verb == "-h") {
        if (args.size() > 1) return usage();
        if (args.empty()) return help("");
        // "machine help --help" shows the help of the help verb itself.
        return help(args[0] == "--help" || args[0] == "-h" ? "help" : args[0]);
    }
    const plat::ToolVerb* known = findVerb(verb);
    if (!known) {
        std::fprintf(stderr, "machine: no verb called %s\n", verb.c_str());
        return usage();
    }
    // Recognised only in the place of DIR, as in "machine printer --help"; further along it is
    // passed on to the verb like any other argument.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return help(verb);
    if (verb == "create") return create(args);
    if (args.empty()) {
        std::fprintf(stderr, "usage: machine %s\n", known->usage);
        return 2;
    }
    // Has to succeed before current() is dereferenced below. It also sets the machine for the verb
    // functions that ignore their Machine parameter.
    if (!plat::Machine::use(args[0])) {
        std::fprintf(stderr, "machine: no machine in %s\n", args[0].c_str());
        return 1;
    }
    plat::Machine& m = *plat::Machine::current();
    // Drops DIR, so for "machine port DIR add LPT1" the verb sees "add" and "LPT1", which is why
    // the verbs expect "add" as their first word.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // set and show have a null run pointer in their rows, so they must be handled before the test
    // for show-only subjects.
    if (verb == "set") return set(m, rest);
    if (verb == "show") return show(m, rest);
    if (!known->run) {  // a show-only subject used as a verb
        std::fprintf(stderr, "usage: machine %s\n", known->usage);
        return 2;
    }
    return known->run(m, rest);
}
