#pragma once
// Named points at which a stand-in program ends itself abruptly, as a power cut or a kill
// would end it there: the kill trials aim at a moment that a random kill seldom meets. The
// host environment variable UNINSTALLER_KILL_AT names the point; nothing happens elsewhere.

namespace plat {

inline constexpr const char* kKillAtVariable = "UNINSTALLER_KILL_AT";

// Ends the process with SIGKILL (no clean-up, no flush) when UNINSTALLER_KILL_AT is `point`.
void killPoint(const char* point);

}  // namespace plat
