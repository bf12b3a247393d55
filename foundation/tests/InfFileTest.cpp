#include <gtest/gtest.h>

#include <string>

#include "foundation/InfFile.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"

namespace {

const char* const kInf = "C:\\Drivers\\qxprint.inf";

// One manufacturer line with platform decorations, a second one that is tried when the
// first gives nothing, and install sections decorated in different ways.
const char* const kPrinterInf =
    "[Version]\r\n"
    "Signature=\"$Windows NT$\"\r\n"
    "[Manufacturer]\r\n"
    "%Mfg%=Quenbar, NTx86, NTx86.5.1, NTamd64\r\n"
    "%Other%=Spare\r\n"
    "[Quenbar]\r\n"
    "%QX100%=Inst9x, USBPRINT\\QuenbarQX100\r\n"
    "[Quenbar.NTx86]\r\n"
    "%QX100%=InstX86, USBPRINT\\QuenbarQX100\r\n"
    "[Quenbar.NTx86.5.1]\r\n"
    "%QX100%=InstXP, USBPRINT\\QuenbarQX100\r\n"
    "[Quenbar.NTamd64]\r\n"
    "%QX100%=Inst64, USBPRINT\\QuenbarQX100\r\n"
    "[Spare]\r\n"
    "%QX200%=InstSpare, LPTENUM\\QuenbarQX200\r\n"
    "[InstXP.NTx86]\r\n"
    "[InstXP.NT]\r\n"
    "[InstX86.NT]\r\n"
    "[Inst9x.NTx86]\r\n"
    "[InstSpare]\r\n";

}  // namespace

TEST(InfFile, DecorationsFollowTheSystem) {
    const struct {
        const char* profile;
        const char* device;
        const char* section;
    } cases[] = {
        {"xp", "USBPRINT\\QuenbarQX100", "InstXP.NTx86"},      // NTx86.5.1 models, NTx86 install
        {"2000", "USBPRINT\\QuenbarQX100", "Inst9x.NTx86"},    // before XP the base models section
        {"nt4", "usbprint\\quenbarqx100", "Inst9x.NTx86"},
        {"2003", "USBPRINT\\QuenbarQX100", "InstX86.NT"},      // 5.2: NTx86; only the .NT install section
        {"vista", "USBPRINT\\QuenbarQX100", "InstX86.NT"},
        {"xp64", "USBPRINT\\QuenbarQX100", "Inst64"},          // native amd64; no decorated install section
        {"vista64", "USBPRINT\\QuenbarQX100", "Inst64"},
        {"xp", "LPTENUM\\QuenbarQX200", "InstSpare"},          // the second manufacturer line
        {"xp", "QuenbarQX100", "InstXP.NTx86"},                // the ID's text after its last "\"
        {"xp", "USBPRINT\\QuenbarQX10", ""},                   // must lie within the device ID
        {"xp", "USBPRINT\\QuenbarQX1000", "InstXP.NTx86"},     // ... and may be longer
    };
    for (const auto& c : cases) {
        plat::TestMachine tm(c.profile);
        tm.writeFile(kInf, kPrinterInf);
        InfFile inf(kInf);
        EXPECT_EQ(inf.FindInstallSection(c.device), c.section) << c.profile << " " << c.device;
    }
}

TEST(InfFile, ModelsLinesWithRepeatedNamesAndEmptyIds) {
    plat::TestMachine tm("xp");
    tm.writeFile(kInf,
                 "[Manufacturer]\r\nQuenbar=Models\r\n"
                 "[Models]\r\n"
                 "Printer=InstA, ID_A\r\n"
                 "Printer=InstB, Generic\\ID_B\r\n"     // same name: still examined
                 "Scanner=InstEmpty, , ID_C\r\n"          // an empty ID matches nothing
                 "Quoted=InstQ, \"ID,Q\"\r\n");
    const struct {
        const char* device;
        const char* section;
    } cases[] = {
        {"ID_B", "InstB"}, {"ROOT\\ID_C", "InstEmpty"}, {"UNRELATED", ""}, {"ID,Q", "InstQ"},
    };
    for (const auto& c : cases) {
        InfFile inf(kInf);  // a fresh object: the repeated-names walk is not rewound
        EXPECT_EQ(inf.FindInstallSection(c.device), c.section) << c.device;
    }

    // A second search in the same object goes on from the line the first one matched.
    InfFile inf(kInf);
    EXPECT_EQ(inf.FindInstallSection("ID_B"), "InstB");
    EXPECT_EQ(inf.FindInstallSection("ID_A"), "");
    EXPECT_EQ(inf.FindInstallSection("ID_B"), "");  // the fruitless walk ended at the last line
}

TEST(InfFile, NothingToFind) {
    plat::TestMachine tm("xp");
    EXPECT_EQ(InfFile("C:\\missing.inf").FindInstallSection("X"), "");
    tm.writeFile(kInf, "[Manufacturer]\r\n[Other]\r\na=b\r\n");
    EXPECT_EQ(InfFile(kInf).FindInstallSection("X"), "");
    tm.writeFile(kInf, "[Manufacturer]\r\nQuenbar=Absent\r\n");
    EXPECT_EQ(InfFile(kInf).FindInstallSection("X"), "");
}

TEST(InfFile, PathsWithDotsStartAtTheProgramFolder) {
    plat::TestMachine tm("xp");
    plat::setModuleFileName("C:\\Program Files\\Quenbar\\Uninstall\\uninst.exe");
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"C:\\Drivers\\qx.inf", "C:\\Drivers\\qx.inf"},
        {"qx.inf", "qx.inf"},
        {"..\\qx.inf", "C:\\Program Files\\Quenbar\\qx.inf"},
        {"..\\..\\Drivers\\qx.inf", "C:\\Program Files\\Drivers\\qx.inf"},
        {"..\\..\\..\\..\\..\\qx.inf", "C:\\qx.inf"},
        {"sub\\..\\qx.inf", "C:\\Program Files\\Quenbar\\Uninstall\\sub\\..\\qx.inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(InfFile::resolvePath(c.name), c.path) << c.name;

    tm.writeFile("C:\\Program Files\\Quenbar\\qx.inf", "[Manufacturer]\r\nQ=M\r\n[M]\r\nd=Inst,DEV\r\n");
    InfFile inf("..\\qx.inf");
    EXPECT_EQ(inf.GetPath(), "C:\\Program Files\\Quenbar\\qx.inf");
    EXPECT_EQ(inf.FindInstallSection("DEV"), "Inst");
    plat::setModuleFileName("");
}
