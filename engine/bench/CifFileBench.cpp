// Speed of reading the action lines of a CIF file: a generated component whose action list
// has 10,000 lines (scale 1) or 20,000 lines (scale 2), each with defines to replace (stored
// ones, a mutable one evaluated for the component at every use) and most with a label
// prefix. GetActions should grow linearly with the list: scale 2 within 2.2 times scale 1.
//
//   engine_cif_bench [--benchmark_filter=...]
//
// The reported ratio is the scale-2 run's time per call over the scale-1 run's, in real time
// and in CPU time, each from the fastest of the repetitions (3 unless
// --benchmark_repetitions=N says otherwise), which run the two scales in a shuffled order.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/CifFile.h"
#include "foundation/IniFile.h"
#include "platform/TestMachine.h"
#include "platform/bench/RepeatedBenchmarks.h"

namespace {

constexpr int kLinesPerScale = 10000;

std::string cifText(int lines) {
    std::string text = "[Defines]\r\n";
    for (int d = 0; d < 50; ++d) {
        char line[160];
        std::snprintf(line, sizeof line, "DIR%02d=$WINDOWS_DIR$\\Vendor\\Part%02d\r\nVER%02d=<SetLabel, %d.%d, GTE:VER, 2.0>\r\n",
                      d, d, d, d % 5, d);
        text += line;
    }
    text += "SUB=$INSTALL_DIR$\\bin\r\n";
    text += "[Printer_ExtReq]\r\n$VER03$, EQ, TRUE, , NEW_PARTS\r\nError:old parts\r\n";
    text += "[Printer_Actions]\r\n";
    static const char* const kLabels[] = {"", "[XP]", "[2K,XP]", "[NEW_PARTS]", "[$VER01$]", "[X64]"};
    for (int i = 0; i < lines; ++i) {
        char line[256];
        std::snprintf(line, sizeof line, "%sFile, COPY, $DIR%02d$\\file%05d.dll, $SUB$\\file%05d.dll, $VER%02d$\r\n",
                      kLabels[i % 6], i % 50, i, i, (i * 7) % 50);
        text += line;
    }
    return text;
}

struct Fixture {
    Fixture() : tm("xp") {
        for (int scale = 1; scale <= 2; ++scale)
            tm.writeFile("C:\\bench\\suite" + std::to_string(scale) + ".cif", cifText(kLinesPerScale * scale));
        answers.SetValue("Printer", "InstallDir", "C:\\Apps");
    }
    plat::TestMachine tm;
    IniFile answers;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void GetActions(benchmark::State& state) {
    Fixture& f = fixture();
    const int scale = static_cast<int>(state.range(0));
    CifFile file;
    file.Read("C:\\bench\\suite" + std::to_string(scale) + ".cif");
    file.loadDefines(&f.answers);
    file.setComponent("Suite.Printer");
    CifExtReq* requirements = file.getExtReq("Printer", "_ExtReq");
    if (!requirements || requirements->IsExtReqSatisfied() != 0) state.SkipWithError("requirements failed");

    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<CStdString> lines;
        if (!file.GetActions("Printer", "_Actions", lines, true)) state.SkipWithError("GetActions failed");
        count = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines_in"] = kLinesPerScale * scale;
    state.counters["lines_out"] = static_cast<double>(count);
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(kLinesPerScale * scale), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(GetActions)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

// Prints the runs as usual and then the time per call of scale 2 over scale 1, from the
// fastest repetition of each (on a shared machine the slower ones measure the neighbours).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const int scale = run.benchmark_name().rfind("GetActions/2", 0) == 0 ? 2 : 1;
            auto& best = fastest_[scale];
            const double real = run.GetAdjustedRealTime(), cpu = run.GetAdjustedCPUTime();
            if (best.first == 0 || real < best.first) best.first = real;
            if (best.second == 0 || cpu < best.second) best.second = cpu;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto one = fastest_.find(1);
        auto two = fastest_.find(2);
        if (one == fastest_.end() || two == fastest_.end() || one->second.first <= 0 || one->second.second <= 0) return;
        std::printf("ratio scale 2 / scale 1 (fastest repetitions): %.2f real time, %.2f CPU time (target: within 2.2)\n",
                    two->second.first / one->second.first, two->second.second / one->second.second);
    }

private:
    std::map<int, std::pair<double, double>> fastest_;  // by scale: real, CPU
};

int main(int argc, char** argv) {
    RatioReporter reporter;
    return bench::runRepeated(argc, argv, 3, &reporter, true);
}
