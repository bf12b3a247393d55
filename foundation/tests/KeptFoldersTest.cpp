// The folders every wipe keeps, on each family of Windows, and a product's own folders
// below them that stay deletable.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/KeptFolders.h"
#include "platform/Environment.h"
#include "platform/Registry.h"
#include "platform/TestMachine.h"
#include "platform/fixtures/Paths.h"

namespace {

// One row of the table below: the Windows family the test machine plays, the folders that must be
// kept on it, and those that a wipe may delete.
struct Family {
    const char* os;
    std::vector<const char*> kept;
    std::vector<const char*> deletable;
};

}  // namespace

// Runs both lists of a family against a machine of that family, so the same path can be judged
// differently: C:\WINDOWS is deletable in the "2000" row, where Windows lives in C:\WINNT.
TEST(KeptFolders, WindowsTheProductsAndTheUsersFoldersAreKeptAProductsOwnAreNot) {
    // Many entries are spellings that must be resolved before they are judged. C:\WINDOWS\Temp\..
    // is the Windows folder and kept, while C:\Program Files\Common Files\..\Acme is C:\Program
    // Files\Acme and deletable. C:\WINDOWSX\Acme guards against comparing by leading characters
    // instead of whole folder names. C:\WINDOWS\Temp is kept itself, yet a folder below it is not.
    const Family families[] = {
        {"xp",
         {"C:\\", "C:", "d:\\", "\\\\srv\\share", "\\\\srv\\share\\", "\\\\srv\\share\\dir\\..", "c:\\windows\\",
          "C:\\WINDOWS\\System32", "C:\\WINDOWS\\Temp\\..", "C:\\WINDOWS\\Temp", "C:\\WINDOWS\\inf",
          "C:\\WINDOWS\\INF.", "C:\\WINDOWS\\Fonts", "C:\\WINDOWS\\Help", "C:\\WINDOWS\\Driver Cache",
          "C:\\WINDOWS\\Driver Cache\\i386", "C:\\WINDOWS\\system32\\drivers", "C:\\WINDOWS\\system32\\Acme\\..\\spool",
          "C:\\WINDOWS\\system32\\spool\\drivers", "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86",
          "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\", "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\2",
          "C:\\WINDOWS\\system32\\spool\\drivers\\color", "C:\\WINDOWS\\system32\\spool\\prtprocs\\W32X86",
          "C:\\WINDOWS\\system32\\spool\\PRINTERS", "C:\\Program Files", "C:\\Program Files\\Acme\\..\\.",
          "C:\\Program Files\\Common Files\\", "C:\\Documents and Settings",
          "C:\\Documents and Settings\\Administrator", "C:\\Documents and Settings\\Default User",
          "c:\\documents and settings\\all users\\desktop", "C:\\Documents and Settings\\All Users\\Start Menu",
          "C:\\Documents and Settings\\Administrator\\Start Menu\\Programs",
          "C:\\Documents and Settings\\Administrator\\My Documents",
          // Below the Windows folder every folder, named anywhere or not.
          "C:\\WINDOWS\\Acme", "C:\\WINDOWS\\infs", "C:\\WINDOWS\\system32\\Acme",
          "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\Acme", "C:\\WINDOWS\\Driver Cache\\i386\\Acme",
          "C:\\WINDOWS\\system32\\drivers\\etc", "C:\\WINDOWS\\system32\\wbem", "C:\\WINDOWS\\Media",
          "\\\\?\\C:\\WINDOWS\\Media"},
         {"C:\\Acme", "C:\\Program Files\\Acme", "C:\\Program Files\\Common Files\\Acme",
          "C:\\Program Files\\Common Files\\..\\Acme", "C:\\WINDOWS\\..\\Acme", "C:\\WINDOWSX\\Acme",
          "C:\\WINDOWS\\Temp\\Acme", "\\\\srv\\share\\dir",
          "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Acme",
          "C:\\Documents and Settings\\Administrator\\Application Data\\Acme"}},
        {"vista",
         {"C:\\Users", "C:\\Users\\Public", "C:\\ProgramData", "C:\\ProgramData\\Microsoft\\Windows",
          "C:\\Users\\Administrator\\AppData\\Roaming", "C:\\Users\\Administrator\\AppData",
          "C:\\WINDOWS\\system32\\DriverStore", "C:\\WINDOWS\\system32\\DriverStore\\FileRepository"},
         {"C:\\Acme", "C:\\ProgramData\\Acme", "C:\\Users\\Administrator\\AppData\\Roaming\\Acme"}},
        {"98",
         {"C:\\WINDOWS\\Desktop", "C:\\WINDOWS\\Start Menu", "C:\\WINDOWS\\SYSTEM", "C:\\Program Files",
          "C:\\My Documents", "C:\\WINDOWS\\SYSTEM\\Acme", "C:\\WINDOWS\\Fonts\\Acme"},
         // The users' folders below the Windows folder hold a product's own.
         {"C:\\Acme", "C:\\WINDOWS\\Start Menu\\Programs\\Acme"}},
        {"2000",
         {"C:\\WINNT", "C:\\WINNT\\system32\\spool\\drivers\\W32X86\\3", "C:\\WINNT\\inf", "C:\\WINNT\\Acme"},
         {"C:\\WINDOWS"}},
        {"xp64",
         {"C:\\Program Files (x86)", "C:\\Program Files", "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3"},
         {"C:\\Program Files (x86)\\Acme"}},
    };
    for (const auto& family : families) {
        // The machine has to exist before KeptFolders is built, since the folders are taken from
        // the machine in force at that moment. Both end with the loop pass, so no family sees the
        // folders of the one before.
        plat::TestMachine machine(family.os);
        const KeptFolders kept;
        for (const char* folder : family.kept) EXPECT_TRUE(kept.keeps(folder)) << family.os << " " << folder;
        for (const char* folder : family.deletable) EXPECT_FALSE(kept.keeps(folder)) << family.os << " " << folder;
    }
}

TEST(KeptFolders, RootsAreToldFromTheFoldersWindowsNeeds) {
    plat::TestMachine machine("xp");
    const KeptFolders kept;
    // A bare server name and an empty path count as roots too: like a drive or a share, they name
    // no folder below one, and a wipe of them must be refused.
    for (const char* root : {"C:\\", "C:", "\\\\srv\\share\\", "\\\\srv", ""})
        EXPECT_EQ(kept.reasonFor(root), KeptFolders::kRoot) << root;
    // Kept as well, but for the other reason, so a caller can tell a root from a folder that
    // Windows or its programs need.
    for (const char* needed : {"C:\\WINDOWS", "C:\\Program Files"})
        EXPECT_EQ(kept.reasonFor(needed), KeptFolders::kNeeded) << needed;
}

// In a kept folder no mask is narrow enough by its spelling: its matches are judged one by
// one. Elsewhere any mask goes.
TEST(KeptFolders, InAKeptFolderEveryMaskIsJudgedFileByFile) {
    plat::TestMachine machine("xp");
    const KeptFolders kept;
    // What decides is the folder the mask works in, not how narrow the mask is: demo*.dll in
    // system32 is held back just like *.*. The folder is resolved first, even with a wildcard
    // inside the path, so inf\oem*.inf\..\*.inf is a mask in inf. Comparing with kNotKept leaves
    // the reason open, which lets masks at the drive root, such as C:\*.sys and C:*.sys, share the
    // list with those in needed folders.
    for (const char* mask : {"C:\\WINDOWS\\system32\\*.exe",
                             "C:\\WINDOWS\\system32\\?*.dll",
                             "C:\\WINDOWS\\Fonts\\*.ttf",
                             "c:\\windows\\fonts\\*.TTF",
                             "C:\\WINDOWS\\system32\\*.*",
                             "C:\\WINDOWS\\system32\\*",
                             "C:\\WINDOWS\\system32\\*.exe.*",
                             "C:\\WINDOWS\\system32\\.*",
                             "C:\\WINDOWS\\inf\\oem*.inf\\..\\*.inf",
                             "C:\\Program Files\\*",
                             "C:\\*.sys",
                             "C:*.sys",
                             "C:\\WINDOWS\\system32\\*e*",
                             "C:\\WINDOWS\\system32\\q*.dll",
                             "C:\\WINDOWS\\Fonts\\*b*",
                             "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\T*",
                             "C:\\WINDOWS\\system32\\demo*.dll",
                             "C:\\WINDOWS\\Fonts\\demo*.ttf",
                             "C:\\WINDOWS\\system32\\demo.*",
                             "C:\\WINDOWS\\system32\\Demo\\*",
                             "C:\\WINDOWS\\system32\\drivers\\etc\\*",
                             "C:\\WINDOWS\\Media\\*.wav"})
        EXPECT_NE(kept.reasonForMask(mask), KeptFolders::kNotKept) << mask;
    // Program Files is kept, but Demo below it is a product's own. Demo\Sub\..\*e* resolves to a
    // mask in Demo, so it passes as well.
    for (const char* mask : {"C:\\Program Files\\Demo\\*.*", "C:\\Program Files\\Demo\\Sub\\..\\*e*"})
        EXPECT_EQ(kept.reasonForMask(mask), KeptFolders::kNotKept) << mask;
}

// Paths name the same place whatever their case, ".", "..", "/", trailing dots and blanks,
// "\\\\?\\", or a drive letter mapped onto a folder.
TEST(KeptFolders, PathsNameTheSamePlaceAsWindowsComparesThem) {
    plat::TestMachine machine("xp");
    // Makes W: a second way into the Windows folder, so W:\system32 and C:\WINDOWS\system32 are
    // one place reached by two names.
    ASSERT_TRUE(plat::addDrive('W', machine.host("C:\\WINDOWS").string(), "fixed"));
    const char* const log = "C:\\WINDOWS\\system32\\QenFiles.ulf";
    // Several differences can meet in one path. In //?/w:/System32/QenFiles.ulf the slashes, the
    // prefix, the case and the mapped drive all have to be resolved before it equals the log's
    // path.
    for (const char* same : {"c:\\windows\\SYSTEM32\\qenfiles.ulf", "C:\\WINDOWS\\system32\\.\\QenFiles.ulf. .",
                             "C:/WINDOWS/Temp/../system32/QenFiles.ulf", "W:\\system32\\QenFiles.ulf",
                             "w:\\Fonts\\..\\SYSTEM32\\QENFILES.ULF", "\\\\?\\C:\\WINDOWS\\system32\\QenFiles.ulf",
                             "//?/w:/System32/QenFiles.ulf", "\\\\.\\C:\\WINDOWS\\system32\\QenFiles.ulf"})
        EXPECT_TRUE(isSamePlace(same, log)) << same;
    for (const char* other : {"C:\\WINDOWS\\system32\\QenFiles.ul", "C:\\WINDOWS\\QenFiles.ulf", "W:\\QenFiles.ulf",
                              "C:\\WINDOWS\\system32\\QenFiles.ulf\\x", "", "\\\\?\\QenFiles.ulf",
                              "\\\\?\\UNC\\C:\\WINDOWS\\system32\\QenFiles.ulf"})
        EXPECT_FALSE(isSamePlace(other, log)) << other;
    EXPECT_TRUE(isSamePlace("\\\\?\\UNC\\srv\\share\\Dir\\a.dll", "\\\\SRV\\share\\dir\\.\\A.DLL."));
    // The visible path has 32 characters, so a length of 33 takes in the NUL after it. Without the
    // explicit length the string would end before the NUL and compare equal to the log.
    EXPECT_FALSE(isSamePlace(std::string("C:\\WINDOWS\\system32\\QenFiles.ulf\0", 33), log));
}

// The file calls read a path only up to its first control character.
TEST(KeptFolders, APathOrMaskWithAControlCharacterIsRefused) {
    plat::TestMachine machine("xp");
    const KeptFolders kept;
    // The first text needs its length of 25 to keep the NUL and the x behind the 23 visible
    // characters. Cut at the NUL it would read as the mask *.* in system32, so the whole text has
    // to be checked and not just the part a file call would see. The other two put a tab and 0x1F
    // into a folder that is otherwise deletable.
    for (const std::string& text :
         {std::string("C:\\WINDOWS\\system32\\*.*\0x", 25), std::string("C:\\Program Files\\Demo\\demo\t*.dll"),
          std::string("C:\\Program Files\\Demo\\\x1f")}) {
        // The control character is reported ahead of other reasons: the first text lies in
        // system32 and would otherwise count as needed.
        EXPECT_EQ(kept.reasonFor(text), KeptFolders::kControlCharacter) << printablePath(text);
        EXPECT_EQ(kept.reasonForMask(text), KeptFolders::kControlCharacter) << printablePath(text);
    }
    // One question mark stands for each control character, so the five characters stay five and
    // the message shows where they were.
    EXPECT_EQ(printablePath(std::string("a\0b\r\n", 5)), "a?b??");
    // The same product folder without a control character is deletable, which shows that the
    // refusals above come from the character alone.
    EXPECT_EQ(kept.reasonFor("C:\\Program Files\\Demo"), KeptFolders::kNotKept);
}

// A registry or environment value written during the run does not move what is kept.
TEST(KeptFolders, TheFoldersAreTheOnesTakenAtTheStart) {
    plat::TestMachine machine("xp");
    // Has to run before the values below are changed, because this first call fixes the folders
    // for the machine.
    KeptFolders::takeAtStart();
    const char* const key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    for (const char* name : {"ProgramFilesDir", "CommonFilesDir"})
        ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine, key, name, "C:\\Nowhere"));
    ASSERT_TRUE(plat::setEnvironmentVariable("USERPROFILE", "C:\\Nowhere\\Me"));
    // A second call must not read the changed values. The KeptFolders built after it still has to
    // answer with the folders of the first call.
    KeptFolders::takeAtStart();
    const KeptFolders kept;
    for (const char* folder :
         {"C:\\Program Files", "C:\\Program Files\\Common Files", "C:\\Documents and Settings\\Administrator"})
        EXPECT_TRUE(kept.keeps(folder)) << folder;
    // Had the new ProgramFilesDir been taken up, this folder would be kept and the real Program
    // Files left open to a wipe.
    EXPECT_FALSE(kept.keeps("C:\\Nowhere"));
}

// Taken once per machine: another machine, or this one with its Windows folder elsewhere, is
// judged by its own.
TEST(KeptFolders, EachMachineIsJudgedByItsOwnFolders) {
    plat::TestMachine machine("xp");
    // A new object is built for each check, so the answers after the change below cannot come from
    // one made before it.
    EXPECT_TRUE(KeptFolders().keeps("C:\\WINDOWS\\Acme"));
    EXPECT_FALSE(KeptFolders().keeps("C:\\WINNT\\Acme"));
    // Moving the Windows folder does count as a change, unlike the registry and environment values
    // of the test above: the two Acme folders swap their answers, and C:\WINDOWS\Acme becomes
    // deletable.
    ASSERT_TRUE(machine.machine().setSetting("windows_dir", "C:\\WINNT"));
    EXPECT_TRUE(KeptFolders().keeps("C:\\WINNT\\Acme"));
    EXPECT_FALSE(KeptFolders().keeps("C:\\WINDOWS\\Acme"));
}

// A drive letter mapped onto a folder ("subst W: C:\\WINDOWS") reaches what the folder's own
// path reaches, and no more is kept through it.
TEST(KeptFolders, FoldersAreComparedByThePlacesTheyLeadTo) {
    plat::TestMachine machine("xp");
    ASSERT_TRUE(plat::addDrive('W', machine.host("C:\\WINDOWS").string(), "fixed"));
    ASSERT_TRUE(plat::addDrive('P', machine.host("C:\\Documents and Settings").string(), "fixed"));
    ASSERT_TRUE(plat::addDrive('Q', machine.host("C:\\Program Files").string(), "fixed"));
    const KeptFolders kept;
    // Judged by where the drive leads: W:\Acme is C:\WINDOWS\Acme and therefore kept. P:\Someone
    // is C:\Documents and Settings\Someone, which is kept like Administrator's profile although no
    // such user is set up here. The reason must be kNeeded, so even a folder directly below a
    // mapped drive is not taken for a root.
    for (const char* folder : {"W:\\inf\\", "w:\\INF", "W:\\system32", "W:\\Fonts\\.", "W:\\Acme\\..\\Fonts",
                               "W:\\system32\\spool\\drivers\\W32X86\\3", "P:\\Administrator", "P:\\Someone",
                               "W:\\Acme", "W:\\system32\\Acme"})
        EXPECT_EQ(kept.reasonFor(folder), KeptFolders::kNeeded) << folder;
    // The mapping adds no protection of its own: Q:\Acme is C:\Program Files\Acme, a product's
    // folder, and stays deletable.
    for (const char* folder : {"Q:\\Acme", "P:\\Administrator\\Application Data\\Acme"})
        EXPECT_EQ(kept.reasonFor(folder), KeptFolders::kNotKept) << folder;
    EXPECT_EQ(kept.reasonForMask("W:\\system32\\*.exe"), KeptFolders::kNeeded);
    // Acme below system32 is a folder of its own, but it still lies below the Windows folder, so
    // its masks are held back too.
    EXPECT_EQ(kept.reasonForMask("W:\\system32\\Acme\\*.*"), KeptFolders::kNeeded);
    EXPECT_EQ(kept.reasonForMask("Q:\\Acme\\*.*"), KeptFolders::kNotKept);
}

// The exceptions below the Windows folder (the temporary folder, the users' own folders) never
// open Windows' own: not a temporary folder that is the Windows folder (or none set, as on the
// 9x family, where the temporary path is then the Windows folder), not the system account's
// profile the default user's shell folders name on the NT family, not a folder of Windows a
// shell-folder value names.
TEST(KeptFolders, AnExceptionNeverOpensWhatIsWindows) {
    const char* const userFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    const char* const defaultFolders =
        ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    const char* const profile = "C:\\WINDOWS\\system32\\config\\systemprofile";
    // One case: the values written to a fresh machine before the folders are taken, then the
    // folders that must be kept or deletable under them.
    struct Setting {
        const char* os;
        std::vector<std::pair<const char*, const char*>> environment;  // an empty value removes it
        // Paths are held as std::string because some are joined from the profile path while the
        // table is built; a bare pointer into such a temporary would dangle.
        std::vector<std::pair<const char*, std::string>> userFolders, defaultFolders;
        std::vector<const char*> kept, deletable;
    };
    const std::vector<const char*> windowsOwn = {"C:\\WINDOWS\\system32\\wbem", "C:\\WINDOWS\\system32\\drivers\\etc",
                                                 "C:\\WINDOWS\\Media", "C:\\WINDOWS\\Resources\\Themes"};
    // Used beside the kept list in most rows: turning down a bad exception must not close the good
    // ones. C:\WINDOWS\Temp\LZ stays deletable even when TMP names another folder.
    const std::vector<const char*> productsOwn = {"C:\\WINDOWS\\Temp\\LZ",
                                                  "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Acme",
                                                  "C:\\Documents and Settings\\Administrator\\Application Data\\Acme"};
    // Were TMP=C:\WINDOWS accepted as a temporary folder, all below it, C:\WINDOWS\Media included,
    // would become deletable. The second row says the same through TEMP in another spelling,
    // c:\windows\.\, with TMP removed. A drive root as TMP would open even more, and a Temp folder
    // inside system32 or Fonts opens nothing, not even its own subfolders.
    const Setting settings[] = {
        {"xp", {{"TMP", "C:\\WINDOWS"}, {"TEMP", "C:\\WINDOWS"}}, {}, {}, windowsOwn, productsOwn},
        {"xp", {{"TMP", ""}, {"TEMP", "c:\\windows\\.\\"}}, {}, {}, windowsOwn, productsOwn},
        {"xp", {{"TMP", "C:\\"}}, {}, {}, windowsOwn, productsOwn},
        {"xp", {{"TMP", "C:\\WINDOWS\\system32\\Temp"}}, {}, {}, {"C:\\WINDOWS\\system32\\Temp\\Acme"}, productsOwn},
        {"xp", {{"TMP", "C:\\WINDOWS\\Fonts\\Temp"}}, {}, {}, {"C:\\WINDOWS\\Fonts\\Temp\\Acme"}, productsOwn},
        // Not set at all: the user's profile, where the user's own below it stay deletable.
        {"xp",
         {{"TMP", ""}, {"TEMP", ""}},
         {},
         {},
         windowsOwn,
         {"C:\\Documents and Settings\\Administrator\\Acme", "C:\\WINDOWS\\Temp\\LZ"}},
        {"98",
         {{"TMP", ""}, {"TEMP", ""}, {"USERPROFILE", ""}},
         {},
         {},
         {"C:\\WINDOWS\\SYSTEM\\wbem", "C:\\WINDOWS\\Media", "C:\\WINDOWS\\Acme"},
         {"C:\\WINDOWS\\Start Menu\\Programs\\Acme", "C:\\WINDOWS\\Temp\\LZ", "C:\\WINDOWS\\Application Data\\Acme"}},
        {"xp",
         {},
         {{"Resources", "C:\\WINDOWS\\Resources"}, {"Fonts", "C:\\WINDOWS\\Fonts"}},
         {{"AppData", std::string(profile) + "\\Application Data"},
          {"Programs", std::string(profile) + "\\Start Menu\\Programs"},
          {"Local Settings", std::string(profile) + "\\Local Settings"}},
         {"C:\\WINDOWS\\Resources\\Themes", "C:\\WINDOWS\\system32\\config\\systemprofile\\Application Data\\Microsoft",
          "C:\\WINDOWS\\system32\\config\\systemprofile\\Local Settings\\Application Data\\Microsoft"},
         productsOwn},
        // A user's folder that names a folder of Windows, not one of a profile.
        {"xp", {}, {{"Personal", "C:\\WINDOWS\\Resources"}}, {}, {"C:\\WINDOWS\\Resources\\Themes"}, productsOwn},
    };
    for (const auto& setting : settings) {
        // A new machine for each row keeps the environment and registry values of one case out of
        // the next.
        plat::TestMachine machine(setting.os);
        for (const auto& [name, value] : setting.environment) plat::setEnvironmentVariable(name, value);
        for (const auto& [name, path] : setting.userFolders)
            ASSERT_TRUE(plat::regPutString(plat::RegRoot::CurrentUser, userFolders, name, path));
        for (const auto& [name, path] : setting.defaultFolders)
            ASSERT_TRUE(plat::regPutString(plat::RegRoot::Users, defaultFolders, name, path));
        // Built after the values are written, because they are read when the folders are taken and
        // later changes would not count.
        const KeptFolders kept;
        std::string tmp;
        // Fetched for the failure messages alone, where it helps tell apart the many rows that
        // share the family "xp".
        plat::getEnvironmentVariable("TMP", tmp);
        for (const char* folder : setting.kept)
            EXPECT_TRUE(kept.keeps(folder)) << setting.os << " TMP=" << tmp << " " << folder;
        for (const char* folder : setting.deletable)
            EXPECT_FALSE(kept.keeps(folder)) << setting.os << " TMP=" << tmp << " " << folder;
        // Checks the mask route as well as the folder route in each row: no setting in the table
        // may make a mask below the Windows folder pass.
        EXPECT_NE(kept.reasonForMask("C:\\WINDOWS\\system32\\drivers\\etc\\*"), KeptFolders::kNotKept) << setting.os;
    }
}
