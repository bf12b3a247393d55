#pragma once
// Demo machines for the end-to-end tests: the demo product installed by its recipe
// (demo/install) with the programs of this build, and what a machine holds that the suite's
// install or removal could change, so two machines can be compared.
//
// Needs MACHINE_TOOL, UNINSTALLER_EXE, ENGINE_DLL, SETUP_EXE and DEMO_DIR defined by the build.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/RegFile.h"
#include "platform/Services.h"
#include "platform/Spooler.h"
#include "platform/fixtures/Services.h"
#include "platform/fixtures/Spooler.h"
#include "BuildPaths.h"

namespace demo {

namespace fs = std::filesystem;

// Where the demo's recipe puts the suite's program, and what every run of it writes.
inline const char* const kProgram = "C:\\Program Files\\Demo Printer Suite\\Uninstall\\uninstaller.exe";
inline const char* const kAnswers = "C:\\WINDOWS\\Temp\\uninstall.isf";
inline const char* const kUlf = "C:\\WINDOWS\\system32\\QenFiles.ulf";

// Runs the suite's uninstaller on the current machine as a shell starts it, for at most a
// minute; its exit code.
inline std::uint32_t runUninstaller(const std::string& arguments) {
    plat::Process process;
    EXPECT_TRUE(plat::createProcess("\"" + std::string(kProgram) + "\" " + arguments, {}, process))
        << plat::lastError();
    std::uint32_t exitCode = 0xFFFFFFFFu;
    if (!plat::waitProcess(process, 60000, exitCode)) {
        ::kill(process.pid, SIGKILL);
        plat::waitProcess(process, 0xFFFFFFFFu, exitCode);
        ADD_FAILURE() << "the uninstaller did not end";
    }
    return exitCode;
}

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
        // The recipe's own default is the setup of the preset's build, which another build
        // may not have, or have from another version of the tree.
        ::setenv("SETUP_EXE", SETUP_EXE, 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A new machine in the folder with the suite installed, or only what was there before it;
// `cgf`: the wizard's script in the CGF language.
inline bool install(const fs::path& folder, bool baseOnly, bool cgf = false) {
    std::vector<std::string> args{"bash", DEMO_DIR "/install", folder.string()};
    if (baseOnly) args.push_back("--base-only");
    if (cgf) args.push_back("--cgf");
    return runHost(args) == 0;
}

// The suite installed on a machine that install(folder, true) made.
inline bool installSuite(const fs::path& folder, bool cgf = false) {
    std::vector<std::string> args{"bash", DEMO_DIR "/install", folder.string(), "--suite-only"};
    if (cgf) args.push_back("--cgf");
    return runHost(args) == 0;
}

inline std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    return text;
}

// The machine tool's snapshot of the machine in the folder, one line per item, without the
// journal (what happened on the way, not what is there) and without the files named in `skip`
// (Windows paths, compared ignoring case). Empty when the tool fails.
inline std::vector<std::string> machineSnapshot(const fs::path& folder, const std::vector<std::string>& skip = {}) {
    std::vector<std::string> lines;
    const std::string command = std::string("'") + MACHINE_TOOL + "' snapshot '" + folder.string() + "'";
    FILE* tool = ::popen(command.c_str(), "r");
    if (!tool) return lines;
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, tool)) > 0;) text.append(buffer, got);
    if (::pclose(tool) != 0) return {};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("journal ", 0) == 0) continue;
        const bool skipped = std::any_of(skip.begin(), skip.end(), [&](const std::string& winPath) {
            const std::string prefix = "file " + winPath + " ";
            return line.size() > prefix.size() && lower(line.substr(0, prefix.size())) == lower(prefix);
        });
        if (!skipped) lines.push_back(line);
    }
    return lines;
}

// What one snapshot has and the other has not: "-line" gone, "+line" new.
inline std::vector<std::string> snapshotChanges(const std::vector<std::string>& before,
                                                const std::vector<std::string>& after) {
    const std::set<std::string> was(before.begin(), before.end()), is(after.begin(), after.end());
    std::vector<std::string> changes;
    for (const auto& line : before)
        if (!is.count(line)) changes.push_back("-" + line);
    for (const auto& line : after)
        if (!was.count(line)) changes.push_back("+" + line);
    return changes;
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

// Every part of two machines' states is the same (each part asserted on its own, so a failure
// names the part).
inline void expectSameState(const MachineState& actual, const MachineState& expected) {
    EXPECT_EQ(actual.files, expected.files);
    EXPECT_EQ(actual.registry, expected.registry);
    EXPECT_EQ(actual.printers, expected.printers);
    EXPECT_EQ(actual.drivers, expected.drivers);
    EXPECT_EQ(actual.ports, expected.ports);
    EXPECT_EQ(actual.services, expected.services);
}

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

inline LogContent logContent(const char* winPath) {
    LogContent content;
    IniFile log;
    if (!log.Read(winPath)) return content;
    for (std::size_t i = 0; i < log.GetSectionCount(); ++i) {
        IniSection* section = log.GetSectionAt(i);
        auto& entries = content[lower(section->GetName())];
        for (const auto& [name, value] : IniPairs(section)) entries[lower(name)] = value;
    }
    return content;
}

}  // namespace demo
