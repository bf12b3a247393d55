// Speed of the INI model on a file shaped like a large uninstall log: 20,000 sections of 10
// entries each (about 20 MB) at scale 1, twice that at scale 2. Reading and writing should
// grow linearly with the file, and a look-up should not grow with the number of sections.
//
//   foundation_ini_bench [--benchmark_filter=...]
//
// Compare each Read/Write figure with BareLineRead of the same scale (the text-file layer
// alone), and scale 2 with scale 1.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/TextFile.h"
#include "platform/Files.h"
#include "platform/TestMachine.h"

namespace {

constexpr int kSectionsPerScale = 20000;
constexpr int kEntriesPerSection = 10;

std::string iniPath(int scale) { return "C:\\bench\\QenFiles" + std::to_string(scale) + ".ulf"; }

// Section and entry names of an uninstall log: component sections with a suffix, file paths
// as names.
std::string sectionName(int i) {
    static const char* const kSuffix[] = {"_Files", "_Registry", "_Links", "_Settings"};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "PrinterComponent%05d%s", i / 4, kSuffix[i % 4]);
    return buffer;
}

std::string entryName(int section, int entry) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer,
                  "C:\\Program Files\\Printer Vendor\\Printer Suite\\Component%05d\\bin\\module%02d_file.dll",
                  section, entry);
    return buffer;
}

std::uint64_t fileSize(const std::string& path) {
    std::string bytes;
    plat::readFile(path, bytes);
    return bytes.size();
}

void makeFile(const plat::TestMachine& tm, int scale) {
    std::string text;
    const int sections = kSectionsPerScale * scale;
    text.reserve(static_cast<std::size_t>(sections) * 1100);
    for (int s = 0; s < sections; ++s) {
        text += "[" + sectionName(s) + "]\r\n";
        for (int e = 0; e < kEntriesPerSection; ++e) text += entryName(s, e) + "=1,C:\\WINDOWS\\system32\r\n";
        text += "\r\n";
    }
    tm.writeFile(iniPath(scale), text);
}

// The text-file layer alone: every line read, nothing kept.
void BareLineRead(benchmark::State& state) {
    const std::string path = iniPath(static_cast<int>(state.range(0)));
    std::size_t lines = 0;
    for (auto _ : state) {
        TextFile file;
        file.Open(path, TextFile::kRead, TextFile::kDetect);
        CStdStr<char> line;
        lines = 0;
        while (file.ReadString(line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize(path)));
    state.counters["lines"] = static_cast<double>(lines);
}

void Read(benchmark::State& state) {
    const std::string path = iniPath(static_cast<int>(state.range(0)));
    std::size_t sections = 0;
    for (auto _ : state) {
        auto ini = std::make_unique<IniFile>();
        ini->Read(path);
        sections = ini->GetSectionCount();
        state.PauseTiming();  // freeing the model is not part of reading it
        ini.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize(path)));
    state.counters["sections"] = static_cast<double>(sections);
}

void Write(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    IniFile ini;
    ini.Read(iniPath(scale));
    const std::string out = "C:\\bench\\written" + std::to_string(scale) + ".ulf";
    for (auto _ : state) {
        if (!ini.Write(out)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileSize(out)));
}

// One section look-up and one value look-up in a file of 20,000 or 40,000 sections.
void Lookup(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    IniFile ini;
    ini.Read(iniPath(scale));
    const int sections = kSectionsPerScale * scale;
    std::vector<std::pair<CStdStr<char>, CStdStr<char>>> keys;
    for (int i = 0; i < 4096; ++i) {
        const int s = static_cast<int>((i * 2654435761u) % static_cast<unsigned>(sections));
        CStdStr<char> section = sectionName(s), name = entryName(s, i % kEntriesPerSection);
        section.MakeUpper();  // look-ups ignore case
        keys.emplace_back(section, name);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& key = keys[i++ & 4095];
        benchmark::DoNotOptimize(ini.GetValue(key.first, key.second));
    }
}

}  // namespace

BENCHMARK(BareLineRead)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Read)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Write)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Lookup)->Arg(1)->Arg(2);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    plat::TestMachine tm;
    makeFile(tm, 1);
    makeFile(tm, 2);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
