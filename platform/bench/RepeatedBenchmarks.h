#pragma once
// The main of a benchmark program whose measures are each one long run repeated a few times:
// so many repetitions unless the command line asks for another number
// (--benchmark_repetitions=N). A count fixed on the benchmark itself would override the
// command line. With interleave, the repetitions of the program's benchmarks run in a shuffled
// order rather than each benchmark's all together (unless the command line says otherwise).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace bench {

inline int runRepeated(int argc, char** argv, int repetitions, benchmark::BenchmarkReporter* reporter = nullptr,
                       bool interleave = false) {
    std::vector<char*> arguments(argv, argv + argc);
    std::string repeated = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    const auto given = [&](const std::string& flag) {
        const std::string name = flag.substr(0, flag.find('=') + 1);
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], name.c_str(), name.size()) == 0) return true;
        return false;
    };
    if (!given(repeated)) arguments.insert(arguments.begin() + 1, repeated.data());
    if (interleave && !given(interleaved)) arguments.insert(arguments.begin() + 1, interleaved.data());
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
