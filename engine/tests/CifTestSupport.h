#pragma once
// Machines for the CIF tests: a fresh machine with the debug log in a file, and the package
// around the test CIF file (product description, language file, driver catalogue, registry,
// files, the host-name library), so every define function has something to read.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/CifDefine.h"
#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"
#include "foundation/Registry.h"
#include "platform/FileState.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"
#include "services/DriversIni.h"
#include "services/ProductDescription.h"
#include "BuildPaths.h"

namespace cif_test {

// A stored define's value, or "<not stored>".
inline CStdString stored(const CifDefine& defines, const char* name) {
    auto it = defines.resolvedDefines().find(name);
    return it == defines.resolvedDefines().end() ? CStdString("<not stored>") : it->second;
}

// Makes the key and writes a text value into it.
inline void writeRegText(const char* key, const char* name, const char* text) {
    Registry registry;
    registry.CreateKey("HKLM", key);
    RegistryValue value;
    value.kind = RegistryValue::kText;
    value.text = text;
    registry.WriteValue("HKLM", key, name, value);
}

inline std::string readSource(const std::string& name) {
    std::ifstream in(std::string(CIF_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A machine whose debug log goes to C:\debug.log.
class LoggedMachine {
public:
    explicit LoggedMachine(const std::string& profile = "xp") : tm(profile) {
        getDebugLog().setFileName("C:\\debug.log");
    }
    ~LoggedMachine() {
        getDebugLog().setFileName("");
        plat::setModuleFileName("");
    }
    std::string log() const { return tm.readFile("C:\\debug.log"); }
    bool logged(const std::string& line) const { return log().find(line + "\r\n") != std::string::npos; }
    void clearLog() const { tm.writeFile("C:\\debug.log", ""); }

    plat::TestMachine tm;
};

// The package of the test suite: C:\Pkg with Config, Common and the program in Setup\bin.
inline void seedPackage(const plat::TestMachine& tm) {
    tm.writeFile("C:\\Pkg\\Config\\product.ini", "[GENERAL]\r\nProductKey=AcmeSuite\r\nOEMDisplay=Acme OEM\r\n");
    loadProductIni("C:\\Pkg\\Config\\product.ini");
    tm.writeFile("C:\\Pkg\\Config\\en.nls", "[Setup]\r\nTitle=Acme, Suite\r\n");
    tm.writeFile("C:\\Pkg\\Config\\de.nls", "[Setup]\r\nTitle=Acme Paket\r\n");
    NlsFile::InitializeFromFiles("C:\\Pkg\\Config", "en");
    tm.writeFile("C:\\Pkg\\Config\\Drivers.ini", "[Acme 100]\r\nStreams=PS\r\nDefaultDriver=PS\r\nPS.INF=acmeps.inf\r\n");
    DriversIni::Initialize("C:\\Pkg\\Config\\Drivers.ini");
    plat::setModuleFileName("C:\\Pkg\\Setup\\bin\\setup.exe");

    writeRegText("Software\\Acme\\Suite", "Version", "2.5");

    tm.writeFile("C:\\Data\\settings.ini", "[Paths]\r\nRoot=C:\\Acme\r\n");
    tm.writeFile("C:\\Data\\driver.dll", "MZ");
    plat::setFileVersionEntry("C:\\Data\\driver.dll", "5.1.2600.0");
    for (const char* language : {"de", "en", "fr"})
        std::filesystem::create_directories(tm.host(std::string("C:\\Data\\Lang\\") + language));
    tm.writeFile("C:\\Apps\\a.dll", "x");

    for (const char* arch : {"x86", "x64"}) {
        const std::string folder = std::string("C:\\Pkg\\Common\\") + arch;
        tm.writeFile(folder + "\\hosts", "# address names\n10.0.0.5 printsrv printsrv.acme\nfe80:0000:0000:0000:0204:61ff:fe9d:f156 v6host\n");
        std::filesystem::copy_file(HOST_NAME_LIBRARY, tm.host(folder + "\\hosthcp.dll"));
    }
}

}  // namespace cif_test
