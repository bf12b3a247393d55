/*
 * Checks that a machine's state can be written as text that depends on the state alone, so that
 * two states can be compared line by line. Most of the work follows one path: build a machine,
 * take its text with snapshot(), change something, take the text again and let diff() reduce the
 * pair to the lines that differ. snapshot() reads whichever machine is current, so a TestMachine
 * must be alive when it is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "platform/Environment.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Snapshot.h"
#include "platform/TestMachine.h"
#include "platform/tests/MachineToolRun.h"

using plat::TestMachine;

namespace {

std::string snapshot() {
    std::string text, error;
    // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function that
    // returns a value. On failure the test goes on with whatever text there is.
    EXPECT_TRUE(plat::snapshotMachine(*plat::Machine::current(), text, error)) << error;
    return text;
}

// A set drops order and repeats, so two texts that differ just in the order of their lines, or in
// how often a line occurs, compare as equal.
std::set<std::string> lines(const std::string& text) {
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.insert(line);
    return out;
}

// "-line" for what only `before` has, "+line" for what only `after` has.
std::vector<std::string> diff(const std::string& before, const std::string& after) {
    // Both sets are sorted, so the removed lines come first and the added ones after them, each
    // group in its own order. A changed line shows up as a pair: a file growing from one byte to
    // three gives "-file ... size=1 ..." and later "+file ... size=3 ...".
    const auto a = lines(before), b = lines(after);
    std::vector<std::string> out;
    for (const auto& line : a)
        if (!b.count(line)) out.push_back("-" + line);
    for (const auto& line : b)
        if (!a.count(line)) out.push_back("+" + line);
    return out;
}

void putString(const char* key, const char* name, const char* text) {
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine, key, name, text));
}

}  // namespace

// Makes the same files and registry values on two fresh machines, the second time in exactly the
// reverse order. Each machine has its own block, so the first is gone before the second is made
// and just the texts outlive them.
TEST(Snapshot, SameStateGivesTheSameTextWhateverTheOrderOfMaking) {
    std::string first, second;
    {
        TestMachine tm("xp");
        tm.writeFile("C:\\App\\a.txt", "a");
        tm.writeFile("C:\\App\\Sub\\b.txt", "bb");
        putString("SOFTWARE\\App", "One", "1");
        putString("SOFTWARE\\App", "Two", "2");
        putString("SOFTWARE\\App\\Sub", "", "d");
        first = snapshot();
    }
    {
        TestMachine tm("xp");
        putString("SOFTWARE\\App\\Sub", "", "d");
        putString("SOFTWARE\\App", "Two", "2");
        putString("SOFTWARE\\App", "One", "1");
        tm.writeFile("C:\\App\\Sub\\b.txt", "bb");
        tm.writeFile("C:\\App\\gone.txt", "x");
        tm.writeFile("C:\\App\\a.txt", "a");
        // A file that came and went must leave no line behind, or the comparison below fails.
        ASSERT_TRUE(plat::deleteFile("C:\\App\\gone.txt"));
        second = snapshot();
    }
    EXPECT_EQ(diff(first, second), std::vector<std::string>{});
    // Looks into the text itself, since two empty texts would pass the comparison above. The
    // registry data shows the string's terminating zero byte as \x00.
    EXPECT_NE(first.find("file C:\\App\\Sub\\b.txt size=2 crc32="), std::string::npos);
    EXPECT_NE(first.find("value HKEY_LOCAL_MACHINE\\SOFTWARE\\App [Two] type=1 data=\"2\\x00\""), std::string::npos);
}

TEST(Snapshot, EachChangeShowsAsItsOwnLinesAndUndoingItRestoresTheText) {
    // Each case runs on a fresh machine that holds one file and one registry value, which change
    // and undo may rely on. In the attributes case read-only and archive together make 0x21; the
    // file line shows that in hex, the file_meta line as decimal 33.
    struct Case {
        const char* name;
        std::function<void(TestMachine&)> change;
        std::function<void(TestMachine&)> undo;
        std::vector<std::string> expected;  // prefixes of the changed lines, in diff() order
    } cases[] = {
        {"file bytes", [](TestMachine& tm) { tm.writeFile("C:\\App\\a.txt", "abc"); },
         [](TestMachine& tm) { tm.writeFile("C:\\App\\a.txt", "a"); },
         {"-file C:\\App\\a.txt size=1 ", "+file C:\\App\\a.txt size=3 "}},
        {"attributes",
         [](TestMachine&) { plat::setFileAttributes("C:\\App\\a.txt", plat::kAttrReadOnly | plat::kAttrArchive); },
         [](TestMachine&) { plat::setFileAttributes("C:\\App\\a.txt", plat::kAttrArchive); },
         {"-file C:\\App\\a.txt size=1 crc32=e8b7be43 attr=0x20", "+file C:\\App\\a.txt size=1 crc32=e8b7be43 attr=0x21",
          "+file_meta path=\"C:\\App\\a.txt\" attributes=33"}},
        {"empty folder", [](TestMachine&) { plat::createDirectory("C:\\App\\New"); },
         [](TestMachine&) { plat::removeDirectory("C:\\App\\New"); }, {"+dir C:\\App\\New attr=0x10"}},
        {"registry value", [](TestMachine&) { putString("SOFTWARE\\App", "One", "x"); },
         [](TestMachine&) { putString("SOFTWARE\\App", "One", "1"); },
         {"-value HKEY_LOCAL_MACHINE\\SOFTWARE\\App [One] type=1 data=\"1",
          "+value HKEY_LOCAL_MACHINE\\SOFTWARE\\App [One] type=1 data=\"x"}},
        {"registry key",
         [](TestMachine&) {
             // The new key gets no values, so its own line is the one line expected.
             plat::RegKey root, key;
             plat::regConnect("", plat::RegRoot::CurrentUser, root);
             plat::regCreateKey(root, "Software\\New", key);
         },
         [](TestMachine&) {
             plat::RegKey root;
             plat::regConnect("", plat::RegRoot::CurrentUser, root);
             plat::regDeleteKey(root, "Software\\New");
         },
         {"+key HKEY_CURRENT_USER\\Software\\New security=inherited"}},
        {"setting", [](TestMachine& tm) { tm.machine().setSetting("administrator", "0"); },
         [](TestMachine& tm) { tm.machine().setSetting("administrator", "1"); },
         {"-settings name=\"administrator\" value=\"1\"", "+settings name=\"administrator\" value=\"0\""}},
        {"environment", [](TestMachine&) { plat::setEnvironmentVariable("NEWVAR", "v"); },
         [](TestMachine&) { plat::setEnvironmentVariable("NEWVAR", ""); },
         {"+environment name=\"NEWVAR\" value=\"v\""}},
        {"pending move", [](TestMachine&) { plat::moveFileDelayed("C:\\App\\a.txt", ""); },
         [](TestMachine&) { plat::takePendingMoves(); },
         {"+delayed_moves source=\"C:\\App\\a.txt\" target=\"\" replace_existing=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine tm("xp");
        tm.writeFile("C:\\App\\a.txt", "a");
        putString("SOFTWARE\\App", "One", "1");
        // Taken after the setup, so the lines of the file and value made above cancel out in
        // diff().
        const std::string before = snapshot();
        c.change(tm);
        const std::vector<std::string> changed = diff(before, snapshot());
        // ASSERT, because the loop below uses the same index for both lists.
        ASSERT_EQ(changed.size(), c.expected.size()) << ::testing::PrintToString(changed);
        // rfind with position 0 can match at the start or not at all, which makes it a prefix
        // test. The expected texts can thus stop before parts the case does not care about, such
        // as the checksum after a file's size.
        for (std::size_t i = 0; i < changed.size(); ++i)
            EXPECT_EQ(changed[i].rfind(c.expected[i], 0), 0u) << changed[i];
        // The pending move is undone by taking it off the list. Had the file itself gone, its
        // missing line would fail the check below.
        c.undo(tm);
        // Stored attributes stay stored once set; everything else is as it was.
        for (const auto& line : diff(before, snapshot())) EXPECT_EQ(line.rfind("+file_meta ", 0), 0u) << line;
    }
}

// A backslash stays as it is unless an x follows it; there it becomes \x5C, since "\xfe" in a path
// would otherwise read as an escape. Quotes, line breaks, the zero byte and the byte E4 become \x
// with two capital hex digits.
TEST(Snapshot, TextsAreEscapedSoThatEveryEscapeIsOne) {
    const struct {
        // Held as std::string because one case contains a zero byte, which survives only with an
        // explicit length.
        std::string text, expected;
    } cases[] = {
        {"C:\\Program Files\\a.txt", "C:\\Program Files\\a.txt"},
        {"say \"hi\"\r\n", "say \\x22hi\\x22\\x0D\\x0A"},
        {"C:\\xfer", "C:\\x5Cxfer"},
        {std::string("\xE4\x00", 2), "\\xE4\\x00"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::snapshotEscape(c.text), c.expected);
}

TEST(Snapshot, TheToolPrintsTheSnapshot) {
    TestMachine tm("xp");
    tm.writeFile("C:\\App\\a.txt", "a");
    const std::string expected = snapshot();
    // Compares the whole output, so the tool may print nothing besides the snapshot.
    EXPECT_EQ(runMachineTool(tm, "snapshot", ""), expected);
}

// A process ended between a deletion and the store's update leaves the store's row of the
// file or folder behind; nothing sees it, so neither does the snapshot.
TEST(Snapshot, WhatTheStoreKeepsOfAFileThatIsGoneIsLeftOut) {
    std::string clean, left;
    {
        TestMachine tm("xp");
        clean = snapshot();
    }
    {
        TestMachine tm("xp");
        tm.writeFile("C:\\App\\a.txt", "a");
        ASSERT_TRUE(plat::setFileAttributes("C:\\App\\a.txt", plat::kAttrHidden));
        // The folder gets stored attributes too, so that both kinds of leftover row are covered.
        ASSERT_TRUE(plat::setFileAttributes("C:\\App", plat::kAttrDirectory | plat::kAttrArchive));
        // Deletes on the host directly, past the plat functions, so the store is not told and
        // keeps its rows.
        std::filesystem::remove_all(tm.host("C:\\App"));
        left = snapshot();
    }
    EXPECT_EQ(diff(clean, left), std::vector<std::string>{});
}
