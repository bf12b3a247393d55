/*
 * Checks which path SystemPath yields for each numeric code on several Windows families. Machine
 * sets up an emulated system with a fixed program location, current directory and log file, and a
 * table lists the expected paths by code. The first test walks the whole table for the current
 * user and for all users. The others cover the search for the driver cabinet, which file names
 * survive a change of code, and invalid codes.
 */
#include "foundation/SystemPath.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "foundation/DebugLog.h"
#include "platform/Paths.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"

namespace {

const char* const kProgram = "C:\\Program Files\\Acme\\Uninstall\\Setup.exe";
const char* const kLog = "C:\\path.log";

// A machine of the profile whose program runs from kProgram, logging to kLog.
class Machine {
public:
    // The emulated machine is a member, so it exists before these settings are made. The current
    // directory differs from the program's folder on purpose of the checks: the expected
    // Acme\Uninstall path of code 10 can only come from the module file name.
    explicit Machine(const char* os) : tm(os) {
        plat::setModuleFileName(kProgram);
        plat::setCurrentDirectory("C:\\Program Files");
        getDebugLog().setFileName(kLog);
    }
    // Runs before tm is destroyed, so the log has let go of its file while the machine still
    // exists. The module name is cleared too, so that it does not carry over into the next test.
    ~Machine() {
        getDebugLog().setFileName("");
        plat::setModuleFileName("");
    }
    // Takes the log off its file before reading it, so later messages no longer arrive there: call
    // this last. A file that does not exist counts as an empty log, and the error code overload
    // keeps the existence check from throwing.
    std::string log() {
        getDebugLog().setFileName("");
        std::error_code ec;
        return std::filesystem::exists(tm.host(kLog), ec) ? tm.readFile(kLog) : std::string();
    }
    plat::TestMachine tm;
};

struct Profile {
    const char* os;
    // The position in the list is the code, so entries must not be reordered: 3 is the desktop, 4
    // the driver cabinet, 18 the Programs menu. A list with fewer than 30 entries still compiles
    // and leaves null pointers at its end.
    std::array<const char*, 30> paths;  // current user; full path, file name included
    // These two folders are the only ones expected to differ for all users. On 98 even they equal
    // the current user's.
    const char* allUsersDesktop;
    const char* allUsersPrograms;
};

// clang-format off
const Profile kProfiles[] = {
    {"98", {
        "C:\\Program Files",
        "C:\\Program Files\\Common Files",
        "C:\\Program Files",
        "C:\\WINDOWS\\Desktop",
        "C:\\WINDOWS\\Driver Cache\\i386\\driver.CAB",
        "C:\\WINDOWS\\Driver Cache\\i386",
        "C:\\WINDOWS\\Driver Cache\\i386",
        "C:\\WINDOWS\\Driver Cache\\amd64",
        "C:\\WINDOWS\\Driver Cache\\x64",
        "C:\\WINDOWS\\Fonts",
        "C:\\Program Files\\Acme\\Uninstall",
        "C:\\WINDOWS\\SYSTEM",
        "C:\\WINDOWS\\SYSTEM",
        "C:\\WINDOWS\\SYSTEM",
        "C:\\Program Files",
        "C:\\WINDOWS\\SendTo",
        "C:\\WINDOWS\\SYSTEM",
        "C:\\WINDOWS\\SYSTEM",
        "C:\\WINDOWS\\Start Menu\\Programs",
        "C:\\WINDOWS\\SYSTEM",
        "C:\\WINDOWS\\Inf",
        "C:",
        "C:\\WINDOWS\\TEMP",
        "C:\\WINDOWS",
        "C:\\WINDOWS\\Win40\\0",
        "C:\\WINDOWS\\SYSTEM\\3",
        "C:\\WINDOWS\\SYSTEM\\2",
        "",
        "C:\\Program Files",
        "C:\\My Documents",
     }, "C:\\WINDOWS\\Desktop", "C:\\WINDOWS\\Start Menu\\Programs"},
    {"nt4", {
        "C:\\Program Files",
        "C:\\Program Files\\Common Files",
        "C:\\Program Files",
        "C:\\WINNT\\Profiles\\Administrator\\Desktop",
        "C:\\WINNT\\Driver Cache\\i386\\driver.CAB",
        "C:\\WINNT\\Driver Cache\\i386",
        "C:\\WINNT\\Driver Cache\\i386",
        "C:\\WINNT\\Driver Cache\\amd64",
        "C:\\WINNT\\Driver Cache\\x64",
        "C:\\WINNT\\Fonts",
        "C:\\Program Files\\Acme\\Uninstall",
        "C:\\WINNT\\system32\\spool\\drivers\\W32X86",
        "C:\\WINNT\\system32\\spool\\drivers\\W32X86\\2",
        "C:\\WINNT\\system32\\spool\\prtprocs\\W32X86",
        "C:\\Program Files",
        "C:\\WINNT\\Profiles\\Administrator\\SendTo",
        "C:\\WINNT\\system32\\spool",
        "C:\\WINNT\\system32\\spool\\drivers",
        "C:\\WINNT\\Profiles\\Administrator\\Start Menu\\Programs",
        "C:\\WINNT\\system32",
        "C:\\WINNT\\Inf",
        "C:",
        "C:\\WINNT\\Temp",
        "C:\\WINNT",
        "C:\\WINNT\\system32\\spool\\drivers\\Win40\\0",
        "C:\\WINNT\\system32\\spool\\drivers\\W32X86\\3",
        "C:\\WINNT\\system32\\spool\\drivers\\W32X86\\2",
        "",
        "C:\\Program Files",
        "C:\\WINNT\\Profiles\\Administrator\\Personal",
     }, "C:\\WINNT\\Profiles\\All Users\\Desktop", "C:\\WINNT\\Profiles\\All Users\\Start Menu\\Programs"},
    {"xp", {
        "C:\\Program Files",
        "C:\\Program Files\\Common Files",
        "C:\\Program Files",
        "C:\\Documents and Settings\\Administrator\\Desktop",
        "C:\\WINDOWS\\Driver Cache\\i386\\driver.CAB",
        "C:\\WINDOWS\\Driver Cache\\i386",
        "C:\\WINDOWS\\Driver Cache\\i386",
        "C:\\WINDOWS\\Driver Cache\\amd64",
        "C:\\WINDOWS\\Driver Cache\\x64",
        "C:\\WINDOWS\\Fonts",
        "C:\\Program Files\\Acme\\Uninstall",
        "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86",
        "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3",
        "C:\\WINDOWS\\system32\\spool\\prtprocs\\W32X86",
        "C:\\Program Files",
        "C:\\Documents and Settings\\Administrator\\SendTo",
        "C:\\WINDOWS\\system32\\spool",
        "C:\\WINDOWS\\system32\\spool\\drivers",
        "C:\\Documents and Settings\\Administrator\\Start Menu\\Programs",
        "C:\\WINDOWS\\system32",
        "C:\\WINDOWS\\Inf",
        "C:",
        "C:\\WINDOWS\\Temp",
        "C:\\WINDOWS",
        "C:\\WINDOWS\\system32\\spool\\drivers\\Win40\\0",
        "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\3",
        "C:\\WINDOWS\\system32\\spool\\drivers\\W32X86\\2",
        "C:\\Documents and Settings\\All Users\\Application Data",
        "C:\\Program Files",
        "C:\\Documents and Settings\\Administrator\\My Documents",
     }, "C:\\Documents and Settings\\All Users\\Desktop",
        "C:\\Documents and Settings\\All Users\\Start Menu\\Programs"},
    {"vista64", {
        "C:\\Program Files",
        "C:\\Program Files (x86)\\Common Files",
        "C:\\Program Files",
        "C:\\Users\\Administrator\\Desktop",
        "C:\\WINDOWS\\Driver Cache\\i386\\driver32.CAB",
        "C:\\WINDOWS\\Driver Cache\\x64",
        "C:\\WINDOWS\\Driver Cache\\i386",
        "C:\\WINDOWS\\Driver Cache\\amd64",
        "C:\\WINDOWS\\Driver Cache\\x64",
        "C:\\WINDOWS\\Fonts",
        "C:\\Program Files\\Acme\\Uninstall",
        "C:\\WINDOWS\\system32\\spool\\drivers\\x64",
        "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3",
        "C:\\WINDOWS\\system32\\spool\\prtprocs\\x64",
        "C:\\Program Files (x86)",
        "C:\\Users\\Administrator\\AppData\\Roaming\\Microsoft\\Windows\\SendTo",
        "C:\\WINDOWS\\system32\\spool",
        "C:\\WINDOWS\\system32\\spool\\drivers",
        "C:\\Users\\Administrator\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
        "C:\\WINDOWS\\system32",
        "C:\\WINDOWS\\Inf",
        "C:",
        "C:\\WINDOWS\\Temp",
        "C:\\WINDOWS",
        "C:\\WINDOWS\\system32\\spool\\drivers\\Win40\\0",
        "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\3",
        "C:\\WINDOWS\\system32\\spool\\drivers\\x64\\2",
        "C:\\ProgramData",
        "C:\\Program Files",
        "C:\\Users\\Administrator\\Documents",
     }, "C:\\Users\\Public\\Desktop", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
};
// clang-format on

TEST(SystemPath, EveryCodeOnEachFamily) {
    for (const Profile& p : kProfiles) {
        // Each family gets a fresh machine and log, so a message or setting from one cannot affect
        // the next.
        Machine m(p.os);
        // The bound has to match the size of the paths array.
        for (int code = 0; code < 30; ++code) {
            EXPECT_EQ(SystemPath(code, false).getFullPath(), p.paths[code]) << p.os << " code " << code;
            // Other codes ignore the all-users flag, even those inside a user's profile: SendTo,
            // code 15, stays in the Administrator folder on xp.
            const char* allUsers = code == SystemPath::kDesktop             ? p.allUsersDesktop
                                   : code == SystemPath::kStartMenuPrograms ? p.allUsersPrograms
                                                                            : p.paths[code];
            EXPECT_EQ(SystemPath(code, true).getFullPath(), allUsers) << p.os << " all users, code " << code;
        }
        EXPECT_EQ(m.log(), "") << p.os;  // missing values and code 29 log nothing
    }
}

TEST(SystemPath, DriverCabinetOnA64BitSystemTakesTheFirstCacheThatHasIt) {
    Machine m("xp64");
    // Only amd64 has the cabinet at first, so the search must get past x64, where there is none.
    // In the table above, vista64 has no cabinet file written at all and falls back to
    // driver32.CAB in i386.
    m.tm.writeFile("C:\\WINDOWS\\Driver Cache\\amd64\\driver.CAB", "cab");
    EXPECT_EQ(SystemPath(SystemPath::kDriverCab).getFullPath(), "C:\\WINDOWS\\Driver Cache\\amd64\\driver.CAB");
    // Now both folders have one and x64 wins, which shows that it is searched before amd64. A new
    // SystemPath is built after each write, so each one searches again.
    m.tm.writeFile("C:\\WINDOWS\\Driver Cache\\x64\\driver.CAB", "cab");
    EXPECT_EQ(SystemPath(SystemPath::kDriverCab).getFullPath(), "C:\\WINDOWS\\Driver Cache\\x64\\driver.CAB");
}

TEST(SystemPath, FileNameIsKeptExceptByCodes0_4_10_28AndInvalidCodesChangeNothing) {
    Machine m("xp");
    // This code sets a file name itself, which gives the loop below a name to keep.
    SystemPath path(SystemPath::kDriverCab);
    // These codes replace the folder only. Code 21 has to come last, because the full path checked
    // after the loop is built from its folder "C:".
    for (int code : {8, 7, 6, 19, 21}) {
        path.ctor(code, false);
        EXPECT_EQ(path.getFileName(), "driver.CAB") << code;
    }
    EXPECT_EQ(path.getFullPath(), "C:\\driver.CAB");  // the drive alone, a backslash, the name
    for (int code : {0, 10, 28}) {
        // Set anew in each round, since the code before has just cleared it.
        path.setFileName("x.txt");
        path.ctor(code, false);
        EXPECT_EQ(path.getFileName(), "") << code;
    }

    // The folder comes first and the name second, giving a known full path that the two invalid
    // codes must leave alone.
    path.ctor(SystemPath::kWindows, false);
    path.setFileName("kept.txt");
    // 30 is one past the last valid code and -1 one below the first, so both ends of the range are
    // covered.
    path.ctor(30, false);
    path.ctor(-1, true);
    EXPECT_EQ(path.getFullPath(), "C:\\WINDOWS\\kept.txt");
    EXPECT_EQ(SystemPath().getFullPath(), "");
    // Two messages, in call order: the valid codes before and the default constructor, whose path
    // is empty, log nothing.
    EXPECT_EQ(m.log(), "SystemPath::ctor: invalid path code 30\r\nSystemPath::ctor: invalid path code -1\r\n");
}

}  // namespace
