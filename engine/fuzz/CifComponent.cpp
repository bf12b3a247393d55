// The component factory on any CIF file: component files come with a package from outside.
// Every section that is not an action, requirement or define section is asked for as a
// component (plain and with a requested name); the lists are weighed, nothing is performed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/CifFile.h"
#include "engine/Component.h"
#include "engine/CustomFactory.h"
#include "platform/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::writeFuzzFile("C:\\fuzz\\input.cif", data, size);
    CifFile file;
    file.SetFileName("C:\\fuzz\\input.cif");
    file.Read(file.GetFileName());
    file.loadDefines(nullptr);
    std::vector<CStdString> names;
    for (std::size_t i = 0; i < file.GetSectionCount() && names.size() < 16; ++i) {
        const CStdString name = file.GetSectionAt(i)->GetName();
        if (name.find('_') == std::string::npos && !name.EqualsNoCase("Defines")) names.push_back(name);
    }
    CustomFactory factory;
    for (const auto& name : names) {
        for (const CStdString& request : {name, "Suite." + name + "#Copy"}) {
            std::unique_ptr<InstallComponent> component(factory.doMake(request, file));
            if (component) {
                component->getInstallWeight();
                component->dump();
            }
        }
    }
    return 0;
}
