#pragma once
// Demo machines for the end-to-end tests: the demo product installed by its recipe
// (demo/install) with the programs of this build, and what a machine holds that the suite's
// install or removal could change, so two machines can be compared.
//
// Needs MACHINE_TOOL, UNINSTALLER_EXE, ENGINE_DLL and DEMO_DIR defined by the build.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/RegFile.h"
#include "platform/Services.h"
#include "platform/Spooler.h"

namespace demo {

namespace fs = std::filesystem;

// Runs a host program and waits for it; its exit code, or -1.
inline int runHost(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::setenv("MACHINE_TOOL", MACHINE_TOOL, 1);
        ::setenv("UNINSTALLER_EXE", UNINSTALLER_EXE, 1);
        ::setenv("ENGINE_DLL", ENGINE_DLL, 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A new machine in the folder with the suite installed, or only what was there before it.
inline bool install(const fs::path& folder, bool baseOnly) {
    std::vector<std::string> args{"bash", DEMO_DIR "/install", folder.string()};
    if (baseOnly) args.push_back("--base-only");
    return runHost(args) == 0;
}

inline std::string readHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Everything of a machine that the suite's install or removal could change.
struct MachineState {
    std::vector<std::string> files;  // "path" for a folder, "path = content" for a file
    std::string registry;
    std::vector<std::string> printers, drivers, ports, services;
};

// The current machine's state; `skip` names files that only the run itself leaves.
inline MachineState machineState(const std::set<std::string>& skip = {}) {
    MachineState s;
    const fs::path drive = plat::Machine::current()->root() / "drive_c";
    std::set<fs::path> skipped;
    for (const auto& winPath : skip) {
        fs::path host;
        if (plat::toHost(winPath, host)) skipped.insert(host);
    }
    for (auto it = fs::recursive_directory_iterator(drive); it != fs::recursive_directory_iterator(); ++it) {
        if (skipped.count(it->path())) continue;
        std::string entry = "C:/" + fs::relative(it->path(), drive).generic_string();
        if (it->is_regular_file()) entry += " = " + readHostFile(it->path());
        s.files.push_back(entry);
    }
    std::sort(s.files.begin(), s.files.end());
    std::string error;
    EXPECT_TRUE(plat::exportRegText(*plat::Machine::current(), "", s.registry, error)) << error;
    for (const auto& p : plat::listPrinters())
        s.printers.push_back(p.name + "|" + p.driverName + "|" + p.portName + "|" + p.shareName);
    for (const auto& d : plat::listPrinterDrivers()) {
        std::string entry = d.name + "|" + d.environment + "|" + d.driverPath + "|" + d.dataFile + "|" + d.configFile;
        for (const auto& f : d.dependentFiles) entry += "|" + f;
        s.drivers.push_back(entry);
    }
    for (const auto& p : plat::listPorts()) s.ports.push_back(p.name + "|" + p.monitorName);
    for (const auto& r : plat::listServices())
        s.services.push_back(r.config.name + "|" + std::to_string(r.status.currentState) + "|" + r.config.binaryPath);
    return s;
}

// Sections and their entries, names ignoring case: a log's content without its order.
using LogContent = std::map<std::string, std::map<std::string, std::string>>;

inline std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    return text;
}

inline LogContent logContent(const char* winPath) {
    LogContent content;
    IniFile log;
    if (!log.Read(winPath)) return content;
    for (std::size_t i = 0; i < log.GetSectionCount(); ++i) {
        IniSection* section = log.GetSectionAt(i);
        auto& entries = content[lower(section->GetName())];
        CStdStr<char> name, value;
        for (bool more = section->First(); more && section->GetCurrentValue(name, value); section->Next())
            entries[lower(name)] = value;
    }
    return content;
}

}  // namespace demo
