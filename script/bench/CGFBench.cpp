// Parsing and running generated sections of the newer script language: 100,000 and 200,000
// statements (assignments with arithmetic and text joins, built-in calls, if/else and short
// loops), each parsed and run by a fresh driver. The work should grow linearly: the ratio of
// the two times should stay within 2.2. Also a text nested 10,000 levels deep, which must
// end as a syntax error without a crash.
//
//   script_cgf_bench [rounds]
//
// Prints the best time of each size, real and CPU, the time per statement and the ratios. The
// two sizes take turns at going first.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "script/CGFControl.h"
#include "script/ScriptControl.h"

namespace {

// About `statements` statements, counting each statement inside a block.
std::string generateSection(int statements) {
    std::string text;
    int written = 0;
    for (int i = 0; written < statements; ++i) {
        const std::string n = std::to_string(i % 1000);
        text += "x" + n + " = x" + n + " + " + std::to_string(i) + "; ";
        text += "PrinterBusy(x" + n + ", \"page\", ref r" + n + "); ";
        text += "if x" + n + " > 3 { s = \"t\" + x" + n + "; } else { s = 0; } ";
        text += "n = 2; while n > 0 { n = n - 1; } ";
        written += 8;
    }
    return text;
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Times {
    double real = 1e30;
    double cpu = 1e30;
};

// One round of the text, parsed and run by a fresh driver; kept when faster, in real and in
// CPU time (the CPU time is steadier on a busy machine).
void runOnce(const std::string& text, Times& best) {
    VariableMap variables{{"Mode", "silent"}};
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    {
        CGFControl driver;
        driver.Initialize(variables);
        driver.Parse({text});
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best.real = std::min(best.real, took.count());
    best.cpu = std::min(best.cpu, cpuSeconds() - cpuStart);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string smallText = generateSection(100000), largeText = generateSection(200000);
    Times small, large;
    // One section far larger than any script: what is timed is the interpreter, not the
    // bound on one event's work.
    ScriptControl::setWorkLimit(std::numeric_limits<std::int64_t>::max());
    // The two sizes take turns at going first.
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) runOnce(smallText, small);
        runOnce(largeText, large);
        if (round % 2 == 1) runOnce(smallText, small);
    }
    std::printf("100,000 statements: %.3f ms real, %.3f ms CPU (%.1f ns CPU per statement)\n", small.real * 1e3,
                small.cpu * 1e3, small.cpu * 1e9 / 100000);
    std::printf("200,000 statements: %.3f ms real, %.3f ms CPU (%.1f ns CPU per statement)\n", large.real * 1e3,
                large.cpu * 1e3, large.cpu * 1e9 / 200000);
    const double realRatio = large.real / small.real;
    const double cpuRatio = large.cpu / small.cpu;
    std::printf("ratio 200,000 / 100,000: %.2f real, %.2f CPU (target: within 2.2) %s\n", realRatio, cpuRatio,
                cpuRatio <= 2.2 ? "ok" : "OVER");

    std::string nested;
    for (int i = 0; i < 10000; ++i) nested += "if 1 { ";
    nested += "x = 1; ";
    for (int i = 0; i < 10000; ++i) nested += "} ";
    VariableMap variables;
    CGFControl driver;
    driver.Initialize(variables);
    const auto start = std::chrono::steady_clock::now();
    driver.Parse({nested});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const SymbolRecord* x = driver.FindSymbol("x");
    const bool ran = x && x->type == kSymbolNumber;
    std::printf("nested 10,000 levels: %.3f ms, %s\n", took.count() * 1e3,
                ran ? "RAN (expected a syntax error)" : "refused as a syntax error");
    return 0;
}
