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
    // ".EnableControls" sections have set up the first page before the frame appears.
    bool Show(bool show = true) override;

    wxWindow* clientPage() const { return client_; }
    wxWindow* mainWindow() const { return mainWindow_; }

private:
    void OnClose(wxCloseEvent& event);
    void OnMenuClose(wxCommandEvent& event);
    bool confirmAndDestroy();

    GuiApplication* application_;
    wxWindow* client_ = nullptr;
    wxWindow* mainWindow_ = nullptr;
    int mainId_ = -1;
    bool fixedSize_ = false;
};

// The menu command that asks the frame to close.
inline constexpr int kMenuCloseId = 1;
