// What one event's scripts may do: sections that run sections without end, loops that copy
// long texts, sections run again and again from one reading of their lines, and how long an
// event may take and wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "platform/Spooler.h"
#include "platform/StandInPrograms.h"
#include "platform/WorkMeter.h"
#include "platform/fixtures/Services.h"
#include "platform/fixtures/Spooler.h"
#include "script/CGFControl.h"
#include "script/tests/ScriptTestSupport.h"
#include "services/ServiceControl.h"
#include "services/SpoolerControl.h"

namespace {

using scripttest::RecordingExtension;
using scripttest::ScriptTest;
using Lines = std::vector<std::string>;

// A budget of a few thousand commands, so that the tests stay short.
constexpr std::int64_t kLimit = 200000;
const char* const kStopped = "ScriptControl: Script stopped: the work of one event went beyond 200000 steps.";

// Takes the commands Step, Closed, Pause, OwnPause, StopService and StopPrinting (and records
// them); the host runs every other line. Pause(ms) pauses as a command of the machine does,
// when the thread may wait so long; OwnPause(ms) as an action does as part of its own work,
// when the thread may pause so long. StopService(name) and StopPrinting stop a service and
// printing as the service actions do.
class StepExtension : public RecordingExtension {
public:
    int RunScript(const CStdString& name, std::vector<CStdString>& arguments) override {
        RecordingExtension::RunScript(name, arguments);
        const auto ms = [&] { return static_cast<std::uint32_t>(std::strtoul(arguments.at(0).c_str(), nullptr, 10)); };
        if (name == "Pause" && plat::mayWait(ms())) plat::sleepMs(ms());
        if (name == "OwnPause" && plat::mayPause(ms())) plat::pauseMs(ms());
        if (name == "StopService") ServiceControl(arguments.at(0), "", ServiceControl::kManagerAccess).stop(false);
        if (name == "StopPrinting") SpoolerControl().StopPrinting();
        const std::vector<CStdString> names = commandNames();
        return std::find(names.begin(), names.end(), name) != names.end() ? 1 : -1;
    }
    std::vector<CStdString> commandNames() const override {
        return {"Step", "Closed", "Pause", "OwnPause", "StopService", "StopPrinting"};
    }
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
};

struct Language {
    const char* name;
    const char* version;
};
const Language kLanguages[] = {{"block", "0.1"}, {"CGF", "1.0"}};

class ScriptWorkTest : public ScriptTest, public ::testing::WithParamInterface<Language> {
protected:
    bool cgf() const { return std::string(GetParam().version) == "1.0"; }

    // The sections in the language of the test: block-language text, or CGF text.
    void useScript(const std::string& block, const std::string& cgfText) {
        const std::string text = std::string("[ScriptVersion]\r\nVersion=") + GetParam().version + "\r\n" +
                                 (cgf() ? cgfText : block);
        machine_.writeFile(std::string(scripttest::kConfig) + "\\uninstall.cgf", text);
        ASSERT_TRUE(ScriptControl::Initialize(nullptr, &extension_, "uninstall.cgf", &driver_, variables_));
    }
    // Main's Load doing the line (statement) and Step(1) for ever: in the block language a
    // section that runs itself twice.
    void useLoop(const std::string& blockLine, const std::string& cgfStatement) {
        useScript(
            "[Main.Load]\r\nRunSection(A)\r\n[A]\r\n" + blockLine + "\r\nStep(1)\r\nRunSection(A)\r\nRunSection(A)\r\n",
            "[Main.Load]\r\nwhile 1 { " + cgfStatement + " Step(1); }\r\n");
    }
    // A pause of ten minutes through the command is not made, and the event ends there with
    // the log line given.
    void expectNoTenMinutePause(const std::string& command, const Lines& log) {
        extension_.lines.clear();
        useScript("[Main.Load]\r\n" + command + "(600000)\r\nStep(1)\r\n",
                  "[Main.Load]\r\n" + command + "(600000);\r\nStep(1);\r\n");
        machine_.writeFile(scripttest::kLog, "");
        const std::uint64_t clock = plat::tickCount();
        loadEvent("Main");
        EXPECT_EQ(plat::tickCount(), clock);
        EXPECT_EQ(extension_.count("Step,1"), 0);
        EXPECT_EQ(logLines(), log);
    }
    // One event as a page has it: its section, then the pending lines.
    void loadEvent(const char* window) {
        ScriptControl::runWindowLoad(window);
        ScriptControl::RunScript(nullptr);
    }
    void closeEvent(const char* window) {
        ScriptControl::runWindowClose(window);
        ScriptControl::RunScript(nullptr);
    }

    StepExtension extension_;
    CGFControl driver_;
};

TEST_P(ScriptWorkTest, ASectionThatRunsItselfTwiceStopsAtTheEventsWork) {
    ScriptControl::setWorkLimit(kLimit);
    useScript("[Main.Load]\r\nRunSection(A)\r\n[A]\r\nStep(1)\r\nRunSection(A)\r\nRunSection(A)\r\n"
         "[Main.Close]\r\nClosed(1)\r\n",
         "[Main.Load]\r\nRunSection(\"A\");\r\n[A]\r\nStep(1);\r\nRunSection(\"A\");\r\nRunSection(\"A\");\r\n"
         "[Main.Close]\r\nClosed(1);\r\n");
    loadEvent("Main");
    // Left alone it would run 2^32 sections; each costs at least a command.
    EXPECT_GT(extension_.count("Step,1"), 10);
    EXPECT_LE(extension_.count("Step,1"), kLimit / ScriptControl::kCommandWork);
    const Lines log = logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), kStopped), 1);

    // The next event has its own work to do.
    closeEvent("Page");
    EXPECT_EQ(extension_.count("Closed,1"), 1);
    EXPECT_EQ(logLines().size(), log.size());
}

TEST_P(ScriptWorkTest, ASectionRunAgainIsNotReadAgain) {
    std::string runs;
    for (int i = 0; i < 200; ++i) runs += "RunSection(B)\r\n";
    useScript("[Main.Load]\r\n" + runs +
                  "[B]\r\nif CheckVariable(Mode,eq,quiet)\r\n{\r\nStep(quiet)\r\n} else\r\n{\r\nStep(loud)\r\n}\r\n",
              "[Main.Load]\r\nn = 0;\r\nwhile n < 200 {\r\nRunSection(\"B\");\r\nn = n + 1;\r\n}\r\n"
              "[B]\r\nif CheckVariable(\"Mode\", \"eq\", \"quiet\") {\r\nStep(\"quiet\");\r\n} else {\r\n"
              "Step(\"loud\");\r\n}\r\n");
    extension_.variables["Mode"] = "quiet";
    loadEvent("Main");
    const std::size_t nodes = driver_.nodesKept();
    // Each run asks its condition again.
    extension_.variables["Mode"] = "loud";
    loadEvent("Main");
    EXPECT_EQ(extension_.count("Step,quiet"), 200);
    EXPECT_EQ(extension_.count("Step,loud"), 200);
    // Two sections, each read once.
    if (cgf()) {
        EXPECT_EQ(driver_.parsesRun(), 2u);
        EXPECT_EQ(driver_.nodesKept(), nodes);
    } else {
        EXPECT_EQ(ScriptControl::sectionsRead(), 2u);
    }
    EXPECT_EQ(logLines(), Lines{});
}

// Work on files and programs is the event's work: a copy costs what it reads and writes, an
// INI file what is read of it, a program its start, a tree deleted its entries. Each loop
// stops at the budget after about as many rounds as that work allows, not after the rounds
// that the calls alone would allow.
TEST_P(ScriptWorkTest, WorkOnFilesAndProgramsSpendsTheEventsBudget) {
    machine_.writeFile("C:\\src\\part.bin", std::string(16384, 'p'));
    std::string ini;
    for (int k = 0; ini.size() < 65536; ++k)
        ini += "K" + std::to_string(k) + "=C:\\Program Files\\Some Product\\file.dll\r\n";
    machine_.writeFile("C:\\src\\big.ini", "[S]\r\n" + ini);
    std::string small;
    for (int section = 0; section < 2000; ++section) small += "[S" + std::to_string(section) + "]\r\nk=v\r\n";
    machine_.writeFile("C:\\src\\small.ini", small);
    ASSERT_TRUE(plat::installStandInProgram("C:\\Tools\\go.exe", {}));
    for (int i = 0; i < 400; ++i) machine_.writeFile("C:\\Tree\\f" + std::to_string(i) + ".txt", "x");
    const struct {
        const char* what;
        const char* block;  // a line of section A, which runs itself twice after it
        const char* cgf;    // a statement of the loop
        std::int64_t work;  // what a round costs at least
        std::int64_t limit;
    } cases[] = {
        // The target is there after the first round: the versions are compared by reading both.
        {"copy", "if CopyFile(C:\\src\\part.bin,C:\\Work\\part.bin)\r\n{\r\nStep(0)\r\n}",
         "CopyFile(\"C:\\src\\part.bin\", \"C:\\Work\\part.bin\");", 2 * 16384 / 32, kLimit},
        {"INI", "if IniSectionKeyExists(C:\\src\\big.ini,S,K1)\r\n{\r\nStep(0)\r\n}",
         "IniSectionKeyExists(\"C:\\src\\big.ini\", \"S\", \"K1\");", 65536 / 32, kLimit},
        // Many small sections cost more to parse than their bytes.
        {"INI of small sections", "if IniSectionKeyExists(C:\\src\\small.ini,S1999)\r\n{\r\nStep(0)\r\n}",
         "IniSectionKeyExists(\"C:\\src\\small.ini\", \"S1999\");", 2000 * ScriptControl::kIniSectionWork, kLimit},
        {"program", "RunProgram(C:\\Tools\\go.exe,wait)", "RunProgram(\"C:\\Tools\\go.exe\", \"wait\");",
         ScriptControl::kProgramWork, 2 * ScriptControl::kProgramWork + ScriptControl::kProgramWork / 3},
        // The tree goes in the first round; later rounds find nothing to delete.
        {"tree", "DeleteDir(C:\\Tree)", "DeleteDir(\"C:\\Tree\");", 400 * 100, 40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        extension_.lines.clear();
        ASSERT_TRUE(plat::createDirectory("C:\\Work"));
        ScriptControl::setWorkLimit(c.limit);
        useScript(std::string("[Main.Load]\r\nRunSection(A)\r\n[A]\r\n") + c.block +
                      "\r\nStep(1)\r\nRunSection(A)\r\nRunSection(A)\r\n",
                  std::string("[Main.Load]\r\nwhile 1 { ") + c.cgf + " Step(1); }\r\n");
        machine_.writeFile(scripttest::kLog, "");
        loadEvent("Main");
        const long rounds = extension_.count("Step,1");
        EXPECT_LE(rounds, c.limit / c.work);
        // A round also pays for its lines and for what its calls ask of the machine's store.
        EXPECT_GE(rounds, c.limit / c.work / 6);
        const Lines log = logLines();
        EXPECT_EQ(std::count(log.begin(), log.end(),
                             "ScriptControl: Script stopped: the work of one event went beyond " +
                                 std::to_string(c.limit) + " steps."),
                  1);
        EXPECT_EQ(plat::shellDelete("C:\\Work"), 0u);
    }
    // Each program ran whole: the budget stops the starts, never a program that runs.
    EXPECT_EQ(machine_.machine().journalEntries("program").size(), 2u);
}

// What an event can no longer afford is not done first and paid for afterwards: the copy is
// not made, the program not started.
TEST_P(ScriptWorkTest, WorkTheEventCannotAffordIsNotDone) {
    machine_.writeFile("C:\\src\\large.bin", std::string(8 << 20, 'l'));
    ASSERT_TRUE(plat::installStandInProgram("C:\\Tools\\go.exe", {}));
    ScriptControl::setWorkLimit(kLimit);
    useScript("[Main.Load]\r\nif CopyFile(C:\\src\\large.bin,C:\\large.bin)\r\n{\r\nStep(copied)\r\n}\r\n"
              "if IsDirectoryValid(C:\\Made)\r\n{\r\nStep(made)\r\n}\r\nStep(after)\r\n"
              "[Main.EnableControls]\r\nStep(enabled)\r\n[Main.Close]\r\nStep(0)\r\nRunProgram(C:\\Tools\\go.exe,wait)\r\n"
              "RunProgram(C:\\Tools\\go.exe,wait)\r\nStep(1)\r\n",
              "[Main.Load]\r\nif CopyFile(\"C:\\src\\large.bin\", \"C:\\large.bin\") { Step(\"copied\"); }\r\n"
              "if IsDirectoryValid(\"C:\\Made\") { Step(\"made\"); }\r\nStep(\"after\");\r\n"
              "[Main.EnableControls]\r\nStep(\"enabled\");\r\n[Main.Close]\r\nStep(0);\r\nRunProgram(\"C:\\Tools\\go.exe\", \"wait\");\r\n"
              "RunProgram(\"C:\\Tools\\go.exe\", \"wait\");\r\nStep(1);\r\n");
    // The page shows itself: it reads its Load and EnableControls sections, then runs the lines.
    ScriptControl::runWindowLoad("Main");
    ScriptControl::runEnableControls("Main");
    ScriptControl::RunScript(nullptr);
    EXPECT_EQ(plat::getFileAttributes("C:\\large.bin"), plat::kInvalidAttributes);
    // Nor is a folder made by a condition asked after that; and the lines the page runs after
    // reading its sections belong to the same event (in the newer language each section is
    // an event of its own and runs its lines itself).
    EXPECT_EQ(plat::getFileAttributes("C:\\Made"), plat::kInvalidAttributes);
    EXPECT_EQ(extension_.count("Step,copied") + extension_.count("Step,made") + extension_.count("Step,after"), 0);
    EXPECT_EQ(extension_.count("Step,enabled"), cgf() ? 1 : 0);
    EXPECT_EQ(logLines(), Lines{kStopped});

    // A program costs more than the rest of this event's budget after the first one.
    ScriptControl::setWorkLimit(ScriptControl::kProgramWork + ScriptControl::kProgramWork / 2);
    closeEvent("Main");
    EXPECT_EQ(extension_.count("Step,0"), 1);
    EXPECT_EQ(machine_.machine().journalEntries("program").size(), 1u);
    EXPECT_EQ(extension_.count("Step,1"), 0);
}

// Whatever the prices miss, the event's processor time and its waiting end its script, each
// with its own line; a pause that would go beyond the waiting ceiling is not made. The next
// event has its own time, and outside an event pauses are free.
TEST_P(ScriptWorkTest, TheEventsProcessorTimeAndWaitingAreBounded) {
    // A budget that would last many seconds; the processor ceiling ends the loop first.
    ScriptControl::setWorkLimit(20000000);
    ScriptControl::setEventCeilings(30, 1000);
    useLoop("Step(0)", "x = 1;");
    machine_.writeFile(scripttest::kLog, "");
    loadEvent("Main");
    const Lines log = logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "ScriptControl: Script stopped: the processor time of one event went beyond 30 ms."),
              1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.starts_with("ScriptControl: Script stopped"); }),
              1);

    // Pauses of 100 ms on the machine's clock: ten fit in the waiting ceiling, the eleventh is
    // refused and ends the event.
    extension_.lines.clear();
    ScriptControl::setEventCeilings(60000, 1000);
    useLoop("Pause(100)", "Pause(100);");
    machine_.writeFile(scripttest::kLog, "");
    std::uint64_t clock = plat::tickCount();
    loadEvent("Main");
    EXPECT_EQ(extension_.count("Step,1"), 10);
    EXPECT_EQ(plat::tickCount() - clock, 1000u);
    const Lines waited{"ScriptControl: Script stopped: the waiting of one event went beyond 1000 ms."};
    EXPECT_EQ(logLines(), waited);

    // One pause of ten minutes is not made at all.
    expectNoTenMinutePause("Pause", waited);

    // Outside an event the machine's pauses are not bounded.
    EXPECT_TRUE(plat::mayWait(600000));
}

// The pauses an action makes as part of its own work are its cost, not the event's waiting:
// pauses far beyond the waiting ceiling finish; pauses without end stop at the event's work
// after the milliseconds its budget pays for; a pause the event cannot pay for is not made.
TEST_P(ScriptWorkTest, AnActionsOwnPausesArePricedNotWaited) {
    ScriptControl::setEventCeilings(60000, 1000);
    std::string pauses;
    for (int i = 0; i < 8; ++i) pauses += "OwnPause(500)\r\n";
    useScript("[Main.Load]\r\n" + pauses + "Step(done)\r\n",
              "[Main.Load]\r\nn = 0;\r\nwhile n < 8 { OwnPause(500); n = n + 1; }\r\nStep(\"done\");\r\n");
    std::uint64_t clock = plat::tickCount();
    loadEvent("Main");
    EXPECT_EQ(plat::tickCount() - clock, 4000u);
    EXPECT_EQ(extension_.count("Step,done"), 1);
    EXPECT_EQ(logLines(), Lines{});

    // The budget pays for 2,500 ms of pauses, less what the loop itself costs.
    ScriptControl::setWorkLimit(kLimit);
    const long affordable = kLimit / static_cast<std::int64_t>(ScriptControl::kPausedMsWork) / 500;
    useLoop("OwnPause(500)", "OwnPause(500);");
    clock = plat::tickCount();
    loadEvent("Main");
    const long rounds = extension_.count("Step,1");
    EXPECT_LE(rounds, affordable);
    EXPECT_GE(rounds, affordable - 1);
    EXPECT_EQ(plat::tickCount() - clock, static_cast<std::uint64_t>(rounds) * 500);
    EXPECT_EQ(logLines(), Lines{kStopped});

    // Ten minutes are more than the event can pay for: not paused, and the event ends there.
    expectNoTenMinutePause("OwnPause", Lines{kStopped});
    EXPECT_TRUE(plat::mayPause(600000));
}

// A bound that stops an event brings back what the event took down: the service it stopped
// is started and the printers it paused are resumed, one line each. What an event that ended
// by itself took down stays down: bringing it back is the script's business.
TEST_P(ScriptWorkTest, ABoundThatStopsAnEventBringsBackWhatItTookDown) {
    plat::DriverInfo driver;
    driver.name = "Laser";
    driver.driverPath = "LASER.DLL";
    ASSERT_TRUE(plat::seedPrinterDriver(driver));
    for (const char* name : {"One", "Two"}) {
        plat::PrinterInfo printer;
        printer.name = name;
        printer.driverName = driver.name;
        printer.portName = "LPT1:";
        ASSERT_TRUE(plat::seedPrinter(printer));
    }
    plat::ServiceConfig service;
    service.name = "Svc";
    service.binaryPath = "C:\\svc.exe";
    ASSERT_TRUE(plat::addService(service, plat::kServiceRunning));
    useScript("[Main.Load]\r\nStopService(Svc)\r\nStep(0)\r\n", "[Main.Load]\r\nStopService(\"Svc\");\r\nStep(0);\r\n");
    loadEvent("Main");
    EXPECT_EQ(extension_.count("Step,0"), 1);
    EXPECT_FALSE(plat::serviceIsRunning("Svc"));
    EXPECT_EQ(logLines(), Lines{});

    ASSERT_TRUE(plat::setServiceState("Svc", plat::kServiceRunning));
    ScriptControl::setWorkLimit(kLimit);
    useScript(
        "[Main.Load]\r\nStopService(Svc)\r\nStopPrinting()\r\nRunSection(A)\r\n[A]\r\nStep(1)\r\n"
        "RunSection(A)\r\nRunSection(A)\r\n",
        "[Main.Load]\r\nStopService(\"Svc\");\r\nStopPrinting();\r\nwhile 1 { Step(1); }\r\n");
    loadEvent("Main");
    EXPECT_GT(extension_.count("Step,1"), 0);
    // Last: the event's end, after the budget's line.
    const Lines log = logLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), kStopped), 1);
    const Lines broughtBack{"SpoolerControl::bringBack: Service spooler has been started again.",
                            "SpoolerControl::bringBack: Service Svc has been started again.",
                            "SpoolerControl::bringBack: Printer One has been resumed.",
                            "SpoolerControl::bringBack: Printer Two has been resumed."};
    ASSERT_GE(log.size(), broughtBack.size());
    EXPECT_EQ(Lines(log.end() - 4, log.end()), broughtBack);
    EXPECT_TRUE(plat::serviceIsRunning("Spooler"));
    EXPECT_TRUE(plat::serviceIsRunning("Svc"));
    for (const auto& printer : plat::listPrinters()) EXPECT_EQ(printer.status & plat::kPrinterStatusPaused, 0u);
}

INSTANTIATE_TEST_SUITE_P(Languages, ScriptWorkTest, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.name) == "CGF" ? "CGF" : "Block"; });

class CGFWorkTest : public ScriptTest {
protected:
    CGFWorkTest() {
        ScriptControl::setWorkLimit(kLimit);
        driver_.Initialize(variables_);
    }
    int number(const char* name) const { return driver_.FindSymbol(name)->number; }

    CGFControl driver_;
};

TEST_F(CGFWorkTest, CopyingALongTextCostsItsLength) {
    // A text of 1 MB, then a loop that copies it each round: the rounds stop long before the
    // loop's own bound, after about as many megabytes as the event may copy.
    driver_.Parse({"s = \"x\"; n = 0; while n < 20 { s = s + s; n = n + 1; } m = 0; "
                   "while 1 { t = s + \"\"; m = m + 1; }"});
    EXPECT_EQ(driver_.FindSymbol("s")->text->size(), 1u << 20);
    const int perRound = static_cast<int>((1u << 20) / ScriptControl::kBytesPerWorkUnit);
    EXPECT_GT(number("m"), kLimit / perRound / 2);
    EXPECT_LE(number("m"), kLimit / perRound);
    EXPECT_EQ(logLines(), Lines{kStopped});

    // Short texts cost a step a statement, like numbers.
    driver_.Parse({"k = 0; s = \"ab\"; while k < 50000 { t = s + s; k = k + 1; }"});
    EXPECT_EQ(number("k"), 50000);
}

TEST_F(CGFWorkTest, LogLinesAreTheEventsWork) {
    // A failure logged each round: the lines, not the rounds, spend the budget.
    driver_.Parse({"n = 3; while n > 0 { n = n - V1; }"});
    const Lines log = logLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), kStopped);
    EXPECT_LE(log.size(), static_cast<std::size_t>(kLimit / ScriptControl::kLogLineWork) + 1);
    EXPECT_GT(log.size(), static_cast<std::size_t>(kLimit / ScriptControl::kLogLineWork / 2));
}

TEST_F(CGFWorkTest, ATextThatGaveALogLineIsReadEachTimeAndItsNodesGo) {
    const std::size_t nodes = driver_.nodesKept();
    for (int i = 0; i < 3; ++i) driver_.Parse({"PrinterBusy(1); ;"});
    EXPECT_EQ(driver_.parsesRun(), 3u);
    EXPECT_EQ(driver_.nodesKept(), nodes);
    EXPECT_EQ(logLines(), Lines(3, "syntax error, unexpected ';', expecting $end"));
}

}  // namespace
