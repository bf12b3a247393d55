#include "foundation/IpcHandler.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace {

const char* const kSharedMemName = "ApplicationSpecificSharedMem";
const char* const kExecName = "ApplicationSpecificExec";
const char* const kDoneName = "ApplicationSpecificDone";
const char* const kFreeName = "ApplicationSpecificFree";

// How long the listener waits for a record before it looks at its running flag again.
constexpr std::uint32_t kListenSliceMs = 10;

}  // namespace

IpcHandler::IpcHandler() = default;

IpcHandler::~IpcHandler() { close(); }

bool IpcHandler::open(int role) {
    close();
    role_ = role;
    if (role == SERVER) {
        if (!mapping_.create(kSharedMemName, sizeof(IpcRecord)) || mapping_.existed()) {
            mapping_.close();
            return false;
        }
    } else {
        if (!mapping_.open(kSharedMemName) || !free_.create(kFreeName)) {
            close();
            return false;
        }
    }
    if (mapping_.size() < sizeof(IpcRecord) || !exec_.create(kExecName) || !done_.create(kDoneName)) {
        close();
        return false;
    }
    view_ = static_cast<IpcRecord*>(mapping_.data());
    if (role != SERVER) return true;

    // Raised before the thread starts, so the listener runs as soon as open returns.
    running_ = true;
    try {
        listener_ = std::thread(&IpcHandler::listen, this);
    } catch (const std::system_error&) {
        close();
        return false;
    }
    return true;
}

void IpcHandler::close() {
    running_ = false;
    if (listener_.joinable()) listener_.join();
    view_ = nullptr;
    exec_.close();
    done_.close();
    free_.close();
    mapping_.close();
}

bool IpcHandler::isKnownType(std::int32_t type) { return type >= IPC_SET_RANGE && type <= IPC_PROGRAM_TO_START; }

void IpcHandler::listen(IpcHandler* handler) {
    while (handler->running_.load()) {
        if (handler->exec_.wait(kListenSliceMs) != plat::WaitResult::Signaled) continue;
        // A record of a type nobody knows is acknowledged without being handled, so the
        // writer is not left waiting.
        if (isKnownType(handler->currentRecord().type)) handler->OnMessage();
        handler->done_.set();
    }
}

IpcRecord IpcHandler::currentRecord() const {
    IpcRecord copy{};
    if (view_) std::memcpy(&copy, view_, sizeof copy);
    copy.text[sizeof copy.text - 1] = '\0';
    return copy;
}

bool IpcHandler::postRecord(int type, const CStdString& text, int value, std::uint32_t timeoutMs) {
    if (!view_ || role_ == SERVER) return false;
    plat::WaitResult turn = free_.wait(timeoutMs);
    if (turn != plat::WaitResult::Signaled && turn != plat::WaitResult::Abandoned) return false;
    IpcRecord record{};
    record.type = type;
    std::memcpy(record.text, text.data(), std::min(text.size(), sizeof record.text - 1));
    record.value = value;
    std::memcpy(view_, &record, sizeof record);
    done_.wait(0);  // an acknowledgement a timed-out writer left behind is not ours
    bool done = exec_.set() && done_.wait(timeoutMs) == plat::WaitResult::Signaled;
    free_.release();
    return done;
}
