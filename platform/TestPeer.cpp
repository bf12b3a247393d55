/*
 * Starts a program with fork and execve and holds one pipe to it and one from it. The parent only
 * ever closes the input, and reads the output a byte at a time. exitCode() and kill() both reap
 * the child and reset pid_, so a later call of either finds no process and returns.
 */
#include "platform/TestPeer.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat {

TestPeer::TestPeer(const TestMachine& machine, const std::string& program, std::vector<std::string> args) {
    int in[2], out[2];
    if (::pipe(in) != 0) return;
    if (::pipe(out) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    std::string env = "UNINSTALLER_MACHINE=" + machine.root().string();
    // execve does not search PATH, so the program must be given as a path; it also becomes
    // argv[0].
    args.insert(args.begin(), program);
    // These pointers refer into args, which must not change between here and execve.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char* envp[] = {env.data(), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        ::execve(argv[0], argv.data(), envp);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
}

TestPeer::~TestPeer() {
    closeInput();
    if (pid_ > 0) kill();
    if (output_ >= 0) ::close(output_);
}

// The 10 s limit restarts with each byte. On timeout or end of output the partial text is
// returned, so an empty result can also be a blank line.
std::string TestPeer::line() {
    std::string text;
    char c;
    pollfd p{output_, POLLIN, 0};
    while (output_ >= 0 && ::poll(&p, 1, 10000) == 1 && ::read(output_, &c, 1) == 1) {
        if (c == '\n') return text;
        text.push_back(c);
    }
    return text;
}

void TestPeer::closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

int TestPeer::exitCode() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void TestPeer::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace plat
