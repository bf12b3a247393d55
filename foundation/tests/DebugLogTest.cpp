/*
 * Drives the shared debug log on a simulated machine and compares the exact bytes that reach its
 * file. The fixture tests name the log file, write through the stream, then read the host file
 * back while the log still has that name. The log object outlives a test, so the fixture takes its
 * name and time source away afterwards. A separate table checks the texts returned for system
 * error codes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/DebugLog.h"
#include "platform/TestMachine.h"

namespace {

// Months count from 0 and the weekday is given, not computed; the banner prints these fields as
// "Monday, December 14, 2026 09:05:07".
std::tm fixedTime() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 14;
    t.tm_wday = 1;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

std::string readAll(const std::filesystem::path& p) {
    // Binary mode keeps CR LF as written. A file that cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine_ = std::make_unique<plat::TestMachine>("xp");
        file_ = machine_->host(kLogName);
        setLocalTimeSource(&fixedTime);
    }
    void TearDown() override {
        // The name goes before the machine does, so the log no longer points at a file of a
        // machine that is being destroyed.
        getDebugLog().setFileName("");
        setLocalTimeSource(nullptr);
        machine_.reset();
    }
    static constexpr const char* kLogName = "C:\\WINDOWS\\Temp\\debug.log";
    std::unique_ptr<plat::TestMachine> machine_;
    std::filesystem::path file_;
};

}  // namespace

TEST_F(DebugLogTest, LinesBeforeANameAreDiscardedAndLineEndsAreCrLf) {
    DebugLog& log = getDebugLog();
    log.setFileName("");
    log << "lost line" << std::endl;
    log.setFileName(kLogName);
    EXPECT_EQ(log.getFileName(), kLogName);
    log << "Class::op: text " << 42 << std::endl;
    log << "\tdetail" << std::endl;
    EXPECT_EQ(readAll(file_), "Class::op: text 42\r\n\tdetail\r\n");
}

TEST_F(DebugLogTest, FlushWritesPartialLineAndDeletedFileIsRecreated) {
    DebugLog& log = getDebugLog();
    log.setFileName(kLogName);
    log << "part" << std::flush;
    EXPECT_EQ(readAll(file_), "part");
    log << "-rest" << std::endl;
    EXPECT_EQ(readAll(file_), "part-rest\r\n");
    // Writing on to the removed file would leave nothing to read at this path, so the next line
    // has to create it again.
    std::filesystem::remove(file_);
    log << "again" << std::endl;
    EXPECT_EQ(readAll(file_), "again\r\n");
}

TEST_F(DebugLogTest, BannerAndClosingLineByteForByte) {
    DebugLog& log = getDebugLog();
    log.setFileName(kLogName);
    log.writeBanner("Uninstaller", "1.2", "first", "second");
    log.writeFinished("Uninstaller");
    const std::string hyphens(71, '-');
    const std::string date = "Monday, December 14, 2026 09:05:07";
    const std::string expected = "*\r\n/" + hyphens + "\\\r\n| " + date + "\r\n| Uninstaller\r\n| Version: 1.2\r\n" +
                                 "| first\r\n| second\r\n\\" + hyphens + "/\r\n* Finished Uninstaller : " + date +
                                 "\r\n";
    EXPECT_EQ(readAll(file_), expected);
}

TEST_F(DebugLogTest, LinesFromSeveralThreadsAreNeverTorn) {
    getDebugLog().setFileName(kLogName);
    constexpr int kThreads = 6, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Two statements build one line and other threads may write between them, so
                // unfinished text has to be kept per thread.
                getDebugLog() << "Thread" << t << "::line: " << i;
                getDebugLog() << " end" << std::endl;
            }
        });
    }
    for (auto& th : threads) th.join();
    std::istringstream in(readAll(file_));
    std::string line;
    std::vector<int> next(kThreads, 0);
    int count = 0;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "Thread%d::line: %d end\r", &t, &i), 2) << line;
        // Lines of different threads may mix, but one thread's numbers must rise from 0 without a
        // gap.
        ASSERT_EQ(i, next[t]++);
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(DebugLogTest, AThreadsUnfinishedLineIsWrittenWhenItEnds) {
    getDebugLog().setFileName(kLogName);
    // Nothing here ends or flushes the line; the thread's exit writes it, and join() makes that
    // happen before the read.
    std::thread([] { getDebugLog() << "Worker::run: no line end"; }).join();
    EXPECT_EQ(readAll(file_), "Worker::run: no line end");
}

TEST(SystemErrorMessage, TheSystemsTextWithoutItsLastLineFeed) {
    // Just the final line feed is dropped, so the carriage return stays. Codes without a system
    // text give an empty string.
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {0, "The operation completed successfully.\r"},
        {2, "The system cannot find the file specified.\r"},
        {5, "Access is denied.\r"},
        {1722, "The RPC server is unavailable.\r"},
        {193, "%1 is not a valid Win32 application.\r"},  // inserts are not filled
        {0xDEADBEEF, ""},
        {99999, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(getSystemErrorMessage(c.code), c.text) << c.code;
}
