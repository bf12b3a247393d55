#pragma once
// Named points at which a stand-in program ends itself abruptly, as a power cut or a kill
// would end it there: the kill trials aim at a moment that a random kill seldom meets. The
// host environment variable UNINSTALLER_KILL_AT names the point; nothing happens elsewhere.
//
// The same points hold a program for a test that acts at that moment (another writer of a
// file the program is about to write): with UNINSTALLER_HOLD_AT naming the point, the program
// makes the host file that UNINSTALLER_HOLD_FILE names there and waits until that file is gone
// (at most a minute), then goes on.

namespace plat {

inline constexpr const char* kKillAtVariable = "UNINSTALLER_KILL_AT";
inline constexpr const char* kHoldAtVariable = "UNINSTALLER_HOLD_AT";
inline constexpr const char* kHoldFileVariable = "UNINSTALLER_HOLD_FILE";

// Ends the process with SIGKILL (no clean-up, no flush) when UNINSTALLER_KILL_AT is `point`;
// holds it when UNINSTALLER_HOLD_AT is.
void killPoint(const char* point);

}  // namespace plat
