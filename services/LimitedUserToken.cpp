#include "services/LimitedUserToken.h"

#include "foundation/OSInfo.h"

std::unique_ptr<AccessToken> getLimitedUserToken() {
    // The levels of the system's restriction policy exist from Windows XP on; every system
    // of that age has them, so nothing else can fail here.
    if (!OSInfo().IsXPOrLater()) return nullptr;
    auto token = std::make_unique<AccessToken>();
    token->limitedUser = true;
    return token;
}
