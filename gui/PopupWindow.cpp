/*
 * Finds or creates the hosted window on construction, copies its title and size, and registers the
 * dialog under the window's name plus a suffix. The modal show makes the toolkit call InitDialog,
 * which brings the window inside; destruction hands a borrowed one back. With nothing to host, the
 * dialog is left unready.
 */
#include "gui/PopupWindow.h"

#include <cstdint>

#include "gui/GuiApplication.h"
#include "gui/GuiNames.h"
#include "gui/StyleTranslation.h"
#include "gui/TemplateItem.h"
#include "gui/WindowRegistry.h"

namespace {

constexpr std::int32_t kDialogStyle = 0x20000800;  // caption and system menu

}  // namespace

PopupWindow::PopupWindow(wxWindow* parent, const CStdString& windowName, GuiApplication* application)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               translateStyle(StyleClass::kFrame, kDialogStyle), "dialog"),
      windowName_(windowName), application_(application) {
    // The close box is taken and ignored.
    Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
        if (event.CanVeto()) event.Veto();
    });
    hosted_ = WindowRegistry::GetWindowByName(windowName);
    if (!hosted_ && application_) {
        if (const TemplateItem* item = application_->FindTemplateItem(kRootTemplate, windowName)) {
            hosted_ = item->Create(this, application_);
            ownsHosted_ = hosted_ != nullptr;
        }
    }
    if (!hosted_) return;
    hostedId_ = hosted_->GetId();
    // The dialog keeps the left-to-right layout; the hosted controls are mirrored already.
    SetTitle(hosted_->GetLabel());
    SetClientSize(hosted_->GetSize());
    CentreOnParent(wxBOTH);
    const int id = WindowRegistry::Register(windowName + kPopupSuffix);
    SetId(id);
    WindowRegistry::SetWindow(id, this);
    ready_ = true;
    // Bit 31 makes the 32-bit value negative: 0x80000000 leaves the dialog's own style, while
    // 0x20000800 replaces it.
    const auto hostedStyle = static_cast<std::int32_t>(hosted_->GetWindowStyleFlag());
    if (hostedStyle > 0) SetWindowStyleFlag(hostedStyle);
}

PopupWindow::~PopupWindow() {
    // The registry is asked by id first, since the hosted window may be gone and its pointer must
    // not be followed.
    if (hosted_ && WindowRegistry::GetWindowById(hostedId_) == hosted_) {
        if (ownsHosted_) {
            WindowRegistry::Unregister(hostedId_);
            delete hosted_;
        } else if (moved_) {
            // A borrowed window must leave before the base destructor runs, as that destroys the
            // remaining children.
            hosted_->Reparent(earlierParent_);
            hosted_->Move(earlierPosition_);
        }
    }
    WindowRegistry::Unregister(GetId());
}

int PopupWindow::ShowModal() {
    if (!ready_) return 0;
    return wxDialog::ShowModal();
}

void PopupWindow::InitDialog() {
    wxDialog::InitDialog();
    // A second showing must not record the dialog itself as the earlier parent.
    if (!hosted_ || moved_) return;
    earlierPosition_ = hosted_->GetPosition();
    earlierParent_ = hosted_->GetParent();
    hosted_->Move(0, 0);
    if (earlierParent_ != this) hosted_->Reparent(this);
    moved_ = true;
}
