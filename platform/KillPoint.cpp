#include "platform/KillPoint.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace plat {

void killPoint(const char* point) {
    const char* aim = std::getenv(kKillAtVariable);
    if (aim && point && std::strcmp(aim, point) == 0) ::kill(::getpid(), SIGKILL);
}

}  // namespace plat
