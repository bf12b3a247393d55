/*
 * Checks named mutexes, events and shared memory between threads, handles and processes. The tests
 * build a TestMachine first, and the objects they then name live in its run folder, so the machine
 * must outlive handles and helpers, which the order of declaration ensures. A Helper runs a second
 * process on the same machine; the test reads its progress with line() and ends it through
 * closeInput(), kill() or exitCode(). Those lines also set the order of events: a test goes on
 * only once the helper has reported the state it needs.
 */
#include "platform/NamedObjects.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Errors.h"
#include "platform/TestMachine.h"
#include "platform/TestPeer.h"
#include "BuildPaths.h"

namespace {

using plat::WaitResult;
using Clock = std::chrono::steady_clock;

// The helper program as a second process of the test's machine.
class Helper : public plat::TestPeer {
public:
    // The first argument picks the helper's action and the second names the object; the wait
    // actions also take a timeout, as in "wait-mutex", "Held", "100".
    Helper(const plat::TestMachine& tm, std::vector<std::string> args)
        : plat::TestPeer(tm, NAMED_OBJECTS_HELPER, std::move(args)) {}
};

// Rounds down to whole milliseconds, and the steady clock keeps changes of the system time out of
// the result.
long elapsedMs(Clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// CPU time of the calling thread only: other threads of the test program may be busy.
double threadCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    // User and system time are added, because a wait that spins could burn either of them.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Waits (bounded) until a single-threaded process sleeps in the futex call of a wait.
bool blockedInWait(pid_t pid) {
    // The proc file starts with the number of the system call the process sleeps in. The trailing
    // space ends that number, so 202 would not match a longer one such as 2020.
    const std::string want = std::to_string(SYS_futex) + " ";
    const auto limit = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < limit) {
        // The file is opened anew each round to get the current state. If it cannot be read, the
        // line stays empty and the loop runs on to its limit.
        std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
        std::string state;
        std::getline(in, state);
        if (state.rfind(want, 0) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Lists the object files in the run folder, leaving out names that begin with a dot.
std::vector<std::string> runEntries(const plat::TestMachine& tm) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tm.root() / "run")) {
        std::string n = e.path().filename().string();
        if (n[0] != '.') names.push_back(n);
    }
    return names;
}

TEST(NamedObjects, MutexExistedFlagAndPerThreadRecursiveOwnership) {
    plat::TestMachine tm;
    plat::NamedMutex first, second;
    ASSERT_TRUE(first.create("Global\\Single"));
    EXPECT_FALSE(first.existed());
    ASSERT_TRUE(second.create("Single"));  // the session prefix names the same object
    EXPECT_TRUE(second.existed());
    // create() succeeds and still reports that the object existed, so the error is read right
    // after it.
    EXPECT_EQ(plat::lastError(), plat::kErrorAlreadyExists);

    EXPECT_EQ(first.wait(0), WaitResult::Signaled);
    EXPECT_EQ(second.wait(0), WaitResult::Signaled);  // same thread: recursion, whatever the handle
    std::thread other([&] {
        plat::NamedMutex mine;
        ASSERT_TRUE(mine.open("Single"));
        EXPECT_EQ(mine.wait(30), WaitResult::Timeout);
        EXPECT_FALSE(mine.release());
        EXPECT_EQ(plat::lastError(), plat::kErrorNotOwner);
    });
    other.join();
    // The two waits above count as two acquisitions, although made through different handles. This
    // release takes the count from 2 to 1, so the next thread still times out; the second release
    // frees the mutex, and a third fails.
    EXPECT_TRUE(first.release());
    std::thread stillHeld([&] { EXPECT_EQ(first.wait(0), WaitResult::Timeout); });
    stillHeld.join();
    EXPECT_TRUE(first.release());
    EXPECT_FALSE(first.release());
    std::thread nowFree([&] {
        EXPECT_EQ(first.wait(0), WaitResult::Signaled);
        // The thread must release before it ends, or the mutex would be left abandoned.
        EXPECT_TRUE(first.release());
    });
    nowFree.join();

    plat::NamedMutex none;
    EXPECT_FALSE(none.open("Nobody"));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
    // A wait on a handle that never opened an object fails at once instead of timing out.
    EXPECT_EQ(none.wait(0), WaitResult::Failed);
}

TEST(NamedObjects, MutexOfAnEndedThreadIsAbandonedOnce) {
    plat::TestMachine tm;
    plat::NamedMutex m;
    ASSERT_TRUE(m.create("Left"));
    // The join makes sure that the thread has ended, still owning the mutex, before the next wait
    // starts.
    std::thread([&] { EXPECT_EQ(m.wait(0), WaitResult::Signaled); }).join();
    EXPECT_EQ(m.wait(1000), WaitResult::Abandoned);  // owned now
    EXPECT_TRUE(m.release());
    EXPECT_EQ(m.wait(0), WaitResult::Signaled);
    EXPECT_TRUE(m.release());
}

TEST(NamedObjects, SecondProcessTimesOutThenGetsTheMutexWhenTheHolderEnds) {
    plat::TestMachine tm;
    plat::NamedMutex m;
    // This handle stays open through both blocks, so the object outlives the holder that is killed
    // and can report it as abandoned.
    ASSERT_TRUE(m.create("Held"));
    {
        Helper holder(tm, {"hold-mutex", "Held"});
        // Without waiting for this line, the test could take the mutex before the helper does.
        ASSERT_EQ(holder.line(), "held");
        auto start = Clock::now();
        EXPECT_EQ(m.wait(150), WaitResult::Timeout);
        EXPECT_GE(elapsedMs(start), 140);
        holder.closeInput();  // the holder releases and exits
        EXPECT_EQ(m.wait(10000), WaitResult::Signaled);
        EXPECT_EQ(holder.exitCode(), 0);
        EXPECT_TRUE(m.release());
    }
    {
        Helper holder(tm, {"hold-mutex", "Held"});
        ASSERT_EQ(holder.line(), "held");
        Helper waiter(tm, {"wait-mutex", "Held", "100"});
        EXPECT_EQ(waiter.line(), "timeout");
        holder.kill();
        // This wait uses up the abandoned state, so after the release the next process gets a
        // plain "signaled".
        EXPECT_EQ(m.wait(10000), WaitResult::Abandoned);
        EXPECT_TRUE(m.release());
        Helper after(tm, {"wait-mutex", "Held", "1000"});
        EXPECT_EQ(after.line(), "signaled");
    }
}

TEST(NamedObjects, NothingStaleAfterTheOnlyHolderWasKilled) {
    plat::TestMachine tm;
    {
        Helper holder(tm, {"hold-mutex", "Crashed"});
        ASSERT_EQ(holder.line(), "held");
        holder.kill();
    }
    plat::NamedMutex probe;
    EXPECT_FALSE(probe.open("Crashed"));  // the object died with its only holder
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
    plat::NamedMutex again;
    ASSERT_TRUE(again.create("Crashed"));
    EXPECT_FALSE(again.existed());
    EXPECT_EQ(again.wait(0), WaitResult::Signaled);
    EXPECT_TRUE(again.release());
    // The file stays while a handle is open, so the close must come before the folder is listed.
    again.close();
    EXPECT_TRUE(runEntries(tm).empty());  // the last closer removes the object's file
}

TEST(NamedObjects, AutoResetEventAcrossProcessesBlocksWithoutSpinning) {
    plat::TestMachine tm;
    plat::NamedEvent e;
    ASSERT_TRUE(e.create("Ready"));
    EXPECT_FALSE(e.existed());

    // A blocked wait uses next to no processor time; a spinning one would use most of it.
    const double cpuBefore = threadCpuSeconds();
    auto start = Clock::now();
    EXPECT_EQ(e.wait(200), WaitResult::Timeout);
    const long waitedMs = elapsedMs(start);
    EXPECT_GE(waitedMs, 190);
    // Seconds are turned into milliseconds here: a wait of 200 ms may use less than 50 ms of
    // processor time.
    EXPECT_LT((threadCpuSeconds() - cpuBefore) * 1000, waitedMs / 4.0);

    EXPECT_TRUE(e.set());
    EXPECT_TRUE(e.set());  // a second set before a wait is not counted
    EXPECT_EQ(e.wait(0), WaitResult::Signaled);
    EXPECT_EQ(e.wait(0), WaitResult::Timeout);

    Helper waiter(tm, {"wait-event", "Ready", "10000"});
    ASSERT_EQ(waiter.line(), "waiting");
    // The "waiting" line comes before the helper actually sleeps, so its state is polled as well.
    EXPECT_TRUE(blockedInWait(waiter.pid()));  // so the set below wakes a waiter, not a later wait
    EXPECT_TRUE(e.set());
    EXPECT_EQ(waiter.line(), "signaled");
    EXPECT_EQ(e.wait(0), WaitResult::Timeout);  // the waiter took the signal

    Helper setter(tm, {"set-event", "Ready"});
    // Waiting for the exit code means the event was set by a process that is gone; the signal
    // stays because this test holds the event open.
    EXPECT_EQ(setter.exitCode(), 0);
    EXPECT_EQ(e.wait(10000), WaitResult::Signaled);
}

TEST(NamedObjects, SharedMemoryIsZeroFilledSharedAndPrivateToItsMachine) {
    plat::TestMachine tm;
    plat::SharedMemory block;
    EXPECT_FALSE(block.open("Block"));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
    ASSERT_TRUE(block.create("Block", 520));
    EXPECT_FALSE(block.existed());
    // A smaller block must stop the test here, since the scan below reads all 520 bytes.
    ASSERT_EQ(block.size(), 520u);
    const char* bytes = static_cast<const char*>(block.data());
    EXPECT_TRUE(std::all_of(bytes, bytes + 520, [](char c) { return c == 0; }));

    Helper writer(tm, {"write-memory", "Block", "from the other side"});
    EXPECT_EQ(writer.exitCode(), 0);
    // The pointer taken before the writer started sees its text, with no need to open the block
    // again.
    EXPECT_STREQ(bytes, "from the other side");

    plat::SharedMemory again;
    ASSERT_TRUE(again.create("Block", 4096));  // an existing block keeps its size
    EXPECT_TRUE(again.existed());
    EXPECT_EQ(again.size(), 520u);

    struct stat folder {};
    ASSERT_EQ(::stat((tm.root() / "run").c_str(), &folder), 0);
    // The mask drops the file type bits, leaving the permissions: the folder is open to its owner
    // alone.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    for (const auto& name : runEntries(tm)) {
        struct stat st {};
        ASSERT_EQ(::stat((tm.root() / "run" / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    {
        // The first block is still open here, so failing to find "Block" shows that names are kept
        // apart by machine, not merely gone.
        plat::TestMachine otherMachine;
        plat::SharedMemory elsewhere;
        EXPECT_FALSE(elsewhere.open("Block"));
        ASSERT_TRUE(elsewhere.create("Block", 520));
        EXPECT_FALSE(elsewhere.existed());
    }
}

}  // namespace
