/*
 * Holds a restriction level as a heap object, made by the create call and freed by the close call,
 * and reduces the token computed from it to one flag.
 */
#include "platform/Safer.h"

#include "platform/Errors.h"

namespace plat {

bool saferCreateLevel(std::uint32_t scope, std::uint32_t level, std::uint32_t, SaferLevel** out) {
    if (!out) return fail(kErrorInvalidParameter);
    *out = nullptr;
    // The level is only bounded above, so values between the named levels pass too.
    if (scope < 1 || scope > kSaferScopeUser || level > kSaferLevelFullyTrusted) return fail(kErrorInvalidParameter);
    *out = new SaferLevel{scope, level};
    return succeed();
}

bool saferComputeTokenFromLevel(const SaferLevel* level, const void*, bool* limitedUser, std::uint32_t) {
    if (!level || !limitedUser) return fail(kErrorInvalidParameter);
    if (level->level == 0) return fail(kErrorAccessDenied);  // disallowed: nothing may run
    *limitedUser = level->level < kSaferLevelFullyTrusted;
    return succeed();
}

bool saferCloseLevel(SaferLevel* level) {
    if (!level) return fail(kErrorInvalidHandle);
    delete level;
    return succeed();
}

}  // namespace plat
