#include "app/BaseApp.h"

#include <wx/window.h>

#include "gui/MessageDialog.h"
#include "foundation/DebugLog.h"
#include "foundation/FileOp.h"
#include "foundation/PathObject.h"
#include "foundation/Resolver.h"
#include "foundation/XmlDocument.h"

BaseApp::BaseApp() = default;

BaseApp::~BaseApp() = default;

bool BaseApp::ExitApp(bool confirm) {
    confirmExitFlag = confirm;
    wxWindow* top = GetTopWindow();
    if (!top) return false;
    closingFlag = true;
    return top->Close(false);
}

bool BaseApp::ConfirmExit() {
    if (!confirmExitFlag) return true;
    MessageDialog box(nullptr, resolveText("%CancelRusure%").ToWxString(),
                      resolveText("%CancelRusureTitle%").ToWxString(), kStyleYesNoDefaultNo);
    return box.ShowModal() != wxID_NO;
}

WindowTemplate* BaseApp::FindTemplate(const CStdStr<char>&) { return nullptr; }

TemplateItem* BaseApp::FindTemplateItem(const CStdStr<char>&, const CStdStr<char>&) { return nullptr; }

bool BaseApp::BuildTemplates(const CStdStr<char>& path) {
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
    // The window templates themselves come from the GUI description elements of the
    // window framework, which this build does not have yet: no templates, so no wizard.
    return false;
}
