#pragma once
// Product setup before any window exists: the product description, the debug log's default
// file, the language table, the driver catalogue and the product's script variables; then
// the question whether the running Windows is one of the product's platforms. The same
// setup serves an installer; the uninstaller always runs it in uninstall mode.

#include "foundation/CStdStr.h"
#include "foundation/PathObject.h"
#include "script/ScriptExtension.h"

class ComponentInfoMap;

class InstallGuiApp {
public:
    // Always true; failures are logged by the steps themselves.
    static bool OnInit(const CStdString& language, VariableMap* variables, bool uninstallMode,
                       ComponentInfoMap* components);
};

// The configuration folder: "Config" beside the program's folder (any letter case).
PathObject configFolder();

// True when the running system carries one of the tags of the product's "Platform" list,
// or when the product names no platforms.
bool checkPlatform();
bool initLanguage(const CStdString& language, VariableMap* variables);
// With the flag the catalogue is "Drivers.ini" of the configuration folder; without it the
// printer INFs of the product's driver folders.
bool initDriverCatalogue(bool useCatalogueFile);
// Adds the product's "Variables" whose names the map does not hold yet; false without a map.
bool applyProductVariables(VariableMap* variables);
// The installer's check of the components and of the machine against the product's
// requirements (into a map of its own when none is given); sets the SYSREQ_ variables
// from the product's figures when a variable map is given. Always true.
bool checkSystemRequirements(ComponentInfoMap* components, VariableMap* variables);
