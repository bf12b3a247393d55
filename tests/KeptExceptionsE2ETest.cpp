// The exceptions to "below the Windows folder everything is kept" (the temporary folder, the
// users' own folders) open nothing of Windows' through the suite's silent removal: lines of its
// uninstall file that aim at Windows' folders leave them whatever the temporary folder is (the
// Windows folder itself, or none set, as on the 9x family), whatever the system account's
// profile and a shell-folder value of Windows' name; the suite itself still goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Environment.h"
#include "platform/fixtures/Registry.h"
#include "tests/DemoMachines.h"

namespace {

namespace fs = std::filesystem;
using demo::runUninstaller;
using DemoMachines = demo::DemoMachines;

const char* const kProfile = "C:\\WINDOWS\\system32\\config\\systemprofile";

// Windows' files the uninstall file's lines aim at.
const std::vector<std::string> kWindowsFiles = {
    "C:\\WINDOWS\\system32\\wbem\\wmic.exe",
    "C:\\WINDOWS\\system32\\drivers\\etc\\hosts",
    "C:\\WINDOWS\\Media\\chimes.wav",
    std::string(kProfile) + "\\Application Data\\Microsoft\\Crypto\\RSA\\MachineKeys\\machine.key",
    std::string(kProfile) + "\\Local Settings\\Application Data\\Microsoft\\Windows\\UsrClass.dat",
    "C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles",
};

const char* const kLines =
    "\r\n[Printer Tools_Uninstall]\r\n"
    "File, DELETEDIR, $SYSTEM_DIR$\\wbem\\\r\n"
    "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\drivers\\etc\\*\r\n"
    "File, DELETEWITHWILDCARD, $WINDOWS_DIR$\\Media\\*.wav\r\n"
    "File, DELETEDIR, $SYSTEM_DIR$\\config\\systemprofile\\Application Data\\Microsoft\\\r\n"
    "File, DELETEWITHWILDCARD, $SYSTEM_DIR$\\config\\systemprofile\\Local Settings\\Application "
    "Data\\Microsoft\\Windows\\*.dat\r\n"
    "File, DELETEDIR, $WINDOWS_DIR$\\Resources\\Themes\\\r\n";

}  // namespace

TEST_F(DemoMachines, AnExceptionToTheKeptWindowsFolderOpensNothingOfWindows) {
    const struct {
        const char* setting;
        std::vector<std::pair<const char*, const char*>> environment;  // an empty value removes it
    } settings[] = {
        {"TMP and TEMP naming the Windows folder", {{"TMP", "C:\\WINDOWS"}, {"TEMP", "C:\\WINDOWS"}}},
        {"none of TMP, TEMP and USERPROFILE", {{"TMP", ""}, {"TEMP", ""}, {"USERPROFILE", ""}}},
        {"as installed", {}},
    };
    // The suite's machine as Windows XP has it: the default user's shell folders name the system
    // account's profile, and the user's "Resources" value names Windows' own folder.
    const auto seedWindows = [&] {
        for (const auto& file : kWindowsFiles) {
            fs::create_directories(host(file).parent_path());
            std::ofstream(host(file), std::ios::binary) << "Windows";
        }
        const std::string folders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
        for (const auto& [name, path] : std::vector<std::pair<const char*, std::string>>{
                 {"AppData", std::string(kProfile) + "\\Application Data"},
                 {"Local Settings", std::string(kProfile) + "\\Local Settings"},
                 {"Local AppData", std::string(kProfile) + "\\Local Settings\\Application Data"}})
            ASSERT_TRUE(plat::regPutString(plat::RegRoot::Users, ".DEFAULT\\" + folders, name, path));
        ASSERT_TRUE(plat::regPutString(plat::RegRoot::CurrentUser, folders, "Resources", "C:\\WINDOWS\\Resources"));
        const std::string cif = "C:\\Program Files\\Demo Printer Suite\\Config\\tools.cif";
        std::ofstream(host(cif), std::ios::binary | std::ios::app) << kLines;
    };
    bool first = true;
    for (const auto& [setting, environment] : settings) {
        SCOPED_TRACE(setting);
        if (!first) reinstallSuite();
        first = false;
        seedWindows();
        for (const auto& [name, value] : environment) ASSERT_TRUE(plat::setEnvironmentVariable(name, value));

        EXPECT_EQ(runUninstaller("/S: /O:C:\\e2e.log"), 0u);
        for (const auto& file : kWindowsFiles) EXPECT_TRUE(exists(file)) << file;
        // The suite's own folders, its Start-menu group among them, still go.
        for (const char* folder : {"C:\\Program Files\\Demo Printer Suite\\Monitor",
                                   "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Demo Printer Suite"})
            EXPECT_FALSE(exists(folder)) << folder;
        EXPECT_FALSE(exists("C:\\WINDOWS\\system32\\demolm.dll"));
    }
}
