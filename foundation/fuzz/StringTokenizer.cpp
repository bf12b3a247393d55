// The tokenizer cutting command lines, INF values and lists from outside. The first byte
// picks the delimiter's place in a small set and the flags; the rest is the text.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/StringTokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char kDelimiters[] = {',', ' ', ';', '|', '\\', '"', '=', '\t'};
    const char delimiter = kDelimiters[data[0] & 7];
    const std::uint32_t flags = (data[0] >> 3) & 7;
    const CStdString text(reinterpret_cast<const char*>(data + 1), size - 1);

    StringTokenizer all(text, delimiter, flags);
    std::vector<CStdString> tokens;
    all.getAllTokens(tokens);

    StringTokenizer stepwise(text, delimiter, flags);
    CStdString token;
    std::size_t count = 0;
    // Both walks cut the same tokens.
    while (stepwise.hasMoreTokens() && stepwise.nextToken(token)) {
        if (count >= tokens.size() || token != tokens[count]) __builtin_trap();
        ++count;
    }
    if (count != tokens.size()) __builtin_trap();
    return 0;
}
