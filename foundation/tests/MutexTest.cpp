/*
 * Checks a named mutex between two objects, between threads and between processes. Each test sets
 * up its own test machine, in which the named objects live, and where failures or abandoned
 * holders matter it reads back the debug log. Ownership belongs to a thread, so the competing
 * waits run in a second thread or in a peer process.
 */
#include "foundation/Mutex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/DebugLog.h"
#include "platform/TestMachine.h"
#include "platform/TestPeer.h"
#include "BuildPaths.h"

namespace {

const char* const kLog = "C:\\mutex.log";

class MutexTest : public ::testing::Test {
protected:
    // The debug log is shared by the whole process. Resetting it here also covers a test that an
    // ASSERT ends early.
    void TearDown() override { getDebugLog().setFileName(""); }
};

TEST_F(MutexTest, RecordsWhetherTheMutexExistedAndWaitsPerThread) {
    plat::TestMachine tm("xp");
    Mutex first("{Instance}");
    ASSERT_TRUE(first.hasHandle());
    EXPECT_FALSE(first.existed());
    Mutex second("{Instance}");
    EXPECT_TRUE(second.existed());

    EXPECT_TRUE(first.wait(500));
    // Needs its own thread: the thread that already owns the mutex would get it again at once,
    // even through the second object.
    std::thread([&] { EXPECT_FALSE(second.wait(50)); }).join();
    first.close();  // releases, so another thread gets it at once
    EXPECT_FALSE(first.hasHandle());
    EXPECT_FALSE(first.wait(0));
    EXPECT_FALSE(first.release());
    std::thread([&] {
        EXPECT_TRUE(second.wait(0));
        second.close();
    }).join();
}

TEST_F(MutexTest, FailureIsLoggedWithTheNameAsUsed) {
    struct Case {
        const char* os;
        const char* name;
    };
    // The same "Single" is expected with the Global prefix on 2000 and vista64 but plain on 98 and
    // nt4.
    for (const Case& c : {Case{"98", "Single"}, Case{"nt4", "Single"}, Case{"2000", "Global\\Single"},
                          Case{"vista64", "Global\\Single"}}) {
        plat::TestMachine tm(c.os);
        getDebugLog().setFileName(kLog);
        // Named objects live in the machine's run folder; a file in its place makes them fail.
        std::filesystem::remove_all(tm.root() / "run");
        std::ofstream(tm.root() / "run") << "not a folder";
        Mutex m("Single");
        EXPECT_FALSE(m.hasHandle());
        EXPECT_FALSE(m.wait(0));
        EXPECT_FALSE(m.release());
        // Ends the logging before the file is read.
        getDebugLog().setFileName("");
        EXPECT_EQ(tm.readFile(kLog), std::string("Mutex::ctor: Could not get a handle to the mutex.\r\n"
                                                 "\tMutex name: ") +
                                         c.name + "\r\n\tError code: 5\r\n")
            << c.os;
    }
}

TEST_F(MutexTest, AnotherProcessTimesOutThenGetsItWhenTheHolderEndsOrDies) {
    plat::TestMachine tm("xp");
    getDebugLog().setFileName(kLog);
    Mutex mine("Shared");
    {
        plat::TestPeer holder(tm, FOUNDATION_TEST_PEER, {"hold-mutex", "Shared"});
        // The peer reports "held" once it has the mutex, so the wait below can't get in first.
        ASSERT_EQ(holder.line(), "held");
        EXPECT_FALSE(mine.wait(100));
        // The end of its input tells the peer to finish.
        holder.closeInput();
        EXPECT_TRUE(mine.wait(10000));
        EXPECT_EQ(holder.exitCode(), 0);
        EXPECT_TRUE(mine.release());
    }
    {
        plat::TestPeer holder(tm, FOUNDATION_TEST_PEER, {"hold-mutex", "Shared"});
        ASSERT_EQ(holder.line(), "held");
        EXPECT_FALSE(mine.wait(100));
        holder.kill();
        // The dead holder's mutex passes to the waiter, and the waiter is told it has it.
        EXPECT_TRUE(mine.wait(10000));
        EXPECT_TRUE(mine.release());
    }
    getDebugLog().setFileName("");
    // Compares the whole log: the timeouts and the holder that ended normally must have written
    // nothing.
    EXPECT_EQ(tm.readFile(kLog), "Mutex::wait: the mutex was abandoned by its previous holder.\r\n");
}

}  // namespace
