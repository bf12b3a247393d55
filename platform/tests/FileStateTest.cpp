#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/TestMachine.h"

namespace fs = std::filesystem;
using plat::TestMachine;

namespace {

// Every call that writes, replaces or deletes a file, aimed at C:\t\x.dll.
struct WriteCall {
    const char* name;
    std::function<bool()> run;
};

std::vector<WriteCall> writeCalls() {
    return {
        {"delete", [] { return plat::deleteFile("C:\\t\\x.dll"); }},
        {"open for writing",
         [] {
             std::FILE* f = plat::openFile("C:\\t\\X.DLL", "ab");
             if (f) std::fclose(f);
             return f != nullptr;
         }},
        {"atomic write", [] { return plat::writeFileAtomic("C:\\t\\x.dll", "new"); }},
        {"copy onto", [] { return plat::copyFile("C:\\t\\src.dll", "C:\\t\\x.dll", false); }},
        {"move onto", [] { return plat::moveFile("C:\\t\\src.dll", "C:\\t\\x.dll", true); }},
    };
}

}  // namespace

TEST(FileState, ReadOnlyAndLocksBlockEveryWrite) {
    struct Blocker {
        const char* name;
        std::function<void()> apply;
        std::uint32_t error;
    } blockers[] = {
        {"read-only", [] { plat::setFileAttributes("C:\\t\\x.dll", plat::kAttrReadOnly | plat::kAttrArchive); },
         plat::kErrorAccessDenied},
        {"sharing", [] { plat::setFileLock("C:\\t\\x.dll", 32); }, plat::kErrorSharingViolation},
        {"lock", [] { plat::setFileLock("c:\\T\\X.dll", 33, false); }, plat::kErrorLockViolation},
    };
    for (const auto& blocker : blockers) {
        TestMachine tm("xp");
        for (const auto& call : writeCalls()) {
            tm.writeFile("C:\\t\\x.dll", "old");
            tm.writeFile("C:\\t\\src.dll", "src");
            blocker.apply();
            plat::setLastError(0);
            EXPECT_FALSE(call.run()) << blocker.name << " / " << call.name;
            EXPECT_EQ(plat::lastError(), blocker.error) << blocker.name << " / " << call.name;
            EXPECT_EQ(tm.readFile("C:\\t\\x.dll"), "old") << blocker.name << " / " << call.name;
            std::string bytes;
            EXPECT_TRUE(plat::readFile("C:\\t\\x.dll", bytes)) << "reading is never blocked";
            EXPECT_EQ(plat::setFileWriteTime("C:\\t\\x.dll", 130000000000000000LL), blocker.error == 5u)
                << "a read-only file takes a new time, one in use does not";
        }
    }
}

TEST(FileState, AttributesPersistAndFollowTheFile) {
    TestMachine tm("xp");
    tm.writeFile("C:\\t\\a.txt", "a");
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\a.txt"), plat::kAttrArchive);
    EXPECT_EQ(plat::getFileAttributes("C:\\t"), plat::kAttrDirectory);
    ASSERT_TRUE(plat::setFileAttributes("C:\\T\\A.TXT", plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrDirectory));
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\a.txt"), plat::kAttrReadOnly | plat::kAttrHidden);
    {
        plat::Machine again(tm.root());  // another process sees the same store
        plat::Statement q(again.store(), "SELECT attributes FROM file_meta WHERE path = 'C:\\t\\a.txt'");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.getInt(0), plat::kAttrReadOnly | plat::kAttrHidden);
    }
    // A rename is allowed on a read-only file; the attributes go with it, and so does a copy's.
    ASSERT_TRUE(plat::moveFile("C:\\t\\a.txt", "C:\\t\\b.txt", false));
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\b.txt"), plat::kAttrReadOnly | plat::kAttrHidden);
    ASSERT_TRUE(plat::copyFile("C:\\t\\b.txt", "C:\\t\\c.txt", true));
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\c.txt"), plat::kAttrReadOnly | plat::kAttrHidden);
    // A folder rename carries the entries below it.
    ASSERT_TRUE(plat::moveFile("C:\\t", "C:\\u", false));
    EXPECT_EQ(plat::getFileAttributes("C:\\u\\b.txt"), plat::kAttrReadOnly | plat::kAttrHidden);

    ASSERT_TRUE(plat::setFileAttributes("C:\\u\\b.txt", plat::kAttrNormal));
    EXPECT_EQ(plat::getFileAttributes("C:\\u\\b.txt"), plat::kAttrNormal);
    ASSERT_TRUE(plat::deleteFile("C:\\u\\b.txt"));
    tm.writeFile("C:\\u\\b.txt", "again");
    EXPECT_EQ(plat::getFileAttributes("C:\\u\\b.txt"), plat::kAttrArchive) << "a new file starts afresh";

    ASSERT_TRUE(plat::setFileAttributes("C:\\u", plat::kAttrReadOnly));
    plat::setFileAttributes("C:\\u\\b.txt", 0);
    plat::setFileAttributes("C:\\u\\c.txt", 0);
    ASSERT_TRUE(plat::deleteFile("C:\\u\\b.txt"));
    ASSERT_TRUE(plat::deleteFile("C:\\u\\c.txt"));
    EXPECT_FALSE(plat::removeDirectory("C:\\u"));
    EXPECT_EQ(plat::lastError(), plat::kErrorAccessDenied);
    EXPECT_FALSE(plat::setFileAttributes("C:\\none", 0));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
}

TEST(FileState, RenamableLockGoesWithTheFileAndRestartEndsIt) {
    TestMachine tm("xp");
    tm.writeFile("C:\\t\\x.dll", "old");
    ASSERT_TRUE(plat::setFileLock("C:\\t\\x.dll", 33));
    ASSERT_TRUE(plat::moveFile("C:\\t\\x.dll", "C:\\t\\old.tmp", false));
    EXPECT_EQ(plat::fileLockError("C:\\t\\x.dll"), 0u);
    EXPECT_EQ(plat::fileLockError("C:\\t\\OLD.tmp"), 33u);
    EXPECT_FALSE(plat::deleteFile("C:\\t\\old.tmp"));
    EXPECT_FALSE(plat::moveFile("C:\\t", "C:\\u", false)) << "a folder holding an open file stays";
    EXPECT_EQ(plat::lastError(), plat::kErrorAccessDenied);
    ASSERT_EQ(plat::fileLocks().size(), 1u);
    plat::clearAllFileLocks();
    EXPECT_TRUE(plat::deleteFile("C:\\t\\old.tmp"));
    EXPECT_FALSE(plat::setFileLock("C:\\t\\x.dll", 5));
}

TEST(FileState, CopyKeepsTimeAndVersionAndNeverLosesTheTarget) {
    TestMachine tm("xp");
    tm.writeFile("C:\\t\\src.dll", "new bytes");
    tm.writeFile("C:\\t\\dst.dll", "old bytes");
    const std::int64_t when = 127000000000000000LL;  // 2003
    ASSERT_TRUE(plat::setFileWriteTime("C:\\t\\src.dll", when));
    ASSERT_TRUE(plat::setFileVersionEntry("C:\\t\\src.dll", "5, 1, 2600, 0"));
    ASSERT_TRUE(plat::copyFile("C:\\t\\src.dll", "C:\\t\\dst.dll", false));
    EXPECT_EQ(tm.readFile("C:\\t\\dst.dll"), "new bytes");
    std::int64_t t = 0;
    ASSERT_TRUE(plat::getFileWriteTime("C:\\t\\dst.dll", t));
    EXPECT_EQ(t, when);
    plat::VersionInfo info;
    ASSERT_TRUE(plat::getFileVersionInfo("C:\\t\\dst.dll", info));
    std::string version;
    ASSERT_TRUE(info.queryString("040904B0", "fileversion", version));
    EXPECT_EQ(version, "5, 1, 2600, 0");
    EXPECT_EQ(info.fileVersion[0], 5);
    EXPECT_EQ(info.fileVersion[2], 2600);

    EXPECT_FALSE(plat::copyFile("C:\\t\\src.dll", "C:\\t\\dst.dll", true));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileExists);
    EXPECT_FALSE(plat::copyFile("C:\\t\\none.dll", "C:\\t\\dst.dll", false));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
    EXPECT_EQ(tm.readFile("C:\\t\\dst.dll"), "new bytes");

    // New bytes: the entry no longer describes the file.
    ASSERT_TRUE(plat::writeFileAtomic("C:\\t\\dst.dll", "rewritten"));
    EXPECT_FALSE(plat::getFileVersionInfo("C:\\t\\dst.dll", info));
    EXPECT_EQ(plat::lastError(), 1813u);
    EXPECT_FALSE(plat::getFileWriteTime("C:\\t\\none.dll", t));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
}

namespace {

void put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(b, static_cast<std::uint16_t>(v >> 16));
}
void pad4(std::string& b) {
    while (b.size() % 4) b.push_back('\0');
}
std::string wide(const std::string& s) {
    std::string out;
    for (char c : s) put16(out, static_cast<unsigned char>(c));
    put16(out, 0);
    return out;
}

// One node of a version resource, laid out as the resource compiler does.
std::string node(const std::string& key, const std::string& value, std::uint16_t valueLength, std::uint16_t type,
                 const std::vector<std::string>& children) {
    std::string b(6, '\0');
    b += wide(key);
    pad4(b);
    b += value;
    for (const auto& c : children) {
        pad4(b);
        b += c;
    }
    std::string head;
    put16(head, static_cast<std::uint16_t>(b.size()));
    put16(head, valueLength);
    put16(head, type);
    return head + b.substr(6);
}

std::string versionResource() {
    std::string fixed;
    put32(fixed, 0xFEEF04BD);
    put32(fixed, 0x00010000);
    put32(fixed, (6u << 16) | 0);     // file version 6.0
    put32(fixed, (6000u << 16) | 16386);  // .6000.16386
    put32(fixed, (6u << 16) | 0);
    put32(fixed, (6000u << 16) | 16386);
    for (int i = 0; i < 7; ++i) put32(fixed, 0);
    const std::string text = "6.0.6000.16386 (vista_rtm)";
    std::string str = node("FileVersion", wide(text), static_cast<std::uint16_t>(text.size() + 1), 1, {});
    std::string table = node("040704b0", "", 0, 1, {str});
    std::string sfi = node("StringFileInfo", "", 0, 1, {table});
    std::string translation;
    put16(translation, 0x0407);
    put16(translation, 0x04B0);
    std::string var = node("Translation", translation, 4, 0, {});
    std::string vfi = node("VarFileInfo", "", 0, 1, {var});
    return node("VS_VERSION_INFO", fixed, 52, 0, {sfi, vfi});
}

// A minimal PE32 image whose only section holds a version resource.
std::string peImage() {
    std::string b(0x40, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    b[0x3C] = 0x40;
    b += std::string("PE\0\0", 4);
    put16(b, 0x14C);
    put16(b, 1);  // one section
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put16(b, 0xE0);
    put16(b, 0x2102);
    std::string opt(0xE0, '\0');
    opt[0] = 0x0B;
    opt[1] = 0x01;
    opt[92] = 16;  // data directories
    const std::string res = versionResource();
    std::string rsrc;
    // type 16 -> name 1 -> language 0x409 -> data entry
    auto dir = [&](std::uint32_t id, std::uint32_t offset) {
        put32(rsrc, 0);
        put32(rsrc, 0);
        put32(rsrc, 0);
        put16(rsrc, 0);
        put16(rsrc, 1);
        put32(rsrc, id);
        put32(rsrc, offset);
    };
    dir(16, 0x80000018);
    dir(1, 0x80000030);
    dir(0x409, 0x48);
    put32(rsrc, 0x1000 + 0x58);
    put32(rsrc, static_cast<std::uint32_t>(res.size()));
    put32(rsrc, 0);
    put32(rsrc, 0);
    rsrc += res;
    const auto size = static_cast<std::uint32_t>(rsrc.size());
    opt[96 + 16] = 0x00;
    opt[96 + 17] = 0x10;  // resource directory RVA 0x1000
    opt[96 + 20] = static_cast<char>(size & 0xFF);
    opt[96 + 21] = static_cast<char>(size >> 8);
    b += opt;
    std::string section(".rsrc\0\0\0", 8);
    put32(section, size);
    put32(section, 0x1000);
    put32(section, size);
    put32(section, 0x200);
    section += std::string(16, '\0');
    b += section;
    b.resize(0x200, '\0');
    return b + rsrc;
}

}  // namespace

TEST(FileState, ReadsThePeVersionResource) {
    TestMachine tm("xp");
    tm.writeFile("C:\\t\\img.dll", peImage());
    plat::VersionInfo info;
    ASSERT_TRUE(plat::getFileVersionInfo("C:\\t\\img.dll", info));
    ASSERT_TRUE(info.hasFixed);
    EXPECT_EQ(info.fileVersion[0], 6);
    EXPECT_EQ(info.fileVersion[1], 0);
    EXPECT_EQ(info.fileVersion[2], 6000);
    EXPECT_EQ(info.fileVersion[3], 16386);
    ASSERT_EQ(info.translations.size(), 1u);
    EXPECT_EQ(info.translations[0].first, 0x0407);
    EXPECT_EQ(info.translations[0].second, 0x04B0);
    std::string text;
    ASSERT_TRUE(info.queryString("040704b0", "FileVersion", text));
    EXPECT_EQ(text, "6.0.6000.16386 (vista_rtm)");

    // Cut short anywhere, the image is refused, never read past its end.
    const std::string image = peImage();
    for (std::size_t n = 0; n < image.size(); n += 7) {
        plat::VersionInfo partial;
        plat::parsePeVersionInfo(image.substr(0, n), partial);
    }
    tm.writeFile("C:\\t\\plain.txt", "MZ but nothing else");
    EXPECT_FALSE(plat::getFileVersionInfo("C:\\t\\plain.txt", info));
    EXPECT_EQ(plat::lastError(), 1813u);
}

TEST(FileState, TempNamesShortNamesAndDelayedMoves) {
    TestMachine tm("xp");
    tm.writeFile("C:\\t\\keep.txt", "");
    std::string a, b;
    ASSERT_TRUE(plat::getTempFileName("C:\\t", "tmpfile", 0, a));
    ASSERT_TRUE(plat::getTempFileName("C:\\t\\", "tmp", 0, b));
    EXPECT_EQ(a, "C:\\t\\tmp1.tmp");
    EXPECT_EQ(b, "C:\\t\\tmp2.tmp");
    EXPECT_NE(plat::getFileAttributes(b), plat::kInvalidAttributes) << "the empty file is created";
    ASSERT_TRUE(plat::getTempFileName("C:\\t", "abc", 0x1F, a));
    EXPECT_EQ(a, "C:\\t\\abc1F.tmp");
    EXPECT_FALSE(plat::getTempFileName("C:\\none", "tmp", 0, a));
    EXPECT_EQ(plat::lastError(), plat::kErrorDirectoryInvalid);

    ASSERT_TRUE(plat::getShortPathName("C:\\t\\keep.txt", a));
    EXPECT_EQ(a, "C:\\t\\keep.txt");
    EXPECT_FALSE(plat::getShortPathName("C:\\t\\none.txt", a));

    ASSERT_TRUE(plat::moveFileDelayed("C:\\t\\tmp1.tmp", "c:/t/keep.txt"));
    ASSERT_TRUE(plat::moveFileDelayed("C:\\t\\tmp2.tmp", ""));
    auto moves = plat::pendingMoves();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].source, "C:\\t\\tmp1.tmp");
    EXPECT_EQ(moves[0].target, "C:\\t\\keep.txt");
    EXPECT_EQ(moves[1].target, "");
    tm.machine().setSetting("administrator", "0");
    EXPECT_FALSE(plat::moveFileDelayed("C:\\t\\keep.txt", ""));
    EXPECT_EQ(plat::lastError(), plat::kErrorAccessDenied);
    EXPECT_EQ(plat::takePendingMoves().size(), 2u);
    EXPECT_TRUE(plat::pendingMoves().empty());

    TestMachine old("98");
    EXPECT_FALSE(plat::moveFileDelayed("C:\\x.txt", ""));
    EXPECT_EQ(plat::lastError(), 120u);
}

TEST(FileState, LinksAreRemovedNeverFollowed) {
    TestMachine tm("xp");
    tm.writeFile("C:\\keep\\precious.txt", "p");
    tm.writeFile("C:\\t\\a.txt", "a");
    fs::create_symlink(tm.host("C:\\keep"), tm.host("C:\\t") / "dirlink");
    fs::create_symlink(tm.host("C:\\keep\\precious.txt"), tm.host("C:\\t") / "filelink");
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\dirlink") & (plat::kAttrReparsePoint | plat::kAttrDirectory),
              plat::kAttrReparsePoint);
    auto entries = plat::findFiles("C:\\t\\*link");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].attributes & plat::kAttrReparsePoint);
    EXPECT_FALSE(plat::openFile("C:\\t\\filelink", "wb"));
    EXPECT_FALSE(plat::copyFile("C:\\t\\filelink", "C:\\t\\copy.txt", false));
    ASSERT_TRUE(plat::copyFile("C:\\t\\a.txt", "C:\\t\\filelink", false));
    EXPECT_EQ(tm.readFile("C:\\keep\\precious.txt"), "p");
    ASSERT_TRUE(plat::deleteFile("C:\\t\\dirlink"));
    EXPECT_TRUE(fs::exists(tm.host("C:\\keep\\precious.txt")));
}

TEST(FileStateListing, ListingReadsTheStoredAttributesOfTheWholeFolder) {
    plat::TestMachine tm("xp");
    tm.writeFile("C:\\Dir\\Hidden.txt", "x");
    tm.writeFile("C:\\Dir\\plain.txt", "x");
    tm.writeFile("C:\\Dir\\Sub\\deep.txt", "x");
    tm.writeFile("C:\\Dir2\\other.txt", "x");
    ASSERT_TRUE(plat::setFileAttributes("C:\\dir\\hidden.TXT", plat::kAttrHidden | plat::kAttrReadOnly));
    ASSERT_TRUE(plat::setFileAttributes("C:\\Dir\\Sub\\deep.txt", plat::kAttrSystem));
    ASSERT_TRUE(plat::setFileAttributes("C:\\Dir2\\other.txt", plat::kAttrHidden));
    std::map<std::string, std::uint32_t> seen;
    for (const auto& e : plat::findFiles("C:\\DIR\\*.*")) seen[e.name] = e.attributes;
    EXPECT_EQ(seen["Hidden.txt"], plat::kAttrHidden | plat::kAttrReadOnly);
    EXPECT_EQ(seen["plain.txt"], plat::kAttrArchive);
    EXPECT_EQ(seen["Sub"], plat::kAttrDirectory);
    EXPECT_EQ(seen.size(), 5u);  // ".", "..", two files, one folder
}

// This process keeps what it has read about a folder; a change made by another process of
// the machine, and one it makes itself, are both seen by its next call.
TEST(FileStateShared, ChangesOfAnotherProcessAreSeenAtOnce) {
    plat::TestMachine tm("xp");
    tm.writeFile("C:\\t\\a.dll", "x");
    tm.writeFile("C:\\t\\b.dll", "x");
    auto tool = [&](const std::string& args) {
        const std::string command = std::string("'") + MACHINE_TOOL + "' " + args.substr(0, args.find(' ')) + " '" +
                                    tm.root().string() + "' " + args.substr(args.find(' ') + 1) + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    };
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\a.dll"), plat::kAttrArchive);
    EXPECT_EQ(plat::fileLockError("C:\\t\\a.dll"), 0u);

    tool("attrib 'C:\\t\\a.dll' +R");
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\a.dll"), plat::kAttrArchive | plat::kAttrReadOnly);
    EXPECT_FALSE(plat::deleteFile("C:\\t\\a.dll"));
    EXPECT_EQ(plat::lastError(), plat::kErrorAccessDenied);

    tool("attrib 'C:\\t\\a.dll' -R");
    tool("lock 'C:\\t\\A.DLL' 32");
    EXPECT_FALSE(plat::deleteFile("C:\\t\\a.dll"));
    EXPECT_EQ(plat::lastError(), plat::kErrorSharingViolation);

    // Its own change to one file leaves what it knows of the others right.
    ASSERT_TRUE(plat::setFileAttributes("C:\\t\\b.dll", plat::kAttrHidden));
    EXPECT_EQ(plat::getFileAttributes("C:\\t\\b.dll"), plat::kAttrHidden);
    EXPECT_EQ(plat::fileLockError("C:\\t\\a.dll"), plat::kErrorSharingViolation);

    tool("unlock 'C:\\t\\a.dll'");
    EXPECT_TRUE(plat::deleteFile("C:\\t\\a.dll"));
    EXPECT_TRUE(plat::deleteFile("C:\\t\\b.dll"));
    EXPECT_TRUE(plat::fileLocks().empty());
}
