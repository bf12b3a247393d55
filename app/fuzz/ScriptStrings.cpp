// The uninstaller's script strings and formats, as a script or a control's value brings them:
// the input is resolved ("#", "@", "!" and text keys), used as a printf-style piece with one
// text, and as WriteToScript's dotted target and value (split at the first NUL byte).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/UninstallApp.h"
#include "foundation/DebugLog.h"
#include "platform/SystemFolders.h"
#include "platform/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::fuzzMachine();
    plat::setModuleFileName("C:\\fuzz\\uninstaller.exe");
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    {
        UninstallApp app;
        app.answersFile.SetValue("Printers", "Office", "2");
        (*app.variableMap)["Where"] = "Uninstall.Printers";
        CStdString out;
        app.uninstallScript.resolveString(input, out);
        formatWithText(input, "text");
        std::vector<CStdString> arguments{input.substr(0, nul)};
        if (nul != std::string::npos) arguments.push_back(input.substr(nul + 1));
        app.uninstallScript.RunScript("WriteToScript", arguments);
        arguments.insert(arguments.begin(), "%s-%d-%");
        arguments.push_back("Target");
        app.uninstallScript.RunScript("FormatStringEx", arguments);
    }
    getDebugLog().setFileName("");
    return 0;
}
