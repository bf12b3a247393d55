// Services, printer ports and port monitors through the suite's silent removal: lines of its
// uninstall file that name the spooler, the other product's service, Windows' ports, a port the
// other product's printer uses and Windows' monitors leave them, each with one line; the suite's
// own service, its port monitor with its port and its printers' port go as before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/Spooler.h"
#include "platform/fixtures/Services.h"
#include "platform/fixtures/Spooler.h"
#include "tests/DemoMachines.h"

namespace {

using demo::kAnswers;
using demo::kDebugLog;
using demo::kUlf;
using demo::runUninstaller;
using DemoMachines = demo::DemoMachines;
using ::testing::HasSubstr;

// The suite's uninstall file of its tools, as installed.
const char* const kToolsCif = "C:\\Program Files\\Demo Printer Suite\\Config\\tools.cif";

std::vector<std::string> monitors() {
    std::vector<std::string> names;
    for (const auto& monitor : plat::listMonitors()) names.push_back(monitor.name + "|" + monitor.dllName);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(DemoMachines, WindowsAndTheOtherProductsServicesPortsAndMonitorsStayTheSuitesGo) {
    // The other product's service and a second printer of its own, on a port of its own, on the
    // machine before the suite and on the suite's.
    for (const auto& root : {base_, suite_}) {
        use(root);
        plat::ServiceConfig service;
        service.name = "OtherSvc";
        service.binaryPath = "\"C:\\Program Files\\Other Viewer\\viewer.exe\" /service";
        ASSERT_TRUE(plat::addService(service, plat::kServiceRunning));
        ASSERT_TRUE(plat::addPort("IP_10.0.0.9", "Standard TCP/IP Port"));
        plat::PrinterInfo labels;
        labels.name = "Office Labels";
        labels.driverName = "Generic / Text Only";
        labels.portName = "IP_10.0.0.9";
        ASSERT_TRUE(plat::seedPrinter(labels));
    }
    // The suite's own port monitor (its language monitor's library, which its log records) with
    // a port.
    ASSERT_TRUE(plat::addMonitor({"Demo Port Monitor", plat::currentEnvironment(), "demolm.dll"}));
    ASSERT_TRUE(plat::addPort("DEMO_MON_1", "Demo Port Monitor"));
    const std::vector<std::string> monitorsBefore = [&] {
        use(base_);
        const auto names = monitors();
        use(suite_);
        return names;
    }();
    std::ofstream(host(kToolsCif), std::ios::binary | std::ios::app)
        << "\r\n[Printer Tools_Uninstall]\r\n"
           "Service, DELETE, Spooler\r\n"
           "Service, DELETE, OtherSvc\r\n"
           "Port, Delete, LPT1:, Local Port\r\n"
           "Port, Delete, COM1:, Local Port\r\n"
           "Port, Delete, FILE:, Local Port\r\n"
           "Port, Delete, IP_10.0.0.9, Standard TCP/IP Port\r\n"
           "Monitor, Delete, Local Port\r\n"
           "Monitor, Delete, Standard TCP/IP Port\r\n"
           "Monitor, Delete, Demo Port Monitor\r\n";

    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    // Services, ports and printers as before the suite: the spooler, the other product's service,
    // Windows' ports and the other product's; the suite's DemoStatus and its printers' port gone.
    expectAsBefore({kDebugLog, kAnswers, kUlf});
    EXPECT_EQ(monitors(), monitorsBefore);
    const std::string log = debugLog();
    for (const char* line :
         {"ServiceAction::deleteService: refusing to delete service Spooler (its program "
          "C:\\WINDOWS\\system32\\spoolsv.exe lies in Windows' folders and is not the product's own)\r\n",
          "ServiceAction::deleteService: refusing to delete service OtherSvc (its program C:\\Program Files\\Other "
          "Viewer\\viewer.exe is another product's)\r\n",
          "PortAction::deletePort: refusing to delete port LPT1: (a port of Windows' own)\r\n",
          "PortAction::deletePort: refusing to delete port COM1: (a port of Windows' own)\r\n",
          "PortAction::deletePort: refusing to delete port FILE: (a port of Windows' own)\r\n",
          "PortAction::deletePort: refusing to delete port IP_10.0.0.9 (printer Office Labels of another product "
          "uses it)\r\n",
          "MonitorAction::deletePortMonitor: refusing to delete monitor Local Port (its library "
          "C:\\WINDOWS\\system32\\localspl.dll lies in Windows' folders and is not the product's own)\r\n",
          "MonitorAction::deletePortMonitor: refusing to delete monitor Standard TCP/IP Port (its library "
          "C:\\WINDOWS\\system32\\tcpmon.dll lies in Windows' folders and is not the product's own)\r\n"})
        EXPECT_THAT(log, HasSubstr(line));
}
