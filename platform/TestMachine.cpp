/*
 * Sets up a throwaway machine and ties the process to it. The constructor makes a unique folder,
 * creates the machine there and makes it current before applying clock and directory settings; the
 * destructor detaches the process before deleting the folder. The file helpers go through host(),
 * which throws when a path does not map.
 */
#include "platform/TestMachine.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Paths.h"

namespace plat {

namespace fs = std::filesystem;

TestMachine::TestMachine(const std::string& profile, bool fastClock) {
    static std::atomic<int> counter{0};
    std::string base = fs::temp_directory_path().string() + "/machine-" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter++) + "-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable string.
    std::string buffer = base;
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("TestMachine: mkdtemp failed");
    root_ = buffer;
    std::string error;
    if (!Machine::create(root_, profile, error)) throw std::runtime_error("TestMachine: " + error);
    if (!Machine::use(root_)) throw std::runtime_error("TestMachine: cannot use " + root_.string());
    if (fastClock) machine().setSetting("fast_clock", "1");
    // Runs after the setting is stored, so that the reload can pick it up.
    reloadClockSettings();
    setCurrentDirectory("C:\\");
}

TestMachine::~TestMachine() {
    Machine::use({});
    reloadClockSettings();
    // With an error code, remove_all reports file system errors without throwing from the
    // destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

fs::path TestMachine::host(const std::string& winPath) const {
    fs::path out;
    if (!toHost(winPath, out)) throw std::runtime_error("TestMachine: not a machine path: " + winPath);
    return out;
}

void TestMachine::writeFile(const std::string& winPath, const std::string& bytes) const {
    fs::path p = host(winPath);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string TestMachine::readFile(const std::string& winPath) const {
    std::ifstream in(host(winPath), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace plat
