// Replays fuzz inputs without a fuzzer: every file named on the command line, and every file
// under every folder named there, goes once through LLVMFuzzerTestOneInput, in name order,
// after the empty input. A crash or sanitizer report names the input it came from; an input
// that runs longer than FUZZ_REPLAY_TIMEOUT seconds (default 60) fails the replay as a hang.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

namespace fs = std::filesystem;

// The input being run, for the handlers below.
const char* g_current = "(empty input)";
unsigned g_timeout = 60;

void writeText(const char* text) {
    ssize_t ignored = ::write(2, text, std::strlen(text));
    (void)ignored;
}

void nameCurrent(const char* what) {
    writeText("fuzz replay: ");
    writeText(what);
    writeText(" while running ");
    writeText(g_current);
    writeText("\n");
}

void onDeath() { nameCurrent("sanitizer report"); }

void onSignal(int signal) {
    if (signal == SIGALRM) {
        nameCurrent("time limit passed (a hang?)");
        ::_exit(1);
    }
    nameCurrent(strsignal(signal));
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

bool readAll(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* limit = std::getenv("FUZZ_REPLAY_TIMEOUT")) g_timeout = static_cast<unsigned>(std::atoi(limit));
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(onDeath);
    for (int signal : {SIGALRM, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(signal, onSignal);

    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        fs::path arg = argv[i];
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            std::vector<fs::path> found;
            for (auto it = fs::recursive_directory_iterator(arg, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file()) found.push_back(it->path());
            if (ec) {
                std::fprintf(stderr, "fuzz replay: cannot list %s: %s\n", argv[i], ec.message().c_str());
                return 2;
            }
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else {
            inputs.push_back(arg);
        }
    }

    ::alarm(g_timeout);
    LLVMFuzzerTestOneInput(nullptr, 0);
    ::alarm(0);

    std::vector<std::uint8_t> bytes;
    std::string current;
    for (const fs::path& input : inputs) {
        if (!readAll(input, bytes)) {
            std::fprintf(stderr, "fuzz replay: cannot read %s\n", input.c_str());
            return 2;
        }
        current = input.string();
        g_current = current.c_str();
        // A copy of exactly the input's size, so reading past its end is caught.
        std::uint8_t* copy = bytes.empty() ? nullptr : new std::uint8_t[bytes.size()];
        if (copy) std::copy(bytes.begin(), bytes.end(), copy);
        ::alarm(g_timeout);
        LLVMFuzzerTestOneInput(copy, bytes.size());
        ::alarm(0);
        delete[] copy;
    }
    std::printf("fuzz replay: %zu inputs ran clean\n", inputs.size() + 1);
    return 0;
}
