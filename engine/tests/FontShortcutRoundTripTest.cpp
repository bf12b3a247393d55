/*
 * Installs fonts and shortcuts through their actions, then removes them through Killer using
 * nothing but the uninstall log, and compares the machine with a snapshot taken beforehand. The
 * order matters: the sources are laid out and the machine restarted before that snapshot, so only
 * the installation can account for a difference. It does this once for each of two machine
 * profiles.
 */
#include <memory>

#include "engine/Killer.h"
#include "engine/MessageActions.h"
#include "engine/RegisterFontsAction.h"
#include "engine/ShortcutAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "platform/Fonts.h"
#include "platform/Restart.h"
#include "platform/TestFonts.h"

class FontShortcutRoundTripTest : public ActionTest {};

// Fonts and shortcuts installed by the actions, then the removal of what the log records: the
// machine is as fresh again (the loaded fonts and the shell's notes are only history).
TEST_F(FontShortcutRoundTripTest, TheRemovalOfLoggedItemsLeavesTheMachineAsFresh) {
    for (const char* profile : {"xp", "98"}) {
        start(profile);
        tm().writeFile("C:\\src\\alpha.ttf", plat::makeTrueTypeFont("Alpha", "Regular"));
        tm().writeFile("C:\\src\\beta.ttf", plat::makeTrueTypeFont("Beta", "Bold"));
        tm().writeFile("C:\\extra\\gamma.ttf", plat::makeTrueTypeFont("Gamma", "Italic"));
        // Adds a second user's SendTo folder ahead of the snapshot, so the folder itself counts as
        // part of the fresh machine.
        if (std::string(profile) == "xp")
            tm().writeFile("C:\\Documents and Settings\\Second\\SendTo\\desktop.ini", "");
        ASSERT_TRUE(plat::restartMachine());
        const std::set<std::string> fresh = snapshotLines();

        const std::string fonts = std::string(profile) == "xp" ? "C:\\WINDOWS\\Fonts\\" : "C:\\WINDOWS\\FONTS\\";
        std::vector<std::unique_ptr<Action>> actions;
        actions.emplace_back(new RegisterFontsAction({"C:\\src\\*.ttf", fonts}));
        actions.emplace_back(new RegisterFontsAction({"C:\\extra\\gamma.ttf", fonts}));
        actions.emplace_back(new ShortcutAction({"ADD", "STARTMENU\\Demo Suite\\Tools", "AllUsers",
                                                 "C:\\Program Files\\Demo\\app.exe", "Demo App"}));
        actions.emplace_back(new ShortcutAction({"ADD", "DESKTOP", "CurrentUser", "C:\\Program Files\\Demo\\app.exe",
                                                 "Demo App", "C:\\Program Files\\Demo\\app.ico"}));
        actions.emplace_back(new ShortcutAction({"ADD", "SENDTO", "ForceAllUsers", "C:\\Program Files\\Demo\\app.exe",
                                                 "Demo App"}));
        actions.emplace_back(new ShortcutAction({"ADD", "C:\\Links\\Demo", "C:\\Program Files\\Demo\\app.exe", "App"}));
        actions.emplace_back(new PostMessageAction({"LOG", "Setup", "Fonts and shortcuts installed"}));
        for (auto& action : actions) EXPECT_TRUE(action->Perform()) << profile << "\n" << debugLog();
        // The mask takes alpha and beta, the second action gamma; each font gives one loaded
        // resource, one registry value and one file record.
        EXPECT_EQ(plat::loadedFontResources(tm().machine()).size(), 3u);
        EXPECT_EQ(recorded(kUnstRegValue).size(), 3u);
        EXPECT_EQ(recorded(kUnstFile).size(), 3u);
        EXPECT_GE(recorded(kUnstStartLink).size(), 4u);
        // Makes sure that the installation shows in the snapshot at all; otherwise the final
        // comparison would pass without proving anything.
        EXPECT_FALSE(snapshotChanges(fresh, snapshotLines()).empty());

        Killer(&getUninstallLog(), "Demo", nullptr).run();

        EXPECT_EQ(snapshotChanges(fresh, snapshotLines()), std::vector<std::string>{}) << profile;
    }
}
