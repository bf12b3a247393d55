/*
 * Loads a product description and a language file into a simulated machine and checks what the
 * reader functions make of them. The readers take no file argument: they work on the ini object
 * behind productIni(), which is shared by the whole process and not tied to a TestMachine. That is
 * why the fixture clears it before loading and the tests clear it again when they are done. Text
 * keys in the ARP section are resolved through the language file, which NlsFile also loads through
 * a static call.
 */
#include <gtest/gtest.h>

#include "foundation/NlsFile.h"
#include "services/ProductDescription.h"
#include "services/tests/ServicesTestSupport.h"

namespace {

using TextMap = std::map<CStdString, CStdString, NoCaseKeyOrder>;

// The tests also rely on what is absent here: there is no DriverDirXP key and no
// SYSTEM_REQUIREMENT section.
const char* const kProduct =
    "[general]\r\n"
    "ProductKey=Acme Printing Suite\r\n"
    "OEMDisplay=Acme\r\n"
    "Platform=XP, 2K\r\n"
    "DriverDir9X=$CD$\\Win9x\r\n"
    "DriverDirNT=$CD$\\NT4\r\n"
    "DriverDir2K=$CD$\\Win2K\r\n"
    "DriverDirX64=$CD$\\x64\r\n"
    "\r\n"
    "[ARP_INFORMATION]\r\n"
    "DisplayName=  %Product.Name% - %Product.Edition%  \r\n"
    "Publisher=by %Vendor% (c)\r\n"
    "Plain=  no keys  \r\n"
    "Open=Tail %Product.Name\r\n"
    "\r\n"
    "[Variables]\r\n"
    "MODE=quiet\r\n"
    "LEVEL=3\r\n";

// A key such as %Product.Name% names section and entry, while %Vendor%, without a section, is
// found under [Global].
const char* const kLanguage =
    "[Global]\r\nVendor=Acme Inc.\r\n\r\n"
    "[Product]\r\nName=Suite\r\nEdition=Pro\r\n";

// Needs a live TestMachine, since both files are written to its disk before they are loaded.
void loadFixture(const plat::TestMachine& tm, const char* product) {
    productIni().Clear();
    tm.writeFile("C:\\Config\\product.ini", product);
    tm.writeFile("C:\\Config\\en_US.nls", kLanguage);
    NlsFile::LoadFile("C:\\Config\\en_US.nls", "en_US");
    ASSERT_TRUE(loadProductIni("C:\\Config\\product.ini"));
}

}  // namespace

TEST(ProductDescription, ReadersOfTheGeneralSection) {
    plat::TestMachine tm("xp");
    loadFixture(tm, kProduct);
    CStdString value;
    ASSERT_TRUE(getProductKey(value));
    EXPECT_EQ(value, "Acme Printing Suite");
    ASSERT_TRUE(getOEMDisplay(value));
    EXPECT_EQ(value, "Acme");
    // A reader that finds nothing must return false and leave the caller's value alone.
    value = "untouched";
    EXPECT_FALSE(getLogName(value));
    EXPECT_EQ(value, "untouched");
    std::vector<CStdString> platforms;
    ASSERT_TRUE(getPlatformList(platforms));
    EXPECT_EQ(platforms, (std::vector<CStdString>{"XP", " 2K"}));  // the blank stays
    // Variables are appended in file order as NAME=value, behind what the caller already had.
    std::vector<CStdString> variables{"A=1"};
    getProductVariables(variables);
    EXPECT_EQ(variables, (std::vector<CStdString>{"A=1", "MODE=quiet", "LEVEL=3"}));

    // XP and Vista have no directory key of their own in the fixture and fall back to DriverDir2K.
    const struct {
        int type;
        bool is64;  // a 64-bit system of the type
        const char* folder;
    } dirs[] = {
        {OSInfo::kWin98, false, "$CD$\\Win9x"}, {OSInfo::kWinNT4, false, "$CD$\\NT4"},
        {OSInfo::kWin2000, false, "$CD$\\Win2K"}, {OSInfo::kWinXP, false, "$CD$\\Win2K"},
        {OSInfo::kWinVista, false, "$CD$\\Win2K"}, {OSInfo::kWin64, true, "$CD$\\x64"},
    };
    for (const auto& d : dirs) {
        CStdString folder;
        EXPECT_TRUE(getDriverDirFor(folder, OSInfo(d.type))) << d.type;
        EXPECT_EQ(folder, d.folder) << d.type;
    }
    // Once the XP key exists it wins over the 2K fallback. "GENERAL" reaches the section written
    // as [general], so section names ignore case.
    productIni().SetValue("GENERAL", "DriverDirXP", "$CD$\\WinXP");
    EXPECT_TRUE(getDriverDir(value));  // the running XP
    EXPECT_EQ(value, "$CD$\\WinXP");
    productIni().Clear();
}

TEST(ProductDescription, ArpValuesHaveTheirTextKeysReplaced) {
    plat::TestMachine tm("xp");
    loadFixture(tm, kProduct);
    // The entry put in beforehand must survive, as the reader adds to the map and does not replace
    // it.
    TextMap arp{{"Kept", "1"}};
    ASSERT_TRUE(readArpInformation(arp));
    EXPECT_EQ(arp, (TextMap{{"Kept", "1"},
                            {"DisplayName", "Suite - Pro"},
                            {"Publisher", "by Acme Inc. (c)"},
                            {"Plain", "no keys"},
                            {"Open", "Tail Suite"}}));  // an unclosed key takes the rest as its key
    // A missing requirements section still counts as success and leaves the map as it was.
    TextMap requirements{{"x", "y"}};
    EXPECT_TRUE(readSystemRequirements(requirements));
    EXPECT_EQ(requirements.size(), 1u);
    productIni().Clear();
}

TEST(ProductDescription, AMissingFileOrSectionIsReportedOnlyByResults) {
    plat::TestMachine tm("xp");
    // The ARP section is present but empty, and there is no general section at all.
    loadFixture(tm, "[ARP_INFORMATION]\r\n[SYSTEM_REQUIREMENT]\r\nMemory=64\r\nDiskSpace=$NONE$100\r\n");
    CStdString value = "untouched";
    std::vector<CStdString> list{"kept"};
    EXPECT_FALSE(getProductKey(value));
    EXPECT_FALSE(getOEMDisplay(value));
    EXPECT_FALSE(getDriverDir(value));
    EXPECT_FALSE(getPlatformList(list));
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(list, std::vector<CStdString>{"kept"});
    TextMap arp;
    // An empty ARP section gives false, unlike missing system requirements, which give true.
    EXPECT_FALSE(readArpInformation(arp));
    TextMap requirements;
    EXPECT_TRUE(readSystemRequirements(requirements));
    // The map ignores case in its keys, so "memory" finds "Memory". On a miss, operator[] would
    // insert an empty text and the comparison would fail.
    EXPECT_EQ(requirements["memory"], "64");
    productIni().Clear();
    EXPECT_FALSE(loadProductIni("C:\\Config\\none.ini"));
}
