#include "gui/FrameWindow.h"

#include <wx/app.h>
#include <wx/textctrl.h>

#include "foundation/DebugLog.h"
#include "gui/AccessKeys.h"
#include "gui/ChildWindow.h"
#include "gui/GuiApplication.h"
#include "gui/LeafControls.h"
#include "gui/StandardText.h"
#include "gui/StyleTranslation.h"
#include "gui/TemplateItem.h"
#include "gui/TextWindow.h"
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
    BindKeysAndFocus();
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
    const bool changed = wxFrame::Show(show);
    // The keyboard starts on the page, so Tab walks its controls before the frame's buttons.
    if (show) FocusShownPage();
    return changed;
}

void FrameWindow::BindKeysAndFocus() {
    Bind(wxEVT_CHAR_HOOK, &FrameWindow::OnCharHook, this);
    Bind(wxEVT_IDLE, &FrameWindow::OnIdle, this);
}

wxWindow* FrameWindow::shownPage() const {
    wxWindow* splitter = WindowRegistry::GetWindowByName(kMainSplitter);
    if (isSplitter(splitter) && IsDescendant(splitter)) {
        if (wxWindow* page = splitterLeftPane(splitter, true)) return page;
    }
    return mainWindow_;
}

namespace {

// A note that holds more than it shows takes the keyboard, to be scrolled and read.
bool isNoteToRead(const wxWindow* window) {
    return (dynamic_cast<const TextWindow*>(window) || dynamic_cast<const StandardText*>(window)) &&
           window->CanAcceptFocusFromKeyboard();
}

// The first control below the window, in the order Tab takes, that the keyboard can reach and
// act on (a text that only shows something is passed over) and, with `asking`, that holds
// what its page asks of the user or a note to read before it, so the keyboard goes down the
// page as it stands; pages and splitters are looked into.
wxWindow* firstFocusable(wxWindow* window, bool asking) {
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown() || !child->IsEnabled() || child->IsTopLevel()) continue;
        const bool note = isNoteToRead(child);
        if (const auto* text = dynamic_cast<wxTextCtrl*>(child); text && !text->IsEditable() && !note) continue;
        if (dynamic_cast<ChildWindow*>(child) || isSplitter(child)) {
            if (wxWindow* below = firstFocusable(child, asking)) return below;
        } else if (child->CanAcceptFocusFromKeyboard() && (!asking || note || asksSomething(child))) {
            return child;
        }
    }
    return nullptr;
}

// Whether the window and every window it is in, up to `top`, are shown (on the screen once
// `top` is: the frame's windows are shown before their frame is).
bool shownWithin(const wxWindow* window, const wxWindow* top) {
    for (; window && window != top; window = window->GetParent())
        if (!window->IsShown()) return false;
    return window == top;
}

}  // namespace

// The keyboard starts where the page's user acts: on what the page asks (a tree's items, a
// choice among radio buttons, a value to type) or a note above it to read first, else on the
// page's default button, as a wizard's Next or Finish; a page of neither, on its first
// control, or the frame's.
bool FrameWindow::FocusShownPage() {
    wxWindow* page = shownPage();
    wxWindow* target = page ? firstFocusable(page, true) : nullptr;
    if (!target) {
        wxWindow* button = WindowRegistry::GetDefaultButton();
        if (button && IsDescendant(button) && shownWithin(button, this)) target = button;
    }
    if (!target && page) target = firstFocusable(page, false);
    if (!target && mainWindow_) target = firstFocusable(mainWindow_, false);
    if (!target) return false;
    target->SetFocus();
    return true;
}

// Esc is the close box: on a wizard page as in a dialog, the way out (which the page's close
// section or the confirmation decides). Alt with a control's access key acts on the control
// shown that marks it.
void FrameWindow::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        Close();
        return;
    }
    const wxChar typed = event.GetUnicodeKey();
    if (typed != WXK_NONE && (event.GetModifiers() & ~wxMOD_SHIFT) == wxMOD_ALT && pressAccessKey(this, typed)) return;
    event.Skip();
}

// A page change hides or disables the control that had the keyboard (the button that was
// clicked): the keyboard goes to the page shown, rather than nowhere.
void FrameWindow::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (!IsActive() || !IsShown()) return;
    const wxWindow* focus = FindFocus();
    if (focus && focus != this && focus->IsShownOnScreen() && focus->IsEnabled()) return;
    FocusShownPage();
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
    // A second close while the question is open (its window manager's close box, or a
    // section the answer ran) is the same request: it waits for the answer.
    if (confirming_) return false;
    confirming_ = true;
    const bool confirmed = application_->ConfirmExit();
    confirming_ = false;
    if (!confirmed) {
        // No: the run goes on as if the close had never been asked for; the next close is the
        // user's again, which the page's close section and a running removal decide.
        application_->closing() = false;
        return false;
    }
    Destroy();
    return true;
}

void FrameWindow::OnClose(wxCloseEvent&) {
    if (!application_) {
        Destroy();
        return;
    }
    // The close went through already (a section's ExitApp inside this close): nothing is
    // asked or written a second time.
    if (isClosing()) return;
    if (application_->closing()) {
        confirmAndDestroy();
        return;
    }
    // A removal cannot be stopped halfway, and the page's own buttons are off meanwhile: the
    // close box asks nothing and does nothing until it has ended.
    if (application_->isBusy()) {
        getDebugLog() << "FrameWindow::OnClose: the removal is running; the window stays open." << std::endl;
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
