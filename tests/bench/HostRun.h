#pragma once
// What the benches of whole runs share: a host program started in a folder, waited for and
// timed; the programs of this build (or those the environment names); a fresh machine with the
// demo product installed.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct Finished {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

// The program of this build, unless the environment names another one.
inline std::string program(const char* variable, const char* built) {
    const char* given = std::getenv(variable);
    return given && *given ? given : built;
}

inline double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs the program in the folder with its output discarded and waits for it.
inline Finished run(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Finished finished;
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return finished;
    finished.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    finished.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    finished.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return finished;
}

// The programs a demo machine is made and run with.
struct Programs {
    std::string uninstaller, machineTool, engine;
};

// Where the demo's recipe puts the suite, below a machine's folder.
inline const char* const kDemoProgram = "drive_c/Program Files/Demo Printer Suite/Uninstall/uninstaller.exe";
inline const char* const kDemoProductFolder = "drive_c/Program Files/Demo Printer Suite";

// A new machine in `root`/machine (whatever `root` held is gone) with the demo product installed
// by its recipe in `demoDir`; false when that failed.
inline bool installDemo(const std::string& demoDir, const Programs& programs, const std::filesystem::path& root) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const std::filesystem::path dir = root / "machine";
    const Finished installed = run({"/bin/bash", demoDir + "/install", dir.string()}, root,
                                   {{"MACHINE_TOOL", programs.machineTool},
                                    {"UNINSTALLER_EXE", programs.uninstaller},
                                    {"ENGINE_DLL", programs.engine}});
    return installed.ok && std::filesystem::exists(dir / kDemoProgram);
}

}  // namespace bench
