/*
 * Maps the logical first and second pane onto the toolkit's two windows, which trade places when a
 * vertical split is shown in a right-to-left language. SplitVertically swaps its arguments and the
 * pane getters undo the swap. They ask IsMirrored, which works out language and split mode afresh
 * at each call, so the language has to stay the same from the split to the last use of the panes.
 */
#include "gui/SplitterWindow.h"

#include "foundation/LanguageCodes.h"
#include "foundation/NlsFile.h"
#include "gui/WindowRegistry.h"

wxIMPLEMENT_ABSTRACT_CLASS(SplitterWindow, wxSplitterWindow);

namespace {

bool rightToLeftInterface() { return IsRightToLeftLanguage(NlsFile::GetLanguage()); }

}  // namespace

SplitterWindow::SplitterWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                               long style, const wxString& name)
    : wxSplitterWindow(parent, id, position, size, style, name) {}

SplitterWindow::~SplitterWindow() {
    WindowRegistry::Unregister(GetId());
    // Fetched before the pointers are cleared, and without the fallback: mirrored with one window,
    // both getters would return it and it would be deleted twice.
    wxWindow* const panes[] = {GetLeftPane(false), GetRightPane()};
    // The toolkit's splitter must not keep pointers to the windows about to go.
    m_windowOne = nullptr;
    m_windowTwo = nullptr;
    for (wxWindow* pane : panes) {
        if (!pane) continue;
        WindowRegistry::Unregister(pane->GetId());
        delete pane;
    }
}

bool SplitterWindow::SplitVertically(wxWindow* window1, wxWindow* window2, int sashPosition) {
    if (rightToLeftInterface()) return wxSplitterWindow::SplitVertically(window2, window1, sashPosition);
    return wxSplitterWindow::SplitVertically(window1, window2, sashPosition);
}

bool SplitterWindow::IsMirrored() const { return rightToLeftInterface() && GetSplitMode() == wxSPLIT_VERTICAL; }

wxWindow* SplitterWindow::GetLeftPane(bool fallback) const {
    if (!IsMirrored()) return GetWindow1();
    if (!GetWindow2() && fallback) return GetWindow1();
    return GetWindow2();
}

wxWindow* SplitterWindow::GetRightPane() const { return IsMirrored() ? GetWindow1() : GetWindow2(); }

bool SplitterWindow::AcceptsFocus() const {
    for (const wxWindow* child : GetChildren()) {
        if (child->AcceptsFocus()) return IsShown() && IsEnabled();
    }
    return false;
}
