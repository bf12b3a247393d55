// The TrueType name-table reader on any bytes: font files come from the package's media.
// Seeds are fonts written by plat::makeTrueTypeFont (family and subfamily pairs, UTF-16-only
// names, a name table past the end of the file) and a few damaged headers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/TrueTypeNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view font(reinterpret_cast<const char*>(data), size);
    for (std::uint16_t id : {1, 2, 4}) {
        std::string text = "stale";
        const TrueTypeName result = findTrueTypeName(font, id, text);
        // A found name is non-empty 8-bit text cut at its first NUL; nothing else leaves text.
        if ((result == TrueTypeName::kFound) != !text.empty()) std::abort();
        if (text.find('\0') != std::string::npos || text.size() > 0xFFFF) std::abort();
    }
    return 0;
}
