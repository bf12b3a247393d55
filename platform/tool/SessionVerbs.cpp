/*
 * Sets up and lists what a machine's session holds: loaded fonts, running programs with their
 * windows, and network computers, shares and host names. The adding verbs parse their words and
 * options, fill a record, hand it to one of the platform's add calls and print any number that a
 * later command needs. A window names its program by pid, so the pid printed by "program add"
 * feeds "window add" and "program end". Exit codes are 2 for bad usage and 1 for a failed call.
 */
#include "platform/tool/SessionVerbs.h"

#include <cstdio>
#include <iostream>

#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/HostNames.h"
#include "platform/NetShares.h"
#include "platform/Network.h"
#include "platform/RunningPrograms.h"
#include "platform/fixtures/Fonts.h"
#include "platform/fixtures/HostNames.h"
#include "platform/fixtures/NetShares.h"
#include "platform/fixtures/RunningPrograms.h"
#include "platform/tool/Options.h"

namespace plat {

namespace {

int usage(const char* text) {
    std::fprintf(stderr, "usage: machine %s\n", text);
    return 2;
}

// Reads lastError(), so it must follow the failing call with no other platform call between.
int failed(const char* verb) {
    std::fprintf(stderr, "machine %s: error %u\n", verb, lastError());
    return 1;
}

constexpr const char* kProgramUsage = "program DIR add PATH [--pid N] | end PID";
constexpr const char* kWindowUsage = "window DIR add PID TITLE [--hidden] [--minimized]";
constexpr const char* kNetworkUsage =
    "network DIR add NAME [--user U] [--password-stdin] [--unreachable] [--address A] | share NAME SHARE [FOLDER] | "
    "host NAME ADDRESS";

}  // namespace

int showFonts(Machine& machine) {
    for (const auto& path : loadedFontResources(machine)) std::printf("%s\n", path.c_str());
    return 0;
}

// program DIR add PATH [--pid N] (prints the pid) | end PID
int programVerb(Machine&, const std::vector<std::string>& args) {
    VerbOptions a;
    if (!a.parse("program", args, {{"pid", true}})) return usage(kProgramUsage);
    // A reference into a, valid as long as a lives and is not parsed again.
    const auto& words = a.words();
    if (words.size() == 2 && words[0] == "add") {
        // Stays 0 when --pid is absent. The number printed below is the variable's value after the
        // call, not the option's text.
        std::uint32_t pid = 0;
        if (!a.number("pid", pid)) return usage(kProgramUsage);
        if (!addRunningProgram(words[1], pid)) return failed("program");
        std::printf("%u\n", pid);
        return 0;
    }
    std::uint32_t pid = 0;
    // --pid belongs to "add" alone, so "end 5 --pid 5" falls through to the usage text, as does a
    // PID that is not a number.
    if (words.size() == 2 && words[0] == "end" && !a.has("pid") && parseNumber(words[1], pid))
        return endRunningProgram(pid) ? 0 : failed("program");
    return usage(kProgramUsage);
}

// window DIR add PID TITLE [--hidden] [--minimized] (prints the window's handle)
int windowVerb(Machine&, const std::vector<std::string>& args) {
    VerbOptions a;
    ProgramWindow window;
    // Evaluated from left to right: the words are indexed only after their count is known to be 3,
    // and parseNumber() then writes directly into window.pid.
    if (!a.parse("window", args, {{"hidden", false}, {"minimized", false}}) || a.words().size() != 3 ||
        a.words()[0] != "add" || !parseNumber(a.words()[1], window.pid))
        return usage(kWindowUsage);
    window.title = a.words()[2];
    window.visible = !a.has("hidden");
    window.minimized = a.has("minimized");
    std::uint32_t handle = 0;
    if (!addProgramWindow(window, handle)) return failed("window");
    std::printf("%u\n", handle);
    return 0;
}

int showPrograms(Machine&) {
    // Fetched once and matched by pid for each program below. A window whose pid belongs to no
    // listed program is not printed.
    const auto windows = programWindows();
    for (const auto& program : runningPrograms()) {
        std::printf("%u %s\n", program.pid, program.path.c_str());
        for (const auto& w : windows) {
            if (w.pid != program.pid) continue;
            std::printf("\twindow %u \"%s\"%s%s\n", w.handle, w.title.c_str(), w.visible ? "" : " hidden",
                        w.minimized ? " minimized" : "");
        }
    }
    return 0;
}

// network DIR add NAME [--user U] [--password-stdin] [--unreachable] [--address A]
//       | share NAME SHARE [FOLDER] | host NAME ADDRESS
// The password is read from standard input so that it never stands in a command line.
int networkVerb(Machine&, const std::vector<std::string>& args) {
    VerbOptions a;
    if (!a.parse("network", args,
                 {{"user", true}, {"password-stdin", false}, {"unreachable", false}, {"address", true}}))
        return usage(kNetworkUsage);
    const auto& words = a.words();
    if (words.size() == 2 && words[0] == "add") {
        NetworkComputer computer;
        computer.name = words[1];
        computer.user = a.text("user");
        computer.reachable = !a.has("unreachable");
        std::string password;
        if (a.has("password-stdin")) {
            // Takes one line only. Input with Windows line ends leaves a "\r" behind, so "pw\r" is
            // cut to "pw"; the test for empty must come first because back() on an empty string is
            // undefined.
            std::getline(std::cin, password);
            if (!password.empty() && password.back() == '\r') password.pop_back();
        }
        if (!addNetworkComputer(computer, password)) return failed("network");
        const std::string address = a.text("address");
        // The address is optional and goes into the host names, the same place the "host" form
        // writes to.
        if (!address.empty() && !addHostName(computer.name, address)) return failed("network");
        return 0;
    }
    // These four options describe a computer being added. Given with "share" or "host" they lead
    // to the usage text instead of being ignored.
    const bool addOnly = a.has("user") || a.has("password-stdin") || a.has("unreachable") || a.has("address");
    // Three words leave out the folder, which is then passed as an empty string; the count is
    // tested before any word is read.
    if (!addOnly && (words.size() == 3 || words.size() == 4) && words[0] == "share")
        return addNetworkShare(words[1], words[2], words.size() == 4 ? words[3] : "") ? 0 : failed("network");
    if (!addOnly && words.size() == 3 && words[0] == "host")
        return addHostName(words[1], words[2]) ? 0 : failed("network");
    return usage(kNetworkUsage);
}

// Prints four kinds of line, each opening with its own word (computer, share, host, connection),
// so the output can be told apart line by line.
int showNetwork(Machine&) {
    for (const auto& c : networkComputers())
        std::printf("computer %s%s user=\"%s\"\n", c.name.c_str(), c.reachable ? "" : " unreachable", c.user.c_str());
    for (const auto& s : networkShares())
        std::printf("share \\\\%s\\%s %s\n", s.computer.c_str(), s.share.c_str(), s.host.c_str());
    for (const auto& [name, address] : hostNames()) std::printf("host %s %s\n", name.c_str(), address.c_str());
    for (const auto& c : netConnections()) std::printf("connection %s user=\"%s\"\n", c.remote.c_str(), c.user.c_str());
    return 0;
}

}  // namespace plat
