/*
 * Runs component objects through Install and Uninstall and checks the action lists, the uninstall
 * log, the progress sink and the files that remain. Probe actions with a fixed weight and result
 * stand in for real work, so run counts and progress ranges can be worked out by hand. The second
 * half covers the uninstaller's own component, which holds back while other components are logged
 * and hands files still in use to a batch file. The uninstall log, the list of files waiting for
 * removal and the restart flag are global, so the order of steps within a test matters and the
 * tests empty the list themselves.
 */
#include "engine/FileAction.h"
#include "engine/Killer.h"
#include "engine/MessageActions.h"
#include "engine/UninstallerComponent.h"
#include "engine/tests/ComponentTestSupport.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "platform/CommandInterpreter.h"
#include "platform/Paths.h"
#include "platform/Spooler.h"

namespace {

// An action that records its runs and answers as told.
struct Probe : Action {
    // The weight of 3 is what the progress ranges below are built from. The counter belongs to the
    // caller and must outlive every run of the action.
    explicit Probe(bool result, int* runs) : result_(result), runs_(runs) { weight_ = 3; }
    bool Perform() override {
        ++*runs_;
        return result_;
    }
    // Makes a false result fail the whole list, which the test of a failing child component relies
    // on.
    bool failureIsFatal() override { return true; }
    // Never equal to another action, so no comparison can take two probes for one step.
    bool isSame(const Action&) const override { return false; }
    bool result_;
    int* runs_;
};

// Keeps every status text and range in the order they arrive, so a call too many shows up as an
// extra element.
struct StatusSink : RecordingTransfer {
    std::vector<std::string> statuses;
    std::vector<int> ranges;
    void setStatus(const CStdString& text, int) override { statuses.push_back(text); }
    void setRange(int total) override { ranges.push_back(total); }
};

// Sets the name alone; whatever else a test needs is changed on the returned copy or through the
// component's setters.
ComponentSettings named(const char* name) {
    ComponentSettings settings;
    settings.name = name;
    return settings;
}

class ComponentsTest : public ComponentTest {};

TEST_F(ComponentsTest, InstallRunsTheActionsOnceAndReportsThroughTheSink) {
    int runs = 0;
    GenericComponent tools(named("Tools"));
    tools.actions().add(new Probe(true, &runs));
    // Shares the counter with the install action, so a count of 1 after two Install calls also
    // proves that this one never ran.
    tools.preInstallActions().add(new Probe(true, &runs));
    StatusSink sink;
    tools.setProgressSink(&sink);
    EXPECT_TRUE(tools.Install());
    EXPECT_TRUE(tools.Install());
    EXPECT_EQ(runs, 1) << "a done set does not run again; the other lists are only weighed";
    EXPECT_EQ(sink.statuses, (std::vector<std::string>{"Installing Acme Tools"}));
    // Two lists with one probe each give 3 + 3 = 6. The second Install adds neither a range nor a
    // status text.
    EXPECT_EQ(sink.ranges, (std::vector<int>{6}));
    EXPECT_TRUE(debugLog().find("\r\n[--Installing Tools : ") != std::string::npos) << debugLog();

    // Without a sink the set still runs.
    GenericComponent quiet(named("Quiet"));
    quiet.actions().add(new Probe(true, &runs));
    EXPECT_TRUE(quiet.Install());
    EXPECT_EQ(runs, 2);
}

TEST_F(ComponentsTest, UninstallRunsItsListThenRemovesWhatTheLogRecords) {
    UninstallLog& log = getUninstallLog();
    log.AddComponent("Tools", "Install", false);
    tm().writeFile("C:\\Tools\\a.txt", "a");
    // The folder can only go once the file in it is gone, and both are recorded, so the check for
    // C:\Tools covers the two of them.
    log.addItem(kUnstFile, "Tools", "C:\\Tools\\a.txt");
    log.addItem(kUnstFolder, "Tools", "C:\\Tools");
    int runs = 0;
    GenericComponent tools(named("Tools"));
    tools.uninstallActions().add(new Probe(true, &runs));
    StatusSink sink;
    tools.setProgressSink(&sink);
    // 3 for the probe and 1 for each of the two logged items; the same 5 reaches the sink as the
    // range.
    EXPECT_EQ(tools.getUninstallWeight(), 3 + 2);
    EXPECT_TRUE(tools.Uninstall());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(exists("C:\\Tools"));
    EXPECT_FALSE(log.isLogged("Tools", false));
    EXPECT_EQ(sink.statuses, (std::vector<std::string>{"Removing Acme Tools"}));
    EXPECT_EQ(sink.ranges, (std::vector<int>{5}));
    EXPECT_TRUE(logged("\r\n[--Uninstalling: Tools--]"));
}

TEST_F(ComponentsTest, AFailedPartKeepsTheWholeAndASharedComponentOnlyLosesThisProduct) {
    UninstallLog& log = getUninstallLog();
    log.AddComponent("Parent", "Install", false);
    tm().writeFile("C:\\Parent\\p.txt", "p");
    log.addItem(kUnstFile, "Parent", "C:\\Parent\\p.txt");
    int parentRuns = 0, childRuns = 0;
    GenericComponent parent(named("Parent"));
    parent.uninstallActions().add(new Probe(true, &parentRuns));
    auto* child = new GenericComponent(named("Child"));
    // Subcomponents are uninstalled before their parent's own list. This failure therefore stops
    // the parent early: its probe does not run and its logged file stays.
    child->uninstallActions().add(new Probe(false, &childRuns));
    parent.addSubComponent(child);
    EXPECT_FALSE(parent.Uninstall());
    EXPECT_EQ(parentRuns, 0);
    EXPECT_TRUE(exists("C:\\Parent\\p.txt"));
    EXPECT_TRUE(logged("Child: Failed to uninstall component!"));
    // The child's list remembers that it failed and answers false again without running, so the
    // count stays at 1.
    EXPECT_FALSE(parent.Uninstall()) << "a failed set is not retried";
    EXPECT_EQ(childRuns, 1);

    log.AddComponent("Fonts", "Install", true);
    // The log records for the product whose key is set. Switching to P2 and back makes both
    // products owners of Fonts and leaves P1 as the one that uninstalls.
    log.SetProductKey("P2");
    log.AddComponent("Fonts", "Install", true);
    log.SetProductKey("P1");
    tm().writeFile("C:\\Fonts\\f.ttf", "f");
    log.addItem(kUnstFile, "Fonts", "C:\\Fonts\\f.ttf");
    ASSERT_TRUE(log.isShared("Fonts") && log.isInstalledByOthers("Fonts"));
    GenericComponent fonts(named("Fonts"));
    // Succeeds although nothing is deleted: giving up this product's claim is the whole job while
    // another owner remains.
    EXPECT_TRUE(fonts.Uninstall());
    EXPECT_TRUE(logged("GenericComponent::Uninstall: Not removing shared component Fonts"));
    EXPECT_TRUE(exists("C:\\Fonts\\f.ttf"));
    EXPECT_FALSE(log.isInList("Fonts", "InstalledBy", "P1"));
    EXPECT_TRUE(log.isInList("Fonts", "InstalledBy", "P2"));
}

TEST_F(ComponentsTest, NamesSubcomponentsRequiresAndLogFlags) {
    ComponentSettings settings = named("Suite");
    settings.requiresList = {"Core", "Fonts"};
    GenericComponent suite(settings);
    auto* printer = new GenericComponent(named("Printer"));
    ComponentSettings toolsSettings = named("Tools");
    // "core" repeats the "Core" of the suite in another case. The collected list keeps the first
    // spelling and drops this one, so only "Help" is added from two levels down.
    toolsSettings.requiresList = {"core", "Help"};
    printer->addSubComponent(new GenericComponent(toolsSettings));
    suite.addSubComponent(printer);
    EXPECT_EQ(suite.findSubComponent("printer", false), printer);
    // With false only direct children are searched, and Tools sits below Printer. Upper and lower
    // case do not matter.
    EXPECT_EQ(suite.findSubComponent("TOOLS", false), nullptr);
    ASSERT_NE(suite.findSubComponent("TOOLS", true), nullptr);
    EXPECT_EQ(suite.findSubComponent("TOOLS", true)->getName(), "Tools");
    CStdStringList required(CStdStringList::kRejectDuplicates);
    suite.collectRequires(required);
    EXPECT_EQ(std::vector<std::string>(required.begin(), required.end()),
              (std::vector<std::string>{"Core", "Fonts", "Help"}));
    EXPECT_EQ(suite.getDisplayName(), "%Components.Suite%");
    EXPECT_EQ(printer->findSubComponent("Tools", false)->getSourceLocation(), "");

    UninstallLog& log = getUninstallLog();
    // Both are logged beforehand, so the checks show that Install takes an existing record out and
    // does not merely refrain from adding one.
    log.AddComponent("NoLog", "Install", false);
    log.AddComponent("Holder", "Install", false);
    GenericComponent noLog(named("NoLog"));
    noLog.setLogFlag(false);
    GenericComponent holder(named("Holder"));
    // A placeholder without subcomponents has nothing of its own to record, so it is treated like
    // a component that must not be logged.
    holder.setPlaceHolder(true);
    EXPECT_TRUE(noLog.Install());
    EXPECT_TRUE(holder.Install());
    EXPECT_FALSE(log.isLogged("NoLog", false));
    EXPECT_FALSE(log.isLogged("Holder", false));
    EXPECT_TRUE(logged("GenericComponent::Install: not logging component NoLog"));
    EXPECT_TRUE(logged("GenericComponent::Install: Not logging component Holder. It has no subcomponents."));
}

TEST_F(ComponentsTest, AQueueIsEmptyWithoutJobsAndWhenThePrinterCannotBeOpened) {
    seedDriver("Drv");
    seedPrinter("Busy", "Drv", "LPT1:");
    seedPrinter("Idle", "Drv", "LPT2:");
    ASSERT_NE(plat::seedJob("Busy", "page", 0), 0u);
    EXPECT_FALSE(PrinterComponent::IsQueueEmpty("Busy"));
    EXPECT_TRUE(PrinterComponent::IsQueueEmpty("Idle"));
    // A printer that cannot be opened counts as having an empty queue, and the error code goes to
    // the log. A true result is thus no proof that the printer exists.
    EXPECT_TRUE(PrinterComponent::IsQueueEmpty("Nowhere"));
    EXPECT_TRUE(logged("PrinterComponent::IsQueueEmpty: OpenPrinter returned 1801"));
}

// ---- the uninstaller component ----

class UninstallerComponentTest : public ComponentTest {
protected:
    static constexpr const char* kArp = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\P1";
    // Builds the component with one copy action per target. The targets matter even when nothing
    // is installed, because the program for the Add/Remove Programs entry is looked for among
    // them.
    std::unique_ptr<UninstallerComponent> uninstaller(const std::vector<const char*>& targets) {
        auto component = std::make_unique<UninstallerComponent>(named("Uninstaller"));
        for (const char* target : targets)
            component->actions().add(new FileAction(Fields{"COPY", "C:\\src\\x", target}));
        return component;
    }
    std::string arp(const char* name) const {
        return Registry().ReadString("HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\P1", name);
    }
    bool arpExists() const {
        return Registry().KeyExists("HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\P1");
    }
    void SetUp() override {
        ComponentTest::SetUp();
        // The log has to start without components, since both Install and Uninstall of this
        // component depend on whether others are recorded.
        getUninstallLog().RemoveComponent("Demo", false);
        tm().writeFile("C:\\src\\x", "x");
    }
};

TEST_F(UninstallerComponentTest, InstallWritesTheAddRemoveProgramsEntryOnlyWithComponents) {
    auto alone = uninstaller({"C:\\Pkg\\Setup\\bin\\setup.exe"});
    EXPECT_TRUE(alone->Install());
    // Install reports success but leaves its list untouched: with no component in the log there is
    // nothing an uninstaller would be needed for.
    EXPECT_EQ(alone->actions().getState(), ActionSet::kNotRun);
    EXPECT_FALSE(arpExists());

    getUninstallLog().AddComponent("Tools", "Install", false);
    getUninstallLog().AddComponent("Uninstaller", "Install", false);
    // The program stands between a text file and a second executable; the entry must name
    // setup.exe and neither neighbour.
    auto component = uninstaller({"C:\\Pkg\\readme.txt", "C:\\Pkg\\Setup\\bin\\setup.exe", "C:\\Pkg\\other.exe"});
    EXPECT_TRUE(component->Install());
    EXPECT_EQ(arp("UninstallString"), "C:\\Pkg\\Setup\\bin\\setup.exe");
    EXPECT_EQ(arp("DisplayIcon"), "C:\\Pkg\\Setup\\bin\\setup.exe");
    EXPECT_EQ(arp("DisplayName"), "Acme Suite");
    EXPECT_EQ(arp("Publisher"), "Acme");
    Registry registry;
    RegistryValue value;
    EXPECT_FALSE(registry.ReadValue("HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\P1",
                                    "HelpLink", value))
        << "an empty value is not written";
    SortedList<CStdString> values(0);
    getUninstallLog().getItems(kUnstRegValue, "Uninstaller", values);
    // UninstallString, DisplayIcon, DisplayName and Publisher. They are logged under the component
    // itself, so its removal can take them away again, and the empty HelpLink leaves no record
    // either.
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(UninstallerComponentTest, WithoutItsInformationOrProgramNoEntryIsWritten) {
    getUninstallLog().AddComponent("Tools", "Install", false);
    struct Case {
        const char* arp;
        std::vector<const char*> targets;
        const char* line;
    };
    // Each case lacks one thing: the display name, the whole information, or a program. In the
    // last one neither the DLL nor "U.EXE" in upper case is accepted as the program.
    const Case cases[] = {
        {"Publisher=Acme\r\n", {"C:\\Pkg\\u.exe"}, "UninstallerComponent::addToRemovePrograms: no display name found!"},
        {"", {"C:\\Pkg\\u.exe"}, "UninstallerComponent::addToRemovePrograms: Could not get info from Product.ini!"},
        {"DisplayName=X\r\n", {"C:\\Pkg\\u.dll", "C:\\Pkg\\U.EXE"},
         "UninstallerComponent::addToAddRemovePrograms: no uninstaller EXE found!"},
    };
    for (const auto& c : cases) {
        seedProduct(c.arp);
        tm().writeFile("C:\\debug.log", "");
        auto component = uninstaller(c.targets);
        // The list must not grow: a call that gives up may not leave part of the entry's actions
        // behind.
        const std::size_t before = component->actions().size();
        component->addToRemovePrograms();
        EXPECT_EQ(component->actions().size(), before) << c.line;
        EXPECT_TRUE(logged(c.line)) << debugLog();
    }
}

TEST_F(UninstallerComponentTest, UninstallWaitsForTheLastComponentThenTheLogGoes) {
    UninstallLog& log = getUninstallLog();
    log.AddComponent("Tools", "Install", false);
    log.AddComponent("Uninstaller", "Install", false);
    tm().writeFile("C:\\Pkg\\Setup\\bin\\setup.exe", "MZ");
    log.addItem(kUnstFile, "Uninstaller", "C:\\Pkg\\Setup\\bin\\setup.exe");
    auto component = uninstaller({"C:\\Pkg\\Setup\\bin\\setup.exe"});
    // Waiting is no failure, so this returns true with the file still in place. The same object
    // can be asked again once Tools is gone.
    EXPECT_TRUE(component->Uninstall());
    EXPECT_TRUE(exists("C:\\Pkg\\Setup\\bin\\setup.exe")) << "another component is still installed";

    log.RemoveComponent("Tools", false);
    EXPECT_TRUE(component->Uninstall());
    EXPECT_FALSE(exists("C:\\Pkg\\Setup\\bin\\setup.exe"));
    EXPECT_FALSE(log.hasComponents());
    // The log file itself does not go here; the mark makes the next Save remove it.
    EXPECT_TRUE(log.getDeleteOnSave());
}

// The looping batch file for the zombie list as it stands.
struct LoopBatch {
    // Takes the text from the global list at this moment, so it has to be constructed after the
    // paths are inserted and before the list is cleared.
    LoopBatch() {
        SystemPath file(SystemPath::kTemp);
        file.setFileName("qentemp.bat");
        path = file.getFullPath();
        // The drive letter has a line of its own because a plain "cd" does not change the drive.
        // Delayed expansion is turned off so that an exclamation mark in a file name stays an
        // ordinary character.
        preamble = "@echo off\nsetlocal DisableDelayedExpansion\nC:\ncd \"" + file.getFolder() + "\"\n";
        text = UninstallerComponent::batchText(path);
    }
    std::string path, preamble, text;
};

TEST_F(UninstallerComponentTest, FilesInUseOfTheUninstallerItselfGoThroughALoopingBatchFile) {
    auto component = uninstaller({"C:\\Pkg\\Setup\\bin\\setup.exe"});
    auto& zombies = FileOp::zombieList();
    zombies.insert(PathObject("C:\\Pkg\\Setup\\bin\\setup.exe"));
    PathObject folder;
    // With a folder and no file name the entry stands for the directory, which the batch removes
    // with "rmdir" instead of the "del" loop.
    folder.setFolder("C:\\Pkg\\Setup\\bin");
    zombies.insert(folder);
    const LoopBatch batch;
    const std::string& path = batch.path;
    const std::string& text = batch.text;
    // Windows refuses to delete a running program, so the batch repeats "del" until the file no
    // longer exists. Its last line deletes the batch file itself.
    EXPECT_EQ(text, batch.preamble +
                        "rmdir \"C:\\Pkg\\Setup\\bin\"\n"
                    ":Repeat0\n"
                    "del \"C:\\Pkg\\Setup\\bin\\setup.exe\"\n"
                    "if exist \"C:\\Pkg\\Setup\\bin\\setup.exe\" goto :Repeat0\n\n"
                    "del \"" + path + "\"\n")
        << "the zombie list's order: the folder sorts first";

    tm().writeFile("C:\\Pkg\\Setup\\bin\\setup.exe", "MZ");
    EXPECT_TRUE(component->Uninstall());
    EXPECT_TRUE(zombies.empty());
    EXPECT_TRUE(logged("! Reboot Required: Must reboot to fully remove uninstaller files. Inside "
                       "UninstallerComponent::deleteWithBatchFile."));
    // The message speaks of a restart, but the flag stays clear because the batch file takes over
    // the removal.
    EXPECT_FALSE(isRebootRequired());

    // Another file on the list, or a restart already needed: no batch file.
    for (bool otherFile : {true, false}) {
        tm().writeFile("C:\\debug.log", "");
        // The previous Uninstall emptied the list, so each pass fills it again.
        zombies.insert(PathObject("C:\\Pkg\\Setup\\bin\\setup.exe"));
        if (otherFile) zombies.insert(PathObject("C:\\Pkg\\other.dll"));
        // Gives each pass exactly one reason: first the extra file with no restart needed, then
        // the restart with the uninstaller's file alone.
        setRebootRequired(!otherFile);
        EXPECT_TRUE(component->Uninstall());
        EXPECT_FALSE(logged("Inside UninstallerComponent::deleteWithBatchFile.")) << otherFile;
        zombies.clear();
    }
}

// What waits for the end is judged as every removal is: another product's file stays.
TEST_F(UninstallerComponentTest, WhatWaitsForTheEndKeepsAnotherProductsFiles) {
    auto component = uninstaller({"C:\\Pkg\\Setup\\bin\\setup.exe"});
    for (const char* file : {"C:\\Pkg\\mine.dll", "C:\\Pkg\\other.dll"}) tm().writeFile(file, "MZ");
    UninstallLog& log = getUninstallLog();
    log.SetValue("Install", "Viewer,P2", "1");
    // The other product's record uses forward slashes and another case, so the file stays only if
    // both spellings are recognised as the same path.
    log.SetValue("Viewer_Files,P2", "c:/pkg/OTHER.DLL", "1");
    auto& zombies = FileOp::zombieList();
    for (const char* file : {"C:\\Pkg\\mine.dll", "C:\\Pkg\\other.dll"}) zombies.insert(PathObject(file));
    EXPECT_TRUE(component->Uninstall());
    // The kept file leaves the list as well; otherwise a later step would try to remove it again.
    EXPECT_TRUE(zombies.empty());
    EXPECT_FALSE(exists("C:\\Pkg\\mine.dll"));
    EXPECT_TRUE(exists("C:\\Pkg\\other.dll"));
    EXPECT_TRUE(
        logged("UninstallerComponent::Uninstall: not removing C:\\Pkg\\other.dll (another product's records "
               "name it or what it holds)\r\n"))
        << debugLog();
}

TEST_F(UninstallerComponentTest, TheLoopingBatchFileHoldsOnlyFullPathsOfWhatMayGo) {
    auto& zombies = FileOp::zombieList();
    // Only the first name gets in, with its percent signs doubled so that the interpreter does not
    // expand %OS%. The second holds a quote that would end the quoted argument and let another
    // path follow, the third a wildcard, and the last is no full path.
    for (const char* name : {"C:\\Pkg\\100%OS%.dll", "C:\\Pkg\\a\" \"C:\\WINDOWS\\system32\\*.*",
                             "C:\\WINDOWS\\system32\\*.exe", "Pkg\\relative.dll"})
        zombies.insert(PathObject(name));
    PathObject windows;
    // A full path without wildcards is not enough: the Windows folder is left out too.
    windows.setFolder("C:\\WINDOWS");
    zombies.insert(windows);
    const LoopBatch batch;
    zombies.clear();
    EXPECT_EQ(batch.text, batch.preamble +
                        ":Repeat0\n"
                        "del \"C:\\Pkg\\100%%OS%%.dll\"\n"
                        "if exist \"C:\\Pkg\\100%%OS%%.dll\" goto :Repeat0\n\n"
                        "del \"" + batch.path + "\"\n");
    EXPECT_TRUE(logged("UninstallerComponent::deleteWithBatchFile: left out of the batch file: "
                       "C:\\WINDOWS\\system32\\*.exe (a wildcard)"));
}

// On Windows 95, 98 and ME the batch runs through command.com, which knows no "setlocal": the
// batch holds only lines it knows, and runs without an error line.
TEST_F(UninstallerComponentTest, OnTheNineXFamilyTheLoopingBatchHoldsOnlyCommandComsLines) {
    // Switches the machine before any file is written, since the program file and the temp folder
    // must belong to the Windows 98 machine.
    machineFor("98");
    tm().writeFile("C:\\Pkg\\Setup\\bin\\setup.exe", "MZ");
    auto& zombies = FileOp::zombieList();
    zombies.insert(PathObject("C:\\Pkg\\Setup\\bin\\setup.exe"));
    const LoopBatch batch;
    zombies.clear();
    // Only the text is checked here; the preamble built by LoopBatch begins with lines for the
    // newer interpreter and does not apply.
    EXPECT_EQ(batch.text.find("setlocal"), std::string::npos) << batch.text;
    tm().writeFile(batch.path, batch.text);
    std::string output;
    // Runs the batch for real: an unknown command would print an error line, so empty output shows
    // that every line was understood.
    plat::runCommandInterpreter({"/C", batch.path}, &output);
    EXPECT_EQ(output, "");
    EXPECT_FALSE(exists("C:\\Pkg\\Setup\\bin\\setup.exe"));
    EXPECT_FALSE(exists(batch.path));
    // The batch changes into the temp folder, so the current directory is put back to the root
    // afterwards.
    plat::setCurrentDirectory("C:\\");
}

}  // namespace
