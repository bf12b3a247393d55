#pragma once
// Running a program of the build folder (the machine tool, or this test program) as a
// separate process, for the tests that need the machine's other process.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace childprocess {

inline std::string readHost(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs args[0] with the arguments; its standard output goes to `out` and its standard error
// to `err` when given. Returns the exit code, or -signal.
inline int runChild(const std::vector<std::string>& args, std::string* out = nullptr,
                    const std::vector<std::string>& extraEnv = {}, std::string* err = nullptr) {
    namespace fs = std::filesystem;
    const std::string stem = "child-" + std::to_string(::getpid()) + "-" + std::to_string(::gettid());
    const fs::path outFile = fs::temp_directory_path() / (stem + ".out");
    const fs::path errFile = fs::temp_directory_path() / (stem + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err) posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText(extraEnv);
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return 127;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out) *out = readHost(outFile);
    if (err) *err = readHost(errFile);
    std::error_code ec;
    fs::remove(outFile, ec);
    fs::remove(errFile, ec);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

inline std::string buildFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }
inline std::string machineTool() { return buildFolder() + "/machine"; }

}  // namespace childprocess
