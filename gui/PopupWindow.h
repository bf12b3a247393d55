#pragma once
// The modal dialog of the script command that pops a window up and of the progress of an
// engine run: it hosts a registered window (borrowed while the dialog is shown) or one it
// creates from the item of that name in the template "ROOT". Its close box does nothing; the
// program ends its modal loop.

#include <wx/dialog.h>

#include "foundation/CStdStr.h"

class GuiApplication;

class PopupWindow : public wxDialog {
public:
    PopupWindow(wxWindow* parent, const CStdString& windowName, GuiApplication* application);
    ~PopupWindow() override;
    PopupWindow(const PopupWindow&) = delete;
    PopupWindow& operator=(const PopupWindow&) = delete;

    // The toolkit's modal show when the dialog hosts a window; else 0 at once.
    int ShowModal() override;
    // Takes the hosted window into the dialog as the modal show begins.
    void InitDialog() override;

    bool isReady() const { return ready_; }
    wxWindow* hosted() const { return hosted_; }

private:
    CStdString windowName_;
    GuiApplication* application_;
    wxWindow* hosted_ = nullptr;
    int hostedId_ = -1;
    bool ownsHosted_ = false;
    bool ready_ = false;
    bool moved_ = false;
    wxWindow* earlierParent_ = nullptr;
    wxPoint earlierPosition_;
};

inline constexpr const char* kPopupSuffix = "Popup";
