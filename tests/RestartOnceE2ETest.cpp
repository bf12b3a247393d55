// A file of the suite in use through its silent removal goes at the next start, and every place
// left for the restart is scheduled once: the start deletes each once, without a failed delete.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/KeptFolders.h"
#include "platform/Restart.h"
#include "platform/fixtures/FileState.h"
#include "tests/DemoMachines.h"

namespace {

using demo::runUninstaller;
using DemoMachines = demo::DemoMachines;

}  // namespace

TEST_F(DemoMachines, EachPlaceLeftForTheRestartIsScheduledOnce) {
    const std::string monitor = "C:\\Program Files\\Demo Printer Suite\\Monitor\\demostat.exe";
    ASSERT_TRUE(plat::setFileLock(monitor, plat::kErrorSharingViolation));
    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);

    std::vector<std::string> scheduled;
    std::set<std::string> places;
    PlaceKeys keys;
    for (const auto& move : plat::pendingMoves()) {
        scheduled.push_back(move.source + ">" + move.target);
        EXPECT_TRUE(places.insert(keys.key(move.source)).second) << move.source;
    }
    // Each folder after what it holds.
    EXPECT_EQ(scheduled, (std::vector<std::string>{monitor + ">", "C:\\Program Files\\Demo Printer Suite\\Monitor>",
                                                   "C:\\Program Files\\Demo Printer Suite>"}));

    std::vector<std::string> report;
    ASSERT_TRUE(plat::restartMachine(&report));
    for (const auto& line : report) EXPECT_EQ(line.find("failed"), std::string::npos) << line;
    EXPECT_FALSE(exists("C:\\Program Files\\Demo Printer Suite"));
}
