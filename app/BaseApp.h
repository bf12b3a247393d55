#pragma once
// The application class between the toolkit's wxApp and the uninstaller: what the window
// framework needs for the whole run, the history of visited windows, and the two flags that
// steer the end of the run. Scripts and the main frame end the run through ExitApp and
// ConfirmExit.

#include <vector>

#include <wx/app.h>

#include "foundation/CStdStr.h"
#include "gui/GuiApplication.h"

class BaseApp : public wxApp, public GuiApplication {
public:
    BaseApp();
    ~BaseApp() override;
    BaseApp(const BaseApp&) = delete;
    BaseApp& operator=(const BaseApp&) = delete;

    // Records whether the end is to be confirmed and asks the top window to close (a close
    // it may refuse). False, with nothing else changed, when there is no top window.
    bool ExitApp(bool confirm) override;
    // Whether the close may happen: at once without confirmation, else the user's answer.
    bool ConfirmExit() override;
    bool& confirmExit() override { return confirmExitFlag; }
    bool& closing() override { return closingFlag; }

    // The templates come from the window framework's GUI description, which this build does
    // not have yet: no template is ever found.
    WindowTemplate* FindTemplate(const CStdStr<char>& name) override;
    TemplateItem* FindTemplateItem(const CStdStr<char>& templateName, const CStdStr<char>& itemName) override;

    // Builds the window templates from the XML GUI description at the path.
    bool BuildTemplates(const CStdStr<char>& path);

    // Windows left with "capture", kept for going back.
    std::vector<CStdStr<char>>& windowHistory() override { return windowHistory_; }

    bool confirmExitFlag = true;
    // Set once ExitApp has asked the top window to close; the frame's close handler then
    // asks ConfirmExit directly.
    bool closingFlag = false;

private:
    std::vector<CStdStr<char>> windowHistory_;
};
