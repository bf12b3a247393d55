/*
 * Compares a point's name with environment variables, then kills the process or holds it there.
 * The kill test comes first, so a point named by both never holds.
 */
#include "platform/KillPoint.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace plat {

namespace {

bool named(const char* variable, const char* point) {
    const char* aim = std::getenv(variable);
    return aim && point && std::strcmp(aim, point) == 0;
}

void hold(const char* file) {
    // The file's existence is the signal, so the descriptor is closed at once; if it cannot be
    // created there is no wait.
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::close(fd);
    // Host time, whatever the machine's clock: the holder waits for a person or a test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::access(file, F_OK) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

void killPoint(const char* point) {
    if (named(kKillAtVariable, point)) ::kill(::getpid(), SIGKILL);
    if (named(kHoldAtVariable, point)) {
        if (const char* file = std::getenv(kHoldFileVariable)) hold(file);
    }
}

}  // namespace plat
