#pragma once
// The demo product's files in the source tree, for the tests that run its scripts.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "BuildPaths.h"

namespace scripttest {

// A file of the source tree (the demo product's files).
inline std::string sourceFile(const std::string& relative) {
    std::ifstream file(std::string(UNINSTALLER_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The demo's listing of what the wizard's first sections yield: its command lines, and the
// trace lines ("[...]", each with its line end) appended to `trace`; ";" starts a comment.
inline std::vector<std::string> demoListing(std::string& trace) {
    std::vector<std::string> commands;
    std::istringstream listing(sourceFile("demo/expected/uninstall-main-load.txt"));
    for (std::string line; std::getline(listing, line);) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            trace += line + "\r\n";
        } else {
            commands.push_back(line);
        }
    }
    return commands;
}

}  // namespace scripttest
