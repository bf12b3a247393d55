/*
 * Runs the unzip, text-file and INI-file actions on the test machine and checks what each Perform
 * leaves behind: files on disk, lines in the debug log and files recorded for removal. Archives
 * are built in memory, written to the machine and then named in the action's fields. The table
 * tests rebuild the machine at the head of each round, so no row sees the files or records of the
 * row before it. Two tests guard the uninstall log's path, which an action may neither overwrite
 * nor turn into a folder.
 */
#include <functional>

#include "engine/IniFileAction.h"
#include "engine/TextFileAction.h"
#include "engine/UnzipAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "foundation/tests/ZipMethodArchives.h"
#include "platform/Files.h"
#include "platform/TestArchives.h"
#include "platform/fixtures/Paths.h"

namespace {

// "text" as UTF-16LE with its leading FF FE.
std::string utf16(const std::string& text) {
    std::string out("\xFF\xFE", 2);
    // Each char becomes the low byte of a unit whose high byte is zero, which is right for ASCII
    // text: "ab" gives FF FE 61 00 62 00.
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

}  // namespace

class ContentActionsTest : public ActionTest {};

TEST_F(ContentActionsTest, UnzipExtractListAndBoth) {
    const std::string help = "C:\\Program Files\\App\\Help\\";
    // The two effects are independent. EXTRACT writes and records, LIST records the archive's
    // names without writing them, and ExtractAndList writes but records nothing.
    struct Case {
        const char* word;
        bool extracted;
        std::vector<std::string> records;
    } cases[] = {
        {"EXTRACT", true, {help + "a.htm", help + "img\\b.gif"}},
        {"LIST", false, {help + "a.htm", help + "img\\b.gif"}},
        {"ExtractAndList", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // The framework has already called SetUp once and will call TearDown at the end, so each
        // round tears down first to keep the calls paired.
        TearDown();
        SetUp();
        tm().writeFile("C:\\src\\help.zip", plat::makeZip({{"a.htm", "<html/>"}, {"img/b.gif", "GIF"}, {"../up.txt", "x"}}));
        UnzipAction action(Fields{c.word, "C:\\src\\help.zip", help});
        EXPECT_EQ(action.getWeight(), 2);
        EXPECT_TRUE(action.Perform());
        EXPECT_EQ(recorded(kUnstFile), c.records);
        EXPECT_EQ(exists(help + "img\\b.gif"), c.extracted);
        EXPECT_FALSE(exists("C:\\Program Files\\App\\up.txt"));
    }

    // From here on the machine is that of the last round, so help.zip is there and none.zip is
    // not.
    UnzipAction missing(Fields{"LIST", "C:\\src\\none.zip", help});
    EXPECT_EQ(missing.getWeight(), 0);
    EXPECT_FALSE(missing.Perform());
    EXPECT_TRUE(logged("UnzipAction::listFiles: could not list the files of C:\\src\\none.zip."));
    // The archive exists, so it is the unknown word alone that makes this one fail.
    EXPECT_FALSE(UnzipAction(Fields{"UNPACK", "C:\\src\\help.zip", help}).Perform());
    // Two unzip actions count as the same when archive and target agree ignoring case; the
    // differing words LIST and EXTRACT do not matter.
    EXPECT_TRUE(missing.isSame(UnzipAction(Fields{"EXTRACT", "c:\\SRC\\none.zip", "c:\\program files\\app\\help\\"})));
}

TEST_F(ContentActionsTest, UnzipFailuresAreReportedAndRecordOnlyWhatCameOut) {
    const std::string help = "C:\\Program Files\\App\\Help\\";
    // The entries of a 64-bit directory behind an executable stub cannot be reached.
    tm().writeFile("C:\\src\\setup.exe",
                   "MZ" + std::string(126, '\0') + plat::makeZip({{"a.htm", "<html/>"}}, true));
    // The stub is 2 + 126 = 128 bytes long, so the archive starts at offset 128 of the file, not
    // at 0.
    for (const char* word : {"EXTRACT", "LIST"}) {
        UnzipAction action(Fields{word, "C:\\src\\setup.exe", help});
        EXPECT_FALSE(action.Perform()) << word;
    }
    EXPECT_TRUE(logged("UnzipAction::extractFiles: could not extract C:\\src\\setup.exe."));
    EXPECT_TRUE(logged("UnzipAction::listFiles: could not list the files of C:\\src\\setup.exe."));
    // A failed LIST must leave no names behind either, or a removal would go after files that were
    // never put there.
    EXPECT_EQ(recorded(kUnstFile), std::vector<std::string>{});

    // An entry that cannot be read whole is removed; it is not recorded, and what did come out is.
    tm().writeFile("C:\\src\\help.zip", plat::makeZip({{"one.txt", "1"},
                                                          {"broken.txt", std::string(5000, 'b'), true, true},
                                                          {"docs/", "", false},
                                                          {"three.txt", "3"}}));
    // The broken entry is second of four: Perform reports the failure, yet the entries after it
    // are still extracted.
    UnzipAction extract(Fields{"EXTRACT", "C:\\src\\help.zip", help});
    EXPECT_FALSE(extract.Perform());
    EXPECT_EQ(recorded(kUnstFile), (std::vector<std::string>{help + "docs\\", help + "one.txt", help + "three.txt"}));
    EXPECT_FALSE(exists(help + "broken.txt"));

    // An entry of a method the reader does not decode (bzip2 here) is refused, not written
    // still compressed, and not recorded.
    forgetRecords();
    // The records were dropped first because the comparison below is exact and would otherwise
    // still find one.txt, three.txt and docs\.
    tm().writeFile("C:\\src\\bzip2.zip", zipWithBzip2Entry());
    UnzipAction bzip2(Fields{"EXTRACT", "C:\\src\\bzip2.zip", help});
    EXPECT_FALSE(bzip2.Perform());
    EXPECT_TRUE(logged("UnzipAction::extractFiles: could not extract C:\\src\\bzip2.zip."));
    EXPECT_EQ(recorded(kUnstFile), std::vector<std::string>{help + "ok.txt"});
    EXPECT_FALSE(exists(help + "packed.txt"));

    // A read-only file in an entry's place is passed over: the extraction succeeds, but the
    // file is not this product's and is not recorded, so the removal leaves it.
    forgetRecords();
    tm().writeFile(help + "one.txt", "theirs");
    // Without the attribute the entry would simply replace the file and the checks below would
    // test something else, so a failure here ends the test.
    ASSERT_TRUE(plat::setFileAttributes(help + "one.txt", plat::kAttrReadOnly));
    tm().writeFile("C:\\src\\ok.zip", plat::makeZip({{"one.txt", "1"}, {"two.txt", "2"}}));
    UnzipAction passedOver(Fields{"EXTRACT", "C:\\src\\ok.zip", help});
    // Unlike a broken entry, a file that is passed over does not turn the result to false.
    EXPECT_TRUE(passedOver.Perform());
    EXPECT_EQ(recorded(kUnstFile), std::vector<std::string>{help + "two.txt"});
    EXPECT_EQ(tm().readFile(help + "one.txt"), "theirs");
}

// An entry that would land on the uninstall log, or make a folder in its place, is passed over
// with a line, wherever below the target it lies and however it is spelt; the rest of the
// archive is extracted and recorded, and the log keeps its bytes.
TEST_F(ContentActionsTest, UnzipPassesOverEntriesThatReachTheUninstallLog) {
    const std::string ulf = UninstallLog::getFilePath();
    const struct {
        const char* word;
        std::string target;
        std::string entry;  // as stored in the archive
        std::string refused;
        bool logSaved;
    } cases[] = {
        {"EXTRACT", "C:\\WINDOWS\\", "system32/QenFiles.ulf", "C:\\WINDOWS\\system32\\QenFiles.ulf", true},
        {"EXTRACT", "C:\\WINDOWS\\", "system32\\QENFILES.ULF", "C:\\WINDOWS\\system32\\QENFILES.ULF", true},
        {"ExtractAndList", "C:\\WINDOWS\\.\\", "system32/QenFiles.ulf", "C:\\WINDOWS\\.\\system32\\QenFiles.ulf", true},
        {"EXTRACT", "C:\\WINDOWS\\system32\\", "qenfiles.ulf.", "C:\\WINDOWS\\system32\\qenfiles.ulf.", true},
        {"EXTRACT", "W:\\", "system32/QenFiles.ulf", "W:\\system32\\QenFiles.ulf", true},
        {"LIST", "C:\\WINDOWS\\", "system32/QenFiles.ulf", "C:\\WINDOWS\\system32\\QenFiles.ulf", true},
        // Before the log's first save, a folder of its name would keep it from ever being written.
        {"EXTRACT", "C:\\WINDOWS\\", "system32/QenFiles.ulf/x.txt", "C:\\WINDOWS\\system32\\QenFiles.ulf\\x.txt",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word + (" " + c.entry) + " into " + c.target);
        TearDown();
        SetUp();
        // W: stands for C:\WINDOWS, which makes W:\system32\QenFiles.ulf the log itself. The drive
        // is added after SetUp in each round, as it belongs to that round's machine.
        ASSERT_TRUE(plat::addDrive('W', tm().host("C:\\WINDOWS").string(), "fixed"));
        // The last row leaves the log unsaved: a file already there would itself stop a folder of
        // that name from being made.
        if (c.logSaved) {
            ASSERT_TRUE(getUninstallLog().Save());
        }
        const std::string logBytes = c.logSaved ? tm().readFile(ulf) : "";
        // The entry under test lies between two harmless ones, so zz.txt shows that the work goes
        // on after the refusal.
        tm().writeFile("C:\\src\\log.zip",
                       plat::makeZip({{"readme.txt", "r"}, {c.entry, "[Install]\r\nEvil=1\r\n"}, {"zz.txt", "z"}}));
        UnzipAction action(Fields{c.word, "C:\\src\\log.zip", c.target});
        EXPECT_TRUE(action.Perform());
        // The closing line break makes the whole path count; a longer path that merely begins with
        // the expected one would not match.
        EXPECT_TRUE(logged("UnzipAction::Perform: refusing to replace the uninstall log " + c.refused + "\r\n"))
            << debugLog();
        if (c.logSaved) {
            EXPECT_EQ(tm().readFile(ulf), logBytes);
        } else {
            EXPECT_FALSE(exists(ulf));
        }
        const std::vector<std::string> rest = {c.target + "readme.txt", c.target + "zz.txt"};
        const bool listed = std::string(c.word) != "ExtractAndList";
        EXPECT_EQ(recorded(kUnstFile), listed ? rest : std::vector<std::string>{});
        EXPECT_EQ(exists(c.target + "zz.txt"), std::string(c.word) != "LIST");
    }
}

// Before the log's first save, a text or INI file below a folder of the log's name would make
// that folder and keep the log from ever being written.
TEST_F(ContentActionsTest, TextAndIniFilesMakeNoFolderInTheUninstallLogsPlace) {
    const std::string below = UninstallLog::getFilePath() + "\\x.txt";
    const struct {
        // A function rather than a finished action, so that the action is built and run after the
        // round's SetUp, on the new machine.
        std::function<bool()> perform;
        std::string line;
    } cases[] = {
        {[&] {
             return TextFileAction(Fields{"APPEND", below, "x"}).Perform();
         },
         "TextFileAction::Perform: refusing to change the uninstall log " + below},
        {[&] {
             return IniFileAction(Fields{"APPEND", below, "S", "K", "V"}).Perform();
         },
         "IniFileAction::Perform: refusing to change the uninstall log " + below},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TearDown();
        SetUp();
        // Here the refused path is the action's whole work, so Perform fails, whereas unzip passes
        // over one entry and succeeds.
        EXPECT_FALSE(c.perform());
        EXPECT_TRUE(logged(c.line + "\r\n")) << debugLog();
        EXPECT_FALSE(exists(UninstallLog::getFilePath()));
        // Saving is the real proof: it succeeds while nothing else occupies the log's name.
        EXPECT_TRUE(getUninstallLog().Save());
    }
}

TEST_F(ContentActionsTest, TextFileAppendDeleteReplaceInBothEncodings) {
    // The two device lines differ in case alone: DELETE of device=LPT1 takes both, REPLACE of LPT1
    // changes just the first. The last line has no line break, and since both words rewrite the
    // file line by line, "last" comes back as "last\r\n".
    const std::string lines = "device=LPT1\r\nDEVICE=lpt1\r\nother\r\nlast";
    // APPEND puts a line break before its text, even in a new file, and none after it. With FALSE
    // the text is added untouched, its \n pair included. The DELETE of "none" matches nothing but
    // still rewrites the file, which is how a\nb becomes two lines. The path C:\new\dir\n.txt
    // contains \n pairs itself, and these must stay part of the path.
    struct Case {
        const char* name;
        Fields fields;
        std::string before;  // ANSI text of the file (null content: missing)
        bool missing;
        std::string after;
    } cases[] = {
        {"append breaks lines", {"APPEND", "C:\\x\\a.txt", "Line one\\nLine two"}, "abc", false,
         "abc\r\nLine one\r\nLine two"},
        {"append FALSE appends as it is", {"APPEND", "C:\\x\\a.txt", "Line one\\nLine two", "false"}, "abc", false,
         "abcLine one\\nLine two"},
        {"append makes file and folder", {"APPEND", "C:\\new\\dir\\n.txt", "x"}, "", true, "\r\nx"},
        {"delete every equal line", {"DELETE", "C:\\x\\a.txt", "device=LPT1"}, lines, false, "other\r\nlast\r\n"},
        {"replace is exact", {"REPLACE", "C:\\x\\a.txt", "LPT1", "LPT2"}, lines, false,
         "device=LPT2\r\nDEVICE=lpt1\r\nother\r\nlast\r\n"},
        {"replace with an empty text replaces nothing", {"REPLACE", "C:\\x\\a.txt", "", "Z"}, "ab\r\n", false,
         "ab\r\n"},
        {"a \\n pair inside a line breaks it", {"DELETE", "C:\\x\\a.txt", "none"}, "a\\nb", false, "a\r\nb\r\n"},
    };
    for (bool wide : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (wide ? " (UTF-16LE)" : " (ANSI)"));
            TearDown();
            SetUp();
            const std::string path = c.fields[1];
            if (!c.missing) tm().writeFile(path, wide ? utf16(c.before) : c.before);
            TextFileAction action(c.fields);
            EXPECT_EQ(action.getWeight(), 1);
            EXPECT_TRUE(action.Perform()) << debugLog();
            // A new file is written in ANSI.
            EXPECT_EQ(tm().readFile(path), wide && !c.missing ? utf16(c.after) : c.after);
            // Changing a file's text, or even creating the file this way, leaves no file record,
            // unlike an extraction.
            EXPECT_TRUE(recorded(kUnstFile).empty());
        }
    }

    TextFileAction missing(Fields{"DELETE", "C:\\x\\none.txt", "x"});
    EXPECT_FALSE(missing.Perform());
    EXPECT_TRUE(logged("TextFileAction::deleteFromFile: could not open file none.txt."));
    // The failed delete must not leave a temporary file beside the one it could not open.
    EXPECT_FALSE(exists("C:\\x\\tempnone.txt"));
    // With FALSE no line break is put in front, so an empty text leaves nothing to write, and that
    // counts as a failure.
    EXPECT_FALSE(TextFileAction(Fields{"APPEND", "C:\\x\\a.txt", "", "FALSE"}).Perform());  // writes nothing
    EXPECT_TRUE(logged("TextFileAction::appendToFile: could not append text to the file a.txt."));
    EXPECT_FALSE(TextFileAction(Fields{"INSERT", "C:\\x\\a.txt", "x"}).Perform());
}

TEST_F(ContentActionsTest, IniFileAppendAndUpdate) {
    // With ";" as separator the old value a,b is a single entry, and the result is a,b;c. In the
    // row where x meets "a, X" the file keeps its exact bytes, without the blank line that a
    // rewritten file gets after each section, which shows that it was not written again.
    struct Case {
        const char* name;
        Fields fields;
        const char* before;  // null: no file
        const char* after;
        const char* logLine;
    } cases[] = {
        {"append to a list", {"APPEND", "C:\\x\\a.ini", "S", "k", "c"}, "[S]\r\nk=a,b\r\n", "[S]\r\nk=a,b,c\r\n\r\n",
         nullptr},
        {"split and join with ;", {"APPEND", "C:\\x\\a.ini", "S", "k", "c", ";"}, "[S]\r\nk=a,b\r\n",
         "[S]\r\nk=a,b;c\r\n\r\n", nullptr},
        {"an entry that is there, trimmed and ignoring case", {"APPEND", "C:\\x\\a.ini", "S", "k", "x"},
         "[S]\r\nk=a, X\r\n", "[S]\r\nk=a, X\r\n", "IniFileAction::appendOrUpdate: Could not append the valuex as it already exists."},
        {"append to a missing key", {"APPEND", "C:\\x\\a.ini", "S", "n", "v"}, "[S]\r\nk=a\r\n",
         "[S]\r\nk=a\r\nn=v\r\n\r\n", nullptr},
        {"append to a missing section", {"APPEND", "C:\\x\\a.ini", "T", "k", "v"}, "[S]\r\nk=a\r\n",
         "[S]\r\nk=a\r\n\r\n[T]\r\nk=v\r\n\r\n", nullptr},
        {"append makes file and folder", {"APPEND", "C:\\new\\b.ini", "S", "k", "v"}, nullptr, "[S]\r\nk=v\r\n\r\n",
         nullptr},
        {"update replaces in place", {"UPDATE", "C:\\x\\a.ini", "S", "k", "z"}, "[S]\r\nk=a,b\r\nm=1\r\n",
         "[S]\r\nk=z\r\nm=1\r\n\r\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.before) tm().writeFile(c.fields[1], c.before);
        IniFileAction action(c.fields);
        EXPECT_EQ(action.getWeight(), 1);
        // Finding the entry already in the list is a success as well; just the log line tells it
        // from an append.
        EXPECT_TRUE(action.Perform()) << debugLog();
        EXPECT_EQ(tm().readFile(c.fields[1]), c.after);
        if (c.logLine) {
            EXPECT_TRUE(logged(c.logLine)) << debugLog();
        }
    }
    EXPECT_FALSE(IniFileAction(Fields{"ADD", "C:\\x\\a.ini", "S", "k", "v"}).Perform());
    // The word is left out of the comparison, and path, section, key and value are matched
    // ignoring case.
    EXPECT_TRUE(IniFileAction(Fields{"APPEND", "C:\\x\\A.INI", "s", "K", "V"})
                    .isSame(IniFileAction(Fields{"UPDATE", "c:\\x\\a.ini", "S", "k", "v"})));
}
