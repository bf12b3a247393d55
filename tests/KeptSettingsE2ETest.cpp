// "Keep my settings" over several runs of the real uninstaller on the demo machine: what one
// run keeps while part of the suite stays, a later run keeps again or removes, and nothing of
// the suite is ever left that no run records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/Registry.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Spooler.h"
#include "tests/DemoMachines.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using demo::demoAnswers;
using demo::hasRegKey;
using demo::kAnswers;
using demo::kArpKey;
using demo::kDebugLog;
using demo::kGivenAnswers;
using demo::kProgram;
using demo::kUlf;

const char* const kKeep = "[Options]\r\nKeepSettings=1\r\n\r\n";
const char* const kPrinterLeft = "Demo Laser 4000 PS";
const char* const kToolsIni = "C:\\Program Files\\Demo Printer Suite\\Tools\\demotool.ini";
const char* const kMonitorIni = "C:\\Program Files\\Demo Printer Suite\\Monitor\\demostat.ini";
const char* const kSuiteKey = "SOFTWARE\\Demo Imaging\\Demo Printer Suite";

// The answers a later run gets when only the printer is left of the suite's choices: the
// printer chosen or left again, with or without the box.
std::string printerOnly(bool keep, bool printerStays) {
    return std::string("[Uninstall]\r\nPrinters=2\r\n\r\n[Printers]\r\n") + kPrinterLeft +
           (printerStays ? "=0" : "=2") + "\r\n\r\n" + (keep ? kKeep : "");
}

class KeptSettingsRuns : public demo::DemoMachines {
protected:
    // A fresh suite for each case but the first.
    void freshSuite() {
        if (!fresh_) {
            ASSERT_NO_FATAL_FAILURE(reinstallSuite());
        }
        fresh_ = false;
    }

    // A run of the uninstaller with the answers file, or a silent one without.
    void run(const std::string& answers) {
        if (answers.empty()) {
            EXPECT_EQ(demo::runUninstaller("/S: /O:C:\\e2e.log"), 0u);
        } else {
            std::ofstream(host(kGivenAnswers), std::ios::binary | std::ios::trunc) << answers;
            EXPECT_EQ(demo::runUninstaller("/I:C:\\answers.isf /O:C:\\e2e.log"), 0u);
        }
    }

    static bool hasValue(const std::string& key, const char* name) { return Registry().ValueExists("HKLM", key, name); }

    bool fresh_ = true;
};

}  // namespace

// Settings a run keeps while part of the suite stays (a printer, or the status monitor the
// user left checked off) stay, recorded with their folders: a later run that keeps settings
// keeps them again; a later run without the box, or a silent one, takes them, values and
// folders too, and leaves the machine as it was before the suite.
TEST_F(KeptSettingsRuns, ALaterRunWithoutKeepTakesThem) {
    struct Case {
        const char* name;
        std::string first;               // the first run's answers, which keep settings
        const char* kept;                // what stays of the suite after it, besides the uninstaller
        std::vector<std::string> later;  // answers; none: silent
    };
    const Case cases[] = {
        {"printer left, then without the box",
         demoAnswers(kPrinterLeft, kKeep),
         kPrinterLeft,
         {demoAnswers("", "[Options]\r\nKeepSettings=0\r\n\r\n")}},
        {"status monitor left, then silent", demoAnswers("Status Monitor", kKeep), "Status Monitor", {""}},
        {"printer left, kept again, then silent",
         demoAnswers(kPrinterLeft, kKeep),
         kPrinterLeft,
         {printerOnly(true, true), ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshSuite();
        run(c.first);
        for (const auto& next : c.later) {
            // Each run before the last leaves the suite's uninstaller and the settings.
            EXPECT_TRUE(exists(kProgram));
            EXPECT_TRUE(hasRegKey(kArpKey));
            EXPECT_FALSE(exists("C:\\Program Files\\Demo Printer Suite\\Tools\\demotool.exe"));
            EXPECT_TRUE(exists(kToolsIni));
            EXPECT_TRUE(hasValue(std::string(kSuiteKey) + "\\Tools", "Language"));
            EXPECT_FALSE(hasValue(kSuiteKey, "InstallDir"));
            EXPECT_EQ(IniFile(kUlf).GetValue("Uninstaller,DEMOPRINT", "Kept Settings,DEMOPRINT"), "1");
            if (c.kept == std::string("Status Monitor")) {
                EXPECT_EQ(IniFile(kUlf).GetValue("Install", "Status Monitor,DEMOPRINT"), "1");
            }
            run(next);
        }
        expectAsBefore({kDebugLog, kAnswers, kUlf, kGivenAnswers});
    }
}

// The run that removes the rest of the suite with the box ticked leaves the settings, the INI
// files in their folders and the values under the suite's key, and nothing else: the log no
// longer records anything of the suite (no uninstaller is left that could remove it), so the
// suite can be installed again and removed. A settings file the user deleted meanwhile no
// longer holds its folder, which goes.
TEST_F(KeptSettingsRuns, TheLastRunWithKeepLeavesOnlyTheSettings) {
    const std::vector<std::string>& bothKept = demo::kKeptSettingsFiles;
    struct Case {
        const char* name;
        bool iniDeleted;  // after the first run
        std::vector<std::string> added;
    };
    const Case cases[] = {
        {"kept three times", false, bothKept},
        {"the tools' file deleted before the last", true, {bothKept[0], bothKept[1], bothKept[2]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshSuite();
        run(demoAnswers(kPrinterLeft, kKeep));
        if (c.iniDeleted) {
            ASSERT_TRUE(plat::deleteFile(kToolsIni));
        } else {
            run(printerOnly(true, true));
        }
        EXPECT_TRUE(hasRegKey(kArpKey));
        run(printerOnly(true, false));

        const std::set<std::string> runFiles{kDebugLog, kAnswers, kUlf, kGivenAnswers};
        EXPECT_EQ(demo::filesAdded(demo::machineState(runFiles), stateBefore(runFiles)), c.added);
        EXPECT_TRUE(hasValue(std::string(kSuiteKey) + "\\Tools", "Language"));
        EXPECT_TRUE(hasValue(std::string(kSuiteKey) + "\\Monitor", "Interval"));
        for (const char* gone : {"InstallDir", "Version"}) EXPECT_FALSE(hasValue(kSuiteKey, gone)) << gone;
        EXPECT_FALSE(hasValue(std::string(kSuiteKey) + "\\Tools", "Path"));
        EXPECT_FALSE(exists(kProgram));
        EXPECT_FALSE(hasRegKey(kArpKey));
        EXPECT_TRUE(plat::listPrinters().size() == 1u);  // the other product's
        EXPECT_THAT(
            debugLog(),
            HasSubstr("UninstallRun::run: the product's kept settings stay; the log no longer records them.\r\n"));
        // The log is the other product's alone, as before the suite.
        const demo::LogContent after = demo::logContent(kUlf);
        use(base_);
        const demo::LogContent before = demo::logContent(kUlf);
        use(suite_);
        EXPECT_EQ(after, before);
    }

    // Installed again over the kept settings, the suite is removed as any other time.
    ASSERT_TRUE(plat::Machine::use({}));
    ASSERT_TRUE(demo::installSuite(suite_));
    use(suite_);
    EXPECT_TRUE(exists(kProgram));
    run("");
    expectAsBefore({kDebugLog, kAnswers, kUlf, kGivenAnswers});
}
