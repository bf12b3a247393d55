// The answers file between the real uninstaller and engine library on the demo machine: every
// printer name the spooler takes goes through it, it chooses among the suite's own printers and
// drivers only, a run that cannot write it removes nothing, and a run that cannot ask the
// spooler keeps what a later run needs to remove the rest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "foundation/IniFile.h"
#include "platform/Files.h"
#include "platform/Spooler.h"
#include "platform/fixtures/Services.h"
#include "platform/fixtures/Spooler.h"
#include "tests/DemoMachines.h"

namespace {

using demo::kAnswers;
using demo::kArpKey;
using demo::kDebugLog;
using demo::kGivenAnswers;
using demo::kProgram;
using demo::kUlf;
using demo::runUninstaller;
using ::testing::HasSubstr;
using DemoMachines = demo::DemoMachines;

// Printers of the suite's driver whose names the INI format cannot hold as they are.
const char* const kOddNames[] = {"[Lab] Colour Laser", "Lab=Colour", ";Lab Colour", "#3 Colour Laser", " Lab Colour"};

}  // namespace

TEST_F(DemoMachines, PrintersOfEveryNameGoWithTheSuite) {
    for (const char* name : kOddNames) {
        plat::PrinterInfo printer;
        printer.name = name;
        printer.driverName = "Demo Laser 4000 PS";
        printer.portName = "IP_192.168.1.50";
        ASSERT_TRUE(plat::seedPrinter(printer)) << name;
    }
    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    expectAsBefore({kDebugLog, kAnswers, kUlf});
    const std::string answers = demo::readHostFile(host(kAnswers));
    for (const char* entry : {"\"[Lab] Colour Laser\"=2\r\n", "\"Lab%3DColour\"=2\r\n", "\";Lab Colour\"=2\r\n",
                              "\"#3 Colour Laser\"=2\r\n", "\" Lab Colour\"=2\r\n"})
        EXPECT_THAT(answers, HasSubstr(entry));
}

// An answers file copied from another machine or edited by hand names Windows' own text-only
// printer and its driver: both stay, a line each, and the suite goes.
TEST_F(DemoMachines, WhatAnAnswersFileNamesBeyondTheSuiteStays) {
    std::string answers = demo::demoAnswers();
    answers.replace(answers.find("Demo Laser 4000 PS=2\r\n"), 0, "Office Text=2\r\n");
    answers.replace(answers.find("Demo Legacy=2\r\n"), 0, "Generic / Text Only=2\r\n");
    std::ofstream(host(kGivenAnswers), std::ios::binary) << answers;
    EXPECT_EQ(runUninstaller("/I:C:\\answers.isf /O:C:\\e2e.log"), 0u);
    expectAsBefore({kDebugLog, kAnswers, kUlf, kGivenAnswers});
    const std::string log = debugLog();
    EXPECT_THAT(log, HasSubstr("UninstallRun::run: not removing printer Office Text: its driver Generic / Text Only is "
                               "not the product's.\r\n"));
    EXPECT_THAT(log,
                HasSubstr("UninstallRun::run: not removing driver Generic / Text Only: it is not the product's.\r\n"));
}

// The answers file a run writes cannot replace an earlier run's: nothing is removed, the earlier
// selection is not used, and the run says so.
TEST_F(DemoMachines, ARunThatCannotWriteItsAnswersFileRemovesNothing) {
    const std::string earlier = demo::demoAnswers() + "[Version]\r\nScriptVersion=10.5.0\r\n\r\n";
    std::ofstream(host(kAnswers), std::ios::binary) << earlier;
    ASSERT_TRUE(plat::setFileAttributes(kAnswers, plat::kAttrReadOnly));
    const demo::MachineState installed = demo::machineState({kDebugLog});
    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    demo::expectSameState(demo::machineState({kDebugLog}), installed);
    EXPECT_EQ(demo::readHostFile(host(kAnswers)), earlier);
    EXPECT_THAT(debugLog(), HasSubstr("UninstallApp::OnInit: could not write the answers file "
                                      "C:\\WINDOWS\\Temp\\uninstall.isf; nothing is removed.\r\n"));
    EXPECT_THAT(debugLog(), ::testing::Not(HasSubstr("Calling engine")));
}

// With the print spooler stopped the run cannot see the suite's printers and drivers: the
// uninstaller, its Add/Remove Programs entry and its record stay. Once the spooler runs again,
// the next run removes the rest.
TEST_F(DemoMachines, WithTheSpoolerStoppedTheUninstallerStaysForTheNextRun) {
    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceStopped));
    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    EXPECT_FALSE(exists("C:\\Program Files\\Demo Printer Suite\\Tools\\demotool.exe"));
    EXPECT_TRUE(exists(kProgram));
    EXPECT_TRUE(demo::hasRegKey(kArpKey));
    EXPECT_EQ(IniFile(kUlf).GetValue("Install", "Uninstaller,DEMOPRINT"), "1");
    EXPECT_THAT(debugLog(), HasSubstr("UninstallRun::run: keeping Uninstaller: the spooler cannot say whether a "
                                      "printer or printer driver of the product stays.\r\n"));

    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceRunning));
    EXPECT_EQ(plat::listPrinters().size(), 3u);
    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    expectAsBefore({kDebugLog, kAnswers, kUlf});
}
