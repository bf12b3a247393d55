// The program, printer, help and folder commands of the host on a test machine: what each
// starts, opens, prints or removes, and the exact lines it logs.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "foundation/KeptFolders.h"
#include "foundation/SystemPath.h"
#include "gui/tests/MessageBoxRecorder.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Spooler.h"
#include "platform/StandInPrograms.h"
#include "platform/StandInTools.h"
#include "script/CGFControl.h"
#include "script/ProgramCommands.h"
#include "script/tests/ScriptTestSupport.h"
#include "services/UninstallLog.h"

namespace {

using scripttest::RecordingExtension;
using scripttest::ScriptTest;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Each test queues one command line with run and then looks at what it left behind: entries in the
// machine's journal, files and folders, and log lines. Journal and log grow over a whole test, so
// tests with several cases remember the earlier counts and compare only what was added.
class ProgramCommandsTest : public ScriptTest {
protected:
    ProgramCommandsTest() {
        extension_.answer = -1;  // the host runs every command
        extension_.variables["SETUP"] = "C:\\Temp\\setup.exe";
        // This spelling leads through C:\Temp and back out, and names C:\Program
        // Files\Acme\Leftover. Deleting it through the variable shows that such a path is followed
        // to its real folder.
        extension_.variables["LEFTOVER"] = "C:\\Temp\\..\\Program Files\\Acme\\Leftover";
        // The script has a version and no commands, so what runs later comes from run alone. The
        // checks are EXPECT because ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(loadScript("[ScriptVersion]\r\nVersion=0.1\r\n", &extension_));
        EXPECT_TRUE(plat::createDirectory("C:\\Temp"));
        EXPECT_TRUE(plat::installStandInProgram("C:\\Temp\\setup.exe", {}));
    }

    void run(const std::string& line) {
        // The line waits in the queue until RunScript takes it, so both calls are needed, in this
        // order.
        ScriptControl::pendingCommands().push_back(line);
        ScriptControl::RunScript(nullptr);
    }
    std::vector<std::string> journal(const std::string& kind) {
        std::vector<std::string> texts;
        // Entries are pairs of kind and text; the kind is already fixed by the argument, so only
        // the texts are kept, in journal order.
        for (const auto& [k, text] : machine_.machine().journalEntries(kind)) texts.push_back(text);
        return texts;
    }
    // Programs started without waiting run on their own: their journal entries are waited for.
    std::vector<std::string> journalOnceThere(const std::string& kind, std::size_t count) {
        // The limit turns a program that never reports into a failed comparison instead of a hang.
        // The result is whatever is there when the count is reached or the minute is over, so it
        // can be shorter than asked for.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (journal(kind).size() < count && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return journal(kind);
    }
    // True for files and folders alike.
    bool exists(const std::string& path) { return plat::getFileAttributes(path) != plat::kInvalidAttributes; }

    // Handed to loadScript by address, so variables set after loading still count: one test adds
    // CUT just before it runs the line with !CUT.
    RecordingExtension extension_;
};

}  // namespace

TEST_F(ProgramCommandsTest, RunProgramStartsWaitsOrRefusesWithItsLogLines) {
    // The file exists, so the path check passes and the failure comes from the start itself: 193
    // is the Windows code for a file that is not a valid program.
    ASSERT_TRUE(plat::writeFileAtomic("C:\\Temp\\broken.exe", "not a program"));
    guitest::MessageBoxRecorder boxes;
    // The two broken.exe cases differ only in the message. With one, a box appears and the logged
    // command line ends after the quoted path; without one, no box appears and /s follows the path
    // in the log.
    const struct {
        const char* line;
        const char* program;  // the stand-in's journal entry; null: nothing ran
        Lines log;
        int boxesShown;
    } cases[] = {
        {"RunProgram,!SETUP,wait,/s", "C:\\Temp\\setup.exe /s\tcwd=C:\\Temp\tas=current", {}, 0},
        // With a message the parameters are not used.
        {"RunProgram,!SETUP,WAIT,/s,Setup failed,Setup", "C:\\Temp\\setup.exe\tcwd=C:\\Temp\tas=current",
         {}, 0},
        {"RunProgram,C:\\missing.exe", nullptr,
         {"ScriptControl::RunScript:RunProgram-RunProgramAsUser: Invalid Command Path 'C:\\missing.exe'"}, 0},
        {"RunProgram,C:\\Temp\\broken.exe,wait,/s,Setup failed,Setup", nullptr,
         {"ScriptControl::RunScript:RunProgram-RunProgramAsUser: Error code '193' was returned when running the "
          "program \"C:\\Temp\\broken.exe\""},
         1},
        {"RunProgram,C:\\Temp\\broken.exe,wait,/s", nullptr,
         {"ScriptControl::RunScript:RunProgram-RunProgramAsUser: Error code '193' was returned when running the "
          "program \"C:\\Temp\\broken.exe\" /s"},
         0},
        {"RunProgram,C:\\Temp\\a\"b.exe,wait", nullptr,
         {"ScriptControl::RunScript:RunProgram-RunProgramAsUser: Refusing a program path holding a double quote "
          "'C:\\Temp\\a\"b.exe'"},
         0},
    };
    // Running totals, since the journal and the recorded boxes are not emptied between cases.
    // After the first two cases ran is 2 and stays there, so a program started by a later case
    // would raise the journal count and fail.
    std::size_t ran = 0, shown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::size_t logged = logLines().size();
        run(c.line);
        if (c.program) ++ran;
        const auto programs = journal("program");
        // All cases that start a program here use wait, so its entry is there once run returns and
        // no polling is needed. ASSERT also guards the back() below from an empty list.
        ASSERT_EQ(programs.size(), ran);
        if (c.program) { EXPECT_EQ(programs.back(), c.program); }
        const Lines all = logLines();
        // Skips the lines of earlier cases: with one line logged before this case, the comparison
        // starts at the second.
        EXPECT_EQ(Lines(all.begin() + static_cast<std::ptrdiff_t>(logged), all.end()), c.log);
        shown += static_cast<std::size_t>(c.boxesShown);
        ASSERT_EQ(boxes.boxes().size(), shown);
        // Text and caption are the fifth and sixth fields of the command line, after program, mode
        // and parameters.
        if (c.boxesShown) {
            EXPECT_EQ(boxes.boxes().back().text, "Setup failed");
            EXPECT_EQ(boxes.boxes().back().caption, "Setup");
            EXPECT_EQ(boxes.boxes().back().style, wxICON_HAND);
        }
    }
}

TEST_F(ProgramCommandsTest, ABatchProgramGetsNoParametersTheInterpreterWouldRunAsCommands) {
    // A real batch file and a file the parameters aim at, so that a command slipping through would
    // show as a change to keep.txt.
    ASSERT_TRUE(plat::writeFileAtomic("C:\\Temp\\go.bat", "@echo off\r\nexit 0\r\n"));
    ASSERT_TRUE(plat::writeFileAtomic("C:\\Temp\\keep.txt", "x"));
    // Judged by the name Windows runs, which the line shows.
    const std::pair<const char*, const char*> programs[] = {{"C:\\Temp\\go.bat", "C:\\Temp\\go.bat"},
                                                            {"C:\\Temp\\go.bat\\.", "C:\\Temp\\go.bat"},
                                                            {"C:\\Temp\\go.bat/.", "C:\\Temp\\go.bat"},
                                                            {"C:\\Temp\\GO.BAT. ", "C:\\Temp\\GO.BAT"}};
    // Four spellings by four parameter strings give sixteen refusals. Windows drops a trailing
    // "\." and trailing dots and spaces, so "GO.BAT. " is still the batch file GO.BAT. The
    // parameters hold &, | or >, which the command interpreter acts on, and the last one shows
    // that an & escaped with ^ is refused as well.
    for (const auto& [program, shown] : programs)
        for (const char* parameters : {"a & del C:\\Temp\\keep.txt", "a | x", "> C:\\Temp\\keep.txt", "a ^& b"}) {
            SCOPED_TRACE(std::string(program) + " " + parameters);
            const std::size_t logged = logLines().size();
            run(std::string("RunProgram,") + program + ",wait," + parameters);
            const Lines all = logLines();
            EXPECT_EQ(Lines(all.begin() + static_cast<std::ptrdiff_t>(logged), all.end()),
                      Lines{std::string("ScriptControl::RunScript:RunProgram-RunProgramAsUser: Refusing parameters '") +
                            parameters + "' for the batch program '" + shown + "'"});
        }
    // Neither the del nor the redirection took effect: the first would have removed the file, the
    // second would have replaced its contents.
    EXPECT_EQ(machine_.readFile("C:\\Temp\\keep.txt"), "x");
    EXPECT_TRUE(journal("program").empty());
}

TEST_F(ProgramCommandsTest, ShellModeOpensTheFileAndOffersOpenWithForATypeWithoutProgram) {
    // No program is registered for .xyz on this machine, which leads to the open-with path.
    ASSERT_TRUE(plat::writeFileAtomic("C:\\readme.xyz", "x"));
    // The shell gets the file alone; the log names the command line, parameters included.
    run("RunProgram,C:\\readme.xyz,shell,/s");
    run("RunProgram,C:\\Temp\\setup.exe,shell");
    // In the shell's convention results up to 32 are failures. So 31, no associated program, is
    // logged twice, by the shell call and as -1 by the command around it, while 42 is a success
    // that still leaves its one line.
    EXPECT_EQ(logLines(),
              (Lines{"ScriptControl::RunScript:RunProgramShell: Real Error code '31' was returned by "
                     "\"C:\\readme.xyz\" /s",
                     "ScriptControl::RunScript:RunProgram-RunProgramAsUser: Error code '-1' was returned when running "
                     "the program \"C:\\readme.xyz\" /s",
                     "ScriptControl::RunScript:RunProgramShell: Real Error code '42' was returned by "
                     "\"C:\\Temp\\setup.exe\""}));
    // The file without a program shows up under the verb openas and not under open, and /s appears
    // in neither entry.
    EXPECT_EQ(journal("shell-execute"), (Lines{"openas\tC:\\readme.xyz\t\t", "open\tC:\\Temp\\setup.exe\t\t"}));
    EXPECT_TRUE(journal("program").empty());
}

TEST_F(ProgramCommandsTest, WithoutAModeTheProgramRunsOnItsOwnAndAsUserWithAnyOtherModeWithoutTheToken) {
    // Nothing stands between the two commas, so the mode is empty while the parameters are still
    // the fourth field.
    run("RunProgram,C:\\Temp\\setup.exe,,/q");
    // Waiting for this entry before the next command fixes the order, so that back() below is the
    // second program.
    EXPECT_EQ(journalOnceThere("program", 1), Lines{"C:\\Temp\\setup.exe /q\tcwd=C:\\Temp\tas=current"});
    // The mode "nowait" is not "wait", so even RunProgramAsUser starts the program as the current
    // user, as as=current shows.
    run("RunProgramAsUser,C:\\Temp\\setup.exe,nowait");
    EXPECT_EQ(journalOnceThere("program", 2).back(), "C:\\Temp\\setup.exe\tcwd=C:\\Temp\tas=current");
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ProgramCommandsTest, RunProgramAsUserWaitsForTheLimitedUser) {
    if (const std::string why = plat::limitedUserCannotRunStandIns(); !why.empty()) GTEST_SKIP() << why;
    // The limited user cannot reach the machine: the program reports to a file.
    const fs::path shared = fs::temp_directory_path() / ("program-commands-" + std::to_string(::getpid()));
    // The process id in the name keeps test processes running side by side apart, and the open
    // permissions let the limited user create the report in the folder.
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all);
    plat::StandInBehaviour behaviour;
    behaviour.reportFile = (shared / "report.txt").string();
    // Replaces the setup.exe the fixture installed with one that writes its report to the file.
    ASSERT_TRUE(plat::installStandInProgram("C:\\Temp\\setup.exe", behaviour));
    // Reaching a file takes search permission on every folder above it, so the loop adds it from
    // the program's folder up to the machine's root. Each parent path is shorter than the last, so
    // the length test ends the walk just after the root; the root itself is included.
    for (fs::path p = machine_.host("C:\\Temp\\setup.exe").parent_path();
         p.string().size() >= machine_.root().string().size(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    run("RunProgramAsUser,C:\\Temp\\setup.exe,wait,/s");
    std::ifstream in(shared / "report.txt");
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command waited, so the report is complete when it is read. Here as=limited tells this
    // run from the as=current entries of the other tests.
    EXPECT_EQ(report, "C:\\Temp\\setup.exe /s\tcwd=C:\\Temp\tas=limited\n");
    fs::remove_all(shared);
}

// Refusals come first and the one permitted deletion last, so the final log count can show that a
// successful DeleteDir writes no line.
TEST_F(ProgramCommandsTest, DeleteDirRemovesAProductsFolderAndKeepsWhatWindowsAndTheUsersNeed) {
    ASSERT_TRUE(plat::createDirectory("C:\\Program Files\\Acme\\Leftover"));
    ASSERT_TRUE(plat::writeFileAtomic("C:\\Program Files\\Acme\\Leftover\\old.dll", "x"));
    const std::string temp = SystemPath(SystemPath::kTemp).getFolder();
    // The refusal names the folder after its path is resolved: "WINDOWS\.." disappears, a trailing
    // backslash is dropped and a small drive letter becomes a capital, while the rest keeps the
    // case it was given. The all users entry shows that kept folders are matched without regard to
    // case.
    const struct {
        const char* folder;
        const char* kept;  // the folder as the refusal names it
    } refused[] = {
        {"C:\\WINDOWS\\..\\Program Files", "C:\\Program Files"},
        {"C:\\Program Files\\Common Files\\", "C:\\Program Files\\Common Files"},
        {"C:\\Documents and Settings\\Administrator\\Desktop", "C:\\Documents and Settings\\Administrator\\Desktop"},
        {"c:\\documents and settings\\all users\\desktop", "C:\\documents and settings\\all users\\desktop"},
        {"C:\\Documents and Settings\\Administrator", "C:\\Documents and Settings\\Administrator"},
        {"C:\\Documents and Settings\\Default User", "C:\\Documents and Settings\\Default User"},
        {"C:\\Documents and Settings", "C:\\Documents and Settings"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.folder);
        const std::size_t logged = logLines().size();
        run(std::string("DeleteDir,") + r.folder);
        const Lines all = logLines();
        EXPECT_EQ(Lines(all.begin() + static_cast<std::ptrdiff_t>(logged), all.end()),
                  Lines{std::string("ScriptControl::RunScript:DeleteDir: Refusing to delete ") + r.kept +
                        " (a folder Windows or the users' profiles need)"});
    }
    // Asked from SystemPath rather than spelled out, so the test follows whatever temp folder the
    // machine gives.
    run("DeleteDir," + temp);
    // A drive root is refused where every wipe refuses it.
    run("DeleteDir,C:\\");
    const Lines all = logLines();
    // One line for each of the seven folders in the table, one for the temp folder and one for the
    // drive root: nine in all.
    ASSERT_EQ(all.size(), std::size(refused) + 2);
    EXPECT_EQ(all[all.size() - 2], "ScriptControl::RunScript:DeleteDir: Refusing to delete " + temp +
                                       " (a folder Windows or the users' profiles need)");
    // The first 34 characters are exactly the expected text; what follows them is left open.
    EXPECT_EQ(all.back().substr(0, 34), "WipeOutDirectory: refusing to wipe");
    for (const char* folder : {"C:\\Program Files", "C:\\Program Files\\Common Files",
                               "C:\\Documents and Settings\\Administrator\\Desktop", "C:\\WINDOWS"})
        EXPECT_TRUE(exists(folder)) << folder;
    EXPECT_TRUE(exists(temp));

    run("DeleteDir,!LEFTOVER");
    // Only the named folder and its contents go, and the parent Acme stays although it is now
    // empty.
    EXPECT_FALSE(exists("C:\\Program Files\\Acme\\Leftover"));
    EXPECT_TRUE(exists("C:\\Program Files\\Acme"));
    EXPECT_EQ(logLines().size(), all.size());
}

// A Start-menu group that another product's link records stand in stays whole; the product's
// own group goes.
TEST_F(ProgramCommandsTest, DeleteDirKeepsAGroupHoldingAnotherProductsRecordedLink) {
    // The group paths and the record below are built from this one folder, so they agree wherever
    // the machine keeps its Start menu.
    const std::string programs = SystemPath(SystemPath::kStartMenuPrograms, true).getFolder();
    // "Acme Suite" begins with the name of the kept group, so its removal shows that folders are
    // not matched by a mere common beginning.
    for (const std::string& link : Lines{programs + "\\Acme\\Other Viewer.lnk", programs + "\\Acme\\Demo.lnk",
                                         programs + "\\Acme Suite\\Suite.lnk"})
        machine_.writeFile(link, "x");
    // Two products are installed, and the record of Viewer, key P2, names its link in other letter
    // case than the file on disk. It must still count as a record of that link.
    machine_.writeFile(UninstallLog::getFilePath(),
                       "[Install]\r\nDemo,P1=1\r\nViewer,P2=1\r\n\r\n"
                       "[Viewer_Start,P2]\r\n" +
                           programs + "\\ACME\\other viewer.LNK=1\r\n");
    // With P1 as the product's own key, the P2 section belongs to another product. Log and key are
    // shared by all callers of getUninstallLog, so both are reset after the commands, before the
    // checks, and do not leak into later tests.
    getUninstallLog().SetProductKey("P1");
    ASSERT_TRUE(getUninstallLog().Load(false, false));
    run("DeleteDir," + programs + "\\Acme");
    run("DeleteDir," + programs + "\\Acme Suite");
    getUninstallLog().Clear();
    getUninstallLog().SetProductKey("");
    EXPECT_EQ(logLines(), Lines{"ScriptControl::RunScript:DeleteDir: refusing to delete " + programs +
                                "\\Acme (another product's records name it or what it holds)"});
    EXPECT_TRUE(exists(programs + "\\Acme\\Other Viewer.lnk"));
    // The product's own link stays too, because the group is kept or removed as a whole.
    EXPECT_TRUE(exists(programs + "\\Acme\\Demo.lnk"));
    EXPECT_FALSE(exists(programs + "\\Acme Suite"));
}

// Every folder below the Windows folder is kept, a product's own among them: only the files the
// uninstall log records as the product's own would go from it.
TEST_F(ProgramCommandsTest, DeleteDirInEitherLanguageKeepsEveryFolderBelowTheWindowsFolder) {
    const std::string version = "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3";
    // A driver of the second language with a variable map of its own, on the same test machine, so
    // both languages write to the same log.
    CGFControl cgf;
    VariableMap variables;
    ASSERT_TRUE(cgf.Initialize(variables));
    // Both entries reach DeleteDir by their own route, a queued line or parsed text, and must give
    // the same refusal. Even the one from the CGF driver begins with ScriptControl::RunScript.
    const struct {
        const char* language;
        std::function<void(const std::string&)> deleteDir;
    } languages[] = {
        {"block", [&](const std::string& folder) { run("DeleteDir," + folder); }},
        {"CGF", [&](const std::string& folder) { cgf.Parse({CStdString("DeleteDir(\"" + folder + "\");")}); }},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        // Written again for each language, so the second pass does not depend on what the first
        // left.
        for (const std::string& file : Lines{"C:\\WINDOWS\\inf\\oem0.inf", version + "\\other.dll",
                                             version + "\\Demo\\demo.dll"})
            machine_.writeFile(file, "x");
        for (const std::string& folder : Lines{"C:\\WINDOWS\\inf", "C:\\WINDOWS\\system32\\spool", version,
                                               version + "\\Demo", "C:\\WINDOWS\\system32\\wbem"}) {
            const std::size_t logged = logLines().size();
            language.deleteDir(folder);
            const Lines all = logLines();
            EXPECT_EQ(Lines(all.begin() + static_cast<std::ptrdiff_t>(logged), all.end()),
                      Lines{"ScriptControl::RunScript:DeleteDir: Refusing to delete " + folder +
                            " (a folder Windows or the users' profiles need)"});
        }
        // The log alone would not prove that nothing was deleted, so one file from each kind of
        // folder is looked up: inf, the driver folder and the product's folder inside it.
        EXPECT_TRUE(exists("C:\\WINDOWS\\inf\\oem0.inf"));
        EXPECT_TRUE(exists(version + "\\other.dll"));
        EXPECT_TRUE(exists(version + "\\Demo\\demo.dll"));
    }
}

// What the run kept at its start stays kept, whatever moves Program Files later, and through a
// drive letter mapped onto the Windows folder too; a path cut by a control character is refused.
TEST_F(ProgramCommandsTest, DeleteDirKeepsWhatTheRunKeptAtItsStartWhereverAPathLeads) {
    // Must come before the registry changes below: the folders noted now are the ones the command
    // has to keep. Taken afterwards, the values would already point to C:\Nowhere.
    KeptFolders::takeAtStart();  // as the program's entry does
    for (const char* name : {"ProgramFilesDir", "CommonFilesDir"})
        ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                       name, "C:\\Nowhere"));
    // W: leads to the same host folder as C:\WINDOWS, so W:\inf is C:\WINDOWS\inf under a path
    // that does not mention the Windows folder.
    ASSERT_TRUE(plat::addDrive('W', machine_.host("C:\\WINDOWS").string(), "fixed"));
    for (const char* file : {"C:\\Program Files\\Other\\other.exe", "C:\\WINDOWS\\inf\\oem0.inf",
                             "C:\\WINDOWS\\Acme\\acme.dll"})
        machine_.writeFile(file, "x");
    // The length is given because the text holds a null character: 16 characters for C:\Program
    // Files, the null and the x make 18. Without it the string would end after 16.
    extension_.variables["CUT"] = std::string("C:\\Program Files\0x", 18);
    for (const char* line : {"DeleteDir,C:\\Program Files", "DeleteDir,W:\\inf", "DeleteDir,!CUT", "DeleteDir,W:\\Acme"})
        run(line);
    // Refusals name the path as it was written, with W: and not the folder behind it. The null
    // character is shown as a question mark, and its refusal gives its own reason although the
    // part before it is a kept folder.
    EXPECT_EQ(logLines(), (Lines{"ScriptControl::RunScript:DeleteDir: Refusing to delete C:\\Program Files (a folder "
                                 "Windows or the users' profiles need)",
                                 "ScriptControl::RunScript:DeleteDir: Refusing to delete W:\\inf (a folder Windows or "
                                 "the users' profiles need)",
                                 "ScriptControl::RunScript:DeleteDir: Refusing to delete C:\\Program Files?x (a path "
                                 "with a control character)",
                                 "ScriptControl::RunScript:DeleteDir: Refusing to delete W:\\Acme (a folder Windows or "
                                 "the users' profiles need)"}));
    EXPECT_TRUE(exists("C:\\Program Files\\Other\\other.exe"));
    EXPECT_TRUE(exists("C:\\WINDOWS\\inf\\oem0.inf"));
    EXPECT_TRUE(exists("C:\\WINDOWS\\Acme\\acme.dll"));
}

// Outside the kept folders a folder that another product's records name, or that holds what
// they name (in any spelling), stays whole, and so does one that lies in a folder they name; one
// they do not name goes.
TEST_F(ProgramCommandsTest, DeleteDirLeavesTheFoldersOfAnotherProductsRecords) {
    machine_.writeFile("C:\\WINDOWS\\system32\\QenFiles.ulf",
                       "[Install]\r\nViewer,OTHERAPP=1\r\n\r\n[Viewer_Files,OTHERAPP]\r\n"
                       "c:/program files/other viewer/./VIEWER.EXE.=1\r\n\\\\?\\C:\\Program Files\\Plugins=2\r\n");
    for (const char* file : {"C:\\Program Files\\Other Viewer\\viewer.exe", "C:\\Program Files\\Other Viewer\\a.txt",
                             "C:\\Program Files\\Plugins\\Sub\\p.dll", "C:\\Program Files\\Acme\\Cache\\c.tmp"})
        machine_.writeFile(file, "x");
    // In order: a folder holding a recorded file, a folder recorded itself, a folder inside a
    // recorded one, and a folder no record touches.
    for (const char* folder : {"C:\\Program Files\\Other Viewer", "C:\\Program Files\\Plugins",
                               "C:\\Program Files\\Plugins\\Sub", "C:\\Program Files\\Acme\\Cache"})
        run(std::string("DeleteDir,") + folder);
    // The small "refusing" belongs to the check against other products' records; the check for
    // folders Windows needs writes "Refusing" and another reason.
    EXPECT_EQ(logLines(), (Lines{"ScriptControl::RunScript:DeleteDir: refusing to delete C:\\Program Files\\Other "
                                 "Viewer (another product's records name it or what it holds)",
                                 "ScriptControl::RunScript:DeleteDir: refusing to delete C:\\Program "
                                 "Files\\Plugins (another product's records name it or what it holds)",
                                 "ScriptControl::RunScript:DeleteDir: refusing to delete C:\\Program "
                                 "Files\\Plugins\\Sub (another product's records name it or what it holds)"}));
    // The unrecorded a.txt is looked up as well, since a folder holding a recorded file stays
    // whole.
    for (const char* file : {"C:\\Program Files\\Other Viewer\\viewer.exe", "C:\\Program Files\\Other Viewer\\a.txt",
                             "C:\\Program Files\\Plugins\\Sub\\p.dll"})
        EXPECT_TRUE(exists(file)) << file;
    EXPECT_FALSE(exists("C:\\Program Files\\Acme\\Cache"));
}

TEST_F(ProgramCommandsTest, ShellHelpAndPrinterCommandsReachTheMachine) {
    ASSERT_TRUE(plat::seedPrinter({.name = "Printer1"}));
    ASSERT_TRUE(plat::writeFileAtomic("C:\\notes.txt", "x"));
    // Gives .txt a file type, unlike .xyz in the shell mode test, so the file is opened and no
    // open-with is offered.
    ASSERT_TRUE(plat::regPutString(plat::RegRoot::ClassesRoot, ".txt", "", "txtfile"));

    run("RunShell,C:\\notes.txt");
    // A missing file leaves neither a shell entry nor a log line, as the lists below show.
    run("RunShell,C:\\gone.txt");
    run("OpenHelpFile,C:\\Help\\printer.hlp,3,257");
    run("SetDefaultPrinter,Printer1");
    // Runs after the successful change, so the check below also shows that a failed one leaves
    // Printer1 as the default.
    run("SetDefaultPrinter,Nobody");
    run("PrintTestPage,Printer1");
    // With three arguments the command is expected to print nothing and to log nothing.
    run("PrintTestPage,a,b,c");
    EXPECT_EQ(journal("shell-execute"), Lines{"open\tC:\\notes.txt\t\t"});
    EXPECT_EQ(journal("winhelp"), Lines{"C:\\Help\\printer.hlp|3|257"});
    std::string defaultPrinter;
    ASSERT_TRUE(plat::getDefaultPrinter(defaultPrinter));
    EXPECT_EQ(defaultPrinter, "Printer1");
    // The test page may reach the journal after the command returns, so its entry is waited for.
    EXPECT_EQ(journalOnceThere("print", 1), Lines{"Printer1\tTest Page\tdefault\t0"});
    EXPECT_EQ(logLines(),
              Lines{"SetDefaultPrinter: the spooler did not make 'Nobody' the default printer, error 1801"});
}
