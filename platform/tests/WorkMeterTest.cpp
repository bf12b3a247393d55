// What the machine's calls count into the calling thread's work meter: the bytes a file call
// reads and writes, the entries it makes, removes, renames or lists, and the programs started.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/PrintSink.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/StandInPrograms.h"
#include "platform/TestMachine.h"
#include "platform/WorkMeter.h"
#include "platform/fixtures/Spooler.h"

namespace {

// What the call added to the calling thread's meter, as "read,written,changed,listed,programs"
// and ",printed" when it printed.
std::string counted(const std::function<void()>& call) {
    // A copy is needed here: threadWorkMeter() hands out a reference to the live meter, so holding
    // a reference as "before" would make each difference come out as 0.
    const plat::WorkMeter before = plat::threadWorkMeter();
    call();
    const plat::WorkMeter& after = plat::threadWorkMeter();
    // Five fields are written in any case and the sixth only when documentsPrinted rose. Reading a
    // 1000-byte file therefore gives "1000,0,0,0,0", and one printed document gives "0,0,0,0,0,1".
    return std::to_string(after.bytesRead - before.bytesRead) + "," +
           std::to_string(after.bytesWritten - before.bytesWritten) + "," +
           std::to_string(after.entriesChanged - before.entriesChanged) + "," +
           std::to_string(after.entriesListed - before.entriesListed) + "," +
           std::to_string(after.programsStarted - before.programsStarted) +
           (after.documentsPrinted > before.documentsPrinted
                ? "," + std::to_string(after.documentsPrinted - before.documentsPrinted)
                : std::string());
}

}  // namespace

// Runs a table of calls in order on one machine, and later rows build on what earlier ones left.
// "copied new" makes d.bin, "copied over" replaces it, "copy refused" fails because it exists,
// "moved" turns it into e.bin, and the first delete removes that so the second one fails. Moving
// or adding a row can change the counts of the rows after it, above all the listing of C:\src.
TEST(WorkMeter, CountsWhatEachCallDid) {
    plat::TestMachine tm;
    // The two sizes differ so that a copy shows which source it took: a.bin gives 1000 read and
    // written, b.bin gives 10. This set-up is not counted, because each row takes its own starting
    // snapshot.
    tm.writeFile("C:\\src\\a.bin", std::string(1000, 'a'));
    tm.writeFile("C:\\src\\b.bin", std::string(10, 'b'));
    // Tree, Sub, one.txt and two.txt make four entries, which is the 4 that the shell's delete of
    // the whole tree must count.
    tm.writeFile("C:\\Tree\\one.txt", "1");
    tm.writeFile("C:\\Tree\\Sub\\two.txt", "2");
    ASSERT_TRUE(plat::installStandInProgram("C:\\Tools\\quick.exe", {}));
    ASSERT_TRUE(plat::seedPrinter({.name = "Office"}));
    // These variables stand outside the table because the lambdas capture them by reference. The
    // "size" row fills size, and the check after the loop still needs that value.
    std::string bytes;
    std::uint64_t size = 0;
    plat::Process process;
    std::uint32_t exitCode = 0;
    // Each row checks its call's own result inside the lambda, while counts holds the text that
    // counted() must return for it.
    const struct {
        const char* what;
        std::function<void()> call;
        const char* counts;
    } cases[] = {
        {"read", [&] { EXPECT_TRUE(plat::readFile("C:\\src\\a.bin", bytes)); }, "1000,0,0,0,0"},
        {"size", [&] { EXPECT_TRUE(plat::getFileSize("C:\\src\\a.bin", size)); }, "0,0,0,0,0"},
        {"written whole", [&] { EXPECT_TRUE(plat::writeFileAtomic("C:\\src\\c.bin", std::string(300, 'c'))); },
         "0,300,1,0,0"},
        {"copied new", [&] { EXPECT_TRUE(plat::copyFile("C:\\src\\a.bin", "C:\\src\\d.bin", false)); },
         "1000,1000,1,0,0"},
        {"copied over", [&] { EXPECT_TRUE(plat::copyFile("C:\\src\\b.bin", "C:\\src\\d.bin", false)); }, "10,10,1,0,0"},
        {"copy refused", [&] { EXPECT_FALSE(plat::copyFile("C:\\src\\a.bin", "C:\\src\\d.bin", true)); }, "0,0,0,0,0"},
        {"moved", [&] { EXPECT_TRUE(plat::moveFile("C:\\src\\d.bin", "C:\\src\\e.bin", false)); }, "0,0,1,0,0"},
        {"deleted", [&] { EXPECT_TRUE(plat::deleteFile("C:\\src\\e.bin")); }, "0,0,1,0,0"},
        {"deleted again", [&] { EXPECT_FALSE(plat::deleteFile("C:\\src\\e.bin")); }, "0,0,0,0,0"},
        {"folder made", [&] { EXPECT_TRUE(plat::createDirectory("C:\\src\\New")); }, "0,0,1,0,0"},
        {"folder removed", [&] { EXPECT_TRUE(plat::removeDirectory("C:\\src\\New")); }, "0,0,1,0,0"},
        {"file opened new",
         [&] {
             // Making the entry is the one change; nothing is written before the close, so the
             // byte counts stay 0. The file has to remain, since the next row opens it and the
             // listing counts it.
             std::FILE* file = plat::openFile("C:\\src\\f.bin", "wb");
             ASSERT_NE(file, nullptr);
             std::fclose(file);
         },
         "0,0,1,0,0"},
        {"file opened to read",
         [&] {
             // The entry exists by now and "rb" makes none, and without a read call the row
             // expects no bytes counted either.
             std::FILE* file = plat::openFile("C:\\src\\f.bin", "rb");
             ASSERT_NE(file, nullptr);
             std::fclose(file);
         },
         "0,0,0,0,0"},
        // a.bin b.bin c.bin f.bin, "." and "..": every entry read, whatever the mask takes.
        {"listed", [&] { EXPECT_EQ(plat::findFiles("C:\\src\\a*").size(), 1u); }, "0,0,0,6,0"},
        {"tree deleted by the shell", [&] { EXPECT_EQ(plat::shellDelete("C:\\Tree"), 0u); }, "0,0,4,0,0"},
        {"program",
         [&] {
             // The start alone is counted; waiting for the program's end must add nothing to the
             // row. ASSERT_TRUE leaves only this lambda on failure, so the wait is skipped but the
             // table goes on.
             ASSERT_TRUE(plat::createProcess("C:\\Tools\\quick.exe", {}, process));
             EXPECT_TRUE(plat::waitProcess(process, 0xFFFFFFFFu, exitCode));
         },
         "0,0,0,0,1"},
        {"program missing", [&] { EXPECT_FALSE(plat::createProcess("C:\\Tools\\missing.exe", {}, process)); },
         "0,0,0,0,0"},
        {"shell open",
         [&] { EXPECT_EQ(plat::shellExecute("open", "C:\\Tools\\quick.exe", "", ""), plat::kShellStarted); },
         "0,0,0,0,1"},
        {"shell without a program for the type",
         [&] { EXPECT_EQ(plat::shellExecute("open", "C:\\src\\a.bin", "", ""), plat::kShellNoAssociation); },
         "0,0,0,0,0"},
        {"help", [&] { EXPECT_TRUE(plat::winHelp("C:\\Help\\x.hlp", 1, 0)); }, "0,0,0,0,1"},
        {"printed",
         [&] {
             // "Office" was seeded above, so this row alone expects the sixth field.
             EXPECT_TRUE(plat::printDocument({"Office", "Page", "A4", -3}, nullptr));
         },
         "0,0,0,0,0,1"},
        {"printer missing",
         [&] {
             // No printer of this name was seeded, so the call fails and the text keeps its five
             // fields.
             EXPECT_FALSE(plat::printDocument({"Nowhere", "Page", "A4", -3}, nullptr));
         },
         "0,0,0,0,0"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and c.what names the row that
    // failed. When several rows fail, look at the first one, as the later ones may only be
    // following from it.
    for (const auto& c : cases) EXPECT_EQ(counted(c.call), c.counts) << c.what;

    // What a caller reads to pay ahead: a file's size, and no size for what is no file.
    EXPECT_EQ(size, 1000u);
    // The error is read straight after the failing call, before another call can replace it.
    EXPECT_FALSE(plat::getFileSize("C:\\src\\missing.bin", size));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
    // The folder exists, so the error differs from the one for a missing file: access denied, not
    // file not found.
    EXPECT_FALSE(plat::getFileSize("C:\\src", size));
    EXPECT_EQ(plat::lastError(), plat::kErrorAccessDenied);
}

// The store's work: a value written is a change and the steps that found its place; a value
// read only steps. The machine's sleeps count as waited, as asked on a fast clock, and an
// operation's own pauses as paused, not waited; a bound on either refuses a pause that would
// go beyond it.
TEST(WorkMeter, CountsTheStoresWorkAndTheTimeWaited) {
    plat::TestMachine tm;
    plat::RegKey root, key;
    ASSERT_TRUE(plat::regOpenPredefinedKey(plat::RegRoot::LocalMachine, root));
    ASSERT_TRUE(plat::regCreateKey(root, "SOFTWARE\\Work", key));
    // Held by reference so that the expectations below read the live counts and the limits set
    // below reach this thread's meter; the snapshots "before" and "written" are copies.
    plat::WorkMeter& meter = plat::threadWorkMeter();
    const plat::WorkMeter before = meter;
    // The length 2 covers the "x" and its terminating null.
    ASSERT_TRUE(plat::regSetValue(key, "Name", plat::kRegSz, "x", 2));
    // Lower bounds only, since the number of steps to find a place, and the changes beyond the
    // value's own, are the store's affair.
    EXPECT_GE(meter.storeChanges, before.storeChanges + 1);
    EXPECT_GT(meter.storeSteps, before.storeSteps);
    // A second snapshot separates the read from the write: measured from "before", the steps of
    // the write would hide a read that counted none.
    const plat::WorkMeter written = meter;
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    ASSERT_TRUE(plat::regGetValue(key, "Name", type, data));
    EXPECT_EQ(meter.storeChanges, written.storeChanges);
    EXPECT_GT(meter.storeSteps, written.storeSteps);

    plat::sleepMs(250);
    EXPECT_EQ(meter.waitedMs, before.waitedMs + 250);
    // Kept so that the limit can be put back; before it is lowered, a wait of 600000 ms must be
    // allowed.
    const std::uint64_t unbounded = meter.waitLimitMs;
    EXPECT_TRUE(plat::mayWait(600000));
    // The limit is a total, not an allowance per wait, so it is set from what was already waited.
    // With 250 ms waited it becomes 350 above the start: 100 more reaches it exactly and passes,
    // 101 goes beyond and is refused.
    meter.waitLimitMs = meter.waitedMs + 100;
    EXPECT_TRUE(plat::mayWait(100));
    EXPECT_FALSE(plat::mayWait(101));
    // Of the three questions asked only the refused one is counted.
    EXPECT_EQ(meter.waitsRefused, before.waitsRefused + 1);
    meter.waitLimitMs = unbounded;

    // The tick count must move by exactly the 400 ms asked for, so the pause is seen on the
    // machine's clock too.
    const std::uint64_t clock = plat::tickCount();
    plat::pauseMs(400);
    EXPECT_EQ(plat::tickCount() - clock, 400u);
    EXPECT_EQ(meter.pausedMs, before.pausedMs + 400);
    // Still only the 250 ms of the sleep: neither the pause nor the granted mayWait() questions
    // added to it.
    EXPECT_EQ(meter.waitedMs, before.waitedMs + 250);
    EXPECT_TRUE(plat::mayPause(600000));
    // The same inclusive bound for pauses: 100 more is allowed, 101 is refused.
    meter.pauseLimitMs = meter.pausedMs + 100;
    EXPECT_TRUE(plat::mayPause(100));
    EXPECT_FALSE(plat::mayPause(101));
    EXPECT_EQ(meter.pausesRefused, before.pausesRefused + 1);
    // This stays at the one refused wait from above, which shows that refused pauses have a count
    // of their own.
    EXPECT_EQ(meter.waitsRefused, before.waitsRefused + 1);
    meter.pauseLimitMs = unbounded;
}

// counted() measures the test's own thread while a second thread does the reading, so the 1000
// bytes must appear in the second meter and leave the first at zeros.
TEST(WorkMeter, EachThreadHasItsOwn) {
    plat::TestMachine tm;
    tm.writeFile("C:\\src\\a.bin", std::string(1000, 'a'));
    std::uint64_t otherRead = 0;
    const std::string here = counted([&] {
        std::thread other([&] {
            std::string bytes;
            EXPECT_TRUE(plat::readFile("C:\\src\\a.bin", bytes));
            // Read inside the worker because threadWorkMeter() answers for the thread that calls
            // it. No earlier snapshot is taken: a new thread's meter is expected to start at 0.
            otherRead = plat::threadWorkMeter().bytesRead;
        });
        // Joining inside the measured call keeps the whole read between the two snapshots and
        // makes otherRead ready to use afterwards. Destroying a thread that is still joinable
        // would end the program.
        other.join();
    });
    EXPECT_EQ(here, "0,0,0,0,0");
    EXPECT_EQ(otherRead, 1000u);
}
