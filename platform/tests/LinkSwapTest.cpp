// A product folder, or a folder above it, swapped for a host link to a folder outside the
// machine that holds the same names: no deletion, folder removal, move or write goes through
// the link, whether it was put before the folder was found, between two calls in it or while
// a write runs.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Restart.h"
#include "platform/Shell.h"
#include "platform/Spooler.h"
#include "platform/TestHold.h"
#include "platform/TestMachine.h"

namespace fs = std::filesystem;
using plat::TestMachine;

namespace {

const char* const kBig = "C:\\Program Files\\Suite\\Big";

std::string fileName(int i) { return "file" + std::to_string(i) + ".dat"; }
std::string bigFile(int i) { return std::string(kBig) + "\\" + fileName(i); }

// The product's folder "Big" with `files` files, an empty folder "Empty" and a folder "Tree"
// holding a file, and the same below `mirror` outside the drive.
void makeBig(const fs::path& big, int files) {
    fs::create_directories(big / "Empty");
    fs::create_directories(big / "Tree");
    std::ofstream(big / "Tree" / "inner.dat") << "x";
    std::ofstream(big / "single.dat") << "x";
    for (int i = 0; i < files; ++i) std::ofstream(big / fileName(i)) << "x";
}

std::size_t countBelow(const fs::path& folder) {
    std::size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) ++n;
    return n;
}

struct Swapped {
    TestMachine tm{"xp"};
    fs::path drive = tm.root() / "drive_c";
    fs::path outside = tm.root() / "outside";
    fs::path suite = drive / "Program Files" / "Suite";

    explicit Swapped(int files) {
        makeBig(suite / "Big", files);
        makeBig(outside / "Suite" / "Big", files);
    }
    // The folder renamed away and a link to the outside one with the same names put in its
    // place: "Big" itself, or "Suite" above it.
    void swap(bool above) {
        const fs::path folder = above ? suite : suite / "Big";
        fs::rename(folder, folder.string() + ".moved");
        fs::create_directory_symlink(above ? outside / "Suite" : outside / "Suite" / "Big", folder);
    }
    fs::path moved(bool above) const {
        return above ? fs::path(suite.string() + ".moved") / "Big" : fs::path((suite / "Big").string() + ".moved");
    }
};

}  // namespace

// Each way a file or folder goes, after the swap: it fails as a path through a link does, and
// nothing outside changes. The folder is found first by two deletions (the second deletes in
// the folder the first found), or by one (the next deletion takes the folder it opened), or
// the link is there before anything asks.
TEST(LinkSwap, NothingGoesThroughAFolderSwappedForALink) {
    constexpr int kFiles = 40;
    struct Case {
        const char* what;
        bool above;         // "Suite" swapped, not "Big"
        int deletedBefore;  // files deleted before the swap
    };
    const Case cases[] = {
        {"the folder swapped between two deletions", false, 2},
        {"the folder above swapped between two deletions", true, 2},
        {"the folder swapped after the first deletion", false, 1},
        {"the folder above swapped after the first deletion", true, 1},
        {"the folder swapped before the run", false, 0},
        {"the folder above swapped before the run", true, 0},
    };
    struct Way {
        const char* what;
        std::function<bool()> act;
    };
    const std::string big = kBig;
    const Way ways[] = {
        {"the rest of the run of deletions",
         [] {
             bool any = false;
             for (int i = 2; i < kFiles; ++i) any = plat::deleteFile(bigFile(i)) || any;
             return any;
         }},
        {"a file looked up, then deleted",
         [&] { return plat::getFileAttributes(big + "\\single.dat") != plat::kInvalidAttributes && plat::deleteFile(big + "\\single.dat"); }},
        {"an empty folder removed", [&] { return plat::removeDirectory(big + "\\Empty"); }},
        {"a folder removed with what it holds", [&] { return plat::shellDelete(big + "\\Tree") == plat::kErrorSuccess; }},
        {"a file moved away", [&] { return plat::moveFile(big + "\\single.dat", "C:\\taken.dat", true); }},
        {"a file moved in over another", [&] { return plat::moveFile("C:\\new.dat", big + "\\single.dat", true); }},
        {"a file copied in over another", [&] { return plat::copyFile("C:\\new.dat", big + "\\single.dat", false); }},
        {"a deletion and a move at restart",
         [] {
             plat::restartMachine();
             return plat::getFileAttributes("C:\\later.dat") != plat::kInvalidAttributes;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Swapped s(kFiles);
        std::ofstream(s.drive / "new.dat") << "new";
        ASSERT_TRUE(plat::moveFileDelayed(big + "\\" + fileName(kFiles - 1), ""));
        ASSERT_TRUE(plat::moveFileDelayed(big + "\\single.dat", "C:\\later.dat"));
        for (int i = 0; i < c.deletedBefore; ++i) ASSERT_TRUE(plat::deleteFile(bigFile(i)));
        if (c.deletedBefore > 0) {
            // The folder is found, and known: every way below asks the same path again.
            ASSERT_NE(plat::getFileAttributes(big + "\\Tree\\inner.dat"), plat::kInvalidAttributes);
        }
        const std::size_t outsideBefore = countBelow(s.outside);
        s.swap(c.above);
        for (const auto& way : ways) {
            SCOPED_TRACE(way.what);
            EXPECT_FALSE(way.act());
        }
        EXPECT_EQ(countBelow(s.outside), outsideBefore);
        EXPECT_TRUE(fs::exists(s.outside / "Suite" / "Big" / "single.dat"));
        EXPECT_EQ(std::ifstream(s.outside / "Suite" / "Big" / "single.dat").get(), 'x');
        // What the run had not reached stays in the folder it moved with, inside the machine.
        EXPECT_TRUE(fs::exists(s.moved(c.above) / fileName(2)));
        EXPECT_TRUE(fs::exists(s.moved(c.above) / "Tree" / "inner.dat"));
        EXPECT_TRUE(fs::exists(s.drive / "new.dat"));
    }
}

// Another program waits for the first deletion of a large folder, renames the folder away and
// puts the link in its place while the run goes on. However far the run
// got, nothing outside is deleted, and every file is deleted or still in the moved folder.
TEST(LinkSwap, ALinkSwappedInWhileARunDeletesLeavesTheOutsideWhole) {
    constexpr int kFiles = 3000;
    Swapped s(kFiles);
    const fs::path big = s.suite / "Big";
    const std::size_t outsideBefore = countBelow(s.outside);
    // Watched before the run starts: the thread acts on the first deletion's event.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, big.c_str(), IN_DELETE), 0);
    std::thread swapper([&] {
        alignas(inotify_event) char event[sizeof(inotify_event) + 256];
        if (::read(watch, event, sizeof event) > 0) s.swap(false);
    });
    int deleted = 0;
    for (int i = 0; i < kFiles; ++i) {
        if (plat::deleteFile(bigFile(i))) {
            ++deleted;
        } else {
            EXPECT_EQ(plat::lastError(), plat::kErrorPathNotFound) << fileName(i);
        }
    }
    swapper.join();
    ::close(watch);
    EXPECT_EQ(countBelow(s.outside), outsideBefore);
    ASSERT_TRUE(fs::is_symlink(big));
    int left = 0;
    for (int i = 0; i < kFiles; ++i) left += fs::exists(s.moved(false) / fileName(i)) ? 1 : 0;
    EXPECT_EQ(deleted + left, kFiles);
    EXPECT_GE(deleted, 1);
}

namespace {

// A folder of the machine and the same names in a folder outside it, for writes against a
// swap: `folder` ("C:\\a\\b\\name") and `outside`/b/name, each with single.dat, swapped by
// renaming the folder, or the one above it, away and putting a link to the outside one in its
// place.
struct WriteSwap {
    TestMachine tm{"xp"};
    fs::path drive = tm.root() / "drive_c";
    fs::path outside = tm.root() / "outside";
    fs::path inside, mirror;

    explicit WriteSwap(const std::string& folder) : inside(tm.host(folder)) {
        mirror = outside / inside.parent_path().filename() / inside.filename();
        for (const fs::path& at : {inside, mirror}) {
            fs::create_directories(at);
            std::ofstream(at / "single.dat") << "x";
        }
        // A name only the outside folder has: a write that cleans up after itself must not
        // take it.
        std::ofstream(mirror / "only-outside.dat") << "x";
        std::ofstream(drive / "new.dat") << "new";
    }
    fs::path swapped(bool above) const { return above ? inside.parent_path() : inside; }
    void swap(bool above) {
        const fs::path folder = swapped(above);
        fs::rename(folder, folder.string() + ".moved");
        fs::create_directory_symlink(above ? mirror.parent_path() : mirror, folder);
    }
    // What lies outside: every entry with its bytes and its last-write time.
    std::map<std::string, std::string> outsideNow() const {
        std::map<std::string, std::string> now;
        for (const auto& entry : fs::recursive_directory_iterator(outside)) {
            std::string& seen = now[fs::relative(entry.path(), outside).string()];
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            seen.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            seen += "@" + std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count());
        }
        return now;
    }
};

}  // namespace

// Every write in a folder swapped for a link to a folder outside the machine, at each moment
// of the write: before it (the folder found by an earlier write), as it starts (its path found,
// nothing done yet), once its folder is open (nothing written yet), and once it has made its
// file (a new file, or the temporary one a rewrite or a copy renames over the target). Nothing
// outside is created, replaced, truncated or removed: a write refused before it starts, or one
// that goes on in the folder it opened, which moved away inside the machine.
TEST(LinkSwap, NoWriteGoesThroughAFolderSwappedForALink) {
    const std::string big = kBig;
    const std::string drivers = "C:\\WINDOWS\\system32\\spool\\drivers";
    struct Write {
        const char* what;
        std::string folder;  // the folder swapped, or the one above it
        bool makesAFile;     // meets "file-write-made"
        std::function<bool()> act;
        bool sourceGoneAtTheMoment = false;  // the copy's source goes as the folder is swapped
    };
    auto openAndWrite = [](const std::string& path, const char* mode) {
        std::FILE* f = plat::openFile(path, mode);
        if (!f) return false;
        std::fputs("new", f);
        return std::fclose(f) == 0;
    };
    const Write writes[] = {
        {"a file opened to write, truncated", big, false, [&] { return openAndWrite(big + "\\single.dat", "wb"); }},
        {"a file opened to append", big, false, [&] { return openAndWrite(big + "\\single.dat", "ab"); }},
        {"a new file opened to write", big, false, [&] { return openAndWrite(big + "\\fresh.dat", "wb"); }},
        {"a file rewritten whole", big, true, [&] { return plat::writeFileAtomic(big + "\\single.dat", "new"); }},
        {"a new file written whole", big, true, [&] { return plat::writeFileAtomic(big + "\\fresh.dat", "new"); }},
        {"a copy replacing a file", big, true, [&] { return plat::copyFile("C:\\new.dat", big + "\\single.dat", false); }},
        {"a copy making a file", big, true, [&] { return plat::copyFile("C:\\new.dat", big + "\\fresh.dat", true); }},
        {"a failed copy cleaned up", big, true,
         [&] { return plat::copyFile("C:\\new.dat", big + "\\only-outside.dat", true); }, true},
        {"a folder made", big, false, [&] { return plat::createDirectory(big + "\\Made"); }},
        {"a file moved in over another", big, false, [&] { return plat::moveFile("C:\\new.dat", big + "\\single.dat", true); }},
        {"a temporary file made",  big, false,
         [&] {
             std::string made;
             return plat::getTempFileName(big, "tmp", 0, made);
         }},
        {"a file's time set", big, false, [&] { return plat::setFileWriteTime(big + "\\single.dat", 125000000000000000LL); }},
        {"a printer driver's folders made and its file copied in", drivers, true,
         [] {
             plat::DriverInfo driver;
             driver.name = "Swap Driver";
             driver.environment = "Windows NT x86";
             driver.driverPath = "C:\\new.dat";
             return plat::addPrinterDriver(driver);
         }},
    };
    enum class Moment { Before, Starting, FolderOpen, Made };
    const std::pair<Moment, const char*> moments[] = {{Moment::Before, "before the write"},
                                                      {Moment::Starting, "as the write starts"},
                                                      {Moment::FolderOpen, "once its folder is open"},
                                                      {Moment::Made, "once its file is made"}};
    for (const auto& write : writes) {
        for (const auto& [moment, when] : moments) {
            if (moment == Moment::Made && !write.makesAFile) continue;
            for (const bool above : {false, true}) {
                SCOPED_TRACE(std::string(write.what) + ", " + when + (above ? ", the folder above swapped" : ""));
                WriteSwap s(write.folder);
                const auto outsideBefore = s.outsideNow();
                auto atTheMoment = [&] {
                    s.swap(above);
                    if (write.sourceGoneAtTheMoment) fs::remove(s.drive / "new.dat");
                };
                bool written = false;
                if (moment == Moment::Before) {
                    ASSERT_TRUE(plat::writeFileAtomic(write.folder + "\\found.dat", "found"));
                    atTheMoment();
                    written = write.act();
                } else {
                    const char* point = moment == Moment::Starting     ? "file-write"
                                        : moment == Moment::FolderOpen ? "entry-folder-open"
                                                                       : "file-write-made";
                    ASSERT_TRUE(plat::runHeldAt(point, s.tm.root() / "held", atTheMoment, [&] { written = write.act(); }));
                }
                if (moment == Moment::Before || moment == Moment::Starting) {
                    EXPECT_FALSE(written);
                }
                EXPECT_EQ(s.outsideNow(), outsideBefore);
            }
        }
    }
}
