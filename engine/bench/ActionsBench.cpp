// Unzip and File COPY against the host's own tools on the same data, in one run:
//   unzip of a 200 MB archive of 10,000 files against unzip(1) (target: within 1.5x),
//   File COPY of a tree of 10,000 files (100 folders of 100) against cp -r (target: within 2x).
// BENCH_FILES sets a smaller file count (the archive keeps 22 KB a file). Ours and the host's
// tool take turns at going first, each after the disk is synced.
//
//   engine_actions_bench [--benchmark_repetitions=N]      (default 4)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/FileAction.h"
#include "engine/UnzipAction.h"
#include "engine/bench/BenchSupport.h"
#include "foundation/DebugLog.h"
#include "platform/TestArchives.h"
#include "platform/TestMachine.h"
#include "platform/bench/RepeatedBenchmarks.h"
#include "services/UninstallLog.h"

namespace fs = std::filesystem;

namespace {

using bench::fileCount;
using bench::inTurns;
using bench::runHost;
using bench::seconds;

// File contents that compress somewhat, as program files do.
std::string fileData(std::mt19937& random, std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i % 3 ? random() & 0xFF : 'a' + i % 7);
    return data;
}

void startLog() {
    UninstallLog& log = getUninstallLog();
    log.Clear();
    log.SetProductKey("BENCH");
    log.AddComponent("Bench", "Install", false);
    log.setCurrentComponent("Bench");
}

struct PairTimes {
    bool ok = false;
    double ours = 0;
    double theirs = 0;  // negative: the host's program failed
};

// The action against the host's program, in turns.
template <typename Action>
PairTimes performAgainst(bool oursFirst, Action& action, const std::vector<std::string>& host) {
    PairTimes times;
    inTurns(
        oursFirst,
        [&] {
            const auto start = std::chrono::steady_clock::now();
            times.ok = action.Perform();
            times.ours = seconds(std::chrono::steady_clock::now() - start);
        },
        [&] { times.theirs = runHost(host); });
    return times;
}

void BM_UnzipAgainstUnzip1(benchmark::State& state) {
    const int files = fileCount();
    static int repetition = 0;
    const bool oursFirst = repetition++ % 2 == 0;
    for (auto _ : state) {
        plat::TestMachine machine("xp");
        startLog();
        std::mt19937 random(1);
        std::vector<plat::ZipEntry> entries;
        for (int i = 0; i < files; ++i)
            entries.push_back({"dir" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".bin",
                               fileData(random, 22 * 1024)});
        machine.writeFile("C:\\src\\big.zip", plat::makeZip(entries));
        entries.clear();

        UnzipAction action({"EXTRACT", "C:\\src\\big.zip", "C:\\Program Files\\Bench\\"});
        const auto [ok, ours, theirs] = performAgainst(oursFirst, action,
                                                       {"unzip", "-q", "-o", machine.host("C:\\src\\big.zip").string(),
                                                        "-d", machine.host("C:\\host").string()});
        if (!ok || theirs < 0 || action.getWeight() != files) {
            state.SkipWithError("an extraction failed");
            break;
        }
        state.SetIterationTime(ours);
        state.counters["archive_MB"] = static_cast<double>(fs::file_size(machine.host("C:\\src\\big.zip"))) / 1e6;
        state.counters["unzip_action_s"] = ours;
        state.counters["unzip1_s"] = theirs;
        state.counters["ratio"] = ours / theirs;
        state.SetLabel(std::string(oursFirst ? "ours first" : "unzip(1) first") + "; target: ratio within 1.5");
    }
}

void BM_FileCopyAgainstCpR(benchmark::State& state) {
    const int files = fileCount();
    static int repetition = 0;
    const bool oursFirst = repetition++ % 2 == 0;
    for (auto _ : state) {
        plat::TestMachine machine("xp");
        startLog();
        std::mt19937 random(2);
        for (int i = 0; i < files; ++i)
            machine.writeFile("C:\\src\\tree\\d" + std::to_string(i / 100) + "\\f" + std::to_string(i) + ".dat",
                              fileData(random, 4096));

        FileAction action({"COPYRECURSIVE", "C:\\src\\tree", "C:\\Program Files\\Bench\\"});
        const auto [ok, ours, theirs] = performAgainst(
            oursFirst, action, {"cp", "-r", machine.host("C:\\src\\tree").string(), machine.host("C:\\hostcopy").string()});
        if (!ok || theirs < 0 || action.getWeight() != files) {
            state.SkipWithError("a copy failed");
            break;
        }
        state.SetIterationTime(ours);
        state.counters["file_copy_s"] = ours;
        state.counters["cp_r_s"] = theirs;
        state.counters["ratio"] = ours / theirs;
        state.SetLabel(std::string(oursFirst ? "ours first" : "cp -r first") + "; target: ratio within 2");
    }
}

BENCHMARK(BM_UnzipAgainstUnzip1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FileCopyAgainstCpR)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return bench::runRepeated(argc, argv, 4); }
