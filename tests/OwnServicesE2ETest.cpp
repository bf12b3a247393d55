// The suite's own services go whatever went before their turn: what a service runs in Windows'
// folders is the suite's when the suite's log recorded it or it is a file of the suite's printer
// driver, also once a component removed earlier, the driver's removal or an earlier run took
// that file and its record. Windows' services the suite's log records stay as before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "foundation/IniFile.h"
#include "platform/fixtures/Services.h"
#include "tests/DemoMachines.h"
#include "tests/SuiteServices.h"

namespace {

using demo::kAnswers;
using demo::kDebugLog;
using demo::kUlf;
using demo::runUninstaller;
using demo::kSuiteServices;
using demo::kSystemFolder;
using DemoMachines = demo::DemoMachines;
using ::testing::HasSubstr;

bool hasService(const std::string& name) {
    plat::ServiceRecord record;
    return plat::findService(name, record);
}

class OwnServices : public DemoMachines {
protected:
    void expectServicesGone() {
        const std::string log = debugLog();
        for (const auto& s : kSuiteServices) {
            EXPECT_FALSE(hasService(s.name)) << s.name;
            EXPECT_FALSE(exists(std::string(kSystemFolder) + s.file)) << s.file;
            EXPECT_THAT(log, HasSubstr(std::string("UninstallRun::removeServices: removed service ") + s.name + "\r\n"));
        }
    }
};

}  // namespace

TEST_F(OwnServices, TheSuitesServicesGoWhenWhatTheyRunWentFirst) {
    ASSERT_NO_FATAL_FAILURE(demo::addSuiteServices());
    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    ASSERT_NO_FATAL_FAILURE(expectServicesGone());
    // Windows' services stay, as the rest of the machine is as before the suite.
    expectAsBefore({kDebugLog, kAnswers, kUlf});
    for (const char* line : {"UninstallRun::removeServices: not removing service Spooler (",
                             "UninstallRun::removeServices: not removing service Schedule ("})
        EXPECT_THAT(debugLog(), HasSubstr(line));
}

// The first run takes the printers, the drivers and the tools, the second the status monitor:
// the services the first run leaves still go with the second.
TEST_F(OwnServices, TheSuitesServicesGoWithALaterRunAfterAnEarlierOneTookWhatTheyRun) {
    ASSERT_NO_FATAL_FAILURE(demo::addSuiteServices());
    const char* const answers = "C:\\part.isf";
    std::ofstream(host(answers), std::ios::binary)
        << "[Uninstall]\r\nPrinters=2\r\nDrivers=2\r\nPrinter Tools=2\r\n\r\n"
           "[Printers]\r\nDemo Laser (Office)=2\r\nDemo Laser 4000 PS=2\r\n\r\n"
           "[Drivers]\r\nDemo Jet 200=2\r\nDemo Legacy=2\r\n\r\n[Printer Tools]\r\nHelp Files=2\r\n";
    EXPECT_EQ(runUninstaller(std::string("/I:") + answers + " /O:C:\\first.log"), 0u);
    EXPECT_FALSE(hasService("DemoHelpHost"));
    for (const char* name : {"DemoXsvc", "DemoXhost", "DemoJet"}) EXPECT_TRUE(hasService(name)) << name;
    for (const char* file : {"demoxsvc.exe", "demoxhost.dll", "spool\\drivers\\W32X86\\3\\demojet.dll"})
        EXPECT_FALSE(exists(std::string(kSystemFolder) + file)) << file;

    std::ofstream(host(answers), std::ios::binary | std::ios::trunc) << "[Uninstall]\r\nStatus Monitor=2\r\n";
    EXPECT_EQ(runUninstaller(std::string("/I:") + answers + " /O:C:\\e2e.log"), 0u);
    for (const char* name : {"DemoXsvc", "DemoXhost", "DemoJet"}) {
        EXPECT_FALSE(hasService(name)) << name;
        EXPECT_THAT(debugLog(), HasSubstr(std::string("UninstallRun::removeServices: removed service ") + name));
    }
    EXPECT_TRUE(hasService("Spooler"));
    EXPECT_TRUE(hasService("Schedule"));
    // The suite stays in part, and its log keeps nothing of the services that went.
    IniFile log;
    ASSERT_TRUE(log.Read(kUlf));
    EXPECT_EQ(log.GetSection("Status Monitor_Service,DEMOPRINT"), nullptr);
    EXPECT_EQ(log.GetSection("ServicePrograms_Special,DEMOPRINT"), nullptr);
    EXPECT_NE(log.GetSection("Uninstaller_Files,DEMOPRINT"), nullptr);
}
