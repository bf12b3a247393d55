#pragma once
// A fresh machine in a temporary folder, made the current machine of the process for the
// lifetime of the object and removed afterwards. Its clock is fast unless asked otherwise.
// Built, as the other test helpers (TestPeer, TestArchives, TestFonts), into the library
// platform_fixtures (platform/fixtures/), which only tests, fuzz targets, benches and the
// machine tool link.

#include <filesystem>
#include <string>

#include "platform/Machine.h"

namespace plat {

class TestMachine {
public:
    explicit TestMachine(const std::string& profile = "xp", bool fastClock = true);
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    Machine& machine() { return *Machine::current(); }
    const std::filesystem::path& root() const { return root_; }
    // The host path of a Windows path on this machine (for fixtures and checks).
    std::filesystem::path host(const std::string& winPath) const;
    // Writes a file at a Windows path, creating its folders.
    void writeFile(const std::string& winPath, const std::string& bytes) const;
    std::string readFile(const std::string& winPath) const;

private:
    std::filesystem::path root_;
};

}  // namespace plat
