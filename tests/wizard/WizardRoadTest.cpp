// The wizard's main road end to end, on a fresh demo machine with the real engine library:
// the application started without switches shows the wizard, the selection tree lists what
// the uninstall log and the spooler say (a printer with a waiting job greyed), one printer is
// unchecked, Remove runs the engine with its progress on the progress page, the finish page
// appears, and the machine is left as a silent run leaves the same machine, but for the
// unchecked printer. The same road with the wizard's script in either language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <wx/display.h>
#include <wx/gauge.h>

#include "gui/AviWindow.h"
#include "gui/ClipPlayer.h"
#include "gui/ExtButton.h"
#include "gui/ListBox.h"
#include "gui/TextWindow.h"
#include "gui/WindowRegistry.h"
#include "gui/tests/WindowTestSupport.h"
#include "platform/Errors.h"
#include "platform/Spooler.h"
#include "platform/fixtures/FileState.h"
#include "platform/fixtures/Spooler.h"
#include "tests/DemoMachineState.h"
#include "tests/wizard/WizardRoad.h"
#include "tests/wizard/WizardRun.h"

namespace {

using namespace wizardtest;

const char* const kBusyPrinter = "Demo Laser 4000 PS";
const char* const kKeptPrinter = "Demo Laser (Office)";

// The parameter: the demo's wizard script in the CGF language instead of the block language.
class WizardRoadTest : public DemoMachinesTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DemoMachinesTest::SetUp();
        for (const fs::path& machine : {wizard(), silent()}) {
            ASSERT_TRUE(demo::install(machine, false, GetParam()));
            use(machine);
            // A job waits in one printer's queue on both machines.
            ASSERT_NE(plat::seedJob(kBusyPrinter, "report.txt", plat::kJobStatusSpooling), 0u);
        }
    }

    fs::path wizard() const { return machine("wizard"); }
    fs::path silent() const { return machine("silent"); }
};

TEST_P(WizardRoadTest, UncheckingOnePrinterKeepsItAndRemovesTheRestAsTheSilentRunDoes) {
    // The silent run first, as the program runs from a shell.
    use(silent());
    EXPECT_EQ(demo::runUninstaller("/S:"), 0u);
    const demo::MachineState silentState = demo::machineState({kAnswers, kDebugLog, kUlf});
    const demo::LogContent silentLog = demo::logContent(kUlf);

    use(wizard());
    WizardRun run;
    ASSERT_NO_FATAL_FAILURE(run.start());

    Tree* tree = run.toSelection();
    ASSERT_NE(tree, nullptr);
    // Everything the start-up collected, checked; the busy printer unavailable, and beside the
    // tree why.
    EXPECT_EQ(road::describe(*tree), demoTree(true));
    wxWindow* busyNote = WindowRegistry::GetWindowByName("BusyNote");
    ASSERT_NE(busyNote, nullptr);
    EXPECT_TRUE(busyNote->IsShown());
    EXPECT_EQ(road::shownWords(busyNote),
              "The printer \u201cDemo Laser 4000 PS\u201d still has documents waiting to print. It "
              "cannot be removed until they are printed.");
    guitest::saveScreenshot(run.app().mainFrame, "road-select");

    ASSERT_TRUE(road::toggle(*tree, kKeptPrinter));
    guitest::pumpEvents(5);
    // The other printer cannot be chosen: nothing of the printers is.
    EXPECT_EQ(road::describe(*tree)[0], "Printers|1|on");
    EXPECT_EQ(road::describe(*tree)[1], "  Demo Laser (Office)|1|on");
    EXPECT_TRUE(WindowRegistry::GetWindowByName("Remove")->IsEnabled());

    // The status texts as the progress page shows them while the engine works.
    std::vector<std::string> statuses;
    // Meanwhile nothing can be clicked away, and the page's clip (installed beside the
    // program) plays.
    bool buttonsOff = true;
    bool clipPlays = true;
    road::StatusWatch watch([&](const std::string& text) {
        statuses.push_back(text);
        for (const char* button : {"Back", "Remove", "Cancel"})
            buttonsOff = buttonsOff && !WindowRegistry::GetWindowByName(button)->IsEnabled();
        const auto* clip = dynamic_cast<AviWindow*>(WindowRegistry::GetWindowByName("ProgressClip"));
        clipPlays = clipPlays && clip && clip->GetPlayer() && clip->GetPlayer()->frameCount() > 1 && clip->IsPlaying();
    });
    road::click("Remove");
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }));
    ASSERT_FALSE(statuses.empty());
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(clipPlays);
    EXPECT_EQ(statuses.front(), "Removing printer driver Demo Jet 200...") << statuses.size();
    auto* bar = dynamic_cast<wxGauge*>(WindowRegistry::GetWindowByName("ProgressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->GetRange(), 1);
    EXPECT_EQ(bar->GetValue(), bar->GetRange());
    EXPECT_TRUE(WindowRegistry::GetWindowByName("Finish")->IsShown());
    EXPECT_EQ(run.questions, (std::vector<std::string>{"Remove the checked items now?"}));
    // The printers left keep the uninstaller, and the title says the suite went in part; the
    // text names the printer kept for its documents (the other stays as the user chose).
    EXPECT_EQ(road::shownTitle(), "Demo Printer Suite has been partly removed");
    wxWindow* keptNote = WindowRegistry::GetWindowByName("KeptNote");
    ASSERT_NE(keptNote, nullptr);
    EXPECT_TRUE(keptNote->IsShown());
    EXPECT_EQ(road::shownWords(keptNote),
              "The printer \u201cDemo Laser 4000 PS\u201d still has documents waiting to print. It was not removed.");
    guitest::saveScreenshot(run.app().mainFrame, "road-done");

    // The answers file as the tree wrote it over what the start-up collected.
    EXPECT_EQ(demo::readHostFile(wizard() / "drive_c/WINDOWS/Temp/uninstall.isf"),
              "[Uninstall]\r\nPrinters=0\r\nDrivers=2\r\nPrinter Tools=2\r\nShared Fonts=2\r\nStatus Monitor=2\r\n\r\n"
              "[Printers]\r\nDemo Laser (Office)=0\r\nDemo Laser 4000 PS=0\r\n\r\n"
              "[Drivers]\r\nDemo Jet 200=2\r\nDemo Legacy=2\r\n\r\n"
              "[Printer Tools]\r\nHelp Files=2\r\n\r\n"
              "[Options]\r\nKeepSettings=0\r\n\r\n"
              "[Version]\r\nScriptVersion=10.5.0\r\n\r\n");

    run.finish();

    // The same machine as the silent run's, but for the printer kept (which uses the
    // driver and the port that the busy printer keeps anyway).
    demo::MachineState wizardState = demo::machineState({kAnswers, kDebugLog, kUlf, kScriptTrace});
    const std::string kept = std::string(kKeptPrinter) + "|Demo Laser 4000 PS|IP_192.168.1.50|DEMOLASER";
    ASSERT_EQ(std::count(wizardState.printers.begin(), wizardState.printers.end(), kept), 1);
    wizardState.printers.erase(std::find(wizardState.printers.begin(), wizardState.printers.end(), kept));
    demo::expectSameState(wizardState, silentState);
    EXPECT_EQ(demo::logContent(kUlf), silentLog);
    // The uninstaller is there to remove the printers later.
    EXPECT_TRUE(fs::exists(wizard() / "drive_c/Program Files/Demo Printer Suite/Uninstall/uninstaller.exe"));
}

// (The toolkit's X headers define Bool, so the values are listed.)
INSTANTIATE_TEST_SUITE_P(Script, WizardRoadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Cgf" : "Block"); });

}  // namespace

namespace {

// A run with an answers file removed the suite but for a printer whose job waited: deleted, it
// stays until the job ends, and keeps its driver and port. The wizard's next run shows it greyed
// with the reason beside it, and its driver to remove. The job ends while the selection shows:
// the printer goes, the removal takes its driver and port along, and nothing of the suite
// stays. In either script language (the parameter: CGF).
class WizardAfterDeletedPrinterTest : public DemoMachinesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WizardAfterDeletedPrinterTest, APrinterGoneWhileTheSelectionShowsTakesItsDriverAlong) {
    const fs::path root = machine("demo");
    ASSERT_TRUE(demo::install(root, true));
    const std::vector<std::string> before = demo::machineSnapshot(root, {kUlf});
    ASSERT_TRUE(demo::installSuite(root, GetParam()));
    use(root);
    ASSERT_NE(plat::seedJob(kBusyPrinter, "report.txt", plat::kJobStatusPrinting), 0u);
    std::ofstream(root / "drive_c/answers.isf", std::ios::binary)
        << "[Uninstall]\r\nPrinters=2\r\nDrivers=2\r\nPrinter Tools=2\r\nShared Fonts=2\r\nStatus Monitor=2\r\n\r\n"
           "[Printers]\r\nDemo Laser (Office)=2\r\nDemo Laser 4000 PS=2\r\n\r\n"
           "[Drivers]\r\nDemo Jet 200=2\r\nDemo Legacy=2\r\n\r\n[Printer Tools]\r\nHelp Files=2\r\n\r\n";
    ASSERT_EQ(demo::runUninstaller("/I:C:\\answers.isf"), 0u);
    ASSERT_EQ(plat::listPrinters().size(), 2u);  // the other product's, and the one deleted

    WizardRun run;
    ASSERT_NO_FATAL_FAILURE(run.start());
    Tree* tree = run.toSelection();
    ASSERT_NE(tree, nullptr);
    // Nothing below "Printers" can be chosen: it offers nothing.
    EXPECT_EQ(road::describe(*tree), (std::vector<std::string>{"Printers|1|on", "  Demo Laser 4000 PS|4|off",
                                                               "Printer drivers|2|on", "  Demo Laser 4000 PS|2|on"}));
    EXPECT_TRUE(WindowRegistry::GetWindowByName("BusyNote")->IsShown());
    guitest::saveScreenshot(run.app().mainFrame,
                            std::string("deleted-printer-select-") + (GetParam() ? "cgf" : "block"));

    // The document printed: the printer goes.
    plat::PrinterHandle queue = plat::openPrinter(kBusyPrinter, plat::kPrinterAllAccess);
    ASSERT_NE(queue, nullptr);
    ASSERT_TRUE(plat::setPrinterControl(queue, plat::kPrinterControlPurge));
    plat::closePrinter(queue);
    road::click("Remove");
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }, 3000));
    EXPECT_EQ(road::shownTitle(), "Demo Printer Suite has been removed");
    EXPECT_FALSE(WindowRegistry::GetWindowByName("KeptNote")->IsShown());
    guitest::saveScreenshot(run.app().mainFrame, std::string("deleted-printer-done-") + (GetParam() ? "cgf" : "block"));
    run.finish();
    plat::Machine::use({});
    EXPECT_EQ(demo::snapshotChanges(
                  before, demo::machineSnapshot(root, {kUlf, kDebugLog, kAnswers, kScriptTrace, "C:\\answers.isf"})),
              std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Script, WizardAfterDeletedPrinterTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Cgf" : "Block");
                         });

// The pages in each language (the switch's language, none for English) with the demo's
// product name or one of 90 characters, on a machine where jobs wait in both printers' queues
// and a program of the suite is in use, so that the notes and the restart choice show too:
// every text of every page, every button's caption and every label stand whole in their
// controls, and a text that tells the user to click a button names it as the button shown
// says it.
struct TextsCase {
    const char* language;
    const char* product;  // none: the demo's own
};

void PrintTo(const TextsCase& c, std::ostream* out) {
    *out << (*c.language ? c.language : "en") << (*c.product ? " " : "") << c.product;
}

class WizardTextsTest : public DemoMachinesTest, public ::testing::WithParamInterface<TextsCase> {
protected:
    std::string language() const { return *GetParam().language ? GetParam().language : "en"; }
    // Named also by the screen when it is not an ordinary one: its size in its own pixels, the
    // toolkit's scale of every pixel (a high-density screen), the scale of its text.
    std::string shotName(const std::string& page) const {
        std::string screen;
        if (const char* pixels = std::getenv("GDK_SCALE")) screen += std::string("-scale") + pixels;
        if (const char* text = std::getenv("GDK_DPI_SCALE")) screen += std::string("-text") + text;
        if (!screen.empty()) {
            const wxRect shown = wxDisplay().GetGeometry();
            const double pixels = wxDisplay().GetScaleFactor();
            screen = "-" + std::to_string(static_cast<int>(shown.width * pixels)) + "x" +
                     std::to_string(static_cast<int>(shown.height * pixels)) + screen;
        }
        return "texts-" + language() + screen + (*GetParam().product ? "-long-" : "-") + page;
    }

    void look(wxWindow* frame, const std::string& page) {
        guitest::pumpEvents(5);
        EXPECT_EQ(road::textsCutOff(frame), std::vector<std::string>{}) << page;
        guitest::saveScreenshot(frame, shotName(page));
    }

    // The text names the button, which shows, by its caption (without the arrows of Back and Next).
    void expectNamed(const char* text, const char* button) {
        auto* shown = dynamic_cast<ExtButton*>(WindowRegistry::GetWindowByName(button));
        ASSERT_NE(shown, nullptr) << button;
        EXPECT_TRUE(shown->IsShown()) << button;
        std::string caption = road::shownWords(shown->GetLabelWindow());
        const auto blankOrArrow = [](char c) { return c == ' ' || c == '<' || c == '>' || c == '\n'; };
        while (!caption.empty() && blankOrArrow(caption.back())) caption.pop_back();
        while (!caption.empty() && blankOrArrow(caption.front())) caption.erase(0, 1);
        ASSERT_FALSE(caption.empty()) << button;
        const std::string words = road::shownWords(WindowRegistry::GetWindowByName(text));
        EXPECT_NE(words.find(caption), std::string::npos) << text << ": " << words << "\n" << button << ": " << caption;
    }
};

TEST_P(WizardTextsTest, EveryTextStandsWholeAndNamesTheButtonsAsShown) {
    ASSERT_TRUE(demo::install(machine("demo"), false));
    use(machine("demo"));
    if (*GetParam().product) {
        ASSERT_TRUE(setProductName(machine("demo"), GetParam().product));
    }
    for (const char* printer : {kBusyPrinter, kKeptPrinter})
        ASSERT_NE(plat::seedJob(printer, "report.txt", plat::kJobStatusSpooling), 0u);
    ASSERT_TRUE(plat::setFileLock("C:\\Program Files\\Demo Printer Suite\\Monitor\\demostat.exe",
                                  plat::kErrorSharingViolation));
    WizardRun run;
    std::vector<CStdString> switches;
    if (*GetParam().language) switches.push_back(std::string("/L:") + GetParam().language);
    ASSERT_NO_FATAL_FAILURE(run.start(switches));
    wxFrame* frame = run.app().mainFrame;
    // The models' list fills in the background.
    auto* models = dynamic_cast<ListBox*>(WindowRegistry::GetWindowByName("ModelList"));
    ASSERT_NE(models, nullptr);
    ASSERT_TRUE(guitest::pumpUntil([&] { return !models->IsFilling() && models->GetItemCount() > 0; }));
    look(frame, "welcome");
    expectNamed("WelcomeText", "Next");

    Tree* tree = run.toSelection();
    ASSERT_NE(tree, nullptr);
    // The note stands beside the narrowed tree, in either reading direction.
    wxWindow* note = WindowRegistry::GetWindowByName("BusyNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->IsShown());
    EXPECT_FALSE(note->GetRect().Intersects(tree->GetRect()));
    EXPECT_TRUE(note->GetParent()->GetClientRect().Contains(note->GetRect()));
    EXPECT_LE(tree->GetVirtualSize().y, tree->GetClientSize().y);
    look(frame, "select");

    bool progressSeen = false;
    road::StatusWatch watch([&](const std::string&) {
        if (progressSeen) return;
        progressSeen = true;
        look(frame, "progress");
    });
    road::click("Remove");
    ASSERT_TRUE(guitest::pumpUntil([] { return road::pageShown("Done"); }, 3000));
    EXPECT_TRUE(progressSeen);
    EXPECT_TRUE(WindowRegistry::GetWindowByName("RestartNowOption")->IsShown());
    look(frame, "done");
    expectNamed("DoneText", "Finish");
    run.finish();
}

const char* const kLongProduct =
    "Demo Imaging Printer Suite for Professional Offices and Workgroups 10.5 Enterprise Edition";

INSTANTIATE_TEST_SUITE_P(Language, WizardTextsTest,
                         ::testing::Values(TextsCase{"", ""}, TextsCase{"de", ""}, TextsCase{"he", ""},
                                           TextsCase{"", kLongProduct}, TextsCase{"de", kLongProduct},
                                           TextsCase{"he", kLongProduct}),
                         [](const ::testing::TestParamInfo<TextsCase>& info) {
                             return std::string(*info.param.language ? info.param.language : "en") +
                                    (*info.param.product ? "LongName" : "");
                         });

}  // namespace
