// The built "engine.dll", loaded from a product's program folder on a test machine and
// called through its exports as the uninstaller calls them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "foundation/IniFile.h"
#include "foundation/IpcHandler.h"
#include "foundation/RebootReplace.h"
#include "peers/engine/EngineExports.h"
#include "platform/FileState.h"
#include "platform/Files.h"
#include "platform/KillPoint.h"
#include "platform/Process.h"
#include "platform/RegFile.h"
#include "platform/Restart.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "platform/Spooler.h"
#include "platform/TestMachine.h"
#include "platform/fixtures/Services.h"
#include "services/UninstallLog.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

const char* const kEngine = "C:\\Program Files\\Acme\\Bin\\engine.dll";
const char* const kConfig = "C:\\Program Files\\Acme\\Config\\";
const char* const kUlf = "C:\\WINDOWS\\system32\\QenFiles.ulf";
const char* const kAnswers = "C:\\WINDOWS\\Temp\\uninstall.isf";
const char* const kDebugLog = "C:\\engine.log";
const char* const kLinkFolder = "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Acme";

// ACME: Tools (with the child Help, a service, a shortcut, registry), the shared Fonts that
// OTHER installed too, and its Uninstaller. OTHER's Viewer records a DLL that Tools records.
const char* const kAcmeLog =
    "[Install]\r\nTools,ACME=1\r\nFonts=1\r\nUninstaller,ACME=1\r\n\r\n"
    "[Tools,ACME]\r\nHelp,ACME=1\r\n\r\n"
    "[Tools_Files,ACME]\r\nC:\\Program Files\\Acme\\Tools\\tool.exe=1\r\nC:\\WINDOWS\\system32\\acmeshr.dll=1\r\n"
    "C:\\Program Files\\Acme\\Tools=2\r\n\r\n"
    "[Tools_Reg,ACME]\r\nHKLM,SOFTWARE\\Acme\\Tools,Path=1\r\nHKLM,SOFTWARE\\Acme\\Tools=2\r\n\r\n"
    "[Tools_Start,ACME]\r\nC:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Acme\\Tool.lnk=1\r\n\r\n"
    "[Tools_Service,ACME]\r\nAcmeSvc=1\r\n\r\n"
    "[Help_Files,ACME]\r\nC:\\Program Files\\Acme\\Help\\tool.hlp=1\r\nC:\\Program Files\\Acme\\Help=2\r\n\r\n"
    "[Fonts_Special]\r\nShared=1\r\nInstalledBy=ACME,OTHER\r\n\r\n"
    "[Fonts_Files]\r\nC:\\WINDOWS\\Fonts\\acme.ttf=1\r\n\r\n"
    "[Uninstaller_Files,ACME]\r\nC:\\Program Files\\Acme\\Bin\\engine.dll=1\r\nC:\\Program Files\\Acme=2\r\n"
    // Its folder goes with the folder above it, before its own turn comes.
    "C:\\Program Files\\Acme\\Bin=2\r\n\r\n"
    "[Uninstaller_Reg,ACME]\r\nHKLM,SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ACME=2\r\n\r\n"
    // A printer driver of the product that only the log knows (the catalogue knows Acme 100 PS).
    "[DriverListNew_Special,ACME]\r\nAcme Legacy=1\r\n\r\n";
const char* const kCatalogue =
    "[Manufacturer]\r\n1=Acme\r\n\r\n[Acme]\r\n1=Acme 100\r\n\r\n"
    "[Acme 100]\r\nStreams=PS\r\nPSName=Acme 100 PS\r\nPS.INF=acmeps.inf\r\n";
const char* const kOtherLog =
    "[Install]\r\nViewer,OTHER=1\r\n\r\n"
    "[Viewer_Files,OTHER]\r\nC:\\WINDOWS\\system32\\acmeshr.dll=1\r\nC:\\Program Files\\Other\\viewer.exe=1\r\n\r\n";

// What the uninstaller's silent collection writes for this machine.
const char* const kEverything =
    "[Uninstall]\r\nPrinters=2\r\nDrivers=2\r\nFonts=2\r\nTools=2\r\n\r\n"
    "[Printers]\r\nAcme Office=2\r\n\r\n[Drivers]\r\nAcme Legacy=2\r\n\r\n[Tools]\r\nHelp=2\r\n\r\n"
    "[Version]\r\nScriptVersion=10.5.0\r\n\r\n";

const char* const kRegistry =
    "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tools]\r\n\"Path\"=\"C:\\\\Program Files\\\\Acme\\\\Tools\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ACME]\r\n"
    "\"DisplayName\"=\"Acme Tools\"\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"Path\"=\"C:\\\\Program Files\\\\Other\"\r\n\r\n"
    // The library Windows' shared host runs for the product's service.
    "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\AcmeSvc\\Parameters]\r\n"
    "\"ServiceDll\"=\"C:\\\\Program Files\\\\Acme\\\\Tools\\\\acmesvc.dll\"\r\n";

// The language files: status texts in English and German.
const char* const kEnglish =
    "[Global]\r\nUNINSTALLING=Removing %s\r\n\r\n[Components]\r\nTools=Acme Tools\r\nHelp=Acme Help\r\n\r\n"
    "[Engine]\r\nRemovingPrinter=Removing printer %s\r\nRemovingDriver=Removing driver %s\r\n"
    "PrinterKeptTitle=Acme Uninstall\r\nPrinterKept=%s has jobs waiting and stays.\r\n";
const char* const kGerman =
    "[Global]\r\nUNINSTALLING=Entferne %s\r\n\r\n[Components]\r\nTools=Acme Werkzeuge\r\nHelp=Acme Hilfe\r\n";

// The GUI's end of the channel, keeping every record it is sent.
class RecordingGui : public IpcHandler {
public:
    ~RecordingGui() override { close(); }
    bool Send(int, const CStdString&, int) override { return false; }
    bool OnMessage() override {
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back(currentRecord());
        return true;
    }
    std::vector<IpcRecord> records() {
        std::lock_guard<std::mutex> lock(mutex_);
        return records_;
    }

private:
    std::mutex mutex_;
    std::vector<IpcRecord> records_;
};

class EngineDll : public ::testing::Test {
protected:
    void SetUp() override { startMachine(); }
    void TearDown() override {
        unload();
        ::unsetenv("UNINSTALLER_MACHINE");
    }

    // A fresh machine with both products installed.
    void startMachine() {
        unload();
        machine_.reset();
        machine_ = std::make_unique<plat::TestMachine>("xp");
        // The library's own copy of the machine layer finds the machine as a child would.
        ::setenv("UNINSTALLER_MACHINE", tm().root().c_str(), 1);
        install(std::string(kAcmeLog) + kOtherLog);
    }
    void unload() {
        if (library) plat::freeLibrary(library);
        library = nullptr;
    }
    plat::TestMachine& tm() { return *machine_; }

    void install(const std::string& log) {
        fs::create_directories(tm().host(kEngine).parent_path());
        fs::copy_file(ENGINE_DLL, tm().host(kEngine), fs::copy_options::overwrite_existing);
        tm().writeFile(std::string(kConfig) + "product.ini", "[GENERAL]\r\nProductKey=ACME\r\n");
        tm().writeFile(std::string(kConfig) + "Drivers.ini", kCatalogue);
        tm().writeFile(std::string(kConfig) + "NLS\\en.nls", kEnglish);
        tm().writeFile(std::string(kConfig) + "NLS\\de.nls", kGerman);
        tm().writeFile(kUlf, log);
        for (const char* file : {"C:\\Program Files\\Acme\\Tools\\tool.exe", "C:\\Program Files\\Acme\\Help\\tool.hlp",
                                 "C:\\WINDOWS\\system32\\acmeshr.dll", "C:\\WINDOWS\\Fonts\\acme.ttf",
                                 "C:\\Program Files\\Other\\viewer.exe"})
            tm().writeFile(file, "bytes");
        fs::create_directories(tm().host(kLinkFolder));
        plat::ShellLink link;
        link.target = "C:\\Program Files\\Acme\\Tools\\tool.exe";
        ASSERT_TRUE(plat::saveShellLink(std::string(kLinkFolder) + "\\Tool.lnk", link));
        std::string error;
        ASSERT_TRUE(plat::importRegText(tm().machine(), kRegistry, error)) << error;
        for (const char* name : {"AcmeSvc", "OtherSvc"}) {
            plat::ServiceConfig service;
            service.name = name;
            service.binaryPath = "C:\\WINDOWS\\system32\\svchost.exe";
            ASSERT_TRUE(plat::addService(service, plat::kServiceRunning));
        }
        ASSERT_TRUE(plat::seedPort({"IP_10.0.0.9", "Standard TCP/IP Port", "Standard TCP/IP Port", 0x3}));
        for (const char* name : {"Acme 100 PS", "Acme Legacy", "Other Driver"}) {
            plat::DriverInfo driver;
            driver.name = name;
            driver.driverPath = std::string(name == std::string("Other Driver") ? "other" : "acme") + ".dll";
            ASSERT_TRUE(plat::seedPrinterDriver(driver));
        }
        addPrinter("Acme Office", "Acme 100 PS", "IP_10.0.0.9");
        addPrinter("Other Printer", "Other Driver", "LPT1:");
    }

    static void addPrinter(const char* name, const char* driver, const char* port) {
        plat::PrinterInfo printer;
        printer.name = name;
        printer.driverName = driver;
        printer.portName = port;
        ASSERT_TRUE(plat::seedPrinter(printer));
    }

    template <typename Proc>
    Proc get(const char* name) {
        if (!library) library = plat::loadLibrary(kEngine);
        return reinterpret_cast<Proc>(plat::getProcAddress(library, name));
    }

    // The uninstaller's calling order; the engine's reboot answer.
    bool runEngine(const std::string& answers, const char* language = "en", const char* answersPath = kAnswers) {
        tm().writeFile(kAnswers, answers);
        get<SetupGuiIpcProc>("SetupGuiIpc")();
        get<SetLanguageAProc>("SetLanguageA")(language);
        get<SetTestModeProc>("SetTestMode")(1);
        result = get<DoUninstallAProc>("DoUninstallA")(answersPath, "Mode=full\nPassword=secret\n", kDebugLog);
        return get<GetRebootAlertProc>("GetRebootAlert")() != 0;
    }

    // The run held at the named point of the engine library while `meanwhile` acts, as another
    // program would at that moment; false when the run never got there.
    bool runHeldAt(const char* point, const std::string& answers, const std::function<void()>& meanwhile) {
        const fs::path held = tm().root() / "held";
        ::setenv(plat::kHoldAtVariable, point, 1);
        ::setenv(plat::kHoldFileVariable, held.c_str(), 1);
        // The run stays on this thread, as in every other test (the library's thread-local
        // objects belong to it until the process ends); the other program acts on a thread.
        std::atomic<bool> reached{false}, ended{false};
        std::thread other([&] {
            for (int i = 0; i < 30000 && !reached && !ended; ++i) {
                reached = fs::exists(held);
                if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (reached) meanwhile();
            fs::remove(held);
        });
        runEngine(answers);
        ended = true;
        other.join();
        ::unsetenv(plat::kHoldAtVariable);
        ::unsetenv(plat::kHoldFileVariable);
        return reached;
    }

    bool exists(const std::string& winPath) { return fs::exists(tm().host(winPath)); }
    bool hasKey(const std::string& key) {
        std::string text, error;
        return plat::exportRegText(tm().machine(), key, text, error);
    }
    std::vector<std::string> printers() {
        std::vector<std::string> names;
        for (const auto& p : plat::listPrinters()) names.push_back(p.name);
        return names;
    }
    std::vector<std::string> drivers() {
        std::vector<std::string> names;
        for (const auto& d : plat::listPrinterDrivers()) names.push_back(d.name);
        return names;
    }
    std::vector<std::string> ports() {
        std::vector<std::string> names;
        for (const auto& p : plat::listPorts()) names.push_back(p.name);
        return names;
    }
    bool hasService(const char* name) {
        plat::ServiceRecord record;
        return plat::findService(name, record);
    }
    std::string logText() { return exists(kDebugLog) ? tm().readFile(kDebugLog) : ""; }

    std::unique_ptr<plat::TestMachine> machine_;
    void* library = nullptr;
    int result = -1;
};

}  // namespace

TEST_F(EngineDll, ExportsOnlyItsSixNames) {
    for (const char* name :
         {"SetupGuiIpc", "SetLanguageA", "SetTestMode", "DoUninstallA", "GetRebootAlert", "ValidateScriptA"})
        EXPECT_NE(get<void*>(name), nullptr) << name;
    // The copies of our libraries inside stay private.
    for (const char* name : {"_Z16isRebootRequiredv", "_ZN4plat7Machine7currentEv", "_Z11getDebugLogv",
                             "_ZN12UninstallLog4SaveEv"})
        EXPECT_EQ(get<void*>(name), nullptr) << name;
}

TEST_F(EngineDll, SilentRunRemovesTheProductAndKeepsWhatOthersRecord) {
    EXPECT_FALSE(runEngine(kEverything));
    EXPECT_EQ(result, 1);

    for (const char* gone : {"C:\\Program Files\\Acme", "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\acme.dll",
                             kLinkFolder})
        EXPECT_FALSE(exists(gone)) << gone;
    for (const char* kept : {"C:\\WINDOWS\\system32\\acmeshr.dll", "C:\\WINDOWS\\Fonts\\acme.ttf",
                             "C:\\Program Files\\Other\\viewer.exe", "C:\\Documents and Settings\\All Users\\Start Menu\\Programs"})
        EXPECT_TRUE(exists(kept)) << kept;
    EXPECT_FALSE(hasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme"));
    EXPECT_FALSE(hasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ACME"));
    EXPECT_TRUE(hasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"));
    EXPECT_FALSE(hasService("AcmeSvc"));
    // Its key, with the library's name, goes with the service.
    EXPECT_FALSE(hasKey("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\AcmeSvc"));
    EXPECT_TRUE(hasService("OtherSvc"));
    EXPECT_THAT(printers(), ::testing::ElementsAre("Other Printer"));
    EXPECT_THAT(drivers(), ::testing::ElementsAre("Other Driver"));
    EXPECT_THAT(ports(), ::testing::Not(::testing::Contains("IP_10.0.0.9")));
    EXPECT_THAT(ports(), ::testing::Contains("LPT1:"));

    // The log keeps the other product, and the shared component without this product.
    IniFile log(kUlf);
    ASSERT_NE(log.GetSection("Install"), nullptr);
    EXPECT_EQ(log.GetSection("Install")->GetValueCount(), 2u);
    EXPECT_EQ(log.GetValue("Install", "Viewer,OTHER"), "1");
    EXPECT_EQ(log.GetValue("Fonts_Special", "InstalledBy"), "OTHER");
    EXPECT_EQ(log.GetValue("Viewer_Files,OTHER", "C:\\WINDOWS\\system32\\acmeshr.dll"), "1");
    for (std::size_t i = 0; i < log.GetSectionCount(); ++i)
        EXPECT_THAT(log.GetSectionAt(i)->GetName(), ::testing::Not(HasSubstr("ACME")));

    const std::string text = logText();
    EXPECT_THAT(text, HasSubstr("Engine::DoUninstallA: answers file C:\\WINDOWS\\Temp\\uninstall.isf\r\n"));
    EXPECT_THAT(text, HasSubstr("Engine::DoUninstallA: variable Password\r\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("secret")));
    EXPECT_THAT(text, HasSubstr("Killer::removeLoggedFiles: not yet removing shared file C:\\WINDOWS\\system32\\acmeshr.dll\r\n"));
    EXPECT_THAT(text, HasSubstr("UninstallRun::removeComponent: Not removing shared component Fonts\r\n"));
    EXPECT_THAT(text, HasSubstr("Engine::GetRebootAlert: no restart needed\r\n"));
}

// The product's records name a service whose program another product records, and a port its
// printers left that another product's records name too: a record of the product's does not
// make them its own; both stay, each with one line. Its service that Windows' shared host runs
// from the product's library goes.
TEST_F(EngineDll, ALoggedServiceOrPortAnotherProductNamesStays) {
    tm().writeFile(kUlf, std::string(kAcmeLog) + "[Help_Service,ACME]\r\nClaimed=1\r\n\r\n" +
                             "[PortsToRemove_Special,ACME]\r\nIP_10.0.0.7=1\r\n\r\n" + kOtherLog +
                             "[PortsToRemove_Special,OTHER]\r\nIP_10.0.0.7=1\r\n\r\n");
    plat::ServiceConfig service;
    service.name = "Claimed";
    service.binaryPath = "\"C:\\Program Files\\Other\\viewer.exe\" /claimed";
    ASSERT_TRUE(plat::addService(service, plat::kServiceRunning));
    ASSERT_TRUE(plat::seedPort({"IP_10.0.0.7", "Standard TCP/IP Port", "Standard TCP/IP Port", 0x3}));

    EXPECT_FALSE(runEngine(kEverything));
    EXPECT_TRUE(hasService("Claimed"));
    EXPECT_FALSE(hasService("AcmeSvc"));
    EXPECT_THAT(ports(), ::testing::Contains("IP_10.0.0.7"));
    EXPECT_THAT(ports(), ::testing::Not(::testing::Contains("IP_10.0.0.9")));
    const std::string text = logText();
    EXPECT_THAT(text, HasSubstr("UninstallRun::removeServices: not removing service Claimed (its program "
                                "C:\\Program Files\\Other\\viewer.exe is another product's)\r\n"));
    EXPECT_THAT(text, HasSubstr("UninstallRun::removePorts: keeping port IP_10.0.0.7 (another product's records "
                                "name it)\r\n"));
}

TEST_F(EngineDll, TheLogGoesWithTheLastComponent) {
    std::string alone = kAcmeLog;
    alone.replace(alone.find("InstalledBy=ACME,OTHER"), 22, "InstalledBy=ACME");
    tm().writeFile(kUlf, alone);
    runEngine(kEverything);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(exists(kUlf));
    EXPECT_FALSE(exists("C:\\WINDOWS\\system32\\acmeshr.dll"));
    EXPECT_FALSE(exists("C:\\WINDOWS\\Fonts\\acme.ttf"));
}

// The program removes itself last, and only once the log no longer records it: a run that
// ends earlier leaves a program that can finish the job, never a log (and an Add/Remove
// Programs entry) pointing at a program that is gone.
TEST_F(EngineDll, TheLogNoLongerRecordsTheProgramWhenItsFilesGo) {
    std::string alone = kAcmeLog;
    alone.replace(alone.find("InstalledBy=ACME,OTHER"), 22, "InstalledBy=ACME");
    tm().writeFile(kUlf, alone);
    // The program's file cannot go now: the attempt shows when the files' turn came.
    ASSERT_TRUE(plat::setFileLock(kEngine, 32));
    EXPECT_TRUE(runEngine(kEverything));
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(exists(kUlf));
    EXPECT_FALSE(hasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ACME"));
    const std::string text = logText();
    const auto logGone = text.find("UninstallRun::run: no component is left in the uninstall log; deleting it.\r\n");
    const auto programGoes = text.find("Attempting to move C:\\Program Files\\Acme\\Bin\\engine.dll to NULL on reboot.");
    ASSERT_NE(logGone, std::string::npos);
    ASSERT_NE(programGoes, std::string::npos);
    EXPECT_LT(logGone, programGoes);
}

// What a run that ended early (killed) left in the log is finished by the next run, whatever
// that one removes: records of drivers it deleted (the next run no longer sees them), and
// the ports of printers it deleted (no printer points at them any more).
TEST_F(EngineDll, TheNextRunFinishesWhatAnEndedRunLeftInTheLog) {
    plat::PrinterHandle office = plat::openPrinter("Acme Office", plat::kPrinterAllAccess);
    ASSERT_NE(office, nullptr);
    ASSERT_TRUE(plat::deletePrinter(office));
    plat::closePrinter(office);
    tm().writeFile(kUlf, std::string(kAcmeLog) + kOtherLog +
                             "[DriverListNew_Special,ACME]\r\nAcme Legacy=1\r\nAcme Gone=1\r\n\r\n"
                             "[DriverList_Special,ACME]\r\nAcme Older=1\r\n\r\n"
                             "[DriverListNew_Special,OTHER]\r\nOther Gone=1\r\n\r\n"
                             "[PortsToRemove_Special,ACME]\r\nIP_10.0.0.9=\r\nLPT1:=\r\n\r\n");
    runEngine("[Uninstall]\r\nTools=0\r\n");
    EXPECT_EQ(result, 1);
    IniFile log(kUlf);
    EXPECT_EQ(log.GetValue("DriverListNew_Special,ACME", "Acme Legacy"), "1");
    EXPECT_EQ(log.GetValue("DriverListNew_Special,ACME", "Acme Gone"), "");
    EXPECT_EQ(log.GetSection("DriverList_Special,ACME"), nullptr);
    EXPECT_EQ(log.GetValue("DriverListNew_Special,OTHER", "Other Gone"), "1");  // not this product's
    EXPECT_THAT(logText(), HasSubstr("UninstallRun::run: driver Acme Gone is no longer installed; dropping its record.\r\n"));
    EXPECT_THAT(ports(), ::testing::Not(::testing::Contains("IP_10.0.0.9")));
    EXPECT_THAT(ports(), ::testing::Contains("LPT1:"));  // Windows' own, and in use
    EXPECT_EQ(log.GetSection("PortsToRemove_Special,ACME"), nullptr);
}

// A run that removed the chosen printers ended as it deleted their first driver (as a kill
// ends it there): the log tells the next run which drivers those printers used, also under names
// the INI format cannot hold as they are. The same choice then takes the drivers no printer uses;
// a run that does not choose those printers keeps them; a driver another product's printer took
// meanwhile, one gone already, and one the record names that is not the product's stay or are
// passed by. No record outlives the run.
TEST_F(EngineDll, TheDriversOfPrintersAnEndedRunRemovedGoOnlyWithTheSameChoice) {
    const char* const oddPrinter = "[Lab] Acme Office";
    const char* const oddDriver = "\"Acme Q\"";
    const std::string log = std::string(kAcmeLog) + kOtherLog + "[DriverListNew_Special,ACME]\r\n\"Acme Q\"=1\r\n\r\n";
    const std::string chosen =
        "[Uninstall]\r\nPrinters=2\r\n\r\n[Printers]\r\n\"[Lab] Acme Office\"=2\r\nAcme Office=2\r\n\r\n";
    auto installOdd = [&] {
        startMachine();
        tm().writeFile(kUlf, log);
        plat::DriverInfo driver;
        driver.name = oddDriver;
        driver.driverPath = "acmeq.dll";
        ASSERT_TRUE(plat::seedPrinterDriver(driver));
        addPrinter(oddPrinter, oddDriver, "IP_10.0.0.9");
    };
    installOdd();
    std::string ended;
    ASSERT_TRUE(runHeldAt("spooler-driver-half-deleted", chosen, [&] {
        ended = tm().readFile(kUlf);
        // The run holds there: no other driver's deletion holds it again.
        ::unsetenv(plat::kHoldAtVariable);
    }));
    ASSERT_THAT(printers(), ::testing::ElementsAre("Other Printer"));
    ASSERT_THAT(drivers(), ::testing::UnorderedElementsAre("Acme Legacy", "Other Driver"));

    const struct {
        const char* what;
        std::string answers;
        std::function<void()> meanwhile;
        std::vector<std::string> drivers;  // what is left
    } cases[] = {
        {"the same choice", chosen, [] {}, {"Acme Legacy", "Other Driver"}},
        {"no printer chosen",
         "[Uninstall]\r\nTools=0\r\n",
         [] {},
         {"Acme 100 PS", oddDriver, "Acme Legacy", "Other Driver"}},
        {"another product's printer took a driver",
         chosen,
         [] { addPrinter("Other Laser", "Acme 100 PS", "LPT1:"); },
         {"Acme 100 PS", "Acme Legacy", "Other Driver"}},
        {"a driver gone already",
         chosen,
         [] { ASSERT_TRUE(plat::deletePrinterDriver("", "Acme 100 PS", true)); },
         {"Acme Legacy", "Other Driver"}},
        {"a record naming another product's driver",
         chosen,
         [&] {
             plat::PrinterHandle other = plat::openPrinter("Other Printer", plat::kPrinterAllAccess);
             ASSERT_TRUE(plat::deletePrinter(other));
             plat::closePrinter(other);
             std::string edited = ended;
             const std::string record = "Acme Office=Acme 100 PS";
             ASSERT_NE(edited.find(record), std::string::npos);
             tm().writeFile(kUlf, edited.replace(edited.find(record), record.size(), "Acme Office=Other Driver"));
         },
         {"Acme 100 PS", "Acme Legacy", "Other Driver"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installOdd();
        for (const char* name : {oddPrinter, "Acme Office"}) {
            plat::PrinterHandle printer = plat::openPrinter(name, plat::kPrinterAllAccess);
            ASSERT_TRUE(plat::deletePrinter(printer));
            plat::closePrinter(printer);
        }
        tm().writeFile(kUlf, ended);
        c.meanwhile();
        runEngine(c.answers);
        EXPECT_EQ(result, 1);
        EXPECT_THAT(drivers(), ::testing::UnorderedElementsAreArray(c.drivers));
        EXPECT_EQ(IniFile(kUlf).GetSection("DriversToRemove_Special,ACME"), nullptr);
        EXPECT_THAT(logText(), ::testing::Not(HasSubstr("DeletePrinterDriver")));
    }
}

// Another program writes the log while the run goes on (an installer adds its product, an
// uninstaller removes its own): at every point of the run, the window between the engine
// library reading the log back and replacing it without its own program included, the run's
// saves keep that change.
TEST_F(EngineDll, AnotherWritersChangeSurvivesEveryPointOfTheRun) {
    for (const char* point : {"removal-planned", "components-removed", "uninstaller-unlinked",
                              "uninstaller-handed-over", "uninstaller-record-gone", "uninstaller-files-gone"}) {
        SCOPED_TRACE(point);
        startMachine();
        const bool reached = runHeldAt(point, kEverything, [&] {
            UninstallLog adder(2);
            adder.SetProductKey("NEW");
            ASSERT_TRUE(adder.Load(false, false));
            adder.AddComponent("Extra", "Install", false);
            adder.addItem(kUnstFile, "Extra", "C:\\Program Files\\New\\extra.dll");
            ASSERT_TRUE(adder.Save());
            UninstallLog remover(2);
            remover.SetProductKey("OTHER");
            ASSERT_TRUE(remover.Load(false, false));
            ASSERT_TRUE(remover.RemoveComponent("Viewer", false));
            ASSERT_TRUE(remover.Save());
        });
        ASSERT_TRUE(reached);
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(exists("C:\\Program Files\\Acme"));
        IniFile log(kUlf);
        EXPECT_EQ(log.GetValue("Install", "Extra,NEW"), "1");
        EXPECT_EQ(log.GetValue("Extra_Files,NEW", "C:\\Program Files\\New\\extra.dll"), "1");
        EXPECT_EQ(log.GetValue("Install", "Viewer,OTHER"), "");
        EXPECT_EQ(log.GetSection("Viewer_Files,OTHER"), nullptr);
        for (std::size_t i = 0; i < log.GetSectionCount(); ++i)
            EXPECT_THAT(log.GetSectionAt(i)->GetName(), ::testing::Not(HasSubstr("ACME")));
    }
}

// Another program deletes the log, or leaves one without its tree, before the run's first
// save: the run writes the whole log it loaded, never a stub that records no product. A log
// left with a line that may hide a section header is not touched, and nothing more goes.
TEST_F(EngineDll, ALogGoneOrDamagedBeforeTheFirstSaveIsNeverAStub) {
    runEngine(kEverything);
    ASSERT_EQ(result, 1);
    const std::string uninterrupted = tm().readFile(kUlf);
    const std::string hiding = std::string(kAcmeLog) + "x[Viewer_Files,OTHER]\r\nC:\\a.dll=1\r\n";
    const struct {
        const char* what;
        const char* bytes;  // null: deleted
    } cases[] = {{"deleted", nullptr},
                 {"a stub", "[PortsToRemove_Special,ACME]\r\nIP_10.0.0.9=\r\n\r\n"},
                 {"a header hidden", hiding.c_str()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startMachine();
        ASSERT_TRUE(runHeldAt("removal-planned", kEverything, [&] {
            if (c.bytes) {
                tm().writeFile(kUlf, c.bytes);
            } else {
                fs::remove(tm().host(kUlf));
            }
        }));
        if (c.bytes != hiding.c_str()) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(tm().readFile(kUlf), uninterrupted);
            EXPECT_FALSE(exists("C:\\Program Files\\Acme"));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(tm().readFile(kUlf), hiding);
            EXPECT_THAT(printers(), ::testing::Contains("Acme Office"));
            EXPECT_TRUE(exists("C:\\Program Files\\Acme\\Tools\\tool.exe"));
            EXPECT_THAT(logText(),
                        HasSubstr("UninstallRun::recordPrinterUses: could not save the uninstall log.\r\n"));
        }
    }
}

// A component goes only when it is chosen and every part of it goes; a child's choice
// defaults to its parent's. The uninstaller goes once nothing else of the product is left.
TEST_F(EngineDll, ChoicesOfComponentsAndTheirChildren) {
    struct Case {
        const char* name;
        const char* uninstall;
        const char* toolsSection;
        bool toolGone, helpGone, engineGone;
    };
    const Case cases[] = {
        {"child kept keeps its parent", "Tools=2\r\nFonts=2\r\n", "Help=0\r\n", false, false, false},
        {"child alone", "Tools=0\r\n", "Help=2\r\n", false, true, false},
        {"child follows its parent", "Tools=2\r\nFonts=2\r\n", nullptr, true, true, true},
        {"shared component left over", "Tools=2\r\n", "Help=2\r\n", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startMachine();
        // The product's printer and drivers go too: they alone would keep the uninstaller.
        std::string answers = std::string("[Uninstall]\r\nPrinters=2\r\nDrivers=2\r\n") + c.uninstall +
                              "\r\n[Printers]\r\nAcme Office=2\r\n\r\n[Drivers]\r\nAcme Legacy=2\r\n\r\n";
        if (c.toolsSection) answers += std::string("[Tools]\r\n") + c.toolsSection + "\r\n";
        runEngine(answers);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(!exists("C:\\Program Files\\Acme\\Tools\\tool.exe"), c.toolGone);
        EXPECT_EQ(!exists("C:\\Program Files\\Acme\\Help\\tool.hlp"), c.helpGone);
        EXPECT_EQ(!exists(kEngine), c.engineGone);
        IniFile log(kUlf);
        EXPECT_EQ(log.GetValue("Install", "Tools,ACME") == "1", !c.toolGone);
        EXPECT_EQ(log.GetValue("Tools,ACME", "Help,ACME") == "1", !c.helpGone);
        EXPECT_EQ(log.GetValue("Install", "Uninstaller,ACME") == "1", !c.engineGone);
    }
}

TEST_F(EngineDll, AFileInUseGoesAtTheNextRestart) {
    const char* tool = "C:\\Program Files\\Acme\\Tools\\tool.exe";
    ASSERT_TRUE(plat::setFileLock(tool, 32));
    EXPECT_TRUE(runEngine(kEverything));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(exists(tool));
    EXPECT_FALSE(plat::pendingMoves().empty());
    EXPECT_THAT(logText(), HasSubstr("Engine::GetRebootAlert: restart needed\r\n"));
    // The flag is the library's own: the program's copy of it is not touched.
    EXPECT_FALSE(isRebootRequired());

    ASSERT_TRUE(plat::restartMachine());
    EXPECT_FALSE(exists(tool));
    EXPECT_FALSE(exists("C:\\Program Files\\Acme"));
}

TEST_F(EngineDll, WithAGuiTheRunReportsRangesProgressStatusAndMessages) {
    addPrinter("Acme Lab", "Acme 100 PS", "IP_10.0.0.9");
    ASSERT_NE(plat::seedJob("Acme Lab", "report.doc", 0), 0u);
    RecordingGui gui;
    ASSERT_TRUE(gui.open(IpcHandler::SERVER));
    std::string answers = kEverything;
    answers.replace(answers.find("Acme Office=2"), 13, "Acme Office=2\r\nAcme Lab=3");
    runEngine(answers, "de");
    EXPECT_EQ(result, 1);
    const auto records = gui.records();
    gui.close();

    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().type, IPC_SET_RANGE);
    int steps = 0;
    std::vector<std::string> texts;
    for (const auto& r : records) {
        if (r.type == IPC_STEP) steps += r.value;
        if (r.type == IPC_STATUS_TEXT || r.type == IPC_MESSAGE_BOX) texts.push_back(r.text);
        EXPECT_GE(r.type, IPC_SET_RANGE);
        EXPECT_LE(r.type, IPC_MESSAGE_BOX);
    }
    EXPECT_EQ(steps, records.front().value);
    // German component names; the German file lacks the printer texts, which then fall back
    // to nothing rather than to a raw key.
    EXPECT_THAT(texts, ::testing::Contains("Entferne Acme Werkzeuge"));
    EXPECT_THAT(texts, ::testing::Contains("Entferne Acme Hilfe"));
    // A component the language has no text for is named by its own name, as the tree names it.
    EXPECT_THAT(texts, ::testing::Contains("Entferne Fonts"));
    // The printer with a waiting job stays, and with it its driver and port.
    EXPECT_THAT(printers(), ::testing::UnorderedElementsAre("Acme Lab", "Other Printer"));
    EXPECT_THAT(drivers(), ::testing::Contains("Acme 100 PS"));
    EXPECT_THAT(ports(), ::testing::Contains("IP_10.0.0.9"));
    EXPECT_THAT(logText(), HasSubstr("UninstallRun::removePrinters: not removing Acme Lab: jobs are waiting.\r\n"));
}

TEST_F(EngineDll, TheEnglishMessageForAKeptPrinter) {
    addPrinter("Acme Lab", "Acme 100 PS", "IP_10.0.0.9");
    ASSERT_NE(plat::seedJob("Acme Lab", "report.doc", 0), 0u);
    RecordingGui gui;
    ASSERT_TRUE(gui.open(IpcHandler::SERVER));
    runEngine("[Uninstall]\r\nPrinters=2\r\n\r\n[Printers]\r\nAcme Lab=3\r\n", "en");
    const auto records = gui.records();
    gui.close();
    std::vector<std::string> boxes;
    for (const auto& r : records)
        if (r.type == IPC_MESSAGE_BOX) boxes.push_back(r.text);
    EXPECT_THAT(boxes, ::testing::ElementsAre("Acme Uninstall\nAcme Lab has jobs waiting and stays."));
}

// A printer the answers file names that has gone (deleted while its jobs waited, it went when
// they ended) is no error and no printer kept: no message says documents wait in it.
TEST_F(EngineDll, APrinterThatHasGoneIsNoErrorAndNoMessage) {
    RecordingGui gui;
    ASSERT_TRUE(gui.open(IpcHandler::SERVER));
    runEngine("[Uninstall]\r\nPrinters=2\r\n\r\n[Printers]\r\nGone Lab=3\r\nGone Office=2\r\n", "en");
    EXPECT_EQ(result, 1);
    const auto records = gui.records();
    gui.close();
    for (const auto& r : records) EXPECT_NE(r.type, IPC_MESSAGE_BOX) << r.text;
    EXPECT_THAT(logText(), HasSubstr("UninstallRun::removePrinters: printer Gone Lab has gone.\r\n"));
    EXPECT_THAT(logText(), HasSubstr("UninstallRun::removePrinters: printer Gone Office has gone already.\r\n"));
}

TEST_F(EngineDll, RunsThatCannotStartTouchNothing) {
    struct Case {
        const char* name;
        void (*setUp)(plat::TestMachine&);
        const char* answersPath;
        const char* logLine;
    };
    const Case cases[] = {
        {"no answers file", [](plat::TestMachine&) {}, "C:\\WINDOWS\\Temp\\missing.isf",
         "Engine::DoUninstallA: cannot read the answers file C:\\WINDOWS\\Temp\\missing.isf\r\n"},
        {"no product key", [](plat::TestMachine& m) { m.writeFile(std::string(kConfig) + "product.ini", "[GENERAL]\r\n"); },
         kAnswers, "Engine::DoUninstallA: no product key in C:\\Program Files\\Acme\\Config\\product.ini\r\n"},
        // The log is what keeps the removal in step with the computer: without it (or
        // without a way to update it) nothing goes, and the log stays as it was.
        {"unreadable log",
         [](plat::TestMachine& m) { m.writeFile(kUlf, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01\x02\xfe", 17)); },
         kAnswers,
         "UninstallRun::run: the uninstall log C:\\WINDOWS\\system32\\QenFiles.ulf could not be read; removing "
         "nothing it does not record.\r\n"},
        {"log without a tree", [](plat::TestMachine& m) { m.writeFile(kUlf, "[Tools_Files,ACME]\r\nC:\\x.dll=1\r\n"); },
         kAnswers,
         "UninstallRun::run: the uninstall log C:\\WINDOWS\\system32\\QenFiles.ulf could not be read; removing "
         "nothing it does not record.\r\n"},
        {"read-only log", [](plat::TestMachine&) { ASSERT_TRUE(plat::setFileAttributes(kUlf, plat::kAttrReadOnly)); },
         kAnswers,
         "UninstallRun::run: the uninstall log C:\\WINDOWS\\system32\\QenFiles.ulf cannot be written (read-only or "
         "in use); removing nothing.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startMachine();
        c.setUp(tm());
        const std::string before = tm().readFile(kUlf);
        EXPECT_FALSE(runEngine(kEverything, "en", c.answersPath));
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(exists("C:\\Program Files\\Acme\\Tools\\tool.exe"));
        EXPECT_EQ(printers().size(), 2u);
        EXPECT_EQ(drivers().size(), 3u);
        EXPECT_TRUE(hasService("AcmeSvc"));
        EXPECT_TRUE(exists(kUlf));
        EXPECT_EQ(tm().readFile(kUlf), before);
        EXPECT_THAT(logText(), HasSubstr(c.logLine));
    }
}

TEST_F(EngineDll, ValidateScriptAcceptsAnswersFilesOnly) {
    struct Case {
        const char* content;  // null: no file
        int valid;
    };
    const Case cases[] = {
        {"[Uninstall]\r\nTools=2\r\n", 1},
        {"[Version]\r\nScriptVersion=10.5.0\r\n", 1},
        {"[Version]\r\nScriptVersion=\r\n", 0},
        {"[GENERAL]\r\nProductKey=ACME\r\n", 0},
        {"", 0},
        {nullptr, 0},
    };
    auto validate = get<ValidateScriptAProc>("ValidateScriptA");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        fs::remove(tm().host("C:\\chosen.isf"));
        if (c.content) tm().writeFile("C:\\chosen.isf", c.content);
        EXPECT_EQ(validate("C:\\chosen.isf") != 0, c.valid != 0);
    }
}

// A component the product describes in a CIF file goes through the file's uninstall actions,
// then through its logged items; when those actions fail, it stays with what the log records
// of it, and so does the uninstaller.
TEST_F(EngineDll, AComponentWithACifFileGoesThroughItsUninstallActions) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing actions" : "actions that work");
        startMachine();
        tm().writeFile(std::string(kConfig) + "install.map", "[Components]\r\nAcme.Tools=tools.cif\r\n");
        tm().writeFile(std::string(kConfig) + "tools.cif",
                       std::string("[Tools]\r\nVersion=1.0\r\n[Tools_Uninstall]\r\n") +
                           "File, DELETE, C:\\WINDOWS\\acme.ini\r\n" +
                           (fails ? "BidiUnst, C:\\Program Files\\Acme\\none\\bce.dll\r\n" : ""));
        tm().writeFile("C:\\WINDOWS\\acme.ini", "[Acme]\r\n");
        // In the Windows folder a line takes only what the log records as the product's own.
        IniFile records(kUlf);
        records.SetValue("Tools_Files,ACME", "C:\\WINDOWS\\acme.ini", "1");
        ASSERT_TRUE(records.Write(kUlf));
        runEngine(kEverything);
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(exists("C:\\WINDOWS\\acme.ini"));
        EXPECT_THAT(logText(), HasSubstr("UninstallRun::removeComponent: uninstall actions of Tools from "
                                         "C:\\Program Files\\Acme\\Config\\tools.cif\r\n"));
        EXPECT_EQ(exists("C:\\Program Files\\Acme\\Tools\\tool.exe"), fails);
        EXPECT_EQ(exists(kEngine), fails);
        EXPECT_FALSE(exists("C:\\Program Files\\Acme\\Help\\tool.hlp")) << "its child went first";
        IniFile log(kUlf);
        EXPECT_EQ(log.GetValue("Install", "Tools,ACME"), fails ? "1" : "");
        if (fails) {
            EXPECT_THAT(logText(), HasSubstr("Tools: Failed to uninstall component!\r\n"));
            EXPECT_THAT(logText(), HasSubstr("UninstallRun::run: keeping Uninstaller: a component of the product stays.\r\n"));
        }
    }
}

// The uninstaller, and its Add/Remove Programs entry, stay while a printer or printer driver
// of the product stays, whatever keeps it: the user's choice, a job waiting (the printer goes
// once its jobs end), or a driver only the log knows, which the answers file does not name;
// and while the spooler, stopped, cannot say whether one stays (the uninstaller's collection
// then names none). The next run, once those can go, removes the rest.
TEST_F(EngineDll, TheUninstallerStaysWhileAPrinterOrDriverOfTheProductStays) {
    const char* const arp = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ACME";
    const std::string components = "[Uninstall]\r\nPrinters=2\r\nDrivers=2\r\nFonts=2\r\nTools=2\r\n\r\n";
    const char* const stays = "a printer or printer driver of the product stays";
    struct Case {
        const char* name;
        std::string answers;
        bool jobWaits;
        bool spoolerStopped;
        const char* kept;  // printer or driver
        const char* why;   // the uninstaller stays
    };
    const Case cases[] = {
        {"printer unchecked", components + "[Printers]\r\nAcme Office=0\r\n\r\n[Drivers]\r\nAcme Legacy=2\r\n", false,
         false, "Acme Office", stays},
        {"printer greyed for its job", components + "[Printers]\r\nAcme Office=3\r\n\r\n[Drivers]\r\nAcme Legacy=2\r\n",
         true, false, "Acme Office", stays},
        {"printer deleted while its job waits", kEverything, true, false, "Acme Office", stays},
        {"driver unchecked", components + "[Printers]\r\nAcme Office=2\r\n\r\n[Drivers]\r\nAcme Legacy=0\r\n", false,
         false, "Acme Legacy", stays},
        {"driver the log records", "[Uninstall]\r\nFonts=2\r\nTools=2\r\n", false, false, "Acme Legacy", stays},
        {"spooler stopped", "[Uninstall]\r\nFonts=2\r\nTools=2\r\n\r\n[Tools]\r\nHelp=2\r\n", false, true,
         "Acme Office", "the spooler cannot say whether a printer or printer driver of the product stays"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startMachine();
        if (c.jobWaits) {
            ASSERT_NE(plat::seedJob("Acme Office", "report.doc", 0), 0u);
        }
        if (c.spoolerStopped) {
            ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceStopped));
        }
        runEngine(c.answers);
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(exists("C:\\Program Files\\Acme\\Tools\\tool.exe"));
        EXPECT_TRUE(exists(kEngine));
        EXPECT_TRUE(hasKey(arp));
        IniFile log(kUlf);
        EXPECT_EQ(log.GetValue("Install", "Uninstaller,ACME"), "1");
        EXPECT_THAT(logText(), HasSubstr(std::string("UninstallRun::run: keeping Uninstaller: ") + c.why + ".\r\n"));
        if (c.spoolerStopped) {
            ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceRunning));
        }
        std::vector<std::string> left = printers();
        const std::vector<std::string> driversLeft = drivers();
        left.insert(left.end(), driversLeft.begin(), driversLeft.end());
        EXPECT_THAT(left, ::testing::Contains(c.kept));

        // The jobs end, and the next run takes what is left.
        if (c.jobWaits) {
            plat::PrinterHandle office = plat::openPrinter("Acme Office", plat::kPrinterAllAccess);
            ASSERT_NE(office, nullptr);
            ASSERT_TRUE(plat::setPrinterControl(office, plat::kPrinterControlPurge));
            plat::closePrinter(office);
        }
        unload();
        runEngine("[Uninstall]\r\nPrinters=2\r\nDrivers=2\r\n\r\n[Printers]\r\nAcme Office=2\r\n\r\n"
                  "[Drivers]\r\nAcme 100 PS=2\r\nAcme Legacy=2\r\n");
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(exists(kEngine));
        EXPECT_FALSE(hasKey(arp));
        EXPECT_THAT(printers(), ::testing::ElementsAre("Other Printer"));
        EXPECT_THAT(drivers(), ::testing::ElementsAre("Other Driver"));
    }
}

// The answers file chooses among the product's own printers and drivers, whoever wrote it: a
// printer of another driver and a driver that neither the catalogue nor the log gives the
// product stay, with a line each (and no word of the documents waiting in one), and hold
// nothing of the product back.
TEST_F(EngineDll, WhatTheAnswersFileNamesBeyondTheProductStays) {
    addPrinter("Other Lab", "Other Driver", "LPT1:");
    ASSERT_NE(plat::seedJob("Other Lab", "report.doc", 0), 0u);
    RecordingGui gui;
    ASSERT_TRUE(gui.open(IpcHandler::SERVER));
    std::string answers = kEverything;
    answers.replace(answers.find("Acme Office=2"), 13, "Acme Office=2\r\nOther Printer=2\r\nOther Lab=3");
    answers.replace(answers.find("Acme Legacy=2"), 13, "Acme Legacy=2\r\nOther Driver=2");
    runEngine(answers);
    const auto records = gui.records();
    gui.close();
    EXPECT_EQ(result, 1);
    EXPECT_THAT(printers(), ::testing::UnorderedElementsAre("Other Printer", "Other Lab"));
    EXPECT_THAT(drivers(), ::testing::ElementsAre("Other Driver"));
    EXPECT_FALSE(exists(kEngine));
    const std::string text = logText();
    for (const char* printer : {"Other Printer", "Other Lab"})
        EXPECT_THAT(text, HasSubstr(std::string("UninstallRun::run: not removing printer ") + printer +
                                    ": its driver Other Driver is not the product's.\r\n"));
    EXPECT_THAT(text, HasSubstr("UninstallRun::run: not removing driver Other Driver: it is not the product's.\r\n"));
    for (const auto& r : records) EXPECT_NE(r.type, IPC_MESSAGE_BOX) << r.text;
}

// Printers of the product whose names the INI format cannot hold as they are (a "[" or a
// comment mark first, a "=", a blank first) stand in the answers file between double quotes,
// "=" and "%" escaped, as the uninstaller writes them; they go with the rest.
TEST_F(EngineDll, PrintersNamedInTheQuotedFormGo) {
    for (const char* name : {"[Lab] Colour Laser", "Lab=Colour", ";Lab Colour", "#3 Colour Laser", " Lab Colour"})
        addPrinter(name, "Acme 100 PS", "IP_10.0.0.9");
    std::string answers = kEverything;
    answers.replace(answers.find("Acme Office=2"), 13,
                    "Acme Office=2\r\n\"[Lab] Colour Laser\"=2\r\n\"Lab%3DColour\"=2\r\n\";Lab Colour\"=2\r\n"
                    "\"#3 Colour Laser\"=2\r\n\" Lab Colour\"=2");
    runEngine(answers);
    EXPECT_EQ(result, 1);
    EXPECT_THAT(printers(), ::testing::ElementsAre("Other Printer"));
    EXPECT_THAT(drivers(), ::testing::ElementsAre("Other Driver"));
    EXPECT_FALSE(exists(kEngine));
}

namespace {

const char* const kToolIni = "C:\\Program Files\\Acme\\Tools\\tool.ini";
const char* const kViewKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tools\\View";
const char* const kAcmeArp = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ACME";
const char* const kKeep = "[Options]\r\nKeepSettings=1\r\n";

// The answers with `options` (whole sections) added, Acme Office chosen or not.
std::string answersWith(const std::string& options, bool printerStays = false) {
    std::string answers = kEverything;
    answers.replace(answers.find("[Version]"), 0, options);
    if (printerStays) answers.replace(answers.find("Acme Office=2"), 13, "Acme Office=0");
    return answers;
}

// The log's sections and entries of the owner ("" for every section).
std::vector<std::string> sectionsOf(const char* owner) {
    std::vector<std::string> found;
    IniFile log(kUlf);
    for (std::size_t i = 0; i < log.GetSectionCount(); ++i) {
        IniSection* section = log.GetSectionAt(i);
        const std::string name = section->GetName();
        if (name.size() > std::strlen(owner) && name.compare(name.size() - std::strlen(owner), std::string::npos, owner) == 0)
            found.push_back(name);
        for (const auto& [entry, value] : IniPairs(section)) {
            const std::string text = entry;
            if (text.size() > std::strlen(owner) &&
                text.compare(text.size() - std::strlen(owner), std::string::npos, owner) == 0)
                found.push_back(name + ": " + text);
        }
    }
    return found;
}

}  // namespace

// Tools' settings: its INI file (the log records it, in the folder Tools records whole) and
// the key View kept whole (the log records a value in it, in the key Tools records whole);
// `settings` adds lines to the CIF file's settings section.
void installToolSettings(plat::TestMachine& machine, const std::string& settings = "") {
    std::string log = std::string(kAcmeLog) + kOtherLog;
    log.replace(log.find("[Tools_Files,ACME]\r\n") + 20, 0, std::string(kToolIni) + "=1\r\n");
    log.replace(log.find("HKLM,SOFTWARE\\Acme\\Tools,Path=1\r\n"), 0, "HKLM,SOFTWARE\\Acme\\Tools\\View,Zoom=1\r\n");
    machine.writeFile(kUlf, log);
    machine.writeFile(kToolIni, "[Tool]\r\nZoom=2\r\n");
    std::string error;
    ASSERT_TRUE(plat::importRegText(machine.machine(),
                                    "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tools\\View]\r\n"
                                    "\"Zoom\"=\"2\"\r\n",
                                    error))
        << error;
    machine.writeFile(std::string(kConfig) + "install.map", "[Components]\r\nAcme.Tools=tools.cif\r\n");
    machine.writeFile(std::string(kConfig) + "tools.cif",
                      "[Defines]\r\nACME=$PROGRAMFILES_DIR$\\Acme\r\n\r\n[Tools]\r\nVersion=1.0\r\n\r\n"
                      "[Tools_Settings]\r\nFile, $ACME$\\Tools\\tool.ini\r\nRegistry, HKLM, SOFTWARE\\Acme\\Tools\\View\r\n"
                      "Folder, $ACME$\\Tools\r\n" +
                          settings);
}

// "KeepSettings" in the answers file keeps what the components' CIF files list as settings,
// and the folders and keys holding them, even where a component records the whole folder or
// key; everything else of the product goes. Without it (a silent run's answers file) or with
// another value, the settings go with the rest.
TEST_F(EngineDll, KeptSettingsStayAndTheRestGoes) {
    const char* const ini = kToolIni;
    const struct {
        const char* options;
        bool kept;
    } cases[] = {{kKeep, true}, {"", false}, {"[Options]\r\nKeepSettings=0\r\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        startMachine();
        installToolSettings(tm());
        runEngine(answersWith(c.options));
        EXPECT_EQ(result, 1);

        EXPECT_EQ(exists(ini), c.kept);
        if (c.kept) {
            EXPECT_EQ(tm().readFile(ini), "[Tool]\r\nZoom=2\r\n");
        }
        EXPECT_EQ(hasKey(kViewKey), c.kept);
        // The rest of the product goes, its uninstaller too.
        for (const char* gone : {"C:\\Program Files\\Acme\\Tools\\tool.exe", "C:\\Program Files\\Acme\\Help", kEngine,
                                 "C:\\Program Files\\Acme\\Bin"})
            EXPECT_FALSE(exists(gone)) << gone;
        EXPECT_EQ(exists("C:\\Program Files\\Acme"), c.kept);
        std::string key, error;
        if (c.kept) {
            ASSERT_TRUE(plat::exportRegText(tm().machine(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme", key, error));
            EXPECT_THAT(key, ::testing::Not(HasSubstr("Path")));
        }
        EXPECT_FALSE(hasKey(kAcmeArp));
        // The product is gone from the log, kept settings and all: nothing is left that no
        // uninstaller could remove.
        EXPECT_THAT(sectionsOf(",ACME"), ::testing::IsEmpty());
        // A line that names no setting is skipped with a word.
        EXPECT_EQ(logText().find("KeptSettings::add: Tools: not a setting: Folder, C:\\Program Files\\Acme\\Tools\r\n") !=
                      std::string::npos,
                  c.kept);
    }
}

// Settings a run keeps while the product stays (a printer is left, so its uninstaller stays)
// stay recorded as the product's kept settings, with the folder and key that hold them: a
// later run that keeps settings keeps them again, one that does not removes them, folder and
// key too; a setting the user deleted meanwhile no longer holds its folder. When the product
// goes with its settings kept, they leave the log with it.
TEST_F(EngineDll, KeptSettingsStayRecordedUntilTheProductGoes) {
    const char* const toolsFolder = "C:\\Program Files\\Acme\\Tools";
    struct Case {
        const char* name;
        std::vector<std::string> laterRuns;  // answers files
        bool iniDeleted;
        bool iniKept, folderKept, viewKept;
    };
    const std::string keepAll = answersWith(kKeep), keepSome = answersWith(kKeep, true);
    const Case cases[] = {
        {"without keeping", {answersWith("")}, false, false, false, false},
        {"keeping", {keepAll}, false, true, true, true},
        {"keeping, the file deleted", {keepAll}, true, false, false, true},
        {"keeping again, then not", {keepSome, answersWith("[Options]\r\nKeepSettings=0\r\n")}, false, false, false, false},
        {"keeping again, the file deleted, then keeping", {keepSome, keepAll}, true, false, false, true},
        {"keeping twice more", {keepSome, keepAll}, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startMachine();
        installToolSettings(tm());
        runEngine(keepSome);
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(exists("C:\\Program Files\\Acme\\Tools\\tool.exe"));
        EXPECT_TRUE(exists(kEngine));
        {
            IniFile log(kUlf);
            EXPECT_EQ(log.GetValue("Install", "Tools,ACME"), "");
            EXPECT_EQ(log.GetValue("Uninstaller,ACME", "Kept Settings,ACME"), "1");
            const IniSection* files = log.GetSection("Kept Settings_Files,ACME");
            const IniSection* reg = log.GetSection("Kept Settings_Reg,ACME");
            ASSERT_NE(files, nullptr);
            ASSERT_NE(reg, nullptr);
            EXPECT_EQ(files->GetValueCount(), 2u);
            EXPECT_EQ(log.GetValue("Kept Settings_Files,ACME", kToolIni), "1");
            EXPECT_EQ(log.GetValue("Kept Settings_Files,ACME", toolsFolder), "2");
            // The key kept whole, which only the key holding it recorded, and the value in it;
            // the key holding it stays with the uninstaller.
            EXPECT_EQ(reg->GetValueCount(), 2u);
            EXPECT_EQ(log.GetValue("Kept Settings_Reg,ACME", "HKLM,SOFTWARE\\Acme\\Tools\\View"), "2");
            EXPECT_EQ(log.GetValue("Kept Settings_Reg,ACME", "HKLM,SOFTWARE\\Acme\\Tools\\View,Zoom"), "1");
            EXPECT_EQ(log.GetValue("Uninstaller_Reg,ACME", "HKLM,SOFTWARE\\Acme\\Tools"), "2");
        }
        if (c.iniDeleted) {
            ASSERT_TRUE(plat::deleteFile(kToolIni));
        }
        for (std::size_t run = 0; run < c.laterRuns.size(); ++run) {
            SCOPED_TRACE(run);
            unload();
            runEngine(c.laterRuns[run]);
            EXPECT_EQ(result, 1);
            if (run + 1 < c.laterRuns.size()) {
                // Kept again while the product stays.
                EXPECT_EQ(IniFile(kUlf).GetValue("Uninstaller,ACME", "Kept Settings,ACME"), "1");
                EXPECT_EQ(exists(toolsFolder), !c.iniDeleted);
            }
        }
        EXPECT_EQ(exists(kToolIni), c.iniKept);
        EXPECT_EQ(exists(toolsFolder), c.folderKept);
        EXPECT_EQ(hasKey(kViewKey), c.viewKept);
        EXPECT_EQ(hasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme"), c.viewKept);
        EXPECT_FALSE(exists(kEngine));
        EXPECT_FALSE(hasKey(kAcmeArp));
        EXPECT_EQ(printers(), std::vector<std::string>{"Other Printer"});
        EXPECT_THAT(sectionsOf(",ACME"), ::testing::IsEmpty());
        EXPECT_TRUE(exists("C:\\Program Files\\Other\\viewer.exe"));
    }
}

// Settings lines that reach beyond what the product recorded never make the log record more:
// a path that leaves the folder it seems to lie in, a wildcard, a relative path, a whole root
// key, a file in a folder that no wipe takes. Records of the name the run uses for settings that are gone, found in the log, are not
// removed with them. Whatever a CIF file keeps, the product's entry in the list of installed
// programs goes with it.
TEST_F(EngineDll, KeptSettingsNeverReachBeyondWhatTheProductRecorded) {
    const char* const outside = "C:\\Program Files\\Other\\notes.txt";
    const char* const stray = "C:\\Program Files\\Other\\readme.txt";
    const char* const system = "C:\\WINDOWS\\system32\\acmeother.dll";
    for (const bool keepLast : {false, true}) {
        SCOPED_TRACE(keepLast);
        startMachine();
        installToolSettings(tm(), "File, $ACME$\\Tools\\..\\..\\Other\\notes.txt\r\nFile, $ACME$\\Tools\\*.ini\r\n"
                                  "File, Tools\\tool.ini\r\nRegistry, HKLM, SOFTWARE\r\nFile, $SYSTEM_DIR$\\acmeother.dll\r\n");
        // A record of the system folder: no wipe takes it, nor what is in it.
        std::string log = tm().readFile(kUlf);
        log.replace(log.find("[Tools_Files,ACME]\r\n") + 20, 0, "C:\\WINDOWS\\system32=2\r\n");
        tm().writeFile(kUlf, log + "[Released Settings_Files,ACME]\r\n" + stray + "=1\r\n\r\n");
        for (const char* file : {outside, stray, system}) tm().writeFile(file, "the user's");
        runEngine(answersWith(kKeep, true));
        EXPECT_EQ(result, 1);
        // Gone, so that a run that keeps settings would release its record.
        ASSERT_TRUE(plat::deleteFile(kToolIni));
        unload();
        runEngine(answersWith(keepLast ? kKeep : ""));
        EXPECT_EQ(result, 1);

        for (const char* file : {outside, stray, system}) EXPECT_TRUE(exists(file)) << file;
        EXPECT_TRUE(hasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"));
        EXPECT_TRUE(hasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion"));
        EXPECT_FALSE(hasKey(kAcmeArp));
        EXPECT_FALSE(exists(kEngine));
        EXPECT_EQ(hasKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tools"), keepLast);
        const std::string text = logText();
        for (const char* line : {"KeptSettings::add: Tools: not a setting: File, C:\\Program Files\\Acme\\Tools\\*.ini\r\n",
                                 "KeptSettings::add: Tools: not a setting: File, Tools\\tool.ini\r\n"})
            EXPECT_THAT(text, HasSubstr(line));
        EXPECT_EQ(text.find("UninstallRun::keepSettings: the log already records Released Settings; keeping every "
                            "kept setting's record.\r\n") != std::string::npos,
                  keepLast);
    }
}

// A component whose uninstall actions fail stays, and records its settings as before: a later
// run that removes the kept settings, but not that component, leaves them.
TEST_F(EngineDll, AComponentThatStaysKeepsItsSettings) {
    installToolSettings(tm(), "\r\n[Tools_Uninstall]\r\nBidiUnst, C:\\Program Files\\Acme\\none\\bce.dll\r\n");
    runEngine(answersWith(kKeep));
    EXPECT_EQ(result, 1);
    ASSERT_THAT(logText(), HasSubstr("Tools: Failed to uninstall component!\r\n"));
    EXPECT_EQ(IniFile(kUlf).GetValue("Tools_Files,ACME", kToolIni), "1");
    unload();
    runEngine("[Uninstall]\r\nTools=0\r\nFonts=2\r\n");
    EXPECT_EQ(result, 1);
    EXPECT_THAT(logText(), HasSubstr("[--Uninstalling: Kept Settings--]"));
    EXPECT_TRUE(exists(kToolIni));
    EXPECT_TRUE(hasKey(kViewKey));
    EXPECT_TRUE(exists("C:\\Program Files\\Acme\\Tools\\tool.exe"));
}
