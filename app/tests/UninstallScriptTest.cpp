// The uninstaller's own script commands and script strings: "#", "@" and "!" strings,
// WriteToScript's chain of sections, the formatting commands, the print-queue test, the
// action command without an action factory, the language request, and StartUninstall with
// the generated or a chosen answers file against the scripted test engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "app/UninstallScript.h"
#include "app/tests/testengine/EngineTestSupport.h"
#include "foundation/NlsFile.h"
#include "foundation/Registry.h"
#include "script/ScriptBlock.h"
#include "script/ScriptControl.h"
#include "services/UninstallLog.h"
#include "foundation/SystemPath.h"
#include "gui/GuiEvents.h"
#include "gui/WindowRegistry.h"
#include "BuildPaths.h"

namespace {

using Arguments = std::vector<CStdString>;

// Calls the script commands by name on the application's own UninstallScript. Variables, answers
// file and registered controls carry over from one call to the next within a case, so later steps
// build on earlier ones unless a case clears them.
class UninstallScriptTest : public enginetest::EngineTest {
protected:
    UninstallScriptTest() {
        // The boxes of a refused StartUninstall take their captions and texts from here, two
        // strings from [Global] and two from [Script]. Word serves the cases that resolve %Word%.
        machine_.writeFile("C:\\Lang\\en.nls",
                           "[Global]\r\nScriptNoinstalloptions=The file holds no uninstall options.\r\n"
                           "SelectExistingScript=Choose another file\r\nWord=text\r\n"
                           "[Script]\r\nScriptInvalid=The file was not found.\r\nScriptInvalidTitle=No such file\r\n");
        NlsFile::LoadFile("C:\\Lang\\en.nls", "en");
    }

    // The result is 1 for a command that was handled, even when its parameters were wrong and only
    // a log line came of it. It is 0 when StartUninstall refuses a chosen file, and -1 for a name
    // that is not a command of this extension.
    int run(const char* name, Arguments arguments) { return script().RunScript(name, arguments); }
    UninstallScript& script() { return app().uninstallScript; }
    // Looking a name up with [] also creates it, empty, so this cannot tell a missing variable
    // from an empty one; count() can.
    CStdString variable(const char* name) { return (*app().variableMap)[name]; }

    // A registered control holding a value, as the window registry keeps it for the scripts.
    void control(const char* name, const char* value) {
        // The value is stored in the registry under the id, not in the panel, which only stands in
        // as the window. The frame is the panel's parent and deletes it.
        const int id = WindowRegistry::Register(name);
        WindowRegistry::SetWindow(id, new wxPanel(frame_));
        WindowRegistry::SetValue(id, value);
    }

    // Goes through a written file so that section order, blank lines and line ends are compared
    // too. A model without sections gives the empty text.
    std::string answersBytes() {
        app().answersFile.Write("C:\\written.isf");
        return machine_.readFile("C:\\written.isf");
    }
};

TEST_F(UninstallScriptTest, ScriptStringsResolveControlsAnswersAndVariables) {
    control("Path", "a.b.c");
    app().answersFile.SetValue("Printers", "Office", "2");
    (*app().variableMap)["Where"] = "Uninstall.Printers";
    (*app().variableMap)["Name"] = "Office";
    // A string that does not resolve comes back unchanged in the output, with false as the result.
    struct Case {
        const char* input;
        const char* output;
        bool resolved;
    };
    // The number after "#name:" says how many dotted parts are cut from the end of the control's
    // value, and text after it is appended. From "a.b.c", 1 leaves "a.b"; 2 leaves "a", which with
    // ".x" gives "a.x"; 5 is more than there are and leaves only ".x". An answer or variable that
    // does not exist resolves to the empty text, whereas a missing control is a failure.
    const Case cases[] = {
        {"#Path", "a.b.c", true},
        {"#path:1", "a.b", true},
        {"#Path:2.x", "a.x", true},
        {"#Path:5.x", ".x", true},
        {"#Missing:1", "#Missing:1", false},
        {"@Printers.Office", "2", true},
        {"@Printers.Nobody", "", true},
        // The section is the last part of what the text before the last dot resolves to.
        {"@!Where.!Name", "2", true},
        {"@Printers", "@Printers", false},
        {"!NAME", "Office", true},
        {"!Name.suffix", "Office.suffix", true},
        {"!Never", "", true},
        {"%Word%", "text", true},
        {"plain", "plain", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // A fresh string for each case, so that no earlier result can pass for this one.
        CStdString out;
        EXPECT_EQ(script().resolveString(c.input, out), c.resolved);
        EXPECT_EQ(out, c.output);
    }
    // A variable asked for is there afterwards, empty.
    EXPECT_EQ(app().variableMap->count("Never"), 1u);
}

TEST_F(UninstallScriptTest, WriteToScriptChainsItsSectionsWithOnes) {
    (*app().variableMap)["Part"] = "x.Drivers";
    struct Case {
        Arguments arguments;
        const char* bytes;
    };
    // The last part of the path is the key and the one before it the section; each section is also
    // entered as a key with the value 1 in the section ahead of it. So Uninstall.Printers.Office
    // writes Printers=1 under [Uninstall] and Office=1 under [Printers]. True and false become 1
    // and 0 in either letter case, other text is stored as resolved, and of "x.Drivers" only the
    // last part counts.
    const Case cases[] = {
        {{"Uninstall.Printers.Office", "true"}, "[Uninstall]\r\nPrinters=1\r\n\r\n[Printers]\r\nOffice=1\r\n\r\n"},
        {{"Uninstall.!Part.Laser", "FALSE"}, "[Uninstall]\r\nDrivers=1\r\n\r\n[Drivers]\r\nLaser=0\r\n\r\n"},
        {{"Options.Mode", "%Word%"}, "[Options]\r\nMode=text\r\n\r\n"},
        {{"Options.Mode"}, "[Options]\r\nMode=\r\n\r\n"},
        // Nothing without a section, or with a part that does not resolve.
        {{"Mode", "1"}, ""},
        {{"#Missing.Mode", "1"}, ""},
        // Lines that would read back as other keys or sections are refused.
        {{"Options.a=b", "1"}, "[Options]\r\n\r\n"},
        {{"Opt]ions.Mode", "1"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        // All cases write into the same model, so what the last one left has to go first.
        app().answersFile.Clear();
        EXPECT_EQ(run("WriteToScript", c.arguments), 1);
        EXPECT_EQ(answersBytes(), c.bytes);
    }
    app().answersFile.Clear();
    // An unresolved value is noticed after the section was made: [Options] stays, without the key.
    EXPECT_EQ(run("WriteToScript", {"Options.Mode", "#Missing"}), 1);
    EXPECT_EQ(answersBytes(), "[Options]\r\n\r\n");
    EXPECT_TRUE(logHas("ScriptControl::RunScript:WriteToScript: Unable to resolve script string : #Missing"));
    EXPECT_EQ(run("WriteToScript", {}), 1);
    EXPECT_TRUE(logHas("ScriptControl::RunScript:WriteToScript: Invalid parameters."));

    // ClearScript keeps the file's name.
    app().answersFile.SetFileName("C:\\kept.isf");
    EXPECT_EQ(run("ClearScript", {"anything"}), 1);
    EXPECT_EQ(app().answersFile.GetSectionCount(), 0u);
    EXPECT_EQ(app().answersFile.GetFileName(), "C:\\kept.isf");
}

TEST_F(UninstallScriptTest, VariablesAndFormatting) {
    control("Box", "Laser");
    // "#Box" is resolved before it is stored, so the variable holds the control's value and not
    // the reference.
    EXPECT_EQ(run("SetVariable", {"Who", "#Box"}), 1);
    EXPECT_EQ(variable("who"), "Laser");
    EXPECT_EQ(run("SetVariable", {"Who"}), 1);  // wrong count: nothing changes
    EXPECT_EQ(variable("Who"), "Laser");

    // The arguments are the source, the placeholder, its replacement and the variable for the
    // result. Every occurrence of the placeholder is replaced.
    EXPECT_EQ(run("FormatString", {"Remove %P% now, %P%", "%P%", "!Who", "Text"}), 1);
    EXPECT_EQ(variable("Text"), "Remove Laser now, Laser");
    EXPECT_EQ(run("FormatString", {"!Empty", "x", "y", "Text"}), 1);  // an empty source changes nothing
    EXPECT_EQ(variable("Text"), "Remove Laser now, Laser");

    // The first argument is the format and the last the variable for the result; those between
    // fill the conversions in order.
    EXPECT_EQ(run("FormatStringEx", {"Removing %s from %s.", "!Who", "C:", "Out"}), 1);
    EXPECT_EQ(variable("Out"), "Removing Laser from C:.");
    // Text after the last filled piece is dropped; no values give the empty text.
    EXPECT_EQ(run("FormatStringEx", {"%s and %s", "one", "Out"}), 1);
    EXPECT_EQ(variable("Out"), "one and ");
    // With only the format and the target there is no value to fill in, and the target is set to
    // the empty text instead of being left as it was.
    EXPECT_EQ(run("FormatStringEx", {"%s", "Out"}), 1);
    EXPECT_EQ(variable("Out"), "");

    // Any conversion takes the text: a script's format never reads a missing argument.
    const std::pair<const char*, const char*> pieces[] = {
        {"[%s]", "[ab]"}, {"[%5s]", "[   ab]"}, {"[%-4s]", "[ab  ]"}, {"[%.1s]", "[a]"},
        {"[%d]", "[ab]"}, {"[%ls]", "[ab]"},   {"100%% [%s]", "100% [ab]"}, {"[%", "[%"}};
    // Width and precision are kept, while the conversion letter and length prefix do not matter:
    // %d and %ls print the text as %s does. An unfinished "[%" is copied as it stands.
    for (const auto& [format, expected] : pieces) EXPECT_EQ(formatWithText(format, "ab"), expected) << format;
}

TEST_F(UninstallScriptTest, PrinterBusyAndActionsAndLanguage) {
    // The second argument singles out the printer that is to count as busy.
    ASSERT_TRUE(seedPrinters({"Idle", "Busy"}, "Busy"));
    control("Chosen", "Busy");
    EXPECT_EQ(run("PrinterBusy", {"Idle", "A"}), 1);
    // The printer's name may be a script string: "#Chosen" yields Busy.
    EXPECT_EQ(run("PrinterBusy", {"#Chosen", "B"}), 1);
    // A printer that does not exist is reported as not busy, without an error.
    EXPECT_EQ(run("PrinterBusy", {"Nobody", "C"}), 1);
    EXPECT_EQ(variable("A"), "false");
    EXPECT_EQ(variable("B"), "true");
    EXPECT_EQ(variable("C"), "false");
    EXPECT_EQ(run("PrinterBusy", {"Idle"}), 1);
    EXPECT_TRUE(logHas("ScriptControl::RunScript:PrinterBusy: Invalid parameters."));

    (*app().variableMap)["Done"] = "true";
    // Done held "true" before, so "false" shows that the command wrote its result for the unknown
    // keyword.
    EXPECT_EQ(run("RunUnInstallAction", {"Done", "NoSuchAction", "a", "b|c"}), 1);
    EXPECT_EQ(variable("Done"), "false");
    // The engine's factory makes and performs the action of a known keyword (its parameters
    // resolved through the script host, which hands them to this extension).
    machine_.writeFile("C:\\Script\\t.cgf", "[Main.Init]\r\n");
    // The action resolves its parameters through the script host, so the host has to be set up
    // before the command runs.
    ASSERT_TRUE(ScriptControl::Initialize(&app(), &script(), "C:\\Script\\t.cgf", nullptr, *app().variableMap));
    EXPECT_EQ(run("RunUnInstallAction", {"Done", "RegistryEntry", "ADD", "HKLM", "Software\\Script", "V", "STR", "x"}),
              1);
    // Undoes Initialize, which was given this case's application, script and variables, before the
    // remaining commands run.
    ScriptControl::ResetForTests();
    EXPECT_EQ(variable("Done"), "true") << ::testing::PrintToString(logLines());
    EXPECT_EQ(Registry().ReadString("HKLM", "Software\\Script", "V"), "x");

    wxString requested;
    // The language arrives as the string of an event sent to the frame, not as a result of the
    // command. The handler writes to a local variable and so must not be called after this case
    // ends.
    frame_->Bind(kEvtChangeLanguage, [&](wxCommandEvent& event) { requested = event.GetString(); });
    EXPECT_EQ(run("ChangeLanguage", {"!Lang"}), 1);
    (*app().variableMap)["Lang"] = "de";
    EXPECT_EQ(run("ChangeLanguage", {"!Lang"}), 1);
    // Runs pending events until the handler has seen the second request; the first was made while
    // Lang was still unset and so named no language.
    ASSERT_TRUE(enginetest::pumpUntil([&] { return requested == "de"; }));

    EXPECT_EQ(run("NotOurs", {}), -1);
    const auto names = script().commandNames();
    for (const char* name : {"StartUninstall", "WriteToScript", "SetVariable", "FormatStringEx", "RunUnInstallAction"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// A registry line the wizard's script runs is judged as the removal's own are: Windows' keys and
// what another product's records name stay, a vendor's key nobody else records goes.
TEST_F(UninstallScriptTest, RunUnInstallActionKeepsWindowsKeysAndAnotherProductsRegistry) {
    Registry registry;
    RegistryValue one;
    one.kind = RegistryValue::kText;
    one.text = "1";
    // The order matters: the first three have to survive and the last has to go, and the loop at
    // the end checks the survivors by index.
    const std::pair<const char*, const char*> values[] = {
        {"SYSTEM\\CurrentControlSet\\Control\\Session Manager", "BootExecute"},
        {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "OtherViewer"},
        {"SOFTWARE\\Other Viewer", "InstallDir"},
        {"SOFTWARE\\Acme", "Path"}};
    for (const auto& [key, name] : values) {
        ASSERT_TRUE(registry.CreateKey("HKLM", key));
        ASSERT_TRUE(registry.WriteValue("HKLM", key, name, one));
    }
    // The other product's records name one value below the Run key and the whole key
    // SOFTWARE\Other Viewer. Nothing here names SOFTWARE\Acme.
    machine_.writeFile(UninstallLog::getFilePath(),
                       "[Install]\r\nTools,ACME=1\r\nViewer,OTHERAPP=1\r\n\r\n[Viewer_Reg,OTHERAPP]\r\n"
                       "HKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run,OtherViewer=1\r\n"
                       "HKLM,SOFTWARE\\Other Viewer=2\r\n");
    // Tells the log whose run this is: with ACME as the product, the OTHERAPP entries count as
    // another product's.
    getUninstallLog().SetProductKey("ACME");
    ASSERT_TRUE(getUninstallLog().Load(false, false));
    machine_.writeFile("C:\\Script\\t.cgf", "[Main.Init]\r\n");
    ASSERT_TRUE(ScriptControl::Initialize(&app(), &script(), "C:\\Script\\t.cgf", nullptr, *app().variableMap));
    // Two wipes of keys that belong to Windows, the deletion of a value and the wipe of a key that
    // OTHERAPP recorded, and last the one line that may take effect.
    const std::vector<Arguments> lines = {
        {"Done", "RegistryEntry", "WIPEOUT", "HKLM", "SYSTEM"},
        {"Done", "RegistryEntry", "WIPEOUT", "HKLM", "SOFTWARE\\Microsoft"},
        {"Done", "RegistryEntry", "DELETE", "HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "OtherViewer"},
        {"Done", "RegistryEntry", "WIPEOUT", "HKLM", "SOFTWARE\\Other Viewer"},
        {"Done", "RegistryEntry", "WIPEOUT", "HKLM", "SOFTWARE\\Acme"}};
    for (const auto& line : lines) {
        (*app().variableMap)["Done"] = "";
        EXPECT_EQ(run("RunUnInstallAction", line), 1);
        // A refused line still reports "true", so the variable does not tell whether anything was
        // removed; only the registry and the log do. It is emptied before each line so that an
        // earlier "true" cannot count.
        EXPECT_EQ(variable("Done"), "true") << line[4];
    }
    ScriptControl::ResetForTests();
    // The uninstall log is shared by the whole program, so its records and product key are taken
    // back for the cases that follow.
    getUninstallLog().Clear();
    getUninstallLog().SetProductKey("");
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(registry.ValueExists("HKLM", values[i].first, values[i].second)) << values[i].first;
    EXPECT_FALSE(registry.KeyExists("HKLM", "SOFTWARE\\Acme"));
    EXPECT_TRUE(logHas("RegistryAction::wipeOut: refusing to wipe HKLM\\SYSTEM (a key of Windows')"));
    EXPECT_TRUE(
        logHas("RegistryAction::wipeOut: refusing to wipe HKLM\\SOFTWARE\\Other Viewer (another product's "
               "records name it or what it holds)"));
}

// The fourth argument names a control holding the path of a chosen answers file. Left empty, as
// here, it makes the command write the application's own answers to the temporary folder and hand
// that file to the engine.
TEST_F(UninstallScriptTest, StartUninstallWaitsOnlyWithFiveArgumentsEndingInWait) {
    installEngine(TEST_ENGINE_PATH);
    add<enginetest::RecordingGauge>("Bar1");
    add<enginetest::RecordingText>("Status");
    // The program writes its answers file: "uninstall.isf" in the temporary folder.
    app().answersFile.SetValue("TestRecords", "r1", "0,10,");
    PathObject generated = SystemPath(SystemPath::kTemp);
    generated.setFileName("uninstall.isf");

    // The last word is matched in any letter case. The command comes back only when the engine has
    // finished, so its calls can be examined at once.
    EXPECT_EQ(run("StartUninstall", {"", "Bar1", "Status", "", "WAIT"}), 1);
    EXPECT_FALSE(isEngineRunning());
    EXPECT_EQ(engineCalls().back(), "GetRebootAlert");
    // Only the start of the call is compared, because more arguments follow the bar.
    EXPECT_EQ(engineCalls()[3].rfind("DoUninstallA " + generated.getFullPath() + "|", 0), 0u) << engineCalls()[3];

    // The selection changed since: the next run gets the file written anew.
    app().answersFile.SetValue("Uninstall", "Printers", "0");
    EXPECT_EQ(run("StartUninstall", {"", "Bar1", "Status", "", "wait", ""}), 1);
    EXPECT_TRUE(isEngineRunning());  // six arguments: it does not wait
    // The engine's work goes on after the command returned, so this thread keeps handling events
    // until it ends; only then is the case free to finish.
    ASSERT_TRUE(enginetest::pumpUntil([] { return !isEngineRunning(); }));
    // The [Version] section is not set by the test but comes with the start of an uninstallation.
    // It stands before [Uninstall] because the first run had added it before the Printers answer
    // was set.
    EXPECT_EQ(machine_.readFile(generated.getFullPath()),
              "[TestRecords]\r\nr1=0,10,\r\n\r\n[Version]\r\nScriptVersion=10.5.0\r\n\r\n"
              "[Uninstall]\r\nPrinters=0\r\n\r\n");

    EXPECT_EQ(run("StartUninstall", {"Bar1"}), 1);
    EXPECT_TRUE(logHas("ScriptControl::RunScript:StartUninstall: Invalid parameters."));
}

TEST_F(UninstallScriptTest, StartUninstallTakesAChosenAnswersFileOnlyWhenTheEngineAcceptsIt) {
    installEngine(TEST_ENGINE_PATH);
    add<enginetest::RecordingText>("Status");
    // The [TestEngine] section steers the scripted engine: Valid decides whether it accepts the
    // file.
    const std::string chosen = "[Uninstall]\r\nDrivers=2\r\n[TestEngine]\r\nValid=1\r\n";
    machine_.writeFile("C:\\chosen.isf", chosen);
    machine_.writeFile("C:\\other.isf", "[TestEngine]\r\nValid=0\r\n");
    // An answer already in the model, to show that a refused file leaves it alone.
    app().answersFile.SetValue("Uninstall", "Printers", "2");

    struct Case {
        const char* path;
        const char* caption;
        const char* text;
    };
    // A missing file and an empty path get the same box. The third file exists, but the engine
    // turns it down, which gives another caption and text.
    const Case refused[] = {{"C:\\missing.isf", "No such file", "The file was not found."},
                            {"", "No such file", "The file was not found."},
                            {"C:\\other.isf", "Choose another file", "The file holds no uninstall options."}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.path);
        // Drops the control registered for the previous case, so that AnswersPath stands for this
        // case's path.
        WindowRegistry::ResetForTests();
        control("AnswersPath", c.path);
        // Calls and boxes pile up over the cases, so each case looks only at what was added after
        // these counts.
        const std::size_t calls = engineCalls().size();
        const std::size_t shown = boxes().size();
        // Set to the opposite of what is expected: the condition checked below holds only if the
        // refusal replaces it.
        app().removalOutcome = RemovalOutcome::kRemoved;
        EXPECT_EQ(run("StartUninstall", {"", "", "Status", "AnswersPath", "wait"}), 0);
        // Nothing was removed, as the script's conditions see it.
        EXPECT_TRUE(
            std::unique_ptr<ScriptBlock>(app().uninstallScript.createBlock(nullptr))->evalCondition(
                "CheckUninstallResult(refused)"));
        // An assertion, because the checks after it read the last box and would otherwise look at
        // an older one or at none.
        ASSERT_EQ(boxes().size(), shown + 1);
        EXPECT_EQ(boxes().back().caption, c.caption);
        EXPECT_EQ(boxes().back().text, c.text);
        EXPECT_EQ(boxes().back().style, kStyleStopOk);
        // Validation is the one call allowed for a refused file. If the engine was not asked at
        // all, the loop has nothing to check.
        for (std::size_t i = calls; i < engineCalls().size(); ++i)
            EXPECT_EQ(engineCalls()[i].rfind("ValidateScriptA ", 0), 0u) << engineCalls()[i];
        // The answers file keeps its content and (no) name.
        EXPECT_EQ(app().answersFile.GetFileName(), "");
        EXPECT_EQ(app().answersFile.GetValue("Uninstall", "Printers"), "2");
    }

    // The reset also forgets the Status control, which is therefore added again before the
    // accepted run.
    WindowRegistry::ResetForTests();
    add<enginetest::RecordingText>("Status");
    control("AnswersPath", "C:\\chosen.isf");
    EXPECT_EQ(run("StartUninstall", {"", "", "Status", "AnswersPath", "wait"}), 1);
    const auto calls = engineCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ValidateScriptA C:\\chosen.isf"), calls.end());
    // The engine is given the chosen file's own path, not that of a generated copy in the
    // temporary folder.
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& call) { return call.rfind("DoUninstallA C:\\chosen.isf|", 0) == 0; }),
              calls.end());
    // Merged into the model, and handed over as it stands on disk.
    EXPECT_EQ(app().answersFile.GetValue("Uninstall", "Drivers"), "2");
    // The merge goes one way, from the file into the model; the user's file is not rewritten with
    // the combined answers.
    EXPECT_EQ(machine_.readFile("C:\\chosen.isf"), chosen);
}

}  // namespace
