/*
 * Computes a token with normal-user rights through the system's Safer functions, which are looked
 * up in Advapi32.dll at run time. A level is created, the token is computed from it, and the level
 * is closed; a failure at one of these look-ups or calls gives null.
 */
#include "services/LimitedUserToken.h"

#include "foundation/DebugLog.h"
#include "foundation/OSInfo.h"
#include "platform/Safer.h"
#include "platform/SystemLibrary.h"

std::unique_ptr<AccessToken> getLimitedUserToken() {
    // The levels of the system's restriction policy exist from Windows XP on.
    if (!OSInfo().IsXPOrLater()) return nullptr;
    void* advapi = plat::loadSystemLibrary("Advapi32.dll");
    if (!advapi) {
        getDebugLog() << "RunProgramAction::GetLimitedUserToken(): cannot load advapi32.dll!" << std::endl;
        return nullptr;
    }
    void* functions[3] = {};
    const char* const names[3] = {"SaferCreateLevel", "SaferComputeTokenFromLevel", "SaferCloseLevel"};
    for (int i = 0; i < 3; ++i) {
        functions[i] = plat::getSystemProcAddress(advapi, names[i]);
        // All three are needed, so the first one missing ends the attempt before a level exists
        // that would have to be closed.
        if (!functions[i]) {
            getDebugLog() << "RunProgramAction::GetLimitedUserToken(): cannot get " << names[i] << " function!"
                          << std::endl;
            return nullptr;
        }
    }
    const auto createLevel = reinterpret_cast<plat::SaferCreateLevelFn>(functions[0]);
    const auto computeToken = reinterpret_cast<plat::SaferComputeTokenFromLevelFn>(functions[1]);
    const auto closeLevel = reinterpret_cast<plat::SaferCloseLevelFn>(functions[2]);

    plat::SaferLevel* level = nullptr;
    if (!createLevel(plat::kSaferScopeUser, plat::kSaferLevelNormalUser, 0, &level)) return nullptr;
    bool limitedUser = false;
    // The null token stands for the caller's own. The result is kept and tested only after
    // closeLevel, so the level is released on failure too.
    const bool computed = computeToken(level, nullptr, &limitedUser, 0);
    // The token outlives the level it was computed from.
    closeLevel(level);
    if (!computed) return nullptr;
    auto token = std::make_unique<AccessToken>();
    token->limitedUser = limitedUser;
    return token;
}
