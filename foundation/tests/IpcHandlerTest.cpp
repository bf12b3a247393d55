/*
 * Checks a channel that carries fixed-size records to one listening server through a shared block,
 * with one event to announce a record and another to acknowledge it. A Recorder plays the server
 * and collects what it is handed, while the records come from a Writer, from raw bytes put into
 * the block, or from a separate process. A server must be open before a writer can connect, and
 * the collected records are compared once the sending side is done.
 */
#include "foundation/IpcHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/NamedObjects.h"
#include "platform/TestMachine.h"
#include "platform/TestPeer.h"
#include "BuildPaths.h"

namespace {

// The server side as the application builds it: it keeps every record it is handed and
// notes whether the block changed while it was handling one.
class Recorder : public IpcHandler {
public:
    // Closing here matters because OnMessage uses lock_ and records_: when the base destructor
    // runs, these members are gone and the override no longer applies.
    ~Recorder() override { close(); }
    bool Send(int, const CStdString&, int) override { return false; }
    bool OnMessage() override {
        IpcRecord record = currentRecord();
        // Leaves 2 ms between two reads of the block, so a writer that did not wait for its
        // acknowledgement would show up as a difference below.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        IpcRecord again = currentRecord();
        std::lock_guard<std::mutex> lock(lock_);
        if (std::memcmp(&record, &again, sizeof record) != 0) changedWhileHandled_ = true;
        records_.push_back(record);
        return true;
    }
    std::vector<IpcRecord> records() {
        std::lock_guard<std::mutex> lock(lock_);
        return records_;
    }
    bool changedWhileHandled() {
        std::lock_guard<std::mutex> lock(lock_);
        return changedWhileHandled_;
    }

private:
    std::mutex lock_;
    std::vector<IpcRecord> records_;
    bool changedWhileHandled_ = false;
};

class Writer : public IpcHandler {
public:
    ~Writer() override { close(); }
    bool Send(int type, const CStdString& text, int value) override { return postRecord(type, text, value, 5000); }
    bool OnMessage() override { return false; }
};

TEST(IpcHandler, OneServerPerSessionAndClientsNeedIt) {
    plat::TestMachine tm;
    Writer early;
    EXPECT_FALSE(early.open(IpcHandler::CLIENT));

    Recorder server;
    ASSERT_TRUE(server.open(IpcHandler::SERVER));
    EXPECT_TRUE(server.isListening());
    Recorder second;
    EXPECT_FALSE(second.open(IpcHandler::SERVER));
    EXPECT_FALSE(second.isListening());

    {
        Writer client;
        ASSERT_TRUE(client.open(IpcHandler::CLIENT));
        EXPECT_FALSE(client.isListening());
        EXPECT_TRUE(client.Send(IPC_SET_RANGE, "", 100));
    }
    // The client is gone; the server still listens.
    EXPECT_TRUE(server.isListening());
    Writer later;
    ASSERT_TRUE(later.open(IpcHandler::CLIENT));
    EXPECT_TRUE(later.Send(IPC_STEP, "", 5));
    // Read right after Send without a wait, so Send must not return before the server has stored
    // the record.
    ASSERT_EQ(server.records().size(), 2u);
    EXPECT_EQ(server.records()[1].type, IPC_STEP);
    later.close();

    // A new run on the same object closes the old channel first.
    ASSERT_TRUE(server.open(IpcHandler::SERVER));
    EXPECT_TRUE(server.isListening());
    server.close();
    EXPECT_FALSE(server.isListening());
    // The object refused above gets the role once the first server has closed, so a failed open
    // must leave it usable.
    EXPECT_TRUE(second.open(IpcHandler::SERVER));
}

TEST(IpcHandler, RecordWithoutTerminatorIsCutAndUnknownTypesAreOnlyAcknowledged) {
    plat::TestMachine tm;
    Recorder server;
    ASSERT_TRUE(server.open(IpcHandler::SERVER));
    // A writer that follows only the wire format.
    plat::SharedMemory block;
    plat::NamedEvent exec, done;
    ASSERT_TRUE(block.open("ApplicationSpecificSharedMem"));
    ASSERT_TRUE(exec.create("ApplicationSpecificExec"));
    ASSERT_TRUE(done.create("ApplicationSpecificDone"));
    // 4 bytes of type, 512 of text and 4 of value: the text starts at offset 4 and the value at
    // 516.
    ASSERT_EQ(block.size(), 520u);
    auto* raw = static_cast<unsigned char*>(block.data());

    const unsigned char header[4] = {3, 0, 0, 0};  // status text, little-endian
    std::memcpy(raw, header, 4);
    std::memset(raw + 4, 'x', 512);  // no terminator anywhere
    const unsigned char value[4] = {0xFE, 0xFF, 0xFF, 0xFF};  // -2
    std::memcpy(raw + 516, value, 4);
    ASSERT_TRUE(exec.set());
    ASSERT_EQ(done.wait(5000), plat::WaitResult::Signaled);

    // Turns type 3 into 6 and leaves the rest. The event must still be acknowledged, but the count
    // below stays at 1.
    raw[0] = 6;
    ASSERT_TRUE(exec.set());
    ASSERT_EQ(done.wait(5000), plat::WaitResult::Signaled);

    auto records = server.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, 3);
    EXPECT_EQ(records[0].value, -2);
    // Of the 512 characters written the last gives way to the terminator, which leaves 511.
    EXPECT_EQ(std::strlen(records[0].text), 511u);
}

TEST(IpcHandler, WriterProcessRecordsArriveInOrderEachAcknowledgedAfterItsHandling) {
    plat::TestMachine tm;
    Recorder server;
    ASSERT_TRUE(server.open(IpcHandler::SERVER));
    const int count = 40;
    plat::TestPeer writer(tm, FOUNDATION_TEST_PEER, {"write-records", std::to_string(count)});
    EXPECT_EQ(writer.exitCode(), 0);

    auto records = server.records();
    ASSERT_EQ(records.size(), static_cast<std::size_t>(count + 1));  // the unknown type is not handed on
    // Types cycle through 0 to 5, so record 7 has type 1, text "record 7" and value 7.
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(records[i].type, i % 6);
        EXPECT_STREQ(records[i].text, ("record " + std::to_string(i)).c_str());
        EXPECT_EQ(records[i].value, i);
    }
    EXPECT_EQ(records[count].type, IPC_STATUS_TEXT);
    EXPECT_EQ(std::string(records[count].text), std::string(511, 'x'));
    EXPECT_FALSE(server.changedWhileHandled());
}

}  // namespace
