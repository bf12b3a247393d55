/*
 * Checks how TextFile detects an encoding, splits and converts lines, writes CR LF, and replaces
 * files, and how QuickReadIniString looks up a value. Most tests put raw bytes on a simulated
 * drive, run them through TextFile and compare the lines or the resulting bytes. Reading yields
 * strings in the ANSI code page whatever the file's encoding. A rewrite becomes visible only at a
 * successful Close, while an append goes into the existing file, so the two have different failure
 * rules. One TextFile object may be opened again after Close or after a failed Open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/TextFile.h"
#include "foundation/tests/IniFileTestSupport.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/TestMachine.h"

namespace {

using namespace std::string_literals;

// Returns the lines without their ends. A failed open yields one marker line, so it cannot be
// mistaken for an empty file, which yields no lines at all.
std::vector<std::string> readLines(const std::string& path, int encoding = TextFile::kDetect) {
    TextFile file;
    std::vector<std::string> lines;
    if (!file.Open(path, TextFile::kRead, encoding)) {
        lines.push_back("<open failed>");
        return lines;
    }
    CStdString line;
    while (file.ReadString(line)) lines.push_back(line);
    return lines;
}

// Gives the low byte of each unit first and adds no prefix, so callers put FF FE in front where a
// file needs one. For example, U+20AC becomes AC 20.
std::string utf16(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// The order of a directory iterator is unspecified, so a caller comparing several names must sort
// them first.
std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

}  // namespace

TEST(TextFileTest, DetectsEncodingFromTheFirstTwoBytes) {
    plat::TestMachine tm;
    struct Case {
        std::string bytes;
        int encoding;
    };
    // Only FF FE selects UTF-16LE. The big-endian prefix FE FF, a lone FF and an empty file all
    // count as ANSI.
    const std::vector<Case> cases = {
        {"\xFF\xFE"s, TextFile::kUtf16Le}, {"\xFF\xFE"s + utf16(u"a"), TextFile::kUtf16Le},
        {"\xFE\xFF"s, TextFile::kAnsi},    {"\xFF"s, TextFile::kAnsi},
        {""s, TextFile::kAnsi},            {"ab"s, TextFile::kAnsi},
    };
    for (const auto& c : cases) {
        tm.writeFile("C:\\t\\x.txt", c.bytes);
        EXPECT_EQ(TextFile::DetectEncoding("C:\\t\\x.txt"), c.encoding) << testing::PrintToString(c.bytes);
    }
    // kDetect doubles as the answer when the file cannot be read, so a caller must not take the
    // result for a real encoding without checking.
    EXPECT_EQ(TextFile::DetectEncoding("C:\\t\\missing.txt"), TextFile::kDetect);

    // Only the prefix: UTF-16LE with no line.
    tm.writeFile("C:\\t\\bom.txt", "\xFF\xFE"s);
    EXPECT_EQ(readLines("C:\\t\\bom.txt"), std::vector<std::string>{});
}

TEST(TextFileTest, ReadsLinesWithoutTheirEnds) {
    plat::TestMachine tm;
    using Lines = std::vector<std::string>;
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"one\r\ntwo\nthree", {"one", "two", "three"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\r\n", {"a\r"}},  // only one CR before the LF is dropped
        {"\n", {""}},
        {"x\r", {"x"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        tm.writeFile("C:\\t\\a.txt", c.bytes);
        EXPECT_EQ(readLines("C:\\t\\a.txt"), c.lines) << testing::PrintToString(c.bytes);
        // The same cases run again as UTF-16LE. Widening byte by byte is correct here because the
        // case texts are plain ASCII, and both encodings must split lines alike.
        tm.writeFile("C:\\t\\w.txt", "\xFF\xFE"s + utf16(std::u16string(c.bytes.begin(), c.bytes.end())));
        EXPECT_EQ(readLines("C:\\t\\w.txt"), c.lines) << "UTF-16LE " << testing::PrintToString(c.bytes);
    }
}

TEST(TextFileTest, LongLinesCrossTheReadBuffer) {
    plat::TestMachine tm;
    // 200000 characters on one line force ReadString to join pieces from several buffer loads,
    // with the line end and the next line still found afterwards.
    const std::string longLine(200000, 'x');
    tm.writeFile("C:\\t\\a.txt", longLine + "\r\nend");
    EXPECT_EQ(readLines("C:\\t\\a.txt"), (std::vector<std::string>{longLine, "end"}));
    // An odd split of a unit across buffer refills must not shift the UTF-16 stream.
    tm.writeFile("C:\\t\\w.txt", "\xFF\xFE"s + utf16(std::u16string(70001, u'y') + u"\r\nz"));
    // With the two-byte prefix, the first line takes 2 + 140002 bytes before its CR LF.
    EXPECT_EQ(readLines("C:\\t\\w.txt"), (std::vector<std::string>{std::string(70001, 'y'), "z"}));
}

TEST(TextFileTest, AReadEndsWithWhatTheFileHeldWhenOpened) {
    plat::TestMachine tm;
    // A reader that logs each line into the file it reads (the debug log read as an INI
    // file) must not be fed by its own lines. The appended lines cross the read buffer.
    tm.writeFile("C:\\t\\log.txt", "one\r\ntwo\r\n");
    TextFile reader;
    ASSERT_TRUE(reader.Open("C:\\t\\log.txt", TextFile::kRead, TextFile::kDetect));
    std::vector<std::string> lines;
    CStdString line;
    // The limit of 10 only ends the loop if the reader does start to feed on the appended text.
    // Otherwise ReadString returns false after the two original lines.
    while (reader.ReadString(line) && lines.size() < 10) {
        lines.push_back(line);
        TextFile log;
        // Opening for append must succeed while the reader still has the same file open, so a read
        // may not lock out writers.
        ASSERT_TRUE(log.Open("C:\\t\\log.txt", TextFile::kAppend, TextFile::kAnsi));
        log.WriteString(std::string(100000, 'x') + "\n");
        log.Close();
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

TEST(TextFileTest, Utf16LinesConvertThroughTheAnsiCodePage) {
    plat::TestMachine tm;
    // e-acute is in code page 1252, the CJK character is not; a zero unit ends the text.
    tm.writeFile("C:\\t\\w.txt", "\xFF\xFE"s + utf16(u"caf\u00E9\r\n\u4E2Dx\r\nab\0cd\n"s));
    // Conversion is per character, so the CJK one turns into a question mark and the x after it
    // survives. The zero unit drops the rest of its own line, leaving "ab" from "ab", NUL, "cd".
    EXPECT_EQ(readLines("C:\\t\\w.txt"), (std::vector<std::string>{"caf\xE9", "?x", "ab"}));

    // An explicit encoding 2 drops the first two bytes whatever they are.
    tm.writeFile("C:\\t\\w.txt", utf16(u"ab\ncd"));
    // The two bytes dropped are the whole unit for "a", so the first line is read as "b" and the
    // stream stays aligned on units.
    EXPECT_EQ(readLines("C:\\t\\w.txt", TextFile::kUtf16Le), (std::vector<std::string>{"b", "cd"}));
}

TEST(TextFileTest, WritesCrLfInTheFileEncoding) {
    plat::TestMachine tm;
    std::filesystem::create_directories(tm.host("C:\\t"));
    {
        TextFile file;
        ASSERT_TRUE(file.Open("C:\\t\\a.txt", TextFile::kWrite, TextFile::kAnsi));
        // Each LF is written as CR LF without looking at what precedes it. The "\r\n" written next
        // therefore becomes CR CR LF, as the expected bytes show.
        EXPECT_TRUE(file.WriteString("a\nb"));
        EXPECT_TRUE(file.WriteString("\r\n"));
        // Writing an empty string reports false but does not count as a failed write, since Close
        // still succeeds.
        EXPECT_FALSE(file.WriteString(""));
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(tm.readFile("C:\\t\\a.txt"), "a\r\nb\r\r\n");
    {
        TextFile file;
        ASSERT_TRUE(file.Open("C:\\t\\w.txt", TextFile::kWrite, TextFile::kUtf16Le));
        EXPECT_TRUE(file.WriteString("a\n\xE9"));
    }  // the destructor closes
    // The prefix comes from TextFile itself, and the byte E9 is converted through the ANSI code
    // page to U+00E9. Reading the file back reverses both steps.
    EXPECT_EQ(tm.readFile("C:\\t\\w.txt"), "\xFF\xFE"s + utf16(u"a\r\n\u00E9"));
    EXPECT_EQ(readLines("C:\\t\\w.txt"), (std::vector<std::string>{"a", "\xE9"}));
}

TEST(TextFileTest, AppendWritesThePrefixOnlyForANewFile) {
    plat::TestMachine tm;
    // This file makes the folder C:\t exist, so the first open below fails for want of the target
    // file and not of its folder.
    tm.writeFile("C:\\t\\keep.txt", "");
    TextFile file;
    // A missing file cannot be detected, so it needs an explicit encoding.
    EXPECT_FALSE(file.Open("C:\\t\\w.txt", TextFile::kAppend, TextFile::kDetect));
    ASSERT_TRUE(file.Open("C:\\t\\w.txt", TextFile::kAppend, TextFile::kUtf16Le));
    EXPECT_TRUE(file.WriteString("a"));
    EXPECT_TRUE(file.Close());
    // Detection now finds the prefix written by the first append, so the encoding carries over. A
    // second prefix here would end up in the middle of the text.
    ASSERT_TRUE(file.Open("C:\\t\\w.txt", TextFile::kAppend, TextFile::kDetect));
    EXPECT_EQ(file.GetEncoding(), TextFile::kUtf16Le);
    EXPECT_TRUE(file.WriteString("\nb"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(tm.readFile("C:\\t\\w.txt"), "\xFF\xFE"s + utf16(u"a\r\nb"));

    tm.writeFile("C:\\t\\a.txt", "abc");
    ASSERT_TRUE(file.Open("C:\\t\\a.txt", TextFile::kAppend, TextFile::kDetect));
    EXPECT_TRUE(file.WriteString("\nLine one\nLine two"));
    EXPECT_TRUE(file.Close());
    // The old content had no line end, and the append adds none of its own. The break after "abc"
    // comes from the LF that starts the written string.
    EXPECT_EQ(tm.readFile("C:\\t\\a.txt"), "abc\r\nLine one\r\nLine two");
}

TEST(TextFileTest, OpenFailuresAreLogged) {
    plat::TestMachine tm;
    // The log is compared as a whole, so the two failures that must stay silent, the empty path
    // and the missing file with kDetect, are checked by their absence from it.
    LogCapture log(tm);
    tm.writeFile("C:\\t\\a.txt", "x");
    TextFile file;
    EXPECT_FALSE(file.Open("", TextFile::kRead, TextFile::kAnsi));
    EXPECT_FALSE(file.Open("C:\\t\\missing.txt", TextFile::kRead, TextFile::kDetect));  // silent
    EXPECT_FALSE(file.Open("C:\\t\\a.txt", 3, TextFile::kAnsi));
    EXPECT_FALSE(file.Open("C:\\t\\missing.txt", TextFile::kRead, TextFile::kAnsi));
    EXPECT_FALSE(file.Open("C:\\nofolder\\b.txt", TextFile::kWrite, TextFile::kAnsi));
    EXPECT_FALSE(file.Open("C:\\t", TextFile::kWrite, TextFile::kAnsi));  // a folder in the way
    EXPECT_EQ(log.text(),
              "TextFile::Open: file C:\\t\\a.txt: attempted to open with an unknown mode: 3\r\n"
              "TextFile::Open: open of C:\\t\\missing.txt failed.\r\n"
              "TextFile::Open: open of C:\\nofolder\\b.txt failed.\r\n"
              "TextFile::Open: open of C:\\t failed.\r\n");
    // A failed open for writing must not create the missing folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(tm.host("C:\\nofolder")));
}

TEST(TextFileTest, RewriteReplacesTheFileOnlyWhenClosed) {
    plat::TestMachine tm;
    tm.writeFile("C:\\t\\a.txt", "old\r\n");
    TextFile file;
    ASSERT_TRUE(file.Open("C:\\t\\a.txt", TextFile::kWrite, TextFile::kAnsi));
    EXPECT_TRUE(file.WriteString("new\n"));
    // Until Close, the new text lives in a temporary file beside the target, so other readers
    // still see the complete old content.
    EXPECT_EQ(tm.readFile("C:\\t\\a.txt"), "old\r\n");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(tm.readFile("C:\\t\\a.txt"), "new\r\n");
    // After Close the folder holds just the target, which shows that the temporary file was
    // renamed and not copied.
    EXPECT_EQ(folderEntries(tm.host("C:\\t")), std::vector<std::string>{"a.txt"});
}

TEST(TextFileTest, RewriteKeepsAttributesAndRespectsLocks) {
    plat::TestMachine tm;
    tm.writeFile("C:\\t\\a.txt", "old");
    TextFile file;

    ASSERT_TRUE(plat::setFileAttributes("C:\\t\\a.txt", plat::kAttrReadOnly));
    // A read-only target is refused already at Open, before the caller spends any effort on
    // writing.
    EXPECT_FALSE(file.Open("C:\\t\\a.txt", TextFile::kWrite, TextFile::kAnsi));
    ASSERT_TRUE(plat::setFileAttributes("C:\\t\\a.txt", plat::kAttrHidden));
    // A lock present before Open makes Open fail. Further down, a lock set after Open can only be
    // noticed when Close tries to replace the file, so callers must check the result of Close too.
    ASSERT_TRUE(plat::setFileLock("C:\\t\\a.txt", 32));
    EXPECT_FALSE(file.Open("C:\\t\\a.txt", TextFile::kWrite, TextFile::kAnsi));
    ASSERT_TRUE(plat::clearFileLock("C:\\t\\a.txt"));

    // The file comes into use while it is being written: the old one stays.
    ASSERT_TRUE(file.Open("C:\\t\\a.txt", TextFile::kWrite, TextFile::kAnsi));
    EXPECT_TRUE(file.WriteString("new"));
    ASSERT_TRUE(plat::setFileLock("C:\\t\\a.txt", 33));
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(tm.readFile("C:\\t\\a.txt"), "old");
    ASSERT_TRUE(plat::clearFileLock("C:\\t\\a.txt"));

    ASSERT_TRUE(file.Open("C:\\t\\a.txt", TextFile::kWrite, TextFile::kAnsi));
    EXPECT_TRUE(file.WriteString("new"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(tm.readFile("C:\\t\\a.txt"), "new");
    // The hidden attribute is carried over to the file that takes the target's place, and the
    // archive attribute is added as for any freshly written file.
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\a.txt"), plat::kAttrHidden | plat::kAttrArchive);
    EXPECT_EQ(folderEntries(tm.host("C:\\t")), std::vector<std::string>{"a.txt"});
}

TEST(TextFileTest, FailedWritesLeaveTheOldFileAndReportFalse) {
    plat::TestMachine tm;
    LogCapture log(tm);
    tm.writeFile("C:\\t\\a.txt", "old\r\n");
    tm.writeFile("C:\\t\\b.txt", "log\r\n");
    const std::string big(300000, 'z');
    {
        // The limit of 100000 bytes lies below the 300000 of one write, so a single WriteString is
        // enough to run into it.
        FileSizeLimit limit(100000);
        TextFile file;
        ASSERT_TRUE(file.Open("C:\\t\\a.txt", TextFile::kWrite, TextFile::kAnsi));
        EXPECT_FALSE(file.WriteString(big));
        // The failure sticks until Close: even one byte that might fit is refused, because a gap
        // in the text would otherwise go unnoticed.
        EXPECT_FALSE(file.WriteString("x"));  // nothing more after a failed write
        EXPECT_FALSE(file.Close());

        // Appending cannot be undone, but the failure is reported, by the write or the close.
        ASSERT_TRUE(file.Open("C:\\t\\b.txt", TextFile::kAppend, TextFile::kAnsi));
        // WriteString stands to the left of && so that it is called on all ten rounds, even after
        // one has failed. The flag stays false from the first failure on.
        bool written = true;
        for (int i = 0; i < 10; ++i) written = file.WriteString(big) && written;
        const bool closed = file.Close();
        EXPECT_FALSE(written);
        EXPECT_FALSE(closed);
    }
    EXPECT_EQ(tm.readFile("C:\\t\\a.txt"), "old\r\n");
    const auto entries = folderEntries(tm.host("C:\\t"));
    EXPECT_EQ(entries.size(), 2u) << "no temporary file is left behind";
    // The two messages must follow each other directly, so the refused write of "x" between them
    // adds no message of its own.
    EXPECT_NE(log.text().find("TextFile::WriteString: write to C:\\t\\a.txt failed.\r\n"
                              "TextFile::Close: could not write C:\\t\\a.txt.\r\n"),
              std::string::npos);
}

// A writer killed between writing its temporary file and the rename leaves the temporary
// beside the target; the next complete write of the same file takes such leftovers away.
TEST(TextFileTest, ARewriteRemovesLeftoversOfEarlierWrites) {
    plat::TestMachine tm;
    LogCapture log(tm);
    tm.writeFile("C:\\t\\a.ini", "old");
    // A leftover is named ".~", the target's name, a dot and exactly eight hexadecimal digits. The
    // target's name is matched ignoring case, so the second entry counts as well.
    const char* const leftovers[] = {".~a.ini.0badf00d", ".~A.INI.12345678"};
    // Each name misses that pattern in one respect: another target, seven digits, a letter that is
    // not hexadecimal, nine digits, or no ".~" in front. Deleting by a looser pattern could
    // destroy a user's own files.
    const char* const others[] = {
        ".~b.ini.0badf00d",   // another file's
        ".~a.ini.1234567",    // not our suffix
        ".~a.ini.1234567g",   //
        ".~a.ini.0badf00d1",  //
        "a.ini.0badf00d",     // not hidden
    };
    for (const char* name : leftovers) tm.writeFile(std::string("C:\\t\\") + name, "half");
    for (const char* name : others) tm.writeFile(std::string("C:\\t\\") + name, "keep");

    // A write that fails leaves them: only a write that reached its rename tidies up.
    ASSERT_TRUE(plat::setFileAttributes("C:\\t\\a.ini", plat::kAttrReadOnly));
    TextFile file;
    EXPECT_FALSE(file.Open("C:\\t\\a.ini", TextFile::kWrite, TextFile::kAnsi));
    // Clearing the attributes lets the next Open succeed; until then the refused one must have
    // changed nothing in the folder.
    ASSERT_TRUE(plat::setFileAttributes("C:\\t\\a.ini", 0));
    // Eight entries: the target, two leftovers and five other files.
    EXPECT_EQ(folderEntries(tm.host("C:\\t")).size(), 8u);

    ASSERT_TRUE(file.Open("C:\\t\\a.ini", TextFile::kWrite, TextFile::kAnsi));
    EXPECT_TRUE(file.WriteString("new"));
    // The tidying happens in Close, once the new file has taken the target's place.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(tm.readFile("C:\\t\\a.ini"), "new");
    std::vector<std::string> expected{"a.ini"};
    for (const char* name : others) expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    auto entries = folderEntries(tm.host("C:\\t"));
    // Both lists are sorted because the folder is listed in no particular order.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, expected);
    EXPECT_NE(log.text().find("TextFile::Close: removed the leftover C:\\t\\.~a.ini.0badf00d of an earlier write.\r\n"),
              std::string::npos);
}

TEST(TextFileTest, QuickReadIniStringFindsTheFirstMatch) {
    plat::TestMachine tm;
    LogCapture log(tm);
    // The first key stands before any section header and must not be found under a section. The
    // KEY line also checks that names ignore case, that blanks around the name and value are
    // dropped, and that the quotes are removed.
    tm.writeFile("C:\\t\\q.ini",
                 "key=outside\r\n"
                 "[ Spaced ]\r\n"
                 "key=spaced\r\n"
                 "[other]\r\n"
                 "; key=comment\r\n"
                 "KEY = \"quoted\" \r\n"
                 "key=second\r\n");
    struct Case {
        const char* section;
        const char* name;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"OTHER", "key", true, "quoted"},  // header in another case, first match wins
        {"Spaced", "key", false, ""},      // blanks inside the brackets are part of the name
        {" Spaced ", "key", true, "spaced"},
        {"other", "missing", false, ""},
        {"nosuch", "key", false, ""},
    };
    for (const auto& c : cases) {
        // A search that reads the file but finds nothing must clear the value, so the old text may
        // not survive in the rows marked false.
        CStdString value = "untouched";
        EXPECT_EQ(QuickReadIniString("C:\\t\\q.ini", c.section, c.name, value), c.found) << c.section << "/" << c.name;
        EXPECT_EQ(value, c.value) << c.section << "/" << c.name;
    }
    CStdString value = "untouched";
    // An empty section or name is rejected before the value is touched, unlike a search that finds
    // nothing. The empty section does not stand for the lines before the first header either.
    EXPECT_FALSE(QuickReadIniString("C:\\t\\q.ini", "", "key", value));
    EXPECT_FALSE(QuickReadIniString("C:\\t\\q.ini", "other", "", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_FALSE(QuickReadIniString("C:\\t\\none.ini", "other", "key", value));
    // Only the file that could not be opened is logged; sections and keys that are not found are
    // ordinary results.
    EXPECT_EQ(log.text(), "QuickReadIniString: could not open file C:\\t\\none.ini\r\n");
}
