#pragma once
// A fresh machine for action tests: the debug log in a file on it, and the process-wide
// uninstall log emptied with the component "Demo" of product "P1" as its current component.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "foundation/CStdStr.h"
#include "foundation/DebugLog.h"
#include "foundation/SortedList.h"
#include "platform/Snapshot.h"
#include "platform/Spooler.h"
#include "platform/TestMachine.h"
#include "services/UninstallLog.h"

using Fields = std::vector<CStdString>;

// The current machine's snapshot lines, without what is history rather than state: the
// journal, the debug log and the store's record of the debug log's state.
inline std::set<std::string> snapshotLines() {
    std::string text, error;
    EXPECT_TRUE(plat::snapshotMachine(*plat::Machine::current(), text, error)) << error;
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("journal ", 0) == 0 || line.find("debug.log") != std::string::npos) continue;
        lines.insert(line);
    }
    return lines;
}

// What is in one snapshot and not in the other: "-line" gone, "+line" new.
inline std::vector<std::string> snapshotChanges(const std::set<std::string>& before, const std::set<std::string>& after) {
    std::vector<std::string> changed;
    for (const auto& line : before)
        if (!after.count(line)) changed.push_back("-" + line);
    for (const auto& line : after)
        if (!before.count(line)) changed.push_back("+" + line);
    return changed;
}

// A printer driver and a printer on the current machine's spooler, for the actions that
// look at them.
inline void seedDriver(const std::string& name, std::uint32_t version = 3, const std::string& monitor = "") {
    plat::DriverInfo d;
    d.name = name;
    d.version = version;
    d.driverPath = "DRV.DLL";
    d.dependentFiles = {"DRV.INI"};
    d.monitorName = monitor;
    ASSERT_TRUE(plat::seedPrinterDriver(d));
}
inline void seedPrinter(const std::string& name, const std::string& driver, const std::string& port) {
    plat::PrinterInfo p;
    p.name = name;
    p.driverName = driver;
    p.portName = port;
    ASSERT_TRUE(plat::seedPrinter(p));
}

// The user interface's channel, recording what the actions hand it.
struct RecordingTransfer : GuiTransfer {
    std::vector<std::string> messages;
    std::vector<std::string> sent;
    std::vector<int> steps;
    void setRange(int) override {}
    void step(int amount) override { steps.push_back(amount); }
    void setStatus(const CStdString&, int) override {}
    void showMessage(const CStdString& caption, const CStdString& text) override {
        messages.push_back(caption + "|" + text);
    }
    void send(int kind, const CStdString& text, int value) override {
        sent.push_back(std::to_string(kind) + "|" + text + "|" + std::to_string(value));
    }
};

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override { start("xp"); }
    // Starts afresh on a new machine of the profile.
    void start(const std::string& profile) {
        machine_.reset();
        machine_.emplace(profile);
        getDebugLog().setFileName("C:\\debug.log");
        // The process-wide log as a program that installs holds it: loaded from the machine's
        // file (there is none yet), so that it may be saved over it.
        UninstallLog& log = getUninstallLog();
        log.SetProductKey("P1");
        log.Load(false, false);
        log.AddComponent("Demo", "Install", false);
        log.setCurrentComponent("Demo");
    }
    void TearDown() override {
        getDebugLog().setFileName("");
        getUninstallLog().Clear();
        getUninstallLog().setCurrentComponent("");
    }

    std::string debugLog() const { return tm().readFile("C:\\debug.log"); }
    bool logged(const std::string& line) const { return debugLog().find(line) != std::string::npos; }
    bool exists(const std::string& path) const { return std::filesystem::exists(tm().host(path)); }

    // The component's records of one item type, in the log's order.
    std::vector<std::string> recorded(unsigned type) const {
        SortedList<CStdString> list(0);
        getUninstallLog().getItems(type, "Demo", list);
        return std::vector<std::string>(list.begin(), list.end());
    }
    // Forgets what was recorded so far, keeping the component.
    void forgetRecords() {
        for (unsigned type : {kUnstFile, kUnstRegValue})
            for (const auto& item : recorded(type)) getUninstallLog().removeItem(type, "Demo", item);
    }

    // A new machine for each SetUp, so a table of cases can start each one afresh.
    plat::TestMachine& tm() { return *machine_; }
    // Ends the case and starts afresh on a new machine of another Windows version.
    void machineFor(const std::string& os) {
        TearDown();
        start(os);
    }
    const plat::TestMachine& tm() const { return *machine_; }

private:
    std::optional<plat::TestMachine> machine_;
};
