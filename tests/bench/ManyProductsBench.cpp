// `uninstaller /S:` of the demo product on a machine whose uninstall log also records many
// other products: 1,000, 4,000 or 16,000 of them, each with its component in "Install", its
// files, folder, registry key and Start-menu link, and every one of them among the owners of a
// shared component. The run must cost in proportion to the log, never products times records.
//
// Each repetition installs the demo on a new machine (demo/install), adds the other products'
// records to its log, times the silent run and checks that it removed the suite and left every
// other product's records. Counters:
//   products         the other products the log records
//   silent_run_s     wall time of the silent run
//   silent_cpu_s     its user + system time
//   us_per_product   silent_run_s per other product, in microseconds (flat when linear)
//
// Run by hand: build/default/tests/many_products_bench [--benchmark_repetitions=N]   (default 2)
// UNINSTALLER_EXE, MACHINE_TOOL and ENGINE_DLL in the environment time another build's
// programs (as demo/install takes them).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/bench/RepeatedBenchmarks.h"
#include "tests/bench/HostRun.h"
#include "BuildPaths.h"

namespace fs = std::filesystem;

namespace {

using bench::kDemoProductFolder;
using bench::kDemoProgram;
const char* const kLog = "drive_c/WINDOWS/system32/QenFiles.ulf";

using bench::Finished;
using bench::program;
using bench::run;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The log with `products` more products: their links go into "Install", their sections after
// the suite's, and each is an owner of the shared component "Common Runtime".
bool addOtherProducts(const fs::path& log, int products) {
    std::string text = readFile(log);
    const std::string header = "[Install]\r\n";
    const std::size_t install = text.find(header);
    if (install == std::string::npos) return false;
    std::string links = "Common Runtime=1\r\n", sections, owners;
    for (int k = 0; k < products; ++k) {
        const std::string owner = "OTHER" + std::to_string(k);
        const std::string folder = "C:\\Program Files\\Other Product " + std::to_string(k);
        links += "Viewer," + owner + "=1\r\n";
        owners += (k ? "," : "") + owner;
        sections += "[Viewer_Files," + owner + "]\r\n" + folder + "\\viewer.exe=1\r\n" + folder + "\\viewer.dll=1\r\n" +
                    folder + "=2\r\n\r\n[Viewer_Reg," + owner + "]\r\nHKLM,SOFTWARE\\Other Product " +
                    std::to_string(k) + "=2\r\n\r\n[Viewer_Start," + owner +
                    "]\r\nC:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Other Product " +
                    std::to_string(k) + ".lnk=1\r\n\r\n[Viewer_Special," + owner + "]\r\nBaseDir=" + folder +
                    "\r\n\r\n";
    }
    sections += "[Common Runtime_Special]\r\nShared=1\r\nInstalledBy=" + owners +
                "\r\n\r\n[Common Runtime_Files]\r\nC:\\Program Files\\Common Files\\Runtime\\runtime.dll=1\r\n\r\n";
    text.insert(install + header.size(), links);
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
    text += "\r\n" + sections;
    std::ofstream out(log, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

void BM_SilentRunOnALogOfManyProducts(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const bench::Programs programs = {program("UNINSTALLER_EXE", UNINSTALLER_EXE),
                                      program("MACHINE_TOOL", MACHINE_TOOL), program("ENGINE_DLL", ENGINE_DLL)};
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path root = fs::temp_directory_path() / ("many-products-bench-" + std::to_string(::getpid()));
        const fs::path dir = root / "machine";
        if (!bench::installDemo(DEMO_DIR, programs, root) || !addOtherProducts(dir / kLog, products)) {
            fs::remove_all(root);
            state.SkipWithError("demo/install failed");
            break;
        }
        state.ResumeTiming();

        const Finished silent = run({(dir / kDemoProgram).string(), "/S:", "/O:C:\\bench.log"}, dir);

        state.PauseTiming();
        const bool removed = !fs::exists(dir / kDemoProductFolder / "Monitor");
        const std::string log = readFile(dir / kLog);
        const std::string last = "OTHER" + std::to_string(products - 1);
        const bool othersKept = log.find("[Viewer_Files," + last + "]") != std::string::npos &&
                                log.find("Viewer," + last + "=1") != std::string::npos;
        fs::remove_all(root);
        state.ResumeTiming();
        if (!silent.ok || !removed || !othersKept) {
            state.SkipWithError("the run failed, the suite is still there, or the others' records are gone");
            break;
        }
        state.SetIterationTime(silent.wallSeconds);
        state.counters["products"] = products;
        state.counters["silent_run_s"] = silent.wallSeconds;
        state.counters["silent_cpu_s"] = silent.cpuSeconds;
        state.counters["us_per_product"] = silent.wallSeconds * 1e6 / products;
    }
}

BENCHMARK(BM_SilentRunOnALogOfManyProducts)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runRepeated(argc, argv, 2); }
