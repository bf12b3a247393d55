#include <filesystem>

#include "engine/tests/ComponentTestSupport.h"
#include "foundation/Registry.h"
#include "foundation/SystemPath.h"
#include "platform/Restart.h"
#include "platform/StandInPrograms.h"
#include "platform/TestArchives.h"
#include "platform/TestFonts.h"
#include "BuildPaths.h"

namespace {

namespace fs = std::filesystem;

// One component whose install list uses every action keyword (some only where Windows has
// what they act on: services, monitors and ports from NT on, the TCP/IP monitor, installer
// packages and the INF store from 2000 on, cabinets up to Server 2003, whose expander Vista
// lacks; an INF Vista stores is not recorded), with a spliced section and a service section;
// its uninstall list holds the inverses of what the log does not record.
const char* const kCif = R"([Defines]
SRC=C:\src
RT=C:\RT

[RoundTrip]
Version=1.0

[RoundTrip_Actions]
File, COPY, $SRC$\app.exe, $RT$\
File, COPY, $SRC$\app.ini, $RT$\
File, COPY, $SRC$\readme.txt, $RT$\
File, COPY, $SRC$\runlib.dll, $RT$\
File, COPY, $SRC$\bce.dll, $RT$\Bce\
File, COPY, $SRC$\rtmon.dll, $SYSTEM_DIR$\
GoToSection, RoundTrip_Content
RegistryEntry, ADD, HKLM, Software\RoundTrip, Count, DWORD, 3
EnvVariable, UPDATE, RT_HOME, $RT$, CurrentUser
RegisterFont, $SRC$\rt.ttf, @FONTS@
Shortcut, ADD, STARTMENU\RoundTrip, AllUsers, $RT$\app.exe, RoundTrip App
[NT_VISTA]Service, Create, RoundTripService
[NT_VISTA]Service, Start, RoundTripService, FALSE
[NT_VISTA]Wait, SERVICE, RoundTripService
[NT_VISTA]Monitor, Create, RT Port, rtmon.dll
[NT_VISTA]Port, Create, RT_1, RT Port, , 10.1.1.8
[2K_VISTA]Port, Create, IP_10.1.1.9, Standard TCP/IP Port, , 10.1.1.9
[2K_XP]CopyInf, $SRC$\rt.inf
[2K_VISTA]MsiPackage, $SRC$\rt.msi
Mutex, Create, RoundTripSetup, 0
RunProgram, $SRC$\tool.exe, TRUE, 0, /install
RunProgramAsUser, $SRC$\tool.exe, FALSE, 0, /user
RunLibFunction, $RT$\runlib.dll, Succeed, installed
Scan, UNINSTALL
PostMessage, LOG, RoundTrip, Installed
WindowsMessage, Broadcast, ShutdownApps
BidiUnst, $RT$\Bce\bce.dll
Reboot

[RoundTrip_Content]
Unzip, EXTRACT, $SRC$\help.zip, $RT$\Help\
[NT_XP]CabFile, Expand, $SRC$\files.cab, drv.dll, $RT$\
IniFile, APPEND, $RT$\app.ini, Printers, List, rt
TextFile, APPEND, $RT$\readme.txt, Installed by RoundTrip

[RoundTripService]
DisplayName=RoundTripService
DesiredAccess=0xF01FF
ServiceType=0x10
StartType=3
BinaryPath=C:\RT\app.exe
Description=Round trip
Dependencies=

[RoundTrip_Uninstall]
[NT_VISTA]Service, Stop, RoundTripService
[NT_VISTA]Service, Delete, RoundTripService
[2K_VISTA]Port, Delete, IP_10.1.1.9, Standard TCP/IP Port
[NT_VISTA]Monitor, Delete, RT Port
File, DELETE, $RT$\calls.txt
File, DELETE, $RT$\Bce\bce-calls.txt
)";

class ComponentRoundTripTest : public ComponentTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        start(GetParam());
        seedProduct();
        getUninstallLog().RemoveComponent("Demo", false);
        ASSERT_TRUE(getUninstallLog().Save());
    }
    void seedSources() {
        std::string data;
        for (int i = 0; i < 200; ++i) data += "payload " + std::to_string(i) + "\n";
        tm().writeFile("C:\\src\\app.exe", data);
        tm().writeFile("C:\\src\\app.ini", "[Printers]\r\nList=a\r\n");
        tm().writeFile("C:\\src\\readme.txt", "Read me\r\n");
        tm().writeFile("C:\\src\\rtmon.dll", "MZ port monitor");
        tm().writeFile("C:\\src\\help.zip", plat::makeZip({{"a.htm", "<html/>"}, {"img/b.gif", "GIF"}}));
        tm().writeFile("C:\\src\\files.cab", plat::makeMszipCabinet({{"drv.dll", data}}));
        tm().writeFile("C:\\src\\rt.ttf", plat::makeTrueTypeFont("RoundTrip", "Regular"));
        tm().writeFile("C:\\src\\rt.inf", "[Version]\r\nClass=Printer\r\n");
        tm().writeFile("C:\\src\\rt.msi", "MSIPACKAGE 1\r\nName=RoundTrip\r\nExitCode=0\r\n");
        // Windows NT keeps the user's environment key with values of its own.
        if (Registry().KeyExists("HKCU", "Environment")) {
            RegistryValue temp;
            temp.kind = RegistryValue::kExpandText;
            temp.text = "C:\\TEMP";
            ASSERT_TRUE(Registry().WriteValue("HKCU", "Environment", "TEMP", temp));
        }
        fs::copy_file(RUNLIB_LIBRARY, tm().host("C:\\src\\runlib.dll"));
        fs::copy_file(BCE_LIBRARY, tm().host("C:\\src\\bce.dll"));
        ASSERT_TRUE(plat::installStandInProgram("C:\\src\\tool.exe", {}));
    }
    // The CIF file as a package would bring it, for this machine's fonts folder.
    void writeCif() {
        CStdString text = kCif;
        text.Replace("\n", "\r\n");
        SystemPath fonts(SystemPath::kFonts);
        text.Replace("@FONTS@", (fonts.getFolder() + "\\").c_str());
        tm().writeFile("C:\\Pkg\\Config\\RoundTrip.cif", text);
    }
    std::unique_ptr<InstallComponent> component() {
        cifFile_ = std::make_unique<CifFile>(1);
        cifFile_->SetFileName("C:\\Pkg\\Config\\RoundTrip.cif");
        return std::unique_ptr<InstallComponent>(CustomFactory().doMake("Suite.RoundTrip", *cifFile_));
    }
};

// Install, link, save, restart, uninstall: the machine is the fresh one again but for what is
// history rather than state (the journal, the uninstall log file, the debug log).
TEST_P(ComponentRoundTripTest, InstallingAndUninstallingThroughTheFactoryLeavesTheMachineAsFresh) {
    seedSources();
    writeCif();
    ASSERT_TRUE(plat::restartMachine());
    const std::set<std::string> fresh = snapshotLines();

    {
        auto installing = component();
        ASSERT_NE(installing, nullptr) << debugLog();
        EXPECT_TRUE(installing->Install());
        EXPECT_EQ(installing->actions().getState(), ActionSet::kDone) << debugLog();
        UninstallLog& log = getUninstallLog();
        log.AddComponent("RoundTrip", "Install", false);
        log.setSpecial("RoundTrip", "BaseDir", "C:\\RT");
        ASSERT_TRUE(log.Save());
    }
    EXPECT_TRUE(exists("C:\\RT\\Help\\img\\b.gif"));
    EXPECT_EQ(exists("C:\\RT\\drv.dll"), GetParam() == std::string("xp"));
    EXPECT_EQ(tm().readFile("C:\\RT\\calls.txt"), "SetupDebugLog(C:\\debug.log)\nSucceed(installed)\n");
    const auto installed = snapshotChanges(fresh, snapshotLines());
    EXPECT_GE(installed.size(), 15u) << ::testing::PrintToString(installed);
    ASSERT_TRUE(plat::restartMachine());

    // A later run: the log from its file, the component from its CIF file again.
    getUninstallLog().Clear();
    ASSERT_TRUE(getUninstallLog().Load(false, false));
    setRebootRequired(false);
    {
        auto removing = component();
        ASSERT_NE(removing, nullptr) << debugLog();
        EXPECT_TRUE(removing->Uninstall()) << debugLog();
    }
    UninstallLog& log = getUninstallLog();
    EXPECT_FALSE(log.hasComponents());
    log.setDeleteOnSave(true);
    ASSERT_TRUE(log.Save());

    std::vector<std::string> changed;
    for (const auto& line : snapshotChanges(fresh, snapshotLines())) {
        if (line.find("QenFiles.ulf") == std::string::npos) changed.push_back(line);
    }
    EXPECT_EQ(changed, std::vector<std::string>{}) << debugLog();
}

INSTANTIATE_TEST_SUITE_P(Profiles, ComponentRoundTripTest, ::testing::Values("xp", "98", "vista"));

}  // namespace
