#pragma once
// A fresh machine with the uninstaller installed as a product would leave it: the program in
// "C:\Program Files\Acme\Bin", its Config folder beside it, and a small product on the
// machine (uninstall log, printer drivers, printers, a waiting job). Runs the real executable
// on that machine and reads back what it left: files, journal, debug log.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/SystemPath.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/Spooler.h"
#include "platform/TestMachine.h"
#include "BuildPaths.h"

namespace e2e {

namespace fs = std::filesystem;

inline const char* const kProgram = "C:\\Program Files\\Acme\\Bin\\uninstaller.exe";
inline const char* const kConfig = "C:\\Program Files\\Acme\\Config";
inline const char* const kLogPath = "C:\\run.log";
// The banner's and the closing line's date for the machine's fixed clock.
inline const char* const kLocalTime = "2024-03-05 14:30:00";
inline const char* const kDateText = "Tuesday, March 05, 2024 14:30:00";

inline std::string productIni(const std::string& platforms = "XP,2K") {
    return "[GENERAL]\r\nProductKey=ACME\r\nLogName=acme.log\r\nPlatform=" + platforms +
           "\r\nUseDriversIni=0\r\n\r\n[Variables]\r\nMode=full\r\n";
}

inline const char* const kLanguageFile =
    "[Global]\r\nERROR_TITLE=Acme Error\r\nMSG_INVALID_OS=This Windows is not supported.\r\n"
    "NoMultipleInstance=The uninstaller is running already.\r\nBuildTemplateErrorMessage=No wizard.\r\n"
    "InstallErrorTitle=Acme Setup\r\n\r\n"
    "[Uninstall]\r\nNotAdmin=Administrator rights needed.\r\nUNINST_ERROR_TITLE=Acme Uninstall\r\n";

inline const char* const kCatalogue =
    "[Manufacturer]\r\n1=Acme\r\n\r\n[Acme]\r\n1=Acme 100\r\n\r\n"
    "[Acme 100]\r\nStreams=PS\r\nPSName=Acme 100 PS\r\nPS.INF=acmeps.inf\r\n";

// Two components of ACME (Tools with a child, and Shared Fonts shared with OTHER), a
// component of OTHER, and a driver that only the log knows.
inline const char* const kUninstallLog =
    "[Install]\r\nTools,ACME=1\r\nShared Fonts=1\r\nViewer,OTHER=1\r\n\r\n"
    "[Tools,ACME]\r\nHelp Files,ACME=1\r\n\r\n"
    "[Tools_Files,ACME]\r\nC:\\Program Files\\Acme\\tools.exe=1\r\n\r\n"
    "[Shared Fonts_Special]\r\nShared=1\r\nInstalledBy=ACME,OTHER\r\n\r\n"
    "[Viewer,OTHER]\r\nViewer Help,OTHER=1\r\n\r\n"
    "[DriverListNew_Special,ACME]\r\nAcme Legacy=1\r\n\r\n";

struct RunResult {
    bool ended = false;
    std::uint32_t exitCode = 0;
    std::string errors;  // stderr, for runs from the host
};

// Runs a host program as a person would from a shell with no display: the environment
// without DISPLAY and WAYLAND_DISPLAY, plus the given NAME=value entries; its stderr is kept.
// Waits up to a minute.
inline RunResult runOnHostWithoutDisplay(const fs::path& program, const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment = {}) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("WAYLAND_DISPLAY=", 0) != 0) entries.push_back(text);
    }
    entries.insert(entries.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    RunResult result;
    const fs::path errors = fs::temp_directory_path() / ("e2e-stderr-" + std::to_string(::getpid()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    plat::Process process;
    const bool started = ::posix_spawn(&process.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (started) {
        result.ended = plat::waitProcess(process, 60000, result.exitCode);
        if (!result.ended) {
            ::kill(process.pid, SIGKILL);
            plat::waitProcess(process, 0xFFFFFFFFu, result.exitCode);
        }
    }
    std::ifstream in(errors, std::ios::binary);
    result.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(errors);
    return result;
}

class ProductMachine {
public:
    explicit ProductMachine(const std::string& profile = "xp") : machine_(profile) {
        machine().setSetting("local_time", kLocalTime);
        machine().setSetting("message_boxes", "journal");
        plat::reloadClockSettings();
        installProgram();
        writeConfig("product.ini", productIni());
        writeConfig("Drivers.ini", kCatalogue);
        writeConfig("NLS\\en.nls", kLanguageFile);
        machine_.writeFile(systemFile("QenFiles.ulf"), kUninstallLog);
        seedSpooler();
    }

    plat::Machine& machine() { return machine_.machine(); }
    plat::TestMachine& test() { return machine_; }

    void writeConfig(const std::string& name, const std::string& bytes) {
        machine_.writeFile(std::string(kConfig) + "\\" + name, bytes);
    }
    void removeConfig(const std::string& name) { fs::remove(machine_.host(std::string(kConfig) + "\\" + name)); }

    static std::string systemFile(const char* name) {
        SystemPath path(SystemPath::kSystem);
        path.setFileName(name);
        return path.getFullPath();
    }
    static std::string tempFile(const char* name) {
        SystemPath path(SystemPath::kTemp);
        path.setFileName(name);
        return path.getFullPath();
    }

    bool exists(const std::string& winPath) { return fs::exists(machine_.host(winPath)); }
    std::string read(const std::string& winPath) { return exists(winPath) ? machine_.readFile(winPath) : "<missing>"; }

    // The debug log's lines (CR LF ends), empty when there is no log.
    std::vector<std::string> logLines(const std::string& winPath = kLogPath) {
        std::vector<std::string> lines;
        if (!exists(winPath)) return lines;
        const std::string text = machine_.readFile(winPath);
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    // Each recorded message box as "style|caption|text".
    std::vector<std::string> messageBoxes() {
        std::vector<std::string> boxes;
        for (const auto& [kind, text] : machine().journalEntries("message_box")) {
            std::string box = text;
            for (char& c : box)
                if (c == '\t') c = '|';
            boxes.push_back(box);
        }
        return boxes;
    }

    // Runs the uninstaller from its folder on the machine, as a person would start it from a
    // shell without a display.
    RunResult runWithoutDisplay(const std::vector<std::string>& arguments) {
        return runOnHostWithoutDisplay(machine_.host(kProgram), arguments);
    }

    // Runs the uninstaller with the arguments, as the machine starts a program, and waits up
    // to a minute for it.
    RunResult run(const std::string& arguments) {
        plat::Process process;
        RunResult result;
        if (!plat::createProcess("\"" + std::string(kProgram) + "\" " + arguments, {}, process)) return result;
        result.ended = plat::waitProcess(process, 60000, result.exitCode);
        if (!result.ended) {
            ::kill(process.pid, SIGKILL);
            std::uint32_t ignored = 0;
            plat::waitProcess(process, 0xFFFFFFFFu, ignored);
        }
        return result;
    }

private:
    void installProgram() {
        const fs::path target = machine_.host(kProgram);
        fs::create_directories(target.parent_path());
        std::error_code ec;
        fs::create_hard_link(UNINSTALLER_EXE, target, ec);
        if (ec) fs::copy_file(UNINSTALLER_EXE, target, fs::copy_options::overwrite_existing);
    }

    void seedSpooler() {
        plat::DriverInfo catalogued;
        catalogued.name = "Acme 100 PS";
        plat::seedPrinterDriver(catalogued);
        plat::DriverInfo logged;
        logged.name = "Acme Legacy";
        plat::seedPrinterDriver(logged);
        plat::DriverInfo foreign;
        foreign.name = "Other Driver";
        plat::seedPrinterDriver(foreign);
        for (const char* name : {"Acme Office", "Acme Lab"}) {
            plat::PrinterInfo printer;
            printer.name = name;
            printer.portName = "LPT1:";
            printer.driverName = "Acme 100 PS";
            plat::seedPrinter(printer);
        }
        plat::PrinterInfo other;
        other.name = "Other Printer";
        other.portName = "LPT1:";
        other.driverName = "Other Driver";
        plat::seedPrinter(other);
        plat::seedJob("Acme Lab", "report.doc", 0);
    }

    plat::TestMachine machine_;
};

}  // namespace e2e
