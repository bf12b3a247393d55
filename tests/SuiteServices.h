#pragma once
// Services of the demo suite whose program or library goes before their turn: with a component
// removed earlier, or with a child component (children go before their parents); they go too.
// One more runs a file of the suite's printer driver that no record names, which goes with the
// driver before every component: the drivers' folder is every maker's and Windows', so that
// service stays, to be removed later. The suite's log also records Windows' spooler and task
// scheduler as services of its own, as an install that only stopped them could write it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/fixtures/Registry.h"
#include "platform/fixtures/Services.h"
#include "tests/DemoMachineState.h"

namespace demo {

inline const char* const kSystemFolder = "C:\\WINDOWS\\system32\\";

struct SuiteService {
    const char* name;
    const char* file;  // in the system folder: its program, or the library the shared host runs for it
    bool hosted;
    const char* fileRecord;     // the component whose records name the file; null: none (it stays)
    const char* serviceRecord;  // the component whose records name the service
    bool goes() const { return fileRecord != nullptr; }
};

inline const std::vector<SuiteService> kSuiteServices = {
    {"DemoXsvc", "demoxsvc.exe", false, "Printer Tools", "Status Monitor"},
    {"DemoXhost", "demoxhost.dll", true, "Printer Tools", "Status Monitor"},
    {"DemoHelpHost", "demohelp.dll", true, "Help Files", "Printer Tools"},
    {"DemoJet", "spool\\drivers\\W32X86\\3\\demojet.dll", true, nullptr, "Status Monitor"},
};

// The services on the current machine, running, with their files and the suite's records.
inline void addSuiteServices() {
    IniFile log;
    ASSERT_TRUE(log.Read(kUlf));
    for (const SuiteService& s : kSuiteServices) {
        const std::string file = std::string(kSystemFolder) + s.file;
        plat::ServiceConfig config;
        config.name = s.name;
        config.binaryPath = s.hosted ? "%SystemRoot%\\system32\\svchost.exe -k demoprint" : file;
        config.serviceType = s.hosted ? plat::kServiceWin32ShareProcess : plat::kServiceWin32OwnProcess;
        ASSERT_TRUE(plat::addService(config, plat::kServiceRunning)) << s.name;
        if (s.hosted) {
            ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine,
                                           std::string("SYSTEM\\CurrentControlSet\\Services\\") + s.name + "\\Parameters",
                                           "ServiceDll", std::string("%SystemRoot%\\system32\\") + s.file,
                                           plat::kRegExpandSz));
        }
        std::filesystem::path host;
        ASSERT_TRUE(plat::toHost(file, host)) << file;
        if (!std::filesystem::exists(host)) std::ofstream(host, std::ios::binary) << "MZ the suite's " << s.name;
        if (s.fileRecord) log.SetValue(std::string(s.fileRecord) + "_Files,DEMOPRINT", file, "1");
        log.SetValue(std::string(s.serviceRecord) + "_Service,DEMOPRINT", s.name, "1");
    }
    for (const char* windows : {"Spooler", "Schedule"}) log.SetValue("Status Monitor_Service,DEMOPRINT", windows, "1");
    ASSERT_TRUE(log.Write(kUlf));
}

// Deletes the service a removal left, as a person would later.
inline void deleteLeftService(const std::string& name) {
    ASSERT_TRUE(plat::setServiceState(name, plat::kServiceStopped)) << name;
    plat::ScHandle manager = plat::openSCManager("", plat::kScManagerAllAccess);
    ASSERT_NE(manager, nullptr);
    plat::ScHandle service = plat::openService(manager, name, plat::kServiceAllAccess);
    EXPECT_NE(service, nullptr) << name;
    EXPECT_TRUE(service && plat::deleteService(service)) << name;
    if (service) plat::closeServiceHandle(service);
    plat::closeServiceHandle(manager);
}

}  // namespace demo
