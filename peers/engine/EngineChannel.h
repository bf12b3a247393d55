#pragma once
// The engine's end of the GUI's message channel: the writer of progress, status and message
// records. When no GUI listens the channel stays closed and every report is dropped, so the
// run is silent; a GUI that stops answering closes it for the rest of the run.

#include "engine/Action.h"
#include "foundation/IpcHandler.h"

class EngineChannel : public IpcHandler, public GuiTransfer {
public:
    EngineChannel() = default;
    ~EngineChannel() override;

    // Opens the writer's side; false (quietly) when no GUI serves the channel.
    bool connect();
    bool isConnected() const { return connected_; }

    // IpcHandler: one record, handed over and acknowledged.
    bool Send(int type, const CStdString& text, int value) override;
    // Records go to the GUI; nothing comes back on this side.
    bool OnMessage() override { return false; }

    // GuiTransfer, as records of the channel.
    void setRange(int total) override;
    void step(int amount) override;
    void setStatus(const CStdString& text, int value) override;
    void showMessage(const CStdString& caption, const CStdString& text) override;
    void send(int kind, const CStdString& text, int value) override;

private:
    bool connected_ = false;
};
