// Shares of network computers, the machine's connections to them, paths on shares, and
// host names answered from the machine's own table.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/HostNames.h"
#include "platform/NetShares.h"
#include "platform/Network.h"
#include "platform/Paths.h"
#include "platform/Restart.h"
#include "platform/Snapshot.h"
#include "platform/TestMachine.h"
#include "platform/tests/MachineToolRun.h"
#include "BuildPaths.h"

using namespace plat;

namespace {

// PC1 (user admin, password s3cret) with the shares D$ and Public; PC2 is switched off.
void seedNetwork() {
    // Computers are added before their shares, and a share finds its computer in any case, as
    // "pc1" shows. Public is given a folder of its own, while D$ gets the default one under
    // network/PC1. A failed ASSERT leaves only this function, not the test that called it.
    ASSERT_TRUE(addNetworkComputer({"PC1", true, "admin"}, "s3cret"));
    ASSERT_TRUE(addNetworkComputer({"PC2", false, "admin"}, "s3cret"));
    ASSERT_TRUE(addNetworkShare("pc1", "D$"));
    ASSERT_TRUE(addNetworkShare("PC1", "Public", "elsewhere/public"));
}

}  // namespace

TEST(NetShares, ConnectionsAnswerWithTheNetworkErrors) {
    TestMachine tm("xp");
    seedNetwork();
    // One connection attempt and the code it must return, which must also be the last error
    // afterwards.
    struct Case {
        const char* remote;
        const char* user;
        const char* password;
        std::uint32_t result;
    } cases[] = {
        {"\\\\PC3", "admin", "s3cret", kErrorBadNetPath},
        {"\\\\PC2", "admin", "s3cret", kErrorBadNetPath},
        {"\\\\PC1", "admin", "wrong", kErrorLogonFailure},
        {"\\\\PC1", "guest", "s3cret", kErrorLogonFailure},
        {"\\\\PC1\\D$", "", "", kErrorLogonFailure},  // no connection lends credentials yet
        {"\\\\PC1\\E$", "admin", "s3cret", kErrorBadNetName},
        {"\\\\PC1\\D$\\WINNT", "admin", "s3cret", kErrorBadNetName},
        {"PC1", "admin", "s3cret", kErrorBadNetName},
        {"\\\\PC1", "ADMIN", "s3cret", kErrorSuccess},
        {"\\\\pc1\\d$\\", "", "", kErrorSuccess},  // the computer's connection lends its credentials
        {"\\\\PC1\\Public", "", "", kErrorSuccess},
    };
    // The rows depend on their order, because a connection made by one serves those after it. The
    // share D$ with blank credentials is refused in the fifth row and accepted in the tenth, once
    // the ninth has logged on to PC1.
    for (const auto& c : cases) {
        EXPECT_EQ(netAddConnection(c.remote, c.user, c.password), c.result) << c.remote << " " << c.password;
        EXPECT_EQ(lastError(), c.result) << c.remote;
    }
    std::vector<std::string> remotes;
    for (const auto& c : netConnections()) remotes.push_back(c.remote + " " + c.user);
    // Refused attempts leave no entry. The share is listed as it was added, "D$", though it was
    // asked for as "d$\", while the user keeps the caller's spelling. Connections that borrowed
    // their credentials have an empty user, hence the trailing spaces.
    EXPECT_EQ(remotes, (std::vector<std::string>{"\\\\PC1 ADMIN", "\\\\PC1\\D$ ", "\\\\PC1\\Public "}));

    EXPECT_EQ(netCancelConnection("\\\\PC1\\D$", true), kErrorSuccess);
    // The first cancel removed the entry, so a repeat finds nothing. An unknown computer and a
    // malformed name get the same answer.
    EXPECT_EQ(netCancelConnection("\\\\PC1\\D$", true), kErrorNotConnected);
    EXPECT_EQ(netCancelConnection("\\\\PC9", true), kErrorNotConnected);
    EXPECT_EQ(netCancelConnection("nonsense", true), kErrorNotConnected);
    // Neither the store nor a snapshot of the machine holds the password.
    std::string text, error;
    ASSERT_TRUE(snapshotMachine(tm.machine(), text, error)) << error;
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
}

// A path on a share is reachable only while the machine holds a connection to its computer.
TEST(NetShares, PathsOnSharesNeedAConnection) {
    TestMachine tm("xp");
    seedNetwork();
    const std::string file = "\\\\PC1\\D$\\WINNT\\win.ini";
    EXPECT_EQ(getFileAttributes(file), kInvalidAttributes);
    // The file does not exist yet either, but the missing connection is what gets reported.
    EXPECT_EQ(lastError(), kErrorAccessDenied);

    // Connecting to the computer alone is enough to reach its shares; D$ needs no connection of
    // its own.
    ASSERT_EQ(netAddConnection("\\\\PC1", "admin", "s3cret"), kErrorSuccess);
    // The folder comes first because writing a file does not create missing folders.
    ASSERT_TRUE(createDirectory("\\\\PC1\\D$\\WINNT"));
    ASSERT_TRUE(writeFileAtomic(file, "[windows]\r\n"));
    // On the host, the share is a plain folder below the machine's root.
    EXPECT_TRUE(std::filesystem::exists(tm.root() / "network" / "PC1" / "D$" / "WINNT" / "win.ini"));
    std::string bytes;
    // Computer, share, folder and file names are all matched without regard to case.
    ASSERT_TRUE(readFile("\\\\pc1\\d$\\winnt\\WIN.INI", bytes));
    EXPECT_EQ(bytes, "[windows]\r\n");
    ASSERT_TRUE(setFileAttributes(file, kAttrReadOnly));
    EXPECT_EQ(getFileAttributes(file), kAttrReadOnly);
    const auto listed = findFiles("\\\\PC1\\D$\\WINNT\\*.ini");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].attributes, kAttrReadOnly);

    struct Case {
        const char* path;
        const char* full;  // "" when it cannot be named
        std::uint32_t error;  // of getFileAttributes
    } cases[] = {
        {"\\\\PC1\\D$\\WINNT\\..\\..\\..\\WINNT\\win.ini", "\\\\PC1\\D$\\WINNT\\win.ini", kErrorSuccess},
        {"//PC1/D$/WINNT/./win.ini", "\\\\PC1\\D$\\WINNT\\win.ini", kErrorSuccess},
        {"\\\\PC1\\Public\\x.txt", "\\\\PC1\\Public\\x.txt", kErrorFileNotFound},
        {"\\\\PC1\\E$\\x.txt", "\\\\PC1\\E$\\x.txt", kErrorBadNetName},
        {"\\\\PC2\\D$\\x.txt", "\\\\PC2\\D$\\x.txt", kErrorBadNetPath},
        {"\\\\PC1", "", kErrorBadNetPath},
        {"\\\\PC1\\D$\\a:b", "", kErrorInvalidName},
    };
    for (const auto& c : cases) {
        // Naming a path needs no reachable share: E$ and the switched-off PC2 still get a full
        // path, and only the attribute query fails. In the first row three ".." after WINNT climb
        // to the share's root and stop there, so the path ends as WINNT\win.ini on D$.
        EXPECT_EQ(fullWindowsPath(c.path), c.full) << c.path;
        const bool found = getFileAttributes(c.path) != kInvalidAttributes;
        // The last error is read only after a failure; a path that was found counts as success.
        EXPECT_EQ(found ? kErrorSuccess : lastError(), c.error) << c.path;
    }

    // The current folder may lie on a share; relative paths follow it and ".." stops at its root.
    ASSERT_TRUE(setCurrentDirectory("\\\\PC1\\D$\\WINNT"));
    EXPECT_EQ(currentDirectory(), "\\\\PC1\\D$\\WINNT");
    EXPECT_EQ(fullWindowsPath("win.ini"), "\\\\PC1\\D$\\WINNT\\win.ini");
    // A path with a leading backslash starts at the root of the current share, as it would on a
    // drive.
    EXPECT_EQ(fullWindowsPath("\\Temp"), "\\\\PC1\\D$\\Temp");
    // From WINNT the first ".." reaches the root of D$ and the second stays there, which gives x
    // directly on the share.
    EXPECT_EQ(fullWindowsPath("..\\..\\x"), "\\\\PC1\\D$\\x");
    EXPECT_NE(getFileAttributes("win.ini"), kInvalidAttributes);
    // The current folder leaves the share before the connection to it is cancelled.
    ASSERT_TRUE(setCurrentDirectory("C:\\"));

    ASSERT_EQ(netCancelConnection("\\\\PC1", true), kErrorSuccess);
    std::string again;
    // The file is still on disk; losing the connection alone makes it unreachable.
    EXPECT_FALSE(readFile(file, again));
    EXPECT_EQ(lastError(), kErrorAccessDenied);

    // Connections last until they are cancelled or the machine restarts.
    ASSERT_EQ(netAddConnection("\\\\PC1", "admin", "s3cret"), kErrorSuccess);
    // This read succeeds so that the failure after the restart can only come from the restart.
    EXPECT_TRUE(readFile(file, again));
    ASSERT_TRUE(restartMachine());
    EXPECT_TRUE(netConnections().empty());
    EXPECT_FALSE(readFile(file, again));
}

TEST(HostNames, AnsweredFromTheMachinesTableOnly) {
    TestMachine tm("xp");
    ASSERT_TRUE(addHostName("printsrv", "10.1.2.3"));
    // An address needs four parts and a name must not be empty; neither bad entry is accepted.
    EXPECT_FALSE(addHostName("bad", "10.1.2"));
    EXPECT_FALSE(addHostName("", "10.1.2.4"));
    struct Case {
        const char* name;
        const char* address;  // null: not found
    } cases[] = {
        {"localhost", "127.0.0.1"}, {"LocalHost", "127.0.0.1"}, {"PRINTSRV", "10.1.2.3"},
        {"printhost", "127.0.0.1"},  // the machine itself, with no entry of its own
        {"192.168.0.7", "192.168.0.7"}, {"example.com", nullptr}, {"printsrv.local", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) {
        // The marker shows that a failed lookup leaves the caller's string as it was.
        std::string address = "untouched";
        // Names match in any case but only whole, so "printsrv.local" does not find "printsrv". A
        // dotted address answers with itself, and a public name such as example.com is not found
        // because no outside server is asked.
        EXPECT_EQ(resolveHostName(c.name, address), c.address != nullptr) << c.name;
        EXPECT_EQ(address, c.address ? c.address : "untouched") << c.name;
        if (!c.address) {
            EXPECT_EQ(lastError(), kWsaHostNotFound) << c.name;
        }
    }
    EXPECT_EQ(localHostName(), "PRINTHOST");
    // An entry for the machine's own name takes the place of 127.0.0.1. It is added after the
    // loop, which still expects the loopback address for "printhost".
    ASSERT_TRUE(addHostName("PrintHost", "10.0.0.5"));
    std::string own;
    ASSERT_TRUE(resolveHostName(localHostName(), own));
    EXPECT_EQ(own, "10.0.0.5");
}

// The machine tool seeds the network (the password from standard input) and shows it.
TEST(NetShares, TheToolSeedsAndShowsTheNetwork) {
    TestMachine tm("xp");
    // The single quotes keep the shell from splitting paths at spaces; around D$ they keep the
    // dollar sign as it is.
    const std::string tool = std::string("'") + MACHINE_TOOL + "' ";
    const std::string dir = " '" + tm.root().string() + "' ";
    // A command that succeeds prints nothing, so an empty result means success; a failed one has
    // "exit " in its text, as the last check shows.
    EXPECT_EQ(runShellCommand("printf 's3cret\\n' | " + tool + "network" + dir + "add PC1 --user admin --password-stdin "
                  "--address 10.0.0.9"),
              "");
    EXPECT_EQ(runShellCommand(tool + "network" + dir + "share PC1 'D$'"), "");
    EXPECT_EQ(runShellCommand(tool + "network" + dir + "host scanner 10.0.0.20"), "");
    EXPECT_EQ(runShellCommand(tool + "network" + dir + "add PC2 --unreachable"), "");
    // What the tool's process stored is seen here at once, and the connection made next shows up
    // in the tool's output in turn.
    EXPECT_TRUE(credentialsAccepted("PC1", "admin", "s3cret"));
    ASSERT_EQ(netAddConnection("\\\\PC1\\D$", "admin", "s3cret"), kErrorSuccess);
    const std::string shown = runShellCommand(tool + "show" + dir + "network");
    // The host line for PC1 comes from its --address option; PC2 was given neither address nor
    // user, so it has no host line and an empty user.
    EXPECT_EQ(shown, "computer PC1 user=\"admin\"\n"
                     "computer PC2 unreachable user=\"\"\n"
                     "share \\\\PC1\\D$ " + (tm.root() / "network/PC1/D$").string() + "\n"
                     "host PC1 10.0.0.9\n"
                     "host scanner 10.0.0.20\n"
                     "connection \\\\PC1\\D$ user=\"admin\"\n");
    EXPECT_EQ(shown.find("s3cret"), std::string::npos);
    // A share cannot be added to a computer the machine does not know.
    EXPECT_NE(runShellCommand(tool + "network" + dir + "share PC9 'D$'").find("exit "), std::string::npos);
}
