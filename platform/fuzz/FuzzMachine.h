#pragma once
// For fuzz targets that touch files: one fresh machine per process, made on first use (a
// machine costs far more than an input) and removed when the process ends. Inputs run one
// after another on it, so a target writes its input where the previous one was.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/TestMachine.h"

namespace plat {

inline TestMachine& fuzzMachine() {
    static TestMachine machine;
    return machine;
}

// Writes the input as the file at a Windows path on the fuzz machine.
inline void writeFuzzFile(const std::string& winPath, const std::uint8_t* data, std::size_t size) {
    fuzzMachine().writeFile(winPath, std::string(reinterpret_cast<const char*>(data), size));
}

}  // namespace plat
