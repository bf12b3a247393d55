// The uninstaller's writes in the machine's temporary folder (its debug log, the answers file,
// the restart batch) when that folder is swapped for a link to a folder outside the machine at
// the moment of the run's first write there: nothing outside the machine is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/TestHold.h"
#include "tests/DemoMachines.h"

namespace {

namespace fs = std::filesystem;

using demo::kGivenAnswers;
using demo::runUninstaller;
using DemoMachines = demo::DemoMachines;

// Every entry of a host folder with its bytes.
std::map<std::string, std::string> entriesOf(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string& bytes = entries[fs::relative(entry.path(), folder).string()];
        std::ifstream in(entry.path(), std::ios::binary);
        if (entry.is_regular_file()) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return entries;
}

}  // namespace

TEST_F(DemoMachines, NoWriteOfARunGoesThroughATemporaryFolderSwappedForALink) {
    struct Case {
        const char* what;
        const char* arguments;
    };
    const Case cases[] = {{"a silent run", "/S:"}, {"a run with an answers file", "/I:C:\\answers.isf"}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) reinstallSuite();
        first = false;
        std::ofstream(host(kGivenAnswers), std::ios::binary) << demo::demoAnswers() << "[Version]\r\nScriptVersion=10.5.0\r\n";
        // The outside folder holds what the run writes in the temporary folder, under the same names.
        const fs::path outside = folder_ / "outside";
        fs::remove_all(outside);
        fs::create_directories(outside);
        for (const char* name : {"demoprint.log", "uninstall.isf", "unsttmp0.bat"})
            std::ofstream(outside / name, std::ios::binary) << "outside\r\n";
        const auto outsideBefore = entriesOf(outside);
        const fs::path temp = host("C:\\WINDOWS\\Temp");

        // The run is held at every write it makes; at the first, the folder is renamed away and
        // the link put in its place.
        const bool swapped = plat::runHeldAt(
            "file-write", folder_ / "held",
            [&] {
                fs::rename(temp, temp.string() + ".moved");
                fs::create_directory_symlink(outside, temp);
            },
            [&] { EXPECT_EQ(runUninstaller(c.arguments), 0u); });
        EXPECT_TRUE(swapped);
        EXPECT_EQ(entriesOf(outside), outsideBefore);
    }
}
