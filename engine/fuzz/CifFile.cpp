// The CIF reader on any file: component files come with a package from outside. The input is
// read as a CIF file, its defines are loaded with an answers file, and every section is read
// the ways the factory reads them: values with their defines, conditional values, action
// lists in both modes, and requirement sections checked and evaluated.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/CifFile.h"
#include "foundation/IniFile.h"
#include "platform/fuzz/FuzzMachine.h"

namespace {

// The answers file the defines may read.
struct Answers {
    Answers() {
        answers.SetValue("Printer", "InstallDir", "C:\\Apps\\");
        answers.SetValue("Printer", "Color", "blue");
        answers.SetValue("Printers", "A", "1");
        answers.SetValue("Install", "InstallDir", "C:\\Install");
    }
    IniFile answers;
};

IniFile& answers() {
    static Answers a;
    return a.answers;
}

void readSection(CifFile& file, CifSection& section) {
    const CStdString name = section.GetName();
    CStdString key, value, first;
    for (bool more = section.First(); more && section.GetCurrentValue(key, value); section.Next()) {
        if (first.empty()) first = key;
        section.GetValue(key, value);
    }
    section.getConditionalValue(first, value);
    section.getConditionalValue("Requires", value);

    std::vector<CStdString> lines;
    file.GetActions("Suite", name, lines, false);
    const std::size_t cut = name.rfind('_');
    if (cut != std::string::npos && cut > 0) {
        const CStdString component = name.substr(0, cut);
        if (CifExtReq* requirements = file.getExtReq(component, "_ExtReq")) {
            requirements->isValid();
            requirements->IsExtReqSatisfied();
        }
        file.GetActions(component, name.substr(cut), lines, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::writeFuzzFile("C:\\fuzz\\input.cif", data, size);
    CifFile file;
    file.Read("C:\\fuzz\\input.cif");
    file.loadDefines(&answers());
    file.setComponent("Suite.Printer#Copy");
    for (std::size_t i = 0; i < file.GetSectionCount(); ++i)
        if (auto* section = dynamic_cast<CifSection*>(file.GetSectionAt(i))) readSection(file, *section);
    file.getInstallDir("Suite.Printer#Copy");
    file.reset();
    file.loadDefines(nullptr);
    file.getInstallDir("Printer");
    return 0;
}
