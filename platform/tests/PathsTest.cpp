#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestMachine.h"
#include "BuildPaths.h"

namespace fs = std::filesystem;
using plat::TestMachine;

TEST(Paths, LookupIgnoresCaseAndNewNamesKeepTheirSpelling) {
    TestMachine tm("xp");
    tm.writeFile("C:\\WINDOWS\\system32\\x.ini", "[a]\r\n");
    fs::path host;
    ASSERT_TRUE(plat::toHost("C:\\WINDOWS\\System32\\x.INI", host));
    EXPECT_EQ(host, tm.root() / "drive_c" / "WINDOWS" / "system32" / "x.ini");
    ASSERT_TRUE(plat::toHost("c:/windows/SYSTEM32/New Folder/Neu.TXT", host));
    EXPECT_EQ(host, tm.root() / "drive_c" / "WINDOWS" / "system32" / "New Folder" / "Neu.TXT");
}

TEST(Paths, NothingOutsideTheDrivesIsReachable) {
    TestMachine tm("xp");
    fs::path host;
    ASSERT_TRUE(plat::toHost("C:\\..\\..\\..\\etc\\passwd", host));
    EXPECT_EQ(host, tm.root() / "drive_c" / "etc" / "passwd");
    EXPECT_FALSE(plat::toHost("Q:\\file", host));
    EXPECT_EQ(plat::lastError(), plat::kErrorPathNotFound);
    EXPECT_FALSE(plat::toHost("C:\\a<b", host));
    EXPECT_EQ(plat::lastError(), plat::kErrorInvalidName);
    EXPECT_FALSE(plat::toHost("\\\\server\\share\\x", host));

    fs::create_directories(tm.root() / "outside");
    fs::create_symlink(tm.root() / "outside", tm.root() / "drive_c" / "link");
    EXPECT_FALSE(plat::toHost("C:\\link\\file", host));

    // ".." stops at the root of the drive it starts on, never reaching another drive.
    ASSERT_TRUE(plat::addDrive('D', "drive_d", "cdrom"));
    ASSERT_TRUE(plat::toHost("D:\\a\\..\\..\\drive_c\\x", host));
    EXPECT_EQ(host, tm.root() / "drive_d" / "drive_c" / "x");
    std::string win;
    EXPECT_FALSE(plat::toWindows(tm.root() / "machine.db", win));
}

// Folders already walked are remembered; whatever changes under them must still be seen.
TEST(Paths, KnownFoldersFollowChangesOnDisk) {
    TestMachine tm("xp");
    tm.writeFile("C:\\App\\Sub\\a.txt", "x");
    plat::ResolvedPath r;
    ASSERT_TRUE(plat::resolvePath("c:\\app\\sub\\A.TXT", r));
    EXPECT_EQ(r.host, tm.root() / "drive_c" / "App" / "Sub" / "a.txt");
    EXPECT_EQ(r.key, "C:\\App\\Sub\\a.txt");
    EXPECT_TRUE(fs::is_regular_file(r.status));

    // The folder is renamed behind the machine's back and another spelling takes its place.
    fs::rename(tm.root() / "drive_c" / "App" / "Sub", tm.root() / "drive_c" / "App" / "Old");
    fs::create_directories(tm.root() / "drive_c" / "App" / "SUB");
    std::ofstream(tm.root() / "drive_c" / "App" / "SUB" / "a.txt") << "y";
    ASSERT_TRUE(plat::resolvePath("C:\\App\\Sub\\a.txt", r));
    EXPECT_EQ(r.host, tm.root() / "drive_c" / "App" / "SUB" / "a.txt");
    EXPECT_EQ(r.key, "C:\\App\\SUB\\a.txt");

    // A name not in the folder keeps its spelling and has no status.
    ASSERT_TRUE(plat::resolvePath("C:\\App\\Sub\\New.txt", r));
    EXPECT_EQ(r.host, tm.root() / "drive_c" / "App" / "SUB" / "New.txt");
    EXPECT_FALSE(fs::exists(r.status));

    // Deleting in a known folder under another spelling still finds the file.
    std::ofstream(tm.root() / "drive_c" / "App" / "SUB" / "b.txt") << "b";
    EXPECT_TRUE(plat::deleteFile("C:\\App\\Sub\\B.TXT"));
    EXPECT_FALSE(fs::exists(tm.root() / "drive_c" / "App" / "SUB" / "b.txt"));
    EXPECT_FALSE(plat::deleteFile("C:\\App\\Sub\\B.TXT"));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);

    // A link met on a fresh walk is no way out of the machine.
    fs::remove_all(tm.root() / "drive_c" / "App" / "SUB");
    fs::create_directories(tm.root() / "outside");
    std::ofstream(tm.root() / "outside" / "a.txt") << "z";
    fs::create_symlink(tm.root() / "outside", tm.root() / "drive_c" / "App" / "Sub");
    EXPECT_FALSE(plat::resolvePath("C:\\App\\Sub\\a.txt", r));
    EXPECT_EQ(plat::lastError(), plat::kErrorPathNotFound);
    EXPECT_EQ(plat::getFileAttributes("C:\\App\\Sub\\a.txt"), plat::kInvalidAttributes);
    std::string bytes;
    EXPECT_FALSE(plat::readFile("C:\\App\\Sub\\a.txt", bytes));
    EXPECT_TRUE(bytes.empty());
}

// What a deletion remembers of the folder it last found holds for that machine and drive table
// only: the same path on the next machine, or on a drive mapped elsewhere, is another file.
TEST(Paths, DeletionsFindTheirFolderOnTheCurrentMachineAndDrives) {
    // Files are made from the host: between two deletions nothing but the change asks for a path.
    const auto put = [](const fs::path& folder, std::initializer_list<const char*> names) {
        fs::create_directories(folder);
        for (const char* name : names) std::ofstream(folder / name) << "x";
    };
    TestMachine first("xp");
    put(first.root() / "drive_c" / "App", {"a.txt", "b.txt", "c.txt"});
    // The first finds the folder, the second deletes in the folder found.
    EXPECT_TRUE(plat::deleteFile("C:\\App\\a.txt"));
    EXPECT_TRUE(plat::deleteFile("C:\\App\\b.txt"));
    {
        TestMachine second("xp");
        put(second.root() / "drive_c" / "App", {"c.txt", "d.txt", "e.txt"});
        put(second.root() / "elsewhere" / "App", {"e.txt"});
        EXPECT_TRUE(plat::deleteFile("C:\\App\\c.txt"));
        EXPECT_FALSE(fs::exists(second.root() / "drive_c" / "App" / "c.txt"));
        EXPECT_TRUE(fs::exists(first.root() / "drive_c" / "App" / "c.txt"));

        EXPECT_TRUE(plat::deleteFile("C:\\App\\d.txt"));
        ASSERT_TRUE(plat::addDrive('C', (second.root() / "elsewhere").string(), "fixed", ""));
        EXPECT_TRUE(plat::deleteFile("C:\\App\\e.txt"));
        EXPECT_FALSE(fs::exists(second.root() / "elsewhere" / "App" / "e.txt"));
        EXPECT_TRUE(fs::exists(second.root() / "drive_c" / "App" / "e.txt"));
    }
}

// The files of one folder are deleted one after another with the path of the one before
// rewritten: each name is taken whole, whether shorter or longer than the last.
TEST(Paths, DeletionsInOneFolderTakeEachNameWhole) {
    TestMachine tm("xp");
    const fs::path folder = tm.root() / "drive_c" / "App";
    fs::create_directories(folder);
    for (const char* name : {"first.txt", "abc.txt", "ab.txt", "ab.txtt", "abcdef.txt"})
        std::ofstream(folder / name) << "x";
    // The first finds the folder, the second makes the path the others rewrite.
    for (const char* name : {"first.txt", "abc.txt", "ab.txt", "abcdef.txt"}) {
        EXPECT_TRUE(plat::deleteFile(std::string("C:\\App\\") + name)) << name;
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    }
    EXPECT_TRUE(fs::exists(folder / "ab.txtt"));

    // The folder moved away between two deletions, another made in its place: the next
    // deletion takes the file at the path, never one in the folder that moved.
    std::ofstream(folder / "moved.txt") << "x";
    fs::rename(folder, tm.root() / "drive_c" / "Moved");
    fs::create_directories(folder);
    std::ofstream(folder / "moved.txt") << "y";
    EXPECT_TRUE(plat::deleteFile("C:\\App\\moved.txt"));
    EXPECT_FALSE(fs::exists(folder / "moved.txt"));
    EXPECT_TRUE(fs::exists(tm.root() / "drive_c" / "Moved" / "moved.txt"));
}

// Looking a name up ignoring case keeps what it read of the folder; every change to the
// folder must still be seen, whoever makes it: this process, the host, or a forked child.
TEST(Paths, CaseLookupsSeeEveryChangeToTheFolder) {
    TestMachine tm("xp");
    tm.writeFile("C:\\P\\Dir\\a.txt", "a");
    const fs::path c = tm.root() / "drive_c";
    const fs::path dir = c / "P" / "Dir";
    auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* lookUp;  // below C:\P\Dir
        fs::path expected;   // below drive_c; empty: missing
    };
    const Step steps[] = {
        {"first read", [] {}, "NEW.TXT", {}},
        {"made on the host", [&] { touch(dir / "New.txt"); }, "NEW.TXT", "P/Dir/New.txt"},
        {"renamed on the host", [&] { fs::rename(dir / "New.txt", dir / "Other.txt"); }, "new.txt", {}},
        {"the rename's new name", [] {}, "OTHER.TXT", "P/Dir/Other.txt"},
        {"deleted on the host", [&] { fs::remove(dir / "Other.txt"); }, "Other.txt", {}},
        {"made by the layer", [] { ASSERT_TRUE(plat::writeFileAtomic("C:\\P\\Dir\\made.TXT", "m")); }, "MADE.txt",
         "P/Dir/made.TXT"},
        {"deleted by the layer", [] { ASSERT_TRUE(plat::deleteFile("c:\\p\\dir\\MADE.TXT")); }, "made.txt", {}},
        {"two spellings, one deleted",
         [&] {
             touch(dir / "Twin.txt");
             touch(dir / "TWIN.txt");
             fs::remove(dir / "Twin.txt");
         },
         "twin.TXT", "P/Dir/TWIN.txt"},
        {"folder re-made in another spelling",
         [&] {
             fs::remove_all(dir);
             fs::create_directories(c / "P" / "DIR");
             touch(c / "P" / "DIR" / "b.txt");
         },
         "B.TXT", "P/DIR/b.txt"},
        {"folder moved away with its parent, another made in its place",
         [&] {
             fs::rename(c / "P", c / "Q");
             fs::create_directories(c / "P" / "DIR");
             touch(c / "P" / "DIR" / "c.txt");
         },
         "b.txt",
         {}},
        {"the new folder's name", [] {}, "C.TXT", "P/DIR/c.txt"},
    };
    for (const auto& step : steps) {
        step.change();
        // Twice: the second lookup answers from what the first one learnt.
        for (int round = 0; round < 2; ++round) {
            plat::ResolvedPath r;
            ASSERT_TRUE(plat::resolvePath(std::string("C:\\P\\Dir\\") + step.lookUp, r)) << step.what;
            if (step.expected.empty()) {
                EXPECT_FALSE(fs::exists(r.status)) << step.what << ": " << r.host;
            } else {
                EXPECT_TRUE(fs::exists(r.status)) << step.what;
                EXPECT_EQ(r.host, (c / step.expected).native()) << step.what;
            }
        }
    }

    // A forked child shares the parent's open files: neither may take the other's news.
    plat::ResolvedPath r;
    ASSERT_TRUE(plat::resolvePath("C:\\P\\Dir\\d.TXT", r));
    ASSERT_FALSE(fs::exists(r.status));
    const fs::path now = c / "P" / "DIR";
    const pid_t child = ::fork();
    if (child == 0) {
        touch(now / "d.txt");
        plat::ResolvedPath seen;
        ::_exit(plat::resolvePath("C:\\P\\Dir\\D.TXT", seen) && fs::exists(seen.status) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(plat::resolvePath("C:\\P\\Dir\\D.TXT", r));
    EXPECT_EQ(r.host, (now / "d.txt").native());
}

TEST(Paths, EverySpellingOfAPathMapsAlike) {
    TestMachine tm("xp");
    tm.writeFile("C:\\App\\Sub\\a.txt", "x");
    const fs::path expected = tm.root() / "drive_c" / "App" / "Sub" / "a.txt";
    // Twice: once walking, once from the folders already known.
    for (int round = 0; round < 2; ++round) {
        for (const char* spelling :
             {"C:\\App\\Sub\\a.txt", "c:/app/sub/A.TXT", "C:\\App\\\\Sub\\a.txt", "C:\\App\\Sub\\.\\a.txt",
              "C:\\App\\x\\..\\Sub\\a.txt", "C:\\App\\Sub.\\a.txt", "C:\\App\\Sub \\a.txt ", "C:\\App/Sub\\a.txt"}) {
            plat::ResolvedPath r;
            ASSERT_TRUE(plat::resolvePath(spelling, r)) << spelling;
            EXPECT_EQ(r.host, expected) << spelling;
            EXPECT_EQ(r.key, "C:\\App\\Sub\\a.txt") << spelling;
            EXPECT_TRUE(fs::is_regular_file(r.status)) << spelling;
        }
        plat::ResolvedPath r;
        EXPECT_FALSE(plat::resolvePath("C:\\App\\Sub\\a|b.txt", r));
        EXPECT_EQ(plat::lastError(), plat::kErrorInvalidName);
    }
}

TEST(Paths, RoundTripAndRelativePaths) {
    TestMachine tm("2000");
    tm.writeFile("C:\\WINNT\\Temp\\a.txt", "x");
    std::string win;
    ASSERT_TRUE(plat::toWindows(tm.host("C:\\winnt\\temp\\A.TXT"), win));
    EXPECT_EQ(win, "C:\\WINNT\\Temp\\a.txt");
    ASSERT_TRUE(plat::setCurrentDirectory("C:\\WINNT"));
    EXPECT_EQ(plat::fullWindowsPath("Temp\\.\\x\\..\\a.txt"), "C:\\WINNT\\Temp\\a.txt");
    EXPECT_EQ(plat::fullWindowsPath("\\Program Files"), "C:\\Program Files");
    EXPECT_FALSE(plat::toWindows("/etc/passwd", win));
}

TEST(Machine, SettingsPersistAcrossOpens) {
    TestMachine tm("vista64");
    EXPECT_EQ(tm.machine().setting("os_64bit"), "1");
    EXPECT_TRUE(tm.machine().setSetting("User_LangId", "0x0407"));
    plat::Machine again(tm.root());
    EXPECT_EQ(again.setting("user_langid"), "0x0407");
    EXPECT_EQ(again.settingInt("user_langid"), 0x0407);
    // A setting changed by another process of the machine is seen at once, though each
    // process keeps what it read.
    EXPECT_EQ(tm.machine().setting("administrator"), "1");
    const std::string tool = std::string("'") + MACHINE_TOOL + "' set '" + tm.root().string() + "' Administrator 0";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    EXPECT_EQ(tm.machine().setting("administrator"), "0");
    EXPECT_TRUE(again.setSetting("administrator", "1"));
    EXPECT_EQ(tm.machine().settingInt("Administrator"), 1);
    EXPECT_TRUE(again.journal("restart", "requested"));
    ASSERT_EQ(tm.machine().journalEntries("restart").size(), 1u);
    std::string error;
    EXPECT_FALSE(plat::Machine::create(tm.root(), "xp", error));
    EXPECT_FALSE(plat::Machine::create(tm.root() / "other", "nt464", error));
}

#include "platform/CodePage.h"
#include "platform/Files.h"

TEST(Files, AtomicWriteListingAndCodePages) {
    TestMachine tm("xp");
    ASSERT_TRUE(plat::writeFileAtomic("C:\\Temp1.ini", "new"));
    EXPECT_FALSE(plat::writeFileAtomic("C:\\Missing\\x.ini", "x"));
    EXPECT_EQ(plat::lastError(), plat::kErrorPathNotFound);
    tm.writeFile("C:\\dir\\b.TXT", "b");
    tm.writeFile("C:\\dir\\A.txt", "a");
    tm.writeFile("C:\\dir\\c.log", "c");
    auto entries = plat::findFiles("C:\\DIR\\*.txt");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "A.txt");
    EXPECT_EQ(entries[1].name, "b.TXT");
    EXPECT_EQ(plat::findFiles("C:\\dir\\*.*").size(), 5u);
    EXPECT_EQ(plat::getFileAttributes("C:\\dir"), plat::kAttrDirectory);
    EXPECT_EQ(plat::getFileAttributes("C:\\dir\\none"), plat::kInvalidAttributes);
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);

    EXPECT_EQ(plat::ansiToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(plat::utf16ToAnsi(u"a\u4E2Db"), "a?b");
    EXPECT_EQ(plat::ansiToUtf16("\x80"), u"\u20AC");
}

TEST(Files, AFolderHoldingNoFolderIsToldWithoutReadingIt) {
    TestMachine tm("xp");
    fs::create_directories(tm.host("C:\\empty"));
    tm.writeFile("C:\\flat\\a.txt", "a");
    tm.writeFile("C:\\deep\\sub\\b.txt", "b");
    fs::create_directories(tm.host("C:\\linked"));
    fs::create_directory_symlink(tm.host("C:\\deep"), tm.host("C:\\linked") / "to-deep");
    fs::create_directory_symlink(tm.host("C:\\flat"), tm.host("C:\\") / "flatlink");
    struct Case {
        const char* path;
        bool holdsNoFolder;
    };
    for (const Case& c : {Case{"C:\\empty", true}, Case{"C:\\FLAT\\", true}, Case{"C:\\deep", false},
                          Case{"C:\\deep\\sub", true}, Case{"C:\\linked", true}, Case{"C:\\flatlink", false},
                          Case{"C:\\flat\\a.txt", false}, Case{"C:\\missing", false}})
        EXPECT_EQ(plat::folderHoldsNoFolder(c.path), c.holdsNoFolder) << c.path;
}

namespace {

// The backtracking matcher the listing used before, kept as the reference for the answers.
char foldForReference(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool referenceWildMatch(const char* p, const char* n) {
    while (*p) {
        if (*p == '*') {
            while (*p == '*') ++p;
            if (!*p) return true;
            for (const char* s = n; *s; ++s) {
                if (referenceWildMatch(p, s)) return true;
            }
            return referenceWildMatch(p, n + std::char_traits<char>::length(n));
        }
        if (!*n) return false;
        if (*p != '?' && foldForReference(*p) != foldForReference(*n)) return false;
        ++p;
        ++n;
    }
    return *n == '\0';
}

bool referenceMatchWildcard(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*") return true;
    if (referenceWildMatch(pattern.c_str(), name.c_str())) return true;
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        return referenceWildMatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    return false;
}

}  // namespace

TEST(Files, WildcardMatchGivesTheBacktrackingAnswersWithoutBacktracking) {
    const struct {
        std::string mask, name;
        bool match;
    } cases[] = {
        {"*.TXT", "a.txt", true},
        {"a?c", "ABC", true},
        {"a?c", "ac", false},
        {"name.*", "name", true},
        {"name.*", "name.", true},
        {"*.*", "noext", true},
        {"*x", "xax", true},
        {"*ab*ab", "aabab", true},
        {"a*", "", false},
        {"", "", true},
        // Many stars against a long name: the answer comes without trying every split.
        {"*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a'), false},
        {"*a*a*a*a*a*a*a*a*a*a*b", std::string(200, 'a') + "b", true},
        {"*?*?*?*?*?*?*?*?*?*?*.", std::string(200, 'x'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::matchWildcard(c.mask, c.name), c.match) << c.mask << " / " << c.name;

    // Random short masks and names over a small alphabet meet every corner of the matcher.
    std::mt19937 random(20240611);
    auto draw = [&](const char* alphabet, std::size_t maxLength) {
        std::string text(random() % (maxLength + 1), ' ');
        const std::size_t size = std::char_traits<char>::length(alphabet);
        for (char& ch : text) ch = alphabet[random() % size];
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string mask = draw("aB.*?*", 7), name = draw("aAb.", 9);
        ASSERT_EQ(plat::matchWildcard(mask, name), referenceMatchWildcard(mask, name)) << mask << " / " << name;
    }
}

TEST(Paths, CurrentDirectoryMustExistAndStatefulCodePagesKeepTheirLastCharacter) {
    TestMachine tm("xp");
    EXPECT_FALSE(plat::setCurrentDirectory("C:\\NoSuchFolder"));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
    EXPECT_TRUE(plat::setCurrentDirectory("c:\\windows"));
    EXPECT_EQ(plat::currentDirectory(), "C:\\windows");
    EXPECT_EQ(plat::ansiToUtf8("\xF9", 1255), "\xD7\xA9");
    EXPECT_EQ(plat::ansiToUtf8("a\xF9", 1255), "a\xD7\xA9");
}
