/*
 * Checks on simulated Windows machines when getLimitedUserToken() yields a token marked as limited
 * and when it yields null, reading the log after the call to tell an expected absence from a
 * failed load.
 */
#include <gtest/gtest.h>

#include "services/LimitedUserToken.h"
#include "services/tests/ServicesTestSupport.h"

TEST(LimitedUserToken, FromWindowsXPOn) {
    for (const char* os : {"2000", "xp", "vista"}) {
        plat::TestMachine tm(os);
        LogLines log(tm);
        auto token = getLimitedUserToken();
        EXPECT_EQ(token != nullptr, std::string(os) != "2000") << os;
        if (token) {
            EXPECT_TRUE(token->limitedUser);
        }
        // Windows 2000 gives no token yet logs nothing, so a null result on its own is not an
        // error.
        EXPECT_TRUE(log.take().empty()) << os;
    }
}

// Without the restriction policy's library or one of its functions there is no token, and the
// program runs as the current user.
TEST(LimitedUserToken, AMissingLibraryOrFunctionIsLoggedAndGivesNoToken) {
    // The row that hides both SaferCreateLevel and SaferCloseLevel expects just the first to be
    // named: the lookup stops at the first function it cannot find.
    const struct {
        const char* setting;
        const char* value;
        const char* line;
    } cases[] = {
        {"missing_libraries", "ADVAPI32.DLL", "RunProgramAction::GetLimitedUserToken(): cannot load advapi32.dll!"},
        {"missing_exports", "SaferCreateLevel,SaferCloseLevel",
         "RunProgramAction::GetLimitedUserToken(): cannot get SaferCreateLevel function!"},
        {"missing_exports", "SaferComputeTokenFromLevel",
         "RunProgramAction::GetLimitedUserToken(): cannot get SaferComputeTokenFromLevel function!"},
        {"missing_exports", "SaferCloseLevel", "RunProgramAction::GetLimitedUserToken(): cannot get SaferCloseLevel function!"},
    };
    for (const auto& c : cases) {
        plat::TestMachine tm("xp");
        LogLines log(tm);
        ASSERT_TRUE(tm.machine().setSetting(c.setting, c.value));
        EXPECT_EQ(getLimitedUserToken(), nullptr) << c.value;
        EXPECT_EQ(log.take(), std::vector<std::string>{c.line}) << c.value;
    }
}
