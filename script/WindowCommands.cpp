#include "script/WindowCommands.h"

#include <wx/app.h>
#include <wx/splitter.h>
#include <wx/window.h>

#include "foundation/DebugLog.h"
#include "gui/GuiApplication.h"
#include "gui/GuiNames.h"
#include "gui/LeafControls.h"
#include "gui/PopupWindow.h"
#include "gui/TemplateItem.h"
#include "gui/WindowRegistry.h"
#include "script/ScriptControl.h"
#include "script/ScriptNames.h"

namespace {

using Arguments = std::vector<CStdStr<char>>;

// Enables or shows the named window; a name without window is logged.
CommandResult switchWindow(const Arguments& a, const char* invalidLine, bool show) {
    wxWindow* window = WindowRegistry::GetWindowByName(a[0]);
    if (!window) {
        getDebugLog() << invalidLine << a[0] << std::endl;
        return CommandResult::kContinue;
    }
    const bool on = a[1] == kValueTrue;
    if (show) window->Show(on);
    else window->Enable(on);
    return CommandResult::kContinue;
}

wxWindow* topWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// Puts the window into the splitter's pane and returns the window it replaced, if any.
wxWindow* showInPane(wxSplitterWindow* splitter, wxWindow* window, const CStdStr<char>& pane, bool& known) {
    known = true;
    if (pane.EqualsNoCase(kPaneLeft) || pane.EqualsNoCase(kPaneTop)) {
        window->Reparent(splitter);
        wxWindow* old = splitterLeftPane(splitter, false);
        if (!splitter->GetWindow2() && !old) {
            const int sash = splitter->GetSashPosition();
            splitter->Initialize(window);
            splitter->SetSashPosition(sash);
        } else if (window != old) {
            if (old) old->Hide();
            splitter->ReplaceWindow(old, window);
            if (wxWindow* shown = splitterLeftPane(splitter, false)) shown->Show();
        }
        return old;
    }
    if (pane.EqualsNoCase(kPaneRight) || pane.EqualsNoCase(kPaneBottom)) {
        window->Reparent(splitter);
        wxWindow* old = splitterRightPane(splitter);
        if (splitter->GetWindow2()) {
            if (window != old) {
                if (old) old->Hide();
                splitter->ReplaceWindow(old, window);
                if (wxWindow* shown = splitterRightPane(splitter)) shown->Show();
            }
        } else if (splitter->GetSplitMode() == wxSPLIT_VERTICAL) {
            splitter->SplitVertically(splitterLeftPane(splitter, true), window, splitter->GetSashPosition());
        } else {
            splitter->SplitHorizontally(splitterLeftPane(splitter, true), window, splitter->GetSashPosition());
        }
        return old;
    }
    known = false;
    return nullptr;
}

}  // namespace

namespace ScriptControl {

void changeWindow(wxWindow* parent, const CStdStr<char>& name, const CStdStr<char>& location, bool capture) {
    GuiApplication* application = ScriptControl::application();
    wxWindow* window = WindowRegistry::GetWindowByName(name);
    if (!window && application) {
        if (const TemplateItem* item = application->FindTemplateItem(kRootTemplate, name))
            window = item->Create(parent, application);
    }
    const std::size_t dot = location.find('.');
    if (dot == CStdStr<char>::npos) {
        wxWindow* old = WindowRegistry::GetWindowByName(location);
        if (!window || !old) return;
        old->Hide();
        window->SetClientSize(old->GetSize());
        window->Reparent(old->GetParent());
        window->Show();
        return;
    }
    auto* splitter =
        dynamic_cast<wxSplitterWindow*>(WindowRegistry::GetWindowByName(CStdStr<char>(location.substr(0, dot))));
    if (!window || !splitter) return;
    bool known = false;
    wxWindow* old = showInPane(splitter, window, CStdStr<char>(location.substr(dot + 1)), known);
    if (known && capture && application && old)
        application->windowHistory().push_back(WindowRegistry::GetName(old->GetId()) + "," + location);
}

}  // namespace ScriptControl

CommandResult runEnableWindow(wxWindow*, Arguments& a) {
    return switchWindow(a, "ScriptControl::RunScript:EnableWindow: Window is invalid : ", false);
}

CommandResult runShowWindow(wxWindow*, Arguments& a) {
    return switchWindow(a, "ScriptControl::RunScript:ShowWindow: Window is invalid : ", true);
}

CommandResult runHideMainFrame(wxWindow*, Arguments&) {
    if (wxWindow* top = topWindow()) top->Hide();
    return CommandResult::kContinue;
}

CommandResult runShowMainFrame(wxWindow*, Arguments&) {
    if (wxWindow* top = topWindow()) top->Show();
    return CommandResult::kContinue;
}

CommandResult runPopupWindow(wxWindow* parent, Arguments& a) {
    GuiApplication* application = ScriptControl::application();
    if (!application) {
        getDebugLog() << "ScriptControl::RunScript:PopupWindow: Invalid parameters." << std::endl;
        return CommandResult::kContinue;
    }
    PopupWindow popup(parent, a[0], application);
    popup.ShowModal();
    return CommandResult::kContinue;
}

CommandResult runChangeWindow(wxWindow* parent, Arguments& a) {
    ScriptControl::changeWindow(parent, a[0], a[1], a.size() == 3 && a[2].EqualsNoCase("capture"));
    return CommandResult::kContinue;
}

CommandResult runGoBack(wxWindow* parent, Arguments&) {
    GuiApplication* application = ScriptControl::application();
    if (!application || application->windowHistory().empty()) return CommandResult::kContinue;
    const CStdStr<char> entry = application->windowHistory().back();
    application->windowHistory().pop_back();
    const std::size_t comma = entry.find(',');
    const CStdStr<char> window = comma == CStdStr<char>::npos ? entry : CStdStr<char>(entry.substr(0, comma));
    const CStdStr<char> location =
        comma == CStdStr<char>::npos ? CStdStr<char>() : CStdStr<char>(entry.substr(comma + 1));
    if (window.empty() || location.empty() || location.find(',') != CStdStr<char>::npos) {
        getDebugLog() << "ScriptControl::RunScript:GoBack: Problem with stored windows." << std::endl;
        return CommandResult::kContinue;
    }
    ScriptControl::changeWindow(parent, window, location, false);
    return CommandResult::kContinue;
}
