// The window description from outside: the input is the description file in the
// configuration folder; a part after a line "----" becomes "part.xml" beside it, for the
// description to include. Templates are built as at start-up, without a screen. The files
// read on the way go through the machine's file-state and drive caches, checked after every step.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/XmlDocument.h"
#include "gui/ControlData.h"
#include "gui/DisplayMetrics.h"
#include "gui/GuiElement.h"
#include "platform/SystemFolders.h"
#include "platform/fuzz/FuzzChecks.h"
#include "platform/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        plat::fuzzMachine();
        plat::setModuleFileName("C:\\Program Files\\Acme\\Bin\\uninstaller.exe");
        setFixedDisplayMetrics(96);
        return true;
    }();
    (void)ready;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find("\n----\n");
    const std::string main = input.substr(0, cut);
    const std::string part = cut == std::string::npos ? std::string() : input.substr(cut + 6);
    const std::string config = "C:\\Program Files\\Acme\\Config\\";
    plat::fuzzMachine().writeFile(config + "input.xml", main);
    plat::fuzzMachine().writeFile(config + "part.xml", part);
    plat::checkFuzzMachineCaches();

    XmlDocument document(config + "input.xml");
    const XmlElement* root = document.Parse();
    plat::checkFuzzMachineCaches();
    if (!root) return 0;
    TemplateMap templates;
    GuiElement element(*root);
    element.BuildTemplates(templates, "ROOT");
    plat::checkFuzzMachineCaches();
    ControlDataList made;
    element.GetControlData(made);
    plat::checkFuzzMachineCaches();
    for (const auto& [name, items] : templates) {
        for (const TemplateItem& item : *items) {
            if (item.controlData) (void)item.controlData->GetText().size();
        }
    }
    for (ControlData* description : made) delete description;
    return 0;
}
