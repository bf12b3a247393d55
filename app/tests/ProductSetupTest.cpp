/*
 * Starts the install GUI application on a simulated machine and checks what its start-up leaves
 * behind: the chosen debug log, the caller's variables, the driver catalogue and the outcome of
 * the requirement and platform checks. A case writes its configuration files first, then calls
 * InstallGuiApp::OnInit, whose third argument selects uninstall mode, and reads the results. The
 * product description, catalogue and debug log are shared objects, so a case that starts twice
 * empties them in between. The platform cases need no application object and call loadProductIni
 * and checkPlatform directly.
 */
#include <gtest/gtest.h>

#include "app/tests/AppTestSupport.h"
#include "engine/ComponentInfo.h"
#include "foundation/SystemPath.h"
#include "services/UninstallLog.h"

namespace {

using apptest::AppTest;

// Asks SystemPath for the temporary folder instead of spelling it out, so the expected log paths
// follow the machine being simulated.
std::string tempFile(const char* name) {
    SystemPath path(SystemPath::kTemp);
    path.setFileName(name);
    return path.getFullPath();
}

class ProductSetupTest : public AppTest {
protected:
    // OnInit picks a default log only while no name is set; a name given earlier is kept, so it
    // has to be emptied here.
    ProductSetupTest() { getDebugLog().setFileName(""); }
};

TEST_F(ProductSetupTest, VariablesOfTheProductNeverOverrideTheCommandLine) {
    config("product.ini", "[GENERAL]\r\nProductKey=P1\r\n\r\n[Variables]\r\nMode=full\r\nColour=blue\r\n");
    config("NLS\\de.nls", "[Global]\r\nHello=Hallo\r\n");
    config("NLS\\en.nls", "[Global]\r\nHello=Hello\r\n");
    // The caller's entry differs from the product's "Mode" in letter case. Names are matched
    // ignoring case, so "full" finds the name taken and "quick" stays.
    VariableMap variables{{"MODE", "quick"}};
    EXPECT_TRUE(InstallGuiApp::OnInit("de", &variables, true, nullptr));
    // MODE, Colour and CurrentLanguage. A second entry for Mode would make it four.
    EXPECT_EQ(variables.size(), 3u);
    EXPECT_EQ(variables.at("mode"), "quick");
    EXPECT_EQ(variables.at("Colour"), "blue");
    EXPECT_EQ(variables.at("CurrentLanguage"), "de");
    EXPECT_EQ(NlsFile::GetString("Hello"), "Hallo");
    // A null map is answered with false; there is nowhere to put the product's variables.
    EXPECT_FALSE(applyProductVariables(nullptr));
}

TEST_F(ProductSetupTest, TheDefaultLogIsTheProductsLogNameOrInstallLogInTheTemporaryFolder) {
    config("product.ini", "[GENERAL]\r\nLogName=acme.log\r\n");
    InstallGuiApp::OnInit("", nullptr, true, nullptr);
    EXPECT_EQ(getDebugLog().getFileName(), tempFile("acme.log"));

    // The first start left acme.log as the name, which the second would keep. The loaded
    // product.ini and the file itself must go too, or LogName would be found again.
    getDebugLog().setFileName("");
    productIni().Clear();
    std::filesystem::remove(machine_.host(std::string(apptest::kConfig) + "\\product.ini"));
    InstallGuiApp::OnInit("", nullptr, true, nullptr);
    EXPECT_EQ(getDebugLog().getFileName(), tempFile("install.log"));
}

TEST_F(ProductSetupTest, AnUnreadableProductIniIsReportedInALogGivenBefore) {
    // Set before OnInit, so this name must survive, and the message about the missing product.ini
    // has a log to go to.
    getDebugLog().setFileName(apptest::kLog);
    InstallGuiApp::OnInit("", nullptr, true, nullptr);
    EXPECT_EQ(getDebugLog().getFileName(), apptest::kLog);
    EXPECT_TRUE(logHas("InstallGuiApp::OnInit:Initialize: invalid product.ini."));
    EXPECT_TRUE(logHas(std::string("\t(path: ") + apptest::kConfig + "\\product.ini)"));
    // Without a product description every platform will do.
    EXPECT_TRUE(checkPlatform());
}

TEST_F(ProductSetupTest, TheCatalogueIsReadInUninstallModeWhateverTheProductSays) {
    // With this setting an installer's start leaves Drivers.ini unread, as the install-mode case
    // below shows. Uninstall mode reads it all the same.
    config("product.ini", "[GENERAL]\r\nUseDriversIni=0\r\n");
    config("Drivers.ini", "[Manufacturer]\r\n1=Acme\r\n");
    InstallGuiApp::OnInit("", nullptr, true, nullptr);
    EXPECT_EQ(DriversIni::globalFile().GetValue("Manufacturer", "1"), "Acme");
}

// A printer INF of the package with one model of one stream.
std::string packageInf(const std::string& os, const std::string& model, const std::string& stream) {
    // For "2000", "Acme Laser 30" and "PS" the model line reads "Acme Laser 30
    // PS"=M,USBPRINT\Acme. The catalogue then lists the model without its stream, and the stream
    // becomes the start of the key: PSInfPath.2K.
    return "[Version]\r\nQN_DRV_OS=" + os + "\r\n[Manufacturer]\r\n\"Acme\"=Acme\r\n[Acme]\r\n\"" + model + " " +
           stream + "\"=M,USBPRINT\\Acme\r\n[M]\r\nQN_DRV_INFO=M.Info\r\n[M.Info]\r\nQN_DRV_TYPE=" + stream + "\r\n";
}

// An installer's start: the catalogue comes from the INFs of the media's driver folders (two
// levels above the program: C:\Program Files here), then the requirements are checked.
TEST_F(ProductSetupTest, InstallModeScansTheDriverFoldersAndChecksTheRequirements) {
    // DriverDir2K holds a language string, so the folder is known only once the NLS file is
    // loaded: %Dir2K% becomes Win2K and the scan goes to Drivers\Win2K. The requirement figures
    // are hexadecimal.
    config("product.ini",
           "[GENERAL]\r\nProductKey=P1\r\nUseDriversIni=0\r\nDriverDir9X=Drivers\\Win9x\r\nDriverDirNT=Drivers\\NT4\r\n"
           "DriverDir2K=Drivers\\%Dir2K%\r\n"
           "[SYSTEM_REQUIREMENT]\r\nMemory=1F4,3E8,7D0\r\nProcessorSpeed=C8,190\r\n");
    config("NLS\\en.nls", "[Global]\r\nDir2K=Win2K\r\n");
    // A marker value: finding it in the catalogue tells that the file was read, and its absence
    // that the scan was used instead.
    config("Drivers.ini", "[Manufacturer]\r\n1=FromTheFile\r\n");
    const std::string media = "C:\\Program Files\\";
    machine_.writeFile(media + "Drivers\\Win9x\\a9x.inf", packageInf("9X", "Acme Laser 10", "PCL"));
    machine_.writeFile(media + "Drivers\\NT4\\ant.inf", packageInf("NT", "Acme Laser 20", "PCL"));
    machine_.writeFile(media + "Drivers\\Win2K\\a2k.inf", packageInf("2000", "Acme Laser 30", "PS"));
    // No 64-bit folder is named: the media's top folder stands for it.
    machine_.writeFile(media + "a64.inf", packageInf("X64", "Acme Laser 40", "PS"));
    machine_.writeFile(media + "Drivers\\Other\\other.inf", packageInf("2000", "Acme Laser 99", "PS"));
    // The component list lies below the program's folder.
    machine_.writeFile("C:\\Program Files\\Acme\\Bin\\Config\\install.map", "[Components]\r\nA=a.cif\r\n");
    machine_.writeFile("C:\\Program Files\\Acme\\Bin\\Config\\a.cif", "[A]\r\n");

    // The uninstaller's start reads the file and checks nothing.
    VariableMap variables;
    InstallGuiApp::OnInit("en", &variables, true, nullptr);
    EXPECT_EQ(DriversIni::globalFile().GetValue("Manufacturer", "1"), "FromTheFile");
    EXPECT_EQ(variables.count("SYSREQ_MEMORY"), 0u);
    // Both are emptied so that the marker read by the first start cannot pass for a result of the
    // second.
    DriversIni::globalFile().Clear();
    productIni().Clear();

    ComponentInfo::resetLogLoaded();
    ComponentInfoMap components;
    // False selects install mode. The component map is filled by this call and examined further
    // down.
    InstallGuiApp::OnInit("en", &variables, false, &components);
    IniFile& catalogue = DriversIni::globalFile();
    EXPECT_EQ(catalogue.GetValue("Manufacturer", "1"), "") << "the file is not read";
    EXPECT_EQ(catalogue.GetValue("Acme Laser 10", "PCLInfPath.95"), media + "Drivers\\Win9x\\a9x.inf");
    EXPECT_EQ(catalogue.GetValue("Acme Laser 20", "PCLInfPath.NT"), media + "Drivers\\NT4\\ant.inf");
    EXPECT_EQ(catalogue.GetValue("Acme Laser 30", "PSInfPath.2K"), media + "Drivers\\Win2K\\a2k.inf");
    EXPECT_EQ(catalogue.GetValue("Acme Laser 40", "PSInfPath.X64"), media + "a64.inf");
    EXPECT_EQ(catalogue.GetSection("Acme Laser 99"), nullptr) << "a folder the product does not name";

    // Three figures are minimum, acceptable and recommended: 1F4, 3E8 and 7D0 are 500, 1000 and
    // 2000. With two, C8 and 190, they are minimum 200 and recommended 400, and the acceptable one
    // stays empty. A requirement the product leaves out, here the space, still gets its three
    // names, with empty values.
    const std::map<std::string, std::string> expected = {
        {"SYSREQ_MEMORY", "2000"}, {"SYSREQ_MEMORYMIN", "500"}, {"SYSREQ_MEMORYACCEPT", "1000"},
        {"SYSREQ_CPU", "400"},     {"SYSREQ_CPUMIN", "200"},    {"SYSREQ_CPUACCEPT", ""},
        {"SYSREQ_SPACE", ""},      {"SYSREQ_SPACEMIN", ""},     {"SYSREQ_SPACEACCEPT", ""}};
    for (const auto& [name, value] : expected) {
        // Stops before at(), which would throw for a name that was not set.
        ASSERT_EQ(variables.count(name), 1u) << name;
        EXPECT_EQ(variables.at(name), value) << name;
    }
    // The caller's map was read: 544 MB is below the acceptable 1000, and the component and
    // the driver folder of this Windows are there.
    ASSERT_NE(components.product(), nullptr);
    EXPECT_TRUE(components.find("A")->isUsable());
    EXPECT_TRUE(components.find("DRIVERS")->isUsable());
    EXPECT_EQ(components.product()->getStatus(), 2);

    // Without a map of the caller's the check makes its own.
    VariableMap own;
    // The product.ini loaded by the last OnInit is still in place, so the same limits come out.
    EXPECT_TRUE(checkSystemRequirements(nullptr, &own));
    EXPECT_EQ(own.at("SYSREQ_MEMORYMIN"), "500");
    ComponentInfo::resetLogLoaded();
    getUninstallLog().Clear();
}

struct PlatformCase {
    const char* os;
    const char* platform;  // null: no "Platform" key
    bool passes;
};

class PlatformCheckTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformCheckTest, MatchesTheProductsTagsAsWritten) {
    const PlatformCase& c = GetParam();
    plat::TestMachine machine(c.os);
    plat::setModuleFileName(apptest::kProgram);
    std::string ini = "[general]\r\nProductKey=P1\r\n";
    // A null platform leaves the key out and every system passes; an empty one writes "Platform=",
    // which no system matches.
    if (c.platform) ini += std::string("Platform=") + c.platform + "\r\n";
    machine.writeFile(std::string(apptest::kConfig) + "\\product.ini", ini);
    // The description is shared by all parameter cases. A Platform line left from one would decide
    // the next, above all the case that has none.
    productIni().Clear();
    loadProductIni(std::string(apptest::kConfig) + "\\product.ini");
    EXPECT_EQ(checkPlatform(), c.passes) << c.os << " / " << (c.platform ? c.platform : "(none)");
    productIni().Clear();
    plat::setModuleFileName("");
}

// One matching tag in the list is enough: "2K,XPX86" passes on its second. A blank after the comma
// counts as part of the tag, so "2K, XP" fails. The 64-bit system is not covered by the plain X86
// tag.
INSTANTIATE_TEST_SUITE_P(Tags, PlatformCheckTest,
                         ::testing::Values(PlatformCase{"xp", nullptr, true},
                                           PlatformCase{"xp", "xp", true},            // any letter case
                                           PlatformCase{"xp", "2K,XPX86", true},
                                           PlatformCase{"xp", "2K, XP", false},       // a blank after the comma
                                           PlatformCase{"xp", "", false},             // present but empty
                                           PlatformCase{"xp", "VISTA,9X", false},
                                           PlatformCase{"xp64", "X86", false},
                                           PlatformCase{"xp64", "XPX64", true},
                                           PlatformCase{"98", "9x", true}));

}  // namespace
