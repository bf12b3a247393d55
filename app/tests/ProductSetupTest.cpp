#include <gtest/gtest.h>

#include "app/tests/AppTestSupport.h"
#include "foundation/SystemPath.h"

namespace {

using apptest::AppTest;

std::string tempFile(const char* name) {
    SystemPath path(SystemPath::kTemp);
    path.setFileName(name);
    return path.getFullPath();
}

class ProductSetupTest : public AppTest {
protected:
    ProductSetupTest() { getDebugLog().setFileName(""); }
};

TEST_F(ProductSetupTest, VariablesOfTheProductNeverOverrideTheCommandLine) {
    config("product.ini", "[GENERAL]\r\nProductKey=P1\r\n\r\n[Variables]\r\nMode=full\r\nColour=blue\r\n");
    config("NLS\\de.nls", "[Global]\r\nHello=Hallo\r\n");
    config("NLS\\en.nls", "[Global]\r\nHello=Hello\r\n");
    VariableMap variables{{"MODE", "quick"}};
    EXPECT_TRUE(InstallGuiApp::OnInit("de", &variables, true, nullptr));
    EXPECT_EQ(variables.size(), 3u);
    EXPECT_EQ(variables.at("mode"), "quick");
    EXPECT_EQ(variables.at("Colour"), "blue");
    EXPECT_EQ(variables.at("CurrentLanguage"), "de");
    EXPECT_EQ(NlsFile::GetString("Hello"), "Hallo");
    EXPECT_FALSE(applyProductVariables(nullptr));
}

TEST_F(ProductSetupTest, TheDefaultLogIsTheProductsLogNameOrInstallLogInTheTemporaryFolder) {
    config("product.ini", "[GENERAL]\r\nLogName=acme.log\r\n");
    InstallGuiApp::OnInit("", nullptr, true, nullptr);
    EXPECT_EQ(getDebugLog().getFileName(), tempFile("acme.log"));

    getDebugLog().setFileName("");
    productIni().Clear();
    std::filesystem::remove(machine_.host(std::string(apptest::kConfig) + "\\product.ini"));
    InstallGuiApp::OnInit("", nullptr, true, nullptr);
    EXPECT_EQ(getDebugLog().getFileName(), tempFile("install.log"));
}

TEST_F(ProductSetupTest, AnUnreadableProductIniIsReportedInALogGivenBefore) {
    getDebugLog().setFileName(apptest::kLog);
    InstallGuiApp::OnInit("", nullptr, true, nullptr);
    EXPECT_EQ(getDebugLog().getFileName(), apptest::kLog);
    EXPECT_TRUE(logHas("InstallGuiApp::OnInit:Initialize: invalid product.ini."));
    EXPECT_TRUE(logHas(std::string("\t(path: ") + apptest::kConfig + "\\product.ini)"));
    // Without a product description every platform will do.
    EXPECT_TRUE(checkPlatform());
}

TEST_F(ProductSetupTest, TheCatalogueIsReadInUninstallModeWhateverTheProductSays) {
    config("product.ini", "[GENERAL]\r\nUseDriversIni=0\r\n");
    config("Drivers.ini", "[Manufacturer]\r\n1=Acme\r\n");
    InstallGuiApp::OnInit("", nullptr, true, nullptr);
    EXPECT_EQ(DriversIni::globalFile().GetValue("Manufacturer", "1"), "Acme");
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
    if (c.platform) ini += std::string("Platform=") + c.platform + "\r\n";
    machine.writeFile(std::string(apptest::kConfig) + "\\product.ini", ini);
    productIni().Clear();
    loadProductIni(std::string(apptest::kConfig) + "\\product.ini");
    EXPECT_EQ(checkPlatform(), c.passes) << c.os << " / " << (c.platform ? c.platform : "(none)");
    productIni().Clear();
    plat::setModuleFileName("");
}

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
