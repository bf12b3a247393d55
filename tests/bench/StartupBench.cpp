// What a silent run costs beyond the machine it runs on: `uninstaller /S:` of the demo product
// against the `machine` tool's simplest verb (`machine show DIR settings`: a process that opens
// the same machine and reads it), both started as processes on the same fresh machine.
//
// Each repetition installs the demo on a new machine (demo/install), times the tool's verb
// and then the silent run, and checks the run removed the product. Counters:
//   machine_show_s    wall time of the tool's verb
//   silent_run_s      wall time of the silent run (start-up, collection, engine, end)
//   silent_cpu_s      the silent run's user + system time
//   ratio             silent_run_s / machine_show_s
// The label says whether a display was there (DISPLAY set): a silent run needs none, and
// which of the two went first (they take turns).
//
// Run by hand: build/default/tests/startup_bench [--benchmark_repetitions=N]   (default 6)
// UNINSTALLER_EXE, MACHINE_TOOL and ENGINE_DLL in the environment time another build's
// programs (as demo/install takes them).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bench/RepeatedBenchmarks.h"
#include "BuildPaths.h"

namespace fs = std::filesystem;

namespace {

const char* const kProgram = "drive_c/Program Files/Demo Printer Suite/Uninstall/uninstaller.exe";
const char* const kProductFolder = "drive_c/Program Files/Demo Printer Suite";

struct Finished {
    bool ok = false;
    double wallSeconds = 0;
    double cpuSeconds = 0;
};

// The program of this build, unless the environment names another one.
std::string program(const char* variable, const char* built) {
    const char* given = std::getenv(variable);
    return given && *given ? given : built;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs the program in the folder with its output discarded and waits for it.
Finished run(const std::vector<std::string>& arguments, const fs::path& folder,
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

void BM_SilentDemoRunAgainstMachineShow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    const std::string uninstaller = program("UNINSTALLER_EXE", UNINSTALLER_EXE);
    const std::string machineTool = program("MACHINE_TOOL", MACHINE_TOOL);
    const std::string engine = program("ENGINE_DLL", ENGINE_DLL);
    static int repetition = 0;
    const bool toolFirst = repetition++ % 2 == 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path root = fs::temp_directory_path() / ("startup-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        const fs::path dir = root / "machine";
        const Finished installed =
            run({"/bin/bash", std::string(DEMO_DIR) + "/install", dir.string()}, root,
                {{"MACHINE_TOOL", machineTool}, {"UNINSTALLER_EXE", uninstaller}, {"ENGINE_DLL", engine}});
        if (!installed.ok || !fs::exists(dir / kProgram)) {
            state.SkipWithError("demo/install failed");
            break;
        }
        state.ResumeTiming();

        // The two take turns at going first.
        Finished shown, silent;
        if (toolFirst) shown = run({machineTool, "show", dir.string(), "settings"}, dir);
        silent = run({(dir / kProgram).string(), "/S:", "/O:C:\\bench.log"}, dir);
        if (!toolFirst) shown = run({machineTool, "show", dir.string(), "settings"}, dir);

        state.PauseTiming();
        const bool removed = !fs::exists(dir / kProductFolder / "Monitor");
        fs::remove_all(root);
        state.ResumeTiming();
        if (!shown.ok || !silent.ok || !removed) {
            state.SkipWithError("a run failed, or the product is still there");
            break;
        }
        state.SetIterationTime(silent.wallSeconds);
        state.counters["machine_show_s"] = shown.wallSeconds;
        state.counters["silent_run_s"] = silent.wallSeconds;
        state.counters["silent_cpu_s"] = silent.cpuSeconds;
        state.counters["ratio"] = silent.wallSeconds / shown.wallSeconds;
        state.SetLabel(std::string(display && *display ? "display" : "no display") +
                       (toolFirst ? "; machine tool first" : "; silent run first"));
    }
}

BENCHMARK(BM_SilentDemoRunAgainstMachineShow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runRepeated(argc, argv, 6); }
