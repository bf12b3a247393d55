/*
 * Turns an action's fields into a message for the user or the debug log, or into a window message
 * broadcast to running programs. Each constructor pads missing fields with empty text and reduces
 * the operation word to a number, which decides what the perform step does. Only a display with no
 * user interface to go to counts as a failure; a broadcast reports success whatever came of it.
 */
#include "engine/MessageActions.h"

#include "foundation/DebugLog.h"
#include "platform/Broadcast.h"
#include "platform/RunningPrograms.h"

namespace {

struct KnownMessage {
    const char* name;
    // Windows gives programs that register the same text the same message number, so this must
    // stay the text the receiving programs register.
    const char* registered;
};

constexpr KnownMessage kKnownMessages[] = {
    {"ShutdownApps", "UWM_SHUTDOWN_APP-{B1F2724D-2A8C-4aee-9244-1E98922B2C31}"},
};

// Counts for each window in turn: ten slow windows can hold the broadcast for about a second (10 x
// 100 ms).
constexpr std::uint32_t kTimeoutPerWindowMs = 100;

}  // namespace

PostMessageAction::PostMessageAction(std::vector<CStdString> parameters) {
    parameters.resize(3);
    mode_ = wordIndex(parameters[0], {"DISPLAY", "LOG", "DISPLAYLOG"});
    caption_ = parameters[1];
    text_ = parameters[2];
}

bool PostMessageAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const PostMessageAction*>(&other);
    return o && o->caption_.EqualsNoCase(caption_) && o->text_.EqualsNoCase(text_) && o->mode_ == mode_;
}

bool PostMessageAction::postMessage() {
    GuiTransfer* gui = getGuiTransfer();
    // Checked before either output, so DISPLAYLOG without a user interface logs this line and not
    // the message itself.
    if (!gui && (mode_ == kDisplay || mode_ == kDisplayLog)) {
        getDebugLog() << "PostMessageAction::postMessage: GuiTransfer is NULL and there is a message to be displayed."
                      << std::endl;
        return false;
    }
    if (mode_ == kDisplay || mode_ == kDisplayLog) gui->showMessage(caption_, text_);
    if (mode_ == kLog || mode_ == kDisplayLog)
        getDebugLog() << "[" << formatCurrentTime("%X") << "]" << caption_ << ": " << text_ << std::endl;
    return true;
}

WindowsMessageAction::WindowsMessageAction(std::vector<CStdString> parameters) {
    parameters.resize(2);
    if (parameters[0].EqualsNoCase("Broadcast")) {
        operation_ = kBroadcast;
    } else {
        getDebugLog() << "WindowsMessageAction::ctor: Invalid operation: " << parameters[0] << std::endl;
    }
    messageName_ = parameters[1];
}

bool WindowsMessageAction::isSame(const Action& other) const {
    const auto* o = dynamic_cast<const WindowsMessageAction*>(&other);
    return o && o->operation_ == operation_ && o->messageName_.EqualsNoCase(messageName_);
}

bool WindowsMessageAction::Perform() {
    if (operation_ != kBroadcast) return true;
    for (const KnownMessage& known : kKnownMessages) {
        // A name that is not in the table sends nothing, and the action still succeeds.
        if (!messageName_.EqualsNoCase(known.name)) continue;
        const std::uint32_t message = plat::registerWindowMessage(known.registered);
        // The answers are not read: the programs shut down in their own time.
        plat::broadcastMessageTimeout(message, "", plat::kSmtoAbortIfHung, kTimeoutPerWindowMs);
    }
    return true;
}
