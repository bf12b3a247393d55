#pragma once
// The main of a benchmark program whose measures are each one long run repeated a few times:
// so many repetitions unless the command line asks for another number
// (--benchmark_repetitions=N). A count fixed on the benchmark itself would override the
// command line.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace bench {

inline int runRepeated(int argc, char** argv, int repetitions, benchmark::BenchmarkReporter* reporter = nullptr) {
    std::vector<char*> arguments(argv, argv + argc);
    std::string byDefault = "--benchmark_repetitions=" + std::to_string(repetitions);
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0;
    if (!given) arguments.insert(arguments.begin() + 1, byDefault.data());
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    if (reporter) benchmark::RunSpecifiedBenchmarks(reporter);
    else benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
