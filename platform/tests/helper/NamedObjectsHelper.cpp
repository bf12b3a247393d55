// A second process for the named-object tests. Uses the machine of UNINSTALLER_MACHINE.
//   hold-mutex NAME        takes the mutex, prints "held", releases it when stdin closes
//   wait-mutex NAME MS     prints the wait result
//   wait-event NAME MS     prints the wait result
//   set-event NAME
//   write-memory NAME TEXT writes TEXT at the start of an existing block

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/NamedObjects.h"

namespace {

const char* resultName(plat::WaitResult r) {
    switch (r) {
        case plat::WaitResult::Signaled: return "signaled";
        case plat::WaitResult::Abandoned: return "abandoned";
        case plat::WaitResult::Timeout: return "timeout";
        default: return "failed";
    }
}

void say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || !plat::Machine::current()) return 2;
    const std::string verb = argv[1];
    const std::string name = argv[2];
    const auto ms = static_cast<std::uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0);
    if (verb == "hold-mutex") {
        plat::NamedMutex m;
        if (!m.create(name) || m.wait(plat::kInfinite) == plat::WaitResult::Failed) return 1;
        say("held");
        char buffer[16];
        while (::read(0, buffer, sizeof buffer) > 0) {
        }
        return m.release() ? 0 : 1;
    }
    if (verb == "wait-mutex") {
        plat::NamedMutex m;
        if (!m.create(name)) return 1;
        plat::WaitResult r = m.wait(ms);
        say(resultName(r));
        if (r == plat::WaitResult::Signaled || r == plat::WaitResult::Abandoned) m.release();
        return 0;
    }
    if (verb == "wait-event" || verb == "set-event") {
        plat::NamedEvent e;
        if (!e.create(name)) return 1;
        if (verb == "set-event") return e.set() ? 0 : 1;
        say("waiting");
        say(resultName(e.wait(ms)));
        return 0;
    }
    if (verb == "write-memory" && argc > 3) {
        plat::SharedMemory s;
        if (!s.open(name)) return 1;
        std::strncpy(static_cast<char*>(s.data()), argv[3], s.size());
        return 0;
    }
    return 2;
}
