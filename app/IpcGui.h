#pragma once
// The uninstaller's side of the message channel: the server whose listener receives the
// engine's records (progress ranges and steps, status texts, messages for the user, programs
// to start at the end) and shows them in the controls named for the run.
//
// The listener never touches a window: it hands each record to the GUI thread and tells the
// engine the record is done only once the GUI thread has applied it, so records take effect
// one after the other, in order. A message for the user is shown without keeping the engine
// waiting, on a MessageBoxThread of its own.

#include <atomic>

#include <wx/thread.h>

#include "foundation/CStdStr.h"
#include "foundation/IpcHandler.h"

class IpcGui : public IpcHandler {
public:
    IpcGui(const CStdString& firstBarName, const CStdString& statusName, const CStdString& secondBarName);
    // Stops the listener first, also while it waits for the GUI thread (which may be the
    // thread running this destructor).
    ~IpcGui() override;

    // The server does not write records.
    bool Send(int type, const CStdString& text, int value) override;
    // Handles the record in the block; runs on the listener thread. Always true.
    bool OnMessage() override;

private:
    CStdString firstBarName_;
    CStdString secondBarName_;
    CStdString statusName_;
    std::atomic<bool> closing_{false};
};

// Shows one message for the user (information icon, OK) and ends when it was closed. The
// box itself is shown by the GUI thread; this detached thread only waits for it.
class MessageBoxThread : public wxThread {
public:
    MessageBoxThread(const CStdString& caption, const CStdString& message);
    ~MessageBoxThread() override;

    void OnExit() override {}

protected:
    ExitCode Entry() override;

private:
    CStdString caption_;
    CStdString message_;
};
