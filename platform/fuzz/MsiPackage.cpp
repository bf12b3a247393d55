// The package files the machine's stand-in Windows Installer reads.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/StandInPrograms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::MsiPackage package;
    plat::parseMsiPackage(std::string(reinterpret_cast<const char*>(data), size), package);
    return 0;
}
