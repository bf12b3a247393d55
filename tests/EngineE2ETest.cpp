// The demo product removed by the real uninstaller and engine library: a machine with the
// Demo Printer Suite installed (demo/install) must end up as the same machine was before the
// suite came (demo/install --base-only), apart from the run's own answers file and debug log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/Mutex.h"
#include "foundation/Registry.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/RegFile.h"
#include "platform/Services.h"
#include "platform/Spooler.h"
#include "platform/fixtures/FileState.h"
#include "platform/fixtures/Paths.h"
#include "platform/fixtures/Registry.h"
#include "platform/fixtures/Spooler.h"
#include "tests/DemoMachines.h"
#include "BuildPaths.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

using demo::kAnswers;
using demo::kDebugLog;
using demo::kProgram;
using demo::kUlf;
using demo::LogContent;
using demo::MachineState;
using demo::runHost;
using demo::runUninstaller;
using DemoMachines = demo::DemoMachines;

}  // namespace

TEST_F(DemoMachines, TheSilentRunLeavesTheMachineAsItWasBeforeTheSuite) {
    // What the suite put there, the other product's shared items among them.
    const MachineState installed = demo::machineState();
    EXPECT_THAT(installed.services, ::testing::Contains(HasSubstr("DemoStatus|4|")));
    EXPECT_EQ(installed.printers.size(), 3u);

    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    expectAsBefore({kDebugLog, kAnswers, kUlf});
    EXPECT_TRUE(exists("C:\\WINDOWS\\system32\\qdcommon.dll"));
    EXPECT_TRUE(exists("C:\\WINDOWS\\Fonts\\demobar.ttf"));

    const std::string log = debugLog();
    EXPECT_THAT(log, HasSubstr("Calling engine with script : C:\\WINDOWS\\Temp\\uninstall.isf\r\n"));
    EXPECT_THAT(log, HasSubstr("Output log file: C:\\e2e.log\r\n"));
    EXPECT_THAT(log, HasSubstr("Engine::DoUninstallA: answers file C:\\WINDOWS\\Temp\\uninstall.isf\r\n"));
    EXPECT_THAT(log, HasSubstr("Killer::removeLoggedFiles: not yet removing shared file "
                               "C:\\WINDOWS\\system32\\qdcommon.dll\r\n"));
    EXPECT_THAT(log, HasSubstr("Engine::GetRebootAlert: no restart needed\r\n"));
    EXPECT_THAT(log, HasSubstr("* Finished Uninstallation GUI : "));
}

TEST_F(DemoMachines, AFileInUseGoesAtTheRestart) {
    const std::string monitor = "C:\\Program Files\\Demo Printer Suite\\Monitor\\demostat.exe";
    ASSERT_TRUE(plat::setFileLock(monitor, plat::kErrorSharingViolation));
    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    EXPECT_TRUE(exists(monitor));
    EXPECT_FALSE(plat::pendingMoves().empty());
    const std::string log = debugLog();
    EXPECT_THAT(log, HasSubstr("Engine::DoUninstallA: done, succeeded; Windows must restart to finish.\r\n"));
    EXPECT_THAT(log, HasSubstr("Engine::GetRebootAlert: restart needed\r\n"));

    plat::Machine::use({});
    ASSERT_EQ(runHost({MACHINE_TOOL, "restart", suite_.string()}), 0);
    use(suite_);
    EXPECT_FALSE(exists(monitor));
    expectAsBefore({kDebugLog, kAnswers, kUlf});
}

TEST_F(DemoMachines, TheLogGoesWhenTheSuiteWasItsLastProduct) {
    // The same machine, but the log records only the suite: the other product's items
    // and its share of the font are the suite's alone now.
    IniFile log;
    ASSERT_TRUE(log.Read(kUlf));
    log.SetValue("Shared Fonts_Special", "InstalledBy", "DEMOPRINT");
    for (const char* section : {"Viewer_Files,OTHERAPP", "Viewer_Reg,OTHERAPP", "Viewer_Special,OTHERAPP"})
        log.RemoveSection(section, false);
    log.GetSection("Install")->RemoveValue("Viewer,OTHERAPP");
    ASSERT_TRUE(log.Write(kUlf));

    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    EXPECT_FALSE(exists(kUlf));
    EXPECT_FALSE(exists("C:\\WINDOWS\\system32\\qdcommon.dll"));
    EXPECT_FALSE(exists("C:\\WINDOWS\\Fonts\\demobar.ttf"));
    EXPECT_FALSE(exists("C:\\Program Files\\Demo Printer Suite"));
    EXPECT_TRUE(exists("C:\\Program Files\\Other Viewer\\viewer.exe"));  // no longer logged: not ours to take
    EXPECT_THAT(debugLog(), HasSubstr("UninstallRun::run: no component is left in the uninstall log; deleting it.\r\n"));
}

// A run killed after it deleted a driver and while it saved the log: the driver's record is
// still in the log and a temporary file of the save lies beside it. The next run leaves the
// machine as an uninterrupted run does.
TEST_F(DemoMachines, ARunAfterAKilledOneFinishesTheJob) {
    ASSERT_TRUE(plat::deletePrinterDriver("", "Demo Legacy", true));
    const std::string leftover = "C:\\WINDOWS\\system32\\.~QenFiles.ulf.0badf00d";
    std::ofstream(host(leftover), std::ios::binary) << "[Install]\r\n";
    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    EXPECT_FALSE(exists(leftover));
    expectAsBefore({kDebugLog, kAnswers, kUlf});
}

// A component's uninstall actions that aim at Windows' folders and every product's: Program
// Files, the INF store and every file of the system folder stay; each refusal is one line.
TEST_F(DemoMachines, UninstallActionsNeverWipeWhatWindowsAndOtherProductsNeed) {
    const std::string cif = "C:\\Program Files\\Demo Printer Suite\\Config\\tools.cif";
    std::ofstream(host(cif), std::ios::binary | std::ios::app)
        << "\r\n[Printer Tools_Uninstall]\r\n"
           "File, DELETEDIR, $PROGRAMFILES_DIR$\\\r\n"
           "File, DELETEDIR, $WINDOWS_DIR$\\inf\\\r\n"
           "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\*.*\r\n";
    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    expectAsBefore({kDebugLog, kAnswers, kUlf});
    const std::string log = debugLog();
    const char* const need = " (a folder Windows, other products or the users need)\r\n";
    EXPECT_THAT(log, HasSubstr(std::string("FileAction::deleteDirectory: refusing to delete C:\\Program Files") + need));
    EXPECT_THAT(log, HasSubstr(std::string("FileAction::deleteDirectory: refusing to delete C:\\WINDOWS\\inf") + need));
    EXPECT_THAT(log, HasSubstr("FileAction::deleteFilesWithWildCard: refusing to delete *.* in C:\\WINDOWS\\system32 (a "
                               "folder Windows, other products or the users need): "));
}

// The same with lines that look narrower than they reach: masks of every program of the
// system folder and every font, masks that name one letter (Windows' programs, the log
// itself, the other product's DLL, the shared font, Windows' text-only driver), a mask cut
// short by a NUL, registry lines of the run that move Program Files and Common Files before
// it is wiped, a drive letter mapped onto the Windows folder (as "subst W: C:\WINDOWS" makes
// one). Once the two values are put back, the machine is the one before the suite, and the
// log records the other product as before.
TEST_F(DemoMachines, UninstallLinesThatReachFurtherThanTheyLookStillKeepWhatOthersNeed) {
    const char* const windowsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    const CStdString programFiles = Registry().ReadString("HKLM", windowsKey, "ProgramFilesDir");
    const CStdString commonFiles = Registry().ReadString("HKLM", windowsKey, "CommonFilesDir");
    ASSERT_TRUE(plat::addDrive('W', host("C:\\WINDOWS").string(), "fixed"));
    const std::string cif = "C:\\Program Files\\Demo Printer Suite\\Config\\tools.cif";
    using namespace std::string_literals;
    std::ofstream(host(cif), std::ios::binary | std::ios::app)
        << "\r\n[Printer Tools_Uninstall]\r\n"
           "RegistryEntry, ADD, HKLM, SOFTWARE\\Microsoft\\Windows\\CurrentVersion, ProgramFilesDir, STR, C:\\Nowhere\r\n"
           "RegistryEntry, ADD, HKLM, SOFTWARE\\Microsoft\\Windows\\CurrentVersion, CommonFilesDir, STR, C:\\Nowhere\r\n"
           "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\*.exe\r\n"
           "File, DELETEWITHWILDCARD, $WINDOWS_DIR$\\Fonts\\*.ttf\r\n"
           "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\*e*\r\n"
           "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\q*.dll\r\n"
           "File, DELETEWITHWILDCARD, $WINDOWS_DIR$\\Fonts\\*b*\r\n"
           "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\spool\\drivers\\W32X86\\3\\T*\r\n"
           "File, DELETEWITHWILDCARD, W:\\system32\\*.*\r\n"
           "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\*.*\0x\r\n"
           "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\*\0demo*.dll\r\n"
           "File, DELETEDIR, C:\\Program Files\\Common Files\\\r\n"
           "File, DELETEDIR, C:\\Program Files\\\r\n"
           "File, DELETEDIR, W:\\inf\\\r\n"s;
    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    for (const char* program : {"cmd.exe", "expand.exe", "msiexec.exe", "rundll32.exe", "qdcommon.dll", "QenFiles.ulf"})
        EXPECT_TRUE(exists(std::string("C:\\WINDOWS\\system32\\") + program)) << program;
    for (const char* driverFile : {"TTY.DLL", "TTY.GPD", "TTYUI.DLL"})
        EXPECT_TRUE(exists(std::string("C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\") + driverFile))
            << driverFile;
    EXPECT_TRUE(exists("C:\\WINDOWS\\Fonts\\demobar.ttf"));
    EXPECT_TRUE(exists("C:\\Program Files\\Other Viewer\\viewer.exe"));
    EXPECT_EQ(Registry().ReadString("HKLM", windowsKey, "ProgramFilesDir"), "C:\\Nowhere");
    ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine, windowsKey, "ProgramFilesDir", programFiles));
    ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine, windowsKey, "CommonFilesDir", commonFiles));
    expectAsBefore({kDebugLog, kAnswers, kUlf});
    const std::string log = debugLog();
    const char* const need = " (a folder Windows, other products or the users need)\r\n";
    const char* const needWildcard = " (a folder Windows, other products or the users need): ";
    for (const std::string& line :
         {"FileAction::deleteFilesWithWildCard: refusing to delete *.exe in C:\\WINDOWS\\system32"s + needWildcard,
          "FileAction::deleteFilesWithWildCard: refusing to delete *.ttf in C:\\WINDOWS\\Fonts"s + needWildcard,
          "FileAction::deleteFilesWithWildCard: refusing to delete *e* in C:\\WINDOWS\\system32"s + needWildcard,
          "FileAction::deleteFilesWithWildCard: refusing to delete T* in C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3"s +
              needWildcard,
          "FileAction::deleteFilesWithWildCard: refusing to delete the uninstall log C:\\WINDOWS\\system32\\QenFiles.ulf\r\n"s,
          "FileAction::deleteFilesWithWildCard: refusing to delete the uninstall log W:\\system32\\QenFiles.ulf\r\n"s,
          "FileAction::run: refusing a path with a control character: C:\\WINDOWS\\system32\\*.*?x\r\n"s,
          "FileAction::run: refusing a path with a control character: C:\\WINDOWS\\system32\\*?demo*.dll\r\n"s,
          "FileAction::deleteDirectory: refusing to delete C:\\Program Files\\Common Files"s + need,
          "FileAction::deleteDirectory: refusing to delete C:\\Program Files"s + need,
          "FileAction::deleteDirectory: refusing to delete W:\\inf"s + need})
        EXPECT_THAT(log, HasSubstr(line));
}

namespace {

using demo::demoAnswers;
using demo::hasRegKey;
using demo::kArpKey;
using demo::kGivenAnswers;

}  // namespace

// A removal that leaves a printer (unchecked, greyed for its waiting job, or deleted while its
// job waits, so that it goes only when the job ends) keeps the uninstaller and its entry in
// the list of installed programs: a later run removes the rest, and then the machine is as
// before the suite.
TEST_F(DemoMachines, APartialRemovalKeepsTheUninstallerForTheNextRun) {
    const char* const printer = "Demo Laser 4000 PS";
    struct Case {
        const char* name;
        bool jobWaits;
        const char* arguments;
        std::string answers;
    };
    const Case cases[] = {
        {"printer unchecked", false, "/I:C:\\answers.isf", demoAnswers(printer)},
        {"printer greyed for its job", true, "/S:", ""},
        {"printer deleted while its job waits", true, "/I:C:\\answers.isf", demoAnswers()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(reinstallSuite());
        if (c.jobWaits) {
            ASSERT_NE(plat::seedJob(printer, "report.txt", plat::kJobStatusPrinting), 0u);
        }
        if (!c.answers.empty()) std::ofstream(host(kGivenAnswers), std::ios::binary) << c.answers;

        EXPECT_EQ(runUninstaller(std::string(c.arguments) + " /O:C:\\e2e.log"), 0u);
        EXPECT_TRUE(exists(kProgram));
        EXPECT_TRUE(hasRegKey(kArpKey));
        EXPECT_FALSE(exists("C:\\Program Files\\Demo Printer Suite\\Tools\\demotool.exe"));
        const auto printers = plat::listPrinters();
        ASSERT_EQ(printers.size(), 2u);  // the other product's and the one left
        EXPECT_EQ(printers[1].name, printer);
        EXPECT_THAT(debugLog(), HasSubstr("UninstallRun::run: keeping Uninstaller: a printer or printer driver of "
                                          "the product stays.\r\n"));

        if (c.jobWaits) {
            plat::PrinterHandle queue = plat::openPrinter(printer, plat::kPrinterAllAccess);
            ASSERT_NE(queue, nullptr);
            ASSERT_TRUE(plat::setPrinterControl(queue, plat::kPrinterControlPurge));
            plat::closePrinter(queue);
        }
        EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
        expectAsBefore({kDebugLog, kAnswers, kUlf, kGivenAnswers});
    }
}

// A printer deleted while its job waits goes once the job ends. When that happens just before
// the next run, or as that run first looks at the printer's queue, the run finds the printer
// gone (no error, and no word of documents waiting) and removes the driver the printer kept
// installed until then: the machine is as before the suite, with no third run.
TEST_F(DemoMachines, APrinterGoneAsTheNextRunStartsTakesItsDriverAlongInThatRun) {
    const char* const printer = "Demo Laser 4000 PS";
    struct Case {
        const char* name;
        int reads;  // the job's queue reads until it ends; 0: ended by hand before the run
    };
    // The first run reads the queue once, as it collects; the second run once more.
    const Case cases[] = {{"job ended before the run", 0}, {"job ends as the run reads the queue", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(reinstallSuite());
        plat::JobScript script;
        if (c.reads > 0) {
            script.reads = c.reads;
            script.finishes = true;
        }
        ASSERT_NE(plat::seedJob(printer, "report.txt", plat::kJobStatusPrinting, script), 0u);
        std::ofstream(host(kGivenAnswers), std::ios::binary) << demoAnswers();
        EXPECT_EQ(runUninstaller("/I:C:\\answers.isf /O:C:\\e2e.log"), 0u);
        // The printer waits for its job, marked for deletion; its driver stays for it.
        const auto printers = plat::listPrinters();
        ASSERT_EQ(printers.size(), 2u);
        EXPECT_EQ(printers[1].name, printer);
        EXPECT_TRUE(printers[1].status & plat::kPrinterStatusPendingDeletion);
        ASSERT_EQ(plat::listJobs(printer).size(), 1u);

        if (c.reads == 0) {
            plat::PrinterHandle queue = plat::openPrinter(printer, plat::kPrinterAllAccess);
            ASSERT_NE(queue, nullptr);
            ASSERT_TRUE(plat::setPrinterControl(queue, plat::kPrinterControlPurge));
            plat::closePrinter(queue);
        }
        EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
        EXPECT_THAT(debugLog(), ::testing::Not(HasSubstr("documents waiting")));
        expectAsBefore({kDebugLog, kAnswers, kUlf, kGivenAnswers});
    }
}

// The answers file's "KeepSettings" keeps the tools' and the monitor's INI files and their
// preferences under the suite's registry key (Tools\Language, Monitor\Interval); the records
// of the install there (InstallDir, Version, Tools\Path) and everything else go, the
// uninstaller too.
TEST_F(DemoMachines, KeptSettingsAreAllThatStays) {
    std::ofstream(host(kGivenAnswers), std::ios::binary)
        << demoAnswers("", "[Options]\r\nKeepSettings=1\r\n\r\n");
    EXPECT_EQ(runUninstaller("/I:C:\\answers.isf /O:C:\\e2e.log"), 0u);
    const MachineState after = demo::machineState({kDebugLog, kAnswers, kUlf, kGivenAnswers});
    const MachineState before = stateBefore({kDebugLog, kAnswers, kUlf, kGivenAnswers});
    EXPECT_EQ(demo::filesAdded(after, before), demo::kKeptSettingsFiles);
    std::string suiteKey, error;
    ASSERT_TRUE(plat::exportRegText(*plat::Machine::current(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Imaging\\Demo Printer Suite",
                                    suiteKey, error));
    EXPECT_THAT(suiteKey, HasSubstr("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Imaging\\Demo Printer Suite\\Tools]\r\n"
                                    "\"Language\"=\"en\"\r\n"));
    EXPECT_THAT(suiteKey, HasSubstr("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Imaging\\Demo Printer Suite\\Monitor]\r\n"
                                    "\"Interval\"=dword:0000003c\r\n"));
    for (const char* gone : {"InstallDir", "Version", "Path"}) EXPECT_THAT(suiteKey, ::testing::Not(HasSubstr(gone)));
    EXPECT_FALSE(exists(kProgram));
    EXPECT_FALSE(hasRegKey(kArpKey));
    EXPECT_EQ(after.printers, before.printers);
    EXPECT_EQ(after.drivers, before.drivers);
    EXPECT_EQ(after.services, before.services);
}

// A second start while the uninstaller runs says so under a title that names the uninstaller,
// in the interface's language.
TEST_F(DemoMachines, TheSecondInstanceSaysTheUninstallerRuns) {
    plat::Machine::current()->setSetting("message_boxes", "journal");
    Mutex running("{6491AB68-185E-4d39-A63D-E7133CA81AB2-InstallGui}");
    ASSERT_TRUE(running.wait(0));
    EXPECT_EQ(runUninstaller(""), 0u);
    EXPECT_EQ(runUninstaller("/L:he"), 0u);
    running.release();
    std::vector<std::string> boxes;
    for (const auto& [kind, text] : plat::Machine::current()->journalEntries("message_box")) boxes.push_back(text);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "0x101\tDemo Printer Suite Uninstall Error\tThe uninstaller of Demo Printer Suite is already running.",
                         "0x101\tשגיאה בהסרת Demo Printer Suite\tתוכנית ההסרה של Demo Printer Suite כבר פועלת.",
                     }));
}
