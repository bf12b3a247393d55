/*
 * Checks how the folder with a driver's installation media is found on a simulated machine. A
 * folder counts as media when its install\config\product.ini holds the wanted co-installer prefix.
 * The registry lookup splits a value into candidate folders and climbs from each towards the drive
 * root; other lookups go through the program folders and the CD-ROM drives. The later tests run
 * the full search, which tries these sources in a fixed order and returns the first match, or an
 * empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/DriverSource.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"

namespace {

const char* const kSetupKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Setup";
const char* const kVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";

// Media whose product file names the co-installer prefix (no "Prefix" value when null).
void writeMedia(const plat::TestMachine& tm, const std::string& root, const char* prefix) {
    // A null prefix leaves the value out, while "" writes an empty value. The search tells them
    // apart: with the prefix "", C:\NoPrefix is passed over and C:\EmptyPrefix is found.
    std::string product = "[GENERAL]\r\nProductKey=Quenbar\r\n[CoinstallerData]\r\nVendor=Quenbar\r\n";
    if (prefix) product += std::string("Prefix=") + prefix + "\r\n";
    tm.writeFile(root + "\\install\\config\\product.ini", product);
}

void putHklm(const char* key, const char* name, const std::string& text, std::uint32_t type = plat::kRegSz) {
    ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine, key, name, text, type));
}

void removeHklm(const char* key, const char* name) {
    plat::RegKey root, opened;
    // A failed assertion leaves this helper, not the test that called it. An empty name removes
    // the key's default value.
    ASSERT_TRUE(plat::regConnect("", plat::RegRoot::LocalMachine, root));
    ASSERT_TRUE(plat::regOpenKey(root, key, plat::kRegAllAccess, opened));
    ASSERT_TRUE(plat::regDeleteValue(opened, name));
}

}  // namespace

TEST(DriverSource, CandidatesFromOneRegistryValue) {
    plat::TestMachine tm("xp");
    ASSERT_TRUE(plat::addDrive('E', "drive_e", "fixed"));
    writeMedia(tm, "E:", "QXAB");
    writeMedia(tm, "C:\\Media", "QXAB");
    writeMedia(tm, "C:\\Wrong", "VRZZ");
    writeMedia(tm, "C:\\Wrong\\Inner", "QXAB");
    writeMedia(tm, "C:\\NoPrefix", nullptr);
    writeMedia(tm, "C:\\EmptyPrefix", "");
    // The 11 characters of %LONGMEDIA% expand to 153, so the expanded text is far longer than the
    // stored one.
    const std::string longFolder = "C:\\" + std::string(150, 'm');
    writeMedia(tm, longFolder, "QXAB");
    ASSERT_TRUE(plat::setEnvironmentVariable("NOTHING", "C:\\Nothing"));
    ASSERT_TRUE(plat::setEnvironmentVariable("LONGMEDIA", longFolder));
    // The current folder holds media with the prefix QXAB. If the entry "." were not skipped, the
    // case with relative entries would find C:\Wrong\Inner instead of C:\Media.
    plat::setCurrentDirectory("C:\\Wrong\\Inner");

    // A climb ends at the first product file, whether it matches or not. C:\Wrong\x has none, its
    // parent C:\Wrong names VRZZ, and so the answer is empty. A folder without a product file lets
    // the climb go on: C:\Media\a\b reaches C:\Media in two steps.
    const struct {
        std::string text;
        std::uint32_t type;
        const char* prefix;
        std::string found;
    } cases[] = {
        {"%NOTHING%\\sub;E:\\", plat::kRegSz, "QXAB", "E:"},        // expanded, climbs to C:, gives up; then E:
        {"C:\\Media\\a\\b", plat::kRegExpandSz, "qxab", "C:\\Media"},  // climbs two levels; prefix ignoring case
        {"C:\\Wrong\\Inner\\x", plat::kRegSz, "QXAB", "C:\\Wrong\\Inner"},
        {"C:\\Wrong\\x", plat::kRegSz, "QXAB", ""},                  // a product file that does not match ends it
        {"C:\\NoPrefix;C:\\EmptyPrefix", plat::kRegSz, "", "C:\\EmptyPrefix"},
        {std::string("C:\\Nothing") + '\0' + "C:\\Media\\deep" + '\0', plat::kRegMultiSz, "QXAB", "C:\\Media"},
        {"%LONGMEDIA%", plat::kRegSz, "QXAB", longFolder},           // longer than the first buffer
        {" ; .;x\\y; C:\\Media", plat::kRegSz, "QXAB", "C:\\Media"},  // empty and relative ones skipped
        {"%UNSET%\\x", plat::kRegSz, "QXAB", ""},
    };
    for (const auto& c : cases) {
        putHklm(kSetupKey, "Installation Sources", c.text, c.type);
        EXPECT_EQ(checkSourceFromRegistry(kSetupKey, "Installation Sources", c.prefix), c.found) << c.text;
    }
    putHklm(kSetupKey, "Number", "1234", plat::kRegSz);
    // The same name now holds a number instead of text; that gives an empty result, just as a
    // missing value does.
    ASSERT_TRUE(plat::regPutDword(plat::RegRoot::LocalMachine, kSetupKey, "Number", 7));
    EXPECT_EQ(checkSourceFromRegistry(kSetupKey, "Number", "QXAB"), "");
    EXPECT_EQ(checkSourceFromRegistry(kSetupKey, "Missing", "QXAB"), "");
}

TEST(DriverSource, ProductFolderBelowProgramFiles) {
    // The start of the co-installer's name selects both the folder mask and the file to look for.
    // QXABcoin.dll leads to QXABsoft.dll below a folder that begins with Quenbar, VRCDcoin.dll to
    // VRCDsoft.dll below one that begins with Vorn. No folder holds QXGHsoft.dll, so the last case
    // finds nothing.
    const struct {
        const char* profile;
        const char* coInstaller;
        const char* found;
    } cases[] = {
        {"xp", "QXABcoin.dll", "C:\\Program Files\\Quenbar Inkjet"},
        {"xp64", "QXABcoin.dll", "C:\\Program Files (x86)\\Quenbar x64"},
        {"xp", "VRCDcoin.dll", "C:\\Program Files\\Vorn Print"},
        {"xp", "ZZ", "C:\\Program Files\\Other"},  // any folder; prefix "ZZ"
        {"xp", "QXEFcoin.dll", "C:\\Program Files\\QuenbarFile"},
        {"xp", "QXGHcoin.dll", ""},
    };
    for (const auto& c : cases) {
        plat::TestMachine tm(c.profile);
        tm.writeFile("C:\\Drivers\\coinst.inf", std::string("[CoInstallers_Files]\r\n") + c.coInstaller +
                                                     "\r\nsecond.dll\r\n");
        tm.writeFile("C:\\Program Files\\Other\\Install\\x86\\ZZsoft.dll", "");
        tm.writeFile("C:\\Program Files\\Other\\Install\\x86\\QXABsoft.dll", "");  // outside the Quenbar mask
        tm.writeFile("C:\\Program Files\\Quenbar Inkjet\\Install\\x86\\QXABsoft.dll", "");
        tm.writeFile("C:\\Program Files (x86)\\Quenbar x64\\Install\\x64\\QXABsoft.dll", "");
        // On xp64 this folder fits the mask too, but it has the file under x86 and the search
        // there wants x64.
        tm.writeFile("C:\\Program Files (x86)\\Quenbar x86\\Install\\x86\\QXABsoft.dll", "");
        tm.writeFile("C:\\Program Files\\Vorn Print\\Install\\x86\\VRCDsoft.dll", "");
        tm.writeFile("C:\\Program Files\\QuenbarFile\\Install\\x86\\QXEFsoft.dll", "");
        // A plain file that fits the folder mask must not upset the search.
        tm.writeFile("C:\\Program Files\\QuenbarNotAFolder", "");
        EXPECT_EQ(findSourceInProgramFiles("C:\\Drivers\\coinst.inf"), c.found) << c.profile << " " << c.coInstaller;
    }
    plat::TestMachine tm("xp");
    EXPECT_EQ(findSourceInProgramFiles("C:\\Drivers\\missing.inf"), "");
    tm.writeFile("C:\\Drivers\\empty.inf", "[CoInstallers_Files]\r\n");
    EXPECT_EQ(findSourceInProgramFiles("C:\\Drivers\\empty.inf"), "");
}

TEST(DriverSource, CdRomDrives) {
    plat::TestMachine tm("xp");
    EXPECT_EQ(findCdRoot(), "");
    ASSERT_TRUE(plat::addDrive('D', "drive_d", "fixed"));
    ASSERT_TRUE(plat::addDrive('E', "drive_e", "cdrom"));
    ASSERT_TRUE(plat::addDrive('F', "drive_f", "cdrom"));
    writeMedia(tm, "D:", "QXAB");  // not a CD-ROM
    // E: is a CD-ROM drive without a product file, so the search has to go on to the next drive.
    tm.writeFile("E:\\readme.txt", "");
    writeMedia(tm, "F:", "QXAB");
    EXPECT_EQ(findCdRoot(), "F:");
}

TEST(DriverSource, SearchOrder) {
    plat::TestMachine tm("xp");
    // The climb from the program's own folder passes Uninstall and Disk1 and ends at C:\Beside.
    plat::setModuleFileName("C:\\Beside\\Disk1\\Uninstall\\uninst.exe");
    ASSERT_TRUE(plat::addDrive('F', "drive_f", "cdrom"));
    // Every source names its own media, each with an empty prefix.
    writeMedia(tm, "C:\\Beside", "");
    writeMedia(tm, "C:\\Sources", "");
    writeMedia(tm, "C:\\DevicePath", "");
    writeMedia(tm, "C:\\Vorn", "");
    writeMedia(tm, "C:\\QuenbarInkjet", "");
    writeMedia(tm, "F:", "");
    putHklm(kSetupKey, "Installation Sources", "C:\\Sources");
    // The first entry has no media, so the search has to reach the second one in the list.
    putHklm(kVersionKey, "DevicePath", "%SystemRoot%\\inf;C:\\DevicePath");
    putHklm("Software\\Vorn\\Caldrenix", "", "C:\\Vorn");
    putHklm("Software\\QuenbarInkjet\\Caldrenix", "", "C:\\QuenbarInkjet");
    tm.writeFile("C:\\Drivers\\coinst.inf", "[CoInstallers_Files]\r\nQXABcoin.dll\r\n");
    tm.writeFile("C:\\Program Files\\Quenbar\\Install\\x86\\QXABsoft.dll", "");

    const char* const expected[] = {
        "C:\\Beside", "C:\\Sources", "C:\\DevicePath", "C:\\Vorn", "C:\\QuenbarInkjet",
        "C:\\Program Files\\Quenbar", "F:", "",
    };
    // Takes away the source that has just won, so that the next round shows which one comes after
    // it. Step 7 expects no source to be left and has nothing to remove.
    const auto takeAway = [&](int step) {
        switch (step) {
            case 0: plat::setModuleFileName("C:\\Elsewhere\\Disk1\\Uninstall\\uninst.exe"); break;
            case 1: removeHklm(kSetupKey, "Installation Sources"); break;
            case 2: removeHklm(kVersionKey, "DevicePath"); break;
            case 3: removeHklm("Software\\Vorn\\Caldrenix", ""); break;
            case 4: removeHklm("Software\\QuenbarInkjet\\Caldrenix", ""); break;
            // The program folder stays; without a co-installer name there is no prefix to look for
            // in it.
            case 5: tm.writeFile("C:\\Drivers\\coinst.inf", ""); break;
            case 6: ASSERT_TRUE(plat::addDrive('F', "drive_f", "fixed")); break;
        }
    };
    for (int step = 0; step < 8; ++step) {
        EXPECT_EQ(guessSourceFolder("C:\\Drivers\\coinst.inf", ""), expected[step]) << step;
        takeAway(step);
    }
    plat::setModuleFileName("");
}

TEST(DriverSource, PrefixNamesThePackagesRegistryValue) {
    plat::TestMachine tm("xp");
    plat::setModuleFileName("C:\\Elsewhere\\Disk1\\Uninstall\\uninst.exe");
    // Both folders hold media that match VRAB, so the folder returned tells which registry value
    // was read.
    writeMedia(tm, "C:\\Vorn", "VRAB");
    writeMedia(tm, "C:\\Default", "VRAB");
    putHklm("Software\\Vorn\\Caldrenix", "VRAB", "C:\\Vorn");
    putHklm("Software\\Vorn\\Caldrenix", "", "C:\\Default");
    EXPECT_EQ(guessSourceFolder("", "VRAB"), "C:\\Vorn");
    EXPECT_EQ(guessSourceFolder("", ""), "");  // the default value's media name another prefix
    plat::setModuleFileName("");
}
