/*
 * Reaches the running application object through the GuiApplication interface by a cross-cast,
 * giving null when no application exists or it lacks that interface.
 */
#include "gui/GuiApplication.h"

#include <wx/app.h>

GuiApplication* getGuiApplication() { return dynamic_cast<GuiApplication*>(wxApp::GetInstance()); }
