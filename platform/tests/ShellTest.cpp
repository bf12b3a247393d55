/*
 * Saves and loads a shell link, then deletes folders through the shell, on a test machine whose
 * drive lies in a host folder. It is one sequence: later steps need the folder and files that
 * earlier ones made, and some outcomes are read straight from the host file system.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/TestMachine.h"

namespace fs = std::filesystem;

TEST(Shell, LinksRoundTripAndDeletionStaysInsideTheMachine) {
    plat::TestMachine tm("xp");
    tm.writeFile("C:\\Links\\keep.txt", "");
    plat::ShellLink link{"C:\\Program Files\\P\\p.exe", "/x \"a b\"", "C:\\Program Files\\P", "C:\\i.ico", 3,
                         "line1\nline2"};
    ASSERT_TRUE(plat::saveShellLink("C:\\Links\\P.LNK", link));
    plat::ShellLink back;
    ASSERT_TRUE(plat::loadShellLink("c:\\links\\p.lnk", back));
    EXPECT_EQ(back.target, link.target);
    EXPECT_EQ(back.arguments, link.arguments);
    EXPECT_EQ(back.iconIndex, 3);
    // The line break in the description comes back as one space, so this field alone is not
    // compared with what was saved.
    EXPECT_EQ(back.description, "line1 line2");
    EXPECT_FALSE(plat::loadShellLink("C:\\Links\\keep.txt", back));

    // A link to a folder outside the machine is removed, not followed.
    fs::create_directories(tm.root() / "outside");
    tm.writeFile("C:\\Links\\Sub\\x.lnk", "");
    // Gives the link stored attributes: the deletion has to cope with them, and the check after
    // re-creating the file shows whether they were forgotten.
    ASSERT_TRUE(plat::setFileAttributes("C:\\Links\\Sub\\x.lnk", plat::kAttrReadOnly | plat::kAttrHidden));
    fs::create_symlink(tm.root() / "outside", tm.host("C:\\Links\\Sub") / "out");
    std::ofstream(tm.root() / "outside" / "precious") << "x";
    EXPECT_EQ(plat::shellDelete("C:\\Links\\Sub"), plat::kErrorSuccess);
    EXPECT_FALSE(fs::exists(tm.host("C:\\Links\\Sub")));
    EXPECT_TRUE(fs::exists(tm.root() / "outside" / "precious"));
    // What the machine kept about the deleted entries went with them.
    tm.writeFile("C:\\Links\\Sub\\x.lnk", "");
    EXPECT_EQ(plat::getFileAttributes("C:\\Links\\Sub\\x.lnk"), plat::kAttrArchive);
    EXPECT_EQ(plat::shellDelete("C:\\"), plat::kErrorAccessDenied);
    EXPECT_EQ(plat::shellDelete("C:\\Links\\none"), plat::kErrorFileNotFound);
    plat::notifyFolderChanged("c:\\links");
    ASSERT_EQ(tm.machine().journalEntries("shell-notify").size(), 1u);
}
