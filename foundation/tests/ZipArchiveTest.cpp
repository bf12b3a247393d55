/*
 * Checks listing, extraction and in-memory checking of zip archives. Archives are built as byte
 * strings, written to a simulated machine where a path is needed, and then read through the Zip
 * functions. Each outcome is judged by the result, the names handed back, the files left on the
 * machine and, in places, the log. Two rules run through the tests: an entry whose name would
 * leave the target is left out without failing the archive, while an entry whose data cannot be
 * decoded makes the call fail though the others still come out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "foundation/ZipArchive.h"
#include "foundation/tests/FileOpTestSupport.h"
#include "foundation/tests/ZipMethodArchives.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Snapshot.h"
#include "platform/TestArchives.h"

using plat::TestMachine;
using Names = std::vector<CStdString>;

namespace {

// The snapshot's file and folder lines that `after` has and `before` lacks, the debug log's aside.
std::vector<std::string> added(const std::string& before, const std::string& after) {
    // Whole lines are compared, so a file that was there before but changed its size or attributes
    // counts as added too.
    std::set<std::string> old;
    std::istringstream a(before), b(after);
    for (std::string line; std::getline(a, line);) old.insert(line);
    std::vector<std::string> out;
    for (std::string line; std::getline(b, line);) {
        if (old.count(line) || line.find("debug.log") != std::string::npos) continue;
        // Keeps the kind and the path and cuts at whichever of the two fields comes first. A
        // missing field gives npos, the largest value, so min() takes the other, and with neither
        // the line stays whole.
        if (line.rfind("file ", 0) == 0 || line.rfind("dir ", 0) == 0) out.push_back(line.substr(0, std::min(line.find(" size="), line.find(" attr="))));
    }
    return out;
}

// Reads whichever machine is current, so a TestMachine must be alive when this is called.
std::string snapshot() {
    std::string text, error;
    plat::snapshotMachine(*plat::Machine::current(), text, error);
    return text;
}

// Four of the ten entries may come out: a.htm, img/b.gif, docs/ and readme..txt. The others climb,
// are absolute, name a drive or are too long.
const std::vector<plat::ZipEntry> kHostile = {
    {"a.htm", "<html/>"},
    {"img/b.gif", "GIF89a"},
    {"docs/", "", false},
    {"../x.txt", "up"},
    {"/abs.txt", "abs"},
    {"C:\\x.txt", "drive"},
    {"sub/../../y.txt", "climb"},
    {"sub/. ./z.txt", "trailing dots climb too"},
    {std::string(300, 'n'), "long name"},
    {"readme..txt", "two dots inside a name are fine"},
};

}  // namespace

TEST(ZipArchive, ListsAndExtractsOnlyWhatStaysBelowTheTarget) {
    TestMachine tm("xp");
    MachineLog log(tm);
    tm.writeFile("C:\\src\\help.zip", plat::makeZip(kHostile));
    // Slashes come back as backslashes, and a folder entry keeps its trailing one.
    const Names expected = {"a.htm", "img\\b.gif", "docs\\", "readme..txt"};

    Names names = {"stale"};
    ASSERT_TRUE(ZipGetContents(PathObject("C:\\src\\help.zip"), names));
    EXPECT_EQ(names, expected);

    const std::string before = snapshot();
    // The target folder stands in for the archive here. The call must fail, and the log check
    // below looks for its message.
    ASSERT_TRUE(ZipExtractAllListed(PathObject("C:\\Out\\Help\\"), PathObject("C:\\Out\\Help\\"), names) == false);
    ASSERT_TRUE(ZipExtractAllListed(PathObject("C:\\src\\help.zip"), PathObject("C:\\Out\\Help\\"), names));
    EXPECT_EQ(names, expected);
    // Nothing may appear outside C:\Out\Help. The docs folder comes from its own entry, while img
    // is made because a file needs it.
    EXPECT_EQ(added(before, snapshot()),
              (std::vector<std::string>{"dir C:\\Out", "dir C:\\Out\\Help", "dir C:\\Out\\Help\\docs",
                                        "dir C:\\Out\\Help\\img", "file C:\\Out\\Help\\a.htm",
                                        "file C:\\Out\\Help\\img\\b.gif", "file C:\\Out\\Help\\readme..txt"}));
    EXPECT_EQ(tm.readFile("C:\\Out\\Help\\img\\b.gif"), "GIF89a");
    std::int64_t time = 0;
    ASSERT_TRUE(plat::getFileWriteTime("C:\\Out\\Help\\a.htm", time));
    // The unit is 100 nanoseconds since 1601. Taking off the 11644473600 seconds up to 1970 leaves
    // 1087302600, which is 12:30:00 on that day with no time zone applied.
    EXPECT_EQ(time, 127317762000000000LL);  // the entry's 2004-06-15 12:30:00, unconverted
    EXPECT_TRUE(log.has("ZipListContents: refused the entry ../x.txt"));
    EXPECT_TRUE(log.has("ZipListContents: could not open zip file C:\\Out\\Help"));

    EXPECT_FALSE(ZipListContents(nullptr, kZipList, nullptr, &names));
    EXPECT_FALSE(ZipListContents("", kZipList, nullptr, &names));
}

TEST(ZipArchive, AnEntryThatCannotBeReadWholeIsRemovedAndTheOthersStillComeOut) {
    TestMachine tm("xp");
    tm.writeFile("C:\\src\\bad.zip", plat::makeZip({{"one.txt", "1"},
                                                     {"broken.txt", std::string(5000, 'b'), true, true},
                                                     {"stored.txt", "s", false, true},
                                                     {"three.txt", "3"}}));
    // The result is false because two entries fail, one compressed and one stored, yet the entry
    // after them is still extracted.
    EXPECT_FALSE(ZipExtractAll(PathObject("C:\\src\\bad.zip"), PathObject("C:\\Out\\")));
    EXPECT_EQ(tm.readFile("C:\\Out\\one.txt"), "1");
    EXPECT_EQ(tm.readFile("C:\\Out\\three.txt"), "3");
    // Even with 5000 bytes of content, no partly written file may stay behind.
    EXPECT_EQ(plat::getFileAttributes("C:\\Out\\broken.txt"), plat::kInvalidAttributes);
    EXPECT_EQ(plat::getFileAttributes("C:\\Out\\stored.txt"), plat::kInvalidAttributes);

    // A target that cannot be opened, in use or read-only, is passed over, as the extraction
    // always did; it is not among the entries written.
    tm.writeFile("C:\\src\\ok.zip", plat::makeZip({{"one.txt", "new"}, {"two.txt", "2"}, {"three.txt", "new"}}));
    plat::setFileLock("C:\\Out\\one.txt", 32);
    ASSERT_TRUE(plat::setFileAttributes("C:\\Out\\three.txt", plat::kAttrReadOnly));
    Names written = {"stale"};
    // Skipped targets do not make the call fail, so a caller that needs to know what was replaced
    // has to look at the written list.
    EXPECT_TRUE(ZipExtractAll(PathObject("C:\\src\\ok.zip"), PathObject("C:\\Out\\"), &written));
    EXPECT_EQ(written, Names{"two.txt"});
    // The old contents show that the skipped files were not emptied either.
    EXPECT_EQ(tm.readFile("C:\\Out\\one.txt"), "1");
    EXPECT_EQ(tm.readFile("C:\\Out\\two.txt"), "2");
    EXPECT_EQ(tm.readFile("C:\\Out\\three.txt"), "3");
}

// Only stored and deflated entries are decoded; the reader would hand out any other method's
// data still compressed. Such an entry is refused before its target is touched.
TEST(ZipArchive, EntriesOfOtherMethodsAreRefusedBeforeAnythingIsWritten) {
    TestMachine tm("xp");
    MachineLog log(tm);
    const struct {
        const char* name;
        std::string bytes;
        int method;
    } cases[] = {{"bzip2", zipWithBzip2Entry(), 12}, {"lzma", zipWithLzmaEntry(), 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = std::string("C:\\src\\") + c.name + ".zip";
        const std::string folder = std::string("C:\\Out\\") + c.name + "\\";
        tm.writeFile(archive, c.bytes);
        // An existing target shows the order of steps: had it been opened for writing before the
        // method was checked, "old" would be gone.
        tm.writeFile(folder + "packed.txt", "old");
        Names names;
        // Listing needs only the names and succeeds, while checking the same bytes fails because
        // one entry cannot be decoded.
        EXPECT_TRUE(ZipGetContents(PathObject(archive), names));
        EXPECT_EQ(names, (Names{"ok.txt", "packed.txt"}));
        EXPECT_FALSE(ZipCheckBytes(c.bytes, names));

        Names written;
        EXPECT_FALSE(ZipExtractAll(PathObject(archive), PathObject(folder), &written));
        // The refused entry fails the whole call, but the readable one is still written and
        // reported.
        EXPECT_EQ(written, Names{"ok.txt"});
        EXPECT_EQ(tm.readFile(folder + "ok.txt"), "ok");
        EXPECT_EQ(tm.readFile(folder + "packed.txt"), "old");
        EXPECT_TRUE(log.has("zip_extract_file: could not extract " + folder + "packed.txt: compression method " +
                            std::to_string(c.method)));
    }
}

// Self-extracting programs carry the archive behind an executable stub. The reader finds a
// classic archive there, but not the entries of one whose directory ends in its 64-bit form:
// the archive counts them and none can be reached, which is a failure, never an empty success.
TEST(ZipArchive, AnArchiveWhoseCountedEntriesCannotBeReachedIsAFailure) {
    TestMachine tm("xp");
    MachineLog log(tm);
    const std::vector<plat::ZipEntry> entries = {{"hello.txt", "hello"}, {"docs/readme.txt", "read me"}};
    // The stub is 128 bytes long, so everything in the archive lies 128 bytes further into the
    // file than its own offsets say.
    const std::string stub = "MZ" + std::string(126, '\0');
    const Names both = {"hello.txt", "docs\\readme.txt"};
    const struct {
        const char* name;
        std::string bytes;
        bool whole;
        Names names;
    } cases[] = {
        {"classic.zip", plat::makeZip(entries), true, both},
        {"classic.exe", stub + plat::makeZip(entries), true, both},
        {"zip64.zip", plat::makeZip(entries, true), true, both},
        {"zip64.exe", stub + plat::makeZip(entries, true), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("C:\\src\\") + c.name;
        tm.writeFile(path, c.bytes);
        // The old name must go even when the call fails: for zip64.exe the list ends up empty.
        Names names = {"stale"};
        EXPECT_EQ(ZipGetContents(PathObject(path), names), c.whole);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(ZipCheckBytes(c.bytes, names), c.whole);
        const std::string folder = std::string("C:\\Out\\") + c.name + "\\";
        EXPECT_EQ(ZipExtractAll(PathObject(path), PathObject(folder)), c.whole);
        // The file must exist exactly when the archive is whole, so a failed extraction may not
        // leave it either.
        EXPECT_EQ(plat::getFileAttributes(folder + "docs\\readme.txt") != plat::kInvalidAttributes, c.whole);
    }
    EXPECT_TRUE(log.has("ZipListContents: reached 0 of the 2 entries of C:\\src\\zip64.exe"));
}

TEST(ZipArchive, EntryNameRules) {
    // Names are judged part by part, already with backslashes. A part made only of dots and blanks
    // is unsafe, as in "a\. .\b", but dots beside other characters are fine, as in "a..b" and
    // "...txt". An empty part is allowed only after a final backslash, which marks a folder.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.txt", true},   {"dir\\a.txt", true}, {"dir\\", true},  {"a..b", true},           {"...txt", true},
        {"", false},       {"\\a", false},       {"C:a", false},    {"..", false},            {".", false},
        {"a\\. .\\b", false}, {"a\\...\\b", false}, {"a\\.. \\b", false}, {"a\\\\b", false},
        {"a\\..\\..\\b", false}, {"\\\\server\\s", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSafeZipEntryName(c.name), c.safe) << c.name;
}

TEST(ZipArchive, ArchivesInMemoryAreCheckedWithoutWriting) {
    Names names;
    EXPECT_TRUE(ZipCheckBytes(plat::makeZip(kHostile), names));
    // Unsafe names are dropped and do not fail the check, so ten entries give four names and a
    // true result.
    EXPECT_EQ(names.size(), 4u);
    EXPECT_FALSE(ZipCheckBytes(plat::makeZip({{"x", "data", true, true}}), names));
    // The bytes open with the signature of a zip end record, but no usable record follows.
    EXPECT_FALSE(ZipCheckBytes("PK\5\6 not an archive", names));
}
