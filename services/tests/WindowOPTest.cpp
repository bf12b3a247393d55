/*
 * Checks which window titles WindowOP::GetAllWindowsVisible gives for a text of program names.
 * Small helpers put programs and their windows on the current test machine and run the search, so
 * a TestMachine has to exist before they are called. One test covers matching and the choice of
 * window, the other what happens when a system function it needs is missing.
 */
#include <gtest/gtest.h>

#include "platform/RunningPrograms.h"
#include "services/WindowOP.h"
#include "services/tests/ServicesTestSupport.h"

namespace {

std::uint32_t program(const char* path) {
    std::uint32_t pid = 0;
    EXPECT_TRUE(plat::addRunningProgram(path, pid));
    return pid;
}

void window(std::uint32_t pid, const char* title, bool visible = true, bool minimized = false) {
    std::uint32_t handle = 0;
    EXPECT_TRUE(plat::addProgramWindow({0, pid, title, visible, minimized}, handle));
}

// Searches with a fresh copy of the names, because the call changes the string it is given.
std::vector<std::string> search(const char* names) {
    CStdString text = names;
    std::vector<std::string> out;
    for (const auto& title : WindowOP::GetAllWindowsVisible(text)) out.push_back(title);
    return out;
}

}  // namespace

// Each program whose name occurs in the text gives the title of its topmost visible window
// that has one; windows are made bottom first, so the last one made is the topmost.
TEST(WindowOP, TitlesOfTheVisibleWindowsOfMatchingPrograms) {
    // Each profile gets its own machine, so programs and windows don't carry over to the next
    // pass.
    for (const char* profile : {"xp", "98"}) {
        plat::TestMachine tm(profile);
        const std::uint32_t notepad = program("C:\\WINDOWS\\NOTEPAD.EXE");
        window(notepad, "Second window");
        window(notepad, "Untitled - Notepad");
        const std::uint32_t pad = program("C:\\Tools\\pad.exe");
        window(pad, "Pad", true, true);  // minimised still counts
        const std::uint32_t hidden = program("C:\\Tools\\hidden.exe");
        window(hidden, "Hidden", false);
        const std::uint32_t untitled = program("C:\\Tools\\untitled.exe");
        window(untitled, "Behind");
        // This topmost window has no title, so the search passes over it and gives "Behind".
        window(untitled, "");
        program("C:\\Tools\\nowindow.exe");

        struct Case {
            const char* names;
            std::vector<std::string> titles;
        } cases[] = {
            {"notepad.exe", {"Untitled - Notepad", "Pad"}},  // pad.exe occurs in notepad.exe
            {"HIDDEN.EXE", {}},
            {"untitled.exe,nowindow.exe", {"Behind"}},
            {"C:\\Tools\\hidden.exe untitled.exe", {"Behind"}},
            {"", {}},
            {"word.exe", {}},
        };
        for (const auto& c : cases) EXPECT_EQ(search(c.names), c.titles) << profile << " " << c.names;
        // The caller's own string comes back in upper case.
        CStdString names = "Notepad.exe";
        WindowOP::GetAllWindowsVisible(names);
        EXPECT_EQ(names, "NOTEPAD.EXE");
    }
}

TEST(WindowOP, MissingSystemFunctionsGiveNoTitles) {
    plat::TestMachine tm("xp");
    LogLines log(tm);
    window(program("C:\\app.exe"), "App");
    for (const char* missing : {"CreateToolhelp32Snapshot", "Process32First", "Process32Next"}) {
        ASSERT_TRUE(tm.machine().setSetting("missing_exports", missing));
        EXPECT_TRUE(search("app.exe").empty()) << missing;
        // The whole list is compared, so each pass must log exactly one line, naming the function
        // missing in that pass.
        EXPECT_EQ(log.take(), std::vector<std::string>{std::string("WindowOP::GetAllWindowsVisible:Failed to load ") +
                                                       missing});
    }
    ASSERT_TRUE(tm.machine().setSetting("missing_exports", "GetWindowInfo"));
    EXPECT_TRUE(search("app.exe").empty());
    ASSERT_TRUE(tm.machine().setSetting("missing_exports", ""));
    // The same window is found once nothing is missing, so the empty results above came from the
    // missing functions.
    EXPECT_EQ(search("app.exe"), std::vector<std::string>{"App"});
}
