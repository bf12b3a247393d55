#pragma once
// The main frame: a top-level frame holding one page window (its client) and, inside it, the
// window made from the main template item. Its close handler decides with the script and the
// application whether the program may end.

#include <cstdint>

#include <wx/frame.h>

class GuiApplication;
class TemplateItem;

class FrameWindow : public wxFrame {
public:
    // Centred on the screen; the main item's window is made inside the client page at once.
    // The style is the template's (-1: the toolkit's usual frame).
    FrameWindow(GuiApplication* application, const TemplateItem* mainItem, const wxString& title,
                const wxPoint& position, const wxSize& size, std::int32_t style);
    ~FrameWindow() override;
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // Showing the frame shows the main item's window first, so its ".Load" and
    // ".EnableControls" sections have set up the first page before the frame appears. A frame
    // those sections closed is not shown.
    bool Show(bool show = true) override;
    // While the frame is built or shown (its constructor, and Show, which sets up the first
    // page) its windows' sections are running: a close that went through then destroys the
    // frame only once they returned.
    bool Destroy() override;
    // The frame's close went through: it is destroyed, or will be once it is built.
    bool isClosing() const;

    wxWindow* clientPage() const { return client_; }
    wxWindow* mainWindow() const { return mainWindow_; }

    // The page shown in the main splitter's first pane (else the main item's window).
    wxWindow* shownPage() const;
    // Gives the keyboard to the shown page's first control that takes it; false when none does.
    bool FocusShownPage();

private:
    void BindKeysAndFocus();
    void OnCharHook(wxKeyEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnMenuClose(wxCommandEvent& event);
    bool confirmAndDestroy();
    void endBuilding();

    GuiApplication* application_;
    wxWindow* client_ = nullptr;
    wxWindow* mainWindow_ = nullptr;
    int mainId_ = -1;
    bool fixedSize_ = false;
    bool building_ = false;
    bool closedWhileBuilding_ = false;
    bool confirming_ = false;
};

// The menu command that asks the frame to close.
inline constexpr int kMenuCloseId = 1;
