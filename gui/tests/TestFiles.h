#pragma once
// Files tests read back: a CR LF text file of a test machine (the debug log) as lines, and a
// file of the host (the source tree's demo product) whole.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/TestMachine.h"

namespace guitest {

inline std::vector<std::string> machineFileLines(const plat::TestMachine& machine, const std::string& winPath) {
    std::vector<std::string> lines;
    if (!std::filesystem::exists(machine.host(winPath))) return lines;
    const std::string text = machine.readFile(winPath);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

inline std::string readHostFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace guitest
