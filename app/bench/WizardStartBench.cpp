// The wizard's start against the least a toolkit program does to show a window, on one
// display, two ways:
//   probes    from the process start to "ready", printed by wizard_start_probe once the first
//             page is shown and idle (the program's start without switches, in a probe) and by
//             empty_frame_probe once an empty frame of the wizard's size is shown and idle;
//   program   the real `uninstaller` without switches on a machine with the demo product, and
//             the empty frame, timed from outside alike: from the process start to the moment
//             its main thread fell quiet (for 100 ms) after its first window was mapped.
// Every program runs with the toolkit's animations off: after a page is shown, its theme's
// transitions redraw the controls for a few hundred milliseconds more, which would count as
// work of the program (an empty frame has none to run).
// A round starts the empty frame (which gives both of its figures), the wizard's probe and the
// uninstaller, in an order that turns from round to round. The figures are the medians of the
// rounds' ratios (target: at most 1.50 each).
//
// The bench keeps a connection to the display for its whole run: an X server resets when its
// last client leaves and refuses connections meanwhile, which would put about a second between
// two programs. The server should not reset anyway (-noreset).
//
// Run by hand, under a display or a virtual one:
//   NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" build/default/app/wizard_start_bench [ROUNDS]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "BuildPaths.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const char* const kProgram = "C:\\Program Files\\Demo Printer Suite\\Uninstall\\uninstaller.exe";
const char* const kProgramOnDrive = "drive_c/Program Files/Demo Printer Suite/Uninstall/uninstaller.exe";
// How long the main thread must stay quiet after the first window is mapped.
constexpr auto kQuiet = std::chrono::milliseconds(100);
constexpr auto kLimit = std::chrono::seconds(30);

double secondsSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

// The process a top-level window belongs to, as the toolkit records it; 0 when not recorded.
long windowPid(Display* display, Window window) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data && format == 32 && items == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// The main thread's time on the processor and waiting for it, in nanoseconds: it stays the
// same only while the thread sleeps. -1 once the thread is gone.
long long mainThreadNanoseconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    long long running = -1, waiting = -1;
    in >> running >> waiting;
    return in ? running + waiting : -1;
}

struct Start {
    double ready = -1;  // seconds to "ready" printed; negative: not asked for, or not seen
    double idle = -1;   // seconds to the main thread quiet after the first map; the same
};

// Starts the program in the folder and times it: to "ready" on its output when asked, to its
// first window mapped and the main thread quiet after it when asked. A program that is still
// running once both are known is killed.
Start timeStart(Display* display, const std::vector<std::string>& arguments, const fs::path& folder, bool ready,
                bool idle) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    Start took;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return took;
    XSync(display, True);  // no map from an earlier program counts
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDERR_FILENO);
        ::close(pipeEnds[0]);
        ::close(ConnectionNumber(display));
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    if (pid < 0) {
        ::close(pipeEnds[0]);
        return took;
    }
    std::string output;
    bool outputOpen = true, mapped = false, ended = false;
    long long lastNanoseconds = -1;
    Clock::time_point lastActive = start;
    while (Clock::now() - start < kLimit && ((ready && took.ready < 0) || (idle && took.idle < 0))) {
        pollfd fds[2] = {{outputOpen ? pipeEnds[0] : -1, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
        ::poll(fds, 2, 1);
        const Clock::time_point now = Clock::now();
        if (fds[0].revents) {
            char buffer[256];
            const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (got > 0) output.append(buffer, static_cast<std::size_t>(got));
            else outputOpen = false;
            if (took.ready < 0 && output.find("ready\n") != std::string::npos) took.ready = secondsSince(start, now);
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.override_redirect) continue;
            const long owner = windowPid(display, event.xmap.window);
            if (owner == 0 || owner == pid) mapped = true;
        }
        if (!outputOpen && ::waitpid(pid, nullptr, WNOHANG) == pid) {
            ended = true;  // a program that ended is not idle
            break;
        }
        if (!mapped) continue;
        const long long nanoseconds = mainThreadNanoseconds(pid);
        if (nanoseconds != lastNanoseconds) {
            lastNanoseconds = nanoseconds;
            lastActive = now;
        } else if (idle && took.idle < 0 && now - lastActive >= kQuiet) {
            took.idle = secondsSince(start, lastActive);
        }
    }
    ::close(pipeEnds[0]);
    if (!ended) {
        // The probes end by themselves after "ready"; a program left running is ours to end.
        if (idle || took.ready < 0) ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return took;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int run(Display* display, const fs::path& root, int rounds) {
    const fs::path machine = root / "machine";
    const std::string install = "MACHINE_TOOL=" MACHINE_TOOL " UNINSTALLER_EXE=" UNINSTALLER_EXE
                                " ENGINE_DLL=" ENGINE_DLL " /bin/bash " DEMO_DIR "/install '" +
                                machine.string() + "' >/dev/null";
    if (std::system(install.c_str()) != 0) {
        std::fprintf(stderr, "wizard_start_bench: demo/install failed\n");
        return 1;
    }
    const std::string uninstaller = (machine / kProgramOnDrive).string();
    // The toolkit's animations off for every program timed (see above).
    fs::create_directories(root / "config" / "gtk-3.0");
    std::ofstream(root / "config" / "gtk-3.0" / "settings.ini") << "[Settings]\ngtk-enable-animations=0\n";
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    std::vector<double> probeRatios, programRatios;
    std::vector<double> emptyReady, wizardReady, emptyIdle, programIdle;
    for (int round = 0; round < rounds; ++round) {
        Start empty, wizard, program;
        for (int turn = 0; turn < 3; ++turn) {
            switch ((round + turn) % 3) {
                case 0: empty = timeStart(display, {EMPTY_FRAME_PROBE, "--stay"}, root, true, true); break;
                case 1: wizard = timeStart(display, {WIZARD_START_PROBE, kProgram}, machine, true, false); break;
                default: program = timeStart(display, {uninstaller}, machine, false, true); break;
            }
        }
        if (empty.ready < 0 || empty.idle < 0 || wizard.ready < 0 || program.idle < 0) {
            std::fprintf(stderr, "wizard_start_bench: a program did not get ready in round %d\n", round + 1);
            return 1;
        }
        emptyReady.push_back(empty.ready);
        wizardReady.push_back(wizard.ready);
        emptyIdle.push_back(empty.idle);
        programIdle.push_back(program.idle);
        probeRatios.push_back(wizard.ready / empty.ready);
        programRatios.push_back(program.idle / empty.idle);
        std::printf("round %d: probes: empty frame %.1f ms, wizard %.1f ms, ratio %.2f; "
                    "program: empty frame %.1f ms, uninstaller %.1f ms, ratio %.2f\n",
                    round + 1, empty.ready * 1e3, wizard.ready * 1e3, probeRatios.back(), empty.idle * 1e3,
                    program.idle * 1e3, programRatios.back());
    }
    std::printf("probes: empty frame %.1f ms, wizard first page %.1f ms (medians); median ratio %.2f (target: at "
                "most 1.50)\n",
                median(emptyReady) * 1e3, median(wizardReady) * 1e3, median(probeRatios));
    std::printf("program: empty frame %.1f ms, uninstaller first page %.1f ms (medians, from outside); median ratio "
                "%.2f (target: at most 1.50)\n",
                median(emptyIdle) * 1e3, median(programIdle) * 1e3, median(programRatios));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "wizard_start_bench: needs a display (run it under xvfb-run -a)\n");
        return 2;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path root = fs::temp_directory_path() / ("wizard-start-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const int status = run(display, root, rounds);
    fs::remove_all(root);
    XCloseDisplay(display);
    return status;
}
