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
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/bench/RepeatedBenchmarks.h"
#include "tests/bench/HostRun.h"
#include "BuildPaths.h"

namespace fs = std::filesystem;

namespace {

using bench::kDemoProductFolder;
using bench::kDemoProgram;

using bench::Finished;
using bench::program;
using bench::run;

void BM_SilentDemoRunAgainstMachineShow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    const bench::Programs programs = {program("UNINSTALLER_EXE", UNINSTALLER_EXE),
                                      program("MACHINE_TOOL", MACHINE_TOOL), program("ENGINE_DLL", ENGINE_DLL)};
    static int repetition = 0;
    const bool toolFirst = repetition++ % 2 == 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path root = fs::temp_directory_path() / ("startup-bench-" + std::to_string(::getpid()));
        const fs::path dir = root / "machine";
        if (!bench::installDemo(DEMO_DIR, programs, root)) {
            state.SkipWithError("demo/install failed");
            break;
        }
        state.ResumeTiming();

        // The two take turns at going first.
        Finished shown, silent;
        if (toolFirst) shown = run({programs.machineTool, "show", dir.string(), "settings"}, dir);
        silent = run({(dir / kDemoProgram).string(), "/S:", "/O:C:\\bench.log"}, dir);
        if (!toolFirst) shown = run({programs.machineTool, "show", dir.string(), "settings"}, dir);

        state.PauseTiming();
        const bool removed = !fs::exists(dir / kDemoProductFolder / "Monitor");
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
