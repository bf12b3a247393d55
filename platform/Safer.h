#pragma once
// The system's restriction policy ("Safer", the exports of "advapi32.dll" from Windows XP on):
// a level of a scope, and an access token computed from it. A token of a level below full
// trust starts programs as an unprivileged user (Process.h).

#include <cstdint>

namespace plat {

// Scopes are 1 (machine) and 2 (user); levels run from 0 (disallowed) to full trust.
constexpr std::uint32_t kSaferScopeUser = 2;
constexpr std::uint32_t kSaferLevelNormalUser = 0x20000;
constexpr std::uint32_t kSaferLevelFullyTrusted = 0x40000;

struct SaferLevel {
    std::uint32_t scope;
    std::uint32_t level;
};

// A scope or level out of range fails with the last error 87.
bool saferCreateLevel(std::uint32_t scope, std::uint32_t level, std::uint32_t openFlags, SaferLevel** out);
// Computed from the calling process's own token (inToken null): whether programs started with
// it run as an unprivileged user. A level that allows nothing fails with the last error 5.
bool saferComputeTokenFromLevel(const SaferLevel* level, const void* inToken, bool* limitedUser, std::uint32_t flags);
bool saferCloseLevel(SaferLevel* level);

using SaferCreateLevelFn = decltype(&saferCreateLevel);
using SaferComputeTokenFromLevelFn = decltype(&saferComputeTokenFromLevel);
using SaferCloseLevelFn = decltype(&saferCloseLevel);

}  // namespace plat
