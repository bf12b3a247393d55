/*
 * Carries out what a restart does to the current machine. It first drops what does not outlive a
 * session (file locks, running programs, network connections), then does the work put off until
 * startup: pending moves, the wininit.ini renames of the 9x family, and the machine's RunOnce
 * commands. restartMachine fixes this order and passes one Report through the later stages, which
 * add their results as text lines. A failed step is reported and the next one still runs.
 */
#include "platform/Restart.h"

#include "platform/CommandInterpreter.h"
#include "platform/Errors.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/NetShares.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/RunningPrograms.h"
#include "platform/fixtures/FileState.h"
#include "platform/fixtures/NetShares.h"
#include "platform/fixtures/RunningPrograms.h"

namespace plat {

namespace {

const char* const kRunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// The limit applies to each waited process separately, not to the whole RunOnce list.
constexpr std::uint32_t kRunOnceTimeoutMs = 60000;

// `lines` belongs to the caller and may be null; the text is then dropped, but the work is done
// all the same.
struct Report {
    std::vector<std::string>* lines;
    void add(const std::string& line) {
        if (lines) lines->push_back(line);
    }
    // Reads the last error when ok is false, so it must directly follow the operation it reports.
    // A failure with error 5 turns "delete C:\a.txt" into "delete C:\a.txt failed (error 5)".
    void outcome(bool ok, const std::string& what) {
        add(ok ? what : what + " failed (error " + std::to_string(lastError()) + ")");
    }
};

// Deletes a file, or a folder (which must be empty), as the boot-time mover does.
bool deleteEntry(const std::string& path) {
    const std::uint32_t attributes = getFileAttributes(path);
    // The invalid marker is not a set of flags, so it has to be ruled out before the attribute
    // bits are tested.
    if (attributes == kInvalidAttributes) return false;
    if ((attributes & kAttrDirectory) && !(attributes & kAttrReparsePoint)) return removeDirectory(path);
    return deleteFile(path);
}

void runDelayedMoves(Report& report) {
    for (const auto& move : takePendingMoves()) {
        // An empty target marks a deletion.
        if (move.target.empty()) {
            report.outcome(deleteEntry(move.source), "delete " + move.source);
        } else {
            report.outcome(moveFile(move.source, move.target, move.replaceExisting),
                           "move " + move.source + " to " + move.target);
        }
    }
}

std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// The [rename] section of wininit.ini: "target=source" lines, "NUL=source" deletes.
void runWininit(Machine& machine, Report& report) {
    OsProfile profile;
    if (!osProfile(machine.setting("os"), profile) || profile.nt) return;  // NT never reads it
    const std::string windows = machine.setting("windows_dir");
    const std::string ini = windows + "\\wininit.ini";
    std::string bytes;
    if (!readFile(ini, bytes)) return;
    bool inRename = false;
    std::size_t start = 0;
    // Splits on "\n" and leaves the "\r" of a CRLF line to trimmed(). A last line without a line
    // break is still handled, since end then becomes the size of the text.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = trimmed(bytes.substr(start, end - start));
        start = end + 1;
        // Each section header switches the flag on or off, so entries count only until the next
        // header, and a second [rename] section is read as well.
        if (!line.empty() && line[0] == '[') {
            inRename = equalsNoCaseAscii(line, "[rename]");
            continue;
        }
        // The first "=" divides the line, target on the left: "C:\b.dll=C:\a.dll" moves a.dll over
        // b.dll. Blank lines have no "=" and drop out here.
        const std::size_t eq = line.find('=');
        if (!inRename || eq == std::string::npos) continue;
        const std::string target = trimmed(line.substr(0, eq));
        const std::string source = trimmed(line.substr(eq + 1));
        if (equalsNoCaseAscii(target, "NUL")) {
            report.outcome(deleteEntry(source), "wininit.ini: delete " + source);
        } else {
            report.outcome(moveFile(source, target, true), "wininit.ini: move " + source + " to " + target);
        }
    }
    // Moving the file away keeps its entries from running again at the next restart, including
    // those that failed. An earlier wininit.bak is replaced.
    report.outcome(moveFile(ini, windows + "\\wininit.bak", true), "wininit.ini: rename to wininit.bak");
}

void runOnce(Report& report) {
    RegKey root, key;
    // Full access is needed because entries are deleted below. A missing key simply means there is
    // nothing to run.
    if (!regConnect("", RegRoot::LocalMachine, root) || !regOpenKey(root, kRunOnceKey, kRegAllAccess, key)) return;
    // The values are copied out before the loop, so deleting them cannot disturb the enumeration,
    // and an entry added by one of the commands waits for the next restart.
    std::vector<RegValueEntry> values;
    if (!regListValues(key, values)) return;
    for (const auto& value : values) {
        // Windows removes the entry before it runs the command, so a failing one runs once only.
        regDeleteValue(key, value.name);
        if (value.type != kRegSz && value.type != kRegExpandSz) continue;
        // Stored strings bring their terminating NUL, which must go before the text is split and
        // reported.
        std::string command(value.data.begin(), value.data.end());
        while (!command.empty() && command.back() == '\0') command.pop_back();
        const std::vector<std::string> args = splitCommandLine(command);
        if (args.empty()) continue;
        if (isCommandInterpreter(args[0])) {
            std::string output;
            const int code = runCommandInterpreter(std::vector<std::string>(args.begin() + 1, args.end()), &output);
            // The exit code is only shown: a nonzero one is not reported as a failure.
            report.add("RunOnce " + value.name + ": " + command + " (exit code " + std::to_string(code) + ")");
            if (!output.empty()) report.add(output);
            continue;
        }
        Process process;
        std::uint32_t exitCode = 0;
        // The wait is only tried if the process started. `ok` covers starting and waiting;
        // exitCode is not looked at.
        const bool ok = createProcess(command, ProcessOptions{}, process) &&
                        waitProcess(process, kRunOnceTimeoutMs, exitCode);
        report.outcome(ok, "RunOnce " + value.name + ": " + command);
    }
}

}  // namespace

bool restartMachine(std::vector<std::string>* lines) {
    Machine* machine = Machine::current();
    if (!machine) {
        setLastError(kErrorNotReady);
        return false;
    }
    Report report{lines};
    // These three come before the moves, since a file in use is the usual reason for putting a
    // move off until restart. RunOnce comes last, so its commands find the files already replaced.
    clearAllFileLocks();
    endAllPrograms(*machine);
    dropNetConnections(*machine);
    runDelayedMoves(report);
    runWininit(*machine, report);
    runOnce(report);
    machine->setSetting("restart_requested", "0");
    machine->journal("restart", "machine restarted");
    return true;
}

}  // namespace plat
