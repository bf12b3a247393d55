// What Windows or another product owns stays through the suite's silent removal, wherever it
// lies and however the records spell it: lines of the suite's uninstall file that aim at the
// other product's folder and at Windows' sub-folders no list names, a folder record of
// Windows' in the suite's own log, and the other product's records of files the suite records
// too, each in another spelling. So do Windows' registry keys and the other product's keys,
// values and links, against the suite's lines and its own careless records.
// Services, printer ports and port monitors likewise: lines naming the spooler, the other
// product's service, Windows' ports and monitors and a port the other product's printer uses
// leave them, each with one line; the suite's own service, its port monitor and ports go. Nor
// does a record of the suite's make Windows' services its own: only what a service runs does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/Spooler.h"
#include "platform/fixtures/Paths.h"
#include "platform/fixtures/Registry.h"
#include "platform/fixtures/Services.h"
#include "platform/fixtures/Spooler.h"
#include "tests/DemoMachines.h"

namespace {

namespace fs = std::filesystem;
using demo::kAnswers;
using demo::kDebugLog;
using demo::kUlf;
using demo::runUninstaller;
using DemoMachines = demo::DemoMachines;
using ::testing::HasSubstr;

const char* const kLogPath = "C:\\WINDOWS\\system32\\QenFiles.ulf";

// Windows' files in folders no list of kept folders names.
const std::vector<std::string> kWindowsFiles = {"C:\\WINDOWS\\system32\\drivers\\etc\\hosts",
                                                "C:\\WINDOWS\\system32\\wbem\\wmic.exe",
                                                "C:\\WINDOWS\\Media\\chimes.wav", "C:\\WINDOWS\\Media\\ding.wav"};

// Files both products record: the suite by the plain path, the other product in a spelling of
// its own ("S:" is a drive letter mapped onto C:\Shared).
const std::vector<std::pair<std::string, std::string>> kShared = {
    {"C:\\Shared\\s1.dll", "C:/Shared/s1.dll"},
    {"C:\\Shared\\s2.dll", "C:\\Shared\\.\\s2.dll"},
    {"C:\\Shared\\s3.dll", "C:\\Shared\\s3.dll."},
    {"C:\\Shared\\s4.dll", "S:\\s4.dll"},
    {"C:\\WINDOWS\\system32\\qdshared.dll", "\\\\?\\C:\\WINDOWS\\system32\\qdshared.dll"},
};

void editLog(const std::vector<std::pair<std::string, std::string>>& records, const std::string& section) {
    IniFile log;
    ASSERT_TRUE(log.Read(kLogPath));
    for (const auto& [entry, value] : records) log.SetValue(section, entry, value);
    ASSERT_TRUE(log.Write(kLogPath));
}

// The suite's uninstall file of its tools, as installed.
const char* const kToolsCif = "C:\\Program Files\\Demo Printer Suite\\Config\\tools.cif";

// The all users' Start-menu programs folder of the demo machine.
const char* const kPrograms = "C:\\Documents and Settings\\All Users\\Start Menu\\Programs";

// Ports Windows makes for its USB printers, its document writer, printing to a file name it asks
// for and the terminal server's client printers.
const char* const kWindowsPorts[] = {"USB001", "XPSPort:", "PORTPROMPT:", "TS001"};

std::vector<std::string> monitors() {
    std::vector<std::string> names;
    for (const auto& monitor : plat::listMonitors()) names.push_back(monitor.name + "|" + monitor.dllName);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(DemoMachines, WhatWindowsAndAnotherProductOwnStaysWhereverItLiesAndHoweverItIsSpelt) {
    // The same files, drive and records of the other product on the machine before the suite
    // and on the suite's.
    for (const auto& root : {base_, suite_}) {
        use(root);
        ASSERT_TRUE(plat::addDrive('S', host("C:\\Shared").string(), "fixed"));
        std::vector<std::pair<std::string, std::string>> others;
        for (const auto& file : kWindowsFiles) {
            fs::create_directories(host(file).parent_path());
            std::ofstream(host(file), std::ios::binary) << "Windows";
        }
        for (const auto& [file, spelling] : kShared) {
            fs::create_directories(host(file).parent_path());
            std::ofstream(host(file), std::ios::binary) << "shared";
            others.emplace_back(spelling, "1");
        }
        editLog(others, "Viewer_Files,OTHERAPP");
    }
    std::vector<std::pair<std::string, std::string>> suites = {{"C:\\WINDOWS\\system32\\wbem", "2"}};
    for (const auto& [file, spelling] : kShared) suites.emplace_back(file, "1");
    editLog(suites, "Printer Tools_Files,DEMOPRINT");
    std::ofstream(host(kToolsCif), std::ios::binary | std::ios::app)
        << "\r\n[Printer Tools_Uninstall]\r\n"
           "File, DELETEWITHWILDCARD, $PROGRAMFILES_DIR$\\Other Viewer\\*.*\r\n"
           "File, DELETEDIR, $PROGRAMFILES_DIR$\\Other Viewer\\\r\n"
           "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\drivers\\etc\\*\r\n"
           "File, DELETEDIR, $SYSTEM_DIR$\\wbem\\\r\n"
           "File, DELETEWITHWILDCARD, $WINDOWS_DIR$\\Media\\*.wav\r\n";

    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    EXPECT_TRUE(exists("C:\\Program Files\\Other Viewer\\viewer.exe"));
    for (const auto& file : kWindowsFiles) EXPECT_TRUE(exists(file)) << file;
    for (const auto& [file, spelling] : kShared) EXPECT_TRUE(exists(file)) << spelling;
    expectAsBefore({kDebugLog, kAnswers, kUlf});
    EXPECT_THAT(debugLog(), HasSubstr("FileAction::deleteDirectory: refusing to delete C:\\Program Files\\Other "
                                      "Viewer (another product's records name it or what it holds)\r\n"));
}

TEST_F(DemoMachines, WindowsKeysAndAnotherProductsKeysValuesAndLinksStay) {
    // The other product's value below the vendor's key and its link in the vendor's Start-menu
    // group, on the machine before the suite and on the suite's.
    const std::string group = std::string(kPrograms) + "\\Demo Imaging";
    for (const auto& root : {base_, suite_}) {
        use(root);
        std::string error;
        ASSERT_TRUE(plat::importRegText(*plat::Machine::current(),
                                        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Imaging\\Other Viewer]\r\n"
                                        "\"Path\"=\"C:\\\\Program Files\\\\Other Viewer\"\r\n",
                                        error))
            << error;
        fs::create_directories(host(group));
        std::ofstream(host(group + "\\Other Viewer.LNK"), std::ios::binary) << "link";
        editLog({{"HKLM,SOFTWARE\\Demo Imaging\\Other Viewer,Path", "1"}}, "Viewer_Reg,OTHERAPP");
        editLog({{group + "\\Other Viewer.LNK", "1"}}, "Viewer_Start,OTHERAPP");
    }
    // The suite's careless records: Windows' key, the vendor's group, the other product's
    // program and folder as links.
    editLog({{"HKLM,SYSTEM", "2"}}, "Printer Tools_Reg,DEMOPRINT");
    editLog(
        {{group, "2"}, {"C:\\Program Files\\Other Viewer\\viewer.exe", "1"}, {"C:\\Program Files\\Other Viewer", "2"}},
        "Printer Tools_Start,DEMOPRINT");
    std::ofstream(host(kToolsCif), std::ios::binary | std::ios::app)
        << "\r\n[Printer Tools_Uninstall]\r\n"
           "RegistryEntry, WIPEOUT, HKLM, SYSTEM\r\n"
           "RegistryEntry, WIPEOUT, HKLM, SOFTWARE\\Microsoft\r\n"
           "RegistryEntry, WIPEOUT, HKLM, SOFTWARE\\Other Viewer\r\n"
           "RegistryEntry, WIPEOUT, HKLM, SOFTWARE\\Demo Imaging\r\n"
           "RegistryEntry, DELETE, HKLM, SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run, OtherViewer\r\n"
           "File, DELETEWITHWILDCARD, "
        << group << "\\*.LNK\r\nFile, DELETEDIR, " << group << "\\\r\n";

    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    // The machine is as it was before the suite: Windows' keys, the other product's key, value,
    // Run value, link and program; the suite's own keys, values and links are gone.
    expectAsBefore({kDebugLog, kAnswers, kUlf});
    EXPECT_THAT(debugLog(),
                HasSubstr("RegistryAction::wipeOut: refusing to wipe HKLM\\SYSTEM (a key of Windows')\r\n"));
    EXPECT_THAT(debugLog(), HasSubstr("Killer::removeLoggedRegistry: not wiping HKLM,SYSTEM (a key of Windows')\r\n"));
}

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
        for (const char* port : kWindowsPorts) ASSERT_TRUE(plat::addPort(port, "Local Port")) << port;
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
           "Port, Delete, USB001, Local Port\r\n"
           "Port, Delete, XPSPort:, Local Port\r\n"
           "Port, Delete, PORTPROMPT:, Local Port\r\n"
           "Port, Delete, TS001, Local Port\r\n"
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
    for (const char* port : kWindowsPorts)
        EXPECT_THAT(log, HasSubstr(std::string("PortAction::deletePort: refusing to delete port ") + port +
                                   " (a port of Windows' own)\r\n"));
}

// The suite's log records Windows' spooler and task scheduler as services of its own, as an
// install that only stopped them could write it: both stay, each with one line, and their
// records leave the log. The suite's own services go: DemoStatus, and one Windows' shared host
// runs from a library the suite's log records, with the key that names the library.
TEST_F(DemoMachines, TheSuitesRecordsOfWindowsServicesLeaveThemItsOwnHostedServiceGoes) {
    const char* const library = "C:\\WINDOWS\\system32\\demohost.dll";
    plat::ServiceConfig hosted;
    hosted.name = "DemoHost";
    hosted.binaryPath = "%SystemRoot%\\system32\\svchost.exe -k demoprint";
    hosted.serviceType = plat::kServiceWin32ShareProcess;
    ASSERT_TRUE(plat::addService(hosted, plat::kServiceRunning));
    ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine,
                                   "SYSTEM\\CurrentControlSet\\Services\\DemoHost\\Parameters", "ServiceDll",
                                   "%SystemRoot%\\system32\\demohost.dll", plat::kRegExpandSz));
    std::ofstream(host(library), std::ios::binary) << "MZ the suite's";
    editLog({{"Spooler", "1"}, {"Schedule", "1"}, {"DemoHost", "1"}}, "Status Monitor_Service,DEMOPRINT");
    editLog({{library, "1"}}, "Status Monitor_Files,DEMOPRINT");

    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    // Services and registry as before the suite: the spooler and the task scheduler run, the
    // suite's services, the hosted one's key and its library are gone; the log as before.
    expectAsBefore({kDebugLog, kAnswers, kUlf});
    const std::string log = debugLog();
    for (const char* line :
         {"UninstallRun::removeServices: not removing service Spooler (its program "
          "C:\\WINDOWS\\system32\\spoolsv.exe lies in Windows' folders and is not the product's own)\r\n",
          "UninstallRun::removeServices: not removing service Schedule (its library "
          "C:\\WINDOWS\\system32\\schedsvc.dll lies in Windows' folders and is not the product's own)\r\n",
          "UninstallRun::removeServices: removed service DemoHost\r\n"})
        EXPECT_THAT(log, HasSubstr(line));
    EXPECT_THAT(log, ::testing::Not(HasSubstr("removed service Spooler")));
    EXPECT_THAT(log, ::testing::Not(HasSubstr("removed service Schedule")));
}

// The other product's folder and key keep what its program put in them, recorded one by one or
// not, against every line of the suite's uninstall file that aims there; the suite's own plug-in
// in the other product's folder still goes. CLEAR takes the suite's variables whoever set them,
// never Windows' own nor the other product's.
TEST_F(DemoMachines, AnotherProductsFolderAndKeyKeepWhatLiesInThemAndClearSparesWindowsVariables) {
    const std::string other = "C:\\Program Files\\Other Viewer";
    const std::string systemEnvironment =
        "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
    const auto import = [](const std::string& text) {
        std::string error;
        ASSERT_TRUE(plat::importRegText(*plat::Machine::current(), "REGEDIT4\r\n\r\n" + text, error)) << error;
    };
    for (const auto& root : {base_, suite_}) {
        use(root);
        for (const char* file : {"\\viewer.ini", "\\Data\\album.db", "\\Plugins\\OtherPlugin\\plugin.dll"}) {
            fs::create_directories(host(other + file).parent_path());
            std::ofstream(host(other + file), std::ios::binary) << "the viewer's";
        }
        import(
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other Viewer]\r\n@=\"3.1\"\r\n\"Path\"=\"C:\\\\Program Files\\\\Other "
            "Viewer\"\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other Viewer\\Settings]\r\n\"Theme\"=\"dark\"\r\n\r\n"
            "[" +
            systemEnvironment +
            "]\r\n\"Path\"=\"C:\\\\WINDOWS\\\\system32\"\r\n\r\n"
            "[HKEY_CURRENT_USER\\Environment]\r\n\"TEMP\"=\"C:\\\\Temp\"\r\n\"OTHER_HOME\"=\"C:\\\\Other\"\r\n");
        editLog({{other + "\\Plugins\\OtherPlugin", "2"}}, "Viewer_Files,OTHERAPP");
        editLog({{"HKCU,Environment,OTHER_HOME", "1"}}, "Viewer_Reg,OTHERAPP");
    }
    // The suite's plug-in in the other product's folder, and variables it set without a record,
    // by another component and by an earlier version.
    const std::string plugin = other + "\\Plugins\\Demo Suite\\demoplug.dll";
    fs::create_directories(host(plugin).parent_path());
    std::ofstream(host(plugin), std::ios::binary) << "the suite's";
    editLog({{plugin, "1"}, {other + "\\Plugins\\Demo Suite", "2"}}, "Printer Tools_Files,DEMOPRINT");
    editLog({{"HKCU,Environment,DEMO_MONITOR", "1"}}, "Status Monitor_Reg,DEMOPRINT");
    import(
        "[HKEY_CURRENT_USER\\Environment]\r\n\"DEMO_APPENDED\"=\"C:\\\\Demo\"\r\n\"DEMO_MONITOR\"=\"C:"
        "\\\\Demo\"\r\n\r\n"
        "[" +
        systemEnvironment + "]\r\n\"DEMO_EARLIER\"=\"C:\\\\Demo\"\r\n");
    std::ofstream(host(kToolsCif), std::ios::binary | std::ios::app)
        << "\r\n[Printer Tools_Uninstall]\r\n"
           "File, DELETEWITHWILDCARD, $PROGRAMFILES_DIR$\\Other Viewer\\*.*\r\n"
           "File, DELETE, $PROGRAMFILES_DIR$\\Other Viewer\\viewer.ini\r\n"
           "File, DELETEDIR, $PROGRAMFILES_DIR$\\Other Viewer\\Data\\\r\n"
           "File, DELETEWITHWILDCARD, $PROGRAMFILES_DIR$\\Other Viewer\\Plugins\\OtherPlugin\\*.*\r\n"
           "RegistryEntry, DELETE, HKLM, SOFTWARE\\Other Viewer, Path\r\n"
           "RegistryEntry, DELETE, HKLM, SOFTWARE\\Other Viewer,\r\n"
           "RegistryEntry, WIPEOUT, HKLM, SOFTWARE\\Other Viewer\\Settings\r\n"
           "EnvVariable, CLEAR, DEMO_APPENDED, , CurrentUser\r\n"
           "EnvVariable, CLEAR, DEMO_MONITOR, , CurrentUser\r\n"
           "EnvVariable, CLEAR, DEMO_EARLIER, , AllUsers\r\n"
           "EnvVariable, CLEAR, Path, , AllUsers\r\n"
           "EnvVariable, CLEAR, TEMP, , CurrentUser\r\n"
           "EnvVariable, CLEAR, OTHER_HOME, , CurrentUser\r\n";

    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    // The machine is as it was before the suite: the other product's files, folders, values,
    // default value, subkey and variable, Windows' variables; the suite's plug-in and variables
    // are gone.
    expectAsBefore({kDebugLog, kAnswers, kUlf});
    EXPECT_THAT(debugLog(), HasSubstr("RegistryAction::deleteKey: refusing to delete the value Path of "
                                      "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment (a "
                                      "variable Windows sets itself)\r\n"));
}
