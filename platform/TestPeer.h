#pragma once
// A second process for tests: a host program started on the test's machine with a pipe
// to its standard input and one from its standard output. The destructor kills it if it
// is still running.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/TestMachine.h"

namespace plat {

class TestPeer {
public:
    TestPeer(const TestMachine& machine, const std::string& program, std::vector<std::string> args);
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    // The next line the program prints, or what came of it when none ends within 10 s.
    std::string line();
    // Closes the program's standard input (its cue to finish).
    void closeInput();
    // Waits for the program; its exit code, -1 when it did not exit by itself.
    int exitCode();
    // Kills the program at once, as a crash would end it.
    void kill();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

}  // namespace plat
