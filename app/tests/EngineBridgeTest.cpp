// Engine runs against the scripted test engine installed as "engine.dll": the calling order
// of the exports, the window run that waits (the records shown meanwhile), the popup run, the
// run without a window and without a channel, a missing library or export, a run asked for
// while another goes, and the next run's own server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "app/EngineBridge.h"
#include "app/IpcGui.h"
#include "app/tests/testengine/EngineTestSupport.h"
#include "foundation/IniFile.h"
#include "foundation/SystemPath.h"
#include "platform/Files.h"
#include "platform/NamedObjects.h"
#include "services/AnswersFile.h"
#include "BuildPaths.h"

namespace {

using enginetest::ControlChange;
using enginetest::RecordingGauge;
using enginetest::RecordingText;

const char* const kNotLoaded = "InstallEngine::ourGetProcAddress: DLL has not been loaded.";
const char* const kCouldNotLoad =
    "InstallEngine::loadTheDll: could not load C:\\Program Files\\Acme\\Bin\\engine.dll (error code: 126)";

// The recorded engine calls and control changes pile up over a whole test. Tests with several runs
// therefore note the number of calls beforehand or expect the changes of the runs together.
class EngineBridgeTest : public enginetest::EngineTest {};

TEST_F(EngineBridgeTest, AWindowRunThatWaitsShowsEveryRecordInOrder) {
    installEngine(TEST_ENGINE_PATH);
    loadLanguage();
    add<RecordingGauge>("Bar1");
    add<RecordingGauge>("Bar2");
    add<RecordingText>("Status");
    int popups = 0;
    // The maker only counts its calls here; the run must finish without asking it for a dialog.
    setEnginePopupMaker([&](wxWindow*, const CStdString&) -> wxDialog* {
        ++popups;
        return nullptr;
    });
    // Each record is a type, a number and a text. Going by the changes expected below, type 0 sets
    // the range of the first bar, 1 starts a new step on the second, 2 moves both, 3 sets the
    // status text, 4 shows a message box and 5 names a program to start. Type 6 is unknown and
    // must be passed over without stopping the run.
    answers(
        "[TestRecords]\r\n"
        "r1=0,100,\r\nr2=1,40,\r\nr3=2,10,\r\nr4=3,0,%Status.Removing%\r\nr5=4,0,Done\\nAll removed\r\n"
        "r6=5,0,C:\\Tools\\after.exe /q\r\nr7=2,30,\r\nr8=1,20,\r\nr9=2,5,\r\nr10=5,0,C:\\Tools\\second.exe\r\n"
        "r11=6,3,unknown\r\n"
        "[TestEngine]\r\nReboot=1\r\n");
    app().nameValueText = "LANG=en\nX=1\n";

    // A waiting run makes no popup, even when one is named.
    app().RunEngine("Progress", "Bar1", "Status", "Bar2", true, true);

    EXPECT_FALSE(isEngineRunning());
    EXPECT_EQ(popups, 0);
    // The channel is set up before the other exports are called, and the restart question comes
    // last. Each "done" line, r11's included, shows that the engine got past that record.
    EXPECT_EQ(engineCalls(),
              (std::vector<std::string>{"SetupGuiIpc", "SetLanguageA en", "SetTestMode 1",
                                        "DoUninstallA C:\\answers.isf|LANG=en\nX=1\n|C:\\test.log", "r1 done",
                                        "r2 done", "r3 done", "r4 done", "r5 done", "r6 done", "r7 done", "r8 done",
                                        "r9 done", "r10 done", "r11 done", "GetRebootAlert"}));
    // The numbers of type 2 are added up: r3 moves both bars to 10 and r7 adds 30, giving 40. r8
    // then resets the second bar to 0 with a range of 20, while the first goes on, so r9's 5 takes
    // them to 5 and 45. The status text arrives with its %Status.Removing% already replaced from
    // the language file.
    EXPECT_EQ(changes(), (std::vector<ControlChange>{{"Bar1", "range", "100"},
                                                     {"Bar2", "pos", "0"},
                                                     {"Bar2", "range", "40"},
                                                     {"Bar1", "pos", "10"},
                                                     {"Bar2", "pos", "10"},
                                                     {"Status", "text", "Removing the drivers"},
                                                     {"Bar1", "pos", "40"},
                                                     {"Bar2", "pos", "40"},
                                                     {"Bar2", "pos", "0"},
                                                     {"Bar2", "range", "20"},
                                                     {"Bar1", "pos", "45"},
                                                     {"Bar2", "pos", "5"}}));
    EXPECT_EQ(app().programsToStart, (std::vector<CStdString>{"C:\\Tools\\after.exe /q", "C:\\Tools\\second.exe"}));
    EXPECT_TRUE(app().engineRebootAlert);
    EXPECT_TRUE(logHas("Calling engine with script : C:\\answers.isf"));
    EXPECT_TRUE(logHas("Output log file: C:\\test.log"));
    // The box may appear only after RunEngine has returned, so events are pumped until it is
    // recorded.
    ASSERT_TRUE(enginetest::pumpUntil([&] { return boxes().size() == 1; }));
    // The record's text is split at its written \n: the part before it becomes the caption, the
    // rest the message.
    EXPECT_EQ(boxes()[0].caption, "Done");
    EXPECT_EQ(boxes()[0].text, "All removed");
}

TEST_F(EngineBridgeTest, APopupRunShowsThePopupUntilTheEngineEnds) {
    installEngine(TEST_ENGINE_PATH);
    answers("[TestRecords]\r\nr1=0,50,\r\nr2=2,50,\r\n");
    wxWindow* popupParent = nullptr;
    CStdString popupName;
    setEnginePopupMaker([&](wxWindow* parent, const CStdString& name) -> wxDialog* {
        popupParent = parent;
        popupName = name;
        auto* popup = new wxDialog(parent, wxID_ANY, "progress");
        // The gauge sits in a panel inside the dialog, so the run has to find it by name below the
        // popup's direct children.
        add<RecordingGauge>("PopupBar", new wxPanel(popup));
        return popup;
    });

    // Returns once the end of the engine closed the popup.
    app().RunEngine("Progress", "PopupBar", "", "", false, true);

    // Waiting is off in this call, yet the run is over when it returns: the popup keeps control
    // until the engine ends.
    EXPECT_EQ(popupName, "Progress");
    EXPECT_EQ(popupParent, frame_);
    EXPECT_FALSE(isEngineRunning());
    EXPECT_EQ(engineCalls().back(), "GetRebootAlert");
    EXPECT_EQ(changes(), (std::vector<ControlChange>{{"PopupBar", "range", "50"}, {"PopupBar", "pos", "50"}}));
}

TEST_F(EngineBridgeTest, ARunWithoutAWindowCallsTheExportsInOrderWithoutAChannel) {
    installEngine(TEST_ENGINE_PATH);
    app().language = "en";
    app().nameValueText = "A=1\n";
    // Where the run writes its own answers file when none was given: uninstall.isf in the
    // temporary folder.
    PathObject defaultAnswers = SystemPath(SystemPath::kTemp);
    defaultAnswers.setFileName("uninstall.isf");
    struct Case {
        const char* name;
        bool givenAnswers;
        bool logFile;
        bool window;  // asked for, but without any control name
    };
    for (const Case& c : {Case{"answers file given", true, true, false}, Case{"window without names", true, true, true},
                          Case{"no answers file, no log", false, false, false}}) {
        SCOPED_TRACE(c.name);
        // The calls of earlier cases are still in the list; only those after this position belong
        // to the current case.
        const std::size_t before = engineCalls().size();
        // All cases share one application object. Without emptying both the model and its file
        // name, the last case would still count as having an answers file.
        app().answersFile.Clear();
        app().answersFile.SetFileName("");
        if (c.givenAnswers) answers("[TestRecords]\r\nr1=0,100,\r\nr2=3,0,text\r\n[TestEngine]\r\nReboot=1\r\n");
        getDebugLog().setFileName(c.logFile ? apptest::kLog : "");
        const CStdString answersPath =
            c.givenAnswers ? CStdString(enginetest::kAnswers) : defaultAnswers.getFullPath();
        const std::string logFile = c.logFile ? apptest::kLog : "";

        // In the window case only the fourth name is filled in. That alone opens no channel, so
        // the same calls are expected as without a window.
        app().RunEngine("", "", "", c.window ? "Bar2" : "", c.window, c.window);

        const auto all = engineCalls();
        // The engine notes "no channel" and its records r1 and r2 are not shown, but the uninstall
        // still runs. An absent log file reaches it as an empty last part.
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                  (std::vector<std::string>{"SetupGuiIpc", "no channel", "SetLanguageA en", "SetTestMode 1",
                                            "DoUninstallA " + answersPath + "|A=1\n|" + logFile,
                                            "GetRebootAlert"}));
        // Only the given answers file holds Reboot=1, so the flag must fall back to false in the
        // last case although the earlier cases set it.
        EXPECT_EQ(app().engineRebootAlert, c.givenAnswers);
        EXPECT_EQ(app().ipcGui, nullptr);
        EXPECT_FALSE(isEngineRunning());
        if (!c.givenAnswers) {
            // From an empty model the run still writes a file, holding nothing but the version
            // section.
            EXPECT_EQ(machine_.readFile(answersPath), "[Version]\r\nScriptVersion=10.5.0\r\n\r\n");
        }
    }
}

TEST_F(EngineBridgeTest, AMissingEngineLibraryIsLoggedAndTheRunEnds) {
    add<RecordingGauge>("Bar1");
    answers("[TestEngine]\r\nReboot=1\r\n");
    struct Case {
        const char* name;
        bool window;
        bool wait;
    };
    for (const Case& c : {Case{"no window", false, false}, Case{"window, waiting", true, true},
                          Case{"window, in the background", true, false}}) {
        SCOPED_TRACE(c.name);
        // The log is detached before its file is emptied and attached again afterwards, so that
        // each case counts its own lines only.
        getDebugLog().setFileName("");
        machine_.writeFile(apptest::kLog, "");
        getDebugLog().setFileName(apptest::kLog);
        // Both values start out as something the run must not leave, which proves that it resets
        // them even though no engine was loaded.
        app().engineRebootAlert = true;
        app().removalOutcome = RemovalOutcome::kRemoved;

        app().RunEngine("", c.window ? "Bar1" : "", "", "", c.wait, c.window);
        // Only the background case needs the pumping; the other two have already ended here.
        ASSERT_TRUE(enginetest::pumpUntil([] { return !isEngineRunning(); }));
        EXPECT_EQ(app().removalOutcome, RemovalOutcome::kNoEngine);

        // Loading is tried twice, before and after the script is announced, and each try logs its
        // failure. The five lines that follow match the five exports a complete run calls. The
        // list is the same with and without a window, waiting or not.
        EXPECT_EQ(logLinesStartingWith({"InstallEngine::", "Calling engine", "Output log"}),
                  (std::vector<std::string>{kCouldNotLoad, "Calling engine with script : C:\\answers.isf",
                                            "Output log file: C:\\test.log", kCouldNotLoad, kNotLoaded, kNotLoaded,
                                            kNotLoaded, kNotLoaded, kNotLoaded}));
        EXPECT_FALSE(app().engineRebootAlert);
        EXPECT_TRUE(changes().empty());
    }
}

// How a run ended is the engine's answer, once the end reached this thread; a run going on in
// the background has not ended, whatever it showed meanwhile (the engine holds its run there
// until the test lets it end).
TEST_F(EngineBridgeTest, TheRunsOutcomeIsTheEnginesAnswer) {
    installEngine(TEST_ENGINE_PATH);
    add<RecordingGauge>("Bar1");
    // The test and the engine meet at this event by name; the engine learns the name from the Hold
    // entry of the answers file.
    const char* const kRelease = "EngineBridgeTest.release";
    struct Case {
        const char* name;
        const char* result;  // DoUninstallA's answer
        bool window;
        bool wait;
        RemovalOutcome outcome;
    };
    for (const Case& c : {Case{"done, no window", "1", false, false, RemovalOutcome::kRemoved},
                          Case{"failed, no window", "0", false, false, RemovalOutcome::kFailed},
                          Case{"done, waiting", "1", true, true, RemovalOutcome::kRemoved},
                          Case{"failed, waiting", "0", true, true, RemovalOutcome::kFailed},
                          Case{"done, in the background", "1", true, false, RemovalOutcome::kRemoved},
                          Case{"failed, in the background", "0", true, false, RemovalOutcome::kFailed}}) {
        SCOPED_TRACE(c.name);
        // Only a background run returns while the engine is still going, so only there can the
        // state in between be observed.
        const bool background = c.window && !c.wait;
        plat::NamedEvent release;
        if (background) {
            // Created before the run starts, so that the event is there by the time the engine
            // holds.
            ASSERT_TRUE(release.create(kRelease));
        }
        answers(std::string("[TestRecords]\r\nr1=0,10,\r\n[TestEngine]\r\nResult=") + c.result + "\r\n" +
                (background ? std::string("Hold=") + kRelease + "\r\n" : ""));
        // A value none of the cases expects, so an outcome left over from before cannot pass for
        // the engine's answer.
        app().removalOutcome = RemovalOutcome::kNotWritten;
        const std::size_t calls = engineCalls().size();
        // Searches only the calls made since this case began; a "held" from an earlier background
        // case must not count.
        const auto held = [&] {
            const auto all = engineCalls();
            return std::find(all.begin() + static_cast<long>(calls), all.end(), "held") != all.end();
        };

        app().RunEngine("", c.window ? "Bar1" : "", "", "", c.wait, c.window);
        if (background) {
            EXPECT_TRUE(isEngineRunning());
            // Starting the run has already replaced the preset value by kNone, before the engine
            // has answered.
            EXPECT_EQ(app().removalOutcome, RemovalOutcome::kNone);
            // Its record shown and the engine held: still going, still no outcome.
            ASSERT_TRUE(enginetest::pumpUntil(held));
            EXPECT_TRUE(isEngineRunning());
            EXPECT_EQ(app().removalOutcome, RemovalOutcome::kNone);
            // Must come before the wait for the end: the engine holds until the event is set, so
            // pumping first would wait in vain.
            ASSERT_TRUE(release.set());
        }
        ASSERT_TRUE(enginetest::pumpUntil([] { return !isEngineRunning(); }));

        EXPECT_EQ(app().removalOutcome, c.outcome);
        // Confirms that the engine held in the background cases and in no other, so the checks in
        // between did look at a run still going.
        EXPECT_EQ(held(), background);
    }
}

TEST_F(EngineBridgeTest, MissingExportsAreSkippedWithoutALogLine) {
    // This library lacks some exports: SetTestMode and GetRebootAlert are absent from the calls
    // expected below, while the rest keep their order.
    installEngine(TEST_ENGINE_PARTIAL_PATH);
    add<RecordingGauge>("Bar1");
    app().language = "en";
    answers("[TestRecords]\r\nr1=0,100,\r\n[TestEngine]\r\nReboot=1\r\n");
    // Set beforehand, so the check after the run shows that the flag is cleared and not merely
    // untouched.
    app().engineRebootAlert = true;

    app().RunEngine("", "Bar1", "", "", true, true);

    EXPECT_EQ(engineCalls(), (std::vector<std::string>{"SetupGuiIpc", "SetLanguageA en",
                                                       "DoUninstallA C:\\answers.isf||C:\\test.log", "r1 done"}));
    // Without GetRebootAlert no restart is reported.
    EXPECT_FALSE(app().engineRebootAlert);
    // Unlike a library that did not load, an export that is not there leaves no InstallEngine line
    // in the log.
    EXPECT_TRUE(logLinesStartingWith({"InstallEngine::"}).empty());
    // The channel works without the missing exports: the record still reaches its bar.
    EXPECT_EQ(changes(), (std::vector<ControlChange>{{"Bar1", "range", "100"}}));
}

TEST_F(EngineBridgeTest, ARunAskedForWhileAnotherGoesIsRefusedAndTheNextRunHasItsOwnServer) {
    installEngine(TEST_ENGINE_PATH);
    add<RecordingGauge>("Bar1");
    add<RecordingGauge>("Bar3");
    answers("[TestRecords]\r\nr1=0,100,\r\n");

    // In the background: the engine waits until this thread shows its record.
    app().RunEngine("", "Bar1", "", "", false, true);
    // Certain at this point, because the engine cannot get past its record until this thread pumps
    // events.
    EXPECT_TRUE(isEngineRunning());
    // This call asks to wait, but being refused it returns at once; the first run goes on
    // undisturbed.
    app().RunEngine("", "Bar3", "", "", true, true);
    EXPECT_TRUE(logHas("UninstallApp::RunEngine: the engine is still running; this run is refused."));
    ASSERT_TRUE(enginetest::pumpUntil([] { return !isEngineRunning(); }));

    // The first run's server is still open; the next run replaces it with one for its names.
    ASSERT_NE(app().ipcGui, nullptr);
    // The answers are replaced only after the first run has ended, so that each run reads its own
    // record.
    answers("[TestRecords]\r\nr1=0,60,\r\n");
    app().RunEngine("", "Bar3", "", "", true, true);

    // The range of 60 must go to Bar3. Had the first run's server been kept, it would have gone to
    // Bar1, and had the refused run been carried out, there would be a third change.
    EXPECT_EQ(changes(), (std::vector<ControlChange>{{"Bar1", "range", "100"}, {"Bar3", "range", "60"}}));
    int runs = 0;
    // rfind with position 0 tests for a prefix; the comparison adds 1 for each uninstall call, and
    // the refused run must not add one.
    for (const auto& call : engineCalls()) runs += call.rfind("DoUninstallA ", 0) == 0;
    EXPECT_EQ(runs, 2);
}

// The answers file this program writes holds every printer's and driver's name in a form that
// reads back as that name: where the INI format cannot hold a name as it is, between double
// quotes with "=" and "%" escaped. The selection itself keeps the names.
TEST_F(EngineBridgeTest, TheWrittenAnswersFileHoldsEveryNameAsItReadsBack) {
    installEngine(TEST_ENGINE_PATH);
    // Names that need the quoted form begin with a bracket, a semicolon, a hash, a blank or a
    // quote, or contain "=". Office and "50% Lab" are written as they are, since a percent sign
    // matters only inside the quotes.
    const std::vector<std::string> printers = {"Office",          "[Lab] Colour Laser", "Lab=Colour", ";Lab Colour",
                                               "#3 Colour Laser", " Lab Colour",        "\"Quoted\"", "50% Lab"};
    for (const auto& printer : printers) app().answersFile.SetValue("Printers", printer, "2");
    app().answersFile.SetValue("Drivers", "Lab=Driver", "2");
    PathObject path = SystemPath(SystemPath::kTemp);
    path.setFileName("uninstall.isf");

    app().RunEngine("", "", "", "", false, false);

    // A name that already has quotes gets a second pair, so that taking one pair off when reading
    // gives back the original. The version section is added although the selection did not set it.
    EXPECT_EQ(machine_.readFile(path.getFullPath()),
              "[Printers]\r\nOffice=2\r\n\"[Lab] Colour Laser\"=2\r\n\"Lab%3DColour\"=2\r\n\";Lab Colour\"=2\r\n"
              "\"#3 Colour Laser\"=2\r\n\" Lab Colour\"=2\r\n\"\"Quoted\"\"=2\r\n50% Lab=2\r\n\r\n"
              "[Drivers]\r\n\"Lab%3DDriver\"=2\r\n\r\n[Version]\r\nScriptVersion=10.5.0\r\n\r\n");
    // A plain IniFile returns the entries as they stand in the file, so each has to pass through
    // decodeName before it is compared.
    IniFile back(path.getFullPath());
    std::vector<std::string> names;
    for (const auto& [entry, value] : IniPairs(back.GetSection("Printers")))
        names.push_back(AnswersFile::decodeName(entry));
    EXPECT_EQ(names, printers);
    // Encoding for the file must leave the model alone: the entry is still found under its plain
    // name.
    EXPECT_EQ(app().answersFile.GetValue("Printers", "Lab=Colour"), "2");
    EXPECT_EQ(engineCalls().back(), "GetRebootAlert");
}

// An answers file that cannot be written runs no engine: the file on disk is not this run's (an
// earlier run's would hand the engine an old selection). The run says so in the debug log and to
// the user; the next run may go.
TEST_F(EngineBridgeTest, AnAnswersFileThatCannotBeWrittenRunsNoEngine) {
    installEngine(TEST_ENGINE_PATH);
    // Supplies the box's texts. The %s is replaced by the path of the answers file, as the check
    // of the box shows.
    machine_.writeFile("C:\\Lang\\en.nls",
                       "[Uninstall]\r\nAnswersNotWritten=Could not write %s.\r\nUNINST_ERROR_TITLE=Acme Uninstall\r\n");
    NlsFile::LoadFile("C:\\Lang\\en.nls", "en");
    add<RecordingGauge>("Bar1");
    PathObject answersPath = SystemPath(SystemPath::kTemp);
    answersPath.setFileName("uninstall.isf");
    const std::string path = answersPath.getFullPath();
    // Has the shape of a file this program writes but a different selection, so any overwriting
    // would show in the comparison after the run.
    const std::string earlier = "[Uninstall]\r\nTools=2\r\n\r\n[Version]\r\nScriptVersion=10.5.0\r\n\r\n";
    struct Case {
        const char* name;
        bool readOnly;        // the earlier run's file cannot be replaced
        const char* section;  // where the selection names its printer
    };
    // Two separate causes of the same failure: the target file is read-only, or the model holds a
    // section whose "]" would end its header too early.
    for (const Case& c : {Case{"an earlier file that cannot be replaced", true, "Printers"},
                          Case{"a section name the format cannot hold", false, "Lab]Colour"}}) {
        SCOPED_TRACE(c.name);
        machine_.writeFile(path, earlier);
        if (c.readOnly) {
            ASSERT_TRUE(plat::setFileAttributes(path, plat::kAttrReadOnly));
        }
        // With the file name empty the run has to write its own file, which is the step meant to
        // fail here.
        app().answersFile.Clear();
        app().answersFile.SetFileName("");
        app().answersFile.SetValue(c.section, "Office", "2");
        const std::size_t calls = engineCalls().size(), shown = boxes().size();
        // Preset to success, so an outcome the run failed to set would be noticed.
        app().removalOutcome = RemovalOutcome::kRemoved;

        app().RunEngine("", "Bar1", "", "", true, true);

        // No new calls at all: the run stops before the engine's first export, not just before the
        // uninstall.
        EXPECT_EQ(engineCalls().size(), calls);
        EXPECT_EQ(app().removalOutcome, RemovalOutcome::kNotWritten);
        EXPECT_FALSE(isEngineRunning());
        // The failed write must leave the earlier file whole, neither emptied nor half replaced.
        EXPECT_EQ(machine_.readFile(path), earlier);
        EXPECT_TRUE(
            logHas("UninstallApp::RunEngine: could not write the answers file " + path + "; nothing is removed."));
        ASSERT_EQ(boxes().size(), shown + 1);
        EXPECT_EQ(boxes().back().caption, "Acme Uninstall");
        EXPECT_EQ(boxes().back().text, "Could not write " + path + ".");
        if (c.readOnly) {
            // Lifts the read-only attribute so that the next round and the final run can write to
            // the same path.
            ASSERT_TRUE(plat::setFileAttributes(path, plat::kAttrNormal));
        }
    }
    // Written, it is the engine's.
    app().answersFile.Clear();
    // The same application object now holds a selection that can be written, which shows that the
    // two failures did not block later runs.
    app().answersFile.SetValue("Printers", "Office", "2");
    app().RunEngine("", "Bar1", "", "", true, true);
    ASSERT_FALSE(engineCalls().empty());
    EXPECT_EQ(engineCalls().back(), "GetRebootAlert");
    EXPECT_EQ(machine_.readFile(path), "[Printers]\r\nOffice=2\r\n\r\n[Version]\r\nScriptVersion=10.5.0\r\n\r\n");
}

}  // namespace
