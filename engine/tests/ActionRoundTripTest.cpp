/*
 * Checks that the uninstall log holds enough to undo an install. Source files are seeded and a
 * picture of the machine is taken; the actions run, the items they logged are compared with the
 * expected ones, and Killer works from that log. A second picture is then compared with the first.
 * The order matters: what is set up before the first picture cannot count as a change, while
 * anything done after it must either be removed again or be listed as expected.
 */
#include <memory>

#include "engine/FileAction.h"
#include "engine/IniFileAction.h"
#include "engine/Killer.h"
#include "engine/RegistryAction.h"
#include "engine/TextFileAction.h"
#include "engine/UnzipAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "foundation/Registry.h"
#include "platform/Restart.h"
#include "platform/TestArchives.h"

class ActionRoundTripTest : public ActionTest {};

// Every action kind on a fresh machine, then the removal of what the log records: what is
// left differs from the fresh machine only by what no action records (appended data).
TEST_F(ActionRoundTripTest, TheRemovalOfLoggedItemsLeavesTheMachineAsItWasButForAppendedData) {
    std::string data;
    for (int i = 0; i < 500; ++i) data += "payload " + std::to_string(i) + "\n";
    tm().writeFile("C:\\src\\app.exe", data);
    tm().writeFile("C:\\src\\setup.ex_", plat::makeSzdd(data, 'e'));
    tm().writeFile("C:\\src\\drv.dl_", plat::makeMszipCabinet("drv.dll", data));
    tm().writeFile("C:\\src\\late.ex_", plat::makeSzdd(data + "late", 'e'));
    tm().writeFile("C:\\src\\help.zip", plat::makeZip({{"a.htm", "<html/>"}, {"img/b.gif", "GIF"}}));
    tm().writeFile("C:\\WINDOWS\\demo.txt", "abc");
    tm().writeFile("C:\\WINDOWS\\demo.ini", "[Printers]\r\nList=a,b\r\n");
    Registry registry;
    RegistryValue path;
    path.kind = RegistryValue::kExpandText;
    path.text = "C:\\WINDOWS";
    const char* systemEnvironment = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
    ASSERT_TRUE(registry.WriteValue("HKLM", systemEnvironment, "Path", path));
    // Gives HKCU Environment a value before the first picture, so the key already exists when
    // DEMO_HOME is added to it.
    ASSERT_TRUE(registry.WriteValue("HKCU", "Environment", "TEMP", path));
    getUninstallLog().setSpecial("Demo", "BaseDir", "C:\\Program Files\\Demo");
    // Restarted once, as it will be again: the machine's restart flag is in both pictures.
    ASSERT_TRUE(plat::restartMachine());
    const std::set<std::string> fresh = snapshotLines();

    const std::string demo = "C:\\Program Files\\Demo\\";
    std::vector<std::unique_ptr<Action>> actions;
    actions.emplace_back(new FileAction(Fields{"COPY", "C:\\src\\app.exe", demo}));
    actions.emplace_back(new FileAction(Fields{"COPY", "C:\\src\\setup.ex_", demo}));
    actions.emplace_back(new FileAction(Fields{"COPY", "C:\\src\\drv.dl_", demo + "Drivers\\"}));
    // The target of this copy is checked only after the second restart, unlike the result of
    // Perform, which is checked at once.
    actions.emplace_back(new FileAction(Fields{"DELAYEDCOPY", "C:\\src\\late.ex_", demo}));
    actions.emplace_back(new UnzipAction(Fields{"EXTRACT", "C:\\src\\help.zip", demo + "Help\\"}));
    actions.emplace_back(new RegistryAction(Fields{"ADD", "HKLM", "Software\\Demo\\Settings", "Port", "STR", "LPT1"}));
    actions.emplace_back(new RegistryAction(Fields{"ADD", "HKLM", "Software\\Demo", "Count", "DWORD", "3"}));
    actions.emplace_back(new EnvVariableAction(Fields{"UPDATE", "DEMO_HOME", demo, "CurrentUser"}));
    // These record nothing: what they change stays.
    actions.emplace_back(new EnvVariableAction(Fields{"APPEND", "Path", ";C:\\Demo", "AllUsers", ";"}));
    actions.emplace_back(new TextFileAction(Fields{"APPEND", "C:\\WINDOWS\\demo.txt", "Line one\\nLine two"}));
    actions.emplace_back(new IniFileAction(Fields{"APPEND", "C:\\WINDOWS\\demo.ini", "Printers", "List", "c"}));
    for (auto& action : actions) EXPECT_TRUE(action->Perform()) << debugLog();
    ASSERT_TRUE(plat::restartMachine());
    EXPECT_EQ(tm().readFile(demo + "late.exe"), data + "late");
    // Three plain copies, the delayed one and the two zip entries: 3 + 1 + 2 = 6.
    EXPECT_EQ(recorded(kUnstFile).size(), 6u);
    // The order is not that of the actions: DEMO_HOME is written last but expected first.
    EXPECT_EQ(recorded(kUnstRegValue), (std::vector<std::string>{"HKCU,Environment,DEMO_HOME",
                                                                 "HKLM,Software\\Demo,Count",
                                                                 "HKLM,Software\\Demo\\Settings,Port"}));

    Killer(&getUninstallLog(), "Demo", nullptr).run();

    const std::vector<std::string> changed = snapshotChanges(fresh, snapshotLines());
    const std::vector<std::string> appended = {
        "file C:\\WINDOWS\\demo.ini ",
        "file C:\\WINDOWS\\demo.txt ",
        "value HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment [Path] ",
    };
    // Each changed item is expected twice, so three items give six lines. This must hold before
    // the loop pairs lines with items by position.
    ASSERT_EQ(changed.size(), 2 * appended.size()) << ::testing::PrintToString(changed);
    for (std::size_t i = 0; i < changed.size(); ++i)
        EXPECT_EQ(changed[i].find(appended[i % appended.size()]), 1u) << changed[i];
    // The old text had no line end, so one is put before the appended text; the two characters \n
    // inside the field become a line break too.
    EXPECT_EQ(tm().readFile("C:\\WINDOWS\\demo.txt"), "abc\r\nLine one\r\nLine two");
}
