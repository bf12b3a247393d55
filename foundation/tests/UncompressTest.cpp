/*
 * Checks the expansion of compressed setup files, both SZDD files and MSZIP cabinets, on simulated
 * Windows versions. The compressed name and the file's header together give the expanded name; the
 * data is then expanded and put at the target unless the installed file is judged newer.
 * UncompressFile changes the target path it is given and returns the written path separately, so
 * the tests check both along with the file's content. Failures must be logged and leave the
 * installed file alone.
 */
#include <gtest/gtest.h>

#include "foundation/FileOp.h"
#include "foundation/SystemPath.h"
#include "foundation/Uncompress.h"
#include "foundation/tests/FileOpTestSupport.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/TestArchives.h"

using plat::TestMachine;

namespace {

// The text comes to 45690 bytes, more than the 32768 that one MSZIP block can hold, so a cabinet
// made from it needs more than one block.
std::string payload() {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "driver data " + std::to_string(i % 13) + "\r\n";
    return text;
}

// The installed file is later dated halfway between these two, so kOld makes the source older than
// it and kNew makes it newer.
constexpr std::int64_t kOld = 127000000000000000LL, kNew = 128000000000000000LL;

}  // namespace

TEST(Uncompress, NamesTypesAndExpandedNames) {
    // A compressed name ends in an underscore with at least one character before it in the file
    // name, so "_" alone does not count.
    for (const auto& [name, compressed] : std::vector<std::pair<const char*, bool>>{
             {"C:\\x\\_", false}, {"C:\\x\\a_", true}, {"C:\\x\\setup.ex_", true}, {"C:\\x\\setup.exe", false},
             {"C:\\x\\", false}})
        EXPECT_EQ(Uncompress::IsCompressedName(PathObject(name)), compressed) << name;

    TestMachine tm("xp");
    MachineLog log(tm);
    std::string other = plat::makeMszipCabinet("a.txt", "abc");
    // A cabinet's header takes 36 bytes, and the compression method is stored 6 bytes into the
    // folder record that follows it.
    other[36 + 6] = 3;  // another method in the folder
    tm.writeFile("C:\\src\\setup.ex_", plat::makeSzdd("x", 'e'));
    // The name in the cabinet extends the base name "drv", so it is accepted and lower-cased to
    // drvmain.dll. In the next file "other.dll" does not begin with "odd", so no expanded name can
    // be given.
    tm.writeFile("C:\\src\\drv.dl_", plat::makeMszipCabinet("DRVmain.DLL", "x"));
    tm.writeFile("C:\\src\\odd.dl_", plat::makeMszipCabinet("other.dll", "x"));
    tm.writeFile("C:\\src\\other.ca_", other);
    tm.writeFile("C:\\src\\plain.txt", "x");
    // Type 0 is an uncompressed file, 1 SZDD, 2 an MSZIP cabinet, 3 a cabinet with another method
    // and -1 a file whose type cannot be found. GetExpandedName reports 1 on success, also for an
    // uncompressed file, whose name is returned unchanged.
    const struct {
        const char* path;
        int type;
        int nameResult;
        const char* expanded;
    } cases[] = {
        {"C:\\src\\setup.ex_", 1, 1, "C:\\src\\setup.exe"},
        {"C:\\src\\drv.dl_", 2, 1, "C:\\src\\drvmain.dll"},
        {"C:\\src\\odd.dl_", 2, -7, ""},  // its base name is not in the header
        {"C:\\src\\other.ca_", 3, -7, ""},
        {"C:\\src\\plain.txt", 0, 1, "C:\\src\\plain.txt"},
        {"C:\\src\\missing.ex_", -1, -7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Uncompress::GetCompressionType(c.path), c.type);
        CStdString out;
        EXPECT_EQ(Uncompress::GetExpandedName(c.path, out), c.nameResult);
        if (c.nameResult == 1) {
            EXPECT_EQ(out, c.expanded);
        }
    }
    EXPECT_TRUE(log.has("Uncompress::LoadSetupApi: Loaded SetupAPI Library.") ||
                Uncompress::LoadSetupApi());  // loaded once per process

    // Without the extended call the plain one answers; without either the type is unknown.
    tm.machine().setSetting("missing_exports", "SetupGetFileCompressionInfoExA");
    EXPECT_EQ(Uncompress::GetCompressionType("C:\\src\\drv.dl_"), 2);
    tm.machine().setSetting("missing_exports", "SetupGetFileCompressionInfoExA,SetupGetFileCompressionInfoA");
    EXPECT_EQ(Uncompress::GetCompressionType("C:\\src\\drv.dl_"), -1);
    EXPECT_TRUE(log.has("Uncompress::GetCompressionType: Function in SetupApi.dll GetFileCompressionInfoEx or "
                        "GetFileCompressionInfo failed to load. \r\n"));
}

TEST(Uncompress, UncompressFileNamesChecksVersionsAndLeavesNoWorkFile) {
    const std::string data = payload();
    // With the check on, versions are compared first and times only when the versions are equal.
    // In the second row the source is newer by time, yet version 2 of the installed file holds it
    // back. Cabinets skip this check, so the MSZIP row replaces version 9 with an older source.
    struct Case {
        const char* name;
        const char* os;
        bool cabinet;
        char missing;          // SZDD: the kept last character
        const char* inCab;     // cabinet: its file's name
        const char* existing;  // target already there: its version ("" none, null no file)
        const char* sourceVersion;
        std::int64_t sourceTime;
        bool check;
        const char* written;   // expected target (null: none written)
        bool replaced;
    } cases[] = {
        {"LZ, last letter lower-cased", "xp", false, 'E', nullptr, nullptr, nullptr, kNew, true,
         "C:\\App\\setup.exe", true},
        {"LZ older version held back", "xp", false, 'e', nullptr, "2, 0, 0, 0", nullptr, kNew, true,
         "C:\\App\\setup.exe", false},
        {"LZ older version without check", "xp", false, 'e', nullptr, "2, 0, 0, 0", nullptr, kNew, false,
         "C:\\App\\setup.exe", true},
        {"LZ equal version, older by time", "xp", false, 'e', nullptr, "", nullptr, kOld, true,
         "C:\\App\\setup.exe", false},
        {"LZ equal version, newer by time", "xp", false, 'e', nullptr, "", nullptr, kNew, true,
         "C:\\App\\setup.exe", true},
        {"MSZIP is never held back", "xp", true, 0, "setupmain.exe", "9, 0, 0, 0", nullptr, kOld, true,
         "C:\\App\\setupmain.exe", true},
        {"MSZIP on 9x keeps the short base name", "98", true, 0, "setupmain.exe", nullptr, nullptr, kNew, true,
         "C:\\App\\setup.exe", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestMachine tm(c.os);
        MachineLog log(tm);
        tm.writeFile("C:\\src\\setup.ex_", c.cabinet ? plat::makeMszipCabinet(c.inCab, data) : plat::makeSzdd(data, c.missing));
        // The time is set after the file is written, because writing would set it anew.
        plat::setFileWriteTime("C:\\src\\setup.ex_", c.sourceTime);
        plat::createDirectory("C:\\App");
        if (c.existing) {
            tm.writeFile(c.written, "installed");
            plat::setFileWriteTime(c.written, (kOld + kNew) / 2);
            if (*c.existing) plat::setFileVersionEntry(c.written, c.existing);
        }
        // The target still carries the compressed name. UncompressFile replaces it with the real
        // one, which the caller cannot know beforehand for a cabinet.
        PathObject target("C:\\App\\setup.ex_");
        CStdString out;
        ASSERT_TRUE(Uncompress::UncompressFile(PathObject("C:\\src\\setup.ex_"), target, out, c.check)) << log.text();
        EXPECT_EQ(target.getFullPath(), c.written);
        EXPECT_EQ(tm.readFile(c.written), c.replaced ? data : "installed");
        // Holding a file back still counts as success. Only the empty output path tells the caller
        // that nothing was written.
        EXPECT_EQ(out, c.replaced ? c.written : "");
        // Expansion goes through a work file in the temp folder, which must be gone whether or not
        // the target was replaced.
        for (const auto& entry : plat::findFiles(SystemPath(SystemPath::kTemp).getFullPath() + "\\*"))
            EXPECT_TRUE(entry.name == "." || entry.name == "..") << entry.name;
    }
}

TEST(Uncompress, FailuresAreLoggedAndLeaveTheTarget) {
    TestMachine tm("xp");
    MachineLog log(tm);
    PathObject target("C:\\App\\x.dl_");
    CStdString out;
    EXPECT_FALSE(Uncompress::UncompressFile(PathObject("C:\\src\\none.dl_"), target, out, true));
    EXPECT_TRUE(log.has("Uncompress::UncompressFile: Could not open file C:\\src\\none.dl_.\r\n"));

    // A damaged cabinet: the installed file stays as it was.
    std::string cab = plat::makeMszipCabinet("x.dll", payload());
    // The cut falls at the end, where a cabinet keeps its compressed data, so the name is still
    // readable and the damage shows only during expansion. The target must not be touched before
    // that has succeeded.
    cab.resize(cab.size() - 100);
    tm.writeFile("C:\\src\\x.dl_", cab);
    tm.writeFile("C:\\App\\x.dll", "installed");
    EXPECT_FALSE(Uncompress::UncompressFile(PathObject("C:\\src\\x.dl_"), target, out, true));
    EXPECT_TRUE(log.has("Uncompress::UncompressFile: could not uncompress file C:\\src\\x.dl_\r\n"));
    EXPECT_EQ(tm.readFile("C:\\App\\x.dll"), "installed");

    // This path has 139 characters and would need a short name. The ten-character one below is
    // accepted as it is, so it succeeds even where no short names exist.
    PathObject longPath(std::string("C:\\") + std::string(130, 'd') + "\\f.txt");
    EXPECT_FALSE(shortenLongPath(longPath));  // the drives keep no short names
    PathObject shortPath("C:\\d\\f.txt");
    EXPECT_TRUE(shortenLongPath(shortPath));
}
