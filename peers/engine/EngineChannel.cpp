/*
 * Turns each report of the engine into one record posted to the GUI. The GuiTransfer methods go
 * through Send, which posts only after connect has opened the channel and which ends reporting at
 * the first record that is not taken.
 */
#include "peers/engine/EngineChannel.h"

#include "foundation/DebugLog.h"

namespace {

// A GUI that has not taken a record within this time is taken to be gone.
constexpr std::uint32_t kRecordTimeoutMs = 10000;

}  // namespace

EngineChannel::~EngineChannel() { close(); }

bool EngineChannel::connect() {
    connected_ = open(CLIENT);
    return connected_;
}

bool EngineChannel::Send(int type, const CStdString& text, int value) {
    if (!connected_) return false;
    if (postRecord(type, text, value, kRecordTimeoutMs)) return true;
    getDebugLog() << "EngineChannel::Send: the GUI did not take a record; reporting stops." << std::endl;
    // Clearing the flag makes later reports return at once, so a hung GUI costs the run one
    // timeout, not one per record.
    connected_ = false;
    close();
    return false;
}

void EngineChannel::setRange(int total) { Send(IPC_SET_RANGE, "", total); }

void EngineChannel::step(int amount) { Send(IPC_STEP, "", amount); }

void EngineChannel::setStatus(const CStdString& text, int value) { Send(IPC_STATUS_TEXT, text, value); }

void EngineChannel::showMessage(const CStdString& caption, const CStdString& text) {
    Send(IPC_MESSAGE_BOX, caption + "\n" + text, 0);
}

void EngineChannel::send(int kind, const CStdString& text, int value) { Send(kind, text, value); }
