/*
 * Exercises copying, deleting, folder clean-up, version comparison and temporary names on a
 * simulated machine whose files can be locked. The tests look at three places after a call: the
 * files on disk, the queue of moves that wait for a restart, and the log text. A busy file may be
 * renamed away, replaced later or deleted later, and a queued operation also sets the restart
 * flag. That flag and the zombie list are shared by the whole process, so tests reset them where
 * they matter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/FileOp.h"
#include "foundation/KeptFolders.h"
#include "foundation/RebootReplace.h"
#include "foundation/tests/FileOpTestSupport.h"
#include "foundation/tests/IniFileTestSupport.h"  // FileSizeLimit
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestMachine.h"
#include "platform/WorkMeter.h"

namespace fs = std::filesystem;
using plat::TestMachine;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Makes a path that names a folder and no file. The difference counts: the folder functions refuse
// a PathObject built from a file's full path.
PathObject folder(const char* path) {
    PathObject p;
    p.setFolder(path);
    return p;
}

// The tests rely just on kTime1 being earlier than kTime2 and on the two being different.
const std::int64_t kTime1 = 126000000000000000LL;
const std::int64_t kTime2 = 127000000000000000LL;

// A source C:\src\a.dll at version 2.0 and time 1; the target C:\app\a.dll as each case sets it.
void writeSource(const TestMachine& tm) {
    tm.writeFile("C:\\src\\a.dll", "new");
    // Written with a comma here and with a dot for the target, so the "same version" cases also
    // need "2, 0" and "2.0" to compare as equal.
    plat::setFileVersionEntry("C:\\src\\a.dll", "2, 0");
    plat::setFileWriteTime("C:\\src\\a.dll", kTime1);
}

void writeTarget(const TestMachine& tm, const char* version, std::int64_t time) {
    tm.writeFile("C:\\app\\a.dll", "old");
    plat::setFileVersionEntry("C:\\app\\a.dll", version);
    plat::setFileWriteTime("C:\\app\\a.dll", time);
}

}  // namespace

// Bit 1 skips the copy when the versions match and bit 2 when the times match; with both set, a
// target that matches in both is left alone. Bit 4 lets a sharing violation (32) take the rename
// path, which a lock violation (33) takes without it. Bit 8 leaves a busy target that is already
// the same. Versions are tested for equality, not order, so a newer 3.0 target is still replaced
// by 2.0.
TEST(FileOpCopy, FlagsVersionsTimesAndTargetsInUse) {
    using Setup = std::function<void(const TestMachine&)>;
    const Setup sameTarget = [](const TestMachine& tm) { writeTarget(tm, "2.0", kTime1); };
    const Setup olderTarget = [](const TestMachine& tm) { writeTarget(tm, "1.0", kTime1); };
    const Setup newerTarget = [](const TestMachine& tm) { writeTarget(tm, "3.0", kTime1); };
    const Setup otherTime = [](const TestMachine& tm) { writeTarget(tm, "2.0", kTime2); };
    // Wraps another setup and locks the target once that has written it. The inner lambda copies
    // its captures because it is called long after this one has returned.
    auto locked = [](Setup base, std::uint32_t error, bool allowRename) {
        return Setup([=](const TestMachine& tm) {
            base(tm);
            plat::setFileLock("C:\\app\\a.dll", error, allowRename);
        });
    };
    // What the target holds when Copy returns. With kAtRestart it still has the old content and
    // the new file waits under a temporary name.
    enum Outcome { kUntouched, kCopied, kAtRestart };
    struct Case {
        const char* name;
        Setup setup;
        std::uint32_t flags;
        bool result;
        Outcome outcome;
        const char* log;  // a line the case must log ("" for none)
    } cases[] = {
        {"missing target, version and time", [](const TestMachine&) { plat::createDirectory("C:\\app"); }, 3, true,
         kCopied, ""},
        {"same version and time", sameTarget, 3, true, kUntouched, ""},
        {"same version, other time, version only", otherTime, 1, true, kUntouched, ""},
        {"same version, other time, time only", otherTime, 2, true, kCopied, ""},
        {"older target", olderTarget, 1, true, kCopied, ""},
        {"newer target is replaced too", newerTarget, 1, true, kCopied, ""},
        {"no flags", sameTarget, 0, true, kCopied, ""},
        {"read-only target", [](const TestMachine& tm) {
             // No comparison is asked for, so the copy is tried and fails with 5. Copy does not
             // clear the read-only attribute by itself, unlike RemoveFile.
             writeTarget(tm, "1.0", kTime1);
             plat::setFileAttributes("C:\\app\\a.dll", plat::kAttrReadOnly);
         },
         0, false, kUntouched, "FileOp::Copy: CopyFile failed with code 5\r\n"},
        {"sharing violation without bit 4", locked(olderTarget, 32, true), 1, false, kUntouched,
         "FileOp::Copy: CopyFile failed with code 32\r\n"},
        {"sharing violation with bit 4", locked(olderTarget, 32, true), 4, true, kCopied,
         "FileOp::Copy: destination file C:\\app\\a.dll is in use.  Trying to rename it...\r\n"},
        {"lock violation: rename and retry", locked(olderTarget, 33, true), 0, true, kCopied,
         "FileOp::Copy: destination file C:\\app\\a.dll is in use.  Trying to rename it...\r\n"},
        {"busy target that bit 8 leaves", locked(sameTarget, 33, true), 8, true, kUntouched, ""},
        {"busy target that bit 8 still copies", locked(olderTarget, 33, true), 8, true, kCopied, "in use."},
        {"target that won't budge", locked(olderTarget, 33, false), 0, true, kAtRestart,
         "! Reboot Required: To replace locked file. Inside FileOp::Copy.\r\n"},
    };
    for (const auto& c : cases) {
        TestMachine tm("xp");
        MachineLog log(tm);
        // The flag does not belong to the machine, so a case that sets it would otherwise spoil
        // the next one.
        setRebootRequired(false);
        writeSource(tm);
        c.setup(tm);
        EXPECT_EQ(FileOp::Copy(PathObject("C:\\src\\a.dll"), PathObject("C:\\app\\a.dll"), c.flags), c.result)
            << c.name;
        // A replacement at restart counts as success for the caller, yet the target must still
        // read "old" at this point.
        EXPECT_EQ(tm.readFile("C:\\app\\a.dll"), c.outcome == kCopied ? "new" : "old") << c.name;
        const auto moves = plat::pendingMoves();
        if (c.outcome == kAtRestart) {
            ASSERT_EQ(moves.size(), 1u) << c.name;
            EXPECT_EQ(moves[0].target, "C:\\app\\a.dll");
            // The queued source must already be a full copy of the new file, since the restart
            // just moves it into place.
            EXPECT_EQ(tm.readFile(moves[0].source), "new");
            EXPECT_TRUE(isRebootRequired()) << c.name;
            EXPECT_TRUE(contains(log.text(), "FileOp::Copy: that sucker just won't budge.  Replacing C:\\app\\a.dll with " +
                                                 moves[0].source + " after reboot.\r\n"));
        } else if (c.outcome == kCopied && *c.log) {
            // The renamed old file is still in use: its deletion waits for the restart.
            ASSERT_EQ(moves.size(), 1u) << c.name;
            // An empty target stands for a deletion. A copied case that expects a log line is one
            // that went through the rename, so it leaves the old file behind; a plain copy queues
            // nothing.
            EXPECT_EQ(moves[0].target, "") << c.name;
            EXPECT_EQ(tm.readFile(moves[0].source), "old") << c.name;
            EXPECT_TRUE(isRebootRequired()) << c.name;
        } else {
            EXPECT_TRUE(moves.empty()) << c.name;
            EXPECT_FALSE(isRebootRequired()) << c.name;
        }
        if (*c.log) {
            EXPECT_TRUE(log.has(c.log)) << c.name << "\n" << log.text();
        } else {
            // Cases without an expected line must leave the log empty, so a message added to the
            // quiet paths fails here.
            EXPECT_EQ(log.text(), "") << c.name;
        }
    }
}

TEST(FileOpCopy, MissingSourceFailsAndATargetIsNeverLost) {
    TestMachine tm("xp");
    MachineLog log(tm);
    writeTarget(tm, "", kTime1);
    // With versions and times both unknown, a missing source used to pass as "equal".
    EXPECT_FALSE(FileOp::Copy(PathObject("C:\\src\\none.dll"), PathObject("C:\\app\\a.dll"), 3));
    EXPECT_TRUE(contains(log.text(), "FileOp::Copy: source file C:\\src\\none.dll does not exist"));
    EXPECT_FALSE(FileOp::CopyOnReboot(PathObject("C:\\src\\none.dll"), PathObject("C:\\app\\a.dll"), 0));

    // The target is in use and renamed away; then every copy fails (the disk is full): the
    // old file goes back to its name.
    tm.writeFile("C:\\src\\big.dll", std::string(2 << 20, 'x'));
    // The lock makes the first copy fail but still allows the rename, which brings Copy to its
    // later attempts.
    ASSERT_TRUE(plat::setFileLock("C:\\app\\a.dll", 33));
    {
        // The source has 2 MiB and the limit is 1 MiB, so a copy under any name breaks off
        // partway. The inner block ends the limit before the checks below.
        FileSizeLimit limit(1 << 20);
        EXPECT_FALSE(FileOp::Copy(PathObject("C:\\src\\big.dll"), PathObject("C:\\app\\a.dll"), 0));
    }
    EXPECT_EQ(tm.readFile("C:\\app\\a.dll"), "old");
    EXPECT_EQ(plat::fileLockError("C:\\app\\a.dll"), 33u) << "the lock came back with the file";
    EXPECT_TRUE(contains(log.text(), "FileOp::Copy: second CopyFile try failed with code "));
    EXPECT_TRUE(contains(log.text(), "FileOp::Copy: third CopyFile try failed with code "));
    // Neither the renamed old file nor a half-written copy may stay behind.
    EXPECT_EQ(plat::findFiles("C:\\app\\*.tmp").size(), 0u);
    EXPECT_TRUE(plat::pendingMoves().empty());
}

TEST(FileOp, RemoveFileAndRemove) {
    TestMachine tm("xp");
    MachineLog log(tm);
    setRebootRequired(false);
    // A missing file is a failure, and it must not be queued for the restart either.
    EXPECT_FALSE(FileOp::RemoveFile(PathObject("C:\\t\\none.txt"), 0));
    EXPECT_FALSE(FileOp::RemoveFile(PathObject("C:\\nofolder\\none.txt"), 0));
    EXPECT_TRUE(plat::pendingMoves().empty());

    tm.writeFile("C:\\t\\ro.txt", "r");
    plat::setFileAttributes("C:\\t\\ro.txt", plat::kAttrReadOnly);
    // The read-only attribute alone does not stop a removal; it is cleared for the delete.
    EXPECT_TRUE(FileOp::Remove(PathObject("C:\\t\\ro.txt"), 0));
    EXPECT_FALSE(fs::exists(tm.host("C:\\t\\ro.txt")));

    tm.writeFile("C:\\t\\busy.dll", "b");
    plat::setFileLock("C:\\t\\busy.dll", 32);
    plat::setFileAttributes("C:\\t\\busy.dll", plat::kAttrReadOnly);
    // With this flag a busy file is a plain failure and nothing is queued. The attribute is
    // already cleared by then, and the last error must still be that of the delete.
    EXPECT_FALSE(FileOp::RemoveFile(PathObject("C:\\t\\busy.dll"), FileOp::kRemoveNotAtReboot));
    EXPECT_EQ(plat::lastError(), 32u) << "the delete's error, not the read-only one";
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\busy.dll") & plat::kAttrReadOnly, 0u);
    EXPECT_TRUE(plat::pendingMoves().empty());
    EXPECT_FALSE(isRebootRequired());
    // The same busy file now gives true: success means deleted or queued for deletion. So true
    // does not prove that the file is gone.
    EXPECT_TRUE(FileOp::RemoveFile(PathObject("C:\\t\\busy.dll"), 0));
    tm.writeFile("C:\\t\\free.dll", "f");
    EXPECT_TRUE(FileOp::RemoveFile(PathObject("C:\\t\\free.dll"), FileOp::kRemoveAtReboot));
    EXPECT_TRUE(fs::exists(tm.host("C:\\t\\free.dll"))) << "not tried now";
    const auto moves = plat::pendingMoves();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].source, "C:\\t\\busy.dll");
    EXPECT_EQ(moves[1].source, "C:\\t\\free.dll");
    EXPECT_TRUE(isRebootRequired());

    EXPECT_FALSE(FileOp::Remove(PathObject(), 0));
    EXPECT_TRUE(contains(log.text(), "FileOp::Remove: nothin' from nothin' leaves nothin'!\r\n"));
    // A folder: removed when empty, scheduled when not, nothing for a missing one.
    plat::createDirectory("C:\\empty");
    EXPECT_TRUE(FileOp::Remove(folder("C:\\empty"), 0));
    EXPECT_FALSE(fs::exists(tm.host("C:\\empty")));
    // Two files are still in C:\t, so the folder is queued behind them and will be empty when its
    // turn comes. The missing folder on the next line also gives true but adds no entry.
    EXPECT_TRUE(deleteDir(folder("C:\\t")));
    EXPECT_TRUE(deleteDir(folder("C:\\gone")));
    ASSERT_EQ(plat::pendingMoves().size(), 3u);
    EXPECT_EQ(plat::pendingMoves()[2].source, "C:\\t");
}

TEST(FileOp, MakePathAndDirExists) {
    TestMachine tm("xp");
    MachineLog log(tm);
    plat::createDirectory("C:\\a");
    plat::setCurrentDirectory("C:\\WINDOWS");
    // The last component is taken as a file name, so b and c are created but file.txt is not.
    EXPECT_TRUE(FileOp::MakePath(PathObject("C:\\a\\b\\c\\file.txt")));
    EXPECT_TRUE(fs::is_directory(tm.host("C:\\a\\b\\c")));
    // MakePath switches folders while it works, so it has to restore the current one. The same
    // check after the failing calls covers the early exits.
    EXPECT_EQ(plat::currentDirectory(), "C:\\WINDOWS");

    EXPECT_FALSE(FileOp::MakePath(PathObject("C:\\x,y\\z\\f.txt")));
    // The path is refused before its first folder is made.
    EXPECT_FALSE(fs::exists(tm.host("C:\\x,y")));
    EXPECT_TRUE(contains(log.text(), "FileOp::MakePath: Invalid MakePath request with either comma(,) or a prefixed "
                                     "period(.) in path\r\n"));
    tm.writeFile("C:\\f", "a file in the way");
    // C:\f exists, but as a file, so the failure comes from entering it and not from creating it.
    EXPECT_FALSE(FileOp::MakePath(PathObject("C:\\f\\g\\h.txt")));
    EXPECT_TRUE(contains(log.text(), "FileOp::MakePath: could not switch to directory C:\\f\\ (Error code: 267)\r\n"));
    EXPECT_FALSE(FileOp::MakePath(PathObject("Q:\\new\\h.txt")));
    EXPECT_TRUE(contains(log.text(), "FileOp::MakePath: tried to create directory Q:\\new but failed.  (Error code: 3)"));
    EXPECT_EQ(plat::currentDirectory(), "C:\\WINDOWS");

    // A folder without a root is taken from the current folder once.
    EXPECT_TRUE(FileOp::MakePath(PathObject("rel\\sub\\f.txt")));
    EXPECT_TRUE(fs::is_directory(tm.host("C:\\WINDOWS\\rel\\sub")));

    EXPECT_TRUE(FileOp::DirExists(PathObject("C:\\a\\b\\"), false));
    EXPECT_FALSE(FileOp::DirExists(PathObject("C:\\f\\x.txt"), false));
    EXPECT_FALSE(FileOp::DirExists(PathObject("C:\\n\\m\\x.txt"), false));
    // With true, missing folders are accepted: neither C:\n nor C:\n\m exists. A bare file name,
    // which has no drive or folder, is still refused.
    EXPECT_TRUE(FileOp::DirExists(PathObject("C:\\n\\m\\x.txt"), true));
    EXPECT_FALSE(FileOp::DirExists(PathObject("x.txt"), true));
}

TEST(FileOp, VersionsAndTimes) {
    TestMachine tm("xp");
    MachineLog log(tm);
    // Fields compare as numbers from the left: 1.10 is above 1.9 because 10 > 9, and 2 is below 10
    // although its text sorts after it. If one version ends first, the longer one is greater, even
    // when the extra field is 0. A file without a version ranks below one that has it, and two
    // such files are equal.
    struct {
        const char* first;
        const char* second;
        int expected;
    } cases[] = {
        {"5, 1, 2600, 0", "5.1.2600.0", 0}, {"1.10", "1.9", 1}, {"1.0", "1", 1},
        {"1", "1.0", -1},  {nullptr, "1", -1}, {nullptr, nullptr, 0}, {"2. 0", "10.0", -1},
    };
    for (const auto& c : cases) {
        tm.writeFile("C:\\v\\first.dll", "1");
        tm.writeFile("C:\\v\\second.dll", "2");
        if (c.first) plat::setFileVersionEntry("C:\\v\\first.dll", c.first);
        if (c.second) plat::setFileVersionEntry("C:\\v\\second.dll", c.second);
        EXPECT_EQ(FileOp::CompareVersions(PathObject("C:\\v\\first.dll"), PathObject("C:\\v\\second.dll")), c.expected)
            << (c.first ? c.first : "none") << " / " << (c.second ? c.second : "none");
        // Deleting the files also drops their version entries. Otherwise the "1" of the fourth
        // case would still be there in the fifth, which needs a first file without a version.
        plat::deleteFile("C:\\v\\first.dll");
        plat::deleteFile("C:\\v\\second.dll");
    }
    tm.writeFile("C:\\v\\a.dll", "a");
    plat::setFileVersionEntry("C:\\v\\a.dll", "5, 1, 2600, 0", 0x0407, 0x04E4);
    // Commas become dots, but the spaces after them stay.
    EXPECT_EQ(FileOp::GetFileVersion(PathObject("C:\\v\\a.dll")), "5. 1. 2600. 0");
    EXPECT_EQ(FileOp::GetFileVersion(folder("C:\\v")), "");

    tm.writeFile("C:\\v\\b.dll", "b");
    plat::setFileWriteTime("C:\\v\\a.dll", kTime1);
    plat::setFileWriteTime("C:\\v\\b.dll", kTime2);
    plat::setFileLock("C:\\v\\b.dll", 32, false);  // attribute access works on a busy file
    EXPECT_EQ(FileOp::IsNewerTime(PathObject("C:\\v\\a.dll"), PathObject("C:\\v\\b.dll")), -1);
    EXPECT_EQ(FileOp::IsNewerTime(PathObject("C:\\v\\b.dll"), PathObject("C:\\v\\a.dll")), 1);
    EXPECT_EQ(FileOp::IsNewerTime(PathObject("C:\\v\\a.dll"), PathObject("C:\\v\\a.dll")), 0);
    EXPECT_EQ(log.text(), "");
    // A time that cannot be read gives 0, the same answer as for equal times; the log line is the
    // one sign of the difference.
    EXPECT_EQ(FileOp::IsNewerTime(PathObject("C:\\v\\none.dll"), PathObject("C:\\v\\a.dll")), 0);
    EXPECT_EQ(log.text(), "FileOp::IsNewerTime: could not get file time for C:\\v\\none.dll\r\n");
}

TEST(FileOp, RemoveEmptyDirKeepsOnlyWhatHoldsFiles) {
    TestMachine tm("xp");
    MachineLog log(tm);
    // Branch a holds nothing but folders, c is empty, and b gets a file at its lowest level.
    for (const char* f : {"C:\\top\\a\\a1", "C:\\top\\a\\a2\\deep", "C:\\top\\b\\b1", "C:\\top\\c"})
        fs::create_directories(tm.host(f));
    tm.writeFile("C:\\top\\b\\b1\\keep.txt", "k");
    // False means that the top folder had to stay. The empty branches beside the one with the file
    // are removed all the same.
    EXPECT_FALSE(RemoveEmptyDir(folder("C:\\top"), true));
    EXPECT_FALSE(fs::exists(tm.host("C:\\top\\a")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\top\\c")));
    EXPECT_TRUE(fs::exists(tm.host("C:\\top\\b\\b1\\keep.txt")));

    // A file on the zombie list counts as gone; the folder then waits for the restart.
    ASSERT_TRUE(FileOp::zombieList().insert(PathObject("c:\\TOP\\b\\B1\\keep.txt")));
    // The list ignores case in names, so the same file in another spelling is refused as a
    // duplicate.
    EXPECT_FALSE(FileOp::zombieList().insert(PathObject("C:\\top\\b\\b1\\KEEP.TXT")));
    EXPECT_TRUE(RemoveEmptyDir(folder("C:\\top"), true));
    EXPECT_TRUE(fs::exists(tm.host("C:\\top\\b\\b1\\keep.txt")));
    // The lowest folder is queued first, since a parent can be deleted just when its children are
    // gone.
    EXPECT_EQ(plat::pendingMoves().size(), 3u);  // b1, b and top scheduled

    EXPECT_FALSE(RemoveEmptyDir(PathObject("C:\\top\\b\\b1\\keep.txt"), true));
    EXPECT_TRUE(contains(log.text(), "RemoveEmptyDir: the parameter must be a directory!  Passed: "
                                     "C:\\top\\b\\b1\\keep.txt\r\n"));
    // This deletes the listed file at once and empties the list, while the folders stay queued.
    EXPECT_TRUE(FileOp::RemoveZombieFiles(false));
    EXPECT_FALSE(fs::exists(tm.host("C:\\top\\b\\b1\\keep.txt")));
    EXPECT_TRUE(contains(log.text(), "FileOp::RemoveZombieFiles: deleting files and directories...\r\n"
                                     "FileOp::RemoveZombieFiles: done.\r\n"));
    EXPECT_TRUE(FileOp::zombieList().empty());
}

TEST(FileOp, RemoveEmptyDirWithoutRecursionGoesNoDeeper) {
    TestMachine tm("xp");
    fs::create_directories(tm.host("C:\\p\\sub"));
    tm.writeFile("C:\\q\\z.txt", "z");
    tm.writeFile("C:\\s\\keep.txt", "k");
    fs::create_directories(tm.host("C:\\r"));
    ASSERT_TRUE(FileOp::zombieList().insert(PathObject("C:\\q\\z.txt")));
    struct Case {
        const char* folder;
        bool removed;  // what RemoveEmptyDir answers
        bool onDisk;   // the folder afterwards
        std::size_t pending;
    };
    // The rows share one machine, so the pending count adds up: C:\q queues one entry and the rows
    // after it still see that 1. An empty folder goes at once, and a missing one counts as
    // removed.
    for (const Case& c : {Case{"C:\\p", false, true, 0}, Case{"C:\\s", false, true, 0}, Case{"C:\\q", true, true, 1},
                          Case{"C:\\r", true, false, 1}, Case{"C:\\missing", true, false, 1}}) {
        EXPECT_EQ(RemoveEmptyDir(folder(c.folder), false), c.removed) << c.folder;
        EXPECT_EQ(fs::exists(tm.host(c.folder)), c.onDisk) << c.folder;
        EXPECT_EQ(plat::pendingMoves().size(), c.pending) << c.folder;  // only the zombie's folder waits
    }
    // The zombie list is not part of the machine, so its entry would carry over into later tests.
    FileOp::zombieList().clear();
}

// A folder many components share holds their files side by side: whether it can go is told
// from its first entries, however many it holds, unless it has subfolders to look into.
TEST(FileOp, RemoveEmptyDirReadsAFewEntriesOfAFolderWithoutSubfolders) {
    TestMachine tm("xp");
    for (int i = 0; i < 300; ++i) {
        tm.writeFile("C:\\shared\\file" + std::to_string(i) + ".dat", "x");
        tm.writeFile("C:\\nested\\file" + std::to_string(i) + ".dat", "x");
    }
    fs::create_directories(tm.host("C:\\nested\\empty"));
    // Measures one call as the difference of a running counter, because the work done earlier on
    // this thread is in it too.
    const auto listed = [](const char* path) {
        const std::uint64_t before = plat::threadWorkMeter().entriesListed;
        EXPECT_FALSE(RemoveEmptyDir(folder(path), true)) << path;
        return plat::threadWorkMeter().entriesListed - before;
    };
    // One file that has to stay already settles the answer, so the other 299 need not be read.
    EXPECT_LT(listed("C:\\shared"), 10u);
    EXPECT_TRUE(fs::exists(tm.host("C:\\shared\\file0.dat")));
    // A subfolder is looked into, and goes when empty, whatever its parent holds.
    EXPECT_GE(listed("C:\\nested"), 300u);
    EXPECT_FALSE(fs::exists(tm.host("C:\\nested\\empty")));
    EXPECT_TRUE(fs::exists(tm.host("C:\\nested\\file0.dat")));
}

TEST(FileOp, WipeOutDirectoryRefusesRootsAndSystemFoldersAndNeverFollowsLinks) {
    TestMachine tm("xp");
    MachineLog log(tm);
    tm.writeFile("C:\\keep\\precious.txt", "p");
    tm.writeFile("C:\\app\\sub\\ro.txt", "r");
    tm.writeFile("C:\\app\\busy.dll", "b");
    tm.writeFile("C:\\app\\x.txt", "x");
    plat::setFileAttributes("C:\\app\\sub\\ro.txt", plat::kAttrReadOnly);
    // This file can be neither deleted nor renamed now, so it and its folder have to wait for the
    // restart.
    plat::setFileLock("C:\\app\\busy.dll", 33, false);
    fs::create_symlink(tm.host("C:\\keep"), tm.host("C:\\app") / "dirlink");
    fs::create_symlink(tm.host("C:\\keep\\precious.txt"), tm.host("C:\\app\\sub") / "filelink");

    // The answer is true although the folder still exists, because what could not be deleted is
    // queued.
    EXPECT_TRUE(WipeOutDirectory(folder("C:\\app")));
    EXPECT_TRUE(fs::exists(tm.host("C:\\keep\\precious.txt")));
    // symlink_status looks at the link itself; a plain exists() would follow it and ask about
    // C:\keep.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tm.host("C:\\app") / "dirlink")));
    EXPECT_FALSE(fs::exists(tm.host("C:\\app\\sub")));
    EXPECT_TRUE(fs::exists(tm.host("C:\\app\\busy.dll")));
    const auto moves = plat::pendingMoves();
    ASSERT_EQ(moves.size(), 2u);  // the busy file, then its folder
    EXPECT_EQ(moves[0].source, "C:\\app\\busy.dll");
    EXPECT_EQ(moves[1].source, "C:\\app");

    // A link given as the folder itself goes, its target stays.
    fs::create_symlink(tm.host("C:\\keep"), tm.host("C:\\") / "toplink");
    EXPECT_TRUE(WipeOutDirectory(folder("C:\\toplink")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tm.host("C:\\") / "toplink")));
    EXPECT_TRUE(fs::exists(tm.host("C:\\keep\\precious.txt")));

    // The protected folders come in different spellings: with and without a final backslash, in
    // other case, and through "..", where C:\WINDOWS\Temp\.. is C:\WINDOWS again. Comparing the
    // raw text would miss some of them. A server name and the root of a share are refused as well.
    for (const char* protectedFolder :
         {"C:\\", "C:", "c:\\windows\\", "C:\\WINDOWS\\System32", "C:\\WINDOWS\\Temp\\..", "\\\\srv\\share",
          "\\\\srv\\share\\", "\\\\srv"}) {
        EXPECT_FALSE(WipeOutDirectory(folder(protectedFolder))) << protectedFolder;
        EXPECT_FALSE(RemoveEmptyDir(folder(protectedFolder), true)) << protectedFolder;
    }
    EXPECT_TRUE(fs::is_directory(tm.host("C:\\WINDOWS\\system32")));
    EXPECT_TRUE(contains(log.text(), "WipeOutDirectory: refusing to wipe C:\\WINDOWS\\System32"));
    // The protection covers the share's root but not the folders below it, and a product's folder
    // below Program Files can be wiped too.
    EXPECT_FALSE(KeptFolders().keeps("\\\\srv\\share\\dir"));
    EXPECT_FALSE(KeptFolders().keeps("C:\\Program Files\\Acme"));
    EXPECT_FALSE(WipeOutDirectory(PathObject("C:\\keep\\precious.txt")));
    EXPECT_TRUE(contains(log.text(), "WipeOutDirectory: the parameter must be a directory!  Passed: C:\\keep\\precious.txt"));
}

TEST(FileOp, TempNames) {
    TestMachine tm("xp");
    MachineLog log(tm);
    PathObject first = get_temp_name(PathObject("C:\\WINDOWS\\target.dll"));
    // A file path and a folder path both lead to C:\WINDOWS. The first call has created tmp1.tmp
    // there, so this one has to take the next number.
    PathObject second = get_temp_name(folder("C:\\WINDOWS"));
    EXPECT_EQ(first.getFullPath(), "C:\\WINDOWS\\tmp1.tmp");
    EXPECT_EQ(second.getFullPath(), "C:\\WINDOWS\\tmp2.tmp");
    EXPECT_TRUE(FileOp::FileExists(first));
    PathObject temp = getTempFilePath();
    EXPECT_TRUE(FileOp::FileExists(temp));
    // The number starts at 1 again because this file lies in another folder, where that name is
    // still free.
    EXPECT_EQ(temp.getFileName(), "tmp1.tmp");
    // A missing folder gives an empty path, which callers have to test for. The exact log text
    // below also shows that the successful calls logged nothing.
    EXPECT_TRUE(get_temp_name(folder("C:\\none")).getFullPath().empty());
    EXPECT_EQ(log.text(), "get_temp_name: GetTempFileName in directory C:\\none failed with code 267\r\n");
}
