/*
 * Plays a clip in a window by stepping a player on a timer and repainting after each step. The
 * constructor takes file and colours from the description, binds the handlers and starts playback;
 * showing restarts it and hiding stops the timer. Without a player the window just paints its
 * background.
 */
#include "gui/AviWindow.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

#include <string>

#include "gui/ClipPlayer.h"
#include "gui/ControlData.h"
#include "platform/Files.h"

AviWindow::AviWindow(wxWindow* parent, ControlData* description, const wxPoint& position, const wxSize& size,
                     long style)
    : timer_(this) {
    const auto* video = dynamic_cast<const AviData*>(description);
    if (video) fileName_ = video->GetFile();
    // The factory gives the registered id afterwards.
    Create(parent, wxID_ANY, position, size, style, "panel");
    if (const auto* window = dynamic_cast<const WindowData*>(description)) {
        if (window->backgroundColour.IsOk()) SetBackgroundColour(window->backgroundColour);
        if (window->foregroundColour.IsOk()) SetForegroundColour(window->foregroundColour);
    }
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_TIMER, &AviWindow::OnTimer, this, timer_.GetId());
    Bind(wxEVT_PAINT, &AviWindow::OnPaint, this);
    Play();
}

AviWindow::~AviWindow() { Stop(); }

void AviWindow::Play() {
    if (!opened_) {
        // Set before loading, so a file that failed is not tried again on later shows.
        opened_ = true;
        auto clip = std::make_unique<AviClip>();
        std::string bytes;
        if (!fileName_.empty() && plat::readFile(fileName_, bytes) && clip->load(std::move(bytes)))
            player_ = std::move(clip);
    }
    if (!player_) return;
    timer_.Stop();
    player_->rewind();
    // Stepping right after the rewind gives the repaint a frame without waiting for the first
    // tick.
    player_->step();
    Refresh(false);
    timer_.Start(player_->periodMs());
}

void AviWindow::Stop() { timer_.Stop(); }

bool AviWindow::Show(bool show) {
    const bool changed = wxWindow::Show(show);
    if (show)
        Play();
    else
        Stop();
    return changed;
}

void AviWindow::OnTimer(wxTimerEvent&) {
    if (!player_) return;
    player_->step();
    Refresh(false);
}

void AviWindow::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (!player_ || player_->frame() < 0) return;
    // The picture at its own size in the top left corner, as the clip was made.
    wxImage picture(player_->width(), player_->height(), const_cast<unsigned char*>(player_->rgb().data()), true);
    // The image only borrows the player's pixels, so the bitmap must be made before the player
    // steps again.
    dc.DrawBitmap(wxBitmap(picture), 0, 0);
}
