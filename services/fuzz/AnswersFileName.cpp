// A printer's or driver's name in the answers file: entries come from files people write and
// the names from the spooler, which takes any. Every entry decodes; every name is written as an
// entry the INI format holds and that decodes to the name again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/IniFile.h"
#include "services/AnswersFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CStdString text(reinterpret_cast<const char*>(data), size);
    const CStdString name = AnswersFile::decodeName(text);
    for (const CStdString& subject : {text, name}) {
        const CStdString entry = AnswersFile::encodeName(subject);
        if (!IniFile::HoldsName(entry) || AnswersFile::decodeName(entry) != subject) std::abort();
    }
    return 0;
}
