#pragma once
// What the engine's benchmarks share: the file count they work on, the timing of a host
// program they compare with, and the turns of the two sides.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// BENCH_FILES, else 10,000.
inline int fileCount() {
    const char* text = std::getenv("BENCH_FILES");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 10000;
}

inline double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs a host program and waits for it; the time it took, or -1 when it failed.
inline double runHost(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double elapsed = seconds(std::chrono::steady_clock::now() - start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1.0;
}

// Runs both sides, the first one first or the other way round, each after everything written
// so far has reached the disk: the other side's writes and deletes are not paid in its time.
template <typename First, typename Second>
void inTurns(bool firstFirst, First first, Second second) {
    ::sync();
    if (firstFirst) first();
    else second();
    ::sync();
    if (firstFirst) second();
    else first();
}

}  // namespace bench
