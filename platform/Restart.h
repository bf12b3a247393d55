#pragma once
// What Windows does when it starts again, carried out on the machine (the host never
// restarts): every process has ended, so no file is in use, and the session's programs,
// windows, network connections and loaded fonts are gone; the delayed moves run in the
// order scheduled; on the 9x family the [rename] lines of wininit.ini run and the file
// becomes wininit.bak; the RunOnce entries of HKLM run once (the command interpreter in
// this process, other programs as processes of the machine) and are removed. The restart
// request flag is cleared and the journal gets a "restart" entry.

#include <string>
#include <vector>

#include "platform/Machine.h"

namespace plat {

// Restarts the current machine; `report` gets one line per step done or failed.
bool restartMachine(std::vector<std::string>* report = nullptr);

}  // namespace plat
