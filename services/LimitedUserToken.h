#pragma once
// The normal-user token that programs are started with when they must not have
// administrator rights (the program action's "RunProgramAsUser", the script host's starts).

#include <memory>

#include "foundation/Launcher.h"

// A token of the normal-user level for the calling user; null before Windows XP, where the
// system has no such levels (the program then runs as the current user).
std::unique_ptr<AccessToken> getLimitedUserToken();
