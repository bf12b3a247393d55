/*
 * Runs file actions against a simulated Windows machine and checks what each one leaves behind:
 * files on disk, records in the uninstall log and lines in the debug log. The tests are mostly
 * tables whose rows hold the fields or script lines of an action, an optional preparation step and
 * the expected outcome. The table loops rebuild the fixture before each row, so a row must prepare
 * all that it needs itself. The guard tests at the end go through the script parser and an
 * ActionSet instead of single actions, because the protection of folders depends on state taken
 * before the run starts.
 */
#include <functional>

#include "engine/FileAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "engine/tests/ComponentTestSupport.h"
#include "foundation/IniFile.h"
#include "foundation/KeptFolders.h"
#include "foundation/SystemPath.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Restart.h"
#include "platform/TestArchives.h"

namespace {

// The repeating text compresses well and is 42181 bytes long: 1819 lines of 21 bytes and 181 of
// 22, those where i % 11 gives 10. That is more than the 32768 bytes one MSZIP block can hold, so
// expanding the cabinet has to join blocks.
const std::string kData = [] {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "binary-ish payload " + std::to_string(i % 11) + "\n";
    return text;
}();

// Only the order of the two matters: the file given kNew must count as newer than the one given
// kOld.
constexpr std::int64_t kOld = 127000000000000000LL, kNew = 128000000000000000LL;

}  // namespace

// Gives every test the same small set of sources: one program plain, one SZDD file, one MSZIP
// cabinet, a flat folder for masks and a tree for recursive work. Weights and record lists in the
// tables are counted from these files, so adding or removing one changes the expected numbers.
class FileActionTest : public ActionTest {
protected:
    void SetUp() override {
        // The base class goes first, since the writes below need the machine that tm() returns.
        ActionTest::SetUp();
        tm().writeFile("C:\\src\\app.exe", kData);
        // SZDD keeps the last letter of the real name in its header, so 'e' turns setup.ex_ into
        // setup.exe on expansion. The cabinet below instead carries the full name drv.dll.
        tm().writeFile("C:\\src\\setup.ex_", plat::makeSzdd(kData, 'e'));
        tm().writeFile("C:\\src\\drv.dl_", plat::makeMszipCabinet("drv.dll", kData));
        // Each file holds its own path as its content, which lets a test tell from a copy which
        // source it came from. c.TXT is there to show that *.txt matches without regard to case,
        // and d.dat to show what the mask leaves out.
        for (const char* f : {"C:\\src\\txt\\a.txt", "C:\\src\\txt\\b.txt", "C:\\src\\txt\\c.TXT",
                              "C:\\src\\txt\\d.dat"})
            tm().writeFile(f, f);
        // The three DLLs lie at three depths, x.txt is a neighbour that *.dll must skip, and NoDll
        // is a folder in which that mask finds nothing. A recursive copy of *.dll logs a line for
        // NoDll and still succeeds with its three files.
        for (const char* f : {"C:\\Tree\\x.dll", "C:\\Tree\\x.txt", "C:\\Tree\\Sub\\y.dll", "C:\\Tree\\Sub\\Deep\\z.dll",
                              "C:\\Tree\\NoDll\\readme.txt"})
            tm().writeFile(f, f);
    }
};

// One row for each behaviour of an operation word, including its refusals. A row states the
// weight, the result and the file records in full, while files and logLine name only what is worth
// checking for that row.
TEST_F(FileActionTest, OperationsWeightsResultsAndRecords) {
    const std::string demo = "C:\\Program Files\\Demo\\";
    struct Case {
        const char* name;
        // The order is operation, source, target, then the optional settings: "true" in the fourth
        // place keeps a compressed source as it is, "NotLogIt" in the fifth suppresses the record,
        // and "FALSE" in the sixth overwrites a newer installed file. Unused places before a
        // setting are filled with empty strings.
        Fields fields;
        // Empty for rows that need only the common files. The lambdas capture by reference, so
        // they may use demo and the fixture, and they run after SetUp has built the machine.
        std::function<void()> setup;
        // For masks and trees this is the number of files concerned: *.txt gives 3, the whole of
        // C:\Tree gives 5, and a mask without matches gives 0. MULTICOPY counts one file for two
        // folders as 2, because C:\Tree\* reaches Sub and NoDll but not Sub\Deep. A plain COPY or
        // DELETE weighs 1 even when the file is kept or missing, and MERGE, CREATEDIR and an
        // unknown word weigh 0.
        int weight;
        bool result;
        // The complete list of file records after the action, in the order the log returns them.
        // Copies are recorded under their target name, so setup.ex_ appears as setup.exe once
        // expanded. A copy skipped because the installed file is newer leaves no record, although
        // Perform returns true.
        std::vector<std::string> records;
        std::vector<std::pair<std::string, std::string>> files;  // path -> bytes ("": missing, "-": there)
        // A null pointer means that the log is not looked at, not that it must be empty.
        const char* logLine;
    } cases[] = {
        {"copy into a new folder", {"COPY", "C:\\src\\app.exe", demo}, {}, 1, true, {demo + "app.exe"},
         {{demo + "app.exe", kData}}, nullptr},
        {"LZ source expands under its own name", {"copy", "C:\\src\\setup.ex_", demo}, {}, 1, true,
         {demo + "setup.exe"}, {{demo + "setup.exe", kData}, {demo + "setup.ex_", ""}}, nullptr},
        {"MSZIP source", {"COPY", "C:\\src\\drv.dl_", demo}, {}, 1, true, {demo + "drv.dll"},
         {{demo + "drv.dll", kData}}, nullptr},
        {"kept compressed", {"COPY", "C:\\src\\setup.ex_", demo, "true"}, {}, 1, true, {demo + "setup.ex_"},
         {{demo + "setup.exe", ""}}, nullptr},
        {"a newer version installed is kept",
         {"COPY", "C:\\src\\app.exe", demo},
         [&] {
             tm().writeFile(demo + "app.exe", "installed");
             // The source gets no version entry, so the installed file with 2, 0, 0, 0 counts as
             // newer and keeps its content.
             plat::setFileVersionEntry(demo + "app.exe", "2, 0, 0, 0");
         },
         1, true, {}, {{demo + "app.exe", "installed"}}, nullptr},
        {"FALSE overwrites it",
         {"COPY", "C:\\src\\app.exe", demo, "", "", "FALSE"},
         [&] {
             tm().writeFile(demo + "app.exe", "installed");
             // The same starting point as the row before, so the only difference is the "FALSE"
             // field, and that alone must lead to the overwrite.
             plat::setFileVersionEntry(demo + "app.exe", "2, 0, 0, 0");
         },
         1, true, {demo + "app.exe"}, {{demo + "app.exe", kData}}, nullptr},
        {"an equal version newer by time is kept",
         {"COPY", "C:\\src\\app.exe", demo + "app.exe"},
         [&] {
             tm().writeFile(demo + "app.exe", "installed");
             // Neither file has a version entry here, which leaves the write times to decide. Both
             // are set explicitly, because two files written moments apart would give no
             // dependable order.
             plat::setFileWriteTime("C:\\src\\app.exe", kOld);
             plat::setFileWriteTime(demo + "app.exe", kNew);
         },
         1, true, {}, {{demo + "app.exe", "installed"}}, nullptr},
        {"NotLogIt copies and records nothing", {"COPY", "C:\\src\\app.exe", demo, "", "NotLogIt"}, {}, 1, true, {},
         {{demo + "app.exe", kData}}, nullptr},
        {"pattern copy", {"COPY", "C:\\src\\txt\\*.txt", demo}, {}, 3, true,
         {demo + "a.txt", demo + "b.txt", demo + "c.TXT"}, {{demo + "d.dat", ""}}, nullptr},
        {"pattern without matches", {"COPY", "C:\\src\\txt\\*.doc", demo}, {}, 0, false, {}, {},
         "FileAction::copySomeOrAllFilesFile: Source path is invalid: C:\\src\\txt\\*.doc"},
        {"pattern tree copy", {"COPYRECURSIVE", "C:\\Tree\\*.dll", demo}, {}, 3, true,
         {demo + "Sub\\Deep\\z.dll", demo + "Sub\\y.dll", demo + "x.dll"},
         {{demo + "Sub\\Deep\\z.dll", "C:\\Tree\\Sub\\Deep\\z.dll"}, {demo + "x.txt", ""}, {demo + "NoDll", ""}},
         "FileAction::copySomeOrAllFilesFile: Source path is invalid: C:\\Tree\\NoDll/*.dll"},
        {"whole tree copy takes the folder itself", {"COPYRECURSIVE", "C:\\Tree", demo}, {}, 5, true,
         {demo + "Tree\\NoDll\\readme.txt", demo + "Tree\\Sub\\Deep\\z.dll", demo + "Tree\\Sub\\y.dll",
          demo + "Tree\\x.dll", demo + "Tree\\x.txt"},
         {{demo + "Tree\\Sub\\y.dll", "C:\\Tree\\Sub\\y.dll"}}, nullptr},
        {"delete", {"DELETE", "C:\\src\\app.exe"}, {}, 1, true, {}, {{"C:\\src\\app.exe", ""}}, nullptr},
        {"delete of a missing file", {"DELETE", "C:\\src\\none.exe"}, {}, 1, false, {}, {},
         "FileAction::deleteFile: failed to delete file none.exe."},
        {"delete a folder tree", {"DELETEDIR", "C:\\Tree\\"}, {}, 1, true, {}, {{"C:\\Tree\\Sub\\y.dll", ""}},
         nullptr},
        {"a folder that is not there fails", {"DELETEDIR", "C:\\Gone\\"}, {}, 1, false, {}, {},
         "FileAction::deleteDirectory: failed to delete directory C:\\Gone."},
        {"a source without a separator at its end is no folder", {"DELETEDIR", "C:\\Tree"}, {}, 1, false, {},
         {{"C:\\Tree\\Sub\\y.dll", "C:\\Tree\\Sub\\y.dll"}},
         "WipeOutDirectory: the parameter must be a directory!  Passed: C:\\Tree\r\n"
         "FileAction::deleteDirectory: failed to delete directory C:\\Tree."},
        {"nor one that names a file", {"DELETEDIR", "C:\\Tree\\x.dll\\"}, {}, 1, false, {},
         {{"C:\\Tree\\x.dll", "C:\\Tree\\x.dll"}},
         "WipeOutDirectory: the parameter must be a directory!  Passed: C:\\Tree\\x.dll\r\n"
         "FileAction::deleteDirectory: failed to delete directory C:\\Tree\\x.dll."},
        {"a drive root is never deleted", {"DELETEDIR", "C:\\"}, {}, 1, false, {}, {{"C:\\src\\app.exe", kData}},
         "FileAction::deleteDirectory: Attempt to delete root directory failed. Aborting! C:."},
        {"Program Files is never wiped", {"DELETEDIR", "C:\\Program Files\\"},
         [&] { tm().writeFile("C:\\Program Files\\Other\\other.exe", kData); }, 1, false, {},
         {{"C:\\Program Files\\Other\\other.exe", kData}},
         "FileAction::deleteDirectory: refusing to delete C:\\Program Files (a folder Windows, other products or "
         "the users need)"},
        {"nor the INF store, reached through \"..\"", {"DELETEDIR", "C:\\WINDOWS\\system32\\..\\INF\\"},
         [&] { tm().writeFile("C:\\WINDOWS\\inf\\oem0.inf", "x"); }, 1, false, {},
         {{"C:\\WINDOWS\\inf\\oem0.inf", "x"}},
         "FileAction::deleteDirectory: refusing to delete C:\\WINDOWS\\system32\\..\\INF (a folder Windows, other "
         "products or the users need)"},
        {"a product's folder in Program Files goes", {"DELETEDIR", demo},
         [&] { tm().writeFile(demo + "Sub\\app.exe", kData); }, 1, true, {}, {{demo + "Sub\\app.exe", ""}},
         nullptr},
        {"every file of the system folder is never deleted", {"DELETEWITHWILDCARD", "C:\\WINDOWS\\system32\\*.*"},
         [&] { tm().writeFile("C:\\WINDOWS\\system32\\other.dll", "x"); }, 0, true, {},
         {{"C:\\WINDOWS\\system32\\other.dll", "x"}, {"C:\\WINDOWS\\system32\\cmd.exe", "-"}},
         "FileAction::deleteFilesWithWildCard: refusing to delete *.* in C:\\WINDOWS\\system32 (a folder "
         "Windows, other products or the users need): "},
        {"only what the log records as the product's own goes there",
         {"DELETEWITHWILDCARD", "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\*.*"},
         [&] {
             tm().writeFile("C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\demo.dll", "x");
             // Matches *.* just as demo.dll does but has no record, so it must stay and makes up
             // the "1 matching file(s)" of the log line.
             tm().writeFile("C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\other.dll", "y");
             // The record is what allows demo.dll to go from a protected folder. The action
             // deletes the file and leaves the record alone, which is why the row still expects
             // this path in the records.
             getUninstallLog().addItem(kUnstFile, "Demo", "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\demo.dll");
         },
         0, true, {"C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\demo.dll"},
         {{"C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\demo.dll", ""},
          {"C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3\\other.dll", "y"}},
         "FileAction::deleteFilesWithWildCard: refusing to delete *.* in "
         "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3 (a folder Windows, other products or the users "
         "need): 1 matching file(s) not recorded as this product's own\r\n"},
        {"wildcard delete", {"DELETEWITHWILDCARD", "C:\\src\\txt\\*.txt"}, {}, 3, true, {},
         {{"C:\\src\\txt\\a.txt", ""}, {"C:\\src\\txt\\d.dat", "C:\\src\\txt\\d.dat"}}, nullptr},
        {"wildcard delete needs a wildcard", {"DELETEWITHWILDCARD", "C:\\Temp\\x.log"}, {}, 0, false, {}, {},
         "FileAction::deleteFilesWithWildCard: Can't find a wildcard(*) in path: C:\\Temp\\x.log"},
        {"create the folder part only", {"CREATEDIR", "C:\\A\\B"}, {}, 0, true, {}, {{"C:\\A\\B", ""}}, nullptr},
        {"copy into every matching folder", {"MULTICOPY", "C:\\src\\txt\\*.dat", "C:\\Tree\\*"}, {}, 2, true,
         {"C:\\Tree\\NoDll\\d.dat", "C:\\Tree\\Sub\\d.dat"}, {{"C:\\Tree\\Sub\\d.dat", "C:\\src\\txt\\d.dat"}},
         nullptr},
        {"merge into an INI file",
         {"MERGE", "C:\\src\\add.ini", "C:\\Program Files\\Demo\\app.ini"},
         [&] {
             tm().writeFile("C:\\src\\add.ini", "[A]\r\nx=2\r\ny=3\r\n");
             // x exists on both sides and takes the value of the source, y is added, and section
             // B, which the source lacks, stays. The writer puts a blank line behind each section,
             // hence the doubled line ends in the expected text.
             tm().writeFile("C:\\Program Files\\Demo\\app.ini", "[A]\r\nx=1\r\n[B]\r\nz=1\r\n");
         },
         0, true, {}, {{"C:\\Program Files\\Demo\\app.ini", "[A]\r\nx=2\r\ny=3\r\n\r\n[B]\r\nz=1\r\n\r\n"}},
         "FileAction::mergeFiles: Writing merged file to disk.. C:\\Program Files\\Demo\\app.ini"},
        {"copy or merge copies when there is no target",
         {"COPYORMERGE", "C:\\src\\txt\\a.txt", demo + "a.txt"}, {}, 0, true, {demo + "a.txt"},
         {{demo + "a.txt", "C:\\src\\txt\\a.txt"}}, nullptr},
        {"an unknown word does nothing", {"MOVE", "C:\\src\\app.exe", demo}, {}, 0, false, {},
         {{demo + "app.exe", ""}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once, so the order is TearDown first, then SetUp.
        // After the last row the fixture is up again, ready for the framework's own TearDown.
        TearDown();
        SetUp();
        if (c.setup) c.setup();
        FileAction action(c.fields);
        // The weight has to be read before Perform: a delete by mask removes the very files that
        // the weight counts.
        EXPECT_EQ(action.getWeight(), c.weight);
        EXPECT_EQ(action.Perform(), c.result);
        // Compares whole lists, so a record too many fails the row just as a missing one does.
        EXPECT_EQ(recorded(kUnstFile), c.records);
        for (const auto& [path, bytes] : c.files) {
            // An empty string stands for "must not exist", which means that the table cannot
            // express an existing file of zero length. The "-" below serves files whose content
            // the test does not know, such as cmd.exe.
            if (bytes.empty()) {
                EXPECT_FALSE(exists(path)) << path;
            } else if (bytes == "-") {
                EXPECT_TRUE(exists(path)) << path;
            } else {
                EXPECT_EQ(tm().readFile(path), bytes) << path;
            }
        }
        if (c.logLine) {
            EXPECT_TRUE(logged(c.logLine)) << debugLog();
        }
        // Singles out the CREATEDIR row by its source. The table only checks that C:\A\B is
        // absent, and this adds that its parent was made: without a separator at the end, B is
        // taken for a file name. Reading fields[1] requires every row to have at least two fields.
        if (c.fields[1] == "C:\\A\\B") {
            EXPECT_TRUE(exists("C:\\A"));
        }
    }
}

// A folder delete that fails names the folder it was given, however it is spelt: with or without
// a separator at its end, "\\." or ".." in it, in other letter case, with "/", relative, a mask.
TEST_F(FileActionTest, AFailedFolderDeleteNamesTheFolderItWasGiven) {
    const std::string line = "FileAction::deleteDirectory: failed to delete directory ";
    const struct {
        std::string source;
        std::string named;
    } cases[] = {
        {"C:\\Gone\\", "C:\\Gone"},
        {"C:\\Gone\\.", "C:\\Gone\\."},
        {"C:\\Gone\\.\\", "C:\\Gone\\."},
        {"C:\\Tree\\..\\Gone\\", "C:\\Tree\\..\\Gone"},
        {"c:\\GONE\\", "c:\\GONE"},
        {"C:/Gone/", "C:\\Gone"},
        {"C:\\Gone", "C:\\Gone"},
        {"C:\\Tree", "C:\\Tree"},
        {"C:\\Tree\\x.dll\\", "C:\\Tree\\x.dll"},
        {"C:\\Tree\\*", "C:\\Tree\\*"},
        {"C:\\Tree\\*.*\\", "C:\\Tree\\*.*"},
        {"Gone\\", "Gone"},
        {"..\\Gone\\", "..\\Gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        TearDown();
        SetUp();
        FileAction action(Fields{"DELETEDIR", c.source});
        EXPECT_FALSE(action.Perform());
        // The full stop and line end belong to the comparison. Without the line end, the text for
        // C:\Tree\* would also be found in a line about C:\Tree\*.*, since the full stop behind
        // the star matches there too.
        EXPECT_TRUE(logged(line + c.named + ".\r\n")) << debugLog();
        // Several rows point at C:\Tree or pass through it, so a failed delete must also prove
        // that it removed nothing below it.
        EXPECT_TRUE(exists("C:\\Tree\\Sub\\y.dll"));
    }
}

// Follows a delayed copy over a target that is in use, in two stages: what holds right after
// Perform, and what holds once the machine has restarted.
TEST_F(FileActionTest, DelayedCopyReplacesABusyFileAtTheRestart) {
    const std::string target = "C:\\Program Files\\Demo\\setup.exe";
    tm().writeFile(target, "old, in use");
    // Keeps the target busy, so that its content cannot simply be replaced while the action runs.
    plat::setFileLock(target, 33);
    FileAction action(Fields{"DELAYEDCOPY", "C:\\src\\setup.ex_", "C:\\Program Files\\Demo\\"});
    EXPECT_EQ(action.getWeight(), 0);
    ASSERT_TRUE(action.Perform()) << debugLog();
    // The record is made at once, under the expanded name, although the new content is not in
    // place yet.
    EXPECT_EQ(recorded(kUnstFile), std::vector<std::string>{target});
    // The old content must still be there: the action has only arranged the replacement, and the
    // restart below carries it out.
    EXPECT_EQ(tm().readFile(target), "old, in use");
    ASSERT_TRUE(plat::restartMachine());
    // The restart delivers the expanded data rather than the compressed source, so the expansion
    // has to survive somewhere until then.
    EXPECT_EQ(tm().readFile(target), kData);
    // Nothing of the expansion stays behind in the temporary folder.
    for (const auto& entry : plat::findFiles("C:\\WINDOWS\\Temp\\*"))
        EXPECT_TRUE(entry.name == "." || entry.name == "..") << entry.name;
}

TEST_F(FileActionTest, ActionsAreTheSameByPathsIgnoringCaseAndOperation) {
    FileAction a(Fields{"COPY", "C:\\src\\app.exe", "C:\\Dest\\"});
    FileAction b(Fields{"copy", "c:\\SRC\\APP.EXE", "c:\\dest\\"});
    // Differs from the first action in its operation alone, so the paths cannot be the reason for
    // the mismatch.
    FileAction c(Fields{"DELETE", "C:\\src\\app.exe", "C:\\Dest\\"});
    EXPECT_TRUE(a.isSame(b));
    EXPECT_FALSE(a.isSame(c));
    // Comparing ignores case, but the target is handed back as it was written, with its letter
    // case and its final separator.
    EXPECT_EQ(a.getTarget(), "C:\\Dest\\");
}

// A component's uninstall lines that aim at what Windows and other products need, as a run
// performs them: its kept folders are taken when it starts, and each refusal is one line. In
// a kept folder a wildcard takes only what the log records as the component's own; the log
// itself stays whatever line aims at it.
class FileActionGuardTest : public ComponentTest {
protected:
    // Must stay declared before drivers, which is built from it: members are initialised in the
    // order of their declaration. Both end in a separator, so file names can be appended directly.
    const std::string system = "C:\\WINDOWS\\system32\\";
    const std::string drivers = system + "spool\\drivers\\W32X86\\3\\";

    // Windows' files, another product's and the component's own, as the log records them:
    // "Viewer" of product P2 records two files of the system folder, one of them also the
    // component's under another spelling.
    void seedFilesAndLog() {
        // other.dll, the TTY files and the like are on disk without any record, which is how files
        // of Windows or of unknown owners look to the guard. The counts expected in the test's log
        // lines depend on this list.
        for (const std::string& file :
             {system + "other.dll", system + "demoui.dll", system + "qdcommon.dll", system + "viewer.dll",
              system + "demoshared.dll", system + "Demo\\demo.dll", std::string("C:\\WINDOWS\\inf\\oem0.inf"),
              std::string("C:\\WINDOWS\\Fonts\\shared.ttf"), std::string("C:\\WINDOWS\\Fonts\\symbol.ttf"),
              std::string("C:\\WINDOWS\\Fonts\\demobar.ttf"), drivers + "TTY.DLL", drivers + "TTYUI.DLL",
              drivers + "TTY.GPD", drivers + "tdemo.gpd", std::string("C:\\Program Files\\Other\\other.exe"),
              std::string("C:\\Program Files\\Common Files\\Other\\other.dll")})
            tm().writeFile(file, "x");
        UninstallLog& log = getUninstallLog();
        for (const std::string& own : {system + "demoui.dll", std::string("C:\\WINDOWS\\Fonts\\demobar.ttf"),
                                       drivers + "tdemo.gpd", system + "demoshared.dll", system + "Demo\\demo.dll"})
            log.addItem(kUnstFile, "Demo", own);
        // The other product is written straight into the sections "Install" and "Viewer_Files,P2",
        // without switching the log's product key, so addItem keeps recording for the component
        // under test.
        log.SetValue("Install", "Viewer,P2", "1");
        // The last name is demoshared.dll again, in other case, with "\." inside and a dot at its
        // end. Only a comparison of normalised paths can see that the file has two owners and must
        // stay.
        for (const std::string& others : {system + "qdcommon.dll", system + "viewer.dll",
                                          std::string("c:\\windows\\SYSTEM32\\.\\demoshared.dll.")})
            log.SetValue("Viewer_Files,P2", others, "1");
        // Written to disk because the test compares the bytes of the log file before and after the
        // run. A failing ASSERT leaves only this function, and the test body would go on; the same
        // holds for those in the setup lambdas.
        ASSERT_TRUE(log.Save());
    }
};

TEST_F(FileActionGuardTest, UninstallLinesNeverTakeWhatWindowsAndOtherProductsNeed) {
    using namespace std::string_literals;
    const std::string need = " (a folder Windows, other products or the users need)";
    // Follows the number of matching files that stay. For *.exe that is 6, the programs in the
    // system folder; for ?*.dll it is 5: schedsvc, other, qdcommon, viewer and demoshared.
    // demoui.dll goes with that second mask, so demo*.dll afterwards finds just demoshared.dll and
    // reports 1. The uninstall log is refused in a line of its own and is not counted: *.* through
    // drive W gives 6 + 5 = 11.
    const std::string notOwn = " matching file(s) not recorded as this product's own";
    // Looked up once, before the loop, because the strings of the table are built from it; the
    // later SetUp calls do not change them.
    const std::string programs = SystemPath(SystemPath::kStartMenuPrograms, true).getFolder();
    const std::string ulf = system + "QenFiles.ulf";
    const struct Case {
        const char* name;
        // Script text as it would stand in the uninstall section, one action to a line, performed
        // in order. The row with NULs needs the s suffix: made from a plain literal, the string
        // would end at the first NUL, and the part behind it, which the action must notice, would
        // never reach the parser.
        std::string lines;
        std::function<void()> setup;
        std::vector<std::string> kept;  // files that stay
        // Refusing a mask or a folder does not stop the whole line. Files recorded as the
        // component's own still go, such as wbem\demo.mof when the delete of the wbem folder is
        // refused.
        std::vector<std::string> gone;  // the product's files that go
        // Lines that must appear, not all that may: the masks q*.dll and *b*, for example, have no
        // entry in their row.
        std::vector<std::string> logLines;
    } cases[] = {
        {"a mask of every program in the system folder",
         "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\*.exe\r\nFile, DELETEWITHWILDCARD, $SYSTEM_DIR$\\?*.dll\r\n"
         "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\demo*.dll\r\n",
         {},
         {system + "cmd.exe", system + "rundll32.exe", system + "spoolsv.exe", system + "svchost.exe",
          system + "schedsvc.dll", system + "other.dll", system + "qdcommon.dll", system + "demoshared.dll"},
         {system + "demoui.dll"},
         {"FileAction::deleteFilesWithWildCard: refusing to delete *.exe in C:\\WINDOWS\\system32" + need + ": 6" +
              notOwn,
          "FileAction::deleteFilesWithWildCard: refusing to delete ?*.dll in C:\\WINDOWS\\system32" + need + ": 5" +
              notOwn,
          "FileAction::deleteFilesWithWildCard: refusing to delete demo*.dll in C:\\WINDOWS\\system32" + need +
              ": 1" + notOwn}},
        {"masks that name one letter",
         "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\*e*\r\nFile, DELETEWITHWILDCARD, $SYSTEM_DIR$\\q*.dll\r\n"
         "File, DELETEWITHWILDCARD, $WINDOWS_DIR$\\Fonts\\*b*\r\n"
         "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\spool\\drivers\\W32X86\\3\\T*\r\n",
         {},
         {system + "cmd.exe", system + "expand.exe", system + "msiexec.exe", system + "rundll32.exe",
          system + "spoolsv.exe", system + "svchost.exe", system + "schedsvc.dll", ulf, system + "qdcommon.dll",
          system + "demoshared.dll", "C:\\WINDOWS\\Fonts\\symbol.ttf", drivers + "TTY.DLL",
          drivers + "TTYUI.DLL", drivers + "TTY.GPD"},
         {system + "demoui.dll", "C:\\WINDOWS\\Fonts\\demobar.ttf", drivers + "tdemo.gpd"},
         {"FileAction::deleteFilesWithWildCard: refusing to delete the uninstall log " + ulf,
          "FileAction::deleteFilesWithWildCard: refusing to delete *e* in C:\\WINDOWS\\system32" + need + ": 10" +
              notOwn,
          "FileAction::deleteFilesWithWildCard: refusing to delete T* in " + drivers.substr(0, drivers.size() - 1) +
              need + ": 3" + notOwn}},
        {"a mask of every font",
         "File, DELETEWITHWILDCARD, $WINDOWS_DIR$\\Fonts\\*.ttf\r\nFile, DELETEWITHWILDCARD, $WINDOWS_DIR$\\Fonts\\demo*.ttf\r\n",
         {},
         {"C:\\WINDOWS\\Fonts\\shared.ttf", "C:\\WINDOWS\\Fonts\\symbol.ttf"},
         {"C:\\WINDOWS\\Fonts\\demobar.ttf"},
         {"FileAction::deleteFilesWithWildCard: refusing to delete *.ttf in C:\\WINDOWS\\Fonts" + need + ": 2" +
              notOwn}},
        {"a mask cut short by a NUL",
         "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\*.*\0x\r\nFile, DELETEWITHWILDCARD, $SYSTEM_DIR$\\*\0demo*.dll\r\n"
         "File, DELETE, $SYSTEM_DIR$\\cmd.exe\0.dll\r\n"
         "File, COPY, C:\\Pkg\\Config\\test.cif, $SYSTEM_DIR$\\rundll32.exe\0.cif\r\n"s,
         {},
         {system + "cmd.exe", system + "rundll32.exe", system + "other.dll", system + "demoui.dll"},
         {},
         {"FileAction::run: refusing a path with a control character: C:\\WINDOWS\\system32\\*.*?x",
          "FileAction::run: refusing a path with a control character: C:\\WINDOWS\\system32\\*?demo*.dll",
          "FileAction::run: refusing a path with a control character: C:\\WINDOWS\\system32\\cmd.exe?.dll",
          "FileAction::run: refusing a path with a control character: C:\\WINDOWS\\system32\\rundll32.exe?.cif"}},
        {"Program Files moved by the run's own registry lines",
         "RegistryEntry, ADD, HKLM, SOFTWARE\\Microsoft\\Windows\\CurrentVersion, ProgramFilesDir, STR, C:\\Nowhere\r\n"
         "RegistryEntry, ADD, HKLM, SOFTWARE\\Microsoft\\Windows\\CurrentVersion, CommonFilesDir, STR, C:\\Nowhere\r\n"
         "File, DELETEDIR, C:\\Program Files\\Common Files\\\r\nFile, DELETEDIR, C:\\Program Files\\\r\n",
         {},
         {"C:\\Program Files\\Other\\other.exe", "C:\\Program Files\\Common Files\\Other\\other.dll"},
         {},
         {"FileAction::deleteDirectory: refusing to delete C:\\Program Files\\Common Files" + need,
          "FileAction::deleteDirectory: refusing to delete C:\\Program Files" + need}},
        {"a drive letter mapped onto the Windows folder",
         "File, DELETEDIR, W:\\inf\\\r\nFile, DELETEWITHWILDCARD, W:\\system32\\*.*\r\n"
         "File, DELETEDIR, W:\\system32\\Demo\\\r\n",
         [&] { ASSERT_TRUE(plat::addDrive('W', tm().host("C:\\WINDOWS").string(), "fixed")); },
         {"C:\\WINDOWS\\inf\\oem0.inf", system + "cmd.exe", system + "other.dll", system + "qdcommon.dll", ulf},
         {system + "Demo\\demo.dll", system + "demoui.dll"},
         {"FileAction::deleteDirectory: refusing to delete W:\\inf" + need,
          "FileAction::deleteFilesWithWildCard: refusing to delete the uninstall log W:\\system32\\QenFiles.ulf",
          "FileAction::deleteFilesWithWildCard: refusing to delete *.* in W:\\system32" + need + ": 11" + notOwn}},
        {"the uninstall log, however spelt and even recorded as the product's own",
         "File, DELETE, $SYSTEM_DIR$\\.\\QENFILES.ULF.\r\nFile, DELETE, W:\\System32\\..\\system32\\qenfiles.ulf\r\n"
         "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\QenFiles.*\r\nFile, DELETEWITHWILDCARD, c:/windows/system32/Q*\r\n"
         "File, COPY, C:\\Pkg\\Config\\test.cif, $SYSTEM_DIR$\\QenFiles.ulf\r\n"
         "File, COPY, C:\\src\\QenFiles.ul_, $SYSTEM_DIR$\\\r\n"
         "File, DELAYEDCOPY, C:\\Pkg\\Config\\test.cif, W:\\system32\\qenfiles.ulf\r\n"
         "File, MERGE, C:\\Pkg\\Config\\test.cif, $SYSTEM_DIR$\\QenFiles.ulf \r\n"
         "File, COPYORMERGE, C:\\Pkg\\Config\\test.cif, $SYSTEM_DIR$\\QenFiles.ulf\r\n"
         "File, DELETEDIR, $SYSTEM_DIR$\\.\\\r\n",
         [&] {
             // W:\system32 and C:\WINDOWS\system32 are now the same folder on disk, so a guard
             // that compared only the spelling of paths would miss it.
             ASSERT_TRUE(plat::addDrive('W', tm().host("C:\\WINDOWS").string(), "fixed"));
             // The script names just the system folder as the target. That the copy would land on
             // the log shows only once the source name is expanded, with 'f' as its last letter.
             tm().writeFile("C:\\src\\QenFiles.ul_", plat::makeSzdd("[Install]\r\n", 'f'));
             // A record normally permits a delete in a protected folder; for the log itself even
             // that must not help.
             getUninstallLog().addItem(kUnstFile, "Demo", "C:\\WINDOWS\\system32\\QenFiles.ulf");
             ASSERT_TRUE(getUninstallLog().Save());
         },
         {ulf, system + "cmd.exe", system + "qdcommon.dll"},
         {},
         {"FileAction::deleteFile: refusing to delete the uninstall log C:\\WINDOWS\\system32\\.\\QENFILES.ULF.",
          "FileAction::deleteFile: refusing to delete the uninstall log W:\\System32\\..\\system32\\qenfiles.ulf",
          "FileAction::deleteFilesWithWildCard: refusing to delete the uninstall log " + ulf,
          "FileAction::simpleCopy: refusing to replace the uninstall log " + ulf,
          "FileAction::delayedCopy: refusing to replace the uninstall log W:\\system32\\qenfiles.ulf",
          "FileAction::mergeFiles: refusing to replace the uninstall log " + ulf,
          "FileAction::deleteDirectory: refusing to delete C:\\WINDOWS\\system32\\." + need}},
        {"another product's folder, and Windows' folders that no list names",
         "File, DELETEWITHWILDCARD, C:\\Program Files\\Other\\*.*\r\nFile, DELETEDIR, C:\\Program Files\\Other\\\r\n"
         "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\drivers\\etc\\*\r\nFile, DELETEDIR, $SYSTEM_DIR$\\wbem\\\r\n"
         "File, DELETEWITHWILDCARD, $WINDOWS_DIR$\\Media\\*.wav\r\n"
         "File, DELETEWITHWILDCARD, C:\\Program Files\\Demo\\*.tmp\r\n",
         [&] {
             // Of these, demo.mof gets a record as the component's own further down. cache.tmp has
             // none but lies in the product's own folder, which is not protected, so its mask
             // takes it all the same.
             for (const std::string& file :
                  {system + "drivers\\etc\\hosts", system + "wbem\\wmic.exe", system + "wbem\\demo.mof",
                   std::string("C:\\WINDOWS\\Media\\ding.wav"), std::string("C:\\Program Files\\Demo\\cache.tmp")})
                 tm().writeFile(file, "x");
             UninstallLog& log = getUninstallLog();
             // A value of "2" goes with a folder and "1" with a file. Both records use spellings
             // that differ from the script's, with slashes, "./" or capitals, and must still keep
             // the folder and its program.
             log.SetValue("Viewer_Files,P2", "C:/Program Files/Other/./", "2");
             log.SetValue("Viewer_Files,P2", "C:\\PROGRAM FILES\\Other\\other.exe", "1");
             log.addItem(kUnstFile, "Demo", system + "wbem\\demo.mof");
             ASSERT_TRUE(log.Save());
         },
         {"C:\\Program Files\\Other\\other.exe", system + "drivers\\etc\\hosts", system + "wbem\\wmic.exe",
          "C:\\WINDOWS\\Media\\ding.wav"},
         {system + "wbem\\demo.mof", "C:\\Program Files\\Demo\\cache.tmp"},
         {"FileAction::deleteDirectory: refusing to delete C:\\Program Files\\Other (another product's records name "
          "it or what it holds)",
          "FileAction::deleteDirectory: refusing to delete C:\\WINDOWS\\system32\\wbem" + need}},
        {"another product's link in a Start-menu group the product shares",
         "File, DELETEWITHWILDCARD, " + programs + "\\Demo Imaging\\*.LNK\r\nFile, DELETEDIR, " + programs +
             "\\Demo Imaging\\\r\n",
         [&] {
             // Both links match *.LNK whatever their case. The first is kept by the other
             // product's record below, and the second, which nobody records, goes.
             for (const char* link : {"\\Demo Imaging\\Other Viewer.LNK", "\\Demo Imaging\\Demo Tools.lnk"})
                 tm().writeFile(programs + link, "x");
             UninstallLog& log = getUninstallLog();
             // This one record has two effects: it keeps the link from the mask, and it makes the
             // following DELETEDIR refuse the whole group, because the folder holds something
             // another product names.
             log.SetValue("Viewer_Start,P2", programs + "\\DEMO IMAGING\\.\\other viewer.lnk", "1");
             ASSERT_TRUE(log.Save());
         },
         {programs + "\\Demo Imaging\\Other Viewer.LNK"},
         {programs + "\\Demo Imaging\\Demo Tools.lnk"},
         {"FileAction::deleteDirectory: refusing to delete " + programs +
          "\\Demo Imaging (another product's records name it or what it holds)"}},
        {"other actions that would write over the uninstall log",
         "TextFile, DELETE, $SYSTEM_DIR$\\QenFiles.ulf, Viewer\r\nTextFile, APPEND, W:\\system32\\qenfiles.ulf, [x]\r\n"
         "IniFile, APPEND, $SYSTEM_DIR$\\.\\QenFiles.ulf, Install, Evil, 1\r\n"
         "Unzip, EXTRACT, C:\\src\\log.zip, $SYSTEM_DIR$\\\r\n"
         "CabFile, Expand, C:\\src\\log.cab, QenFiles.ulf, W:\\SYSTEM32\\\r\n",
         [&] {
             ASSERT_TRUE(plat::addDrive('W', tm().host("C:\\WINDOWS").string(), "fixed"));
             // The target field names only a folder; the entry inside the archive is what would
             // hit the log, and in capitals at that. The cabinet below does the same by way of
             // drive W.
             tm().writeFile("C:\\src\\log.zip", plat::makeZip({{"readme.txt", "x"}, {"QENFILES.ULF", "[Install]\r\n"}}));
             tm().writeFile("C:\\src\\log.cab", plat::makeMszipCabinet("QenFiles.ulf", "[Install]\r\n"));
         },
         {ulf},
         {},
         {"TextFileAction::Perform: refusing to change the uninstall log C:\\WINDOWS\\system32\\QenFiles.ulf",
          "TextFileAction::Perform: refusing to change the uninstall log W:\\system32\\qenfiles.ulf",
          "IniFileAction::Perform: refusing to change the uninstall log C:\\WINDOWS\\system32\\.\\QenFiles.ulf",
          "UnzipAction::Perform: refusing to replace the uninstall log C:\\WINDOWS\\system32\\QENFILES.ULF",
          "CabFileAction::Perform: refusing to replace the uninstall log W:\\SYSTEM32\\QenFiles.ulf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        seedFilesAndLog();
        // Comes after the seeding, as several rows add further records to the log that was just
        // filled.
        if (c.setup) c.setup();
        // Taken after the row's own preparation, which may save the log again, and before any
        // script line runs, so a later difference can only come from the run.
        const std::string logBytes = tm().readFile(UninstallLog::getFilePath());
        // Has to precede Thaw. One row rewrites ProgramFilesDir and CommonFilesDir in the registry
        // and then deletes the real folders; a guard that looked them up at that moment would
        // protect C:\Nowhere instead.
        KeptFolders::takeAtStart();  // as the program's entry does
        // The section name is the "Comp" and "_Uninstall" of the call below joined together; the
        // two must agree for the lines to be found.
        cifFile_ = cif("[Comp_Uninstall]\r\n" + c.lines);
        ActionSet set;
        ASSERT_TRUE(CustomFactory().getActionList(set, "Comp", "_Uninstall", *cifFile_, true)) << debugLog();
        // Runs the lines under the name "Demo", the one the seeding used for the component's own
        // records. No single result comes back here, so the files and the log have to show what
        // happened.
        set.Thaw("Demo", false);
        for (const auto& file : c.kept) EXPECT_TRUE(exists(file)) << file;
        for (const auto& file : c.gone) EXPECT_FALSE(exists(file)) << file;
        // The log holds every product's records as before.
        EXPECT_EQ(tm().readFile(UninstallLog::getFilePath()), logBytes);
        // A refused DELAYEDCOPY could leave the log intact for now and still have it replaced
        // later, which the byte comparison above would not notice.
        EXPECT_TRUE(plat::pendingMoves().empty());  // nor at the next restart
        for (const auto& line : c.logLines) EXPECT_TRUE(logged(line + "\r\n")) << line << "\n" << debugLog();
    }
}
