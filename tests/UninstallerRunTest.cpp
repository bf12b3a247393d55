// The real uninstaller on fresh machines: the silent run with its answers file and debug
// log, and the ways a start can go.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Mutex.h"
#include "tests/E2eSupport.h"
#include "BuildPaths.h"

namespace {

using e2e::ProductMachine;

const char* const kInstanceMutex = "{6491AB68-185E-4d39-A63D-E7133CA81AB2-InstallGui}";

// What the small product leaves in the answers file, byte for byte: the printers of the
// catalogued driver (one with a waiting job), the driver only the log knows, this product's
// components (the shared one too, the other product's not), the children of Tools.
const char* const kCollected =
    "[Uninstall]\r\nPrinters=2\r\nDrivers=2\r\nShared Fonts=2\r\nTools=2\r\n\r\n"
    "[Printers]\r\nAcme Lab=3\r\nAcme Office=2\r\n\r\n"
    "[Drivers]\r\nAcme Legacy=2\r\n\r\n"
    "[Tools]\r\nHelp Files=2\r\n\r\n";
const char* const kVersion = "[Version]\r\nScriptVersion=10.5.0\r\n\r\n";

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string finishedLine() { return std::string("* Finished Uninstallation GUI : ") + e2e::kDateText; }

TEST(UninstallerRun, SilentRunWritesTheAnswersFileAndTheLogFromBannerToClosingLine) {
    ProductMachine pm;
    const std::string answers = ProductMachine::tempFile("uninstall.isf");
    auto result = pm.run("/S:yes /O:C:\\run.log");
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(pm.read(answers), std::string(kCollected) + kVersion);

    auto log = pm.logLines();
    const std::vector<std::string> banner{
        "*",
        "/" + std::string(71, '-') + "\\",
        std::string("| ") + e2e::kDateText,
        std::string("| ") + e2e::kProgram,
        "| Version: 10.5.0",
        "| Uninstall GUI",
        "| Uninstaller interface. Gather uninstall info from user.",
        "\\" + std::string(71, '-') + "/",
    };
    ASSERT_GE(log.size(), banner.size() + 1);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + banner.size()), banner);
    EXPECT_TRUE(has(log, "Gui bypassed by script file input."));
    EXPECT_TRUE(has(log, "Calling engine with script : " + answers));
    EXPECT_TRUE(has(log, std::string("Output log file: ") + e2e::kLogPath));
    EXPECT_EQ(log.back(), finishedLine());
    // The log given on the command line stays in use; the product's default is not made.
    EXPECT_FALSE(pm.exists(ProductMachine::tempFile("acme.log")));
    EXPECT_TRUE(pm.messageBoxes().empty());
}

TEST(UninstallerRun, WithoutALogSwitchTheProductsLogGetsNoBanner) {
    ProductMachine pm;
    ASSERT_TRUE(pm.run("/S:").ended);
    auto log = pm.logLines(ProductMachine::tempFile("acme.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_FALSE(has(log, "| Uninstall GUI"));
    EXPECT_TRUE(has(log, "Gui bypassed by script file input."));
    EXPECT_EQ(log.back(), finishedLine());
}

// One row per way a start can go: what is set up, the arguments, and what must be left.
struct StartCase {
    const char* name;
    void (*setUp)(ProductMachine&);
    const char* arguments;
    bool holdMutex;
    // Left behind: the generated answers file, the given one unchanged, log lines present and
    // absent, the message boxes in order.
    bool writesAnswers;
    std::vector<std::string> logHas;
    std::vector<std::string> logLacks;
    std::vector<std::string> boxes;
};

const char* const kGivenAnswers = "[Uninstall]\r\nTools=1\r\n\r\n[Extra]\r\nKeep=me\r\n\r\n";
const char* const kGivenPath = "C:\\answers\\mine.isf";

void nothing(ProductMachine&) {}
void givenAnswers(ProductMachine& pm) { pm.test().writeFile(kGivenPath, kGivenAnswers); }
void wrongPlatform(ProductMachine& pm) { pm.writeConfig("product.ini", e2e::productIni("VISTA, XP")); }
void notAdministrator(ProductMachine& pm) { pm.machine().setSetting("administrator", "0"); }
void noProduct(ProductMachine& pm) { pm.removeConfig("product.ini"); }
void noCatalogue(ProductMachine& pm) { pm.removeConfig("Drivers.ini"); }
void withScript(ProductMachine& pm) { pm.writeConfig("uninstall.cgf", "[ScriptVersion]\r\nVersion=0.1\r\n"); }
void withNewerScript(ProductMachine& pm) {
    pm.writeConfig("uninstall.cgf", "[ScriptVersion]\r\nVersion=1.0\r\n[Main.Load]\r\nExitApp();\r\n");
}

const std::string kBypassed = "Gui bypassed by script file input.";
const std::string kTemplatesFailed = "UninstallApp::OnInit: buildTemplates() failed.";
const std::string kNotSupported = "UninstallApp::OnInit: OS not supported. Halting GUI.";
const std::string kScriptFailed = "UninstallApp::OnInit: ScriptControl::Initialize() failed.";

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class UninstallerStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(UninstallerStart, LeavesWhatTheCaseSays) {
    const StartCase& c = GetParam();
    ProductMachine pm;
    c.setUp(pm);
    Mutex other(kInstanceMutex);
    if (c.holdMutex) {
        ASSERT_TRUE(other.wait(0));
    }

    auto result = pm.run(std::string(c.arguments) + " /O:C:\\run.log");
    if (c.holdMutex) other.release();
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u);

    const std::string generated = ProductMachine::tempFile("uninstall.isf");
    EXPECT_EQ(pm.exists(generated), c.writesAnswers);
    if (c.setUp == givenAnswers) {
        EXPECT_EQ(pm.read(kGivenPath), kGivenAnswers);
    }
    auto log = pm.logLines();
    for (std::string line : c.logHas) {
        // The machine's temporary folder is known only once there is a machine.
        if (line.find("{temp}\\") != std::string::npos)
            line.replace(line.find("{temp}\\"), 7, ProductMachine::tempFile("") + "\\");
        EXPECT_TRUE(has(log, line)) << line;
    }
    for (const auto& line : c.logLacks) EXPECT_FALSE(has(log, line)) << line;
    EXPECT_EQ(pm.messageBoxes(), c.boxes);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, UninstallerStart,
    ::testing::Values(
        // The given file goes to the engine as it is; the program writes nothing.
        StartCase{"AnswersFileGiven", givenAnswers, "/I:C:\\answers\\mine.isf", false, false,
                  {kBypassed, "Calling engine with script : C:\\answers\\mine.isf", finishedLine()},
                  {},
                  {}},
        // Given and silent: read, merged with what was collected, and written as uninstall.isf.
        StartCase{"AnswersFileGivenAndSilent", givenAnswers, "/I:C:\\answers\\mine.isf /S:", false, true,
                  {kBypassed, "Calling engine with script : {temp}\\uninstall.isf"},
                  {},
                  {}},
        // Another instance holds the mutex: a silent end, no engine, no closing line.
        StartCase{"SilentWhileAnotherRuns", nothing, "/S:", true, true, {}, {kBypassed, finishedLine()}, {}},
        StartCase{"SilentWhileAnotherRunsWithM", nothing, "/S: /M", true, true, {kBypassed, finishedLine()}, {}, {}},
        // The wizard refuses a second instance with a message...
        StartCase{"WizardWhileAnotherRuns", nothing, "", true, false, {}, {kTemplatesFailed},
                  {"0x101|Acme Error|The uninstaller is running already."}},
        // ...unless /M allows it; without window templates it ends with the template message.
        StartCase{"WizardWhileAnotherRunsWithM", nothing, "/m", true, false, {kTemplatesFailed}, {},
                  {"0x804|Acme Setup|No wizard."}},
        // The wizard's script is "uninstall.cgf" in the configuration folder.
        StartCase{"WizardWithoutItsScript", nothing, "", false, false,
                  {"ScriptControl::Initialize: Script file does not exist:C:\\Program Files\\Acme\\config\\uninstall.cgf",
                   kScriptFailed, kTemplatesFailed},
                  {},
                  {"0x804|Acme Setup|No wizard."}},
        StartCase{"WizardLoadsItsScript", withScript, "", false, false, {kTemplatesFailed}, {kScriptFailed},
                  {"0x804|Acme Setup|No wizard."}},
        StartCase{"WizardLoadsItsScriptInTheNewerLanguage", withNewerScript, "", false, false, {kTemplatesFailed},
                  {kScriptFailed}, {"0x804|Acme Setup|No wizard."}},
        StartCase{"WrongPlatform", wrongPlatform, "/S:", false, false, {kNotSupported}, {kBypassed},
                  {"0x101|Acme Error|This Windows is not supported."}},
        // Not an administrator: the message only, nothing logged.
        StartCase{"NotAdministrator", notAdministrator, "/S:", false, false, {}, {kBypassed, kNotSupported},
                  {"0x101|Acme Uninstall|Administrator rights needed."}},
        // A missing product description is reported and the run goes on.
        StartCase{"MissingProductIni", noProduct, "/S:", false, true,
                  {"InstallGuiApp::OnInit:Initialize: invalid product.ini.",
                   std::string("\t(path: ") + e2e::kConfig + "\\product.ini)", kBypassed, finishedLine()},
                  {},
                  {}},
        StartCase{"MissingDriversIni", noCatalogue, "/S:", false, true,
                  {std::string("DriversIni::Initialize: could not read file ") + e2e::kConfig + "\\Drivers.ini",
                   kBypassed, finishedLine()},
                  {},
                  {}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Runs that show no window need no display. A message box such a run would show goes to the
// debug log and to stderr, answered with its default button.
struct NoDisplayCase {
    const char* name;
    void (*setUp)(ProductMachine&);
    std::vector<std::string> arguments;
    bool writesAnswers;
    std::vector<std::string> logHas;
    const char* errorsHave;
};

void PrintTo(const NoDisplayCase& c, std::ostream* out) { *out << c.name; }

void notAdministratorWithoutJournal(ProductMachine& pm) {
    notAdministrator(pm);
    pm.machine().setSetting("message_boxes", "");
}

class UninstallerWithoutDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(UninstallerWithoutDisplay, RunsAndReportsWhatItWouldShow) {
    const NoDisplayCase& c = GetParam();
    ProductMachine pm;
    c.setUp(pm);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("/O:C:\\run.log");
    auto result = pm.runWithoutDisplay(arguments);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0u) << result.errors;
    EXPECT_EQ(pm.exists(ProductMachine::tempFile("uninstall.isf")), c.writesAnswers);
    auto log = pm.logLines();
    for (const auto& line : c.logHas) EXPECT_TRUE(has(log, line)) << line;
    EXPECT_NE(result.errors.find(c.errorsHave), std::string::npos) << result.errors;
    EXPECT_TRUE(pm.messageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Variants, UninstallerWithoutDisplay,
    ::testing::Values(NoDisplayCase{"Silent", nothing, {"/S:"}, true, {kBypassed, finishedLine()}, ""},
                      NoDisplayCase{"AnswersFile",
                                    givenAnswers,
                                    {"/I:C:\\answers\\mine.isf"},
                                    false,
                                    {"Calling engine with script : C:\\answers\\mine.isf", finishedLine()},
                                    ""},
                      NoDisplayCase{"MessageBox",
                                    notAdministratorWithoutJournal,
                                    {"/S:"},
                                    false,
                                    {"MessageDialog::ShowModal: no window can show this message box: Acme Uninstall",
                                     "\tAdministrator rights needed."},
                                    "Acme Uninstall: Administrator rights needed.\n"}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.name); });

// A program that finds no product where it looks (started from the build folder, or from a
// product folder without the engine library) still ends with exit code 0, but says on stderr
// which machine and product folder it looked at and what was missing.
TEST(UninstallerRun, SaysWhereItLookedWhenTheProductsFilesAreMissing) {
    ProductMachine pm;
    const std::string machine = "  machine:        " + pm.test().root().string() + "\n";
    const std::string header = "uninstaller: the product's files are not there.\n";
    struct Case {
        const char* name;
        bool fromBuildFolder;
        bool withEngine;
        std::string errors;
    } cases[] = {
        {"from the build folder", true, false,
         header + machine + "  product folder: (none: the program was not started from the machine's drives)\n" +
             "  missing:        \\Config\\product.ini\n  missing:        \\engine.dll\n"},
        {"without the engine library", false, false,
         header + machine + "  product folder: C:\\Program Files\\Acme\n" +
             "  missing:        C:\\Program Files\\Acme\\Bin\\engine.dll\n"},
        {"with everything in place", false, true, ""},
    };
    for (const auto& c : cases) {
        if (c.withEngine) pm.test().writeFile("C:\\Program Files\\Acme\\Bin\\engine.dll", "not a library");
        auto result = c.fromBuildFolder ? e2e::runOnHostWithoutDisplay(
                                              UNINSTALLER_EXE, {"/S:"}, {"UNINSTALLER_MACHINE=" + pm.test().root().string()})
                                        : pm.runWithoutDisplay({"/S:"});
        ASSERT_TRUE(result.ended) << c.name;
        EXPECT_EQ(result.exitCode, 0u) << c.name;
        EXPECT_EQ(result.errors, c.errors) << c.name;
    }
}

TEST(UninstallerRun, GivenAndSilentWritesTheMergedFileAndLeavesTheGivenOneAlone) {
    ProductMachine pm;
    givenAnswers(pm);
    ASSERT_TRUE(pm.run("/I:C:\\answers\\mine.isf /S:").ended);
    EXPECT_EQ(pm.read(kGivenPath), kGivenAnswers);
    // The given sections first (its Tools=1 kept in place, now selected by the collection),
    // then what the collection added, then the version.
    EXPECT_EQ(pm.read(ProductMachine::tempFile("uninstall.isf")),
              "[Uninstall]\r\nTools=2\r\nPrinters=2\r\nDrivers=2\r\nShared Fonts=2\r\n\r\n"
              "[Extra]\r\nKeep=me\r\n\r\n"
              "[Printers]\r\nAcme Lab=3\r\nAcme Office=2\r\n\r\n"
              "[Drivers]\r\nAcme Legacy=2\r\n\r\n"
              "[Tools]\r\nHelp Files=2\r\n\r\n" +
                  std::string(kVersion));
}

TEST(UninstallerRun, WithoutTheCatalogueOnlyTheLogsDriverIsTheProducts) {
    ProductMachine pm;
    noCatalogue(pm);
    ASSERT_TRUE(pm.run("/S:").ended);
    EXPECT_EQ(pm.read(ProductMachine::tempFile("uninstall.isf")),
              "[Uninstall]\r\nDrivers=2\r\nShared Fonts=2\r\nTools=2\r\n\r\n"
              "[Drivers]\r\nAcme Legacy=2\r\n\r\n"
              "[Tools]\r\nHelp Files=2\r\n\r\n" +
                  std::string(kVersion));
}

TEST(UninstallerRun, MissingProductIniWithoutALogSwitchLosesItsReportToTheDefaultLog) {
    ProductMachine pm;
    noProduct(pm);
    ASSERT_TRUE(pm.run("/S:").ended);
    auto log = pm.logLines(ProductMachine::tempFile("install.log"));
    EXPECT_TRUE(has(log, kBypassed));
    EXPECT_FALSE(has(log, "InstallGuiApp::OnInit:Initialize: invalid product.ini."));
}

}  // namespace
