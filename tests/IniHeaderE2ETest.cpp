// Another product's records behind a header with text after its "]" (a comment, a stray
// letter, a blank of UTF-8 or of a code page), placed right after a section of the suite: the
// real uninstaller's silent run reads the header as Windows does, so the records stay the
// other product's, and the machine ends as it was before the suite.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/DemoMachines.h"

namespace {

using demo::kAnswers;
using demo::kDebugLog;
using demo::kUlf;

class IniHeaderRuns : public demo::DemoMachines {
protected:
    // Moves the other product's files section behind the suite's last section of files, its
    // header followed by `trailing`.
    void moveForeignSection(const std::string& trailing) {
        std::string log = demo::readHostFile(host(kUlf));
        const std::string header = "[Viewer_Files,OTHERAPP]";
        const std::size_t start = log.find(header + "\r\n");
        ASSERT_NE(start, std::string::npos) << log;
        const std::size_t end = log.find("\r\n[", start) + 2;
        std::string block = log.substr(start, end - start);
        log.erase(start, end - start);
        block.insert(header.size(), trailing);
        const std::size_t suite = log.rfind("_Files,DEMOPRINT]\r\n");
        ASSERT_NE(suite, std::string::npos) << log;
        const std::size_t next = log.find("\r\n[", suite);
        log.insert(next == std::string::npos ? log.size() : next + 2, block);
        std::ofstream(host(kUlf), std::ios::binary | std::ios::trunc) << log;
    }
};

}  // namespace

TEST_F(IniHeaderRuns, RecordsBehindAHeaderWithTextAfterItStayTheOtherProducts) {
    const std::string trailings[] = {" ;old", "\xC2\xA0", "\x85"};
    bool first = true;
    for (const std::string& trailing : trailings) {
        SCOPED_TRACE(::testing::PrintToString(trailing));
        if (!first) {
            ASSERT_NO_FATAL_FAILURE(reinstallSuite());
        }
        first = false;
        ASSERT_NO_FATAL_FAILURE(moveForeignSection(trailing));
        EXPECT_EQ(demo::runUninstaller("/S: /O:C:\\e2e.log"), 0u);
        EXPECT_TRUE(exists("C:\\Program Files\\Other Viewer\\viewer.exe"));
        expectAsBefore({kDebugLog, kAnswers, kUlf});
    }
}
