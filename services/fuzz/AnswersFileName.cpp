// A printer's or driver's name in the answers file: entries come from files people write and
// the names from the spooler, which takes any. Every entry decodes; every name is written as an
// entry the INI format holds and that decodes to the name again. The input read as a whole
// answers file gives names that, written and read again, come back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/fuzz/FuzzMachine.h"
#include "services/AnswersFile.h"

namespace {

std::vector<CStdString> printers(IniFile& answers) {
    std::vector<CStdString> names;
    for (const auto& [name, value] : IniPairs(answers.GetSection(AnswersFile::kPrintersSection))) names.push_back(name);
    return names;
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
    if (printers(again) != printers(answers)) std::abort();
    return 0;
}
