/*
 * Runs a BoxData's Fill on a joinable worker and reports its end to the owner by a queued event
 * that carries the fill's serial number.
 */
#include "gui/BoxDataWaitThread.h"

#include <wx/cursor.h>
#include <wx/window.h>

#include "gui/BoxData.h"
#include "gui/GuiEvents.h"

BoxDataWaitThread::BoxDataWaitThread(BoxData* data, wxWindow* owner, int serial)
    : wxThread(wxTHREAD_JOINABLE), data_(data), owner_(owner), serial_(serial) {}

wxThread::ExitCode BoxDataWaitThread::Entry() {
    if (data_) data_->Fill();
    if (owner_) {
        auto* finished = new wxCommandEvent(kEvtDataFinished, 0);
        finished->SetInt(serial_);
        // The queue takes ownership of the event.
        owner_->GetEventHandler()->QueueEvent(finished);
    }
    return nullptr;
}

bool BoxDataFill::Start(BoxData* data, wxWindow* owner) {
    // The previous fill must end first: it may still be writing to the same data.
    Join(false);
    owner_ = owner;
    thread_ = std::make_unique<BoxDataWaitThread>(data, owner, ++serial_);
    if (thread_->Create() != wxTHREAD_NO_ERROR || thread_->Run() != wxTHREAD_NO_ERROR) {
        thread_.reset();
        return false;
    }
    if (owner_) owner_->SetCursor(*wxHOURGLASS_CURSOR);
    return true;
}

bool BoxDataFill::IsRunning() const { return thread_ && thread_->IsRunning(); }

void BoxDataFill::Join(bool restoreCursor) {
    if (!thread_) return;
    // Blocks until Fill returns; a joinable thread must be waited for before its object is freed.
    thread_->Wait();
    thread_.reset();
    if (restoreCursor && owner_) owner_->SetCursor(wxNullCursor);
}
