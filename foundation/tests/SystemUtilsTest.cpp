/*
 * Runs the system helpers against a simulated machine whose settings stand in for the code page,
 * OS version, privileges, disk and memory. A test changes a setting through TestMachine, calls the
 * helper, then compares the result or the machine's journal. The new... helpers hand out arrays
 * that the caller must release, hence the unique_ptr wrappers. Hardware figures are kept per
 * process, so they are checked in a separate peer process that reports one line at a time.
 */
#include "foundation/SystemUtils.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/TestMachine.h"
#include "platform/TestPeer.h"
#include "BuildPaths.h"

namespace {

TEST(SystemUtils, ConversionsWithTheAnsiCodePage) {
    plat::TestMachine tm;
    std::unique_ptr<char[]> empty(newNarrowFromWide(u""));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ(newNarrowFromWide(nullptr), nullptr);
    EXPECT_EQ(newWideFromNarrow(nullptr), nullptr);

    std::unique_ptr<char[]> narrow(newNarrowFromWide(u"caf\u00e9 \u20ac \u4e00"));
    EXPECT_STREQ(narrow.get(), "caf\xe9 \x80 ?");  // 1252: the CJK character has no place
    std::unique_ptr<char16_t[]> wide(newWideFromString("caf\xe9 \x80"));
    EXPECT_EQ(std::u16string(wide.get()), u"caf\u00e9 \u20ac");
    EXPECT_EQ(stringFromWide(u"\u00e9t\u00e9"), "\xe9t\xe9");
    EXPECT_EQ(stringFromWide(nullptr), "");

    // The code page is read at the time of conversion, so the new setting applies at once. In 932
    // each of these two characters takes two bytes, giving four bytes.
    tm.machine().setSetting("ansi_codepage", "932");
    EXPECT_EQ(stringFromWide(u"\u65e5\u672c"), "\x93\xfa\x96\x7b");

    // The copy must go by the string's length and not stop at its first NUL. Comparing four bytes
    // covers the three characters and the added terminator.
    std::unique_ptr<char[]> copy(newCharsFromString(CStdString(std::string("a\0b", 3))));
    EXPECT_EQ(std::string(copy.get(), 4), std::string("a\0b\0", 4));
    EXPECT_EQ(stringFromChars(nullptr), "");
    EXPECT_EQ(stringFromChars("text"), "text");
}

TEST(SystemUtils, AdministratorAndRestartByOsFamily) {
    struct Case {
        const char* os;
        const char* administrator;
        bool admin;
        bool pauses;
    };
    // Windows 98 answers true although the setting is 0, while nt4 follows the setting. Only the
    // 98 and Me rows expect a pause of at least 2000 ticks around the restart.
    for (const Case& c : {Case{"98", "0", true, true}, Case{"me", "1", true, true}, Case{"nt4", "0", false, false},
                          Case{"xp", "1", true, false}, Case{"vista64", "0", false, false}}) {
        plat::TestMachine tm(c.os);
        tm.machine().setSetting("administrator", c.administrator);
        EXPECT_EQ(isAdmin(), c.admin) << c.os;

        const auto before = plat::tickCount();
        rebootSystem();
        EXPECT_EQ(plat::tickCount() - before >= 2000, c.pauses) << c.os;
        auto entries = tm.machine().journalEntries("restart");
        ASSERT_EQ(entries.size(), 1u) << c.os;
        EXPECT_EQ(entries[0].second, "reboot force");
        EXPECT_EQ(tm.machine().setting("restart_requested"), "1");
    }
}

TEST(SystemUtils, FreeDiskSpaceOfAFoldersDrive) {
    plat::TestMachine tm;
    tm.machine().setSetting("free_disk_mb", "1234");
    EXPECT_EQ(getFreeDiskSpaceMB("C:\\WINDOWS"), 1234u);
    EXPECT_EQ(getFreeDiskSpaceMB("C:\\"), 1234u);
    EXPECT_EQ(getFreeDiskSpaceMB("C:\\No such folder"), 0u);
    EXPECT_EQ(getFreeDiskSpaceMB("Q:\\"), 0u);
    // The backing folder exists and the drive is added successfully, so the 0 comes from the drive
    // being a CD-ROM.
    std::filesystem::create_directories(tm.root() / "cd");
    ASSERT_TRUE(plat::addDrive('D', "cd", "cdrom"));
    EXPECT_EQ(getFreeDiskSpaceMB("D:\\"), 0u);
}

// The figures are kept per process, so a fresh process shows them.
TEST(SystemUtils, HardwareFiguresAreWorkedOutOncePerProcess) {
    plat::TestMachine tm;
    tm.machine().setSetting("memory_mb", "1536");
    ASSERT_TRUE(plat::regPutDword(plat::RegRoot::LocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                  "~MHz", 1995));
    // The settings above must be in place before the peer starts. Its lines are a fixed sequence,
    // so these reads cannot be reordered.
    plat::TestPeer peer(tm, FOUNDATION_TEST_PEER, {"figures"});
    EXPECT_EQ(peer.line(), "memory 1536");
    EXPECT_EQ(peer.line(), "memory 1536");  // kept although the machine now says 4096
    EXPECT_EQ(peer.line(), "cpu -1");       // WMI failed: not known, and asked again next time
    EXPECT_EQ(peer.line(), "cpu 1995");     // WMI said 0: the registry's figure
    EXPECT_EQ(peer.line(), "cpu 1995");     // known now: WMI is not asked again
    EXPECT_EQ(peer.exitCode(), 0);
}

}  // namespace
