/*
 * Adds and deletes shell links through shortcut actions on a test machine, then checks the files,
 * the links' contents and the records kept for uninstalling. A place word with a scope, or a plain
 * folder, decides where a link goes, and the remaining fields shift with that choice. Deletion
 * works from the same kind of fields, tidies the folders it leaves empty and consults other
 * products' records first. The tests therefore mostly add before they delete, and compare against
 * folders asked from the machine in use.
 */
#include "engine/Killer.h"
#include "engine/ShortcutAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "foundation/SystemPath.h"
#include "platform/Files.h"
#include "platform/Shell.h"

namespace {

// The scope picks between the folder shared by all users and the current user's own. Asking for it
// here keeps the expected paths right on machines with other layouts.
std::string folderOf(int code, bool allUsers) { return SystemPath(code, allUsers).getFolder(); }

}  // namespace

class ShortcutActionTest : public ActionTest {
protected:
    // ADD writes these records and DELETE leaves them in place, so the list shows which links were
    // made, not which still exist.
    std::vector<std::string> links() { return recorded(kUnstStartLink); }
};

// Where ADD puts the link for each place word and scope, and for a folder given directly.
TEST_F(ShortcutActionTest, AddPutsTheLinkInThePlaceAndRecordsIt) {
    const std::string userPrograms = folderOf(SystemPath::kStartMenuPrograms, false);
    const std::string commonPrograms = folderOf(SystemPath::kStartMenuPrograms, true);
    struct Case {
        // With a place word the order is operation, place, scope, target, name, icon, arguments,
        // description. A plain folder has no scope, so its target is the third field instead of
        // the fourth.
        Fields fields;
        std::string link;
    } cases[] = {
        {{"ADD", "STARTMENU\\Tools", "AllUsers", "C:\\Demo\\app.exe", "Demo App", "C:\\Demo\\app.ico", "/x", "Runs it"},
         commonPrograms + "\\Tools\\Demo App.LNK"},
        {{"add", "startmenu\\Tools", "currentuser", "C:\\Demo\\app.exe", "Demo App"},
         userPrograms + "\\Tools\\Demo App.LNK"},
        {{"ADD", "STARTMENU", "AllUsers", "C:\\Demo\\app.exe", "Demo App"}, commonPrograms + "\\Demo App.LNK"},
        {{"ADD", "DESKTOP", "AllUsers", "C:\\Demo\\app.exe", "Demo App"},
         folderOf(SystemPath::kDesktop, true) + "\\Demo App.LNK"},
        {{"ADD", "DESKTOP\\Sub", "CurrentUser", "C:\\Demo\\app.exe", "Demo App"},
         folderOf(SystemPath::kDesktop, false) + "\\Sub\\Demo App.LNK"},
        // Send To has one folder: the scope only decides about the forced form.
        {{"ADD", "SENDTO", "AllUsers", "C:\\Demo\\app.exe", "Demo App"},
         folderOf(SystemPath::kSendTo, false) + "\\Demo App.LNK"},
        // A folder: the target, link name, icon, arguments and description move up by one.
        {{"ADD", "C:\\Links\\Demo", "C:\\Demo\\app.exe", "Demo App", "C:\\Demo\\app.ico", "/x", "Runs it"},
         "C:\\Links\\Demo\\Demo App.LNK"},
    };
    for (const auto& c : cases) {
        // A fresh machine for each row lets the check at the end of the loop expect exactly one
        // record. The expected paths were worked out before this, so they rely on the new machine
        // having the same folders.
        SetUp();
        ShortcutAction action(c.fields);
        EXPECT_EQ(action.getWeight(), 1);
        ASSERT_TRUE(action.Perform()) << c.link << "\n" << debugLog();
        plat::ShellLink link;
        ASSERT_TRUE(plat::loadShellLink(c.link, link)) << c.link;
        EXPECT_EQ(link.target, "C:\\Demo\\app.exe");
        // No field gives the working directory; it is taken from the target's folder.
        EXPECT_EQ(link.workingDirectory, "C:\\Demo");
        // Two rows carry the optional fields: the first, with all 8, and the plain folder, with 7
        // because it has no scope. The colon of the drive letter is what picks out the second. In
        // the other rows icon, arguments and description must be empty.
        const bool full = c.fields.size() == 8 || c.fields[1].find(':') != std::string::npos;
        EXPECT_EQ(link.iconPath, full ? "C:\\Demo\\app.ico" : "") << c.link;
        EXPECT_EQ(link.arguments, full ? "/x" : "") << c.link;
        EXPECT_EQ(link.description, full ? "Runs it" : "") << c.link;
        EXPECT_EQ(links(), std::vector<std::string>{c.link});
    }
}

TEST_F(ShortcutActionTest, DeleteRemovesTheLinkAndItsEmptyFolders) {
    const std::string programs = folderOf(SystemPath::kStartMenuPrograms, true);
    // Two folder levels are made under Programs, so that the deletion has more than one to clear.
    ASSERT_TRUE(ShortcutAction(Fields{"ADD", "STARTMENU\\Vendor\\Tools", "AllUsers", "C:\\a.exe", "My Link"}).Perform());
    ASSERT_TRUE(ShortcutAction(Fields{"ADD", "C:\\Links", "C:\\a.exe", "Kept"}).Perform());
    ASSERT_TRUE(ShortcutAction(Fields{"ADD", "C:\\Links", "C:\\a.exe", "Gone"}).Perform());

    // For DELETE the second field names the link itself, folder and name together but without the
    // extension, where ADD takes only the folder.
    ShortcutAction startMenu(Fields{"DELETE", "STARTMENU\\Vendor\\Tools\\My Link", "AllUsers", "C:\\a.exe", "My Link"});
    EXPECT_EQ(startMenu.getLinkLocation().getFullPath(), programs + "\\Vendor\\Tools\\My Link");
    EXPECT_TRUE(startMenu.Perform());
    // Tools and then Vendor are removed, since each is empty once its content is gone; the climb
    // ends at the Programs folder.
    EXPECT_FALSE(exists(programs + "\\Vendor"));
    EXPECT_TRUE(exists(programs));

    EXPECT_TRUE(ShortcutAction(Fields{"DELETE", "C:\\Links\\Gone", "C:\\a.exe", "Gone"}).Perform());
    EXPECT_FALSE(exists("C:\\Links\\Gone.LNK"));
    // The other link keeps C:\Links from being empty, so the folder stays.
    EXPECT_TRUE(exists("C:\\Links\\Kept.LNK"));
    // Removing what is not there fails, as the shell's deletion does.
    EXPECT_FALSE(ShortcutAction(Fields{"DELETE", "C:\\Links\\Gone", "C:\\a.exe", "Gone"}).Perform());
    EXPECT_EQ(links().size(), 3u);  // DELETE records nothing and leaves the records alone
}

// Another product's link stays, however its record spells it, and so does a folder its records
// name once the product's own link has left it empty.
TEST_F(ShortcutActionTest, DeleteKeepsWhatAnotherProductsRecordsName) {
    // Both links are made by the action under test. What sets them apart is only the other
    // product's records added next.
    ASSERT_TRUE(ShortcutAction(Fields{"ADD", "C:\\Links\\Theirs", "C:\\a.exe", "Other"}).Perform());
    ASSERT_TRUE(ShortcutAction(Fields{"ADD", "C:\\Links\\Shared", "C:\\a.exe", "Mine"}).Perform());
    UninstallLog& log = getUninstallLog();
    log.SetValue("Install", "Viewer,P2", "1");
    // The record differs from the real path in case, slashes and a "." step, so a plain text
    // comparison would miss it and the link would be deleted.
    log.SetValue("Viewer_Start,P2", "c:/links/theirs/./OTHER.lnk", "1");
    // This record names a folder, with a closing backslash, and not the link inside it.
    log.SetValue("Viewer_Start,P2", "C:\\Links\\Shared\\", "2");

    // A refusal counts as failure: the result is false, the file stays and the reason is logged.
    EXPECT_FALSE(ShortcutAction(Fields{"DELETE", "C:\\Links\\Theirs\\Other", "C:\\a.exe", "Other"}).Perform());
    EXPECT_TRUE(exists("C:\\Links\\Theirs\\Other.LNK"));
    EXPECT_TRUE(
        logged("ShortcutAction::deleteShortcut: refusing to remove C:\\Links\\Theirs\\Other.lnk (another "
               "product's records name it or what it holds)\r\n"))
        << debugLog();
    // Here the link is the product's own, so the deletion succeeds; leaving the emptied folder for
    // the other product does not turn the result into false.
    EXPECT_TRUE(ShortcutAction(Fields{"DELETE", "C:\\Links\\Shared\\Mine", "C:\\a.exe", "Mine"}).Perform());
    EXPECT_FALSE(exists("C:\\Links\\Shared\\Mine.LNK"));
    EXPECT_TRUE(exists("C:\\Links\\Shared"));
}

// A scope is checked against its place: "ForceAllUsers" is known for Send To but invalid for the
// desktop. The constructor logs the line, and Perform must then fail without touching the disk.
TEST_F(ShortcutActionTest, UnknownScopesAndOperationsAreRefused) {
    struct Case {
        Fields fields;
        // Null where no line is asked for: an unknown operation is checked by its result alone.
        const char* line;
    } cases[] = {
        {{"ADD", "STARTMENU\\Tools", "Everybody", "C:\\a.exe", "A"},
         "ShortcutAction::ctor: Invalid scope: Everybody for the place STARTMENU\\Tools."},
        {{"ADD", "DESKTOP", "ForceAllUsers", "C:\\a.exe", "A"},
         "ShortcutAction::ctor: Invalid scope: ForceAllUsers for the place DESKTOP."},
        {{"ADD", "SENDTO", "", "C:\\a.exe", "A"}, "ShortcutAction::ctor: Invalid scope:  for the place SENDTO."},
        {{"DELETE", "STARTMENU\\Tools\\A", "nobody", "C:\\a.exe", "A"},
         "ShortcutAction::ctor: Invalid scope: nobody for the place STARTMENU\\Tools\\A."},
        {{"MOVE", "C:\\Links", "C:\\a.exe", "A"}, nullptr},
    };
    for (const auto& c : cases) {
        ShortcutAction action(c.fields);
        EXPECT_FALSE(action.Perform()) << c.fields[2];
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << debugLog();
        }
    }
    // Nothing landed in the drive's root or anywhere else.
    EXPECT_FALSE(exists("C:\\Tools"));
    // These are the paths that would appear if a refused place were taken as an empty folder name
    // and the rest of the path joined to it.
    EXPECT_FALSE(exists("C:\\A.LNK"));
    EXPECT_FALSE(exists("C:\\Links"));
    EXPECT_TRUE(links().empty());
}

// "ForceAllUsers" puts the link into the Send To folder of every profile that has one (on the
// NT family; on 9x there is one Send To folder), records each, and DELETE takes each away.
TEST_F(ShortcutActionTest, ForcedSendToReachesEveryProfile) {
    struct Case {
        const char* profile;
        const char* profiles;             // the folder of the profiles (none on 9x)
        std::vector<std::string> sendTo;  // made before the action, beside the user's own
        // "@user" is replaced by the current user's own Send To folder, which is known only once
        // the machine has started.
        std::vector<std::string> expected;
    } cases[] = {
        {"xp", "C:\\Documents and Settings",
         {"C:\\Documents and Settings\\Default User\\SendTo", "C:\\Documents and Settings\\Second\\SendTo"},
         {"C:\\Documents and Settings\\Default User\\SendTo\\Tools\\Demo.LNK",
          "C:\\Documents and Settings\\Second\\SendTo\\Tools\\Demo.LNK", "@user"}},
        {"vista", "C:\\Users",
         {"C:\\Users\\Second\\AppData\\Roaming\\Microsoft\\Windows\\SendTo"},
         {"C:\\Users\\Second\\AppData\\Roaming\\Microsoft\\Windows\\SendTo\\Tools\\Demo.LNK", "@user"}},
        {"98", nullptr, {}, {"C:\\WINDOWS\\SendTo\\Tools\\Demo.LNK"}},
    };
    for (const auto& c : cases) {
        start(c.profile);
        // This must come after the start, because the folder differs between the systems.
        const std::string own = folderOf(SystemPath::kSendTo, false);
        // Writing a file is what brings the folder into being.
        for (const auto& folder : c.sendTo) tm().writeFile(folder + "\\desktop.ini", "");
        // A profile without a Send To folder must be passed over: no link is expected for it, and
        // one made there would show up in the records.
        if (c.profiles) tm().writeFile(std::string(c.profiles) + "\\NoSendTo\\ntuser.dat", "");
        std::vector<std::string> expected;
        for (const auto& link : c.expected)
            expected.push_back(link == "@user" ? own + "\\Tools\\Demo.LNK" : link);
        // Both lists are sorted, since the order of the profiles is not what is tested here. Case
        // is ignored for the order only; the comparison that follows is exact.
        std::sort(expected.begin(), expected.end(),
                  [](const std::string& a, const std::string& b) { return CStdString(a).CompareNoCase(b) < 0; });

        ShortcutAction add(Fields{"ADD", "SENDTO\\Tools", "ForceAllUsers", "C:\\Demo\\app.exe", "Demo"});
        ASSERT_TRUE(add.Perform()) << c.profile << "\n" << debugLog();
        std::vector<std::string> made = links();
        std::sort(made.begin(), made.end(),
                  [](const std::string& a, const std::string& b) { return CStdString(a).CompareNoCase(b) < 0; });
        EXPECT_EQ(made, expected) << c.profile;

        // The scope has to be the forced one again for the deletion to visit all the profiles that
        // ADD reached.
        ShortcutAction remove(Fields{"DELETE", "SENDTO\\Tools\\Demo", "ForceAllUsers", "C:\\Demo\\app.exe", "Demo"});
        EXPECT_TRUE(remove.Perform()) << c.profile;
        for (const auto& link : expected) {
            EXPECT_FALSE(exists(link)) << link;
            // The Tools folder made by ADD goes with its link.
            EXPECT_FALSE(exists(PathObject(link).getFolder())) << link;
            EXPECT_TRUE(exists(PathObject(link).getParent().getFolder())) << link;  // Send To itself stays
        }
    }
}

TEST_F(ShortcutActionTest, AFailedLinkStopsTheRemainingProfiles) {
    const std::string first = "C:\\Documents and Settings\\Aaron\\SendTo";
    // A read-only file already bears the link's name, so the link cannot be written in this
    // profile.
    tm().writeFile(first + "\\Demo.LNK", "in the way");
    ASSERT_TRUE(plat::setFileAttributes(first + "\\Demo.LNK", plat::kAttrReadOnly));
    ShortcutAction add(Fields{"ADD", "SENDTO", "ForceAllUsers", "C:\\Demo\\app.exe", "Demo"});
    // With a single profile there would be none left to skip, and the checks below would prove
    // nothing.
    ASSERT_GE(add.getProfileFolders().size(), 2u);
    EXPECT_FALSE(add.Perform());
    EXPECT_TRUE(logged("ShortcutAction::addShortcut: Could not create shortcut for the file app.exe.")) << debugLog();
    // The blocked profile comes before the user's own, so nothing has been recorded and the user's
    // folder has not been reached. Had the action gone on after the failure, a link would be
    // there.
    EXPECT_TRUE(links().empty());
    EXPECT_FALSE(exists(folderOf(SystemPath::kSendTo, false) + "\\Demo.LNK"));
}

// Operation, target, link name, icon and arguments are compared without regard to case; place and
// scope are left out. The first pair differs in place and in letter case and is still the same.
// The others change the operation, the name or the arguments, and each is enough to make a
// difference.
TEST_F(ShortcutActionTest, SameLinkWhereverItGoes) {
    ShortcutAction a(Fields{"ADD", "STARTMENU", "AllUsers", "C:\\Demo\\app.exe", "Demo", "i.ico", "/x"});
    EXPECT_TRUE(a.isSame(ShortcutAction(Fields{"add", "C:\\Elsewhere", "c:\\demo\\APP.exe", "DEMO", "I.ICO", "/X"})));
    EXPECT_FALSE(a.isSame(ShortcutAction(Fields{"DELETE", "STARTMENU\\Demo", "AllUsers", "C:\\Demo\\app.exe", "Demo",
                                                "i.ico", "/x"})));
    EXPECT_FALSE(a.isSame(ShortcutAction(Fields{"ADD", "STARTMENU", "AllUsers", "C:\\Demo\\app.exe", "Other", "i.ico",
                                                "/x"})));
    EXPECT_FALSE(a.isSame(ShortcutAction(Fields{"ADD", "STARTMENU", "AllUsers", "C:\\Demo\\app.exe", "Demo", "i.ico"})));
}
