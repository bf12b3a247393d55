#pragma once
// The message actions: "PostMessage" shows a message through the user interface's sink, writes
// it to the debug log, or both; "WindowsMessage" broadcasts a registered window message to
// every top-level window (its one message asks the package's running programs to shut down).
// Neither records anything in the uninstall log.

#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"

class PostMessageAction : public Action {
public:
    enum Mode { kNone = -1, kDisplay = 0, kLog = 1, kDisplayLog = 2 };

    // Fields after the keyword: mode ("DISPLAY", "LOG", "DISPLAYLOG"), caption, text.
    explicit PostMessageAction(std::vector<CStdString> parameters);

    bool Perform() override { return postMessage(); }
    bool isSame(const Action& other) const override;

private:
    bool postMessage();

    int mode_ = kNone;
    CStdString caption_;
    CStdString text_;
};

class WindowsMessageAction : public Action {
public:
    enum Operation { kNone = 0, kBroadcast = 1 };

    // Fields after the keyword: operation ("Broadcast"), message name ("ShutdownApps").
    explicit WindowsMessageAction(std::vector<CStdString> parameters);

    bool Perform() override;
    bool isSame(const Action& other) const override;

private:
    int operation_ = kNone;
    CStdString messageName_;
};
