#pragma once
// Computes a list's items on a worker thread. The worker only fills the data and then queues
// the DataFinished event (7000) on the owner through the toolkit's pending-event queue; every
// window call (the wait cursor included) stays on the GUI thread. The event's integer is the
// fill's serial number, so the owner can tell its current fill's event from a stale one.

#include <memory>

#include <wx/thread.h>

class BoxData;
class wxWindow;

class BoxDataWaitThread : public wxThread {
public:
    // Joinable; no owner fills the data and queues nothing.
    BoxDataWaitThread(BoxData* data, wxWindow* owner, int serial = 0);

protected:
    ExitCode Entry() override;

private:
    BoxData* data_;
    wxWindow* owner_;
    int serial_;
};

// The background fill a list or menu owns: started from the GUI thread with the wait cursor
// on the owner, and joined (waited for and freed) before the owner goes.
class BoxDataFill {
public:
    BoxDataFill() = default;
    ~BoxDataFill() { Join(false); }
    BoxDataFill(const BoxDataFill&) = delete;
    BoxDataFill& operator=(const BoxDataFill&) = delete;

    // Starts a thread for the data; false (nothing started) when the thread cannot run.
    bool Start(BoxData* data, wxWindow* owner);
    bool Exists() const { return thread_ != nullptr; }
    bool IsRunning() const;
    // Whether an event of DataFinished belongs to the fill that exists.
    bool IsCurrent(int serial) const { return thread_ && serial == serial_; }
    // Waits for the thread's end and frees it; with restoreCursor the owner's cursor returns.
    void Join(bool restoreCursor = true);

private:
    std::unique_ptr<BoxDataWaitThread> thread_;
    wxWindow* owner_ = nullptr;
    int serial_ = 0;
};
