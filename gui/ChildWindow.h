#pragma once
// The page window: a scrolled panel that creates the controls of its template, turns every
// control event into a run of the script section "<page>.<control>.<event>" (then, while
// the page is shown, "<page>.EnableControls"), and runs its own sections "<page>.Init" once
// its controls exist and "<page>.Load" and "<page>.EnableControls" whenever it is shown.

#include <vector>

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include "foundation/CStdStr.h"

class ControlData;
class GuiApplication;
class WindowData;

class ChildWindow : public wxScrolledWindow {
public:
    // Without window data (the frame's client) the page uses a shared default description.
    // Width and height -1 take the size of the page's background image, when it has one.
    ChildWindow(wxWindow* parent, ControlData* data, GuiApplication* application, const wxPoint& position, int width,
                int height, long style);
    ~ChildWindow() override;
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    // Showing runs ".Load" and ".EnableControls" (and their commands) before the page appears.
    bool Show(bool show = true) override;
    bool AcceptsFocus() const override;

    // Runs the page's close section (or "Main.Close"); true when one ran, with its commands.
    bool RunCloseSection();
    // Runs "<page>.<control>.<event>" for the control registered under the id, then, while
    // the page is shown, the page's ".EnableControls".
    void RunControlEvent(int id, const CStdString& event);

    const CStdString& pageName() const { return pageName_; }
    // Where the page's picture is drawn: its top left corner, or, mirrored in a right-to-left
    // interface, its top right one.
    wxPoint BackgroundImagePosition() const;
    // The registry ids of the controls made from the template, in template order (-1 where
    // the template's item made none).
    const std::vector<int>& controlIds() const { return controlIds_; }

private:
    void OnFocus(wxFocusEvent& event);
    void OnButtonClick(wxCommandEvent& event);
    void OnListboxChange(wxCommandEvent& event);
    void OnComboboxChange(wxCommandEvent& event);
    void OnEditChange(wxCommandEvent& event);
    void OnIPChange(wxCommandEvent& event);
    void OnTreeChange(wxCommandEvent& event);
    void OnMenuClick(wxCommandEvent& event);
    void OnTreeChecked(wxCommandEvent& event);
    void OnDataFinished(wxCommandEvent& event);
    void OnLinkClicked(wxCommandEvent& event);
    void OnImageListChange(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnRadioSelect(wxCommandEvent& event);
    void OnCheckboxCheck(wxCommandEvent& event);
    void runPending();

    CStdString pageName_;
    wxBitmap* backgroundImage_ = nullptr;  // the description's
    wxBitmap mirroredImage_;               // made on first paint in a right-to-left interface
    GuiApplication* application_ = nullptr;
    std::vector<int> controlIds_;
    std::vector<wxWindow*> controls_;
};

// "%d.%d.%d.%d" of the first four "."-separated pieces of the text, each trimmed and read as a
// decimal number (a missing or unreadable piece counts as 0).
CStdString normalizeIpAddress(const CStdString& text);
