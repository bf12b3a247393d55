// The silent removal of a large product by engine.dll against a plain `rm -rf` of the same
// files on the same machine: 1,000 components of 100 logged files each (100,000 files), each
// component with its folder and base folder. The engine's time covers the whole DoUninstallA:
// reading the answers file and the log, the removal, and deleting the emptied log.
//
// Target: the engine within 1.5x of `rm -rf` ("ratio" below), at 250, 1,000 and 4,000
// components, with the files on disk (the default), and linear: 4x the components take about
// 4x the engine's time. With TMPDIR on tmpfs the kernel's deletions cost far less, and the
// engine's own work per file shows: the place to watch the engine's growth.
//
//   BENCH_COMPONENTS=N       that many components (default 1,000)
//   BENCH_DISTINCT_NAMES=1   file names that differ between components (file7.dat in every
//                            component's folder by default)
//   BENCH_SHARED_FOLDER=1    every component's files in one folder, the base folder of them
//                            all (names that differ between components)
//   peers_engine_bench [--benchmark_repetitions=N]      (default 4: each side first twice)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "peers/engine/EngineExports.h"
#include "platform/Process.h"
#include "platform/TestMachine.h"
#include "platform/bench/RepeatedBenchmarks.h"
#include "BuildPaths.h"

namespace fs = std::filesystem;

namespace {

// BENCH_COMPONENTS makes a smaller product for a quick look; the target is measured at 1,000.
const int kComponents = [] {
    const char* env = std::getenv("BENCH_COMPONENTS");
    return env && std::atoi(env) > 0 ? std::atoi(env) : 1000;
}();
bool setting(const char* name) {
    const char* env = std::getenv(name);
    return env && std::atoi(env) > 0;
}
const bool kSharedFolder = setting("BENCH_SHARED_FOLDER");
const bool kDistinctNames = kSharedFolder || setting("BENCH_DISTINCT_NAMES");
constexpr int kFilesPerComponent = 100;
const char* const kProduct = "C:\\Program Files\\Big Product";

std::string componentName(int c) { return "Part" + std::to_string(c); }
std::string componentFolder(int c) {
    return std::string(kProduct) + "\\" + (kSharedFolder ? std::string("Shared") : componentName(c));
}
std::string fileName(int c, int f) {
    return (kDistinctNames ? "part" + std::to_string(c) + "-" : std::string()) + "file" + std::to_string(f) + ".dat";
}

void writeHostFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The product's files as its install left them.
void installFiles(plat::TestMachine& machine) {
    for (int c = 0; c < kComponents; ++c) {
        const fs::path folder = machine.host(componentFolder(c));
        fs::create_directories(folder);
        for (int f = 0; f < kFilesPerComponent; ++f) writeHostFile(folder / fileName(c, f), "0123456789abcdef");
    }
}

std::string uninstallLog() {
    std::string text = "[Install]\r\n";
    for (int c = 0; c < kComponents; ++c) text += componentName(c) + ",BIG=1\r\n";
    text += "\r\n";
    for (int c = 0; c < kComponents; ++c) {
        const std::string folder = componentFolder(c);
        text += "[" + componentName(c) + "_Files,BIG]\r\n";
        for (int f = 0; f < kFilesPerComponent; ++f) text += folder + "\\" + fileName(c, f) + "=1\r\n";
        if (!kSharedFolder) text += folder + "=2\r\n";
        text += "\r\n[" + componentName(c) + "_Special,BIG]\r\nBaseDir=" + folder + "\r\n\r\n";
    }
    return text;
}

std::string answers() {
    std::string text = "[Uninstall]\r\n";
    for (int c = 0; c < kComponents; ++c) text += componentName(c) + "=2\r\n";
    return text + "\r\n[Version]\r\nScriptVersion=10.5.0\r\n";
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

const char* const kEngine = "C:\\Program Files\\Big Product\\Uninstall\\engine.dll";

// The product as its install left it, with the engine library, the log and the answers.
void installProduct(plat::TestMachine& machine) {
    // A library once loaded may stay mapped: it is never written over.
    if (!fs::exists(machine.host(kEngine))) {
        fs::create_directories(machine.host(kEngine).parent_path());
        fs::copy_file(ENGINE_DLL, machine.host(kEngine));
    }
    machine.writeFile(std::string(kProduct) + "\\Config\\product.ini", "[GENERAL]\r\nProductKey=BIG\r\n");
    machine.writeFile("C:\\WINDOWS\\system32\\QenFiles.ulf", uninstallLog());
    machine.writeFile("C:\\WINDOWS\\Temp\\uninstall.isf", answers());
    installFiles(machine);
}

struct EngineRun {
    bool ok = false;
    double seconds = 0, userSeconds = 0, systemSeconds = 0;
    long pageFaults = 0;  // fresh memory the engine touched, one page a fault
};

EngineRun runEngine(plat::TestMachine& machine) {
    EngineRun run;
    void* library = plat::loadLibrary(kEngine);
    auto doUninstall = reinterpret_cast<DoUninstallAProc>(plat::getProcAddress(library, "DoUninstallA"));
    if (!doUninstall) return run;
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const int ok = doUninstall("C:\\WINDOWS\\Temp\\uninstall.isf", "", "C:\\engine.log");
    run.seconds = seconds(std::chrono::steady_clock::now() - start);
    ::getrusage(RUSAGE_SELF, &after);
    plat::freeLibrary(library);
    // Where the engine's time went: its own code, or the kernel's file calls.
    run.userSeconds = seconds(after.ru_utime) - seconds(before.ru_utime);
    run.systemSeconds = seconds(after.ru_stime) - seconds(before.ru_stime);
    run.pageFaults = after.ru_minflt - before.ru_minflt;
    run.ok = ok && !fs::exists(machine.host(componentFolder(0))) &&
             !fs::exists(machine.host("C:\\WINDOWS\\system32\\QenFiles.ulf"));
    return run;
}

// rm -rf of the product's folder; its seconds, or a negative number when it failed.
double runRmRf(plat::TestMachine& machine) {
    const std::string target = machine.host(kProduct).string();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("rm", "rm", "-rf", target.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return seconds(std::chrono::steady_clock::now() - start);
}

// The two sides take turns at going first. Each starts from the product freshly installed and
// everything written so far on the disk (sync): on a disk that discards deleted blocks, the
// other side's deletes would otherwise be paid in this side's time.
void BM_SilentRemovalAgainstRmRf(benchmark::State& state) {
    static int repetition = 0;
    const bool engineFirst = repetition++ % 2 == 0;
    for (auto _ : state) {
        plat::TestMachine machine("xp");
        ::setenv("UNINSTALLER_MACHINE", machine.root().c_str(), 1);
        EngineRun engine;
        double rmSeconds = -1;
        for (int turn = 0; turn < 2; ++turn) {
            installProduct(machine);
            ::sync();
            if ((turn == 0) == engineFirst) engine = runEngine(machine);
            else rmSeconds = runRmRf(machine);
        }
        ::unsetenv("UNINSTALLER_MACHINE");
        if (!engine.ok || rmSeconds < 0) {
            state.SkipWithError("the engine did not remove the product, or rm -rf failed");
            break;
        }
        state.SetIterationTime(engine.seconds);
        state.counters["engine_s"] = engine.seconds;
        state.counters["engine_user_s"] = engine.userSeconds;
        state.counters["engine_sys_s"] = engine.systemSeconds;
        state.counters["engine_faults"] = static_cast<double>(engine.pageFaults);
        state.counters["rm_rf_s"] = rmSeconds;
        state.counters["ratio"] = engine.seconds / rmSeconds;
        state.SetLabel(std::string(engineFirst ? "engine first" : "rm -rf first") + "; target: ratio within 1.5");
    }
}

BENCHMARK(BM_SilentRemovalAgainstRmRf)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench::runRepeated(argc, argv, 4); }
