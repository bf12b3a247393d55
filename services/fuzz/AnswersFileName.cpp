// A printer's or driver's name in the answers file: entries come from files people write and
// the names from the spooler, which takes any. Every entry decodes; every name is written as an
// entry the INI format holds and that decodes to the name again. The input read as a whole
// answers file gives sections, printers and drivers that, written and read again, come back the
// same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/fuzz/FuzzMachine.h"
#include "services/AnswersFile.h"

namespace {

// The sections, then the printers and the drivers, by name.
std::vector<CStdString> names(IniFile& answers) {
    std::vector<CStdString> out;
    for (std::size_t i = 0; i < answers.GetSectionCount(); ++i) out.push_back(answers.GetSectionAt(i)->GetName());
    for (const char* section : {AnswersFile::kPrintersSection, AnswersFile::kDriversSection}) {
        out.emplace_back();
        for (const auto& [name, value] : IniPairs(answers.GetSection(section))) out.push_back(name);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CStdString text(reinterpret_cast<const char*>(data), size);
    const CStdString name = AnswersFile::decodeName(text);
    for (const CStdString& subject : {text, name}) {
        const CStdString entry = AnswersFile::encodeName(subject);
        if (!IniFile::HoldsName(entry) || AnswersFile::decodeName(entry) != subject) std::abort();
    }

    plat::writeFuzzFile("C:\\fuzz\\input.isf", data, size);
    IniFile answers;
    if (!AnswersFile::read(answers, "C:\\fuzz\\input.isf")) return 0;
    answers.SetValue(AnswersFile::kPrintersSection, name, "2");
    if (!AnswersFile::write(answers, "C:\\fuzz\\output.isf")) return 0;
    IniFile again;
    AnswersFile::read(again, "C:\\fuzz\\output.isf");
    if (names(again) != names(answers)) std::abort();
    return 0;
}
