/*
 * Tests the scan that builds a driver catalogue from INF files. readInfModels turns one INF into
 * model records, and scanDriverInfFolders fills a catalogue from whole folders, starting from a
 * hand-written catalogue if one is given. DriversIni answers questions from a global catalogue, so
 * the first test fills that one twice, by scan and from a file, and compares the answers. The
 * other tests look straight at records, at a local catalogue or at the helpers that clean names.
 * The global catalogue and its name cache outlive a test, so the fixture clears both.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/IniFile.h"
#include "foundation/NlsFile.h"
#include "foundation/OSInfo.h"
#include "platform/TestMachine.h"
#include "services/DriversIni.h"
#include "services/PrinterInfScan.h"
#include "BuildPaths.h"

namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(SERVICES_TEST_DATA_DIR) / "infscan" / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The media's driver folders with the fixture INFs, as the start-up hands them to the scan.
SortedList<PathObject> mediaFolders(const plat::TestMachine& tm) {
    // Two INFs in one folder each bring one printer language for Vendor Laser 5000, so the scan
    // has to merge them into a single model.
    tm.writeFile("C:\\Media\\Win2K\\vendor_ps.inf", fixture("vendor_ps.inf"));
    tm.writeFile("C:\\Media\\Win2K\\vendor_pcl.inf", fixture("vendor_pcl.inf"));
    tm.writeFile("C:\\Media\\WinXP\\vendor_xp.inf", fixture("vendor_xp.inf"));
    SortedList<PathObject> folders(0);
    folders.insert(PathObject("C:\\Media\\Win2K\\"));
    folders.insert(PathObject("C:\\Media\\WinXP\\"));
    return folders;
}

// What the program asks of a catalogue about the fixture's models, one answer a line.
std::vector<std::string> answers() {
    // Answers are turned into text so that two catalogues can be compared whole and a difference
    // shows as a readable line. Vendor Laser 9000 and Vendor Photo 90, which the scan leaves out,
    // are asked about too, so the answers for unknown names are compared as well.
    std::vector<std::string> lines;
    std::vector<CStdString> list;
    DriversIni::getManufacturers(list);
    for (const auto& m : list) lines.push_back("manufacturer " + m);
    DriversIni::getModels(list, "");
    for (const auto& m : list) lines.push_back("model " + m);
    for (const char* model : {"Vendor Laser 5000", "Vendor Laser 7000", "Vendor Laser 9000"}) {
        const std::string prefix = std::string(model) + ": ";
        DriversIni::getSupportedStreams(model, list);
        std::string streams;
        for (const auto& s : list) streams += s + " ";
        lines.push_back(prefix + "streams " + streams);
        lines.push_back(prefix + "default " + DriversIni::getDefaultDriver(model));
        for (const char* stream : {"PS", "PCL", "PCL6"}) {
            CStdString inf, name;
            DriversIni::getStreamInf(model, stream, inf);
            DriversIni::getStreamDisplayName(model, stream, name);
            lines.push_back(prefix + stream + " inf " + inf + ", name " + name + ", display " +
                            DriversIni::getModelValue(model, std::string(stream) + "Display") + ", id " +
                            DriversIni::getModelValue(model, std::string(stream) + "PNPId"));
        }
    }
    for (const char* printer : {"Vendor Laser 5000 PS", "Vendor Laser 5000 PCL", "Vendor Laser 7000 PCL6",
                                "Vendor Laser 9000 PS", "Vendor Photo 90"}) {
        lines.push_back(std::string(printer) + ": known " + (DriversIni::isKnownPrinterName(printer) ? "yes" : "no") +
                        ", level " + std::to_string(DriversIni::getNetworkLevel(printer)) + ", inf " +
                        (DriversIni::hasInfForPrinter(printer) ? "yes" : "no"));
    }
    return lines;
}

class PrinterInfScanTest : public ::testing::Test {
protected:
    void TearDown() override {
        DriversIni::globalFile().Clear();
        DriversIni::globalNameCache().clear();
    }
    // Has to follow each change of the global catalogue: the cache is kept apart from it, and
    // names from the catalogue before could otherwise answer for the new one.
    void useCatalogue() { DriversIni::globalNameCache().clear(); }
};

}  // namespace

TEST_F(PrinterInfScanTest, ScanOfTwoInfsAnswersAsTheHandWrittenCatalogue) {
    plat::TestMachine tm("xp");
    // The empty PathObject means there is no written catalogue to start from, so the entries come
    // from the INFs alone.
    scanDriverInfFolders(mediaFolders(tm), PathObject(), DriversIni::globalFile());
    useCatalogue();
    const auto scanned = answers();

    DriversIni::globalFile().Clear();
    tm.writeFile("C:\\Config\\Drivers.ini", fixture("Drivers.ini"));
    ASSERT_TRUE(DriversIni::Initialize("C:\\Config\\Drivers.ini"));
    useCatalogue();
    const auto written = answers();
    EXPECT_EQ(scanned, written);
    // The two answer the questions the program asks, and not trivially.
    EXPECT_NE(std::find(written.begin(), written.end(), "Vendor Laser 7000: streams PS "), written.end());
    EXPECT_NE(std::find(written.begin(), written.end(), "Vendor Laser 5000 PS: known yes, level 1, inf yes"),
              written.end());
}

TEST_F(PrinterInfScanTest, ModelSectionHoldsTheStreamsOfBothInfs) {
    plat::TestMachine tm("xp");
    // A local catalogue lets the raw entries be read without DriversIni in between.
    IniFile catalogue(0);
    scanDriverInfFolders(mediaFolders(tm), PathObject(), catalogue);
    std::vector<std::string> entries;
    IniSection* section = catalogue.GetSection("Vendor Laser 5000");
    ASSERT_NE(section, nullptr);
    for (const auto& [name, value] : IniPairs(section)) entries.push_back(name + "=" + value);
    // Entries in the record's order: names descending, ignoring case.
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "Streams=PCL,PS",
                           "PSPNPId=USBPRINT\\VendorLaser_50001A2B",
                           "PSName=Vendor Laser 5000 PS",
                           "PSInfPath.2K=C:\\Media\\Win2K\\vendor_ps.inf",
                           "PSInf.2K=vendor_ps.inf",
                           "PSDisplay.2K=POSTSCRIPT",
                           "PCLPNPId=USBPRINT\\VendorLaser_50001A2B",
                           "PCLName=Vendor Laser 5000 PCL",
                           "PCLInfPath.2K=C:\\Media\\Win2K\\vendor_pcl.inf",
                           "PCLInf.2K=vendor_pcl.inf",
                           "PCLDisplay.2K=PCL 5E",
                           "NWLevel=1",
                           "DefaultDriver.2K=PS",
                       }));
    // Scanned manufacturers and models are filed under generated keys, and the manufacturer's
    // value is in turn the name of the section that lists its models.
    EXPECT_EQ(catalogue.GetValue("manufacturer", "NewM1"), "PRINTER");
    EXPECT_EQ(catalogue.GetValue("PRINTER", "NewPrinter0"), "Vendor Laser 5000");
    EXPECT_EQ(catalogue.GetValue("PRINTER", "NewPrinter1"), "Vendor Laser 7000");
    EXPECT_EQ(catalogue.GetSection("Vendor Laser 9000"), nullptr) << "an INF of another system is passed over";
    EXPECT_EQ(catalogue.GetSection("Vendor Photo 90"), nullptr) << "a model without driver information too";
}

TEST_F(PrinterInfScanTest, TagsFollowTheRunningSystem) {
    // From the same MERGED list xp takes 2000, stored as 2K, and xp64 takes X64; xp64 also accepts
    // a MERGED INF that has no list. vista needs V32 and does not fall back on 2000. An INF
    // without QN_DRV_OS, or with a value the system does not accept, gives no records at all.
    const struct {
        const char* profile;
        const char* version;
        const char* entry;  // "" when the INF is passed over
    } cases[] = {
        {"xp", "QN_DRV_OS=MERGED\r\nQN_DRV_MERGED_OS=2000, X64", "PSInf.2K"},
        {"xp64", "QN_DRV_OS=MERGED\r\nQN_DRV_MERGED_OS=2000, X64", "PSInf.X64"},
        {"vista", "QN_DRV_OS=MERGED\r\nQN_DRV_MERGED_OS=V32,2000", "PSInf.V32"},
        {"vista", "QN_DRV_OS=MERGED\r\nQN_DRV_MERGED_OS=2000", ""},
        {"xp64", "QN_DRV_OS=MERGED", "PSInf.X64"},
        {"98", "QN_DRV_OS=9x", "PSInf.95"},
        {"nt4", "QN_DRV_OS=nt", "PSInf.NT"},
        {"xp", "QN_DRV_OS=XP", ""},
        {"xp", "Signature=x", ""},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the checks below do not print it.
        SCOPED_TRACE(std::string(c.profile) + " " + c.version);
        plat::TestMachine tm(c.profile);
        // The reader follows a chain of sections: manufacturer V leads to [Models], the model to
        // [I], and its QN_DRV_INFO to [Info], which gives the language PS.
        tm.writeFile("C:\\Media\\x.inf", std::string("[Version]\r\n") + c.version +
                                             "\r\n[Manufacturer]\r\nV=Models\r\n[Models]\r\nVendor Laser 5000 PS=I\r\n"
                                             "[I]\r\nQN_DRV_INFO=Info\r\n[Info]\r\nQN_DRV_TYPE=PS\r\n");
        DriverModelRecords records;
        readInfModels(PathObject("C:\\Media\\x.inf"), records);
        if (!*c.entry) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->get(c.entry), "x.inf");
        // With a single manufacturer in the INF, PRINTER takes the place of its name V; with two,
        // as in the next test, they keep their own names.
        EXPECT_EQ(records[0]->getManufacturer(), "PRINTER");
    }
}

TEST_F(PrinterInfScanTest, SuffixedDefaultAndInstallEntriesAreDecorated) {
    plat::TestMachine tm("xp");
    // Both models use the install section [I] and so share its settings. The language pcl is
    // stored in upper case, a suffix goes before the system tag, and an install value of 0 becomes
    // a flag of 1: qn_drv_install_0409=0 gives PCL.NOT.Supported.0409.2K=1.
    tm.writeFile("C:\\Media\\x.inf",
                 "[Version]\r\nQN_DRV_OS=2000\r\n[Manufacturer]\r\nA (PS)=A\r\nB=B\r\n"
                 "[A]\r\n\"Model 1 V2.0\"=I\r\n[B]\r\nModel 2 XL=I\r\n"
                 "[I]\r\nQN_DRV_INFO=Info\r\n"
                 "[Info]\r\nQN_DRV_TYPE=pcl\r\nqn_drv_install_0409=0\r\nQN_DRV_DEFAULT_0411=1\r\nQN_DRV_DEFAULT=1\r\n"
                 "QN_DRV_INSTALLED=0\r\n");
    DriverModelRecords records;
    readInfModels(PathObject("C:\\Media\\x.inf"), records);
    ASSERT_EQ(records.size(), 2u);
    const DriverModelRecord& first = *records[0];
    EXPECT_EQ(first.getName(), "Model 1");
    EXPECT_EQ(first.getManufacturer(), "A") << "two manufacturers: the name without its language";
    EXPECT_EQ(first.get("PCL.NOT.Supported.0409.2K"), "1");
    EXPECT_EQ(first.get("DefaultDriver.0411.2K"), "PCL");
    EXPECT_EQ(first.get("DefaultDriver.2K"), "PCL") << "a plain entry after a suffixed one has no suffix";
    EXPECT_EQ(first.get("PCL.NOT.Supported.2K"), "") << "a longer keyword is not the keyword";
    EXPECT_EQ(records[1]->getName(), "Model 2");
    EXPECT_EQ(records[1]->getManufacturer(), "B");
}

TEST_F(PrinterInfScanTest, NamesLoseTheirPrinterLanguage) {
    // A language or version is cut at the end of a name and nowhere else: Vendor Laser 5000 PCL6
    // loses its last word, but V 1 Printer and PS Laser have theirs in front and stay whole,
    // leading blank included.
    const struct {
        const char* name;
        const char* stripped;
    } cases[] = {
        {"Vendor Laser 5000 PS", "Vendor Laser 5000"},   {"Vendor Laser 5000 PCL6", "Vendor Laser 5000"},
        {"Vendor Laser 5000 XL", "Vendor Laser 5000"},   {"Vendor Ink 20 (GDI)", "Vendor Ink 20"},
        {"Vendor Ink 20 V1.2", "Vendor Ink 20"},         {"V 1 Printer", "V 1 Printer"},
        {" PS Laser", " PS Laser"},                      {"Vendor Photo 90", "Vendor Photo 90"},
    };
    for (const auto& c : cases) EXPECT_EQ(stripPdlSuffix(c.name), c.stripped) << c.name;
    // The outer blanks have to go before the quotes, which are not at the ends until then.
    CStdString quoted = "  \"Vendor\"  ";
    unquoteValue(quoted);
    EXPECT_EQ(quoted, "Vendor");
    // A lone quote is both the first and the last character. Removing a pair needs at least two,
    // so it stays.
    CStdString single = "\"";
    unquoteValue(single);
    EXPECT_EQ(single, "\"");
}

TEST_F(PrinterInfScanTest, CatalogueModelsTakeTheInfOfTheirLanguageAndLoseWhatIsMissing) {
    plat::TestMachine tm("xp");
    // The loaded language decides between the German and English folders, which hold INFs of the
    // same name.
    tm.writeFile("C:\\Config\\en.nls", "[Global]\r\nLANG=English\r\n");
    ASSERT_TRUE(NlsFile::LoadFile("C:\\Config\\en.nls", "en"));
    // These INFs bring no models of their own, so the scan can only match them to the catalogue's
    // PSInf.2K. Of the three, one is in the wrong language and one is for Win9x, which leaves
    // English\Win_2000; the underscore in that name must not matter.
    for (const char* folder : {"C:\\Media\\German\\Win2K", "C:\\Media\\English\\Win9x", "C:\\Media\\English\\Win_2000"})
        tm.writeFile(std::string(folder) + "\\vendor_ps.inf", "; no package entries\r\n");
    tm.writeFile("C:\\Config\\Drivers.ini",
                 "[Manufacturer]\r\nM1=Vendor\r\n[Vendor]\r\nP1=Old Model\r\n"
                 "[Old Model]\r\nStreams=PS,PCL\r\nPSInf.2K=vendor_ps.inf\r\nPCLInf.2K=vendor_pcl.inf\r\n"
                 "PSName=Old Model PS\r\nPCLName=Old Model PCL\r\nPCL6Name=Old Model PCL6\r\n");
    SortedList<PathObject> folders(0);
    for (const char* folder : {"C:\\Media\\German\\Win2K\\", "C:\\Media\\English\\Win9x\\", "C:\\Media\\English\\Win_2000\\"})
        folders.insert(PathObject(folder));
    IniFile catalogue(0);
    scanDriverInfFolders(folders, PathObject("C:\\Config\\Drivers.ini"), catalogue);
    EXPECT_EQ(catalogue.GetValue("Old Model", "PSInfPath.2K"), "C:\\Media\\English\\Win_2000\\vendor_ps.inf");
    EXPECT_EQ(catalogue.GetValue("Old Model", "PCLInf.2K"), "") << "no such INF on the media";
    EXPECT_EQ(catalogue.GetValue("Old Model", "PSName"), "Old Model PS");
    // Losing its INF costs a stream its name as well. PCL6 goes the same way: it has a name in the
    // catalogue but no INF entry, so PS alone is left.
    EXPECT_EQ(catalogue.GetValue("Old Model", "PCLName"), "");
    EXPECT_EQ(catalogue.GetValue("Old Model", "PCL6Name"), "");
    // This file was not written on the machine, so there is nothing to load and the result is not
    // checked.
    NlsFile::LoadFile("C:\\Config\\none.nls", "en");
}
