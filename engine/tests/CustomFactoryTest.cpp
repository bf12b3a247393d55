/*
 * Checks how CustomFactory turns CIF text into actions and components, and what it logs when it
 * refuses. Each text is written to test.cif, read back with its defines loaded and handed to the
 * factory, either for one action list or for a whole component request. The CIF file stays in the
 * fixture's cifFile_, where the next call replaces it. Most refusals are checked twice, by the
 * result and by the exact log line, because a null or false alone would not tell which step gave
 * up.
 */
#include <typeindex>

#include "engine/BidiUnstAction.h"
#include "engine/CabFileAction.h"
#include "engine/CopyInfAction.h"
#include "engine/FileAction.h"
#include "engine/IniFileAction.h"
#include "engine/MessageActions.h"
#include "engine/MonitorAction.h"
#include "engine/MsiPackageInstallAction.h"
#include "engine/MutexAction.h"
#include "engine/PortAction.h"
#include "engine/RebootAlertAction.h"
#include "engine/RegisterFontsAction.h"
#include "engine/RegistryAction.h"
#include "engine/RunLibAction.h"
#include "engine/RunProgramAction.h"
#include "engine/ScanAction.h"
#include "engine/ServiceAction.h"
#include "engine/ShortcutAction.h"
#include "engine/TextFileAction.h"
#include "engine/UninstallerComponent.h"
#include "engine/UnzipAction.h"
#include "engine/tests/ComponentTestSupport.h"
#include "foundation/Registry.h"

namespace {

// Records the parameters each action was made with, through the type it was made as.
struct ActionRow {
    // Several rows are written in a case of their own, such as envvariable and INIFILE, to show
    // that the look-up ignores case.
    const char* keyword;
    // A type_index, unlike the type_info it is made from, can be copied into a table or a vector
    // and compared there.
    std::type_index type;
};

class CustomFactoryTest : public ComponentTest {
protected:
    // The actions of one list as "Type" names, and the list's result.
    bool list(const std::string& text, const std::string& suffix, ActionSet& set, bool composed = true) {
        // The section read is the component's name plus the suffix: "Comp" and "_Actions" give
        // [Comp_Actions]. The file is held in the member, so it is still there when the test goes
        // on to use the set.
        cifFile_ = cif(text);
        return CustomFactory().getActionList(set, "Comp", suffix, *cifFile_, composed);
    }
};

TEST_F(CustomFactoryTest, EveryKeywordMakesItsActionIgnoringCaseAndAnUnknownOneMakesNone) {
    // RunProgram and RunProgramAsUser make the same type, so this table cannot tell the two apart.
    const ActionRow rows[] = {
        {"File", typeid(FileAction)},          {"envvariable", typeid(EnvVariableAction)},
        {"INIFILE", typeid(IniFileAction)},    {"Monitor", typeid(MonitorAction)},
        {"MsiPackage", typeid(MsiPackageInstallAction)},
        {"Mutex", typeid(MutexAction)},        {"Reboot", typeid(RebootAlertAction)},
        {"RegisterFont", typeid(RegisterFontsAction)},
        {"RegistryEntry", typeid(RegistryAction)},
        {"RunProgram", typeid(RunProgramAction)},
        {"RunProgramAsUser", typeid(RunProgramAction)},
        {"RunLibFunction", typeid(RunLibAction)},
        {"Scan", typeid(ScanAction)},          {"Shortcut", typeid(ShortcutAction)},
        {"Service", typeid(ServiceAction)},    {"TextFile", typeid(TextFileAction)},
        {"Unzip", typeid(UnzipAction)},        {"CopyInf", typeid(CopyInfAction)},
        {"Port", typeid(PortAction)},          {"PostMessage", typeid(PostMessageAction)},
        {"BidiUnst", typeid(BidiUnstAction)},  {"Wait", typeid(WaitAction)},
        {"WindowsMessage", typeid(WindowsMessageAction)},
        {"CabFile", typeid(CabFileAction)},
    };
    CustomFactory factory;
    for (const auto& row : rows) {
        // The caller owns the action that is returned. The same two fields serve all rows because
        // the actions are just constructed here, not performed.
        std::unique_ptr<Action> action(factory.makeAction(row.keyword, Fields{"ADD", "x"}));
        ASSERT_NE(action, nullptr) << row.keyword;
        // typeid gives the type of the object behind a reference to a polymorphic class; applied
        // to the pointer it would name the pointer's own type.
        const Action& made = *action;
        EXPECT_EQ(std::type_index(typeid(made)), row.type) << row.keyword;
    }
    // The name must match whole: a plural or a trailing blank is enough to miss. GoToSection is no
    // action either; it is dealt with while a list is being read.
    for (const char* unknown : {"Files", "", "GoToSection", "File "})
        EXPECT_EQ(factory.makeAction(unknown, Fields{}), nullptr) << unknown;
    // A script's single action comes down to the same table.
    EXPECT_FALSE(performAction("Files", Fields{"COPY", "C:\\a", "C:\\b"}));
    tm().writeFile("C:\\src\\a.txt", "a");
    // The target ends in a backslash and so names a folder, which the copy creates, putting a.txt
    // in it.
    EXPECT_TRUE(performAction("file", Fields{"COPY", "C:\\src\\a.txt", "C:\\dst\\"}));
    EXPECT_TRUE(exists("C:\\dst\\a.txt"));
}

TEST_F(CustomFactoryTest, AnInvalidActionNameFailsTheListAndKeepsWhatWasMadeBeforeIt) {
    // Three lines, the bad one in the middle: the size of 1 shows that reading stops there and
    // that the valid third line is not made.
    ActionSet set;
    EXPECT_FALSE(list("[Comp_Actions]\r\nFile, COPY, C:\\a, C:\\b\r\nFiles, COPY, C:\\a, C:\\b\r\n"
                      "File, COPY, C:\\c, C:\\d\r\n",
                      "_Actions", set));
    EXPECT_EQ(set.size(), 1u);
    // The line names the suffix, not the full section name Comp_Actions.
    EXPECT_TRUE(logged("CustomFactory::getActionList: Invalid action name Files, Component=Comp, Section=_Actions, "
                       "CIF=C:\\Pkg\\Config\\test.cif"));
    ActionSet empty;
    EXPECT_TRUE(list("[Other]\r\nx=1\r\n", "_Actions", empty)) << "a missing list is no failure";
    EXPECT_EQ(empty.size(), 0u);
}

TEST_F(CustomFactoryTest, GoToSectionSplicesSectionsInOrderAndRefusesACycle) {
    // Worked through: Reboot comes first, then Extra gives File and leads to Deeper, which gives
    // Wait. Deeper's jump back to Extra is refused because Extra is still being read. Back in the
    // main list, Missing adds nothing and Mutex comes last. The result is still true, so neither a
    // missing section nor a cycle fails the list, as a wrong action name does.
    ActionSet set;
    EXPECT_TRUE(list("[Comp_Actions]\r\nReboot, ignored, too\r\nGoToSection, Extra\r\nGoToSection, Missing\r\n"
                     "Mutex, CREATE, m\r\n"
                     "[Extra]\r\nFile, COPY, C:\\a, C:\\b\r\nGoToSection, Deeper\r\n"
                     "[Deeper]\r\nWait, S\r\nGoToSection, Extra\r\n",
                     "_Actions", set));
    struct Types : ActionOperator {
        std::vector<std::type_index> seen;
        bool apply(Action& a) override {
            seen.emplace_back(typeid(a));
            // True keeps forEach going to the next action.
            return true;
        }
    } types;
    set.forEach(types);
    EXPECT_EQ(types.seen, (std::vector<std::type_index>{typeid(RebootAlertAction), typeid(FileAction),
                                                         typeid(WaitAction), typeid(MutexAction)}));
    EXPECT_TRUE(logged("CifFile::GetActions: Invalid section Missing in Component Comp"));
    EXPECT_TRUE(logged("CustomFactory::getActionList: GoToSection Extra leads back to a section being read"));
}

TEST_F(CustomFactoryTest, ServiceCreateBuildsTheServiceFromItsSection) {
    // The third field of Service, Create names the section that holds the service's settings; Stop
    // needs no such section.
    const std::string text =
        "[Comp_Actions]\r\nService, Create, Spool2\r\nService, Stop, Spool2\r\n"
        "[Spool2]\r\nDisplayName=DemoSvc\r\nDesiredAccess=0xF01FF\r\nServiceType=0x10\r\nStartType=2\r\n"
        "BinaryPath=C:\\svc.exe\r\nDependencies=RPCSS|Spooler\r\n";
    ActionSet set;
    ASSERT_TRUE(list(text, "_Actions", set));
    ASSERT_EQ(set.size(), 2u);
    struct First : ActionOperator {
        ServiceAction* service = nullptr;
        bool apply(Action& a) override {
            service = dynamic_cast<ServiceAction*>(&a);
            // False ends the walk after the first action. Going on would overwrite the pointer
            // with the Stop action.
            return false;
        }
    } first;
    set.forEach(first);
    // The cast gives null if the first action is of another type, and the lines below follow the
    // pointer.
    ASSERT_NE(first.service, nullptr);
    EXPECT_EQ(first.service->getDesiredAccess(), 0xF01FFu);
    // The bars become null characters and the list ends in two: 5 + 1 + 7 + 2 = 15. The length has
    // to be passed, since a string built from the bare literal would end after RPCSS.
    EXPECT_EQ(first.service->getDependencies(), std::string("RPCSS\0Spooler\0\0", 15));
    EXPECT_EQ(set.getWeight(), 10 + 15);

    // [S2] does not exist, and three lines follow from that: the missing section, the failed
    // creation and, as no action came back, the same "Invalid action name" line that an unknown
    // keyword gets.
    ActionSet failing;
    EXPECT_FALSE(list("[Comp_Actions]\r\nService, Create, S2\r\n", "_Actions", failing));
    EXPECT_TRUE(logged("CustomFactory::makeServiceAction: Service section does not exist, Section=S2"));
    EXPECT_TRUE(logged("CustomFactory::getActionList: Create service failed for S2, Component=Comp, "
                       "Section=_Actions, CIF=C:\\Pkg\\Config\\test.cif"));
    EXPECT_TRUE(logged("CustomFactory::getActionList: Invalid action name Service, Component=Comp"));
}

TEST_F(CustomFactoryTest, QuotedFieldsKeepTheirCommas) {
    ActionSet set;
    // Unquoted, the comma would split a,b into two fields, and the value would no longer arrive
    // whole.
    ASSERT_TRUE(list("[Comp_Actions]\r\nRegistryEntry, ADD, HKLM, Software\\Q, V, STR, \"a,b\"\r\n", "_Actions", set));
    getUninstallLog().setCurrentComponent("Demo");
    EXPECT_EQ(set.Thaw("Demo", false), ActionSet::kDone);
    Registry registry;
    // Read back from the registry, so the comma is shown to survive reading, making and performing
    // the action.
    EXPECT_EQ(registry.ReadString("HKLM", "Software\\Q", "V"), "a,b");
}

TEST_F(CustomFactoryTest, RequestsVersionsAndPlatforms) {
    struct RequestCase {
        const char* request;
        const char* section;
        const char* name;
    };
    // The section is what lies between the last dot before the # and the #; the name is what
    // follows the #, or the section again when there is none. Dots after the # do not count:
    // A.B.C#x.y gives C and x.y.
    for (const auto& c : {RequestCase{"Drivers.PCL6#PCL6_Custom", "PCL6", "PCL6_Custom"},
                          RequestCase{"Suite.Printer", "Printer", "Printer"}, RequestCase{"Tools", "Tools", "Tools"},
                          RequestCase{"A.B.C#x.y", "C", "x.y"}}) {
        CStdString section, name;
        CustomFactory::splitRequest(c.request, section, name);
        EXPECT_EQ(section, c.section) << c.request;
        EXPECT_EQ(name, c.name) << c.request;
    }
    struct VersionCase {
        const char* cif;
        const char* installed;
        bool allowed;
    };
    // Parts are compared as numbers, so 3 over 10 is refused although "3" sorts after "10" as
    // text. Equal versions are allowed, and a version with a further part is the newer one: 2.1
    // may not replace 2.1.1. An empty version on either side allows the install. Letters do not
    // spoil the digits before them: 2a.1 over 2.2 comes down to 1 against 2 and is refused.
    for (const auto& c : {VersionCase{"2.1", "2.0.9", true}, VersionCase{"2.1", "2.1", true},
                          VersionCase{"2.1", "2.1.1", false}, VersionCase{"3", "10", false},
                          VersionCase{"10", "3", true}, VersionCase{"2.1.1", "2.1", true},
                          VersionCase{"2.1", "", true}, VersionCase{"", "9", true},
                          VersionCase{"2.x", "2.0", true}, VersionCase{"2a.1", "2.2", false}}) {
        EXPECT_EQ(CustomFactory::versionAllowed(c.cif, c.installed), c.allowed) << c.cif << " over " << c.installed;
    }
    struct PlatformCase {
        const char* profile;
        const char* platform;
        bool made;
    };
    // The list is matched by case, so "xp" does not fit an XP machine, while blanks after a comma
    // are ignored. An empty list sets no limit.
    for (const auto& c : {PlatformCase{"xp", "XP,2K", true}, PlatformCase{"xp", "xp", false},
                          PlatformCase{"xp", "2K, 2K3", false}, PlatformCase{"2000", "XP, 2K", true},
                          PlatformCase{"98", "", true}}) {
        machineFor(c.profile);
        // Seeded again after the change of machine, so that the product's files and settings are
        // in place when the component is made.
        seedProduct();
        auto component = make(std::string("[Tools]\r\nPlatform=") + c.platform + "\r\n", "Tools");
        EXPECT_EQ(component != nullptr, c.made) << c.profile << " " << c.platform;
        if (!c.made) {
            // The inner step logs the reason and doMake then adds that nothing was made, so a
            // refusal leaves both lines.
            EXPECT_TRUE(logged("CustomFactory::createObject: Component Tools cannot run on this platform."));
            EXPECT_TRUE(logged("CustomFactory::doMake: Could not create object for component Tools"));
        }
    }
}

TEST_F(CustomFactoryTest, AComponentGetsItsSettingsAndItsSixLists) {
    // This also creates C:\src, which the section names as its source location; a component whose
    // source location does not exist is not made.
    tm().writeFile("C:\\src\\a.dll", "a");
    auto component = make(
        "[Defines]\r\nSRC=C:\\src\r\n"
        "[PCL6]\r\nVersion=2.1\r\nRequires=Core, Fonts\r\nSubComponents=A, B\r\nSourceLocation=$SRC$\r\n"
        "[PCL6_Actions]\r\nFile, COPY, $SRC$\\a.dll, C:\\dst\\\r\n"
        "[PCL6_Cleanup]\r\nMutex, CREATE, c\r\n[PCL6_PreInstall]\r\nMutex, CREATE, p\r\n"
        "[PCL6_PostInstall]\r\nMutex, CREATE, q\r\n[PCL6_FinishInstall]\r\nMutex, CREATE, f\r\n"
        "[PCL6_Uninstall]\r\nService, Stop, S\r\nService, Delete, S\r\n",
        "Drivers.PCL6#PCL6_Custom");
    ASSERT_NE(component, nullptr) << debugLog();
    // The fixture returns the base type, while the settings and the further lists are reached
    // through GenericComponent.
    auto* generic = dynamic_cast<GenericComponent*>(component.get());
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->getName(), "PCL6_Custom");
    // The group name keeps the request whole, whereas the name is just the part after the #.
    EXPECT_EQ(generic->getGroupName(), "Drivers.PCL6#PCL6_Custom");
    EXPECT_EQ(generic->getDisplayName(), "PCL6_Custom");
    // The define $SRC$ has been replaced by the time the setting is read.
    EXPECT_EQ(generic->getSourceLocation(), "C:\\src");
    EXPECT_EQ(generic->settings().requiresList, (StringList{"Core", "Fonts"}));
    EXPECT_EQ(generic->settings().subComponentNames, (StringList{"A", "B"}));
    EXPECT_EQ(generic->actions().size(), 1u);
    for (ActionSet* set : {&generic->cleanupActions(), &generic->preInstallActions(), &generic->postInstallActions(),
                           &generic->finishInstallActions()})
        EXPECT_EQ(set->size(), 1u);
    // The uninstall list has two lines where the others have one, so a mix-up between it and
    // another list would show in the counts.
    EXPECT_EQ(generic->uninstallActions().size(), 2u);
    // Nothing is logged for this component yet, so there is no installed version to hold it back.
    EXPECT_TRUE(generic->isInstallAllowed());

    // The same section asked for by its own name: named after it, with no requested name.
    auto plain = make("[uninstaller]\r\nVersion=1\r\n", "uninstaller");
    ASSERT_NE(plain, nullptr);
    // The section name "uninstaller" selects a component type of its own.
    EXPECT_NE(dynamic_cast<UninstallerComponent*>(plain.get()), nullptr);
    EXPECT_EQ(dynamic_cast<GenericComponent*>(plain.get())->getGroupName(), "");
}

TEST_F(CustomFactoryTest, WhatKeepsAComponentFromBeingMade) {
    struct Case {
        const char* text;
        const char* line;
    };
    // The rows follow the steps of the making, each text getting past the checks of the rows
    // before it: main section, source location, external requirements, action lists. An empty
    // [Tools] is enough to be found. 1 GT 2 is a valid requirement that is not met, while
    // "nonsense" cannot be read as one. The last row shows that a wrong name in the uninstall list
    // alone prevents the whole component.
    const Case cases[] = {
        {"[Other]\r\nx=1\r\n",
         "CustomFactory::createObject: Could not find main section for component Tools, CIF=C:\\Pkg\\Config\\test.cif"},
        {"[Tools]\r\nSourceLocation=C:\\nowhere\r\n",
         "CustomFactory::createObject: Component Tools source location does not exist: C:\\nowhere"},
        {"[Tools]\r\n[Tools_ExtReq]\r\n1, GT, 2, One is not more than two\r\n",
         "CustomFactory::createObject: External requirements not satisfied for component Tools"},
        {"[Tools]\r\n[Tools_ExtReq]\r\nnonsense\r\n",
         "CustomFactory::createObject: External requirements are invalid for component Tools"},
        {"[Tools]\r\n[Tools_Uninstall]\r\nFiles, DELETE, C:\\x\r\n",
         "CustomFactory::doMake: Fatal error making action lists for component Tools"},
    };
    for (const auto& c : cases) {
        // The log is emptied for each row, so that a line left by an earlier one cannot satisfy
        // the check.
        tm().writeFile("C:\\debug.log", "");
        EXPECT_EQ(make(c.text, "Tools"), nullptr) << c.text;
        EXPECT_TRUE(logged(c.line)) << c.text << "\n" << debugLog();
    }
}

TEST_F(CustomFactoryTest, AnOlderComponentThanTheLoggedOneIsNotInstalled) {
    UninstallLog& log = getUninstallLog();
    log.AddComponent("Tools", "Install", false);
    // 2.1.1 is newer than the 2.1 in the text below by its third part alone.
    log.setSpecial("Tools", "Version", "2.1.1");
    ASSERT_TRUE(log.Save());
    tm().writeFile("C:\\src\\a.dll", "a");
    const std::string text = "[Tools]\r\nVersion=2.1\r\n[Tools_Actions]\r\nFile, COPY, C:\\src\\a.dll, C:\\dst\\\r\n";
    auto component = make(text, "Tools");
    // The older version does not keep the component from being made; it is held back later, in
    // Install.
    ASSERT_NE(component, nullptr);
    EXPECT_FALSE(dynamic_cast<GenericComponent*>(component.get())->isInstallAllowed());
    // Skipping the install counts as success, so the checks below have to show that the actions
    // did not run.
    EXPECT_TRUE(component->Install());
    EXPECT_TRUE(logged("ToolsInstall: An newer version of the component already exists on the disk."));
    EXPECT_EQ(component->actions().getState(), ActionSet::kNotRun);
    EXPECT_FALSE(exists("C:\\dst\\a.dll"));
}

TEST_F(CustomFactoryTest, TheAnswersFileGivesTheComponentsLanguage) {
    tm().writeFile("C:\\Pkg\\Config\\de.nls", "[Global]\r\nGreeting=Hallo\r\n");
    // Both languages define Greeting, so falling back to English would show up as Hello rather
    // than as an empty value.
    tm().writeFile("C:\\Pkg\\Config\\en.nls", "[Global]\r\nGreeting=Hello\r\n");
    IniFile answers;
    // The answers are looked up by component name as the section and Language as the key.
    answers.SetValue("Tools", "Language", "de");
    // The factory is given the address, so answers has to live through the calls below; TearDown
    // sets the pointer back to null.
    setFactoryAnswers(&answers);
    auto component = make("[Defines]\r\nHI=%Greeting%\r\n[Tools]\r\n[Tools_Actions]\r\n"
                          "RegistryEntry, ADD, HKLM, Software\\L, Hi, STR, $HI$\r\n",
                          "Tools");
    ASSERT_NE(component, nullptr);
    // The fixture read the file and its defines before the factory looked at the answers, so the
    // language is switched on a file that is already loaded.
    EXPECT_EQ(cifFile_->getLanguage(), "de");
    EXPECT_EQ(component->actions().size(), 1u) << "read once, not twice";
    component->Install();
    // Follows the whole chain: $HI$ stands for %Greeting%, which is looked up in de.nls and gives
    // Hallo.
    EXPECT_EQ(Registry().ReadString("HKLM", "Software\\L", "Hi"), "Hallo");
}

}  // namespace
