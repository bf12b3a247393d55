// The suite's own services go whatever went before their turn: what a service runs in Windows'
// folders is the suite's when the suite's log recorded it, also once a component removed earlier
// or an earlier run took that file and its record. Windows' services the suite's log records or
// its lines name stay as before, also where the suite's printer driver names what they run, and
// what the log remembers of a service counts for nothing else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/Machine.h"
#include "platform/Store.h"
#include "platform/fixtures/Registry.h"
#include "platform/fixtures/Services.h"
#include "platform/fixtures/Spooler.h"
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

// Windows' services, there before the suite: on a driver core's configuration library in the
// printer drivers' folder that the shared host runs, on a program of that folder, on lsass.exe
// and services.exe, the task scheduler (its library there) and a kernel driver.
struct WindowsService {
    const char* name;
    const char* file;  // in the system folder
    bool hosted;
};
const WindowsService kWindowsServices[] = {
    {"WinPrintCfg", "spool\\drivers\\W32X86\\3\\PrintConfig.dll", true},
    {"WinPrnSvc", "spool\\drivers\\W32X86\\3\\prnsvc.exe", false},
    {"WinLsaHelper", "lsass.exe", false},
    {"WinScmHelper", "services.exe", false},
    {"Schedule", "schedsvc.dll", true},
    {"Serial", "drivers\\serial.sys", false},
};
const std::vector<std::string> kOnDriverFiles = {"WinPrintCfg", "WinPrnSvc", "WinLsaHelper", "WinScmHelper"};

const WindowsService& windowsService(const std::string& name) {
    return *std::find_if(std::begin(kWindowsServices), std::end(kWindowsServices),
                         [&](const WindowsService& s) { return name == s.name; });
}

std::string serviceKey(const std::string& name) { return "SYSTEM\\CurrentControlSet\\Services\\" + name; }

class OwnServices : public DemoMachines {
protected:
    // The suite's services whose files its records name went after their files; the one on a
    // file of its driver stays, with one line.
    void expectServicesJudged() {
        const std::string log = debugLog();
        for (const auto& s : kSuiteServices) {
            EXPECT_EQ(hasService(s.name), !s.goes()) << s.name;
            EXPECT_FALSE(exists(std::string(kSystemFolder) + s.file)) << s.file;
            EXPECT_THAT(log, HasSubstr(s.goes() ? std::string("UninstallRun::removeServices: removed service ") +
                                                      s.name + "\r\n"
                                                : std::string("UninstallRun::removeServices: not removing service ") +
                                                      s.name + " (its library " + kSystemFolder + s.file +
                                                      " lies in Windows' folders and is not the product's own)\r\n"));
        }
    }

    // Windows' services and their files on the current machine; with `classDriver` Windows' own
    // driver that names the drivers' folder files too.
    void addWindowsServices(bool classDriver) {
        for (const auto& s : kWindowsServices) {
            if (std::string(s.name) == "Schedule") continue;  // every machine has it, and its library
            const std::string file = std::string(kSystemFolder) + s.file;
            std::filesystem::create_directories(host(file).parent_path());
            std::ofstream(host(file), std::ios::binary) << "MZ Windows' " << s.file;
            plat::ServiceConfig config;
            config.name = s.name;
            const bool driver = std::string(s.name) == "Serial";
            config.binaryPath = s.hosted ? "%SystemRoot%\\system32\\svchost.exe -k print"
                                : driver ? std::string("system32\\") + s.file
                                         : "%SystemRoot%\\system32\\" + std::string(s.file);
            config.serviceType = s.hosted ? plat::kServiceWin32ShareProcess
                                 : driver ? plat::kServiceKernelDriver
                                          : plat::kServiceWin32OwnProcess;
            ASSERT_TRUE(plat::addService(config, plat::kServiceRunning)) << s.name;
            if (s.hosted) {
                ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine, serviceKey(s.name) + "\\Parameters",
                                               "ServiceDll", "%SystemRoot%\\system32\\" + std::string(s.file),
                                               plat::kRegExpandSz));
            }
        }
        if (classDriver) {
            ASSERT_NO_FATAL_FAILURE(addV4Driver("Generic Class V4", "classv4.dll"));
        }
    }

    // A driver built on Windows' driver core: it names the core's configuration library and a
    // program of the drivers' folder as its own files.
    static void addV4Driver(const char* name, const char* driverFile) {
        plat::DriverInfo v4;
        v4.name = name;
        v4.driverPath = driverFile;
        v4.configFile = "PrintConfig.dll";
        v4.dependentFiles = {"prnsvc.exe"};
        ASSERT_TRUE(plat::seedPrinterDriver(v4));
    }

    // The suite's driver "Demo Laser V4", which its log records; it names lsass.exe and
    // services.exe by their full paths too (as only another writer of the spooler's store records
    // it).
    void addSuiteV4Driver() {
        const char* const name = "Demo Laser V4";
        ASSERT_NO_FATAL_FAILURE(addV4Driver(name, "demolv4.dll"));
        plat::Statement files(plat::Machine::current()->store(),
                              "UPDATE spooler_drivers SET dependent_files = ? WHERE name = ?");
        files.bind(1, std::string(kSystemFolder).append("spool\\drivers\\W32X86\\3\\prnsvc.exe\n") + kSystemFolder +
                          "lsass.exe\n" + kSystemFolder + "services.exe")
            .bind(2, name);
        ASSERT_TRUE(files.run());
        IniFile log;
        ASSERT_TRUE(log.Read(kUlf));
        log.SetValue("DriverListNew_Special,DEMOPRINT", name, "1");
        ASSERT_TRUE(log.Write(kUlf));
    }
};

}  // namespace

TEST_F(OwnServices, TheSuitesServicesGoWhenWhatTheyRunWentFirst) {
    ASSERT_NO_FATAL_FAILURE(demo::addSuiteServices());
    EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
    ASSERT_NO_FATAL_FAILURE(expectServicesJudged());
    // Windows' services stay, as the rest of the machine is as before the suite once the service
    // left is deleted.
    for (const auto& s : kSuiteServices) {
        if (!s.goes()) {
            ASSERT_NO_FATAL_FAILURE(demo::deleteLeftService(s.name));
        }
    }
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
    for (const char* name : {"DemoXsvc", "DemoXhost"}) {
        EXPECT_FALSE(hasService(name)) << name;
        EXPECT_THAT(debugLog(), HasSubstr(std::string("UninstallRun::removeServices: removed service ") + name));
    }
    // Nothing the suite's records name made the driver's file its own.
    EXPECT_TRUE(hasService("DemoJet"));
    EXPECT_THAT(debugLog(), HasSubstr("UninstallRun::removeServices: not removing service DemoJet ("));
    EXPECT_TRUE(hasService("Spooler"));
    EXPECT_TRUE(hasService("Schedule"));
    // The suite stays in part, and its log keeps nothing of the services that went.
    IniFile log;
    ASSERT_TRUE(log.Read(kUlf));
    EXPECT_EQ(log.GetSection("Status Monitor_Service,DEMOPRINT"), nullptr);
    EXPECT_EQ(log.GetSection("ServicePrograms_Special,DEMOPRINT"), nullptr);
    EXPECT_NE(log.GetSection("Uninstaller_Files,DEMOPRINT"), nullptr);
}

// Windows' services on files of the printer drivers' folder that the suite's driver names (a
// configuration library a shared host runs, a program), on lsass.exe and services.exe that the
// driver's record names too, stay whatever names them in the suite's records: its log's records
// of services, its package's lines, or what its log claims to remember they ran (entries no run
// wrote). So do the task scheduler and a kernel driver that such entries name. Silent or by an
// answers file, with the drivers removed or kept, with a Windows driver naming the files as well.
TEST_F(OwnServices, WindowsServicesStayWhateverTheSuitesDriverOrRememberedEntriesName) {
    const std::vector<std::string> remembered = {"Schedule", "WinLsaHelper", "Serial"};
    const struct {
        const char* what;
        std::vector<std::string> services;
        bool recorded;     // by the suite's log, as the status monitor's services
        bool lines;        // else by the printer tools' uninstall lines
        bool classDriver;  // Windows' driver names the drivers' folder files too
        bool rememberedEntries;
        const char* answers;  // null: silent
        bool driverFilesStay;
    } cases[] = {
        {"silent, recorded", kOnDriverFiles, true, false, false, false, nullptr, false},
        {"silent, recorded, a Windows driver names them too", kOnDriverFiles, true, false, true, false, nullptr, true},
        {"the status monitor alone, the drivers kept", kOnDriverFiles, true, false, false, false,
         "[Uninstall]\r\nStatus Monitor=2\r\n", true},
        {"the drivers and the status monitor", kOnDriverFiles, true, false, false, false,
         "[Uninstall]\r\nDrivers=2\r\nStatus Monitor=2\r\n\r\n[Drivers]\r\nDemo Laser V4=2\r\nDemo Jet 200=2\r\n", false},
        {"the tools alone, only their lines name them", kOnDriverFiles, false, true, false, false,
         "[Uninstall]\r\nPrinter Tools=2\r\n\r\n[Printer Tools]\r\nHelp Files=2\r\n", true},
        {"silent, lines and the drivers removed", kOnDriverFiles, false, true, true, false, nullptr, true},
        {"silent, remembered entries with records", remembered, true, false, true, true, nullptr, true},
        // An earlier run of an older release may have remembered the drivers' folder files: the
        // driver's removal takes them before the services' turn.
        {"silent, remembered drivers' folder files with records", {"WinPrintCfg", "WinPrnSvc"}, true, false, false,
         true, nullptr, false},
        {"silent, remembered entries with lines alone", remembered, false, true, true, true, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c == cases) {
            // What the silent runs with Windows' driver end as.
            use(base_);
            ASSERT_NO_FATAL_FAILURE(addWindowsServices(true));
        }
        ASSERT_NO_FATAL_FAILURE(reinstallSuite());
        ASSERT_NO_FATAL_FAILURE(addWindowsServices(c.classDriver));
        ASSERT_NO_FATAL_FAILURE(addSuiteV4Driver());
        {
            IniFile log;
            ASSERT_TRUE(log.Read(kUlf));
            for (const auto& name : c.services) {
                if (c.recorded) log.SetValue("Status Monitor_Service,DEMOPRINT", name, "1");
                if (c.rememberedEntries) log.SetValue("ServicePrograms_Special,DEMOPRINT", name,
                                 std::string(kSystemFolder) + windowsService(name).file);
            }
            ASSERT_TRUE(log.Write(kUlf));
        }
        if (c.lines) {
            std::ofstream cif(host("C:\\Program Files\\Demo Printer Suite\\Config\\tools.cif"),
                              std::ios::binary | std::ios::app);
            cif << "\r\n[Printer Tools_Uninstall]\r\n";
            for (const auto& name : c.services) cif << "Service, DELETE, " << name << "\r\n";
        }
        std::string arguments = "/S: /O:C:\\e2e.log";
        if (c.answers) {
            std::ofstream(host(demo::kGivenAnswers), std::ios::binary | std::ios::trunc) << c.answers;
            arguments = std::string("/I:") + demo::kGivenAnswers + " /O:C:\\e2e.log";
        }
        EXPECT_EQ(runUninstaller(arguments), 0u);
        const std::string log = debugLog();
        EXPECT_THAT(log, HasSubstr("Engine::DoUninstallA: done, succeeded"));
        for (const auto& name : c.services) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(hasService(name));
            const WindowsService& service = windowsService(name);
            if (service.hosted) {
                EXPECT_TRUE(demo::hasRegKey("HKEY_LOCAL_MACHINE\\" + serviceKey(name) + "\\Parameters"));
            }
            const std::string file = std::string(kSystemFolder) + service.file;
            if (c.driverFilesStay || file.find("\\spool\\") == std::string::npos) {
                EXPECT_TRUE(exists(file)) << file;
            }
            EXPECT_THAT(log, HasSubstr((c.recorded ? "UninstallRun::removeServices: not removing service "
                                                   : "ServiceAction::deleteService: refusing to delete service ") +
                                       name + " ("));
        }
        // Silent with Windows' driver, the machine ends as it was before the suite.
        if (!c.answers && c.classDriver) expectAsBefore({kDebugLog, kAnswers, kUlf});
    }
}
