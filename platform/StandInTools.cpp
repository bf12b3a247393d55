#include "platform/StandInTools.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/CommandInterpreter.h"
#include "platform/Expand.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// The built `machine` tool; UNINSTALLER_MACHINE_TOOL names another one.
fs::path machineTool() {
    if (const char* env = std::getenv("UNINSTALLER_MACHINE_TOOL"); env && *env) return env;
#ifdef UNINSTALLER_MACHINE_TOOL
    return UNINSTALLER_MACHINE_TOOL;
#else
    return {};
#endif
}

// A new machine is not the current one yet: its drive C: is the folder drive_c.
// The tool is installed as a two-line launcher (never a link or a copy of the tool: a
// fixture writing to the machine's cmd.exe must not change the tool itself).
void installAs(const Machine& machine, const fs::path& tool, const std::string& winPath, const char* name) {
    fs::path target = machine.root() / "drive_c";
    for (std::size_t i = 3, next; i < winPath.size(); i = next + 1) {
        next = winPath.find('\\', i);
        if (next == std::string::npos) next = winPath.size();
        target /= winPath.substr(i, next - i);
    }
    std::string quoted = "'";
    for (char c : tool.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (std::FILE* f = std::fopen(target.c_str(), "wb")) {
        std::fprintf(f, "#!/bin/sh\nexec %s --stand-in %s \"$@\"\n", quoted.c_str(), name);
        std::fclose(f);
        fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, ec);
    } else {
        std::fprintf(stderr, "machine: could not install %s\n", winPath.c_str());
    }
}

}  // namespace

void installStandInTools(Machine& machine, const OsProfile& profile) {
    const fs::path tool = machineTool();
    std::error_code ec;
    if (tool.empty() || !fs::is_regular_file(tool, ec)) return;
    if (profile.nt) {
        installAs(machine, tool, profile.systemDir + "\\cmd.exe", "cmd");
        installAs(machine, tool, profile.systemDir + "\\expand.exe", "expand");
    } else {
        installAs(machine, tool, profile.windowsDir + "\\COMMAND.COM", "cmd");
    }
}

bool runAsStandInTool(int argc, char** argv, int& exitCode) {
    if (argc < 3 || std::string(argv[1]) != "--stand-in") return false;
    std::vector<std::string> args(argv + 3, argv + argc);
    std::string output;
    if (std::string(argv[2]) == "expand") {
        exitCode = runStandInExpand(args, output);
    } else if (isCommandInterpreter(argv[2])) {
        exitCode = runCommandInterpreter(args, &output);
    } else {
        return false;
    }
    std::fwrite(output.data(), 1, output.size(), stdout);
    return true;
}

}  // namespace plat
