/*
 * Starts programs of the current machine as host processes, waits for them and loads its
 * libraries, taking Windows paths and command lines. createProcess splits the line, finds the
 * program, maps it and its folder to the host, then forks and learns through a pipe whether the
 * exec worked. A host exit status keeps only 8 bits, so a second pipe, named in the child's
 * environment, carries the full code: reportExitCode writes it in the child and waitProcess reads
 * it in the parent. A started Process therefore owns a descriptor as well as a pid until
 * waitProcess has collected it.
 */
#include "platform/Process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/CommandInterpreter.h"
#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/WorkMeter.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

const char* const kExitCodeFdVariable = "UNINSTALLER_EXIT_CODE_FD";

// A dot counts only after the last separator: "C:\app.d\run" has no extension.
bool hasExtension(const std::string& path) {
    auto slash = path.find_last_of("\\/");
    auto dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

bool isFile(const std::string& winPath) {
    fs::path host;
    std::error_code ec;
    return toHost(winPath, host) && fs::is_regular_file(host, ec);
}

// The caller's environment with the machine and the Windows current folder a child inherits.
// A child that is waited for also gets the pipe on which it may report its whole exit code.
std::vector<std::string> childEnvironment(const std::string& machineRoot, const std::string& cwd, int exitCodeFd) {
    std::vector<std::string> out;
    // Entries that are set afresh below are dropped first, so no name appears twice. The machine's
    // entry is dropped only when there is a root to replace it with. Matching includes the "=", so
    // a longer name with the same beginning is kept.
    auto inherited = [&](const char* entry) {
        auto named = [entry](const char* name) { return std::strncmp(entry, name, std::strlen(name)) == 0; };
        return !named("UNINSTALLER_CWD=") && !named("UNINSTALLER_EXIT_CODE_FD=") &&
               (machineRoot.empty() || !named("UNINSTALLER_MACHINE="));
    };
    for (char** e = environ; e && *e; ++e) {
        if (inherited(*e)) out.emplace_back(*e);
    }
    if (!machineRoot.empty()) out.push_back("UNINSTALLER_MACHINE=" + machineRoot);
    out.push_back("UNINSTALLER_CWD=" + cwd);
    if (exitCodeFd >= 0) out.push_back(std::string(kExitCodeFdVariable) + "=" + std::to_string(exitCodeFd));
    return out;
}

}  // namespace

// Splits at blanks outside quotes. Quotes may open and close in the middle of an argument and are
// not kept, so a"b c"d is the single argument ab cd, and "" alone gives an empty argument.
std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (true) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                // Backslashes are special only before a quote: each pair gives one, and an odd one
                // left over makes the quote literal. Three and a quote give \" in the argument;
                // two and a quote give one backslash, and the quote is left for the code below to
                // open or close with.
                if (i < n && line[i] == '"') {
                    arg.append(slashes / 2, '\\');
                    if (slashes % 2) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                if (quoted && i + 1 < n && line[i + 1] == '"') {  // "" inside quotes is a quote
                    arg.push_back('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.push_back(line[i++]);
        }
        args.push_back(arg);
    }
    return args;
}

// The inverse of splitCommandLine: arguments that are empty or hold a blank or a quote are quoted
// so that splitting gives them back unchanged. Others go in as they are, backslashes included,
// since those mean nothing special without a quote after them.
std::string joinCommandLine(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& a : args) {
        if (!out.empty()) out.push_back(' ');
        if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) {
            out += a;
            continue;
        }
        out.push_back('"');
        std::size_t slashes = 0;
        for (char c : a) {
            if (c == '\\') {
                ++slashes;
            } else if (c == '"') {
                // The run of backslashes is already written; as many again double it, and one more
                // escapes the quote. One backslash and a quote become three and a quote, which
                // split back to the same two characters.
                out.append(slashes + 1, '\\');
                slashes = 0;
            } else {
                slashes = 0;
            }
            out.push_back(c);
        }
        out.append(slashes, '\\');
        out.push_back('"');
    }
    return out;
}

bool findProgram(const std::string& program, std::string& winPath) {
    std::vector<std::string> candidates;
    // Only a name without a folder or drive is also looked for in the system and Windows folders,
    // after it has been tried as given.
    const bool bare = program.find_first_of("\\/:") == std::string::npos;
    std::vector<std::string> bases{program};
    if (bare) {
        if (Machine* m = Machine::current()) {
            bases.push_back(m->setting("system_dir") + "\\" + program);
            bases.push_back(m->setting("windows_dir") + "\\" + program);
        }
    }
    // Both spellings of one place come before the next place: for "tool" the order is tool,
    // tool.exe, then the same two in the system folder, then in the Windows folder.
    for (const auto& b : bases) {
        candidates.push_back(b);
        if (!hasExtension(b)) candidates.push_back(b + ".exe");
    }
    for (const auto& c : candidates) {
        if (isFile(c)) {
            winPath = fullWindowsPath(c);
            return true;
        }
    }
    setLastError(kErrorFileNotFound);
    return false;
}

bool createProcess(const std::string& commandLine, const ProcessOptions& options, Process& out) {
    auto args = splitCommandLine(commandLine);
    if (args.empty()) {
        setLastError(kErrorFileNotFound);
        return false;
    }
    std::string program;
    if (!findProgram(args[0], program)) return false;
    // Windows starts a batch file (by the name it runs: "x.bat\\." is x.bat) through the
    // command interpreter, which gets the whole command line after "/C".
    if (isBatchProgram(program)) {
        std::string interpreter;
        const bool named =
            getEnvironmentVariable("ComSpec", interpreter) || getEnvironmentVariable("COMSPEC", interpreter);
        // An interpreter that is itself a batch file would bring the call below back here without
        // end.
        if (!named || isBatchProgram(interpreter)) {
            setLastError(kErrorFileNotFound);
            return false;
        }
        return createProcess(joinCommandLine({interpreter, "/C", commandLine}), options, out);
    }
    fs::path host;
    if (!toHost(program, host)) return false;
    if (::access(host.c_str(), X_OK) != 0) {
        setLastError(kErrorBadExeFormat);
        return false;
    }
    std::string cwd = options.currentDirectory.empty() ? currentDirectory() : fullWindowsPath(options.currentDirectory);
    fs::path hostCwd;
    std::error_code ec;
    if (cwd.empty() || !toHost(cwd, hostCwd) || !fs::is_directory(hostCwd, ec)) {
        setLastError(kErrorDirectoryInvalid);
        return false;
    }
    uid_t uid = 0;
    gid_t gid = 0;
    // The account is looked up before the fork because the lookup may allocate and take locks.
    // Changing to another user takes root, so any other caller is refused here.
    if (options.limitedUser) {
        struct passwd entry {};
        struct passwd* pw = nullptr;
        std::vector<char> text(16384);
        if (::geteuid() != 0 || ::getpwnam_r("nobody", &entry, text.data(), text.size(), &pw) != 0 || !pw) {
            setLastError(kErrorNoToken);  // never run the child with full rights instead
            return false;
        }
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    Machine* machine = Machine::current();
    const std::string machineRoot = machine ? machine->root().string() : std::string();

    // Everything the child needs is made here: between fork and exec a threaded process may
    // only make plain system calls (another thread may hold the allocator's or the
    // environment's lock at the fork, and nothing would ever release it in the child).
    std::vector<std::string> storage = args;
    // The program's host path replaces the name typed as the first argument. This must precede
    // taking the pointers, which lead into these strings; neither the strings nor the vector may
    // change until the exec.
    storage[0] = host.string();
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    // A child that is waited for may report its whole exit code through this pipe.
    int exitPipe[2] = {-1, -1};
    // Close-on-exec keeps the pipe out of programs started meanwhile by other threads.
    // Non-blocking lets waitProcess read it when nothing was reported. If the pipe cannot be made
    // the program still starts, and only the 8-bit code is known.
    if (!options.detached && ::pipe2(exitPipe, O_CLOEXEC | O_NONBLOCK) != 0) exitPipe[0] = exitPipe[1] = -1;
    auto closeExitPipe = [&] {
        for (int fd : exitPipe) {
            if (fd >= 0) ::close(fd);
        }
    };
    std::vector<std::string> environment = childEnvironment(machineRoot, cwd, exitPipe[1]);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Tells the parent how the start went: a successful exec closes the write end and the parent
    // reads nothing, while a failed step sends its errno first.
    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        closeExitPipe();
        setLastError(kErrorNotEnoughMemory);
        return false;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        closeExitPipe();
        setLastError(kErrorNotEnoughMemory);
        return false;
    }
    if (pid == 0) {
        if (options.detached) {
            ::setsid();
            // The first child ends at once and the second runs the program, so the caller has no
            // process left to wait for.
            if (::fork() > 0) ::_exit(0);
        }
        // The program keeps the exit-code pipe's end whose number its environment names.
        if (exitPipe[1] >= 0) ::fcntl(exitPipe[1], F_SETFD, 0);
        // The first failure is kept and skips the later steps, so the program is never run in the
        // wrong folder or with rights that were not dropped. The last setuid(0) must fail: if it
        // succeeds, root could be regained and the start is refused.
        int err = 0;
        if (::chdir(hostCwd.c_str()) != 0) err = errno;
        // The groups go first: root's supplementary groups would otherwise stay with the
        // unprivileged user, and after setuid they can no longer be dropped.
        if (!err && options.limitedUser &&
            (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::setuid(0) == 0))
            err = EPERM;
        if (!err) {
            ::execve(argv[0], argv.data(), envp.data());
            err = errno;
        }
        (void)!::write(errPipe[1], &err, sizeof err);
        ::_exit(127);
    }
    ::close(errPipe[1]);
    if (exitPipe[1] >= 0) ::close(exitPipe[1]);
    ++threadWorkMeter().programsStarted;
    int childErr = 0;
    // Waits until the exec has happened or failed. It ends only because the parent has closed its
    // own write end above; with that open, the end of the pipe would never come.
    ssize_t got = ::read(errPipe[0], &childErr, sizeof childErr);
    ::close(errPipe[0]);
    if (options.detached) {
        int status = 0;
        ::waitpid(pid, &status, 0);  // the intermediate child
        out.pid = 0;
    } else {
        out.pid = pid;
        out.exitCodeFd = exitPipe[0];
    }
    // The child that failed to start is collected and its pipe closed here, since the caller gets
    // false and has nothing to wait for.
    if (got == static_cast<ssize_t>(sizeof childErr) && childErr) {
        if (!options.detached) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            out.pid = 0;
            if (out.exitCodeFd >= 0) ::close(out.exitCodeFd);
            out.exitCodeFd = -1;
        }
        setLastError(childErr == ENOEXEC ? kErrorBadExeFormat
                     : childErr == ENOENT ? kErrorFileNotFound
                                          : kErrorAccessDenied);
        return false;
    }
    return true;
}

// Polls every 5 ms until the process ends or the time is up. A timeout of 0 looks once, and
// 0xFFFFFFFF waits without limit. After a timeout the pid and the pipe are kept, so the same
// Process can be waited for again; after success both are gone and a second wait fails.
bool waitProcess(Process& process, std::uint32_t timeoutMs, std::uint32_t& exitCode) {
    exitCode = 0;
    if (process.pid <= 0) {
        setLastError(kErrorInvalidHandle);
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const MeteredWait waiting;
    while (true) {
        int status = 0;
        pid_t r = ::waitpid(process.pid, &status, WNOHANG);
        if (r == process.pid) {
            // A process ended by a signal gets a code no 8-bit exit status can equal: signal 9
            // gives 0xC0000009.
            exitCode = WIFEXITED(status) ? static_cast<std::uint32_t>(WEXITSTATUS(status))
                                         : 0xC0000000u | static_cast<std::uint32_t>(WTERMSIG(status));
            if (process.exitCodeFd >= 0) {
                // An exit code of 1223 reaches the parent as 199, its low byte. The 1223 read from
                // the pipe has the same low byte and replaces it; a process killed after reporting
                // keeps its signal's code.
                std::uint32_t reported = 0;
                // Believed only when it agrees with how the process really ended.
                if (::read(process.exitCodeFd, &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported) &&
                    WIFEXITED(status) && (reported & 0xFFu) == exitCode)
                    exitCode = reported;
                ::close(process.exitCodeFd);
                process.exitCodeFd = -1;
            }
            process.pid = 0;
            return true;
        }
        if (r < 0) {
            setLastError(kErrorInvalidHandle);
            return false;
        }
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (timeoutMs != 0xFFFFFFFFu && elapsed.count() >= timeoutMs) {
            setLastError(kErrorWaitTimeout);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Called by the child as it ends; the result is what it should exit with, because waitProcess
// compares that low byte with the code sent. The variable is removed after the descriptor is
// closed, so a second call does not write to a number that may by then belong to another file.
int reportExitCode(std::uint32_t exitCode) {
    if (const char* fd = std::getenv(kExitCodeFdVariable); fd && *fd) {
        const int out = std::atoi(fd);
        (void)!::write(out, &exitCode, sizeof exitCode);
        ::close(out);
        ::unsetenv(kExitCodeFdVariable);
    }
    return static_cast<int>(exitCode & 0xFFu);
}

void* loadLibrary(const std::string& winPath) {
    fs::path host;
    std::error_code ec;
    std::string full = fullWindowsPath(winPath);
    if (full.empty() || !toHost(full, host) || !fs::is_regular_file(host, ec)) {
        setLastError(kErrorModNotFound);
        return nullptr;
    }
    // An absolute path holds a slash, so dlopen takes exactly this file and does not search the
    // library folders. RTLD_NOW makes a library with unresolved functions fail here and not at a
    // later call.
    void* handle = ::dlopen(fs::absolute(host).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) setLastError(kErrorModNotFound);
    return handle;
}

void* getProcAddress(void* library, const char* name) {
    // A null library is stopped here, because dlsym may take a null handle as a request to search
    // the whole process.
    void* sym = library && name ? ::dlsym(library, name) : nullptr;
    if (!sym) setLastError(kErrorProcNotFound);
    return sym;
}

void freeLibrary(void* library) {
    if (library) ::dlclose(library);
}

}  // namespace plat
