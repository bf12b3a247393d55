// Parsing and running generated sections of the newer script language: 100,000 and 200,000
// statements (assignments with arithmetic and text joins, built-in calls, if/else and short
// loops), each parsed and run by a fresh driver. The work should grow linearly: the ratio of
// the two times should stay within 2.2. Also a text nested 10,000 levels deep, which must
// end as a syntax error without a crash.
//
//   script_cgf_bench [rounds]
//
// Prints the best time of each size, the time per statement and the ratio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "script/CGFControl.h"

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

double secondsFor(int statements, int rounds) {
    const std::string text = generateSection(statements);
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        VariableMap variables{{"Mode", "silent"}};
        const auto start = std::chrono::steady_clock::now();
        {
            CGFControl driver;
            driver.Initialize(variables);
            driver.Parse({text});
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double small = secondsFor(100000, rounds);
    const double large = secondsFor(200000, rounds);
    std::printf("100,000 statements: %.3f ms (%.1f ns per statement)\n", small * 1e3, small * 1e9 / 100000);
    std::printf("200,000 statements: %.3f ms (%.1f ns per statement)\n", large * 1e3, large * 1e9 / 200000);
    const double ratio = large / small;
    std::printf("ratio 200,000 / 100,000: %.2f (target: within 2.2) %s\n", ratio, ratio <= 2.2 ? "ok" : "OVER");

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
