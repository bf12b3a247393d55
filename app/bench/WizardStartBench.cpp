// The wizard's start against the least a toolkit program does to show a window: from the
// process start to "first page shown and idle" for the uninstaller without switches on a
// machine with the demo product, and to "empty frame shown and idle" for a program that only
// shows an empty frame. Both run on the same display, alternately, in one run; the figure is
// the ratio of their medians (target: at most 1.5).
//
// Run by hand, under a display or a virtual one:
//   xvfb-run -a build/default/app/wizard_start_bench [ROUNDS]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kProgram = "C:\\Program Files\\Demo Printer Suite\\Uninstall\\uninstaller.exe";

// Starts the program in the folder and returns the seconds until it printed "ready"; a
// negative number when it ended or failed first.
double secondsToReady(const std::vector<std::string>& arguments, const fs::path& folder) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDERR_FILENO);
        ::close(pipeEnds[0]);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    double seconds = -1;
    char buffer[256];
    for (ssize_t got; pid > 0 && (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
        if (output.find("ready\n") != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int run(const fs::path& root, int rounds) {
    const fs::path machine = root / "machine";
    const std::string install = "MACHINE_TOOL=" MACHINE_TOOL " UNINSTALLER_EXE=" UNINSTALLER_EXE
                                " ENGINE_DLL=" ENGINE_DLL " /bin/bash " DEMO_DIR "/install '" +
                                machine.string() + "' >/dev/null";
    if (std::system(install.c_str()) != 0) {
        std::fprintf(stderr, "wizard_start_bench: demo/install failed\n");
        return 1;
    }
    std::vector<double> empty, wizard;
    for (int i = 0; i < rounds; ++i) {
        const double e = secondsToReady({EMPTY_FRAME_PROBE}, root);
        const double w = secondsToReady({WIZARD_START_PROBE, kProgram}, machine);
        if (e < 0 || w < 0) {
            std::fprintf(stderr, "wizard_start_bench: a probe did not report ready\n");
            return 1;
        }
        empty.push_back(e);
        wizard.push_back(w);
        std::printf("round %d: empty frame %.1f ms, wizard %.1f ms\n", i + 1, e * 1e3, w * 1e3);
    }
    const double ratio = median(wizard) / median(empty);
    std::printf("median: empty frame %.1f ms, wizard first page %.1f ms, ratio %.2f (target 1.50)\n",
                median(empty) * 1e3, median(wizard) * 1e3, ratio);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "wizard_start_bench: needs a display (run it under xvfb-run -a)\n");
        return 2;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path root = fs::temp_directory_path() / ("wizard-start-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const int status = run(root, rounds);
    fs::remove_all(root);
    return status;
}
