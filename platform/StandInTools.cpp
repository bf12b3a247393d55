#include "platform/StandInTools.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/CommandInterpreter.h"
#include "platform/Expand.h"
#include "platform/Process.h"
#include "platform/StandInPrograms.h"
#include "BuildPaths.h"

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

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A new machine is not the current one yet: its drive C: is the folder drive_c.
fs::path onNewMachine(const Machine& machine, const std::string& winPath) {
    fs::path target = machine.root() / "drive_c";
    for (std::size_t i = 3, next; i < winPath.size(); i = next + 1) {
        next = winPath.find('\\', i);
        if (next == std::string::npos) next = winPath.size();
        target /= winPath.substr(i, next - i);
    }
    return target;
}

void installAs(const Machine& machine, const std::string& winPath, const char* name) {
    if (!writeStandInLauncher(onNewMachine(machine, winPath), name, {}))
        std::fprintf(stderr, "machine: could not install %s\n", winPath.c_str());
}

}  // namespace

// The tool is installed as a small launcher (never a link or a copy of the tool: a fixture
// writing to the machine's cmd.exe must not change the tool itself). Everyone may run it:
// a program started as the limited user must start too.
bool writeStandInLauncher(const fs::path& target, const std::string& name, const std::vector<std::string>& args) {
    const fs::path tool = machineTool();
    std::error_code ec;
    if (tool.empty() || !fs::is_regular_file(tool, ec)) return false;
    std::string command = "exec " + shellQuoted(tool.string()) + " --stand-in " + shellQuoted(name);
    for (const auto& arg : args) command += " " + shellQuoted(arg);
    fs::create_directories(target.parent_path(), ec);
    std::FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fprintf(f, "#!/bin/sh\n%s \"$@\"\n", command.c_str()) > 0;
    if (std::fclose(f) != 0 || !written) return false;
    fs::permissions(target,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    ec);
    return !ec;
}

void installStandInTools(Machine& machine, const OsProfile& profile) {
    const fs::path tool = machineTool();
    std::error_code ec;
    if (tool.empty() || !fs::is_regular_file(tool, ec)) return;
    if (profile.nt) {
        installAs(machine, profile.systemDir + "\\cmd.exe", "cmd");
        installAs(machine, profile.systemDir + "\\expand.exe", "expand");
    } else {
        installAs(machine, profile.windowsDir + "\\COMMAND.COM", "cmd");
    }
    installAs(machine, (profile.nt ? profile.systemDir : profile.windowsDir) + "\\rundll32.exe", "rundll32");
    installMsiexec(machine, profile);
}

fs::path hostPathOnNewMachine(const Machine& machine, const std::string& winPath) {
    return onNewMachine(machine, winPath);
}

std::string limitedUserCannotRunStandIns() {
    if (::geteuid() != 0) return "starting a limited user needs root";
    const std::string tool = machineTool().string();
    struct passwd entry {};
    struct passwd* pw = nullptr;
    std::vector<char> text(16384);
    if (::getpwnam_r("nobody", &entry, text.data(), text.size(), &pw) != 0 || !pw)
        return "the system has no user \"nobody\" to be the limited user";
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    // Asked as that user itself: only plain system calls between fork and exit.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
        ::_exit(dropped && ::access(tool.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the limited user cannot start the machine tool " + tool + " (a folder above it is closed to that user)";
    return {};
}

bool runAsStandInTool(int argc, char** argv, int& exitCode) {
    if (argc < 3 || std::string(argv[1]) != "--stand-in") return false;
    std::vector<std::string> args(argv + 3, argv + argc);
    const std::string name = argv[2];
    // A stand-in runs as this tool, which lies on no machine's drive: only the machine's
    // environment tells it where its machine is. Started by hand without one it could do
    // nothing, and would not say so.
    if (const char* root = std::getenv("UNINSTALLER_MACHINE"); !root || !*root) {
        std::fprintf(stderr,
                     "stand-in %s: no stand-in Windows machine: set UNINSTALLER_MACHINE to the machine's folder "
                     "(the machine sets it for the programs it starts)\n",
                     name.c_str());
        exitCode = 2;
        return true;
    }
    if (name == "program") {
        exitCode = reportExitCode(static_cast<std::uint32_t>(runStandInProgram(args)));
        return true;
    }
    if (name == "msiexec") {
        exitCode = reportExitCode(static_cast<std::uint32_t>(runStandInMsiexec(args)));
        return true;
    }
    if (name == "rundll32") {
        exitCode = reportExitCode(static_cast<std::uint32_t>(runStandInRundll32(args)));
        return true;
    }
    std::string output;
    if (name == "expand") {
        exitCode = runStandInExpand(args, output);
    } else if (isCommandInterpreter(name)) {
        exitCode = runCommandInterpreter(args, &output);
    } else {
        return false;
    }
    std::fwrite(output.data(), 1, output.size(), stdout);
    return true;
}

}  // namespace plat
