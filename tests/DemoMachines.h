#pragma once
// The fixture of the end-to-end tests that remove the demo product: a machine as it was before
// the suite came and one with the suite installed (the current machine), with what the
// uninstaller's runs on it are compared by.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "platform/Paths.h"
#include "platform/RegFile.h"
#include "tests/DemoMachineState.h"

namespace demo {

// The debug log the tests' runs write, and the answers file they hand over.
inline const char* const kDebugLog = "C:\\e2e.log";
inline const char* const kGivenAnswers = "C:\\answers.isf";
inline const char* const kArpKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DEMOPRINT";

// What stays of the suite when its settings are kept: the tools' and the monitor's INI files in
// their folders (files with their content, as machineState lists them).
inline const std::vector<std::string> kKeptSettingsFiles = {
    "C:/Program Files/Demo Printer Suite",
    "C:/Program Files/Demo Printer Suite/Monitor",
    "C:/Program Files/Demo Printer Suite/Monitor/demostat.ini = [Monitor]\r\nInterval=60\r\nPopups=1\r\n",
    "C:/Program Files/Demo Printer Suite/Tools",
    "C:/Program Files/Demo Printer Suite/Tools/demotool.ini = [Settings]\r\nLanguage=en\r\n"
    "LastPrinter=Demo Laser 4000 PS\r\n",
};

// The files and folders one machine state has and the other has not.
inline std::vector<std::string> filesAdded(const MachineState& now, const MachineState& before) {
    std::vector<std::string> added;
    std::set_difference(now.files.begin(), now.files.end(), before.files.begin(), before.files.end(),
                        std::back_inserter(added));
    return added;
}

// What the start-up collects on the demo machine, every item chosen, with `extra` lines
// (whole sections) after it; the item named in `unchecked` (a printer or component) not chosen.
inline std::string demoAnswers(const std::string& unchecked = "", const std::string& extra = "") {
    std::string answers =
        "[Uninstall]\r\nPrinters=2\r\nDrivers=2\r\nPrinter Tools=2\r\nShared Fonts=2\r\nStatus Monitor=2\r\n\r\n"
        "[Printers]\r\nDemo Laser (Office)=2\r\nDemo Laser 4000 PS=2\r\n\r\n"
        "[Drivers]\r\nDemo Jet 200=2\r\nDemo Legacy=2\r\n\r\n[Printer Tools]\r\nHelp Files=2\r\n\r\n" +
        extra;
    if (!unchecked.empty()) answers.replace(answers.find(unchecked + "=2"), unchecked.size() + 2, unchecked + "=0");
    return answers;
}

inline bool hasRegKey(const std::string& key) {
    std::string text, error;
    return plat::exportRegText(*plat::Machine::current(), key, text, error);
}

class DemoMachines : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "demo-e2e-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        base_ = folder_ / "before";
        suite_ = folder_ / "suite";
        ASSERT_TRUE(install(base_, true));
        ASSERT_TRUE(install(suite_, false));
        use(suite_);
    }
    void TearDown() override {
        plat::Machine::use({});
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    static void use(const fs::path& root) { ASSERT_TRUE(plat::Machine::use(root)); }
    // The suite on a fresh machine again, for the next case of a test.
    void reinstallSuite() {
        plat::Machine::use({});
        fs::remove_all(suite_);
        ASSERT_TRUE(install(suite_, false));
        use(suite_);
    }
    fs::path host(const std::string& winPath) const {
        fs::path out;
        EXPECT_TRUE(plat::toHost(winPath, out)) << winPath;
        return out;
    }
    bool exists(const std::string& winPath) const { return fs::exists(host(winPath)); }

    std::string debugLog() const { return exists(kDebugLog) ? readHostFile(host(kDebugLog)) : ""; }

    // The suite's machine now against the machine before the suite.
    void expectAsBefore(const std::set<std::string>& runFiles) {
        const MachineState after = machineState(runFiles);
        const LogContent afterLog = logContent(kUlf);
        use(base_);
        const MachineState before = machineState(runFiles);
        const LogContent beforeLog = logContent(kUlf);
        use(suite_);
        expectSameState(after, before);
        // The log now records the other product alone, as it did before the suite.
        EXPECT_EQ(afterLog, beforeLog);
    }

    // The machine before the suite, as machineState gives it.
    MachineState stateBefore(const std::set<std::string>& runFiles) {
        use(base_);
        const MachineState before = machineState(runFiles);
        use(suite_);
        return before;
    }

    fs::path folder_, base_, suite_;
};

}  // namespace demo
