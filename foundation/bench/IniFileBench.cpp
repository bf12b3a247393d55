// Speed of the INI model on a file shaped like a large uninstall log: 20,000 sections of 10
// entries each (about 20 MB) at scale 1, twice that at scale 2. Reading and writing should
// grow linearly with the file, and a look-up should not grow with the number of sections.
//
//   foundation_ini_bench [--benchmark_filter=...]
//
// RemoveEveryValue takes every name out of sections of 20,000 to 200,000 names: it should grow
// linearly with the count.
//
// Compare each Read/Write figure with BareLineRead of the same scale (the text-file layer
// alone), and scale 2 with scale 1. These are warm reads, one process reading again and again.
//
// The program reads its log once, in a fresh process: ColdRead starts this program anew for
// each read, ours (IniFile::Read) and inih's (its INIReader, which also keeps every value for
// look-ups; and, for reference, its parse alone, which keeps nothing), taking turns at going
// first, on three files: the log above (ColdRead/0), 300,000 sections of one value each
// (ColdRead/1, "[S000000]" then "k=v", 4.8 MB) and 100 sections of 800 values each
// (ColdRead/2, "K0=C:\Program Files\Some Product\file000000.dll", 4.1 MB). It reports the
// medians of each reader's times and of its process's peak memory, and the medians of the
// rounds' ratios ours/INIReader (target: at most 1.00 for the times and for the memory). It
// needs inih (Debian's libinih-dev, which scripts/bootstrap installs) at build time; without
// it ColdRead times ours alone.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/TextFile.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/TestMachine.h"

#ifdef HAVE_INIH
#include <INIReader.h>
#include <ini.h>
#endif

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
                  "C:\\Program Files\\Printer Vendor\\Printer Suite\\Component%05d\\bin\\module%02d_file.dll", section,
                  entry);
    return buffer;
}

std::uint64_t fileSize(const std::string& path) {
    std::string bytes;
    plat::readFile(path, bytes);
    return bytes.size();
}

const plat::TestMachine* gMachine = nullptr;

// The files of ColdRead's shapes: the log of scale 1, many small sections, a few wide ones.
enum Shape { kLogShape = 0, kSmallSections = 1, kWideSections = 2 };

std::string shapePath(int shape) {
    return shape == kLogShape ? iniPath(1) : "C:\\bench\\shape" + std::to_string(shape) + ".ini";
}

void makeShapes(const plat::TestMachine& tm) {
    std::string text;
    char line[128];
    for (int s = 0; s < 300000; ++s) {
        std::snprintf(line, sizeof line, "[S%06d]\r\nk=v\r\n", s);
        text += line;
    }
    tm.writeFile(shapePath(kSmallSections), text);
    text.clear();
    for (int s = 0, file = 0; s < 100; ++s) {
        std::snprintf(line, sizeof line, "[W%03d]\r\n", s);
        text += line;
        for (int k = 0; k < 800; ++k, ++file) {
            std::snprintf(line, sizeof line, "K%d=C:\\Program Files\\Some Product\\file%06d.dll\r\n", k, file);
            text += line;
        }
    }
    tm.writeFile(shapePath(kWideSections), text);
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
        CStdString line;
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
    std::vector<std::pair<CStdString, CStdString>> keys;
    for (int i = 0; i < 4096; ++i) {
        const int s = static_cast<int>((i * 2654435761u) % static_cast<unsigned>(sections));
        CStdString section = sectionName(s), name = entryName(s, i % kEntriesPerSection);
        section.MakeUpper();  // look-ups ignore case
        keys.emplace_back(section, name);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& key = keys[i++ & 4095];
        benchmark::DoNotOptimize(ini.GetValue(key.first, key.second));
    }
}

// Every name of one section of 20,000, 40,000 or 200,000 taken out one by one, in the order
// they were added, as the removal of a component with that many records takes them out; then
// one walk. Linear: 200,000 in a fraction of a second.
void RemoveEveryValue(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<CStdString> names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) names.push_back(entryName(i / kEntriesPerSection, i % kEntriesPerSection));
    for (auto _ : state) {
        state.PauseTiming();
        IniSection section("Component_Files,P1");
        for (const auto& name : names) section.AddValue(name, "1");
        state.ResumeTiming();
        for (const auto& name : names) section.RemoveValue(name);
        if (section.First() || section.GetValueCount() != 0) state.SkipWithError("names left");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The most memory this process has held at once, in kB (VmHWM: unlike the resource usage's
// maximum, it starts anew with the program, not with the process that forked it).
long peakKilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long peak = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld", &peak) == 1) break;
    std::fclose(status);
    return peak;
}

double cpuColdTimes() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One read in this process, which has done nothing else yet, by one of kColdReaders below.
// Prints the milliseconds it took, wall and CPU, its page faults and the process's peak memory
// (kB) at its end; nothing when it failed.
int coldReadChild(const std::string& reader, const char* machineRoot, const std::string& path,
                  [[maybe_unused]] const char* hostPath) {
    if (!plat::Machine::use(machineRoot)) return 1;
    // The program knows its machine before it reads its log: the path is resolved once first.
    if (plat::getFileAttributes(path) == 0xFFFFFFFF) return 1;
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuColdTimes();
    bool ok = false;
    // The model is kept, as the program keeps its log: freeing it is no part of the read.
    if (reader == "ours") {
        auto* ini = new IniFile;
        ok = ini->Read(path) && ini->GetSectionCount() > 0;
#ifdef HAVE_INIH
    } else if (reader == "inih") {
        auto* ini = new INIReader(hostPath);
        ok = ini->ParseError() == 0;
    } else if (reader == "inih-parse") {
        std::size_t pairs = 0;
        ok = ini_parse(
                 hostPath,
                 [](void* user, const char*, const char*, const char*) {
                     ++*static_cast<std::size_t*>(user);
                     return 1;
                 },
                 &pairs) == 0 &&
             pairs > 0;
#endif
    }
    const double cpu = cpuColdTimes() - cpuStart;
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ::getrusage(RUSAGE_SELF, &after);
    if (!ok) return 1;
    std::printf("%.6f %.6f %ld %ld\n", wall, cpu, after.ru_minflt - before.ru_minflt, peakKilobytes());
    std::fflush(stdout);
    std::_Exit(0);  // nothing freed: the process ends here
}

// Milliseconds, page faults, and kB.
struct ColdTimes {
    double wall = -1;  // negative: the read failed
    double cpu = -1;
    double faults = 0;
    double peak = 0;
};

// Starts this program for one cold read of the file of that shape.
ColdTimes coldRead(const char* reader, int shape) {
    const std::string path = shapePath(shape), root = gMachine->root().string(), host = gMachine->host(path).string();
    ColdTimes took;
    int ends[2];
    if (::pipe(ends) != 0) return took;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[0]);
        ::execl("/proc/self/exe", "foundation_ini_bench", "--cold-read", reader, root.c_str(), path.c_str(),
                host.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    std::string output;
    char buffer[64];
    for (ssize_t got; pid > 0 && (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return took;
    if (std::sscanf(output.c_str(), "%lf %lf %lf %lf", &took.wall, &took.cpu, &took.faults, &took.peak) != 4)
        took = ColdTimes{};
    return took;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The readers of ColdRead: ours, inih's INIReader, and inih's parse alone (for reference).
#ifdef HAVE_INIH
const char* const kColdReaders[] = {"ours", "inih", "inih-parse"};
#else
const char* const kColdReaders[] = {"ours"};
#endif
constexpr std::size_t kColdReaderCount = std::size(kColdReaders);

// Each iteration is one round: every reader once, each in a fresh process, the first place
// going round from reader to reader. The CPU times are steadier than the wall times on a
// shared machine; the page faults are the memory a read touches for the first time, the peak
// the most the process held at once.
void ColdRead(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    std::vector<ColdTimes> took[kColdReaderCount];
    std::vector<double> ratios, cpuRatios, peakRatios, parseRatios;
    std::size_t round = 0;
    bool failed = false;
    for (auto _ : state) {
        ColdTimes now[kColdReaderCount];
        for (std::size_t turn = 0; turn < kColdReaderCount && !failed; ++turn) {
            const std::size_t reader = (round + turn) % kColdReaderCount;
            now[reader] = coldRead(kColdReaders[reader], shape);
            failed = now[reader].wall < 0;
        }
        if (failed) {
            state.SkipWithError("a cold read failed");
            break;
        }
        ++round;
        for (std::size_t reader = 0; reader < kColdReaderCount; ++reader) took[reader].push_back(now[reader]);
        if (kColdReaderCount == 3) {
            ratios.push_back(now[0].wall / now[1].wall);
            cpuRatios.push_back(now[0].cpu / now[1].cpu);
            peakRatios.push_back(now[0].peak / now[1].peak);
            parseRatios.push_back(now[0].wall / now[2].wall);
        }
        state.SetIterationTime(now[0].wall / 1e3);
    }
    if (failed) return;
    const auto medianOf = [&](std::size_t reader, double ColdTimes::*field) {
        std::vector<double> values;
        for (const ColdTimes& m : took[reader]) values.push_back(m.*field);
        return median(values);
    };
    for (std::size_t reader = 0; reader < kColdReaderCount; ++reader) {
        const std::string name = kColdReaders[reader];
        state.counters[name + "_ms"] = medianOf(reader, &ColdTimes::wall);
        state.counters[name + "_cpu_ms"] = medianOf(reader, &ColdTimes::cpu);
        state.counters[name + "_faults"] = medianOf(reader, &ColdTimes::faults);
        state.counters[name + "_peak_MB"] = medianOf(reader, &ColdTimes::peak) / 1024;
    }
    if (kColdReaderCount == 1) {
        state.SetLabel("inih not built in (libinih-dev): ours alone");
        return;
    }
    state.counters["ratio"] = median(ratios);
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.counters["peak_ratio"] = median(peakRatios);
    state.counters["parse_ratio"] = median(parseRatios);
    state.SetLabel(
        "ratio, cpu_ratio, peak_ratio: medians of the rounds' ours/inih (target: at most 1.00); parse_ratio: "
        "ours/inih-parse");
}

}  // namespace

BENCHMARK(ColdRead)
    ->Arg(kLogShape)
    ->Arg(kSmallSections)
    ->Arg(kWideSections)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BareLineRead)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Read)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Write)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Lookup)->Arg(1)->Arg(2);
BENCHMARK(RemoveEveryValue)->Arg(20000)->Arg(40000)->Arg(200000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--cold-read") == 0) return coldReadChild(argv[2], argv[3], argv[4], argv[5]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    plat::TestMachine tm;
    gMachine = &tm;
    makeFile(tm, 1);
    makeFile(tm, 2);
    makeShapes(tm);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
