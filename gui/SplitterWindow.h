#pragma once
// The wizard's two-pane container. In a right-to-left interface a vertical split shows its
// panes the other way round, so the window given as the first (left) pane appears on the
// right; callers keep working with the logical panes. It owns the windows in its panes:
// destroying it removes them and their registry entries with its own.

#include <wx/splitter.h>

class SplitterWindow : public wxSplitterWindow {
public:
    // The style is the toolkit's.
    SplitterWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                   const wxString& name);
    ~SplitterWindow() override;

    // Splits side by side; mirrored, the second window goes to the left of the screen.
    bool SplitVertically(wxWindow* window1, wxWindow* window2, int sashPosition = 0) override;
    // The logical first pane (the window given first). Mirrored, the splitter's second window;
    // when it has none and fallback is set, its first.
    virtual wxWindow* GetLeftPane(bool fallback = false) const;
    // The logical second pane.
    virtual wxWindow* GetRightPane() const;
    // The interface language is written right to left and the split is vertical.
    bool IsMirrored() const;

    // Takes the focus when it is shown and enabled and one of its children does.
    bool AcceptsFocus() const override;

private:
    wxDECLARE_ABSTRACT_CLASS(SplitterWindow);
};
