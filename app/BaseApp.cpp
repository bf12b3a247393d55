/*
 * Holds the window templates built from an XML description and decides how the main loop starts
 * and ends. BuildTemplates fills templateMap and hands the controls made along the way to
 * ownedObjects, so the two lookups find nothing until it has run. ExitApp stores its argument in
 * confirmExitFlag, which ConfirmExit reads later to choose between closing at once and asking the
 * user.
 */
#include "app/BaseApp.h"

#include <algorithm>
#include <array>

#include <wx/toplevel.h>
#include <wx/window.h>

#include "gui/DisplayMetrics.h"
#include "gui/FocusHandler.h"
#include "gui/FrameWindow.h"
#include "gui/GuiElement.h"
#include "gui/GuiNames.h"
#include "gui/MessageDialog.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/PathObject.h"
#include "foundation/Resolver.h"
#include "foundation/XmlDocument.h"

BaseApp::BaseApp() = default;

BaseApp::~BaseApp() { FocusHandler::DeleteAll(); }

namespace {

// A frame closed while it was built stays until its sections returned, and is not there any
// more for the program.
bool isClosedFrame(const wxWindow* window) {
    // The cast gives null for any other kind of top-level window, so such a window counts as open
    // here.
    const auto* frame = dynamic_cast<const FrameWindow*>(window);
    return frame && frame->isClosing();
}

}  // namespace

int BaseApp::OnRun() {
    const bool open = std::any_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), [this](wxWindow* window) {
        return !IsScheduledForDestruction(window) && !isClosedFrame(window);
    });
    if (!open) {
        // wxWidgets normally frees windows awaiting destruction from its event loop; none will run
        // on this path, so they are deleted directly.
        DeletePendingObjects();
        return 0;
    }
    return wxApp::OnRun();
}

bool BaseApp::ExitApp(bool confirm) {
    confirmExitFlag = confirm;
    wxWindow* top = GetTopWindow();
    if (!top || isClosedFrame(top)) return false;
    // Set before Close, because the frame's close handler runs inside that call and looks at the
    // flag.
    closingFlag = true;
    return top->Close(false);
}

bool BaseApp::ConfirmExit() {
    if (!confirmExitFlag) return true;
    MessageDialog box(nullptr, resolveText("%CancelRusure%").ToWxString(),
                      resolveText("%CancelRusureTitle%").ToWxString(), kStyleYesNoDefaultNo);
    // Any answer other than wxID_NO lets the close go on.
    return box.ShowModal() != wxID_NO;
}

WindowTemplate* BaseApp::FindTemplate(const CStdString& name) {
    CStdString key(name);
    // Map keys have to be upper-case to be found: "main" and "Main" both look up "MAIN".
    key.MakeUpper();
    const auto it = templateMap.find(key);
    return it == templateMap.end() ? nullptr : it->second.get();
}

TemplateItem* BaseApp::FindTemplateItem(const CStdString& templateName, const CStdString& itemName) {
    WindowTemplate* found = FindTemplate(templateName);
    return found ? found->FindItem(itemName) : nullptr;
}

void BaseApp::adoptObjects(const std::vector<ControlData*>& objects) {
    for (ControlData* object : objects) ownedObjects.emplace_back(object);
}

bool BaseApp::BuildTemplates(const CStdString& path) {
    const PathObject file(path);
    if (!FileOp::FileExists(file)) {
        getDebugLog() << "BaseApp::BuildTemplates: XML file does not exist: " << file.getFullPath() << std::endl;
        return false;
    }
    XmlDocument document(path);
    const XmlElement* root = document.Parse();
    if (!root || !root->GetName().EqualsNoCase("GUI")) {
        getDebugLog() << "BaseApp::BuildTemplates: Invalid XmlElement." << std::endl;
        return false;
    }
    GuiElement description(*root);
    // The windows' pixels are the screen's once they are built: they fit it first.
    const std::array<int, 2> largest = description.LargestWindow();
    fitDescriptionToScreen(largest[0], largest[1]);
    const bool built = description.BuildTemplates(templateMap, kRootTemplate);
    ControlDataList made;
    description.GetControlData(made);
    // Ownership is taken even when building failed, so the controls made so far are still freed
    // with the application.
    adoptObjects(made);
    return built;
}
