#pragma once
// Runs a shell command (or the `machine` tool of the build on a test machine) and gives what
// it printed (standard output, then standard error), led by "exit N: " when it did not end
// with 0.

#include <cstdio>
#include <string>

#include "platform/TestMachine.h"
#include "BuildPaths.h"

inline std::string runShellCommand(const std::string& command) {
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return "popen failed";
    std::string printed;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed.append(buffer, n);
    const int status = pclose(pipe);
    return status == 0 ? printed : "exit " + std::to_string(status) + ": " + printed;
}

inline std::string runMachineTool(const plat::TestMachine& tm, const std::string& verb, const std::string& arguments) {
    return runShellCommand(std::string("'") + MACHINE_TOOL + "' " + verb + " '" + tm.root().string() + "' " + arguments);
}
