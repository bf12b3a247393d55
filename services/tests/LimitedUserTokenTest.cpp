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
        EXPECT_TRUE(log.take().empty()) << os;
    }
}
