#include <gtest/gtest.h>

#include "foundation/RebootReplace.h"
#include "gui/MessageDialog.h"
#include "platform/RunningPrograms.h"
#include "platform/Services.h"
#include "script/tests/CGFTestSupport.h"
#include "script/tests/DemoSourceFiles.h"

namespace {

using scripttest::RecordingExtension;
using scripttest::ScriptTest;
using Lines = std::vector<std::string>;

// Records every command line it is offered, as an extension with the uninstaller's own
// commands: it takes those and leaves the others to the host.
class CommandExtension : public RecordingExtension {
public:
    std::vector<CStdString> commandNames() const override {
        return {"StartUninstall", "WriteTreeToScript", "WriteToScript",  "PopulateUninstallTree",
                "SetVariable",    "FormatString",      "FormatTreeItems"};
    }
    int RunScript(const CStdString& name, std::vector<CStdString>& arguments) override {
        RecordingExtension::RunScript(name, arguments);
        for (const auto& own : commandNames())
            if (own.EqualsNoCase(name)) return 1;
        // No windows exist here: the commands on windows are only recorded.
        for (const char* window : {"ShowWindow", "EnableWindow", "ChangeWindow", "GoBack"})
            if (name.EqualsNoCase(window)) return 1;
        return -1;
    }
};

class CGFDemoScriptTest : public ScriptTest {
protected:
    CGFDemoScriptTest() {
        cgfResults().clear();
        MessageDialog::setPresenter([this](const MessageBoxRequest& request) {
            boxes_.push_back(std::string(request.text.utf8_str()));
            return yes_ ? static_cast<int>(wxID_YES) : static_cast<int>(wxID_NO);
        });
    }
    ~CGFDemoScriptTest() override { MessageDialog::setPresenter(nullptr); }

    bool load() {
        machine_.writeFile(std::string(scripttest::kConfig) + "\\uninstall.cgf",
                           scripttest::sourceFile("demo/ConfigCgf/uninstall.cgf"));
        return ScriptControl::Initialize(nullptr, &extension_, "uninstall.cgf", &driver_, variables_);
    }

    // The command lines the extension took while the section ran.
    Lines section(const std::string& name) {
        extension_.lines.clear();
        ScriptControl::parseSection(name);
        EXPECT_TRUE(ScriptControl::RunScript(nullptr)) << name;
        return extension_.lines;
    }

    CommandExtension extension_;
    CGFControl driver_;
    Lines boxes_;
    bool yes_ = true;
};

TEST_F(CGFDemoScriptTest, TheFrameStartsAsTheBlockLanguageScriptStartsIt) {
    // The listing: command lines, then the trace lines.
    std::string expectedTrace = "before the run\r\n";
    const Lines expectedCommands = scripttest::demoListing(expectedTrace);
    ASSERT_FALSE(expectedCommands.empty());

    extension_.variables["KeepSettings"] = "1";
    extension_.restart = true;
    machine_.writeFile(scripttest::tracePath(), "before the run\r\n");
    ASSERT_TRUE(load());
    EXPECT_EQ(ScriptControl::scriptVersion(), 1);

    // In this language each section has run when it was queued; the run adds nothing.
    EXPECT_TRUE(ScriptControl::runWindowLoad("Main"));
    EXPECT_TRUE(ScriptControl::runEnableControls("Main"));
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));

    EXPECT_EQ(extension_.lines, expectedCommands);
    EXPECT_EQ(machine_.readFile(scripttest::tracePath()), expectedTrace);
    EXPECT_EQ(logLines(), Lines{});
}

TEST_F(CGFDemoScriptTest, EverySectionOfTheWizardRoad) {
    extension_.variables["KeepSettings"] = "0";
    // The removal the road starts is done.
    extension_.removal = RemovalOutcome::kRemoved;
    ASSERT_TRUE(load());
    struct Step {
        const char* section;
        Lines commands;
    } road[] = {
        {"Main.Load", {"ChangeWindow,Welcome,mainSplitter.left", "SetValue,KeepSettingsBox,false"}},
        {"Welcome.Load", {}},
        {"Main.EnableControls", {"EnableWindow,Back,false", "ShowWindow,Next,true", "ShowWindow,Remove,false",
                                 "ShowWindow,Finish,false"}},
        {"Main.Next.ButtonClick", {"ChangeWindow,Select,mainSplitter.left,capture"}},
        // No printer is greyed for its documents, so no note shows.
        {"Select.Load",
         {"PopulateUninstallTree,UninstallTree", "CheckEntireTree,UninstallTree,true,keepDisabled",
          "FormatTreeItems,UninstallTree,Printers,4,%Uninstall.PrinterBusyNote%,BusyNote"}},
        // No tree control here, so TreeNotChecked does not hold.
        {"Select.UninstallTree.TreeChecked",
         {"RunSection,Main.EnableControls", "EnableWindow,Back,true", "ShowWindow,Next,false",
          "ShowWindow,Remove,true", "EnableWindow,Remove,true"}},
        {"Main.Back.ButtonClick", {"GoBack"}},
        {"Main.Remove.ButtonClick",
         {"ChangeWindow,Progress,mainSplitter.left", "EnableWindow,Back,false", "EnableWindow,Remove,false",
          "EnableWindow,Cancel,false", "WriteTreeToScript,UninstallTree", "WriteToScript,Options.KeepSettings,#KeepSettingsBox",
          "StartUninstall,,ProgressBar,StatusText,,wait",
          "ChangeWindow,Done,mainSplitter.left"}},
        {"Progress.Load", {}},
        {"Main.EnableControls", {"EnableWindow,Back,false", "EnableWindow,Remove,false", "EnableWindow,Cancel,false"}},
        // Nothing of the product is left here: the title of a whole removal.
        {"Done.Load", {"ShowWindow,DoneTitle,true", "ShowWindow,DonePartlyTitle,false", "ShowWindow,RestartNote,false",
                       "ShowWindow,RestartNowOption,false", "ShowWindow,RestartLaterOption,false",
                       "ResizeWindow,KeptNote,480,216", "FormatTreeItems,UninstallTree,Printers,busy,%Engine.PrinterKept%,KeptNote",
                       "ShowWindow,KeptNote,false"}},
        {"Main.EnableControls",
         {"ShowWindow,Back,false", "ShowWindow,Next,false", "ShowWindow,Remove,false", "ShowWindow,Cancel,false",
          "ShowWindow,Finish,true"}},
    };
    for (const auto& step : road) EXPECT_EQ(section(step.section), step.commands) << step.section;
    // The one question was the removal's.
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(logLines(), Lines{});

    // A removal that did not begin, or that failed: the finish page says so, and why.
    const Lines restart{"ShowWindow,DoneTitle,true", "ShowWindow,DonePartlyTitle,false", "ShowWindow,RestartNote,false",
                        "ShowWindow,RestartNowOption,false", "ShowWindow,RestartLaterOption,false",
                        "ResizeWindow,KeptNote,480,216"};
    struct Ending {
        RemovalOutcome outcome;
        const char* title;
        const char* text;
        const char* why;  // null: no note
    } endings[] = {
        {RemovalOutcome::kNotWritten, "DoneNotRemovedTitle", "DoneNotRemovedText", "DoneAnswersNotWritten"},
        {RemovalOutcome::kNoEngine, "DoneNotRemovedTitle", "DoneNotRemovedText", "DoneEngineNotLoaded"},
        {RemovalOutcome::kRefused, "DoneNotRemovedTitle", "DoneNotRemovedText", nullptr},
        {RemovalOutcome::kFailed, "DoneFailedTitle", "DoneFailedText", "DoneRemovalFailed"},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.why ? ending.why : "no note");
        extension_.removal = ending.outcome;
        Lines expected{std::string("SetValue,DoneTitle,%Uninstall.") + ending.title + "%",
                       std::string("SetValue,DoneText,%Uninstall.") + ending.text + "%"};
        expected.insert(expected.end(), restart.begin(), restart.end());
        if (ending.why) expected.push_back(std::string("SetValue,KeptNote,%Uninstall.") + ending.why + "%");
        expected.push_back("ShowWindow,KeptNote,false");  // no control here holds the note's text
        EXPECT_EQ(section("Done.Load"), expected);
    }
}

// Both languages' scripts leave the wizard the same ways.
class DemoWaysOutTest : public CGFDemoScriptTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DemoWaysOutTest, TheWaysOutOfTheWizard) {
    cgftest::RecordingApplication application;
    machine_.writeFile(std::string(scripttest::kConfig) + "\\uninstall.cgf", scripttest::sourceFile(GetParam()));
    ASSERT_TRUE(ScriptControl::Initialize(&application, &extension_, "uninstall.cgf", &driver_, variables_));

    // The finish page's restart choice, as its radio group stores it.
    const int restartNow = WindowRegistry::Register("RestartNowOption");
    struct Case {
        const char* section;
        bool restart;  // the engine's restart answer
        bool yes;      // Yes to a question; on the finish page, "restart now" chosen
        Lines exits;
        bool restartAfter;  // the program's restart flag
    } cases[] = {
        {"Main.Cancel.ButtonClick", false, true, {"confirm"}, false},
        {"Main.Close", false, true, {"no confirm"}, false},
        {"Main.Close", false, false, {}, true},
        {"Main.Finish.ButtonClick", false, true, {"no confirm"}, false},
        {"Main.Finish.ButtonClick", true, true, {"no confirm"}, true},
        {"Main.Finish.ButtonClick", true, false, {"no confirm"}, false},
        // Closing the finish page ends the wizard and is no answer to the restart question:
        // nothing restarts, whichever choice stands.
        {"Done.Close", true, true, {"no confirm"}, false},
        {"Done.Close", true, false, {"no confirm"}, false},
    };
    for (const auto& c : cases) {
        application.exits.clear();
        setRebootRequired(true);
        extension_.restart = c.restart;
        yes_ = c.yes;
        WindowRegistry::SetValue(restartNow, c.yes ? "true" : "false");
        section(c.section);
        const std::string name = std::string(c.section) + (c.restart ? " restart" : "") + (c.yes ? " yes" : "");
        EXPECT_EQ(application.exits, c.exits) << name;
        EXPECT_EQ(isRebootRequired(), c.restartAfter) << name;
    }
    // The questions were the two closes'; Finish asks nothing, the page's choice answers.
    EXPECT_EQ(boxes_.size(), 2u);
    // Closing any page runs the frame's close section.
    application.exits.clear();
    yes_ = true;
    ScriptControl::runWindowClose("Select");
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));
    EXPECT_EQ(application.exits, Lines{"no confirm"});
    // Closing the finish page runs its own close section alone: the frame's does not ask too.
    application.exits.clear();
    const std::size_t asked = boxes_.size();
    EXPECT_TRUE(ScriptControl::runWindowClose("Done"));
    EXPECT_TRUE(ScriptControl::RunScript(nullptr));
    EXPECT_EQ(application.exits, Lines{"no confirm"});
    EXPECT_EQ(boxes_.size(), asked);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoWaysOutTest,
                         ::testing::Values("demo/Config/uninstall.cgf", "demo/ConfigCgf/uninstall.cgf"));

TEST_F(CGFDemoScriptTest, TheWelcomePageShowsTheNoteTheMachineCallsFor) {
    ASSERT_TRUE(load());
    const Lines hidden = {"ShowWindow,MonitorNote,false", "ShowWindow,UnplugNote,false",
                          "ShowWindow,SpoolerNote,false"};
    EXPECT_EQ(section("Welcome.Init"), hidden);

    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceStopped));
    Lines expected = hidden;
    expected.push_back("ShowWindow,SpoolerNote,true");
    EXPECT_EQ(section("Welcome.Init"), expected);

    std::uint32_t monitor = 0, window = 0;
    ASSERT_TRUE(plat::addRunningProgram("C:\\Program Files\\Demo Printer Suite\\Monitor\\demostat.exe", monitor));
    ASSERT_TRUE(plat::addProgramWindow({0, monitor, "Demo Status Monitor", true, false}, window));
    expected.back() = "ShowWindow,MonitorNote,true";
    EXPECT_EQ(section("Welcome.Init"), expected);
}

}  // namespace
