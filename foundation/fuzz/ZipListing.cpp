// Zip archives as the unzip action lists and extracts them: the directory, the entry names
// with their refusal rules, and each entry's data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<CStdString> names;
    ZipCheckBytes(bytes, names);
    for (const auto& name : names) {
        if (!isSafeZipEntryName(name)) __builtin_trap();  // a listed name is one extraction would write
    }
    return 0;
}
