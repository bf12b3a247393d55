#pragma once
// What windows and the script host ask of the application object: the window templates,
// the two flags that steer the end of the run, the exit request and the history of visited
// windows. The application class of the program implements it next to the toolkit's wxApp.

#include <vector>

#include "foundation/CStdStr.h"

class TemplateItem;
class WindowTemplate;

class GuiApplication {
public:
    virtual ~GuiApplication() = default;

    // Template names are stored upper-cased; null for a name that is not there.
    virtual WindowTemplate* FindTemplate(const CStdString& name) = 0;
    // The template's item of that name (ignoring case); null when either is missing.
    virtual TemplateItem* FindTemplateItem(const CStdString& templateName, const CStdString& itemName) = 0;

    // Records whether the end is to be confirmed and asks the top window to close.
    virtual bool ExitApp(bool confirm) = 0;
    // Whether the close may happen.
    virtual bool ConfirmExit() = 0;
    // True while the application does work that cannot be stopped halfway (a removal by the
    // engine): the main frame then ignores a person's close request.
    virtual bool isBusy() { return false; }
    virtual bool& confirmExit() = 0;
    virtual bool& closing() = 0;

    // Windows left with "capture", kept for going back.
    virtual std::vector<CStdString>& windowHistory() = 0;
};
