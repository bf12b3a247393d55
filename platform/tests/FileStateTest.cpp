/*
 * Tests the file calls together with the state Windows keeps beside a file's bytes: attributes,
 * locks, write times, version entries and delayed moves. That state sits in the machine's store,
 * is found by path in any case, and has to follow a file through moves, copies, rewrites and
 * deletes. The FileStateShared tests cover the copy of it that a process keeps in memory,
 * comparing that copy with the store through checkCache() and changing the store from a second
 * process. Links and exclusive opens are tested against real host files, to show that nothing
 * outside the named path is touched.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/FileStateCache.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Store.h"
#include "platform/TestArchives.h"
#include "platform/TestMachine.h"
#include "BuildPaths.h"

namespace fs = std::filesystem;
using plat::TestMachine;

namespace {

// Every call that writes, replaces or deletes a file, aimed at C:\t\x.dll.
struct WriteCall {
    // Goes into the failure message, so a failing pair of blocker and call can be told apart.
    const char* name;
    // Returns true when the write went through.
    std::function<bool()> run;
};

// Copy and move also need C:\t\src.dll, so the caller has to create both files before each run.
std::vector<WriteCall> writeCalls() {
    return {
        {"delete", [] { return plat::deleteFile("C:\\t\\x.dll"); }},
        {"open for writing",
         [] {
             // "ab" does not truncate, and the name is in capitals to show that the block is found
             // in any case. A handle that does open is closed again.
             std::FILE* f = plat::openFile("C:\\t\\X.DLL", "ab");
             if (f) std::fclose(f);
             return f != nullptr;
         }},
        {"atomic write", [] { return plat::writeFileAtomic("C:\\t\\x.dll", "new"); }},
        {"copy onto", [] { return plat::copyFile("C:\\t\\src.dll", "C:\\t\\x.dll", false); }},
        {"move onto", [] { return plat::moveFile("C:\\t\\src.dll", "C:\\t\\x.dll", true); }},
    };
}

}  // namespace

TEST(FileState, ReadOnlyAndLocksBlockEveryWrite) {
    // Pairs a way of blocking the file with the error that every write must then report.
    struct Blocker {
        const char* name;
        std::function<void()> apply;
        std::uint32_t error;
    } blockers[] = {
        {"read-only", [] { plat::setFileAttributes("C:\\t\\x.dll", plat::kAttrReadOnly | plat::kAttrArchive); },
         plat::kErrorAccessDenied},
        {"sharing", [] { plat::setFileLock("C:\\t\\x.dll", 32); }, plat::kErrorSharingViolation},
        {"lock", [] { plat::setFileLock("c:\\T\\X.dll", 33, false); }, plat::kErrorLockViolation},
    };
    for (const auto& blocker : blockers) {
        TestMachine tm("xp");
        for (const auto& call : writeCalls()) {
            tm.writeFile("C:\\t\\x.dll", "old");
            tm.writeFile("C:\\t\\src.dll", "src");
            // Applied after the files are written, because setFileAttributes fails for a path that
            // does not exist.
            blocker.apply();
            // Cleared so that a code left by the previous call cannot pass for this one's.
            plat::setLastError(0);
            EXPECT_FALSE(call.run()) << blocker.name << " / " << call.name;
            EXPECT_EQ(plat::lastError(), blocker.error) << blocker.name << " / " << call.name;
            EXPECT_EQ(tm.readFile("C:\\t\\x.dll"), "old") << blocker.name << " / " << call.name;
            std::string bytes;
            EXPECT_TRUE(plat::readFile("C:\\t\\x.dll", bytes)) << "reading is never blocked";
            // Only the read-only blocker has error 5, so the new time must be accepted there and
            // refused for the two locks, 32 and 33.
            EXPECT_EQ(plat::setFileWriteTime("C:\\t\\x.dll", 130000000000000000LL), blocker.error == 5u)
                << "a read-only file takes a new time, one in use does not";
        }
    }
}

TEST(FileState, AttributesPersistAndFollowTheFile) {
    TestMachine tm("xp");
    tm.writeFile("C:\\t\\a.txt", "a");
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\a.txt"), plat::kAttrArchive);
    EXPECT_EQ(plat::getFileAttributes("C:\\t"), plat::kAttrDirectory);
    // The directory bit is dropped: it tells what the entry is and cannot be set, so only
    // read-only and hidden come back.
    ASSERT_TRUE(plat::setFileAttributes("C:\\T\\A.TXT", plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrDirectory));
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\a.txt"), plat::kAttrReadOnly | plat::kAttrHidden);
    {
        plat::Machine again(tm.root());  // another process sees the same store
        // Reading the row directly proves that the attributes reached the store and are not just
        // remembered by this process.
        plat::Statement q(again.store(), "SELECT attributes FROM file_meta WHERE path = 'C:\\t\\a.txt'");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.getInt(0), plat::kAttrReadOnly | plat::kAttrHidden);
    }
    // A rename is allowed on a read-only file; the attributes go with it, and so does a copy's.
    ASSERT_TRUE(plat::moveFile("C:\\t\\a.txt", "C:\\t\\b.txt", false));
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\b.txt"), plat::kAttrReadOnly | plat::kAttrHidden);
    ASSERT_TRUE(plat::copyFile("C:\\t\\b.txt", "C:\\t\\c.txt", true));
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\c.txt"), plat::kAttrReadOnly | plat::kAttrHidden);
    // A folder rename carries the entries below it.
    ASSERT_TRUE(plat::moveFile("C:\\t", "C:\\u", false));
    EXPECT_EQ(plat::getFileAttributes("C:\\u\\b.txt"), plat::kAttrReadOnly | plat::kAttrHidden);

    ASSERT_TRUE(plat::setFileAttributes("C:\\u\\b.txt", plat::kAttrNormal));
    EXPECT_EQ(plat::getFileAttributes("C:\\u\\b.txt"), plat::kAttrNormal);
    // The delete also has to drop the stored attributes. Otherwise the new file of that name would
    // come back as normal instead of archive, the default.
    ASSERT_TRUE(plat::deleteFile("C:\\u\\b.txt"));
    tm.writeFile("C:\\u\\b.txt", "again");
    EXPECT_EQ(plat::getFileAttributes("C:\\u\\b.txt"), plat::kAttrArchive) << "a new file starts afresh";

    // Read-only on a folder does not protect the files in it, but it stops the folder's own
    // removal.
    ASSERT_TRUE(plat::setFileAttributes("C:\\u", plat::kAttrReadOnly));
    // Clears the read-only bit that c.txt got from the copy, since deleteFile would refuse it. The
    // folder must be empty so that only its attribute can block removeDirectory.
    plat::setFileAttributes("C:\\u\\b.txt", 0);
    plat::setFileAttributes("C:\\u\\c.txt", 0);
    ASSERT_TRUE(plat::deleteFile("C:\\u\\b.txt"));
    ASSERT_TRUE(plat::deleteFile("C:\\u\\c.txt"));
    EXPECT_FALSE(plat::removeDirectory("C:\\u"));
    EXPECT_EQ(plat::lastError(), plat::kErrorAccessDenied);
    EXPECT_FALSE(plat::setFileAttributes("C:\\none", 0));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
}

TEST(FileState, RenamableLockGoesWithTheFileAndRestartEndsIt) {
    TestMachine tm("xp");
    tm.writeFile("C:\\t\\x.dll", "old");
    ASSERT_TRUE(plat::setFileLock("C:\\t\\x.dll", 33));
    ASSERT_TRUE(plat::moveFile("C:\\t\\x.dll", "C:\\t\\old.tmp", false));
    // The lock has moved with the file: the old name is free and the new one, asked for in other
    // case, reports 33.
    EXPECT_EQ(plat::fileLockError("C:\\t\\x.dll"), 0u);
    EXPECT_EQ(plat::fileLockError("C:\\t\\OLD.tmp"), 33u);
    EXPECT_FALSE(plat::deleteFile("C:\\t\\old.tmp"));
    EXPECT_FALSE(plat::moveFile("C:\\t", "C:\\u", false)) << "a folder holding an open file stays";
    EXPECT_EQ(plat::lastError(), plat::kErrorAccessDenied);
    ASSERT_EQ(plat::fileLocks().size(), 1u);
    // Does what a restart does to locks. The file that could not be deleted a moment ago now can
    // be.
    plat::clearAllFileLocks();
    EXPECT_TRUE(plat::deleteFile("C:\\t\\old.tmp"));
    EXPECT_FALSE(plat::setFileLock("C:\\t\\x.dll", 5));
}

TEST(FileState, CopyKeepsTimeAndVersionAndNeverLosesTheTarget) {
    TestMachine tm("xp");
    tm.writeFile("C:\\t\\src.dll", "new bytes");
    tm.writeFile("C:\\t\\dst.dll", "old bytes");
    // File times count 100-nanosecond steps from 1601: 127000000000000000 of them are 12.7 billion
    // seconds, about 402 years.
    const std::int64_t when = 127000000000000000LL;  // 2003
    ASSERT_TRUE(plat::setFileWriteTime("C:\\t\\src.dll", when));
    // The text is also split at its commas into numbers, which gives fileVersion[0] = 5 and
    // fileVersion[2] = 2600 below, and it can be queried by name in any case.
    ASSERT_TRUE(plat::setFileVersionEntry("C:\\t\\src.dll", "5, 1, 2600, 0"));
    ASSERT_TRUE(plat::copyFile("C:\\t\\src.dll", "C:\\t\\dst.dll", false));
    EXPECT_EQ(tm.readFile("C:\\t\\dst.dll"), "new bytes");
    std::int64_t t = 0;
    ASSERT_TRUE(plat::getFileWriteTime("C:\\t\\dst.dll", t));
    EXPECT_EQ(t, when);
    plat::VersionInfo info;
    ASSERT_TRUE(plat::getFileVersionInfo("C:\\t\\dst.dll", info));
    std::string version;
    ASSERT_TRUE(info.queryString("040904B0", "fileversion", version));
    EXPECT_EQ(version, "5, 1, 2600, 0");
    EXPECT_EQ(info.fileVersion[0], 5);
    EXPECT_EQ(info.fileVersion[2], 2600);

    // The last argument, true, refuses an existing target. With false the target may be replaced,
    // but a missing source must fail before the target is touched.
    EXPECT_FALSE(plat::copyFile("C:\\t\\src.dll", "C:\\t\\dst.dll", true));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileExists);
    EXPECT_FALSE(plat::copyFile("C:\\t\\none.dll", "C:\\t\\dst.dll", false));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
    EXPECT_EQ(tm.readFile("C:\\t\\dst.dll"), "new bytes");

    // New bytes: the entry no longer describes the file.
    ASSERT_TRUE(plat::writeFileAtomic("C:\\t\\dst.dll", "rewritten"));
    EXPECT_FALSE(plat::getFileVersionInfo("C:\\t\\dst.dll", info));
    // 1813 says that the file has no version resource. Keeping the old entry would give the new
    // bytes a version they do not have.
    EXPECT_EQ(plat::lastError(), 1813u);
    EXPECT_FALSE(plat::getFileWriteTime("C:\\t\\none.dll", t));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
}


TEST(FileState, ReadsThePeVersionResource) {
    TestMachine tm("xp");
    tm.writeFile("C:\\t\\img.dll", plat::makeVersionedImage("6.0.6000.16386 (vista_rtm)"));
    plat::VersionInfo info;
    ASSERT_TRUE(plat::getFileVersionInfo("C:\\t\\img.dll", info));
    ASSERT_TRUE(info.hasFixed);
    EXPECT_EQ(info.fileVersion[0], 6);
    EXPECT_EQ(info.fileVersion[1], 0);
    // The four parts of 6.0.6000.16386 come from the fixed block as separate numbers, while the
    // string query below returns the full text with its suffix.
    EXPECT_EQ(info.fileVersion[2], 6000);
    EXPECT_EQ(info.fileVersion[3], 16386);
    ASSERT_EQ(info.translations.size(), 1u);
    // Language 0x0407 and code page 0x04B0, written one after the other in hex, form the key
    // "040704b0" used for the string query.
    EXPECT_EQ(info.translations[0].first, 0x0407);
    EXPECT_EQ(info.translations[0].second, 0x04B0);
    std::string text;
    ASSERT_TRUE(info.queryString("040704b0", "FileVersion", text));
    EXPECT_EQ(text, "6.0.6000.16386 (vista_rtm)");

    // Cut short anywhere, the image is refused, never read past its end.
    const std::string image = plat::makeVersionedImage("6.0.6000.16386 (vista_rtm)");
    // Cuts the image at 0, 7, 14 and so on, so the ends fall inside headers, tables and strings
    // alike. The result is not looked at: the parser just has to come back from every cut.
    for (std::size_t n = 0; n < image.size(); n += 7) {
        plat::VersionInfo partial;
        plat::parsePeVersionInfo(image.substr(0, n), partial);
    }
    // The two opening letters of an executable are not enough: the headers behind them have to be
    // there too.
    tm.writeFile("C:\\t\\plain.txt", "MZ but nothing else");
    EXPECT_FALSE(plat::getFileVersionInfo("C:\\t\\plain.txt", info));
    EXPECT_EQ(plat::lastError(), 1813u);
}

TEST(FileState, TempNamesShortNamesAndDelayedMoves) {
    TestMachine tm("xp");
    tm.writeFile("C:\\t\\keep.txt", "");
    std::string a, b;
    // Number 0 asks for the first free name, and only three letters of the prefix are used, so
    // "tmpfile" gives tmp1.tmp. That file now exists, so the next call moves on to tmp2.tmp. A
    // trailing backslash on the folder is not doubled.
    ASSERT_TRUE(plat::getTempFileName("C:\\t", "tmpfile", 0, a));
    ASSERT_TRUE(plat::getTempFileName("C:\\t\\", "tmp", 0, b));
    EXPECT_EQ(a, "C:\\t\\tmp1.tmp");
    EXPECT_EQ(b, "C:\\t\\tmp2.tmp");
    EXPECT_NE(plat::getFileAttributes(b), plat::kInvalidAttributes) << "the empty file is created";
    // A number other than 0 is used as given, in hex: 0x1F becomes abc1F.tmp.
    ASSERT_TRUE(plat::getTempFileName("C:\\t", "abc", 0x1F, a));
    EXPECT_EQ(a, "C:\\t\\abc1F.tmp");
    EXPECT_FALSE(plat::getTempFileName("C:\\none", "tmp", 0, a));
    EXPECT_EQ(plat::lastError(), plat::kErrorDirectoryInvalid);

    // A name that already fits the 8.3 form is returned unchanged, and the file has to exist.
    ASSERT_TRUE(plat::getShortPathName("C:\\t\\keep.txt", a));
    EXPECT_EQ(a, "C:\\t\\keep.txt");
    EXPECT_FALSE(plat::getShortPathName("C:\\t\\none.txt", a));

    // Paths are put into one form before they are queued: "c:/t/keep.txt" is listed as
    // "C:\t\keep.txt".
    ASSERT_TRUE(plat::moveFileDelayed("C:\\t\\tmp1.tmp", "c:/t/keep.txt"));
    ASSERT_TRUE(plat::moveFileDelayed("C:\\t\\tmp2.tmp", ""));
    auto moves = plat::pendingMoves();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].source, "C:\\t\\tmp1.tmp");
    EXPECT_EQ(moves[0].target, "C:\\t\\keep.txt");
    EXPECT_EQ(moves[1].target, "");
    // Queuing needs administrator rights. The refused call adds nothing, so two moves are still
    // there to be taken.
    tm.machine().setSetting("administrator", "0");
    EXPECT_FALSE(plat::moveFileDelayed("C:\\t\\keep.txt", ""));
    EXPECT_EQ(plat::lastError(), plat::kErrorAccessDenied);
    // Taking the moves hands them over and empties the queue in one step.
    EXPECT_EQ(plat::takePendingMoves().size(), 2u);
    EXPECT_TRUE(plat::pendingMoves().empty());

    // The new machine becomes the current one. The 9x family has no delayed moves through this
    // call and reports 120, not implemented.
    TestMachine old("98");
    EXPECT_FALSE(plat::moveFileDelayed("C:\\x.txt", ""));
    EXPECT_EQ(plat::lastError(), 120u);
}

TEST(FileState, LinksAreRemovedNeverFollowed) {
    TestMachine tm("xp");
    tm.writeFile("C:\\keep\\precious.txt", "p");
    tm.writeFile("C:\\t\\a.txt", "a");
    fs::create_symlink(tm.host("C:\\keep"), tm.host("C:\\t") / "dirlink");
    fs::create_symlink(tm.host("C:\\keep\\precious.txt"), tm.host("C:\\t") / "filelink");
    // A link to a folder shows as a reparse point without the directory bit, so code that walks
    // folders by that bit does not enter it.
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\dirlink") & (plat::kAttrReparsePoint | plat::kAttrDirectory),
              plat::kAttrReparsePoint);
    auto entries = plat::findFiles("C:\\t\\*link");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].attributes & plat::kAttrReparsePoint);
    // Opening for writing and copying from a link are both refused, since either would reach the
    // file behind it.
    EXPECT_FALSE(plat::openFile("C:\\t\\filelink", "wb"));
    EXPECT_FALSE(plat::copyFile("C:\\t\\filelink", "C:\\t\\copy.txt", false));
    // A copy onto a link replaces the link itself. Following it would have overwritten
    // precious.txt with "a".
    ASSERT_TRUE(plat::copyFile("C:\\t\\a.txt", "C:\\t\\filelink", false));
    EXPECT_EQ(tm.readFile("C:\\keep\\precious.txt"), "p");
    // Having no directory bit, the link is removed with deleteFile, and the folder it points to
    // keeps its contents.
    ASSERT_TRUE(plat::deleteFile("C:\\t\\dirlink"));
    EXPECT_TRUE(fs::exists(tm.host("C:\\keep\\precious.txt")));
}

// A rewrite's temporary file is opened with "wbx": a file of that name is never opened, so
// never truncated, whatever it is, a hard link to a file off the machine included.
TEST(FileState, AnExclusiveOpenLeavesAnExistingFileAsItWas) {
    TestMachine tm("xp");
    // Placed beside the machine's root and named after it, so machines with different roots do not
    // share the file.
    const fs::path outside = tm.root().parent_path() / (tm.root().filename().string() + "-outside.txt");
    {
        std::FILE* f = std::fopen(outside.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("outside", f);
        std::fclose(f);
    }
    tm.writeFile("C:\\t\\plain.tmp", "plain");
    tm.writeFile("C:\\t\\ro.tmp", "read-only");
    plat::setFileAttributes("C:\\t\\ro.tmp", plat::kAttrReadOnly);
    // A hard link shares its bytes with the outside file, so truncating linked.tmp would empty
    // that one as well.
    fs::create_hard_link(outside, tm.host("C:\\t") / "linked.tmp");
    const struct {
        const char* path;
        const char* bytes;
    } existing[] = {{"C:\\t\\plain.tmp", "plain"}, {"C:\\t\\ro.tmp", "read-only"}, {"C:\\t\\linked.tmp", "outside"}};
    for (const auto& file : existing) {
        SCOPED_TRACE(file.path);
        std::FILE* f = plat::openFile(file.path, "wbx");
        EXPECT_EQ(f, nullptr);
        if (f) std::fclose(f);
        // The read-only file also reports "already exists" rather than "access denied": for an
        // exclusive open the existence of the name decides.
        EXPECT_EQ(plat::lastError(), plat::kErrorAlreadyExists);
        EXPECT_EQ(tm.readFile(file.path), file.bytes);
    }
    std::FILE* in = std::fopen(outside.c_str(), "rb");
    ASSERT_TRUE(in);
    // Zeroed and larger than the 7 bytes expected, so the text is terminated for the string
    // comparison.
    char bytes[16] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, in), 7u);
    std::fclose(in);
    EXPECT_STREQ(bytes, "outside");
    // The file lies outside the machine's root, so the test removes it itself.
    fs::remove(outside);

    std::FILE* made = plat::openFile("C:\\t\\new.tmp", "wbx");
    ASSERT_TRUE(made) << "a new name is made";
    std::fputs("new", made);
    std::fclose(made);
    EXPECT_EQ(tm.readFile("C:\\t\\new.tmp"), "new");
}

TEST(FileStateListing, ListingReadsTheStoredAttributesOfTheWholeFolder) {
    plat::TestMachine tm("xp");
    tm.writeFile("C:\\Dir\\Hidden.txt", "x");
    tm.writeFile("C:\\Dir\\plain.txt", "x");
    tm.writeFile("C:\\Dir\\Sub\\deep.txt", "x");
    tm.writeFile("C:\\Dir2\\other.txt", "x");
    // Set through another spelling, yet the listing has to show it under the name on disk,
    // Hidden.txt.
    ASSERT_TRUE(plat::setFileAttributes("C:\\dir\\hidden.TXT", plat::kAttrHidden | plat::kAttrReadOnly));
    // Neither this deeper file nor the one in Dir2, whose path begins with the same letters as
    // C:\Dir, may leak into the listing of C:\Dir.
    ASSERT_TRUE(plat::setFileAttributes("C:\\Dir\\Sub\\deep.txt", plat::kAttrSystem));
    ASSERT_TRUE(plat::setFileAttributes("C:\\Dir2\\other.txt", plat::kAttrHidden));
    std::map<std::string, std::uint32_t> seen;
    for (const auto& e : plat::findFiles("C:\\DIR\\*.*")) seen[e.name] = e.attributes;
    EXPECT_EQ(seen["Hidden.txt"], plat::kAttrHidden | plat::kAttrReadOnly);
    EXPECT_EQ(seen["plain.txt"], plat::kAttrArchive);
    EXPECT_EQ(seen["Sub"], plat::kAttrDirectory);
    EXPECT_EQ(seen.size(), 5u);  // ".", "..", two files, one folder
}

// This process keeps what it has read about a folder; a change made by another process of
// the machine, and one it makes itself, are both seen by its next call.
TEST(FileStateShared, ChangesOfAnotherProcessAreSeenAtOnce) {
    plat::TestMachine tm("xp");
    tm.writeFile("C:\\t\\a.dll", "x");
    tm.writeFile("C:\\t\\b.dll", "x");
    // Splits the text at its first space and puts the machine's root after the verb: "attrib
    // 'C:\t\a.dll' +R" runs the tool with attrib, the root, the path and +R. The single quotes
    // keep the shell from eating the backslashes.
    auto tool = [&](const std::string& args) {
        const std::string command = std::string("'") + MACHINE_TOOL + "' " + args.substr(0, args.find(' ')) + " '" +
                                    tm.root().string() + "' " + args.substr(args.find(' ') + 1) + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    };
    // These two reads make the process keep the folder's state. Without them the later calls would
    // read the store for the first time and prove nothing about stale data.
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\a.dll"), plat::kAttrArchive);
    EXPECT_EQ(plat::fileLockError("C:\\t\\a.dll"), 0u);

    tool("attrib 'C:\\t\\a.dll' +R");
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\a.dll"), plat::kAttrArchive | plat::kAttrReadOnly);
    EXPECT_FALSE(plat::deleteFile("C:\\t\\a.dll"));
    EXPECT_EQ(plat::lastError(), plat::kErrorAccessDenied);

    // Read-only has to go first, so that the next refusal can only come from the lock.
    tool("attrib 'C:\\t\\a.dll' -R");
    tool("lock 'C:\\t\\A.DLL' 32");
    EXPECT_FALSE(plat::deleteFile("C:\\t\\a.dll"));
    EXPECT_EQ(plat::lastError(), plat::kErrorSharingViolation);

    // Its own change to one file leaves what it knows of the others right.
    ASSERT_TRUE(plat::setFileAttributes("C:\\t\\b.dll", plat::kAttrHidden));
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\b.dll"), plat::kAttrHidden);
    EXPECT_EQ(plat::fileLockError("C:\\t\\a.dll"), plat::kErrorSharingViolation);

    tool("unlock 'C:\\t\\a.dll'");
    EXPECT_TRUE(plat::deleteFile("C:\\t\\a.dll"));
    EXPECT_TRUE(plat::deleteFile("C:\\t\\b.dll"));
    EXPECT_TRUE(plat::fileLocks().empty());
}

// A folder whose parent's state is kept is known to hold nothing stored when the parent's entry
// for it has nothing below it; a row below it, however deep, is still found.
TEST(FileStateShared, AFolderKeptAboveTellsWhatLiesBelowIt) {
    plat::TestMachine tm("xp");
    // Three cases below C:\p: folder a has nothing stored, b has a read-only file two levels down,
    // and d has a locked file.
    for (const char* path : {"C:\\p\\a\\f.dat", "C:\\p\\b\\c\\g.dat", "C:\\p\\d\\h.dat"}) tm.writeFile(path, "x");
    ASSERT_TRUE(plat::setFileAttributes("C:\\p\\b\\c\\g.dat", plat::kAttrReadOnly));
    ASSERT_TRUE(plat::setFileLock("C:\\p\\d\\h.dat", plat::kErrorSharingViolation));
    // Asking about the folders keeps the states of C:\p and C:\p\b.
    for (const char* path : {"C:\\p\\a", "C:\\p\\d", "C:\\p\\b\\c"}) plat::getFileAttributes(path);
    // Nothing is stored below a, so the delete goes through. The two after it must still find
    // their rows and fail with their own errors.
    EXPECT_TRUE(plat::deleteFile("C:\\p\\a\\f.dat"));
    EXPECT_FALSE(plat::deleteFile("C:\\p\\b\\c\\g.dat"));
    EXPECT_EQ(plat::lastError(), plat::kErrorAccessDenied);
    EXPECT_FALSE(plat::deleteFile("C:\\p\\d\\h.dat"));
    EXPECT_EQ(plat::lastError(), plat::kErrorSharingViolation);
    EXPECT_EQ(plat::filestate::checkCache(tm.machine()), "");
}

// What this process keeps of the stored file states is what the store holds, after each kind
// of change; a row changed behind its back, and never announced, is found.
TEST(FileStateShared, WhatIsKeptIsWhatTheStoreHolds) {
    plat::TestMachine tm("xp");
    tm.writeFile("C:\\t\\a.dll", "x");
    tm.writeFile("C:\\t\\Sub\\b.dll", "x");
    tm.writeFile("C:\\u\\c.dll", "x");
    // Fills the kept state in every way the test knows: single files, a folder, another spelling,
    // a listing, and a path that does not exist, so that "nothing stored" is kept as well.
    const auto keepAll = [] {
        for (const char* path : {"C:\\t\\a.dll", "c:\\T\\SUB\\b.dll", "C:\\u\\c.dll", "C:\\t\\Sub", "C:\\v\\none.dll"}) {
            plat::getFileAttributes(path);
            plat::fileLockError(path);
        }
        plat::findFiles("C:\\t\\*.*");
    };
    // The steps share one machine, so each starts from what the earlier ones left: the delete, for
    // instance, removes the copy made two steps before it.
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"attributes", [] { plat::setFileAttributes("C:\\t\\a.dll", plat::kAttrHidden); }},
        {"a lock", [] { plat::setFileLock("C:\\T\\sub\\B.DLL", 32); }},
        {"a copy", [] { plat::copyFile("C:\\t\\a.dll", "C:\\u\\a.dll", false); }},
        {"a folder moved", [] { plat::moveFile("C:\\t\\Sub", "C:\\u\\Sub", false); }},
        {"a lock cleared", [] { plat::clearFileLock("C:\\u\\Sub\\b.dll"); }},
        {"a delete", [] { plat::deleteFile("C:\\u\\a.dll"); }},
        {"every lock cleared", [] { plat::clearAllFileLocks(); }},
    };
    for (const auto& step : steps) {
        // Filled before the change, so there is something that can go stale. The first check
        // catches an entry the change failed to update or drop, the second one that was read back
        // wrongly.
        keepAll();
        step.change();
        EXPECT_EQ(plat::filestate::checkCache(tm.machine()), "") << step.what;
        keepAll();
        EXPECT_EQ(plat::filestate::checkCache(tm.machine()), "") << step.what;
    }

    {
        // Writes straight to the store, past the calls that would update or announce the change.
        // The first step left the file hidden, so 0 differs from what is kept.
        plat::Statement q(tm.machine().store(), "UPDATE file_meta SET attributes = 0 WHERE path = 'C:\\t\\a.dll'");
        ASSERT_TRUE(q.run());
    }
    // Shows that checkCache() can fail, which gives the empty results above their meaning. It
    // names the path in lower case.
    EXPECT_EQ(plat::filestate::checkCache(tm.machine()), "\"c:\\t\\a.dll\" is not kept as stored; ");
}
