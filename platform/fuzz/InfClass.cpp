// The [Version] section of an INF file as the device-setup library reads it for the class
// of a driver (INF files come with drivers from anywhere). A GUID it finds is parsed too.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Devices.h"
#include "platform/InfVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string name, guid, value;
    if (plat::readInfClass(bytes, name, guid)) {
        plat::Guid parsed;
        if (plat::parseGuid(guid, parsed) && plat::guidText(parsed).size() != 38) __builtin_trap();
    }
    plat::readInfVersionValue(bytes, "CatalogFile", value);
    return 0;
}
