// The built-in functions that belong to the newer script language itself and to the
// application: "PrinterBusy" and "ExitApp".

#include "foundation/DebugLog.h"
#include "foundation/RebootReplace.h"
#include "gui/GuiApplication.h"
#include "script/CGFControl.h"
#include "script/ScriptControl.h"
#include "script/ScriptNames.h"

namespace {

using Arguments = std::vector<CStdString>;

// Kept for scripts that call it; it does nothing.
int builtinPrinterBusy(Arguments&, BuiltinResults&) { return 0; }

// ExitApp([confirm word[, restart word]]): asks the application to end, confirming when the
// first word is "prompt"; the restart flag becomes whether the second is "reboot".
int builtinExitApp(Arguments& arguments, BuiltinResults&) {
    if (arguments.size() > 2) {
        getDebugLog() << "Number of arguments is incorrect" << std::endl;
        return 1;
    }
    arguments.resize(2);
    const bool confirm = arguments[0].EqualsNoCase(kOptionPrompt);
    setRebootRequired(arguments[1].EqualsNoCase(kOptionReboot));
    if (GuiApplication* application = ScriptControl::application()) application->ExitApp(confirm);
    return 0;
}

}  // namespace

bool registerEngineFunctions(BuiltinFunctionRegistry& registry) {
    registry.insert({"PrinterBusy", builtinPrinterBusy});
    return true;
}

bool registerAppFunctions(BuiltinFunctionRegistry& registry) {
    registry.insert({"ExitApp", builtinExitApp});
    return true;
}
