#pragma once
// The lines of a CR LF text file of a test machine (the debug log), read back by tests.

#include <filesystem>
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

}  // namespace guitest
