/*
 * Checks what ComponentInfoMap and ProductStatus make of a package written to the test machine:
 * which components are usable, with what message, disk space and rights, and how the machine
 * measures up to the product's requirements. Each test writes its files first, because a map
 * already reads install.map in its constructor; a changed file therefore needs a new map object.
 * The last test joins both sides through checkSystemRequirements, which turns the machine and the
 * map's entries into one number. Product settings, uninstall log and debug log outlive the single
 * objects, so the tests clear them between steps.
 */
#include <filesystem>

#include "engine/ComponentInfo.h"
#include "engine/tests/ComponentTestSupport.h"

namespace {

class ComponentInfoTest : public ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // This state belongs to the class and not to an object, so it is reset on both sides of a
        // test; otherwise what one test loaded from the uninstall log could decide what the next
        // one sees.
        ComponentInfo::resetLogLoaded();
    }
    void TearDown() override {
        ComponentInfo::resetLogLoaded();
        ComponentTest::TearDown();
    }
    // Replaces the whole product.ini, so the product key and driver folder are written again each
    // time. The settings in memory are cleared before loading so that requirements from an earlier
    // call do not linger.
    void requirements(const std::string& lines) {
        tm().writeFile("C:\\Pkg\\Config\\product.ini",
                       "[GENERAL]\r\nProductKey=P1\r\nDriverDir2K=Drivers\\W2K\r\n[SYSTEM_REQUIREMENT]\r\n" +
                           lines);
        productIni().Clear();
        loadProductIni("C:\\Pkg\\Config\\product.ini");
    }
    // An empty argument writes nothing and deletes nothing: a file from an earlier call stays in
    // place.
    void files(const std::string& map, const std::string& clm = "") {
        if (!map.empty()) tm().writeFile("C:\\Pkg\\Setup\\bin\\Config\\install.map", map);
        if (!clm.empty()) tm().writeFile("C:\\Pkg\\Setup\\bin\\Config\\install.clm", clm);
    }
    void cifText(const std::string& name, const std::string& text) {
        tm().writeFile("C:\\Pkg\\Setup\\bin\\Config\\" + name, text);
    }
};

TEST_F(ComponentInfoTest, TheMapListsEveryComponentWithItsParentsAndSkipsWhatIsBelowAnUnusableOne) {
    files("[Components]\r\nSuite.Printer=printer.cif\r\nSuite.Printer.Tools=tools.cif\r\nSuite.Fax=fax.cif\r\n",
          "[Components]\r\nPrinter=en,de\r\n");
    cifText("printer.cif", "[Printer]\r\nPlatform=2K3\r\n");
    cifText("tools.cif", "[Tools]\r\n");
    cifText("fax.cif", "[Fax]\r\nDiskSpace=120,80\r\nAdminRights=true\r\n");
    // Saved and then cleared from memory, so the BaseDir expected below can only come from the log
    // file, which the component information has to load by itself.
    getUninstallLog().AddComponent("FAX", "Install", false);
    getUninstallLog().setSpecial("FAX", "BaseDir", "C:\\Fax");
    ASSERT_TRUE(getUninstallLog().Save());
    getUninstallLog().Clear();

    ComponentInfoMap map;
    // No line of the map file names SUITE alone; the entry comes from being the first part of the
    // dotted names.
    ASSERT_NE(map.find("SUITE"), nullptr);
    EXPECT_EQ(map.find("PRINTER")->getName(), "SUITE.PRINTER");
    EXPECT_EQ(map.find("PRINTER")->getCifFileName(), "printer.cif");
    EXPECT_EQ(map.find("TOOLS")->getName(), "SUITE.PRINTER.TOOLS");
    std::vector<CStdString> subs;
    map.find("SUITE")->getSubComponents(subs);
    // Direct children only, in the order of the map file: TOOLS is missing because it belongs to
    // PRINTER.
    EXPECT_EQ(subs, (std::vector<CStdString>{"PRINTER", "FAX"}));

    map.readAllInfo();
    std::vector<std::string> keys;
    for (const auto& entry : map.entries()) keys.push_back(entry.first);
    // Entries are keyed by the last part of the name in upper case and come out sorted. DRIVERS
    // and PRODUCT are there without a line in the map file.
    EXPECT_EQ(keys, (std::vector<std::string>{"DRIVERS", "FAX", "PRINTER", "PRODUCT", "SUITE", "TOOLS"}));
    const ComponentInfo& printer = *map.find("PRINTER");
    EXPECT_FALSE(printer.isUsable());
    EXPECT_EQ(printer.getMessage(), "Not for this Windows");
    EXPECT_EQ(printer.getLanguages(), (std::vector<CStdString>{"en", "de"}));
    EXPECT_FALSE(map.find("TOOLS")->isUsable()) << "below an unusable component";
    // The reason stays with the component that failed; a component below it becomes unusable
    // without a message of its own.
    EXPECT_EQ(map.find("TOOLS")->getMessage(), "");
    EXPECT_FALSE(map.find("SUITE")->isUsable());
    EXPECT_TRUE(logged("ComponentInfo::readCompStatus: Could not find main section for component SUITE, CIF="
                       "C:\\Pkg\\Setup\\bin\\Config\r\n"))
        << "without a CIF file name the folder itself is read";
    const ComponentInfo& fax = *map.find("FAX");
    EXPECT_TRUE(fax.isUsable());
    EXPECT_EQ(fax.getDiskSpace(), 120u);
    EXPECT_EQ(fax.getDiskSpace2(), 80u);
    // The flag runs opposite to the setting: AdminRights=true clears it, and while it is set a
    // user who is no administrator falls below the minimum.
    EXPECT_FALSE(fax.getRightsFlag());
    EXPECT_EQ(fax.getBaseDir(), "C:\\Fax");
    EXPECT_FALSE(map.find("DRIVERS")->isUsable()) << "no driver folder";
}

TEST_F(ComponentInfoTest, ComponentSettingsAndFailures) {
    struct Case {
        const char* cif;
        bool usable;
        const char* message;
        bool rights;
        unsigned disk1, disk2;
        // Part of a line the debug log must hold, or null where no line is checked.
        const char* line;
    };
    // An empty Platform accepts the machine and a list may have blanks, but "xp" in lower case
    // does not match. "12x," reads as 12 and 0. Only "true" clears the rights flag; "yes" leaves
    // it set like "false". In the external requirements 1 GT 2 does not hold, and the word after
    // the colon decides whether "Too small" becomes the message; a line that cannot be parsed gets
    // a log line of its own.
    const Case cases[] = {
        {"[Fax]\r\nPlatform=\r\nAdminRights=yes\r\nDiskSpace=120\r\n", true, "", true, 120, 0, nullptr},
        {"[Fax]\r\nPlatform=XP, 2K\r\nAdminRights=false\r\nDiskSpace=12x,\r\n", true, "", true, 12, 0, nullptr},
        {"[Fax]\r\nPlatform=xp\r\n", false, "Not for this Windows", true, 0, 0, nullptr},
        {"[Fax]\r\nSourceLocation=C:\\nowhere\r\n", false, "", true, 0, 0,
         "ComponentInfo::readCompStatus: Could not find SOURCE_LOCATION = C:\\nowhere for component SUITE.FAX, CIF="},
        {"[Fax]\r\n[Fax_ExtReq]\r\n1, GT, 2, Too small:true\r\n", false, "Too small", true, 0, 0,
         "ComponentInfo::readCompStatus: External requirements not satisfied for component SUITE.FAX"},
        {"[Fax]\r\n[Fax_ExtReq]\r\n1, GT, 2, Too small:false\r\n", false, "", true, 0, 0,
         "ComponentInfo::readCompStatus: External requirements not satisfied for component SUITE.FAX"},
        {"[Fax]\r\n[Fax_ExtReq]\r\nbroken\r\n", false, "", true, 0, 0,
         "ComponentInfo::readCompStatus: External requirements invalid for component SUITE.FAX"},
    };
    files("[Components]\r\nSuite.Fax=fax.cif\r\n");
    for (const auto& c : cases) {
        // Emptied for each case, because two neighbouring cases expect the same line and the
        // second would otherwise find the first one's.
        tm().writeFile("C:\\debug.log", "");
        cifText("fax.cif", c.cif);
        ComponentInfoMap map;
        map.readAllInfo();
        const ComponentInfo& fax = *map.find("FAX");
        EXPECT_EQ(fax.isUsable(), c.usable) << c.cif << debugLog();
        EXPECT_EQ(fax.getMessage(), c.message) << c.cif;
        EXPECT_EQ(fax.getRightsFlag(), c.rights) << c.cif;
        EXPECT_EQ(fax.getDiskSpace(), c.disk1) << c.cif;
        EXPECT_EQ(fax.getDiskSpace2(), c.disk2) << c.cif;
        if (c.line) {
            EXPECT_TRUE(debugLog().find(c.line) != std::string::npos) << c.cif << "\n" << debugLog();
        }
    }

    tm().writeFile("C:\\debug.log", "");
    std::filesystem::remove(tm().host("C:\\Pkg\\Setup\\bin\\Config\\fax.cif"));
    ComponentInfoMap missing;
    missing.readAllInfo();
    EXPECT_TRUE(logged("ComponentInfo::SetComponentInfo: CIF file < C:\\Pkg\\Setup\\bin\\Config\\fax.cif > does "
                       "not exist for <SUITE.FAX> component."));
    // The map file still names the component, so its entry exists and is merely unusable.
    EXPECT_FALSE(missing.find("FAX")->isUsable());

    std::filesystem::remove(tm().host("C:\\Pkg\\Setup\\bin\\Config\\install.map"));
    ComponentInfoMap none;
    // Without a map file even the DRIVERS and PRODUCT entries are absent.
    EXPECT_TRUE(none.entries().empty());
    EXPECT_TRUE(logged("ComponentInfoMap::CreatingMap: Map file does not exist: File = "
                       "C:\\Pkg\\Setup\\bin\\Config\\install.map"));
    files("[Other]\r\nx=1\r\n");
    ComponentInfoMap empty;
    EXPECT_TRUE(logged("ComponentInfoMap::CreatingMap: Missing 'Components' section in map file : File = "
                       "C:\\Pkg\\Setup\\bin\\Config\\install.map"));
}

TEST_F(ComponentInfoTest, TheDriverFolderDecidesTheDriversEntry) {
    files("[Components]\r\nA=a.cif\r\n");
    cifText("a.cif", "[A]\r\n");
    {
        ComponentInfoMap map;
        map.readAllInfo();
        // The entry exists although the folder does not; only its usability depends on the disk.
        EXPECT_FALSE(map.find("DRIVERS")->isUsable());
    }
    // Two levels above C:\Pkg\Setup\bin: C:\Pkg.
    std::filesystem::create_directories(tm().host("C:\\Pkg\\Drivers\\W2K"));
    ComponentInfoMap map;
    map.readAllInfo();
    EXPECT_TRUE(map.find("DRIVERS")->isUsable());
}

TEST_F(ComponentInfoTest, RequirementsGiveTheProductsStatus) {
    // The machine has 512 MB (544 with the margin), a 2400 MHz processor (2432) and the free
    // space set per case (plus 32); requirement values are hexadecimal.
    struct Case {
        const char* lines;
        const char* freeDiskMb;
        bool admin;
        int status;
        std::vector<CStdString> belowMinimum, belowAcceptable, belowRecommended;
    };
    // Three values are minimum, acceptable and recommended; two are minimum and recommended.
    // Memory=1F4,3E8,7D0 means 500, 1000 and 2000: 544 passes the first and misses the second,
    // giving status 2. Missing only the recommended value gives 1, missing a minimum gives -1
    // whatever else is short. Reaching a value exactly is enough: C8 is 200, and 168 free plus 32
    // is 200. An unknown name such as Colors is ignored.
    const Case cases[] = {
        {"Memory=1F4,3E8,7D0\r\n", "100", true, 2, {}, {"Memory"}, {}},
        {"Memory=1F4,7D0\r\n", "100", true, 1, {}, {}, {"Memory"}},
        {"Memory=1F4\r\nProcessorSpeed=200\r\n", "100", true, 0, {}, {}, {}},
        {"Memory=100,200,300\r\nDiskSpace=200,300\r\n", "100", true, -1, {"DiskSpace"}, {}, {"Memory"}},
        {"DiskSpace=C8,12C\r\n", "168", true, 1, {}, {}, {"DiskSpace"}},
        {"ProcessorSpeed=12C,3E8\r\nDiskSpace=1,2,3\r\n", "100", false, -1, {"AdminRights"}, {}, {}},
        {"Colors=10,20\r\n", "100", true, 0, {}, {}, {}},
    };
    for (const auto& c : cases) {
        requirements(c.lines);
        tm().machine().setSetting("free_disk_mb", c.freeDiskMb);
        tm().machine().setSetting("administrator", c.admin ? "1" : "0");
        ProductStatus product;
        product.SetComponentInfo();
        EXPECT_EQ(product.evaluateStatus(), c.status) << c.lines;
        EXPECT_EQ(product.belowMinimum(), c.belowMinimum) << c.lines;
        EXPECT_EQ(product.belowAcceptable(), c.belowAcceptable) << c.lines;
        EXPECT_EQ(product.belowRecommended(), c.belowRecommended) << c.lines;
    }
    requirements("Memory=1F4,3E8,7D0\r\nDiskSpace=28,64\r\nProcessorSpeed=200\r\n");
    ProductStatus product;
    // The getters answer in decimal text, whatever the case of the name, and need no
    // SetComponentInfo call first. With two values, 28 and 64 give 40 and 100, and the acceptable
    // value is empty.
    EXPECT_EQ(product.getMinRequirement("memory"), "500");
    EXPECT_EQ(product.getAcceptRequirement("Memory"), "1000");
    EXPECT_EQ(product.getRequirement("Memory"), "2000");
    EXPECT_EQ(product.getMinRequirement("DiskSpace"), "40");
    EXPECT_EQ(product.getAcceptRequirement("DiskSpace"), "");
    EXPECT_EQ(product.getRequirement("DiskSpace"), "100");
    // A single value gives the same empty answers as a name that is not in the section.
    for (const char* name : {"ProcessorSpeed", "Nothing"}) {
        EXPECT_EQ(product.getMinRequirement(name), "") << name;
        EXPECT_EQ(product.getRequirement(name), "") << name;
    }
}

TEST_F(ComponentInfoTest, TheCheckJoinsTheRightsOfEveryComponent) {
    files("[Components]\r\nA=a.cif\r\nB=b.cif\r\n");
    cifText("a.cif", "[A]\r\n");
    cifText("b.cif", "[B]\r\nAdminRights=false\r\n");
    requirements("Memory=1F4\r\n");
    tm().machine().setSetting("administrator", "0");
    {
        ComponentInfoMap map;
        // No readAllInfo call comes first: the check reads the component information itself.
        EXPECT_EQ(checkSystemRequirements(map), -1) << "every component keeps the rights flag";
        // The missing driver folder would be enough for -1, so this list is what ties the result
        // to the rights.
        EXPECT_EQ(map.product()->belowMinimum(), (std::vector<CStdString>{"AdminRights"}));
    }
    // "AdminRights=true" on one component clears the flag of the whole product.
    cifText("a.cif", "[A]\r\nAdminRights=TRUE\r\n");
    // Needed for a result of 0, since an unusable DRIVERS entry counts against the product like
    // any other entry.
    std::filesystem::create_directories(tm().host("C:\\Pkg\\Drivers\\W2K"));
    {
        ComponentInfoMap map;
        EXPECT_EQ(checkSystemRequirements(map), 0);
    }
    // One unusable entry makes the product unusable; and every entry usable does not make up
    // for a machine below a minimum.
    struct Case {
        const char* bCif;
        const char* memory;
        bool driverFolder;
    } cases[] = {{"[B]\r\nPlatform=VISTA\r\n", "1F4", true},
                 {"[B]\r\n", "1F4", false},
                 {"[B]\r\n", "400,800", true}};
    for (const auto& c : cases) {
        // a.cif keeps its AdminRights=TRUE from above, so the missing administrator rights are not
        // what these cases measure.
        cifText("b.cif", c.bCif);
        requirements(std::string("Memory=") + c.memory + "\r\n");
        if (!c.driverFolder) std::filesystem::remove_all(tm().host("C:\\Pkg\\Drivers"));
        ComponentInfoMap map;
        EXPECT_EQ(checkSystemRequirements(map), -1) << c.bCif << c.memory;
    }
}

}  // namespace
