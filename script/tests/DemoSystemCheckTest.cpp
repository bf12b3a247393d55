#include <gtest/gtest.h>

#include "platform/Devices.h"
#include "platform/Spooler.h"
#include "platform/tests/ChildProcess.h"
#include "script/tests/ScriptTestSupport.h"
#include "script/tests/DemoSourceFiles.h"
#include "BuildPaths.h"

namespace {

using scripttest::RecordingExtension;
using scripttest::ScriptTest;
using Lines = std::vector<std::string>;

// Runs the machine tool on the test's machine as a person would; its output, or "failed".
std::string machineTool(const std::filesystem::path& machine, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin() + 1, machine.string());
    arguments.insert(arguments.begin(), MACHINE_TOOL);
    std::string out;
    if (childprocess::runChild(arguments, &out) != 0) return "failed";
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

const char* const kPrinterDevice = "USB\\VID_0A5F&PID_0042\\DL4000";

// The demo's Welcome page asks about the machine when it is made; each change made with the
// machine tool flips the lines its section yields.
TEST_F(ScriptTest, TheDemoWelcomeSectionFollowsTheMachine) {
    machine_.writeFile(std::string(scripttest::kConfig) + "\\product.ini",
                       scripttest::sourceFile("demo/Config/product.ini"));
    plat::DriverInfo driver;
    driver.name = "Demo Laser 4000 PS";
    ASSERT_TRUE(plat::seedPrinterDriver(driver));
    plat::PrinterInfo printer;
    printer.name = "Demo Laser 4000";
    printer.driverName = driver.name;
    printer.portName = "USB001";
    ASSERT_TRUE(plat::seedPrinter(printer));
    ASSERT_EQ(machineTool(machine_.root(), {"device", "add", kPrinterDevice, "--hardware-id",
                                            "USBPRINT\\Demo_ImagingLaser_40007C2E", "--class", "Printer"}),
              "");

    RecordingExtension extension;
    ASSERT_TRUE(loadScript(scripttest::sourceFile("demo/Config/uninstall.cgf"), &extension));

    // Every run first hides the three notes, then shows the one that applies.
    const auto yields = [](Lines lines) {
        lines.insert(lines.begin(), {"ShowWindow,MonitorNote,false", "ShowWindow,UnplugNote,false",
                                     "ShowWindow,SpoolerNote,false", "SetVariable,Family,nt"});
        return lines;
    };
    EXPECT_EQ(queued("Welcome.Init"),
              yields({"SetVariable,Rights,administrator", "SetVariable,Spooler,running",
                      "SetVariable,LaserDriver,installed", "SetVariable,Note,unplug", "ShowWindow,UnplugNote,true"}));
    EXPECT_EQ(extension.variables["LaserPort"], "USB001");

    struct Step {
        std::vector<std::string> change;
        Lines lines;
    } steps[] = {
        {{"device", "remove", kPrinterDevice},
         yields({"SetVariable,Rights,administrator", "SetVariable,Spooler,running",
                 "SetVariable,LaserDriver,installed", "SetVariable,Note,none"})},
        {{"service", "stop", "Spooler"},
         yields({"SetVariable,Rights,administrator", "SetVariable,Spooler,stopped", "SetVariable,Note,spooler",
                 "ShowWindow,SpoolerNote,true"})},
        {{"window", "add", "<monitor>", "Demo Status Monitor"},
         yields({"SetVariable,Rights,administrator", "SetVariable,Spooler,stopped", "SetVariable,Note,monitor",
                 "ShowWindow,MonitorNote,true"})},
        {{"set", "administrator", "0"},
         yields({"SetVariable,Rights,user", "SetVariable,Spooler,stopped", "SetVariable,Note,monitor",
                 "ShowWindow,MonitorNote,true"})},
    };
    const std::string monitor = machineTool(
        machine_.root(), {"program", "add", "C:\\Program Files\\Demo Printer Suite\\Monitor\\demostat.exe"});
    for (auto& step : steps) {
        for (auto& word : step.change)
            if (word == "<monitor>") word = monitor;
        EXPECT_NE(machineTool(machine_.root(), step.change), "failed") << step.change[0];
        EXPECT_EQ(queued("Welcome.Init"), step.lines) << step.change[0];
    }
    // Without administrator rights the service manager cannot be asked with the access the
    // service question uses, so a user sees every service as stopped.
    EXPECT_EQ(logLines(), Lines{"ServiceControl::ctor: OpenSCManager failed with code 5"});
}

}  // namespace
