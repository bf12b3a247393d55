// Text keys and built-in variables: a language file and a text to resolve, both from
// outside. The input is the language file, a NUL byte, then the text (without a NUL, the
// whole input is the text and the table stays as the last input left it).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/BuiltinVariables.h"
#include "foundation/NlsFile.h"
#include "foundation/Resolver.h"
#include "platform/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* split = size ? static_cast<const char*>(std::memchr(bytes, '\0', size)) : nullptr;
    CStdString text(bytes, size);
    if (split) {
        const std::size_t fileSize = static_cast<std::size_t>(split - bytes);
        plat::writeFuzzFile("C:\\fuzz\\NLS\\en.nls", data, fileSize);
        NlsFile::InitializeFromFiles("C:\\fuzz\\NLS", "en");
        text.assign(split + 1, size - fileSize - 1);
    } else {
        plat::fuzzMachine();
    }
    resolveText(text);
    replaceVariables(text);
    return 0;
}
