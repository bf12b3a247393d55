// A product folder, or a folder above it, swapped for a host link to a folder outside the
// machine that holds the same names: no deletion, folder removal or move goes through the
// link, whether it was put before the folder was found or between two deletions in it.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/Restart.h"
#include "platform/Shell.h"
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
// the folder the first found), or the link is there before anything asks.
TEST(LinkSwap, NothingGoesThroughAFolderSwappedForALink) {
    constexpr int kFiles = 40;
    struct Case {
        const char* what;
        bool above;        // "Suite" swapped, not "Big"
        bool foundBefore;  // two files deleted before the swap
    };
    const Case cases[] = {
        {"the folder swapped between two deletions", false, true},
        {"the folder above swapped between two deletions", true, true},
        {"the folder swapped before the run", false, false},
        {"the folder above swapped before the run", true, false},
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
        if (c.foundBefore) {
            // The folder is found, and known: every way below asks the same path again.
            ASSERT_TRUE(plat::deleteFile(bigFile(0)));
            ASSERT_TRUE(plat::deleteFile(bigFile(1)));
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
