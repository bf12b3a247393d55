#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/CustomFactory.h"
#include "engine/RunLibAction.h"
#include "engine/RunProgramAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "platform/StandInPrograms.h"
#include "platform/StandInTools.h"
#include "BuildPaths.h"

namespace fs = std::filesystem;

class ProgramActionTest : public ActionTest {
protected:
    // The tests register the address of a local RecordingTransfer, which is gone once the test
    // body returns, so the pointer is cleared before the base class tears down.
    void TearDown() override {
        setGuiTransfer(nullptr);
        ActionTest::TearDown();
    }
    // A failed ASSERT_TRUE returns from this helper only; the calling test goes on without the
    // program.
    void install(const std::string& winPath, std::uint32_t exitCode = 0, std::uint32_t runMs = 0) {
        plat::StandInBehaviour behaviour;
        behaviour.exitCode = exitCode;
        behaviour.runMs = runMs;
        ASSERT_TRUE(plat::installStandInProgram(winPath, behaviour));
    }
    // Keeps the journal's order and drops the kind. A text holds the command line, then the "cwd="
    // and "as=" parts, separated by tabs.
    std::vector<std::string> programs() {
        std::vector<std::string> out;
        for (const auto& [kind, text] : tm().machine().journalEntries("program")) out.push_back(text);
        return out;
    }
    // A detached program runs on its own: waits (bounded) until it has written its entry.
    std::vector<std::string> programsOnceStarted() {
        // At most 1000 waits of 10 ms, so about ten seconds. After that the list comes back empty
        // and the caller's comparison fails instead of hanging.
        for (int i = 0; i < 1000 && programs().empty(); ++i) usleep(10000);
        return programs();
    }
    // copy_file does not create folders, so the parent is made first; overwriting lets a library
    // replace one already at that path.
    void installLibrary(const char* hostFile, const std::string& winPath) {
        fs::create_directories(tm().host(winPath).parent_path());
        fs::copy_file(hostFile, tm().host(winPath), fs::copy_options::overwrite_existing);
    }
};

TEST_F(ProgramActionTest, WaitedForInItsFolderWithTheLogSavedBeforeAndTheExitCodeIgnored) {
    // A non-zero exit code on purpose: Perform() below still has to return true.
    install("C:\\Program Files\\X\\setup.exe", 1603);
    getUninstallLog().addItem(kUnstFile, "Demo", "C:\\Program Files\\X\\readme.txt");
    // The fields are the path, the way to start, the weight and the parameters, so "4" comes back
    // from getWeight().
    RunProgramAction action(Fields{"C:\\Program Files\\X\\setup.exe", "TRUE", "4", "/q"}, false);
    EXPECT_EQ(action.getWeight(), 4);
    EXPECT_EQ(action.commandLine(), "\"C:\\Program Files\\X\\setup.exe\" /q");
    EXPECT_TRUE(action.Perform()) << debugLog();
    EXPECT_EQ(programs(), (std::vector<std::string>{
                              "\"C:\\Program Files\\X\\setup.exe\" /q\tcwd=C:\\Program Files\\X\tas=current"}));
    // The program could read what the action set had recorded so far.
    EXPECT_NE(tm().readFile(UninstallLog::getFilePath()).find("C:\\Program Files\\X\\readme.txt"), std::string::npos);
    // Saving the log for the program neither dropped nor doubled the record held in memory.
    EXPECT_EQ(recorded(kUnstFile), (std::vector<std::string>{"C:\\Program Files\\X\\readme.txt"}));
}

// A process that never loaded the log (the wizard, running an action for its script) hands
// the program its own records on the file as the file is then: the products' records, and
// what another writer took out meanwhile, stay as they are.
TEST_F(ProgramActionTest, AWaitedProgramGetsTheRecordsOfALogThatDidNotComeFromTheFile) {
    install("C:\\Tools\\tool.exe");
    // Product P2's section is kept in a variable because it has to come out of the merge byte for
    // byte.
    const std::string others = "[Other_Files,P2]\r\nC:\\other.dll=1\r\n\r\n";
    tm().writeFile(UninstallLog::getFilePath(), "[Install]\r\nOther,P2=1\r\nGone,P3=1\r\n\r\n" + others +
                                                    "[Gone_Files,P3]\r\nC:\\gone.dll=1\r\n\r\n");
    UninstallLog& log = getUninstallLog();
    // After Clear() the log holds nothing from the file just written, so Demo's records below
    // exist in memory only.
    log.Clear();
    log.AddComponent("Demo", "Install", false);
    log.addItem(kUnstFile, "Demo", "C:\\Tools\\copied.txt");
    // Another writer removes product P3.
    tm().writeFile(UninstallLog::getFilePath(), "[Install]\r\nOther,P2=1\r\n\r\n" + others);
    // The save made for the program has to merge with the file as it is now. Writing back an
    // earlier reading would revive P3; writing memory alone would lose P2.
    EXPECT_TRUE(RunProgramAction(Fields{"C:\\Tools\\tool.exe", "TRUE", "0"}, false).Perform());
    EXPECT_EQ(programs().size(), 1u);
    EXPECT_EQ(tm().readFile(UninstallLog::getFilePath()), "[Install]\r\nOther,P2=1\r\nDemo,P1=1\r\n\r\n" + others +
                                                              "[Demo_Files,P1]\r\nC:\\Tools\\copied.txt=1\r\n\r\n");
    // Having merged with the file, the log counts as loaded from here on, while Demo's own list
    // still holds just its one file.
    EXPECT_TRUE(log.isLoaded());
    EXPECT_EQ(recorded(kUnstFile), (std::vector<std::string>{"C:\\Tools\\copied.txt"}));
}

TEST_F(ProgramActionTest, ALongRunReportsAProgressUnitEachSecondWithinTheWeight) {
    RecordingTransfer transfer;
    setGuiTransfer(&transfer);
    // A run of 2300 ms passes two full seconds, but the weight of 1 leaves room for one unit only:
    // steps is {1}, and the weight left afterwards is 0.
    install("C:\\Tools\\slow.exe", 0, 2300);
    RunProgramAction action(Fields{"C:\\Tools\\slow.exe", "true", "1"}, false);
    EXPECT_TRUE(action.Perform());
    EXPECT_EQ(transfer.steps, (std::vector<int>{1}));
    EXPECT_EQ(action.getWeight(), 0);
}

TEST_F(ProgramActionTest, DetachedRunLaterAndTheFailures) {
    install("C:\\Tools\\tool.exe");
    // The batch files exist, so the refusals further down come from their parameters and not from
    // a missing file.
    for (const char* batch : {"C:\\Tools\\go.bat", "C:\\Tools\\go.cmd"}) tm().writeFile(batch, "@echo off\r\nexit 0\r\n");
    // "FALSE" returns without waiting, which is why the journal is read through
    // programsOnceStarted() and not programs().
    EXPECT_TRUE(RunProgramAction(Fields{"C:\\Tools\\tool.exe", "FALSE", "0", "-x"}, false).Perform());
    EXPECT_EQ(programsOnceStarted(),
              (std::vector<std::string>{"C:\\Tools\\tool.exe -x\tcwd=C:\\Tools\tas=current"}));

    // Without a user interface to hand it to, a later start fails and nothing starts.
    RunProgramAction later(Fields{"C:\\Tools\\tool.exe", "RunLater", "0", "/after"}, false);
    EXPECT_FALSE(later.Perform());
    EXPECT_TRUE(logged("RunProgramAction::Perform: could not run tool.exe\".\r\n")) << debugLog();
    RecordingTransfer transfer;
    setGuiTransfer(&transfer);
    // The same action object succeeds once a user interface is set. It passes on the quoted
    // command line with its parameters and starts nothing itself.
    EXPECT_TRUE(later.Perform());
    EXPECT_EQ(transfer.sent, (std::vector<std::string>{"5|\"C:\\Tools\\tool.exe\" /after|-1"}));

    const struct {
        Fields fields;
        const char* line;
    } failures[] = {
        {{"C:\\Tools\\missing.exe", "TRUE"}, "RunProgramAction::Perform: could not run missing.exe\".\r\n"},
        {{"C:\\Tools\\tool.exe", "MAYBE"}, "RunProgramAction::Perform: could not run tool.exe\".\r\n"},
        {{"C:\\Tools\\tool.exe\" /evil \"x", "TRUE"},
         "RunProgramAction::run: refused a program path holding a double quote: \"C:\\Tools\\tool.exe\" /evil \"x\"\r\n"},
        // What the command interpreter would run as commands of its own, after a batch file.
        {{"C:\\Tools\\go.bat", "TRUE", "0", "a & del C:\\Tools\\keep.txt"},
         "RunProgramAction::run: refused parameters 'a & del C:\\Tools\\keep.txt' for the batch program "
         "\"C:\\Tools\\go.bat\"\r\n"},
        {{"C:\\Tools\\GO.CMD", "TRUE", "0", "> C:\\Tools\\keep.txt"},
         "RunProgramAction::run: refused parameters '> C:\\Tools\\keep.txt' for the batch program "
         "\"C:\\Tools\\GO.CMD\"\r\n"},
        {{"C:\\Tools\\go.bat. ", "TRUE", "0", "a | b"},
         "RunProgramAction::run: refused parameters 'a | b' for the batch program \"C:\\Tools\\go.bat. \"\r\n"},
    };
    // The cases run in one test without a reset, so a program started by any of them would show in
    // the count below.
    for (const auto& f : failures) {
        EXPECT_FALSE(RunProgramAction(f.fields, false).Perform());
        EXPECT_TRUE(logged(f.line)) << f.line << debugLog();
    }
    // The single entry is the detached run from the start of the test: neither the later start nor
    // a refused one reached the machine.
    EXPECT_EQ(programs().size(), 1u);
    // Path, start word and parameters compare without regard to case. The weight (1 against 9) and
    // the constructor's second argument do not count.
    EXPECT_TRUE(RunProgramAction(Fields{"C:\\a.exe", "TRUE", "1", "x"}, false)
                    .isSame(RunProgramAction(Fields{"c:\\A.EXE", "true", "9", "X"}, true)));
    // A waited and a detached start of the same program are different actions.
    EXPECT_FALSE(RunProgramAction(Fields{"C:\\a.exe", "TRUE"}, false)
                     .isSame(RunProgramAction(Fields{"C:\\a.exe", "FALSE"}, false)));
}

// Windows runs a batch file named "x.bat\\." or "x.bat/." (its normalised full name) through the
// command interpreter, which would read "&" in its parameters as the start of another command:
// such a name is judged as the batch file it is, from a CIF line and from the wizard alike.
TEST_F(ProgramActionTest, ABatchProgramIsJudgedByTheNameWindowsRuns) {
    // Each batch file deletes ran-<first parameter>.txt, so a vanished ran-a.txt proves that it
    // ran with "a".
    for (const char* batch : {"C:\\Tools\\x.bat", "C:\\Tools\\y.cmd"})
        tm().writeFile(batch, "@echo off\r\ndel \"C:\\Tools\\ran-%1.txt\"\r\n");
    // The machine starts such a name through its interpreter, as Windows does.
    tm().writeFile("C:\\Tools\\ran-a.txt", "x");
    // A harmless parameter goes through under the odd name. Without this check the refusals below
    // could pass merely because such a name does not start.
    EXPECT_TRUE(RunProgramAction(Fields{"C:\\Tools\\x.bat\\.", "TRUE", "0", "a"}, false).Perform()) << debugLog();
    EXPECT_FALSE(exists("C:\\Tools\\ran-a.txt"));

    // Two files tell what ran: ran-a.txt goes if the batch file itself starts, victim.txt if the
    // text after "&" is taken as a command.
    const std::string parameters = "a & del C:\\Tools\\victim.txt";
    for (const char* program :
         {"C:\\Tools\\x.bat\\.", "C:\\Tools\\x.bat\\.\\.", "C:\\Tools\\x.bat/.", "C:\\Tools\\y.cmd\\.",
          "C:\\Tools\\sub\\..\\X.BAT . .", "C:\\Tools\\x.bat\\..\\x.bat"}) {
        SCOPED_TRACE(program);
        // Both files are written anew for each name, so a deletion under one name cannot be
        // mistaken for one under the next.
        tm().writeFile("C:\\Tools\\victim.txt", "v");
        tm().writeFile("C:\\Tools\\ran-a.txt", "x");
        // Waited and detached starts are both tried, because the check has to come before either
        // way of starting.
        EXPECT_FALSE(RunProgramAction(Fields{program, "TRUE", "0", parameters}, false).Perform());
        EXPECT_FALSE(RunProgramAction(Fields{program, "FALSE", "0", parameters}, false).Perform());
        // The wizard's "RunUnInstallAction" makes the same action.
        EXPECT_FALSE(performAction("RunProgram", Fields{program, "TRUE", "0", parameters}));
        // The message quotes the name as it was given, not the normalised one that was judged.
        EXPECT_TRUE(logged("RunProgramAction::run: refused parameters '" + parameters + "' for the batch program \"" +
                           program + "\"\r\n"))
            << debugLog();
        EXPECT_TRUE(exists("C:\\Tools\\victim.txt"));
        EXPECT_TRUE(exists("C:\\Tools\\ran-a.txt"));
    }
}

TEST_F(ProgramActionTest, AsUserRunsAsTheLimitedUserWhereTheSystemHasOne) {
    // Windows 2000 has no limited-user token: the program runs as the current user.
    machineFor("2000");
    install("C:\\Tools\\tool.exe");
    // The constructor's second argument asks for the limited user; with no such token here the
    // action falls back to the current user and still succeeds.
    EXPECT_TRUE(RunProgramAction(Fields{"C:\\Tools\\tool.exe", "TRUE"}, true).Perform());
    EXPECT_EQ(programs(), (std::vector<std::string>{"C:\\Tools\\tool.exe\tcwd=C:\\Tools\tas=current"}));
    if (const std::string why = plat::limitedUserCannotRunStandIns(); !why.empty()) GTEST_SKIP() << why;

    // On XP it runs as the limited user, who cannot reach the machine: it reports to a file.
    machineFor("xp");
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path shared = fs::temp_directory_path() / ("runprogram-limited-" + std::to_string(::getpid()));
    fs::create_directories(shared);
    // Another user has to create the report here, and the mode given by create_directories is cut
    // down by the umask.
    fs::permissions(shared, fs::perms::all);
    plat::StandInBehaviour behaviour;
    behaviour.reportFile = (shared / "report.txt").string();
    ASSERT_TRUE(plat::installStandInProgram("C:\\Tools\\tool.exe", behaviour));
    // Climbs from the program's folder up to and including the machine's root, adding the search
    // bit for others. One folder without it would keep the limited user from reaching the program.
    for (fs::path p = tm().host("C:\\Tools\\tool.exe").parent_path(); p.string().size() >= tm().root().string().size();
         p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    EXPECT_TRUE(RunProgramAction(Fields{"C:\\Tools\\tool.exe", "TRUE"}, true).Perform());
    std::ifstream in(shared / "report.txt");
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(report, "C:\\Tools\\tool.exe\tcwd=C:\\Tools\tas=limited\n");
    // The limited run reported to its file alone, and the entry from the Windows 2000 half is not
    // on this machine.
    EXPECT_TRUE(programs().empty());
    fs::remove_all(shared);
}

TEST_F(ProgramActionTest, LibraryFunctions) {
    // Both libraries have the same file name, so they need separate folders. The first one is
    // expected to get a SetupDebugLog call before the function, the second is not.
    installLibrary(RUNLIB_LIBRARY, "C:\\Lib\\runlib.dll");
    installLibrary(RUNLIB_NOLOG_LIBRARY, "C:\\Lib\\Plain\\runlib.dll");
    // The "Missing" case still expects the SetupDebugLog call: the library is loaded and given the
    // log before the function is looked up.
    const struct {
        Fields fields;
        bool result;
        const char* line;  // null: none
        const char* calls;  // what the library recorded beside itself
    } cases[] = {
        {{"C:\\Lib\\runlib.dll", "Succeed", "hello"}, true, nullptr,
         "SetupDebugLog(C:\\debug.log)\nSucceed(hello)\n"},
        {{"C:\\Lib\\Plain\\runlib.dll", "Succeed", "x"}, true, nullptr, "Succeed(x)\n"},
        {{"C:\\Lib\\runlib.dll", "Fail", "y"}, false, "RunLibAction::Perform: The function Fail failed.",
         "SetupDebugLog(C:\\debug.log)\nFail(y)\n"},
        {{"C:\\Lib\\runlib.dll", "Missing"}, false, "RunLibAction::Perform: Call to the function Missing failed.",
         "SetupDebugLog(C:\\debug.log)\n"},
        {{"C:\\Lib\\none.dll", "Succeed"}, false,
         "RunLibAction::Perform: could not load the DLLnone.dll. (error code: 126)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields[1]);
        // Both call lists are removed first, so what is read afterwards comes from this case
        // alone.
        for (const char* calls : {"C:\\Lib\\calls.txt", "C:\\Lib\\Plain\\calls.txt"}) fs::remove(tm().host(calls));
        RunLibAction action(c.fields);
        EXPECT_EQ(action.getWeight(), 0);
        EXPECT_EQ(action.Perform(), c.result);
        if (c.line) {
            EXPECT_TRUE(logged(std::string(c.line) + "\r\n")) << debugLog();
        }
        const std::string folder = PathObject(c.fields[0]).getFolder();
        const fs::path calls = tm().host(folder + "\\calls.txt");
        // A library that was not loaded leaves no list; the missing file reads as an empty text,
        // which is what the none.dll case expects.
        EXPECT_EQ(fs::exists(calls) ? tm().readFile(folder + "\\calls.txt") : std::string(), c.calls);
    }
}
