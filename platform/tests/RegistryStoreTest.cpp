/*
 * Checks the registry that a simulated machine keeps in its store, both through the registry calls
 * and through REGEDIT4 text that is imported and exported. Most tests build a TestMachine, which
 * the registry calls then act on, so it has to exist before the first key is opened. Others run
 * the machine tool or this test program as a child process on the same machine folder, to show
 * what a second process sees and what is left when a writer dies. Expected values cover names,
 * order, error numbers, remote computers and the differences between Windows profiles.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Errors.h"
#include "platform/Network.h"
#include "platform/RegFile.h"
#include "platform/Registry.h"
#include "platform/TestMachine.h"
#include "platform/tests/ChildProcess.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

using childprocess::machineTool;
using childprocess::readHost;
using childprocess::runChild;

// Connects to a root key, which also makes the root if the machine has none yet. A test of keys
// that must stay absent has to use regOpenPredefinedKey instead.
RegKey root(RegRoot r, const std::string& computer = "") {
    RegKey k;
    EXPECT_TRUE(regConnect(computer, r, k)) << lastError();
    return k;
}

std::string readText(const RegKey& base, const std::string& path, const std::string& name) {
    RegKey k;
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    if (!regOpenKey(base, path, kRegRead, k) || !regGetValue(k, name, type, data) || data.empty()) return "<none>";
    return std::string(data.begin(), data.end() - 1);
}

// Joins the names in the order the registry enumerates them, so that a test can compare order and
// content in one string.
std::string subkeysOf(const RegKey& key) {
    std::string out, name;
    for (std::uint32_t i = 0; regEnumKey(key, i, name); ++i) out += name + ";";
    return out;
}

// The round trip compares this text with an export byte for byte, so it must be spelled the way
// the exporter writes: full root names, CRLF line ends, lower-case hex and long data folded at the
// same place. "Unterminated" is a string type without its NUL, which quoted text could not
// express, so it stays hex(1).
const char* const kFixture =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture]\r\n"
    "@=\"default\"\r\n"
    "\"Text\"=\"C:\\\\Path with \\\"quotes\\\"\"\r\n"
    "\"Number\"=dword:0000002a\r\n"
    "\"Data\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
    "  16,17\r\n"
    "\"Expand\"=hex(2):25,54,45,4d,50,25,00\r\n"
    "\"List\"=hex(7):61,00,00,62,00,00\r\n"
    "\"Unterminated\"=hex(1):61,62\r\n"
    "\"Odd\"=hex(b):01,00,00,00,00,00,00,00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\alpha]\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture\\Beta]\r\n"
    "\"Short\"=hex(4):01,02\r\n"
    "\r\n";

}  // namespace

// Run only as the child of WriterKilledInATransactionLeavesNoTornState: commits one value,
// then dies with a transaction of many writes open.
TEST(RegistryStoreChildProcess, KilledWriter) {
    // The parent passes the machine folder in this variable. In an ordinary run of all tests it is
    // not set, and the test skips itself instead of killing the whole program.
    const char* dir = std::getenv("REGISTRY_KILLED_WRITER_MACHINE");
    if (!dir) GTEST_SKIP() << "runs only as a child process";
    ASSERT_TRUE(Machine::use(dir));
    // Written before the transaction opens, so it is committed on its own and must survive the
    // kill.
    ASSERT_TRUE(regPutString(RegRoot::LocalMachine, "SOFTWARE\\Crash", "Committed", "yes"));
    Machine& m = *Machine::current();
    Transaction tx(m.store());
    int written = 0;
    // Each successful write adds 1, so the total tells the parent that all 2000 writes had been
    // made when the process died.
    for (int i = 0; i < 2000; ++i) written += regPutString(RegRoot::LocalMachine, "SOFTWARE\\Crash\\Torn", "v" + std::to_string(i), "x");
    // The count goes to a plain file beside the store, so it is not lost with the transaction. The
    // temporary stream is closed at the end of this statement, which puts the text in the file
    // before the kill.
    std::ofstream(std::string(dir) + "/written") << written;
    // This signal cannot be caught, so no destructor runs and the transaction gets no chance to
    // roll back in an orderly way.
    std::raise(SIGKILL);
}

TEST(RegistryStore, WriterKilledInATransactionLeavesNoTornState) {
    TestMachine tm("xp");
    // /proc/self/exe is this test program itself, started again with a filter that selects only
    // the writer.
    int rc = runChild({"/proc/self/exe", "--gtest_filter=RegistryStoreChildProcess.KilledWriter"}, nullptr,
                      {"REGISTRY_KILLED_WRITER_MACHINE=" + tm.root().string()});
    // A child ended by a signal is reported as the negative signal number. A failed assertion in
    // the child would have ended it with an ordinary exit code instead.
    EXPECT_EQ(rc, -SIGKILL);
    EXPECT_EQ(readHost(tm.root() / "written"), "2000");  // the writes were made, and lost with the writer

    RegKey hklm = root(RegRoot::LocalMachine), key;
    EXPECT_EQ(readText(hklm, "SOFTWARE\\Crash", "Committed"), "yes");
    // The key was itself made inside the transaction, so not only its values but the key too must
    // be gone.
    EXPECT_FALSE(regOpenKey(hklm, "SOFTWARE\\Crash\\Torn", kRegRead, key));
    EXPECT_EQ(lastError(), kErrorFileNotFound);
    // SQLite answers this check with a single row reading "ok" when it finds no damage in the
    // database.
    Statement check(tm.machine().store(), "PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.getText(0), "ok");
    // Nothing of the dead writer blocks the next one.
    EXPECT_TRUE(regPutString(RegRoot::LocalMachine, "SOFTWARE\\Crash\\Torn", "after", "1"));
}

TEST(RegistryStore, TwoProcessesSeeEachOthersChanges) {
    TestMachine tm("xp");
    ASSERT_TRUE(regPutString(RegRoot::LocalMachine, "SOFTWARE\\Shared", "FromParent", "p"));
    std::string out;
    // The tool opens the folder while this process still has the machine in use, so the value has
    // to be visible to others without closing anything here.
    ASSERT_EQ(runChild({machineTool(), "export", tm.root().string(), "HKLM\\SOFTWARE\\Shared"}, &out), 0);
    EXPECT_NE(out.find("\"FromParent\"=\"p\""), std::string::npos) << out;

    fs::path file = tm.root() / "child.reg";
    std::ofstream(file) << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared]\n\"FromChild\"=dword:00000007\n";
    ASSERT_EQ(runChild({machineTool(), "import", tm.root().string(), file.string()}), 0);
    RegKey key;
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
    ASSERT_TRUE(regOpenKey(root(RegRoot::LocalMachine), "SOFTWARE\\Shared", kRegRead, key));
    // The value was imported as "FromChild" and is asked for in lower case. Its data is the number
    // 7 as four bytes, lowest first.
    ASSERT_TRUE(regGetValue(key, "fromchild", type, data));
    EXPECT_EQ(type, kRegDword);
    EXPECT_EQ(data, (std::vector<unsigned char>{7, 0, 0, 0}));
}

TEST(RegistryStore, ToolRoundTripsARegFile) {
    // The process id keeps test programs that run at the same time out of each other's folder, and
    // clearing it first removes what an earlier run with the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("regtool-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / "fixture.reg";
    std::ofstream(file, std::ios::binary) << kFixture;
    std::string out;
    ASSERT_EQ(runChild({machineTool(), "create", (dir / "m").string(), "--os", "2000"}), 0);
    ASSERT_EQ(runChild({machineTool(), "import", (dir / "m").string(), file.string()}), 0);
    // The key is asked for in another case and with a short root name, but the export must show
    // the stored spelling and the full root.
    ASSERT_EQ(runChild({machineTool(), "export", (dir / "m").string(), "hklm\\software\\FIXTURE"}, &out), 0);
    EXPECT_EQ(out, kFixture);

    // An import that fails on its last line leaves nothing of itself behind.
    std::ofstream(file, std::ios::binary) << "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Fixture]\n"
                                             "[HKLM\\SOFTWARE\\New]\n\"a\"=\"1\"\n\"b\"=dword:xyz\n";
    // By the time the bad number is met, the file has already deleted Fixture and created New. The
    // checks below need both steps undone: Fixture exports unchanged and New does not exist.
    EXPECT_EQ(runChild({machineTool(), "import", (dir / "m").string(), file.string()}), 1);
    ASSERT_EQ(runChild({machineTool(), "export", (dir / "m").string(), "HKLM\\SOFTWARE\\Fixture"}, &out), 0);
    EXPECT_EQ(out, kFixture);
    EXPECT_EQ(runChild({machineTool(), "export", (dir / "m").string(), "HKLM\\SOFTWARE\\New"}), 1);
    fs::remove_all(dir);
}

TEST(RegistryStore, ImportErrorsNameTheLineAndDeletionsWork) {
    TestMachine tm("xp");
    std::string error;
    const std::pair<const char*, const char*> bad[] = {
        {"[HKLM\\SOFTWARE\\X]\n", "line 1: not a REGEDIT4 file"},
        {"REGEDIT4\n\"a\"=\"b\"\n", "line 2: value outside a key"},
        {"REGEDIT4\n[HKXX\\A]\n", "line 2: unknown root in HKXX\\A"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=hex:1,2,\\\n", "line 3: hex data continues past the end"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=hex:123\n", "line 3: bad hex data"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=\"open\n", "line 3: bad string value"},
        {"REGEDIT4\n[-HKLM]\n", "line 2: refusing to delete a whole root"},
        {"REGEDIT4\n[HKLM\\A\\\\B]\n", "line 2: cannot create HKLM\\A\\\\B (error 161)"},
    };
    for (const auto& [text, message] : bad) {
        EXPECT_FALSE(importRegText(tm.machine(), text, error)) << text;
        EXPECT_EQ(error, message);
    }
    // One key may appear in several sections. "drop" is set in the first and removed in the
    // second, while removing a value or a key that was never there is no error.
    ASSERT_TRUE(importRegText(tm.machine(),
                              "REGEDIT4\r\n[HKLM\\SOFTWARE\\D\\Sub]\r\n\"keep\"=\"1\"\r\n\"drop\"=\"2\"\r\n"
                              "[HKLM\\SOFTWARE\\D\\Sub]\r\n\"drop\"=-\r\n\"never\"=-\r\n"
                              "[-HKLM\\SOFTWARE\\Gone]\r\n",
                              error))
        << error;
    RegKey hklm = root(RegRoot::LocalMachine);
    EXPECT_EQ(readText(hklm, "SOFTWARE\\D\\Sub", "keep"), "1");
    EXPECT_EQ(readText(hklm, "SOFTWARE\\D\\Sub", "drop"), "<none>");
    // Deleting a key through a file takes its subkeys along: D still holds Sub here, a case in
    // which regDeleteKey refuses on this system.
    ASSERT_TRUE(importRegText(tm.machine(), "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\D]\n", error)) << error;
    RegKey key;
    EXPECT_FALSE(regOpenKey(hklm, "SOFTWARE\\D", kRegRead, key));
}

TEST(RegistryStore, NamesIgnoreCaseKeepSpellingAndEnumerateInAStableOrder) {
    TestMachine tm("xp");
    RegKey hklm = root(RegRoot::LocalMachine), key, again;
    bool created = false;
    ASSERT_TRUE(regCreateKey(hklm, "SOFTWARE\\Vendor\\MixedCase", key, &created));
    EXPECT_TRUE(created);
    // Another case and a trailing backslash still lead to the existing key, so created must change
    // from true to false and the id must be the same.
    ASSERT_TRUE(regCreateKey(hklm, "software\\VENDOR\\mixedcase\\", again, &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(again.id, key.id);
    std::string path;
    ASSERT_TRUE(regKeyPath(again, path));
    // The spelling used when the key was created stays, whatever spelling opened it later.
    EXPECT_EQ(path, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\MixedCase");

    for (const char* name : {"b", "C", "a", "B2"}) ASSERT_TRUE(regCreateKey(key, name, again));
    // Subkeys come sorted without regard to case, not in the order they were created, which was b,
    // C, a, B2.
    EXPECT_EQ(subkeysOf(key), "a;b;B2;C;");
    // "ZETA" meets the existing "Zeta" and replaces its data, so four calls make three values.
    // Unlike subkeys, values are enumerated in the order they were first set.
    for (const char* name : {"Zeta", "alpha", "", "ZETA"}) ASSERT_TRUE(regSetValue(key, name, kRegSz, "v", 2));
    std::string names, name;
    for (std::uint32_t i = 0; regEnumValue(key, i, name); ++i) names += "[" + name + "]";
    EXPECT_EQ(names, "[Zeta][alpha][]");
    EXPECT_EQ(lastError(), kErrorNoMoreItems);
    RegKeyInfo info;
    ASSERT_TRUE(regQueryInfoKey(key, info));
    EXPECT_EQ(info.subkeys, 4u);
    EXPECT_EQ(info.values, 3u);
    // Lengths count characters without a NUL: "B2" gives 2, and "alpha" gives 5.
    EXPECT_EQ(info.maxSubkeyLength, 2u);
    EXPECT_EQ(info.maxValueNameLength, 5u);
}

TEST(RegistryStore, WindowsErrorNumbers) {
    TestMachine tm("xp");
    RegKey hklm = root(RegRoot::LocalMachine), key, readOnly, out;
    ASSERT_TRUE(regCreateKey(hklm, "SOFTWARE\\E\\Child", key));
    ASSERT_TRUE(regSetValue(key, "v", kRegBinary, "abcdef", 6));
    ASSERT_TRUE(regOpenKey(hklm, "SOFTWARE\\E\\Child", kRegRead, readOnly));

    // The call passed as the argument has finished before the body reads lastError(), and the rows
    // of the table are evaluated in order, so each error is paired with its own call.
    auto outcome = [](bool result) { return std::make_pair(result, lastError()); };
    char small[2];
    // The buffer holds 2 bytes and the value has 6, so the query must fail and report the size it
    // needs.
    std::uint32_t size = sizeof small, type = 0, securitySize = 0;
    std::string name;
    const struct {
        const char* what;
        std::pair<bool, std::uint32_t> got;
        std::uint32_t error;
    } cases[] = {
        {"missing key", outcome(regOpenKey(hklm, "SOFTWARE\\Nope", kRegRead, out)), kErrorFileNotFound},
        {"missing value", outcome(regQueryValue(readOnly, "nope", &type, nullptr, &size)), kErrorFileNotFound},
        {"leading backslash", outcome(regOpenKey(hklm, "\\SOFTWARE", kRegRead, out)), kErrorBadPathname},
        {"doubled backslash", outcome(regOpenKey(hklm, "SOFTWARE\\\\E", kRegRead, out)), kErrorBadPathname},
        {"trailing backslash", outcome(regOpenKey(hklm, "SOFTWARE\\E\\", kRegRead, out)), kErrorSuccess},
        {"buffer too small", outcome(regQueryValue(readOnly, "v", &type, small, &size)), kErrorMoreData},
        {"write through a read-only key", outcome(regSetValue(readOnly, "w", kRegSz, "", 1)), kErrorAccessDenied},
        {"delete a key with subkeys", outcome(regDeleteKey(hklm, "SOFTWARE\\E")), kErrorAccessDenied},
        {"delete a root", outcome(regDeleteKey(hklm, "")), kErrorAccessDenied},
        {"enumerate past the end", outcome(regEnumKey(readOnly, 0, name)), kErrorNoMoreItems},
        {"security size asked", outcome(regGetKeySecurity(readOnly, nullptr, &securitySize)), kErrorInsufficientBuffer},
        {"unknown computer", outcome(regConnect("\\\\NOWHERE", RegRoot::LocalMachine, out)), kErrorBadNetPath},
    };
    for (const auto& c : cases) {
        // Only the row with the trailing backslash expects success, and there lastError() must
        // read as success too.
        EXPECT_EQ(c.got.first, c.error == kErrorSuccess) << c.what;
        EXPECT_EQ(c.got.second, c.error) << c.what;
    }
    EXPECT_EQ(size, 6u);  // the size the data needs
    // The size asked for is the length of the security text without a closing NUL.
    EXPECT_EQ(securitySize, std::string(kKeySecurityInherited).size());

    // A key deleted by someone else while it is open.
    ASSERT_TRUE(regDeleteKey(hklm, "SOFTWARE\\E\\Child"));
    // key was opened with write access and is still held, so the refusal comes from the deletion
    // and not from missing rights. Opening an empty path means the same key again, and this fails
    // the same way.
    EXPECT_FALSE(regSetValue(key, "late", kRegSz, "", 1));
    EXPECT_EQ(lastError(), kErrorKeyDeleted);
    EXPECT_FALSE(regOpenKey(key, "", kRegRead, out));
    EXPECT_EQ(lastError(), kErrorKeyDeleted);
}

TEST(RegistryStore, NineXDeletesTreesAndKeepsNoSecurity) {
    TestMachine tm("98");
    RegKey hklm = root(RegRoot::LocalMachine), key;
    ASSERT_TRUE(regCreateKey(hklm, "SOFTWARE\\T\\A\\B", key));
    EXPECT_FALSE(regKeySecuritySupported());
    // Asking for security on a system that has none fails the whole call; it is not quietly
    // ignored.
    EXPECT_FALSE(regCreateKey(hklm, "SOFTWARE\\T\\S", key, nullptr, kKeySecurityEveryoneFull));
    EXPECT_EQ(lastError(), 120u);
    // T still has subkeys. This profile deletes the whole tree, where the xp profile answers
    // access denied.
    EXPECT_TRUE(regDeleteKey(hklm, "SOFTWARE\\T"));
    EXPECT_FALSE(regOpenKey(hklm, "SOFTWARE\\T\\A", kRegRead, key));
}

TEST(RegistryStore, ClassesRootIsClassesUnderLocalMachine) {
    TestMachine tm("xp");
    RegKey hkcr = root(RegRoot::ClassesRoot), key;
    ASSERT_TRUE(regCreateKey(hkcr, ".fix", key));
    // The 8 bytes are the seven letters of "fixfile" and the NUL, which readText later drops.
    ASSERT_TRUE(regSetValue(key, "", kRegSz, "fixfile", 8));
    EXPECT_EQ(readText(root(RegRoot::LocalMachine), "Software\\CLASSES\\.fix", ""), "fixfile");
    std::string path;
    ASSERT_TRUE(regKeyPath(key, path));
    // The key was made through the classes root but reports its path under the local machine: both
    // ways lead to one stored key and not to two copies.
    EXPECT_EQ(path, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.fix");
}

// A program that only looks at a predefined key makes nothing: a root the machine holds no
// key under yet is a key that is not there.
TEST(RegistryStore, PredefinedKeysAreOnlyLookedAt) {
    TestMachine tm("xp");
    RegKey key;
    EXPECT_TRUE(regOpenPredefinedKey(RegRoot::LocalMachine, key)) << lastError();
    // Looks twice, because a first look that quietly made the key would fail correctly once and
    // then succeed.
    for (int look = 0; look < 2; ++look) {
        EXPECT_FALSE(regOpenPredefinedKey(RegRoot::Users, key));
        EXPECT_EQ(lastError(), kErrorFileNotFound);
    }
    // Connecting does make the missing root, so the same look succeeds afterwards.
    ASSERT_TRUE(regConnect("", RegRoot::Users, key));
    EXPECT_TRUE(regOpenPredefinedKey(RegRoot::Users, key)) << lastError();
}

TEST(RegistryStore, RemoteRegistriesOfNetworkComputers) {
    TestMachine tm("xp");
    ASSERT_TRUE(addNetworkComputer({"PC1", true, "admin"}, "s3cret"));
    ASSERT_TRUE(addNetworkComputer({"PC2", false, "admin"}, "s3cret"));
    std::string error;
    // A path that starts with a computer name writes to that computer's registry. The value
    // differs from the local C:\WINDOWS, so each read below shows which registry answered.
    ASSERT_TRUE(importRegText(tm.machine(),
                              "REGEDIT4\n[\\\\PC1\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n"
                              "\"SystemRoot\"=\"D:\\\\WINNT\"\n",
                              error))
        << error;
    const char* nt = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    EXPECT_EQ(readText(root(RegRoot::LocalMachine, "\\\\pc1"), nt, "SystemRoot"), "D:\\WINNT");
    EXPECT_EQ(readText(root(RegRoot::LocalMachine), nt, "SystemRoot"), "C:\\WINDOWS");
    // The machine's own name is the local registry.
    EXPECT_EQ(readText(root(RegRoot::LocalMachine, "printhost"), nt, "SystemRoot"), "C:\\WINDOWS");

    RegKey out;
    // PC2 was added with false as its second field and cannot be connected to, although the
    // machine knows its name.
    EXPECT_FALSE(regConnect("PC2", RegRoot::LocalMachine, out));
    EXPECT_EQ(lastError(), kErrorBadNetPath);
    // PC1 does answer, so this failure is about the root: the current user's key is not offered
    // for another computer.
    EXPECT_FALSE(regConnect("PC1", RegRoot::CurrentUser, out));
    EXPECT_EQ(lastError(), kErrorInvalidParameter);

    // The user name ignores case but the password does not, and a computer that was never added
    // accepts nobody.
    EXPECT_TRUE(credentialsAccepted("PC1", "ADMIN", "s3cret"));
    EXPECT_FALSE(credentialsAccepted("PC1", "admin", "S3cret"));
    EXPECT_FALSE(credentialsAccepted("PC3", "admin", "s3cret"));
    // Searches the raw bytes of the store file: the password must not stand there as plain text.
    EXPECT_EQ(readHost(tm.root() / "machine.db").find("s3cret"), std::string::npos);

    std::string text;
    // The short root name in the request is written out in full in the text, and the subkey
    // CurrentVersion is exported along with the key asked for.
    ASSERT_TRUE(exportRegText(tm.machine(), "\\\\PC1\\HKLM\\SOFTWARE\\Microsoft\\Windows NT", text, error));
    EXPECT_NE(text.find("[\\\\PC1\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
                        "\"SystemRoot\"=\"D:\\\\WINNT\"\r\n"),
              std::string::npos)
        << text;
}

TEST(RegistryStore, SeedingFollowsTheProfile) {
    struct Case {
        const char* profile;
        const char* programFiles;
        const char* userDesktop;
        bool ntKey;
    };
    const Case cases[] = {
        {"98se", "C:\\Program Files", "C:\\WINDOWS\\Desktop", false},
        {"nt4", "C:\\Program Files", "C:\\WINNT\\Profiles\\Administrator\\Desktop", true},
        {"xp64", "C:\\Program Files (x86)", "C:\\Documents and Settings\\Administrator\\Desktop", true},
        {"vista", "C:\\Program Files", "C:\\Users\\Administrator\\Desktop", true},
    };
    for (const auto& c : cases) {
        TestMachine tm(c.profile);
        RegKey hklm = root(RegRoot::LocalMachine), key;
        EXPECT_EQ(readText(hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"), c.programFiles);
        std::string desktop =
            readText(root(RegRoot::CurrentUser), "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                     "Desktop");
        EXPECT_EQ(desktop, c.userDesktop) << c.profile;
        // The folder named in the registry must also exist on the host side of the machine, so
        // that a program that follows the value finds it.
        EXPECT_TRUE(fs::is_directory(tm.host(desktop))) << c.profile;
        EXPECT_EQ(regOpenKey(hklm, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", kRegRead, key), c.ntKey);
        // The two version keys exclude each other: a profile with the Windows NT key has no
        // VersionNumber, and 98se has VersionNumber but no such key.
        EXPECT_EQ(readText(hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "VersionNumber") != "<none>",
                  !c.ntKey);
        EXPECT_TRUE(regOpenKey(hklm, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", kRegRead, key));
    }
}
