/*
 * Checks how PathObject splits text into a folder and a file name, joins them again and compares
 * the results, then how FileFinder and FileOp use such paths on a simulated disk. A trailing
 * separator matters throughout: "C:\Data" is the name "Data" in folder "C:", while "C:\Data\" is a
 * folder with no name. Tests that touch files or the code page create a TestMachine first, and the
 * others are pure string work.
 */
#include <gtest/gtest.h>

#include "foundation/FileFinder.h"
#include "foundation/FileOp.h"
#include "foundation/PathObject.h"
#include "platform/TestMachine.h"

namespace {

// The input text, followed by the three results expected from it. The full path is joined again
// from folder and name, so it can differ from the input.
struct SplitCase {
    const char* text;
    const char* folder;
    const char* name;
    const char* full;
};

}  // namespace

TEST(PathObject, SetFullPathSplitsAtTheLastSeparator) {
    // Outer blanks are trimmed, "/" becomes "\", and a separator at the end is dropped, so even
    // "C:\" comes back as "C:". A drive colon also ends the folder: "C:file.txt" is joined as
    // "C:\file.txt". With no folder the joining separator remains, giving "\setup.exe".
    const SplitCase cases[] = {
        {"  C:/Temp/Sub/file.txt\t", "C:\\Temp\\Sub", "file.txt", "C:\\Temp\\Sub\\file.txt"},
        {"C:\\Temp\\", "C:\\Temp", "", "C:\\Temp"},
        {"C:\\Temp\\x", "C:\\Temp", "x", "C:\\Temp\\x"},
        {"C:\\", "C:", "", "C:"},
        {"C:", "C:", "", "C:"},
        {"C:file.txt", "C:", "file.txt", "C:\\file.txt"},
        {"setup.exe", "", "setup.exe", "\\setup.exe"},
        {"\\\\srv\\share\\dir\\a.b.c", "\\\\srv\\share\\dir", "a.b.c", "\\\\srv\\share\\dir\\a.b.c"},
        {"C:\\dir.d\\noext", "C:\\dir.d", "noext", "C:\\dir.d\\noext"},
    };
    for (const auto& c : cases) {
        PathObject p(c.text);
        EXPECT_EQ(p.getFolder(), c.folder) << c.text;
        EXPECT_EQ(p.getFileName(), c.name) << c.text;
        EXPECT_EQ(p.getFullPath(), c.full) << c.text;
    }
    PathObject keep("C:\\a\\b.txt");
    // Blank text is refused, and the path held before stays as it was.
    EXPECT_FALSE(keep.setFullPath(" \t "));
    EXPECT_EQ(keep.getFullPath(), "C:\\a\\b.txt");
    EXPECT_FALSE(PathObject("").hasFolder());
}

TEST(PathObject, LongPartsAreCutTo255Characters) {
    // The name goes in with 601 characters and comes back with 510, because it is cut as two parts
    // of 255 each and not as a whole.
    PathObject p("C:\\dir\\" + std::string(300, 'n') + "." + std::string(300, 'e'));
    EXPECT_EQ(p.getFileName().size(), 255u + 255u);
}

TEST(PathObject, DoubleByteTrailBytesAreNotSeparators) {
    plat::TestMachine tm("xp");
    // The code page has to be set before the path is parsed, since it decides which bytes form one
    // character.
    ASSERT_TRUE(tm.machine().setSetting("ansi_codepage", "932"));
    // 0x95 0x5C is one Shift-JIS character whose second byte is "\".
    PathObject p("C:\\\x95\x5C\\file.txt");
    // The folder itself ends in byte 0x5C. Dropping a trailing separator byte by byte would cut
    // this character in half.
    EXPECT_EQ(p.getFolder(), "C:\\\x95\x5C");
    EXPECT_EQ(p.getFileName(), "file.txt");
}

TEST(PathObject, SettersAndAppendFolder) {
    PathObject p;
    p.setFolder("C:/Temp\\\\");
    EXPECT_EQ(p.getFolder(), "C:\\Temp\\");  // only one separator is removed
    // One separator on either side of the appended part is absorbed, so all three spellings give
    // the same folder.
    const char* subs[] = {"sub\\", "\\sub", "sub/"};
    for (const char* sub : subs) {
        PathObject a;
        a.setFolder("C:\\a");
        a.appendFolder(sub);
        EXPECT_EQ(a.getFolder(), "C:\\a\\sub") << sub;
    }
    PathObject a;
    a.setFolder("C:\\a");
    // Appending nothing must not leave a separator at the end.
    a.appendFolder("");
    EXPECT_EQ(a.getFolder(), "C:\\a");
    // Unlike setFullPath, setFileName keeps the spaces.
    a.setFileName(" x ");
    EXPECT_EQ(a.getFullPath(), "C:\\a\\ x ");
    PathObject copy = a;
    // Assigning an object to itself must not lose its text.
    copy = copy;
    EXPECT_EQ(copy.getFullPath(), "C:\\a\\ x ");
}

TEST(PathObject, ParentAndRoot) {
    struct {
        const char* folder;
        // A drive is its own parent, so a loop that climbs with getParent has to stop once the
        // folder no longer changes, not only when it is empty.
        const char* parent;
    } parents[] = {{"C:\\a\\b", "C:\\a"}, {"C:\\a", "C:"}, {"C:", "C:"}, {"\\\\srv\\share", "\\\\srv"}, {"a", ""}};
    for (const auto& c : parents) {
        PathObject p;
        p.setFolder(c.folder);
        p.setFileName("f.txt");
        PathObject parent = p.getParent();
        EXPECT_EQ(parent.getFolder(), c.parent) << c.folder;
        EXPECT_FALSE(parent.hasFileName());
    }
    struct {
        const char* folder;
        const char* root;
        // A network path has a root only if something follows the share; otherwise all of it goes
        // to the rest. In each row root and rest together give the folder back.
        const char* rest;
    } roots[] = {{"\\\\srv\\share\\dir", "\\\\srv\\share", "\\dir"},
                 {"\\\\srv", "", "\\\\srv"},
                 {"\\\\srv\\share", "", "\\\\srv\\share"},
                 {"C:", "C:", ""},
                 {"C:\\Windows", "C:", "\\Windows"},
                 {"\\Windows", "", "\\Windows"}};
    for (const auto& c : roots) {
        PathObject p;
        p.setFolder(c.folder);
        // Both start as "x" to show that splitRoot overwrites them even when the result is empty.
        CStdString root = "x", rest = "x";
        p.splitRoot(root, rest);
        EXPECT_EQ(root, c.root) << c.folder;
        EXPECT_EQ(rest, c.rest) << c.folder;
    }
}

TEST(PathObject, CompareIgnoresCaseFolderFirst) {
    EXPECT_EQ(PathObject("c:\\WINDOWS\\").compare(PathObject("C:\\windows\\")), 0);
    EXPECT_TRUE(PathObject("c:\\WINDOWS\\A.txt") == PathObject("C:\\windows\\a.TXT"));
    EXPECT_EQ(PathObject("C:\\x\\a.txt").compare(PathObject("C:\\x\\b.txt")), -1);
    EXPECT_EQ(PathObject("C:\\x\\b.txt").compare(PathObject("C:\\x\\a.txt")), 1);
    // The folder decides before the file name does.
    EXPECT_TRUE(PathObject("C:\\a\\z.txt") < PathObject("C:\\b\\a.txt"));
    // The same pair the other way round, so an answer of true for both orders would be caught.
    EXPECT_FALSE(PathObject("C:\\b\\a.txt") < PathObject("C:\\a\\z.txt"));
}

TEST(FileFinder, WalksMatchesAndReportsFolders) {
    plat::TestMachine tm("xp");
    tm.writeFile("C:\\Data\\b.txt", "b");
    tm.writeFile("C:\\Data\\A.TXT", "a");
    tm.writeFile("C:\\Data\\Sub\\c.txt", "c");

    FileFinder all(PathObject("C:\\data\\*.*"));
    std::vector<std::string> names;
    std::vector<bool> folders;
    // The constructor already stands on the first match, so hasEntry is tested before next() is
    // called. The continue below still runs next().
    for (; all.hasEntry; all.next()) {
        if (all.isDots()) continue;
        names.push_back(all.getFileName());
        folders.push_back((all.findData.attributes & plat::kAttrDirectory) != 0);
    }
    // The order ignores case: by plain byte values "Sub" would come before "b.txt".
    EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "b.txt", "Sub"}));
    EXPECT_EQ(folders, (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(all.next());

    FileFinder txt(PathObject("C:\\Data\\*.txt"));
    ASSERT_TRUE(txt.hasEntry);
    // The path joins the pattern's folder with the name as stored on disk.
    EXPECT_EQ(txt.getPath().getFullPath(), "C:\\Data\\A.TXT");
    EXPECT_TRUE(txt.next());
    // Only two files match, because the search does not go down into Sub. Calling next() again
    // after the end keeps returning false.
    EXPECT_FALSE(txt.next());
    EXPECT_FALSE(txt.next());

    // A folder that does not exist gives an empty search, and next() can still be called.
    FileFinder missing(PathObject("C:\\Nowhere\\*.*"));
    EXPECT_FALSE(missing.hasEntry);
    EXPECT_FALSE(missing.next());
}

TEST(FileOp, FileExistsNeedsANameAndCountsFolders) {
    plat::TestMachine tm("xp");
    tm.writeFile("C:\\Data\\File.txt", "x");
    EXPECT_TRUE(FileOp::FileExists(PathObject("c:\\data\\file.TXT")));
    EXPECT_TRUE(FileOp::FileExists(PathObject("C:\\Data")));  // a folder given as a name
    EXPECT_FALSE(FileOp::FileExists(PathObject("C:\\Data\\")));  // no file name
    EXPECT_FALSE(FileOp::FileExists(PathObject("C:\\Data\\none.txt")));
    EXPECT_FALSE(FileOp::FileExists(PathObject("Q:\\x.txt")));
}
