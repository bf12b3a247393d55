#pragma once
// What a page window asks of the script host: run its own sections and its controls' event
// sections, run the command lines those queued, and resolve script strings. The host sits
// above the windows and fills this in at start-up; GUI tests install a recorder instead.

#include "foundation/CStdStr.h"

class wxWindow;

class PageScript {
public:
    virtual ~PageScript() = default;

    // Each queues the section "<window>.Init" (".Load", ".EnableControls", ".Close") and
    // returns whether a section was found; nothing runs before runPending.
    virtual bool runWindowInit(const CStdString& window) = 0;
    virtual bool runWindowLoad(const CStdString& window) = 0;
    virtual bool runEnableControls(const CStdString& window) = 0;
    // Falls back to "Main.Close" when the window has no close section of its own.
    virtual bool runWindowClose(const CStdString& window) = 0;
    // Queues "<window>.<control>.<event>".
    virtual bool runControlEvent(const CStdString& window, const CStdString& control,
                                 const CStdString& event) = 0;
    // Runs the queued command lines on behalf of the parent; false when a Break ended them.
    virtual bool runPending(wxWindow* parent) = 0;
    // Turns a script string into its text; input and output may be the same object.
    virtual bool resolveString(const CStdString& input, CStdString& output) = 0;
};

// The process-wide host the windows call (none until the application sets one).
PageScript* getPageScript();
void setPageScript(PageScript* script);
