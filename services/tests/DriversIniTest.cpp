/*
 * Checks the answers DriversIni gives from a driver catalogue: streams, default driver, display
 * names, INFs and network levels, which vary with the Windows version and the interface language.
 * The static functions share one global catalogue and one name cache, so a test clears both, loads
 * a file with Initialize() and then asks. Objects of the class hold a catalogue of their own, and
 * the driver lists of the uninstall log are tested separately.
 */
#include <gtest/gtest.h>

#include "foundation/NlsFile.h"
#include "services/DriversIni.h"
#include "services/UninstallLog.h"
#include "services/tests/ServicesTestSupport.h"

namespace {

// The catalogue of the tests. `lang` is the language code the German decoration uses.
std::string catalogue(const std::string& lang) {
    // Holds traps on purpose. Streams has extra spaces, Ghost is listed but has no section, PCLINF
    // is a key form that is not read, and the old name of Zeta Z1 equals the display name of Acme
    // 200's PCL stream. DefaultDriver comes plain, with a system tag, and with language and tag,
    // to show which one wins.
    return "[Manufacturer]\r\n1=Acme\r\n2=Zeta\r\n\r\n"
           "[Acme]\r\n1=Acme 100\r\n2=Acme 200\r\n\r\n"
           "[Zeta]\r\n1=Zeta Z1\r\n2=Ghost\r\n\r\n"
           "[Acme 100]\r\n"
           "Streams=PS,  PCL \r\n"
           "DefaultDriver=PS\r\n"
           "DefaultDriver.2K=PCL\r\n"
           "DefaultDriver." + lang + ".2K=PS\r\n"
           "NWLevel=2\r\n"
           "PCL.NOT.Supported.V32=1\r\n"
           "PSName=Acme 100 PS\r\n"
           "PSName.2K=Acme 100 PS (2K)\r\n"
           "PCLName=Acme 100 PCL\r\n"
           "OldName.PSName.2K=Acme Old PS\r\n"
           "PSINF.2K=acmeps2k.inf\r\n"
           "PS.INF=acmeps.inf\r\n"
           "PCLINF=notlookedup.inf\r\n\r\n"
           "[Acme 200]\r\nStreams=PCL\r\nPCLName=Acme 200 PCL\r\nNWLevel.95=1\r\n\r\n"
           "[Zeta Z1]\r\nStreams=PS\r\nPSName=Zeta PS\r\nOldName.PSName.2K=Acme 200 PCL\r\nNWLevel=3\r\n"
           "PS.INF=zeta.inf\r\n\r\n"
           "[Scanners]\r\n1= USB\\VID_1234&PID_0001 \r\n";
}

// Makes `language` the interface language and returns its code.
CStdString useLanguage(const plat::TestMachine& tm, const char* language) {
    tm.writeFile("C:\\Config\\lang.nls", "[Global]\r\n");
    NlsFile::LoadFile("C:\\Config\\lang.nls", language);
    return NlsFile::GetLanguageCode();
}

// Both have to go: names gathered for one Windows version could otherwise still answer in the next
// case, where other display names hold.
void resetCatalogue() {
    DriversIni::globalFile().Clear();
    DriversIni::globalNameCache().clear();
}

// Joins with "|" so that a list's order and content can be compared as one string.
std::string joined(const std::vector<CStdString>& list) {
    std::string out;
    for (const auto& s : list) out += (out.empty() ? "" : "|") + s;
    return out;
}

}  // namespace

// One catalogue, the questions of its readers across Windows versions and languages.
TEST(DriversIni, OneCatalogueAcrossSystemsAndLanguages) {
    // A key with the system's tag beats the plain one, and one with language and tag beats both.
    // On xp the default driver is PCL through DefaultDriver.2K, but PS in German; vista64 has no
    // key of its own tag and falls back to the plain PS. The V32 row loses PCL through the
    // NOT.Supported key.
    struct Case {
        const char* os;
        const char* language;
        const char* tag;
        const char* streams;      // supported streams of "Acme 100"
        const char* defaultDriver;
        const char* psName;       // display name of the PS stream
        const char* psInf;        // "" when getStreamInf is false
        bool knowsOldName;        // "Acme Old PS" is a known printer name
        int acme200Level;         // network level of "Acme 200 PCL"
    } cases[] = {
        {"95", "en_US", "95", "PS|PCL", "PS", "Acme 100 PS", "acmeps.inf", false, 1},
        {"nt4", "en_US", "NT", "PS|PCL", "PS", "Acme 100 PS", "acmeps.inf", false, -1},
        {"2000", "en_US", "2K", "PS|PCL", "PCL", "Acme 100 PS (2K)", "acmeps2k.inf", true, -1},
        {"xp", "en_US", "2K", "PS|PCL", "PCL", "Acme 100 PS (2K)", "acmeps2k.inf", true, -1},
        {"xp", "de_DE", "2K", "PS|PCL", "PS", "Acme 100 PS (2K)", "acmeps2k.inf", true, -1},
        {"vista", "en_US", "V32", "PS", "PS", "Acme 100 PS", "acmeps.inf", false, -1},
        {"vista64", "de_DE", "V64", "PS|PCL", "PS", "Acme 100 PS", "acmeps.inf", false, -1},
        {"xp64", "en_US", "X64", "PS|PCL", "PS", "Acme 100 PS", "acmeps.inf", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.os << " " << c.language);
        plat::TestMachine tm(c.os);
        // German is selected first only to learn its code for the catalogue; the case's own
        // language follows before anything is asked.
        CStdString german = useLanguage(tm, "de_DE");
        tm.writeFile("C:\\Config\\Drivers.ini", catalogue(german));
        useLanguage(tm, c.language);
        resetCatalogue();
        ASSERT_TRUE(DriversIni::Initialize("C:\\Config\\Drivers.ini"));

        CStdString tag;
        DriversIni::getOsTag(OSInfo(), tag);
        EXPECT_EQ(tag, c.tag);
        std::vector<CStdString> list;
        EXPECT_TRUE(DriversIni::getSupportedStreams("Acme 100", list));
        EXPECT_EQ(joined(list), c.streams);
        EXPECT_EQ(DriversIni::getDefaultDriver("acme 100"), c.defaultDriver);
        CStdString value = "untouched";
        EXPECT_TRUE(DriversIni::getStreamDisplayName("Acme 100", "PS", value));
        EXPECT_EQ(value, c.psName);
        value.clear();
        EXPECT_EQ(DriversIni::getStreamInf("Acme 100", "PS", value), *c.psInf != '\0');
        EXPECT_EQ(value, c.psInf);
        EXPECT_FALSE(DriversIni::getStreamInf("Acme 100", "PCL", value));  // "PCLINF" is not a form looked up
        EXPECT_EQ(DriversIni::isKnownPrinterName("acme old ps"), c.knowsOldName);
        EXPECT_TRUE(DriversIni::isKnownPrinterName("ACME 100 PCL"));
        // On 2K systems this is also an old name of Zeta Z1, whose level is 3. The expected -1
        // shows that Acme 200 answers, which has a level for 95 only.
        EXPECT_EQ(DriversIni::getNetworkLevel("Acme 200 PCL"), c.acme200Level);
        // The level is found through the display name valid on this system, which leads back to
        // the model's NWLevel=2.
        EXPECT_EQ(DriversIni::getNetworkLevel(c.psName), 2);
    }
    resetCatalogue();
}

TEST(DriversIni, ListsAndQuestionsOnTheRunningSystem) {
    plat::TestMachine tm("xp");
    useLanguage(tm, "en_US");
    resetCatalogue();
    LogLines log(tm);

    // Nothing loaded: one manufacturer "Printer" without models, nothing known.
    std::vector<CStdString> list{"stale"};
    // The stale entry must vanish: the list is replaced, not added to.
    DriversIni::getManufacturers(list);
    EXPECT_EQ(joined(list), "Printer");
    DriversIni::getModels(list, "");
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(DriversIni::isKnownPrinterName("Zeta PS"));
    EXPECT_EQ(DriversIni::getNetworkLevel("Zeta Z1"), -1);
    EXPECT_FALSE(DriversIni::Initialize("C:\\Config\\missing.ini"));
    EXPECT_EQ(log.take(), std::vector<std::string>{"DriversIni::Initialize: could not read file C:\\Config\\missing.ini"});

    // The language is en_US, so the code passed here must not be that of en_US. Otherwise the
    // decorated DefaultDriver would win and the default stream below would be PS instead of PCL.
    tm.writeFile("C:\\Config\\Drivers.ini", catalogue("0007"));
    ASSERT_TRUE(DriversIni::Initialize("C:\\Config\\Drivers.ini"));
    EXPECT_EQ(DriversIni::globalFile().GetFileName(), "C:\\Config\\Drivers.ini");
    EXPECT_TRUE(DriversIni::isKnownPrinterName("Zeta PS"));  // the empty cache is filled now

    DriversIni::getManufacturers(list);
    EXPECT_EQ(joined(list), "Acme|Zeta");
    // An empty manufacturer means the models of all of them, in catalogue order. Ghost is
    // included, as the list does not ask whether a model has a section.
    DriversIni::getModels(list, "");
    EXPECT_EQ(joined(list), "Acme 100|Acme 200|Zeta Z1|Ghost");
    DriversIni::getModels(list, "ZETA");
    EXPECT_EQ(joined(list), "Zeta Z1|Ghost");

    // Without a section Ghost has no streams, so both questions return false and the value passed
    // in stays as it was.
    EXPECT_FALSE(DriversIni::getStreams("Ghost", list, OSInfo()));
    CStdString value = "untouched";
    EXPECT_FALSE(DriversIni::getStreamDisplayName("Ghost", "PS", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_TRUE(DriversIni::getStreamDisplayName("Acme 100", "", value));  // the default driver, PCL on XP
    EXPECT_EQ(value, "Acme 100 PCL");

    // A model name works here as well as a display name, and case does not matter. A model without
    // a level and an unknown name both give -1.
    EXPECT_EQ(DriversIni::getNetworkLevel("zeta z1"), 3);
    EXPECT_EQ(DriversIni::getNetworkLevel("Ghost"), -1);
    EXPECT_EQ(DriversIni::getNetworkLevel("Nobody"), -1);
    // Found through the old name valid on 2K. The PCL name further down fails because its model
    // has an INF entry for PCL only in the form that is not read.
    EXPECT_TRUE(DriversIni::hasInfForPrinter("Acme Old PS"));
    EXPECT_TRUE(DriversIni::hasInfForPrinter("zeta ps"));
    EXPECT_FALSE(DriversIni::hasInfForPrinter("Acme 100 PCL"));
    // Display names follow the running system, the INF the system asked about.
    EXPECT_TRUE(DriversIni::findPrinterInf("Acme 100 PS (2K)", OSInfo(OSInfo::kWin98), nullptr));
    EXPECT_FALSE(DriversIni::findPrinterInf("Acme 100 PS", OSInfo(OSInfo::kWin98), nullptr));
    // The entry has spaces around it in the file and other letter case, and still matches; a mere
    // beginning of the ID does not.
    EXPECT_TRUE(DriversIni::isScanner("usb\\vid_1234&pid_0001"));
    EXPECT_FALSE(DriversIni::isScanner("USB\\VID_1234"));

    // A second catalogue of the same format in an object of its own.
    tm.writeFile("C:\\Install\\DriverUnst.ini", "[Manufacturer]\r\n1=Old\r\n[Old]\r\n1=Old 1\r\n"
                                                "[Old 1]\r\nStreams=PS\r\nPSName=Old One\r\nNWLevel=0\r\n");
    DriversIni second("C:\\Install\\DriverUnst.ini");
    EXPECT_TRUE(second.hasPrinterName("old one"));
    EXPECT_FALSE(second.hasPrinterName("Zeta PS"));
    // Level 0 is a real answer, distinct from the -1 for unknown names that the global catalogue
    // gives next.
    EXPECT_EQ(second.printerNetworkLevel("Old One"), 0);
    EXPECT_EQ(DriversIni::getNetworkLevel("Old One"), -1);
    resetCatalogue();
}

// Kind -1 asks whether the driver is listed at all; another kind must equal the listed value. Zeta
// PS is listed with 1, so kind 1 is found while 0 and 2 are not.
TEST(DriversIni, DriverListsOfTheUninstallLog) {
    plat::TestMachine tm("xp");
    UninstallLog log(2);
    log.setSpecial("DriverListNew", "Acme 100 PS", "0");
    log.setSpecial("DriverList", "Acme 100 PS", "2");
    log.setSpecial("DriverListNew", "Zeta PS", "1");
    const struct {
        const char* driver;
        int kind;
        bool listed;
    } cases[] = {
        {"Acme 100 PS", -1, true}, {"Acme 100 PS", 1, false}, {"Acme 100 PS", 0, true}, {"Zeta PS", 1, true},
        {"Zeta PS", 0, false},     {"Zeta PS", 2, false},     {"Other", -1, false},
    };
    for (const auto& c : cases) EXPECT_EQ(hasDriverList(c.driver, log, c.kind), c.listed) << c.driver << " " << c.kind;
}
