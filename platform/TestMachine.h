#pragma once
// A fresh machine in a temporary folder, made the current machine of the process for the
// lifetime of the object and removed afterwards. Its clock is fast unless asked otherwise.
// Built, as the other test helpers (TestPeer, TestArchives, TestFonts), into the library
// platform_fixtures (platform/fixtures/), which only tests, fuzz targets, benches and the
// machine tool link.

#include <filesystem>
#include <string>

#include "platform/Machine.h"
// A test seeds and inspects its machine with the fixtures of every service.
#include "platform/fixtures/Devices.h"
#include "platform/fixtures/Environment.h"
#include "platform/fixtures/FileState.h"
#include "platform/fixtures/Fonts.h"
#include "platform/fixtures/HostNames.h"
#include "platform/fixtures/InfStore.h"
#include "platform/fixtures/NetShares.h"
#include "platform/fixtures/Paths.h"
#include "platform/fixtures/PortMonitor.h"
#include "platform/fixtures/Registry.h"
#include "platform/fixtures/RunningPrograms.h"
#include "platform/fixtures/Services.h"
#include "platform/fixtures/Spooler.h"
#include "platform/fixtures/System.h"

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
