#pragma once
// The application class between the toolkit's wxApp and the uninstaller: what the window
// framework needs for the whole run, the history of visited windows, and the two flags that
// steer the end of the run. Scripts and the main frame end the run through ExitApp and
// ConfirmExit.

#include <memory>
#include <vector>

#include <wx/app.h>

#include "foundation/CStdStr.h"
#include "gui/ControlData.h"
#include "gui/GuiApplication.h"
#include "gui/TemplateItem.h"

class BaseApp : public wxApp, public GuiApplication {
public:
    BaseApp();
    ~BaseApp() override;
    BaseApp(const BaseApp&) = delete;
    BaseApp& operator=(const BaseApp&) = delete;

    // The toolkit's main loop, unless the main frame is gone already (closed while it was
    // built): the loop ends when the last frame goes, and would wait for good without one.
    int OnRun() override;

    // Records whether the end is to be confirmed and asks the top window to close (a close
    // it may refuse). False, with nothing else changed, when there is no top window (a frame
    // whose close went through counts as none).
    bool ExitApp(bool confirm) override;
    // Whether the close may happen: at once without confirmation, else the user's answer.
    bool ConfirmExit() override;
    bool& confirmExit() override { return confirmExitFlag; }
    bool& closing() override { return closingFlag; }

    // Template names are looked up upper-cased; items ignoring case.
    WindowTemplate* FindTemplate(const CStdString& name) override;
    TemplateItem* FindTemplateItem(const CStdString& templateName, const CStdString& itemName) override;

    // Builds the window templates from the XML GUI description at the path: the root's own
    // controls as "ROOT", every window under its ID.
    bool BuildTemplates(const CStdString& path);
    // Takes over the control descriptions made while building the templates.
    void adoptObjects(const std::vector<ControlData*>& objects);
    const TemplateMap& templates() const { return templateMap; }

    // Windows left with "capture", kept for going back.
    std::vector<CStdString>& windowHistory() override { return windowHistory_; }

    bool confirmExitFlag = true;
    // Set once ExitApp has asked the top window to close; the frame's close handler then
    // asks ConfirmExit directly.
    bool closingFlag = false;

private:
    std::vector<CStdString> windowHistory_;
    // Deleted after the templates whose items point into them.
    std::vector<std::unique_ptr<ControlData>> ownedObjects;
    TemplateMap templateMap;
};
