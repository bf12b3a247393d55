/*
 * Keeps a machine's environment variables as rows of the store's environment table and answers
 * Windows-style calls from them, reporting results through the last error. Reads and expansion
 * share one lookup, which works on the current machine; without one, variables count as not set.
 * Seeding fills the table from an operating system profile and the machine's settings, so the
 * computer and user names must be set before it runs. The two command handlers at the end are thin
 * wrappers over the public calls.
 */
#include "platform/Environment.h"

#include <cstdio>
#include <cstring>

#include "platform/Errors.h"
#include "platform/fixtures/Environment.h"

namespace plat {

namespace {

Machine* environmentMachine() { return Machine::current(); }

// An empty name is refused before the query, which is why "%%" never counts as a reference. On
// failure the value is left untouched.
bool lookup(Machine* m, const std::string& name, std::string& value) {
    if (!m || name.empty()) return false;
    Statement q(m->store(), "SELECT value FROM environment WHERE name = ?");
    q.bind(1, name);
    if (!q.step()) return false;
    value = q.getText(0);
    return true;
}

// Scans once from left to right. An inserted value goes straight to the output and is not scanned
// again, so percent signs inside it stay as they are and variables that name each other cannot
// loop.
std::string expand(Machine* m, const std::string& source) {
    std::string out;
    std::size_t pos = 0;
    while (pos < source.size()) {
        std::size_t open = source.find('%', pos);
        if (open == std::string::npos) {
            out.append(source, pos, std::string::npos);
            break;
        }
        out.append(source, pos, open - pos);
        std::size_t close = source.find('%', open + 1);
        if (close == std::string::npos) {
            out.append(source, open, std::string::npos);
            break;
        }
        std::string value;
        if (lookup(m, source.substr(open + 1, close - open - 1), value)) {
            out += value;
            pos = close + 1;
        } else {
            // Not set: the text stays, and the closing sign may open the next reference.
            out.append(source, open, close - open);
            // Resuming at the closing sign, not after it, matters for "100%%TEMP%": the empty name
            // between the first two signs is no variable, so one "%" is copied, and the second
            // then opens %TEMP%.
            pos = close;
        }
    }
    return out;
}

// The size must cover the terminator: a name of 9 characters needs a bufferSize of 10, and 0 fails
// even for an empty name. The error is a parameter because the two callers report a short buffer
// with different numbers. The output is changed only on success.
bool fitName(const std::string& name, std::string& out, std::uint32_t bufferSize, std::uint32_t error) {
    if (name.size() + 1 > bufferSize) {
        setLastError(error);
        return false;
    }
    out = name;
    setLastError(kErrorSuccess);
    return true;
}

}  // namespace

bool getEnvironmentVariable(const std::string& name, std::string& value) {
    if (lookup(environmentMachine(), name, value)) {
        setLastError(kErrorSuccess);
        return true;
    }
    setLastError(kErrorEnvvarNotFound);
    return false;
}

bool setEnvironmentVariable(const std::string& name, const std::string& value) {
    Machine* m = environmentMachine();
    // An equals sign is refused because it separates name from value in an environment block.
    if (!m || name.empty() || name.find('=') != std::string::npos) {
        setLastError(kErrorInvalidParameter);
        return false;
    }
    if (value.empty()) {
        Statement q(m->store(), "DELETE FROM environment WHERE name = ?");
        q.bind(1, name);
        return q.run();
    }
    // A conflict updates the value alone, so the row keeps the spelling the name was first stored
    // with.
    Statement q(m->store(),
                "INSERT INTO environment(name, value) VALUES(?, ?) ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    q.bind(1, name).bind(2, value);
    return q.run();
}

std::vector<std::pair<std::string, std::string>> environmentVariables() {
    std::vector<std::pair<std::string, std::string>> out;
    Machine* m = environmentMachine();
    if (!m) return out;
    Statement q(m->store(), "SELECT name, value FROM environment ORDER BY name COLLATE NOCASE");
    while (q.step()) out.emplace_back(q.getText(0), q.getText(1));
    return out;
}

std::uint32_t expandEnvironmentStrings(const std::string& source, char* buffer, std::uint32_t size) {
    // A null buffer with size 0 is allowed and asks for the size. The copy below is then skipped,
    // because the needed count is at least 1.
    if (!buffer && size != 0) {
        setLastError(kErrorInvalidParameter);
        return 0;
    }
    std::string expanded = expand(environmentMachine(), source);
    auto needed = static_cast<std::uint32_t>(expanded.size() + 1);
    if (needed <= size) std::memcpy(buffer, expanded.c_str(), needed);
    // Success is set even when the text did not fit, so a caller must compare the returned count
    // with its size to know whether the buffer was filled.
    setLastError(kErrorSuccess);
    return needed;
}

bool getComputerName(std::string& out, std::uint32_t bufferSize) {
    Machine* m = Machine::current();
    return fitName(m ? m->setting("computer_name") : std::string(), out, bufferSize, kErrorBufferOverflow);
}

bool getUserName(std::string& out, std::uint32_t bufferSize) {
    Machine* m = Machine::current();
    return fitName(m ? m->setting("user_name") : std::string(), out, bufferSize, kErrorInsufficientBuffer);
}

void seedEnvironment(Machine& machine, const OsProfile& profile) {
    const std::string win = profile.windowsDir;
    const std::string computer = machine.setting("computer_name");
    const std::string user = machine.setting("user_name");
    std::vector<std::pair<std::string, std::string>> vars;
    if (!profile.nt) {
        vars = {
            {"windir", win},
            {"winbootdir", win},
            {"COMSPEC", win + "\\COMMAND.COM"},
            {"PATH", win + ";" + win + "\\COMMAND"},
            {"PROMPT", "$p$g"},
            {"TEMP", win + "\\TEMP"},
            {"TMP", win + "\\TEMP"},
        };
    } else {
        const bool vista = profile.name == "vista";
        const std::string profiles = vista ? "C:\\Users" : "C:\\Documents and Settings";
        const std::string home = profiles + "\\" + user;
        // A 32-bit program under WOW64 is shown the 32-bit program folders.
        const std::string programFiles = profile.is64 ? "C:\\Program Files (x86)" : "C:\\Program Files";
        vars = {
            {"ALLUSERSPROFILE", vista ? "C:\\ProgramData" : profiles + "\\All Users"},
            {"APPDATA", vista ? home + "\\AppData\\Roaming" : home + "\\Application Data"},
            {"CommonProgramFiles", programFiles + "\\Common Files"},
            {"COMPUTERNAME", computer},
            {"ComSpec", profile.systemDir + "\\cmd.exe"},
            {"HOMEDRIVE", "C:"},
            {"HOMEPATH", home.substr(2)},
            {"NUMBER_OF_PROCESSORS", "1"},
            {"OS", "Windows_NT"},
            {"Path", profile.systemDir + ";" + win + ";" + profile.systemDir + "\\Wbem"},
            {"PATHEXT", ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH"},
            {"PROCESSOR_ARCHITECTURE", "x86"},
            {"ProgramFiles", programFiles},
            {"SystemDrive", "C:"},
            {"SystemRoot", win},
            {"TEMP", win + "\\Temp"},
            {"TMP", win + "\\Temp"},
            {"USERDOMAIN", computer},
            {"USERNAME", user},
            {"USERPROFILE", home},
            {"windir", win},
        };
        // ... and learns the native architecture and program folder here.
        if (profile.is64) {
            vars.emplace_back("PROCESSOR_ARCHITEW6432", "AMD64");
            vars.emplace_back("ProgramW6432", "C:\\Program Files");
        }
    }
    // One transaction covers the whole set, so readers of the store never find it half seeded.
    // Rows with the same name are replaced, while variables outside the list are kept.
    Transaction tx(machine.store());
    for (const auto& [name, value] : vars) {
        Statement q(machine.store(), "INSERT OR REPLACE INTO environment(name, value) VALUES(?, ?)");
        q.bind(1, name).bind(2, value);
        q.run();
    }
    tx.commit();
}

int showEnvironment(Machine& machine) {
    (void)machine;
    for (const auto& [name, value] : environmentVariables()) std::printf("%s=%s\n", name.c_str(), value.c_str());
    return 0;
}

// With a name alone, the empty value passed on removes the variable. Returns 2 for a wrong
// argument count and 1 when the change is refused.
int setEnvironmentVerb(Machine& machine, const std::vector<std::string>& args) {
    (void)machine;
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: machine setenv DIR NAME [VALUE]\n");
        return 2;
    }
    return setEnvironmentVariable(args[0], args.size() == 2 ? args[1] : std::string()) ? 0 : 1;
}

}  // namespace plat
