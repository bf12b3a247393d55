#include "gui/FrameWindow.h"

#include <wx/app.h>

#include "gui/ChildWindow.h"
#include "gui/GuiApplication.h"
#include "gui/LeafControls.h"
#include "gui/StyleTranslation.h"
#include "gui/TemplateItem.h"
#include "gui/WindowRegistry.h"

namespace {

// A frame the template does not let the user resize. GTK sizes such a window by what its
// children ask for, which a page of placed controls does not say: it is made resizable and
// held at its size instead.
long frameStyle(std::int32_t style, bool& fixedSize) {
    long translated = style == -1 ? wxDEFAULT_FRAME_STYLE : translateStyle(StyleClass::kFrame, style);
    fixedSize = !(translated & wxRESIZE_BORDER);
    return translated | wxRESIZE_BORDER;
}

constexpr long kClientStyle = static_cast<long>(0xC0080000u);  // both scroll bars, tab traversal
constexpr const char* kMainSplitter = "mainSplitter";

}  // namespace

FrameWindow::FrameWindow(GuiApplication* application, const TemplateItem* mainItem, const wxString& title,
                         const wxPoint& position, const wxSize& size, std::int32_t style)
    : application_(application) {
    Create(nullptr, wxID_ANY, title, position, size, frameStyle(style, fixedSize_), "frame");
    Centre(wxBOTH);
    // The main item's ".Init" section may already end the run (ExitApp): the frame is closed
    // by its own handler then, as at any later time.
    Bind(wxEVT_CLOSE_WINDOW, &FrameWindow::OnClose, this);
    Bind(wxEVT_MENU, &FrameWindow::OnMenuClose, this, kMenuCloseId);
    building_ = true;
    // The frame keeps the left-to-right layout in every language: the factory mirrors each
    // control's place itself, and a mirrored container would mirror them back.
    client_ = new ChildWindow(this, nullptr, application, wxPoint(0, 0), -1, -1, kClientStyle);
    if (mainItem) {
        mainWindow_ = mainItem->Create(client_, application);
        if (mainWindow_) mainId_ = mainWindow_->GetId();
    }
    endBuilding();
}

FrameWindow::~FrameWindow() {
    if (mainWindow_ && WindowRegistry::GetWindowById(mainId_) == mainWindow_) {
        WindowRegistry::Unregister(mainId_);
        delete mainWindow_;
    }
}

bool FrameWindow::Show(bool show) {
    if (show && isClosing()) return false;
    if (show && fixedSize_) SetSizeHints(GetSize(), GetSize());
    if (show && mainWindow_) {
        building_ = true;
        mainWindow_->Show(true);
        endBuilding();
        if (closedWhileBuilding_) return false;
    }
    return wxFrame::Show(show);
}

bool FrameWindow::Destroy() {
    // A nested event loop in a section (a waited engine run) would otherwise delete the frame
    // under the windows that run it.
    if (building_) {
        closedWhileBuilding_ = true;
        return true;
    }
    return wxFrame::Destroy();
}

void FrameWindow::endBuilding() {
    building_ = false;
    if (closedWhileBuilding_) wxFrame::Destroy();
}

bool FrameWindow::isClosing() const {
    return closedWhileBuilding_ || (wxTheApp && wxTheApp->IsScheduledForDestruction(const_cast<FrameWindow*>(this)));
}

bool FrameWindow::confirmAndDestroy() {
    if (!application_->ConfirmExit()) return false;
    Destroy();
    return true;
}

void FrameWindow::OnClose(wxCloseEvent&) {
    if (!application_) {
        Destroy();
        return;
    }
    if (application_->closing()) {
        confirmAndDestroy();
        return;
    }
    // The user's close box: the page shown in the main splitter's first pane decides first.
    wxWindow* splitter = WindowRegistry::GetWindowByName(kMainSplitter);
    if (isSplitter(splitter)) {
        if (auto* page = dynamic_cast<ChildWindow*>(splitterLeftPane(splitter, true))) {
            if (page->RunCloseSection()) return;
        }
    }
    confirmAndDestroy();
}

void FrameWindow::OnMenuClose(wxCommandEvent&) { Close(true); }
