// The CIF reader on any file: component files come with a package from outside. The input is
// read as a CIF file, its defines are loaded with an answers file, and every section is read
// the ways the factory reads them: values with their defines, conditional values, action
// lists in both modes, and requirement sections checked and evaluated.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/CifFile.h"
#include "foundation/IniFile.h"
#include "platform/TestMachine.h"

namespace {

// One machine for the whole run: making one per input would cost more than the input.
struct Machine {
    Machine() : tm("xp") {
        answers.SetValue("Printer", "InstallDir", "C:\\Apps\\");
        answers.SetValue("Printer", "Color", "blue");
        answers.SetValue("Printers", "A", "1");
        answers.SetValue("Install", "InstallDir", "C:\\Install");
    }
    plat::TestMachine tm;
    IniFile answers;
};

Machine& machine() {
    static Machine m;
    return m;
}

void readSection(CifFile& file, CifSection& section) {
    const CStdStr<char> name = section.GetName();
    CStdStr<char> key, value, first;
    for (bool more = section.First(); more && section.GetCurrentValue(key, value); section.Next()) {
        if (first.empty()) first = key;
        section.GetValue(key, value);
    }
    section.getConditionalValue(first, value);
    section.getConditionalValue("Requires", value);

    std::vector<CStdStr<char>> lines;
    file.GetActions("Suite", name, lines, false);
    const std::size_t cut = name.rfind('_');
    if (cut != std::string::npos && cut > 0) {
        const CStdStr<char> component = name.substr(0, cut);
        if (CifExtReq* requirements = file.getExtReq(component, "_ExtReq")) {
            requirements->isValid();
            requirements->IsExtReqSatisfied();
        }
        file.GetActions(component, name.substr(cut), lines, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Machine& m = machine();
    m.tm.writeFile("C:\\fuzz\\input.cif", std::string(reinterpret_cast<const char*>(data), size));
    CifFile file;
    file.Read("C:\\fuzz\\input.cif");
    file.loadDefines(&m.answers);
    file.setComponent("Suite.Printer#Copy");
    for (std::size_t i = 0; i < file.GetSectionCount(); ++i)
        if (auto* section = dynamic_cast<CifSection*>(file.GetSectionAt(i))) readSection(file, *section);
    file.getInstallDir("Suite.Printer#Copy");
    file.reset();
    file.loadDefines(nullptr);
    file.getInstallDir("Printer");
    return 0;
}
