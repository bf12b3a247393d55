// The machine's shell "open"/"open with", its print sink and the rundll32 stand-in that
// prints a printer's Windows test page into it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/PrintSink.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "platform/Spooler.h"
#include "platform/TestMachine.h"
#include "platform/tests/MachineToolRun.h"

using namespace plat;

namespace {

// A failed assertion here leaves only this helper, and the calling test goes on without its
// printer. Fields other than the name keep their defaults.
void seedTestPrinter(const std::string& name) {
    ASSERT_TRUE(plat::seedPrinter({.name = name}));
}

// Runs a command line to its end and returns its exit code. The wider signed result keeps -1,
// meaning that the process did not start, apart from every 32-bit exit code.
std::int64_t run(const std::string& commandLine) {
    Process process;
    if (!createProcess(commandLine, ProcessOptions{}, process)) return -1;
    std::uint32_t exitCode = 0;
    EXPECT_TRUE(waitProcess(process, 0xFFFFFFFFu, exitCode));
    return exitCode;
}

}  // namespace

TEST(ShellOpen, AnswersByFileAndTypeAndJournalsWhatItTakes) {
    TestMachine tm("xp");
    ASSERT_TRUE(writeFileAtomic("C:\\readme.xyz", "x"));
    ASSERT_TRUE(writeFileAtomic("C:\\notes.txt", "x"));
    ASSERT_TRUE(writeFileAtomic("C:\\blank.abc", "x"));
    ASSERT_TRUE(createDirectory("C:\\Tools"));
    ASSERT_TRUE(writeFileAtomic("C:\\Tools\\setup.EXE", "x"));
    ASSERT_TRUE(regPutString(RegRoot::ClassesRoot, ".txt", "", "txtfile"));
    // The extension is registered but names no class, so opening blank.abc must fail just as for
    // an extension that was never registered.
    ASSERT_TRUE(regPutString(RegRoot::ClassesRoot, ".abc", "", ""));  // a type without a class
    const struct {
        const char* verb;
        const char* file;
        std::uint32_t answer;
    } cases[] = {
        {"open", "C:\\readme.xyz", kShellNoAssociation},
        {"openas", "C:\\readme.xyz", kShellStarted},
        {"open", "C:\\notes.txt", kShellStarted},
        {"OPEN", "c:\\tools\\..\\notes.txt", kShellStarted},
        {"open", "C:\\blank.abc", kShellNoAssociation},
        {"open", "C:\\Tools\\setup.EXE", kShellStarted},
        {"open", "C:\\WINDOWS", kShellStarted},
        {"open", "C:\\missing.txt", kShellFileNotFound},
        {"openas", "C:\\missing.txt", kShellFileNotFound},
        {"open", "http://example.com/help.htm", kShellStarted},
        {"print", "C:\\notes.txt", kShellNoAssociation},
    };
    std::size_t taken = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(shellExecute(c.verb, c.file, "", ""), c.answer) << c.verb << " " << c.file;
        // Counts the accepted rows, six in this table, so that the journal can be checked for
        // holding those and no refused ones.
        if (c.answer == kShellStarted) ++taken;
    }
    const auto entries = tm.machine().journalEntries("shell-execute");
    ASSERT_EQ(entries.size(), taken);
    // The first row was refused, so the first entry comes from the second row. The two empty
    // fields at its end are the empty strings passed as the last two arguments.
    EXPECT_EQ(entries[0].second, "openas\tC:\\readme.xyz\t\t");

    // The tool prints the shell's answer, and a refusal also makes the tool itself fail.
    EXPECT_EQ(runMachineTool(tm, "shell", "open 'C:\\readme.xyz'"), "exit 256: 31\n");
    EXPECT_EQ(runMachineTool(tm, "shell", "openas 'C:\\readme.xyz'"), "42\n");
}

TEST(PrintSink, APrintedDocumentIsAJournalEntryOfAKnownPrinterOnARunningSpooler) {
    TestMachine tm("xp");
    seedTestPrinter("Printer 1");
    PrintedDocument page{"Printer 1", "Printer 1", "Letter", -3};
    // Starts with text in it, so the empty result below proves that the call clears the string
    // when no picture is made.
    std::string picture = "stale";
    ASSERT_TRUE(printDocument(page, &picture));
    EXPECT_EQ(picture, "");  // the machine keeps no pictures unless asked

    ASSERT_TRUE(tm.machine().setSetting("print_pictures", "1"));
    page.paper = "A4";
    ASSERT_TRUE(printDocument(page, &picture));
    // The number counts printed documents, not pictures: this is the first picture but the second
    // page.
    const std::string picturePath = (tm.root() / "printed" / "page-2.png").string();
    EXPECT_EQ(picture, picturePath);

    page.printer = "No Such Printer";
    EXPECT_FALSE(printDocument(page, &picture));
    EXPECT_EQ(lastError(), 1801u);
    ASSERT_TRUE(setServiceState("Spooler", kServiceStopped));
    // The valid printer name is put back, so the stopped spooler is the only reason left for the
    // failure.
    page.printer = "Printer 1";
    EXPECT_FALSE(printDocument(page, &picture));
    EXPECT_EQ(lastError(), 1722u);

    const auto entries = tm.machine().journalEntries("print");
    // Four calls were made, and the two that failed left no entry. The picture field is added only
    // to the entry that has a picture.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second, "Printer 1\tPrinter 1\tLetter\t-3");
    EXPECT_EQ(entries[1].second, "Printer 1\tPrinter 1\tA4\t-3\tpicture=" + picturePath);
}

TEST(Rundll32, PrintsThePrintersWindowsTestPageIntoThePrintSink) {
    TestMachine tm("xp");
    seedTestPrinter("Printer 1");
    EXPECT_NE(getFileAttributes("C:\\WINDOWS\\system32\\rundll32.exe"), kInvalidAttributes);
    const struct {
        const char* commandLine;
        std::int64_t exitCode;
    } cases[] = {
        {"rundll32.exe printui.dll,PrintUIEntry /k /n\"Printer 1\"", 0},
        {"rundll32 PRINTUI.DLL,PrintUIEntry /k /n \"printer 1\"", 0},
        {"rundll32.exe printui.dll,PrintUIEntry /k /n\"Nobody\"", 1801},
        {"rundll32.exe printui.dll,PrintUIEntry /dl /n\"Printer 1\"", 87},
        {"rundll32.exe shell32.dll,Control_RunDLL", 1157},
    };
    // The printer name may follow /n directly or after a space, and its case does not matter. An
    // unknown printer, an unsupported switch and another library each end with their own exit
    // code.
    for (const auto& c : cases) EXPECT_EQ(run(c.commandLine), c.exitCode) << c.commandLine;
    const auto entries = tm.machine().journalEntries("print");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second, "Printer 1\tTest Page\tdefault\t0");
    // The journal holds the name as it was given on the command line, not as the printer is
    // spelled.
    EXPECT_EQ(entries[1].second, "printer 1\tTest Page\tdefault\t0");

    // This run through the tool is the third page, so the list below has one line more than the
    // entries read above.
    EXPECT_EQ(runMachineTool(tm, "rundll32", "printui.dll,PrintUIEntry /k /n 'Printer 1'"), "");
    EXPECT_EQ(runMachineTool(tm, "show", "printed"),
              "Printer 1\tTest Page\tdefault\t0\nprinter 1\tTest Page\tdefault\t0\nPrinter 1\tTest Page\tdefault\t0\n");
}
