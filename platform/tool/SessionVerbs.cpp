#include "platform/tool/SessionVerbs.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/HostNames.h"
#include "platform/NetShares.h"
#include "platform/Network.h"
#include "platform/RunningPrograms.h"

namespace plat {

namespace {

int usage(const char* text) {
    std::fprintf(stderr, "usage: machine %s\n", text);
    return 2;
}

int failed(const char* verb) {
    std::fprintf(stderr, "machine %s: error %u\n", verb, lastError());
    return 1;
}

bool number(const std::string& text, std::uint32_t& out) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end || value > 0xFFFFFFFFul) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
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
    if (args.size() >= 2 && args[0] == "add") {
        std::uint32_t pid = 0;
        for (std::size_t i = 2; i < args.size(); ++i) {
            if (args[i] == "--pid" && i + 1 < args.size() && number(args[i + 1], pid)) {
                ++i;
            } else {
                return usage(kProgramUsage);
            }
        }
        if (!addRunningProgram(args[1], pid)) return failed("program");
        std::printf("%u\n", pid);
        return 0;
    }
    std::uint32_t pid = 0;
    if (args.size() == 2 && args[0] == "end" && number(args[1], pid)) return endRunningProgram(pid) ? 0 : failed("program");
    return usage(kProgramUsage);
}

// window DIR add PID TITLE [--hidden] [--minimized] (prints the window's handle)
int windowVerb(Machine&, const std::vector<std::string>& args) {
    ProgramWindow window;
    if (args.size() < 3 || args[0] != "add" || !number(args[1], window.pid)) return usage(kWindowUsage);
    window.title = args[2];
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--hidden") {
            window.visible = false;
        } else if (args[i] == "--minimized") {
            window.minimized = true;
        } else {
            return usage(kWindowUsage);
        }
    }
    std::uint32_t handle = 0;
    if (!addProgramWindow(window, handle)) return failed("window");
    std::printf("%u\n", handle);
    return 0;
}

int showPrograms(Machine&) {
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
    if (args.size() >= 2 && args[0] == "add") {
        NetworkComputer computer;
        computer.name = args[1];
        std::string password, address;
        for (std::size_t i = 2; i < args.size(); ++i) {
            if (args[i] == "--user" && i + 1 < args.size()) {
                computer.user = args[++i];
            } else if (args[i] == "--address" && i + 1 < args.size()) {
                address = args[++i];
            } else if (args[i] == "--password-stdin") {
                std::getline(std::cin, password);
                if (!password.empty() && password.back() == '\r') password.pop_back();
            } else if (args[i] == "--unreachable") {
                computer.reachable = false;
            } else {
                return usage(kNetworkUsage);
            }
        }
        if (!addNetworkComputer(computer, password)) return failed("network");
        if (!address.empty() && !addHostName(computer.name, address)) return failed("network");
        return 0;
    }
    if ((args.size() == 3 || args.size() == 4) && args[0] == "share")
        return addNetworkShare(args[1], args[2], args.size() == 4 ? args[3] : "") ? 0 : failed("network");
    if (args.size() == 3 && args[0] == "host") return addHostName(args[1], args[2]) ? 0 : failed("network");
    return usage(kNetworkUsage);
}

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
