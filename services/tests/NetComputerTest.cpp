/*
 * Drives NetComputer against a simulated network, checking return values, log lines and the
 * connections left open. Connecting goes in stages: the computer itself is connected, its registry
 * is read for the system root, and then the share of that root's drive is connected. The failure
 * cases break off at the name, the logon, the registry read and the choice of drive. The last two
 * tests cover host name lookup, which needs no such connection.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Registry.h"
#include "platform/Errors.h"
#include "platform/HostNames.h"
#include "platform/NetShares.h"
#include "platform/Network.h"
#include "platform/RegFile.h"
#include "services/NetComputer.h"
#include "services/tests/ServicesTestSupport.h"

namespace {

// SERVER (user admin, password s3cret) runs Windows from D:\WINNT and shares its drives C$
// and D$; OLD has its system root on no drive; OFF is switched off.
void seedNetwork(plat::TestMachine& tm) {
    ASSERT_TRUE(plat::addNetworkComputer({"SERVER", true, "admin"}, "s3cret"));
    ASSERT_TRUE(plat::addNetworkComputer({"OLD", true, "admin"}, "s3cret"));
    ASSERT_TRUE(plat::addNetworkComputer({"OFF", false, "admin"}, "s3cret"));
    // Both drives are shared, so a connection to a fixed C$ would succeed too; the checks on D$
    // tell the two apart.
    for (const char* share : {"C$", "D$"}) ASSERT_TRUE(plat::addNetworkShare("SERVER", share));
    ASSERT_TRUE(plat::addNetworkShare("OLD", "C$"));
    std::string error;
    // Keys that start with \\computer belong to that computer's registry. Backslashes are doubled
    // once for C++ and once more inside the values, so OLD's root reads \\srv\win, a network path
    // without a drive letter.
    ASSERT_TRUE(plat::importRegText(tm.machine(),
                                    "REGEDIT4\n"
                                    "[\\\\SERVER\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n"
                                    "\"SystemRoot\"=\"D:\\\\WINNT\"\n"
                                    "[\\\\OLD\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n"
                                    "\"SystemRoot\"=\"\\\\\\\\srv\\\\win\"\n",
                                    error))
        << error;
}

}  // namespace

// A computer whose system root is D:\WINNT is reached through its share D$, and the
// temporary folder is made on it.
TEST(NetComputer, ConnectReachesTheSystemDrivesShare) {
    plat::TestMachine tm("xp");
    LogLines log(tm);
    seedNetwork(tm);
    NetComputer server("SERVER", "admin", "s3cret");
    ASSERT_TRUE(server.Connect()) << ::testing::PrintToString(log.take());
    EXPECT_EQ(server.getAdminShare(), "\\\\SERVER\\D$");
    EXPECT_EQ(server.getTempPath().getFullPath(), "\\\\SERVER\\D$\\instdir.tmp");
    EXPECT_TRUE(std::filesystem::is_directory(tm.root() / "network" / "SERVER" / "D$" / "instdir.tmp"));
    // One connection is to \\SERVER, needed to read the registry, and the other to its D$ share;
    // Disconnect has to close both.
    EXPECT_EQ(plat::netConnections().size(), 2u);
    EXPECT_TRUE(server.Disconnect());
    EXPECT_TRUE(plat::netConnections().empty());
    EXPECT_TRUE(log.take().empty());
    // Nothing connected: the missing connection counts as success.
    EXPECT_TRUE(server.Disconnect());
    EXPECT_TRUE(NetComputer("SERVER", "", "").Disconnect());
}

TEST(NetComputer, FailuresAreOneLogBlockAndLeaveNothingConnected) {
    plat::TestMachine tm("xp");
    LogLines log(tm);
    seedNetwork(tm);
    // 1326 is the Windows code for a failed logon. The share is given as \\SERVER without a drive,
    // because the logon comes before the registry tells which drive to use.
    const std::vector<std::string> refused = {"NetComputer::Connect: Could not connect to remote machine.",
                                              "\tShare name: \\\\SERVER", "\tComputer name: SERVER",
                                              "\tError code: 1326"};
    struct Case {
        const char* computer;
        const char* password;
        std::vector<std::string> lines;
    } cases[] = {
        {"SERVER", "wrong", refused},
        {"OFF", "s3cret",
         {"NetComputer::Connect: Could not connect to remote machine.", "\tShare name: \\\\OFF", "\tComputer name: OFF",
          "\tError code: 53"}},
        {"OLD", "s3cret", {"NetComputer::Connect: the system root \\\\srv\\win of computer OLD names no drive."}},
        // Names that would make another path of "\\%s" are refused before any connection.
        {"SERVER\\D$", "s3cret", {"NetComputer::Connect: Invalid computer name: SERVER\\D$"}},
        {"SERVER/x", "s3cret", {"NetComputer::Connect: Invalid computer name: SERVER/x"}},
        {"C:", "s3cret", {"NetComputer::Connect: Invalid computer name: C:"}},
        {"SER VER", "s3cret", {"NetComputer::Connect: Invalid computer name: SER VER"}},
        {"", "s3cret", {"NetComputer::Connect: Invalid computer name: "}},
    };
    for (const auto& c : cases) {
        // The temporary object is destroyed at the end of this statement, so the connection check
        // below sees the state after its destructor has run.
        EXPECT_FALSE(NetComputer(c.computer, "admin", c.password).Validate()) << c.computer;
        const auto lines = log.take();
        EXPECT_EQ(lines, c.lines) << c.computer;
        for (const auto& line : lines) EXPECT_EQ(line.find(c.password), std::string::npos) << line;
        // OLD matters here: its first connection succeeds before the root turns out to name no
        // drive, so that connection has to be closed again.
        EXPECT_TRUE(plat::netConnections().empty()) << c.computer;
    }
    // A registry without a system root.
    ASSERT_TRUE(plat::addNetworkComputer({"BARE", true, "admin"}, "s3cret"));
    EXPECT_FALSE(NetComputer("BARE", "admin", "s3cret").Validate());
    EXPECT_EQ(log.take(), std::vector<std::string>{"NetComputer::Connect: could not read remote registry on computer BARE"});
    EXPECT_TRUE(plat::netConnections().empty());
}

TEST(NetComputer, HostNamesComeFromTheMachinesNetwork) {
    plat::TestMachine tm("xp");
    LogLines log(tm);
    ASSERT_TRUE(plat::addHostName("scanner", "10.0.0.20"));
    CStdString address = "untouched";
    EXPECT_TRUE(NetComputer::RomoteHost("localhost", address));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_TRUE(NetComputer::RomoteHost("SCANNER", address));
    EXPECT_EQ(address, "10.0.0.20");
    EXPECT_FALSE(NetComputer::RomoteHost("unknown.example", address));
    // A failed lookup leaves the output as it was, so a caller must test the result and not the
    // text: this is still the scanner's address.
    EXPECT_EQ(address, "10.0.0.20");
    EXPECT_EQ(log.take(), std::vector<std::string>{"NetComputer::RomoteHost: gethostbyname failed."});
    // No host entry carries the machine's own name yet, so the loopback address is the answer;
    // adding PRINTHOST below replaces it.
    EXPECT_EQ(NetComputer::GetLocalMachineIP(), "127.0.0.1");
    ASSERT_TRUE(plat::addHostName("PRINTHOST", "10.0.0.5"));
    EXPECT_EQ(NetComputer::GetLocalMachineIP(), "10.0.0.5");
    // An empty computer name makes the simulated gethostname fail, which gives empty text and not
    // the loopback address.
    ASSERT_TRUE(tm.machine().setSetting("computer_name", ""));
    EXPECT_EQ(NetComputer::GetLocalMachineIP(), "");
    EXPECT_EQ(log.take(), std::vector<std::string>{"NetComputer::GetLocalMachineIP: gethostname failed."});
}

TEST(NetComputer, WithoutWinSockNoNameIsResolved) {
    plat::TestMachine tm("xp");
    LogLines log(tm);
    // Makes WinSock start-up fail, so even localhost, which resolves without a host entry in the
    // test above, cannot be looked up.
    ASSERT_TRUE(tm.machine().setSetting("winsock_error", "10091"));
    CStdString address = "untouched";
    EXPECT_FALSE(NetComputer::RomoteHost("localhost", address));
    EXPECT_EQ(address, "untouched");
    EXPECT_EQ(log.take(), std::vector<std::string>{"NetComputer::RomoteHost: initial WinSock failed."});
    EXPECT_EQ(NetComputer::GetLocalMachineIP(), "");
    EXPECT_EQ(log.take(), std::vector<std::string>{"NetComputer::GetLocalMachineIP: initial WinSock failed."});
}
