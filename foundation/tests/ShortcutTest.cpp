/*
 * Checks how Shortcut writes shell links and how they are removed again, on an emulated machine
 * whose settings can make the shell refuse single properties. A Shortcut gets its location and
 * target, then any optional properties, before CreateLink writes the file. Removal takes two
 * calls: RemoveLink deletes the link, then RemoveEmptyLinkFolders climbs from its folder while
 * folders are empty. Results are read from the stored link, the log and the host's files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/FileOp.h"
#include "foundation/Shortcut.h"
#include "foundation/SystemPath.h"
#include "foundation/tests/FileOpTestSupport.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/TestMachine.h"

namespace fs = std::filesystem;

TEST(Shortcut, CreateLinkWritesTheLinkAndDriveRootTargetsGetTheirSeparator) {
    plat::TestMachine tm("xp");
    SystemPath programs(SystemPath::kStartMenuPrograms, true);
    // The trailing backslash makes this a folder without a file name; SetLinkLocation adds the
    // name, and the link file gets the extension .LNK.
    PathObject group(programs.getFolder() + "\\Demo\\");
    Shortcut s;
    s.SetLinkLocation(group, "Readme");
    s.target = PathObject("C:\\readme.txt");
    ASSERT_TRUE(s.CreateLink());
    EXPECT_EQ(s.linkFile.getFileName(), "Readme.LNK");
    plat::ShellLink link;
    ASSERT_TRUE(plat::loadShellLink(group.getFolder() + "\\Readme.LNK", link));
    EXPECT_EQ(link.target, "C:\\readme.txt");
    // The working directory comes from the target's folder. For a file in the root that folder is
    // "C:", which Windows takes as the current directory of the drive, so a backslash is added.
    EXPECT_EQ(link.workingDirectory, "C:\\");
    EXPECT_EQ(link.arguments, "");
    EXPECT_EQ(link.iconPath, "");
    EXPECT_EQ(tm.machine().journalEntries("shell-notify").size(), 1u);
}

// Every property the shell refuses is logged, and no link is written; a property left empty is
// never set, so its refusal does not matter.
TEST(Shortcut, EachRefusedPropertyIsLoggedAndNoLinkIsWritten) {
    plat::TestMachine tm("xp");
    MachineLog log(tm);
    Shortcut s;
    s.SetLinkLocation(PathObject("C:\\Links\\"), "Tool");
    s.target = PathObject("C:\\Tools\\tool.exe");
    ASSERT_TRUE(tm.machine().setSetting("shell_link_refuses", "arguments,description,icon"));
    EXPECT_TRUE(s.CreateLink());
    EXPECT_EQ(log.text(), "");

    s.arguments = "/quiet";
    s.description = "The tool";
    s.icon = PathObject("C:\\Tools\\tool.ico");
    s.iconNumber = 2;
    // The first CreateLink wrote this file. It has to go, or the final check could not show that
    // the second call wrote nothing.
    ASSERT_TRUE(plat::deleteFile("C:\\Links\\Tool.LNK"));
    ASSERT_TRUE(tm.machine().setSetting("shell_link_refuses", "path,arguments,workingdirectory,description,icon"));
    EXPECT_FALSE(s.CreateLink());
    // A refusal does not stop CreateLink: it tries the remaining properties and logs each failure,
    // so one call reports all five. The working directory was never set here but derived from the
    // target.
    EXPECT_EQ(log.text(),
              "Shortcut::CreateLink: failed to set shortcut path: C:\\Tools\\tool.exe\r\n"
              "Shortcut::CreateLink: failed to set shortcut arguments: /quiet\r\n"
              "Shortcut::CreateLink: failed to set working directory: C:\\Tools\r\n"
              "Shortcut::CreateLink: failed to set comment: The tool\r\n"
              "Shortcut::CraeteLink: failed to set icon path: C:\\Tools\\tool.ico\r\n"
              "\twith icon number: 2\r\n");
    EXPECT_FALSE(fs::exists(tm.host("C:\\Links\\Tool.LNK")));
}

TEST(Shortcut, RemovalStopsAtShellFoldersAndRefusesUnsafePaths) {
    plat::TestMachine tm("xp");
    SystemPath programs(SystemPath::kStartMenuPrograms, true);
    const CStdString group = programs.getFolder() + "\\Vendor\\Demo";
    tm.writeFile(group + "\\App.LNK", "[ShellLink]\r\n");
    tm.writeFile(programs.getFolder() + "\\Other.LNK", "[ShellLink]\r\n");
    tm.writeFile("C:\\Keep\\a.lnk", "");

    // Refused are a path without a file name, one with a wildcard, and a relative one.
    EXPECT_FALSE(RemoveLink(PathObject(programs.getFolder() + "\\")));
    EXPECT_FALSE(RemoveLink(PathObject(group + "\\*.LNK")));
    EXPECT_FALSE(RemoveLink(PathObject("Vendor\\Demo\\App.LNK")));
    EXPECT_TRUE(fs::exists(tm.host(group + "\\App.LNK")));

    // A folder that still holds a link is left alone.
    RemoveEmptyLinkFolders(PathObject("C:\\Keep\\"));
    EXPECT_TRUE(fs::exists(tm.host("C:\\Keep\\a.lnk")));

    PathObject link(group + "\\App.LNK");
    ASSERT_TRUE(RemoveLink(link));
    // Without its file name the path stands for the folder, where the walk starts.
    link.setFileName("");
    RemoveEmptyLinkFolders(link);
    // Demo is empty after the removal, and Vendor once Demo is gone. Other.LNK still keeps the
    // Programs folder here, so the shell folder rule needs the separate case below.
    EXPECT_FALSE(fs::exists(tm.host(group)));
    EXPECT_FALSE(fs::exists(tm.host(programs.getFolder() + "\\Vendor")));
    EXPECT_TRUE(fs::exists(tm.host(programs.getFolder() + "\\Other.LNK")));

    // Even an empty Programs folder stays: the walk stops at shell folders.
    fs::remove(tm.host(programs.getFolder() + "\\Other.LNK"));
    // G is now all that Programs holds, so after its removal only the rule for shell folders can
    // keep Programs.
    tm.writeFile(programs.getFolder() + "\\G\\x.lnk", "");
    ASSERT_TRUE(RemoveLink(PathObject(programs.getFolder() + "\\G\\x.lnk")));
    RemoveEmptyLinkFolders(PathObject(programs.getFolder() + "\\G\\"));
    EXPECT_FALSE(fs::exists(tm.host(programs.getFolder() + "\\G")));
    EXPECT_TRUE(fs::exists(tm.host(programs.getFolder())));
}
