// Font resources, running programs with their windows, and registered window messages.

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Broadcast.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/Restart.h"
#include "platform/RunningPrograms.h"
#include "platform/SystemLibrary.h"
#include "platform/TestFonts.h"
#include "platform/TestMachine.h"
#include "platform/tests/MachineToolRun.h"
#include "BuildPaths.h"

using namespace plat;

TEST(FontResources, OnlyFontFilesAreLoadedAndEachLoadIsJournaled) {
    TestMachine tm("xp");
    // A collection header cut off after its twelve bytes: tag, version and a font count of 3,
    // which is the number addFontResource must return. The explicit length keeps the zero bytes in
    // the string.
    std::string collection = "ttcf";
    collection += std::string("\0\1\0\0\0\0\0\3", 8);
    tm.writeFile("C:\\src\\a.ttf", makeTrueTypeFont("Alpha", "Bold"));
    tm.writeFile("C:\\src\\b.ttc", collection);
    tm.writeFile("C:\\src\\c.otf", "OTTO" + std::string("\0\3\0\0\0\0\0\0", 8));
    // Long enough for a header, so it is refused for its contents and not for its length;
    // short.ttf below covers the length.
    tm.writeFile("C:\\src\\notes.ttf", "plain text, twelve bytes or more");
    tm.writeFile("C:\\src\\short.ttf", std::string("\0\1\0\0", 4));
    // Has the right version but a table count of 0, unlike c.otf, whose header counts 3 tables and
    // is accepted.
    tm.writeFile("C:\\src\\empty.ttf", std::string("\0\1\0\0\0\0\0\0\0\0\0\0", 12));
    struct Case {
        const char* path;
        int fonts;
        std::uint32_t error;
    } cases[] = {
        {"C:\\src\\a.ttf", 1, kErrorSuccess},       {"c:\\SRC\\b.ttc", 3, kErrorSuccess},
        {"C:\\src\\c.otf", 1, kErrorSuccess},       {"C:\\src\\notes.ttf", 0, kErrorInvalidData},
        {"C:\\src\\short.ttf", 0, kErrorInvalidData}, {"C:\\src\\empty.ttf", 0, kErrorInvalidData},
        {"C:\\src\\missing.ttf", 0, kErrorFileNotFound}, {"C:\\nowhere\\x.ttf", 0, kErrorPathNotFound},
        {"C:\\src", 0, kErrorInvalidData},
    };
    // Success must set the last error as well, so a code left by an earlier case cannot show
    // through. A missing file and a missing folder give different codes, and a folder given as the
    // font counts as invalid data.
    for (const auto& c : cases) {
        EXPECT_EQ(addFontResource(c.path), c.fonts) << c.path;
        EXPECT_EQ(lastError(), c.error) << c.path;
    }
    // Only the three accepted files are listed, in load order. The path is kept as it was passed,
    // except that the drive letter becomes upper case: c:\SRC\b.ttc is listed as C:\SRC\b.ttc.
    EXPECT_EQ(loadedFontResources(tm.machine()),
              (std::vector<std::string>{"C:\\src\\a.ttf", "C:\\SRC\\b.ttc", "C:\\src\\c.otf"}));
}

TEST(RunningPrograms, SnapshotsNameProgramsAsTheSystemDoes) {
    for (const char* profile : {"xp", "98"}) {
        TestMachine tm(profile);
        // An id of 0 asks for a new one, which is written back: the first is 1000, the next 1004.
        // Any other value asks for that very id, so passing 1000 again below fails.
        std::uint32_t first = 0, second = 0, taken = 0;
        ASSERT_TRUE(addRunningProgram("C:\\WINDOWS\\notepad.exe", first));
        ASSERT_TRUE(addRunningProgram("C:\\Program Files\\Demo\\Monitor.EXE", second));
        EXPECT_EQ(first, 1000u);
        EXPECT_EQ(second, 1004u);
        taken = first;
        EXPECT_FALSE(addRunningProgram("C:\\other.exe", taken));
        EXPECT_EQ(lastError(), kErrorAlreadyExists);

        ToolhelpSnapshot snapshot = createToolhelp32Snapshot(kTh32csSnapProcess, 0);
        ASSERT_NE(snapshot, nullptr);
        std::vector<std::string> names;
        ProcessEntry32 entry;
        // The walk ends when a call returns false; the error checked after it tells the normal end
        // of the list from a failure.
        for (bool more = process32First(snapshot, entry); more; more = process32Next(snapshot, entry))
            names.push_back(entry.exeFile);
        EXPECT_EQ(lastError(), 18u);  // no more files
        EXPECT_TRUE(closeToolhelpSnapshot(snapshot));
        // On 98 an entry holds the program's full path, on XP only its file name; the case is kept
        // on both.
        if (std::string(profile) == "98") {
            EXPECT_EQ(names, (std::vector<std::string>{"C:\\WINDOWS\\notepad.exe", "C:\\Program Files\\Demo\\Monitor.EXE"}));
        } else {
            EXPECT_EQ(names, (std::vector<std::string>{"notepad.exe", "Monitor.EXE"}));
        }
        // Without the process flag there is nothing to take a snapshot of, so no handle is
        // returned.
        EXPECT_EQ(createToolhelp32Snapshot(0, 0), nullptr);
    }
}

TEST(RunningPrograms, WindowsComeTopmostFirstWithTheirStyleAndTitle) {
    TestMachine tm("xp");
    std::uint32_t pid = 0, other = 0, hidden = 0, shown = 0, minimised = 0, stray = 0;
    ASSERT_TRUE(addRunningProgram("C:\\app.exe", pid));
    ASSERT_TRUE(addRunningProgram("C:\\other.exe", other));
    // The first field is 0 because the id is assigned by the call; the two flags at the end are
    // visible and minimised, as the styles checked below show.
    ASSERT_TRUE(addProgramWindow({0, pid, "Hidden", false, false}, hidden));
    ASSERT_TRUE(addProgramWindow({0, other, "Other window", true, false}, shown));
    ASSERT_TRUE(addProgramWindow({0, pid, "A long title", true, true}, minimised));
    // A window needs a running program, and no program has the id 4242.
    EXPECT_FALSE(addProgramWindow({0, 4242, "No program", true, false}, stray));

    // Static so that the lambdas can reach it without a capture, which lets them serve as plain
    // callback functions. It has to be cleared before each enumeration.
    static std::vector<std::uint32_t> seen;
    seen.clear();
    EXPECT_TRUE(enumWindows([](std::uint32_t w, std::intptr_t) { return seen.push_back(w), true; }, 0));
    // The window added last is on top, so the order is the reverse of the one they were added in;
    // the hidden one is included.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{minimised, shown, hidden}));
    seen.clear();
    // A callback that returns false ends the enumeration, and enumWindows then returns false too.
    // The window it stops at has already been recorded, so two are seen.
    EXPECT_FALSE(enumWindows([](std::uint32_t w, std::intptr_t stop) { return seen.push_back(w), w != stop; },
                             static_cast<std::intptr_t>(shown)));
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{minimised, shown}));

    WindowInfo info;
    ASSERT_TRUE(getWindowInfo(minimised, info));
    EXPECT_EQ(info.style, kWsVisible | kWsMinimize);
    ASSERT_TRUE(getWindowInfo(hidden, info));
    EXPECT_EQ(info.style, 0u);
    EXPECT_EQ(getWindowProcessId(minimised), pid);
    // Room for six characters and the terminator: "A long title" is cut to "A long", and the 6
    // returned leaves out the terminator.
    char title[7];
    EXPECT_EQ(getWindowText(minimised, title, sizeof title), 6);
    EXPECT_STREQ(title, "A long");

    // Ending the program takes both of its windows along, the minimised and the hidden one; only
    // the other program's window is left at the end.
    ASSERT_TRUE(endRunningProgram(pid));
    EXPECT_FALSE(endRunningProgram(pid));
    EXPECT_FALSE(getWindowInfo(minimised, info));
    EXPECT_EQ(getWindowProcessId(hidden), 0u);
    // For a window that is gone the buffer is still written: it becomes empty and does not keep "A
    // long" from the call above.
    EXPECT_EQ(getWindowText(hidden, title, sizeof title), 0);
    EXPECT_STREQ(title, "");
    EXPECT_EQ(programWindows().size(), 1u);
}

TEST(RunningPrograms, ToolhelpAndWindowInfoAreLookedUpByName) {
    TestMachine tm("xp");
    // A library is found with or without its extension and in any case.
    void* kernel = loadSystemLibrary("kernel32");
    void* user = loadSystemLibrary("USER32.DLL");
    ASSERT_NE(kernel, nullptr);
    ASSERT_NE(user, nullptr);
    // Comparing addresses shows that the lookup leads to the same function the tests call
    // directly.
    EXPECT_EQ(getSystemProcAddress(kernel, "CreateToolhelp32Snapshot"), reinterpret_cast<void*>(&createToolhelp32Snapshot));
    EXPECT_NE(getSystemProcAddress(kernel, "Process32Next"), nullptr);
    EXPECT_EQ(getSystemProcAddress(user, "GetWindowInfo"), reinterpret_cast<void*>(&getWindowInfo));
    // A comma-separated list of functions to hide. It takes effect at once, even for libraries
    // loaded before it was set.
    ASSERT_TRUE(tm.machine().setSetting("missing_exports", "Process32First,GetWindowInfo"));
    EXPECT_EQ(getSystemProcAddress(kernel, "Process32First"), nullptr);
    EXPECT_EQ(getSystemProcAddress(user, "GetWindowInfo"), nullptr);
    EXPECT_EQ(loadSystemLibrary("gdi32"), nullptr);
}

TEST(RegisteredMessages, OneNumberPerNameAndBroadcastsNameThem) {
    TestMachine tm("xp");
    const std::uint32_t message = registerWindowMessage("UWM_Demo-{1}");
    // Windows gives registered messages the range 0xC000 to 0xFFFF, so they cannot clash with a
    // program's own numbers.
    EXPECT_GE(message, 0xC000u);
    EXPECT_LE(message, 0xFFFFu);
    // The same name in another case gives the same number, while an empty name gives 0, which is
    // no message.
    EXPECT_EQ(registerWindowMessage("uwm_demo-{1}"), message);
    EXPECT_NE(registerWindowMessage("UWM_Demo-{2}"), message);
    EXPECT_EQ(registerWindowMessage(""), 0u);
    EXPECT_TRUE(broadcastMessageTimeout(message, "", kSmtoAbortIfHung, 100));
    EXPECT_TRUE(broadcastMessageTimeout(kWmSettingChange, "Environment", kSmtoAbortIfHung, 100));
    EXPECT_TRUE(broadcastMessageTimeout(0x0400, "", kSmtoAbortIfHung, 100));
    // The journal shows how each number is turned back into a name: a registered message by the
    // name first used for it, a setting change with its section, and an unknown number as four hex
    // digits.
    EXPECT_EQ(tm.machine().journalEntries("broadcast"),
              (std::vector<std::pair<std::string, std::string>>{
                  {"broadcast", "UWM_Demo-{1}"}, {"broadcast", "WM_SETTINGCHANGE Environment"}, {"broadcast", "0x0400"}}));
}

// The machine tool seeds programs and windows and shows them with the loaded fonts.
TEST(RunningPrograms, TheToolSeedsAndShowsTheSession) {
    TestMachine tm("xp");
    tm.writeFile("C:\\src\\a.ttf", makeTrueTypeFont("Alpha", "Bold"));
    ASSERT_EQ(addFontResource("C:\\src\\a.ttf"), 1);
    // The single quotes carry backslashes and spaces through the shell unchanged. The tool is
    // given this machine's root folder, so it and the test work on the same stored state.
    const std::string tool = std::string("'") + MACHINE_TOOL + "' ";
    const std::string dir = " '" + tm.root().string() + "' ";
    // Adding prints the new id. Without --pid it is assigned, here 1000, and that id then names
    // the program the window belongs to.
    EXPECT_EQ(runShellCommand(tool + "program" + dir + "add 'C:\\WINDOWS\\notepad.exe'"), "1000\n");
    EXPECT_EQ(runShellCommand(tool + "program" + dir + "add 'C:\\Tools\\mon.exe' --pid 2000"), "2000\n");
    EXPECT_EQ(runShellCommand(tool + "window" + dir + "add 1000 'Untitled - Notepad' --minimized"), "1\n");
    EXPECT_EQ(runShellCommand(tool + "window" + dir + "add 2000 Tray --hidden"), "2\n");
    // Only the error number is looked for, so the wording around it may change: 87 for a program
    // that does not exist, 183 for an id already taken.
    EXPECT_NE(runShellCommand(tool + "window" + dir + "add 3000 Nobody").find("error 87"), std::string::npos);
    EXPECT_NE(runShellCommand(tool + "program" + dir + "add x.exe --pid 2000").find("error 183"), std::string::npos);
    EXPECT_EQ(runShellCommand(tool + "show" + dir + "programs"), "1000 C:\\WINDOWS\\notepad.exe\n"
                                                     "\twindow 1 \"Untitled - Notepad\" minimized\n"
                                                     "2000 C:\\Tools\\mon.exe\n"
                                                     "\twindow 2 \"Tray\" hidden\n");
    EXPECT_EQ(runShellCommand(tool + "program" + dir + "end 2000"), "");
    // Read through the calls in this process, which must see what the tool has changed: program
    // 2000 is gone, and its window with it.
    EXPECT_EQ(runningPrograms().size(), 1u);
    EXPECT_EQ(programWindows().size(), 1u);
    EXPECT_EQ(runShellCommand(tool + "show" + dir + "fonts"), "C:\\src\\a.ttf\n");

    // A restart ends the session: its programs, their windows and its fonts.
    ASSERT_TRUE(restartMachine());
    EXPECT_TRUE(runningPrograms().empty());
    EXPECT_TRUE(programWindows().empty());
    EXPECT_TRUE(loadedFontResources(tm.machine()).empty());
    // The font has to be loaded again after a restart, and it is then listed once: the load from
    // before no longer counts.
    ASSERT_EQ(addFontResource("C:\\src\\a.ttf"), 1);
    EXPECT_EQ(loadedFontResources(tm.machine()), std::vector<std::string>{"C:\\src\\a.ttf"});
}
