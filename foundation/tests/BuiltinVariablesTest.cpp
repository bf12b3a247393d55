/*
 * Looks up built-in variables by name and expands their $NAME$ marks in texts, on test machines
 * whose settings make the results predictable. Each test compares getVariableValue or
 * replaceVariables with literal results. The program's file name and the debug log's name are set
 * through shared functions, not on the machine, so a test that sets one clears it at its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/BuiltinVariables.h"
#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"
#include "platform/Clock.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"

namespace {

// An XP machine with a German user, a fixed clock and a program below Program Files.
void fixMachine(plat::TestMachine& tm) {
    plat::Machine& m = tm.machine();
    // Lookups reshape these settings: 0x0407 comes back as 0x407, de-DE as de_DE and PRINTHOST in
    // lower case.
    m.setSetting("user_langid", "0x0407");
    m.setSetting("locale_name", "de-DE");
    m.setSetting("computer_name", "PRINTHOST");
    m.setSetting("local_time", "2026-03-07 10:20:30");
    // Reloaded after local_time is set, so that CURRENT_DATE follows it, as month, day and year
    // without separators.
    plat::reloadClockSettings();
    plat::setModuleFileName("C:\\Program Files\\Quenbar\\Uninstall\\uninst.exe");
    // The file must exist before the table is read. Its code differs from the German user's, so
    // LANGUAGE cannot pass by returning the system's language.
    tm.writeFile("C:\\Program Files\\Quenbar\\Config\\NLS\\fr.nls", "[Global]\r\nTitle=x\r\n");
    NlsFile::InitializeFromFiles("C:\\Program Files\\Quenbar\\Config\\NLS", "fr");
}

}  // namespace

// Names match in either case but are not trimmed: windows_dir is found, while a leading blank
// makes a name unknown. Unknown and empty names give an empty value.
TEST(BuiltinVariables, ValuesOnAFixedMachine) {
    plat::TestMachine tm("xp");
    fixMachine(tm);
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"WINDOWS_DRIVE", "C:"},
        {"windows_dir", "C:\\WINDOWS"},
        {"SYSTEM_DIR", "C:\\WINDOWS\\system32"},
        {"PROGRAMFILES_DIR", "C:\\Program Files"},
        {"SYSTEMFONTS_DIR", "C:\\WINDOWS\\Fonts"},
        {"CD_ROOT_DIR", "C:\\Program Files"},
        {"DRIVER_DIR", "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86"},
        {"DRIVER_MULTI_OS_DIR", "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3"},
        {"CURRENTUSER_DOCUMENTS_DIR", "C:\\Documents and Settings\\Administrator\\My Documents"},
        {"TEMP_DIR", "C:\\WINDOWS\\Temp"},
        {"SENDTO_DIR", "C:\\Documents and Settings\\Administrator\\SendTo"},
        {"CURRENTUSER_DESKTOP_DIR", "C:\\Documents and Settings\\Administrator\\Desktop"},
        {"ALLUSERS_DESKTOP_DIR", "C:\\Documents and Settings\\All Users\\Desktop"},
        {"COMMONFILES_DIR", "C:\\Program Files\\Common Files"},
        {"COMMONAPPDATA_DIR", "C:\\Documents and Settings\\All Users\\Application Data"},
        {"DRIVER_CAB", "C:\\WINDOWS\\Driver Cache\\i386\\driver.CAB"},
        {"SYSTEM_CPU", "2400"},
        {"SYSTEM_SPACE", "20480"},
        {"LANGUAGE", "fr"},
        {"CODEPAGE", "1252"},
        {"OS_LANG", "de_DE"},
        {"OS_ISOLANG", "de_DE"},
        {"OS_CODEPAGE", "1252"},
        {"IS_OS_NT", "FALSE"},
        {"OS_ARCH", "x86"},
        {"COMPUTER_NAME", "printhost"},
        {"HEX_LANG", "0x407"},
        {"QEN_LANG_CODE", "2"},
        {"USERNAME", "Administrator"},
        {"SYSTEM_MEMORY", "512"},
        {"CURRENT_DATE", "03072026"},
        {"GUESSED_ROOT_DIR", ""},
        {"", ""},
        {"NOT_A_VARIABLE", ""},
        {" WINDOWS_DIR", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(getVariableValue(c.name), c.value) << c.name;
    plat::setModuleFileName("");
}

TEST(BuiltinVariables, ValuesFollowTheSystem) {
    {
        plat::TestMachine tm("nt4");
        EXPECT_EQ(getVariableValue("IS_OS_NT"), "TRUE");
        EXPECT_EQ(getVariableValue("WINDOWS_DIR"), "C:\\WINNT");
        EXPECT_EQ(getVariableValue("DRIVER_MULTI_OS_DIR"), "C:\\WINNT\\system32\\spool\\drivers\\W32X86\\2");
    }
    {
        plat::TestMachine tm("vista64");
        tm.machine().setSetting("computer_name", "ABCDEFGHIJKLMNOP");  // does not fit 16 characters
        EXPECT_EQ(getVariableValue("IS_OS_NT"), "FALSE");
        EXPECT_EQ(getVariableValue("OS_ARCH"), "x64");
        // Sixteen letters and a closing NUL need seventeen places; the value is then empty, not a
        // cut name.
        EXPECT_EQ(getVariableValue("COMPUTER_NAME"), "");
        EXPECT_EQ(getVariableValue("PROGRAMFILES_DIR"), "C:\\Program Files (x86)");
    }
}

// Signs pair from the left, and a sign without a partner stays. In "$NOT_A_VARIABLE$WINDOWS_DIR$"
// the first two signs enclose an unknown name, which becomes nothing, so "WINDOWS_DIR$" is left as
// plain text.
TEST(BuiltinVariables, DollarSigns) {
    plat::TestMachine tm("xp");
    fixMachine(tm);
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"$windows_dir$\\inf", "C:\\WINDOWS\\inf"},
        {"at $WINDOWS_DRIVE$ and $HEX_LANG$.", "at C: and 0x407."},
        {"cost: $5", "cost: $5"},
        {"a $NOT_A_VARIABLE$ b", "a  b"},
        {"$$", ""},
        {"$NOT_A_VARIABLE$WINDOWS_DIR$", "WINDOWS_DIR$"},
        {"$WINDOWS_DRIVE$WINDOWS_DIR$", "C:WINDOWS_DIR$"},
        {"$WINDOWS_DRIVE$$HEX_LANG$", "C:0x407"},
        {"$HEX_LANG$ $", "0x407 $"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(replaceVariables(c.text), c.result) << c.text;
    plat::setModuleFileName("");
}

TEST(BuiltinVariables, InsertedValuesAreNotScannedAgain) {
    plat::TestMachine tm("xp");
    getDebugLog().setFileName("C:\\debug.log");
    // The value brings in a mark of its own, which stays as text, while the same mark in the
    // original text becomes 0x409.
    tm.machine().setSetting("computer_name", "PC$HEX_LANG$");
    EXPECT_EQ(replaceVariables("[$COMPUTER_NAME$] $HEX_LANG$"), "[pc$hex_lang$] 0x409");
    EXPECT_EQ(tm.readFile("C:\\debug.log"), "");

    // Only a value holding its own name is logged; the mark of another variable above left the log
    // empty.
    tm.machine().setSetting("computer_name", "$COMPUTER_NAME$");
    EXPECT_EQ(replaceVariables("$computer_name$!"), "$computer_name$!");
    getDebugLog().setFileName("");
    EXPECT_EQ(tm.readFile("C:\\debug.log"),
              "replaceVariables: the value of $computer_name$ holds its own name; not expanded again\r\n");
}
