// A generated component of 10,000 files (one File COPY line each, in 100 folders) installed
// and uninstalled through the factory; the uninstall against rm -rf of the same files on the
// same machine, in one run (target: within 2x). BENCH_FILES sets a smaller file count. Ours
// (the install and the uninstall) and the host's copy and delete take turns at going first,
// each timed part after the disk is synced.
//
//   engine_component_bench [--benchmark_repetitions=N]      (default 4)
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/CifFile.h"
#include "engine/Component.h"
#include "engine/CustomFactory.h"
#include "engine/bench/BenchSupport.h"
#include "foundation/DebugLog.h"
#include "platform/TestMachine.h"
#include "platform/bench/RepeatedBenchmarks.h"
#include "services/UninstallLog.h"

namespace fs = std::filesystem;

namespace {

using bench::fileCount;
using bench::inTurns;
using bench::runHost;
using bench::seconds;

// The sources and the CIF file of the component "Bench".
void seedComponent(const plat::TestMachine& machine, int files) {
    std::string cif = "[Bench]\r\nVersion=1.0\r\n[Bench_Actions]\r\n";
    const std::string data(4096, 'b');
    for (int i = 0; i < files; ++i) {
        const std::string name = "f" + std::to_string(i) + ".dat";
        const std::string folder = "d" + std::to_string(i / 100);
        machine.writeFile("C:\\src\\" + folder + "\\" + name, data);
        cif += "File, COPY, C:\\src\\" + folder + "\\" + name + ", C:\\Program Files\\Bench\\" + folder + "\\\r\n";
    }
    cif += "[Bench_Uninstall]\r\nPostMessage, LOG, Bench, Removing\r\n";
    machine.writeFile("C:\\src\\bench.cif", cif);
}

std::unique_ptr<InstallComponent> make(CifFile& cif) {
    cif.SetFileName("C:\\src\\bench.cif");
    return std::unique_ptr<InstallComponent>(CustomFactory().doMake("Bench", cif));
}

void BM_ComponentInstallUninstallAgainstRmRf(benchmark::State& state) {
    const int files = fileCount();
    static int repetition = 0;
    const bool oursFirst = repetition++ % 2 == 0;
    for (auto _ : state) {
        plat::TestMachine machine("xp");
        UninstallLog& log = getUninstallLog();
        log.Clear();
        log.SetProductKey("BENCH");
        seedComponent(machine, files);

        bool installed = false, removed = false, gone = false;
        double install = 0, uninstall = 0, rmRf = 0;
        inTurns(
            oursFirst,
            [&] {
                auto start = std::chrono::steady_clock::now();
                CifFile installCif(1);
                auto installing = make(installCif);
                installed = installing && installing->Install();
                install = seconds(std::chrono::steady_clock::now() - start);
                log.AddComponent("Bench", "Install", false);
                log.setSpecial("Bench", "BaseDir", "C:\\Program Files\\Bench");
                ::sync();

                start = std::chrono::steady_clock::now();
                CifFile removeCif(1);
                auto removing = make(removeCif);
                removed = removing && removing->Uninstall();
                uninstall = seconds(std::chrono::steady_clock::now() - start);
                gone = !fs::exists(machine.host("C:\\Program Files\\Bench"));
            },
            [&] {
                // The same files, then the host's own recursive delete.
                fs::copy(machine.host("C:\\src"), machine.host("C:\\Program Files\\Bench"), fs::copy_options::recursive);
                ::sync();
                rmRf = runHost({"rm", "-rf", machine.host("C:\\Program Files\\Bench").string()});
            });
        if (!installed || !removed || !gone || rmRf < 0) {
            state.SkipWithError("the component did not install or uninstall");
            break;
        }
        state.SetIterationTime(uninstall);
        state.counters["install_s"] = install;
        state.counters["uninstall_s"] = uninstall;
        state.counters["rm_rf_s"] = rmRf;
        state.counters["ratio"] = uninstall / rmRf;
        state.SetLabel(std::string(oursFirst ? "ours first" : "rm -rf first") + "; target: ratio within 2");
    }
}

BENCHMARK(BM_ComponentInstallUninstallAgainstRmRf)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench::runRepeated(argc, argv, 4); }
