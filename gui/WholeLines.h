#pragma once
// A control that shows its text or its rows in whole lines: it keeps the height it is given (at
// its making, by the window description, or later by the script) as its room, and takes of it
// what its heading, margins and whole lines fill (wholeLinesHeight), again whenever what its
// lines are measured by changes: its font, its page, its rows.

#include <wx/defs.h>
#include <wx/font.h>

template <typename Control>
class WholeLines : public Control {
public:
    using Control::Control;

    bool SetFont(const wxFont& font) override {
        const bool changed = Control::SetFont(font);
        fitToLines();
        return changed;
    }

protected:
    // The height of the control in that room: the room itself where it fits no lines.
    virtual int linesHeight(int room) = 0;

    // The room is the height the control was made with (its constructor asks once made).
    void takeRoom() { room_ = this->GetSize().y; }
    // The height whole lines fill of the room, now that what measures them changed.
    void fitToLines() {
        if (room_ <= 0) return;
        const int height = linesHeight(room_);
        if (height != this->GetSize().y)
            Control::DoSetSize(wxDefaultCoord, wxDefaultCoord, this->GetSize().x, height, wxSIZE_USE_EXISTING);
    }

    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override {
        if (height != wxDefaultCoord) {
            room_ = height;
            height = linesHeight(room_);
        }
        Control::DoSetSize(x, y, width, height, sizeFlags);
    }

private:
    int room_ = 0;
};
