#pragma once
// One end of the message channel between the GUI and the engine library: one fixed-size
// record in a named shared block, paced by two named auto-reset events. The writer places a
// complete record and sets "ApplicationSpecificExec"; the server's listener thread hands it
// to OnMessage and then sets "ApplicationSpecificDone"; only then may the block change again.
//
// The record layout is a wire format shared with the engine library, fixed byte for byte.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "foundation/CStdStr.h"
#include "platform/NamedObjects.h"

struct IpcRecord {
    std::int32_t type;
    char text[512];  // NUL-terminated ANSI text
    std::int32_t value;
};
static_assert(sizeof(IpcRecord) == 520, "the channel record is 520 bytes");
static_assert(offsetof(IpcRecord, text) == 4 && offsetof(IpcRecord, value) == 516, "channel record layout");
static_assert(std::endian::native == std::endian::little, "the channel record is little-endian");

// Record types.
enum IpcRecordType : std::int32_t {
    IPC_SET_RANGE = 0,         // range of the first progress bar := value
    IPC_SET_RANGE_SECOND = 1,  // second bar to 0, its range := value
    IPC_STEP = 2,              // both bars advance by value
    IPC_STATUS_TEXT = 3,       // status text := text
    IPC_MESSAGE_BOX = 4,       // caption, line feed, message
    IPC_PROGRAM_TO_START = 5,  // a program to start at the end of the run
};

class IpcHandler {
public:
    enum Role { SERVER = 0, CLIENT = 1 };

    IpcHandler();
    // Closes the channel. A derived class whose OnMessage uses its own members must call
    // close() in its own destructor: by the time this one runs they are gone, while the
    // listener could still be inside OnMessage.
    virtual ~IpcHandler();
    IpcHandler(const IpcHandler&) = delete;
    IpcHandler& operator=(const IpcHandler&) = delete;

    virtual bool Send(int type, const CStdString& text, int value) = 0;
    // Handles the record now in the block; runs on the listener thread.
    virtual bool OnMessage() = 0;

    // Role 0 creates the channel (false when a server already holds it) and starts the
    // listener; any other role opens the existing channel as a writer. A channel this
    // object already had open is closed first. Failures return false without logging.
    bool open(int role);
    // Stops this object's listener and closes its handles; a server's listener only ever
    // stops through its own server object.
    void close();

    bool isListening() const { return running_.load(); }

protected:
    // A copy of the record in the block; the text is read as at most 512 bytes and always
    // ends with a NUL, whatever the writer left there.
    IpcRecord currentRecord() const;

    // The writer's side of one exchange: waits up to timeoutMs for the writers' mutex, places
    // the record (text cut to 511 characters), sets "ApplicationSpecificExec" and waits up to
    // timeoutMs for "ApplicationSpecificDone". Client role only.
    bool postRecord(int type, const CStdString& text, int value, std::uint32_t timeoutMs);

private:
    static void listen(IpcHandler* handler);
    static bool isKnownType(std::int32_t type);

    IpcRecord* view_ = nullptr;
    int role_ = SERVER;
    plat::NamedEvent exec_;
    plat::NamedEvent done_;
    plat::NamedMutex free_;
    plat::SharedMemory mapping_;
    std::thread listener_;
    // Raised by the server that started the listener, lowered only by it.
    std::atomic<bool> running_{false};
};
