// SZDD files and cabinets as the setup library and the LZ functions decode them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Decompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    plat::CompressedInfo info;
    if (plat::probeCompressed(bytes, info)) {
        std::string out;
        if (plat::expandCompressed(bytes, out) && info.type == plat::kCompressionLz && out.size() != info.expandedSize)
            __builtin_trap();  // an expansion that succeeds gives what the header promised
    }
    return 0;
}
