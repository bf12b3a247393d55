/*
 * Makes small launchers that pose as Windows programs, and holds the code those launchers end up
 * running. The install functions bake options into a launcher on a machine's drive; when it is
 * started, the run functions get those options followed by the caller's own arguments. The two
 * sides meet in the argument order, so a change to the options written must be matched where they
 * are parsed. The run functions find their machine through environment variables, leave their
 * trace in its journal or print sink, and hand back an exit code.
 */
#include "platform/StandInPrograms.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PrintSink.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/StandInTools.h"
#include "platform/fixtures/Registry.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

constexpr int kErrorInstallPackageOpenFailed = 1619;
constexpr int kErrorInstallPackageInvalid = 1620;
constexpr int kErrorInvalidCommandLine = 1639;
constexpr int kErrorDllNotFound = 1157;

const char* const kInstallerKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer";

// Works by exclusion: a profile name not listed here counts as having the installer.
bool hasWindowsInstaller(const OsProfile& profile) {
    return profile.name != "95" && profile.name != "98" && profile.name != "98se" && profile.name != "nt4";
}

// A decimal number that fits 32 bits, nothing else.
bool readNumber(const std::string& text, std::uint32_t& out) {
    // Ten digits are enough for 4294967295 and keep the 64-bit sum from overflowing. Leading zeros
    // count too, so an eleven-character "00000000001" is refused.
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can still be too large: 4294967296 passes the length check and is refused here,
    // with `out` untouched.
    if (value > 0xFFFFFFFFu) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// Whether this process may use the machine's store: a limited user may not.
Machine* reachableMachine() {
    const char* root = std::getenv("UNINSTALLER_MACHINE");
    if (!root || !*root) return nullptr;
    const fs::path db = fs::path(root) / "machine.db";
    // Both the folder and the database must be open to this user before the machine is opened;
    // otherwise callers get null and choose their own fallback.
    if (::access(root, R_OK | W_OK | X_OK) != 0 || ::access(db.c_str(), R_OK | W_OK) != 0) return nullptr;
    return Machine::current();
}

const char* currentFolder() {
    const char* cwd = std::getenv("UNINSTALLER_CWD");
    // Callers append the result to a string, which a null pointer would break.
    return cwd ? cwd : "";
}

}  // namespace

bool installStandInProgram(const std::string& winPath, const StandInBehaviour& behaviour) {
    fs::path host;
    if (!toHost(fullWindowsPath(winPath), host)) return false;
    // Exit code 3 and 500 ms for C:\App\a.exe give "--path C:\App\a.exe --exit 3 --run-ms 500 --".
    std::vector<std::string> args{"--path", fullWindowsPath(winPath), "--exit", std::to_string(behaviour.exitCode),
                                  "--run-ms", std::to_string(behaviour.runMs)};
    if (!behaviour.reportFile.empty()) {
        args.push_back("--report");
        args.push_back(behaviour.reportFile);
    }
    // The launcher appends the caller's arguments after this marker, so a caller's own "--exit" is
    // reported as an argument and not taken as an option.
    args.push_back("--");
    return writeStandInLauncher(host, "program", args) ? succeed() : fail(kErrorAccessDenied);
}

void installMsiexec(Machine& machine, const OsProfile& profile) {
    if (!hasWindowsInstaller(profile)) return;
    // The machine is still being created, so the path is worked out from its own root. Without a
    // launcher the registry value is not written either.
    if (!writeStandInLauncher(hostPathOnNewMachine(machine, profile.systemDir + "\\msiexec.exe"), "msiexec", {})) return;
    RegistryMachineScope scope(machine);
    regPutString(RegRoot::LocalMachine, kInstallerKey, "InstallerLocation", profile.systemDir);
}

// Fills a local package and moves it to `out` at the end, so a refused text leaves `out` as it
// was.
bool parseMsiPackage(const std::string& text, MsiPackage& out) {
    MsiPackage package;
    bool first = true;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // A last line without a line feed runs to the end of the text; `at` then passes the size
        // and ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            if (line != "MSIPACKAGE 1") return false;
            first = false;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            if (line.empty()) continue;
            return false;
        }
        // Splits at the first equals sign, so "Name=a=b" gives the value "a=b".
        const std::string name = line.substr(0, equals), value = line.substr(equals + 1);
        // The second condition also stores the exit code as it tests it. Unknown names match
        // neither branch and are skipped; a repeated name keeps its last value.
        if (equalsNoCaseAscii(name, "Name")) {
            package.name = value;
        } else if (equalsNoCaseAscii(name, "ExitCode") && !readNumber(value, package.exitCode)) {
            return false;
        }
    }
    // An empty text never reaches the header check in the loop.
    if (first) return false;
    out = std::move(package);
    return true;
}

int runStandInProgram(const std::vector<std::string>& args) {
    std::string path, report;
    std::uint32_t exitCode = 0, runMs = 0;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        if (args[i] == "--") {
            ++i;
            break;
        }
        if (i + 1 >= args.size()) return kErrorInvalidCommandLine;
        // After this step `i` is at the value, so the option's name is at `i - 1`.
        const std::string& value = args[++i];
        if (args[i - 1] == "--path") {
            path = value;
        } else if (args[i - 1] == "--report") {
            report = value;
        } else if (!readNumber(value, args[i - 1] == "--exit" ? exitCode : runMs)) {
            return kErrorInvalidCommandLine;
        }
    }
    std::vector<std::string> line{path};
    line.insert(line.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    const std::string text = joinCommandLine(line) + "\tcwd=" + currentFolder() +
                             "\tas=" + (::geteuid() == 0 ? "current" : "limited");
    // The record is written before the sleep, so it can be read while the program is still
    // running. The report file does not depend on the machine being reachable.
    if (Machine* machine = reachableMachine()) machine->journal("program", text);
    if (!report.empty()) std::ofstream(report, std::ios::app) << text << "\n";
    // It stands for a program that takes that long, and the launcher's waits count real time.
    if (runMs) std::this_thread::sleep_for(std::chrono::milliseconds(runMs));
    // Codes above 2147483647 turn negative here; runAsStandInTool casts them back to the same
    // unsigned value.
    return static_cast<int>(exitCode);
}

int runStandInMsiexec(const std::vector<std::string>& args) {
    std::string package;
    bool install = false, quiet = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A trailing "/i" with no package after it does not match, so `install` stays false and
        // the result is 1639. A later "/i PACKAGE" replaces an earlier one.
        if ((equalsNoCaseAscii(a, "/i") || equalsNoCaseAscii(a, "-i")) && i + 1 < args.size()) {
            install = true;
            package = args[++i];
        } else if (a.size() >= 2 && (a[0] == '/' || a[0] == '-') && (a[1] == 'q' || a[1] == 'Q')) {
            quiet = true;
        }
    }
    Machine* machine = reachableMachine();
    std::string entry = "install " + package + (quiet ? " quiet" : "");
    int exitCode = 0;
    std::string bytes;
    MsiPackage parsed;
    // The order decides which error wins: a bad command line comes before an unreachable machine,
    // which counts as a package that cannot be opened.
    if (!install || package.empty()) {
        exitCode = kErrorInvalidCommandLine;
    } else if (!machine || !readFile(package, bytes)) {
        exitCode = kErrorInstallPackageOpenFailed;
    } else if (!parseMsiPackage(bytes, parsed)) {
        exitCode = kErrorInstallPackageInvalid;
    } else {
        entry += " name=" + parsed.name;
        exitCode = static_cast<int>(parsed.exitCode);
    }
    // Failures are journaled too. "/i C:\a.msi /qn" with Name=Foo and ExitCode=3010 gives "install
    // C:\a.msi quiet name=Foo exit=3010"; the name appears only once the package has been parsed.
    if (machine) machine->journal("msiexec", entry + " exit=" + std::to_string(exitCode));
    return exitCode;
}

int runStandInRundll32(const std::vector<std::string>& args) {
    // Library and entry must arrive as one argument, joined by the comma without a space.
    if (args.empty() || !equalsNoCaseAscii(args[0], "printui.dll,PrintUIEntry")) return kErrorDllNotFound;
    bool testPage = false;
    std::string printer;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (equalsNoCaseAscii(a, "/k")) {
            testPage = true;
        } else if (a.size() >= 2 && (a[0] == '/' || a[0] == '-') && (a[1] == 'n' || a[1] == 'N')) {
            // "/nLaser" carries the name itself, while "/n Laser" takes the next argument. A
            // trailing "/n" leaves the name empty, which is refused after the loop.
            printer = a.size() > 2 ? a.substr(2) : (i + 1 < args.size() ? args[++i] : std::string());
        } else {
            return kErrorInvalidParameter;
        }
    }
    if (!testPage || printer.empty()) return kErrorInvalidParameter;
    // Checked after the options, so a malformed command line gives 87 even for a user who cannot
    // reach the machine.
    if (!reachableMachine()) return kErrorAccessDenied;
    PrintedDocument page;
    page.printer = printer;
    page.title = "Test Page";
    page.paper = "default";
    return printDocument(page, nullptr) ? 0 : static_cast<int>(lastError());
}

}  // namespace plat
