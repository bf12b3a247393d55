/*
 * Drives Device through install, uninstall, connection and port queries on a simulated Windows
 * machine, then checks what is left: the device list, the INF store, the machine's journal, the
 * log lines and the reboot flag. The fixture builds a new machine for each test, and the table
 * tests build another for each case through start(). Files, settings and device nodes belong to
 * that machine, so they are added after start(). A setting such as missing_exports must also come
 * before the Device is created, because its constructor already looks up the setup functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "foundation/RebootReplace.h"
#include "platform/Devices.h"
#include "platform/InfStore.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"
#include "services/Device.h"

namespace {

// The product.ini texts and the models line of kInf spell this ID out again, so a change here must
// be made there too. The instance IDs use capitals, and one case of the connection test uses small
// letters.
const char* const kId = "USBPRINT\\Vendor1234";

// A printer INF whose models line names the device.
const char* const kInf =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
    "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\n\r\n"
    "[Manufacturer]\r\n\"Vendor\"=Vendor,NTx86\r\n\r\n"
    "[Vendor.NTx86]\r\n\"Vendor Printer 1234\"=VENDOR1234.INSTALL,USBPRINT\\Vendor1234\r\n\r\n"
    "[VENDOR1234.INSTALL]\r\nCopyFiles=VendorFiles\r\n";

// The class GUID is looked up from the class name, so the two agree. With present = false the
// machine knows the device but it is not attached: install's walk and isConnected pass over such a
// node, while uninstall and getPortNames still count it.
plat::DeviceNode node(const std::string& instance, const std::string& className, std::vector<std::string> ids,
                      const std::string& enumerator, bool present = true) {
    plat::DeviceNode n;
    n.instanceId = instance;
    n.className = className;
    n.classGuid = plat::knownClassGuid(className);
    n.hardwareIds = std::move(ids);
    n.enumerator = enumerator;
    n.present = present;
    return n;
}

// Gives the devices in the machine's order, each with its driver's INF after a space if it has
// one. A device updated from the first stored INF reads "USBPRINT\VENDOR1234\1 oem0.inf", without
// a driver just "USBPRINT\VENDOR1234\1", so one comparison covers both the device and its driver.
std::vector<std::string> instances() {
    std::vector<std::string> ids;
    for (const auto& n : plat::listDevices()) ids.push_back(n.instanceId + (n.driverInf.empty() ? "" : " " + n.driverInf));
    return ids;
}

// Compares whole lines, so an expected text must match to the last character, including the
// trailing space of the "User has cancelled" line.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The module file name and the reboot flag are set through free functions and not through the
// machine, so start() sets them and TearDown() puts them back. Otherwise one test's values would
// reach the next.
class DeviceTest : public ::testing::Test {
protected:
    // Can be called again within a test to begin from a clean machine, which drops the devices,
    // files, settings and log lines of the previous case.
    void start(const std::string& profile) {
        // The log reader was built on the old machine, so it goes before emplace() destroys that
        // machine.
        log_.reset();
        tm_.emplace(profile);
        log_.emplace(*tm_);
        // The tests write product.ini into the Config folder next to this bin folder, so both
        // paths must keep the same parent.
        plat::setModuleFileName("C:\\Program Files\\Vendor\\bin\\uninst.exe");
        setRebootRequired(false);
        tm_->writeFile("C:\\drv\\vendor.inf", kInf);
    }
    void SetUp() override { start("xp"); }
    void TearDown() override {
        plat::setModuleFileName("");
        setRebootRequired(false);
        log_.reset();
        tm_.reset();
    }
    // The default INF is the file start() wrote; an empty path makes a Device without an INF. Each
    // call constructs a new Device, so the setup functions are looked up again with the settings
    // in force at that moment.
    std::unique_ptr<Device> device(const std::string& inf = "C:\\drv\\vendor.inf") {
        auto d = std::make_unique<Device>();
        d->setHardwareId(kId);
        d->setInfPath(inf);
        return d;
    }
    // Declared before log_, so that members destroyed in reverse order take the log reader down
    // first.
    std::optional<plat::TestMachine> tm_;
    std::optional<LogLines> log_;
};

}  // namespace

// No attached printer carries the ID here, so install() registers a root device to have something
// to update, and removes it again afterwards. The INF stays in the store as oem0.inf although no
// device is left that uses it.
TEST_F(DeviceTest, InstallMakesARootDeviceUpdatesItsDriverAndRemovesIt) {
    // The ID stands second in this node's list, so a match on the first ID alone would leave the
    // device in place.
    ASSERT_TRUE(plat::addDevice(node("USB\\UNKNOWN\\1", "Unknown", {"OTHER", kId}, "USB")));
    ASSERT_TRUE(plat::addDevice(node("USB\\UNKNOWN\\2", "Unknown", {"OTHER"}, "USB")));
    EXPECT_TRUE(device()->install());
    // The unknown device with the ID went; the root device had its driver updated, then went.
    EXPECT_EQ(instances(), std::vector<std::string>{"USB\\UNKNOWN\\2"});
    const auto stored = plat::listInfStore();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "oem0.inf");
    std::vector<std::string> journal;
    for (const auto& [kind, text] : tm_->machine().journalEntries("device")) journal.push_back(text);
    // The order matters: the unknown device goes before the root device is registered, and the
    // root device is removed only after its driver was updated.
    EXPECT_EQ(journal, (std::vector<std::string>{"removed USB\\UNKNOWN\\1", "registered ROOT\\PRINTER\\0000",
                                                 "driver of ROOT\\PRINTER\\0000 updated from C:\\drv\\vendor.inf",
                                                 "removed ROOT\\PRINTER\\0000"}));
    EXPECT_FALSE(isRebootRequired());
}

// The error setting decides what the simulated driver update reports. Only 1223, the user's
// cancel, makes install() return false; 1796 and 5 are logged and install() still returns true.
// The reboot flag is raised in the case where the update asks for it.
TEST_F(DeviceTest, InstallOnAPresentDeviceUpdatesItAndReportsTheUpdatesVerdict) {
    const struct {
        const char* error;
        bool reboot;
        bool result;
        const char* line;
    } cases[] = {
        {"", true, true, nullptr},
        {"1796", false, true, "UpdatePnP returned code 1796. Ingnore it."},
        {"1223", false, false, "User has cancelled the UpdatePnP and uninstaller will be launched. "},
        {"5", false, true, "UpdatePnP failed with error 5. Installation will continue."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // A machine for each case, because the driver, the settings and the reboot flag of the
        // previous case would otherwise still be there.
        start("xp");
        ASSERT_TRUE(plat::addDevice(node("USBPRINT\\VENDOR1234\\1", "Printer", {kId}, "USBPRINT")));
        tm_->machine().setSetting("update_driver_error", c.error);
        tm_->machine().setSetting("update_driver_reboot", c.reboot ? "1" : "0");
        EXPECT_EQ(device()->install(), c.result);
        const auto lines = log_->take();
        if (c.line) {
            EXPECT_TRUE(contains(lines, c.line));
        }
        EXPECT_EQ(isRebootRequired(), c.reboot);
        // No root device was made for a present device.
        EXPECT_EQ(instances(), std::vector<std::string>{std::string("USBPRINT\\VENDOR1234\\1") + (*c.error ? "" : " oem0.inf")});
    }
}

// Having no INF is not a failure: install() still clears unknown devices, logs why it stops and
// returns true.
TEST_F(DeviceTest, InstallWithoutInfOnlyRemovesUnknownDevices) {
    ASSERT_TRUE(plat::addDevice(node("USB\\UNKNOWN\\1", "Unknown", {kId}, "USB", false)));
    ASSERT_TRUE(plat::addDevice(node("USB\\UNKNOWN\\2", "Unknown", {kId}, "USB")));
    EXPECT_TRUE(device("")->install());
    EXPECT_TRUE(contains(log_->take(), "Device::install: No inf for this device. Stop."));
    // Only present devices are walked.
    EXPECT_EQ(instances(), std::vector<std::string>{"USB\\UNKNOWN\\1"});
}

TEST_F(DeviceTest, MissingSetupFunctionsAreEachLoggedAndStopEverything) {
    tm_->machine().setSetting("missing_exports", "SetupDiGetClassDevsA,SetupDiOpenDevRegKey");
    ASSERT_TRUE(plat::addDevice(node("USBPRINT\\VENDOR1234\\1", "Printer", {kId}, "USBPRINT")));
    // Names the attached device in product.ini, so that isConnected(1) below is false because of
    // the missing functions and not for want of an entry.
    tm_->writeFile("C:\\Program Files\\Vendor\\Config\\product.ini", "[Devices]\r\nDevice1=P,USBPRINT\\Vendor1234\r\n");
    auto d = device();
    EXPECT_EQ(log_->take(), (std::vector<std::string>{"Device::ctor: no SetupDiGetClassDevsA function!",
                                                      "Device::ctor: no SetupDiOpenDevRegKey function!"}));
    EXPECT_FALSE(d->isSetupApiUsable());
    EXPECT_FALSE(d->install());
    // take() hands over the lines gathered since the last call, so the constructor's two lines do
    // not appear here again.
    EXPECT_EQ(log_->take(), std::vector<std::string>{"Device::install: SetupAPI library was not loaded. Stop."});
    EXPECT_FALSE(d->isConnected(1));
    d->uninstall();
    EXPECT_EQ(plat::listDevices().size(), 1u);
}

// Every function of the setup library is looked up, each missing one has its own line, and a
// missing library has one line.
TEST_F(DeviceTest, EveryMissingSetupFunctionAndTheMissingLibraryAreLoggedByName) {
    tm_->machine().setSetting(
        "missing_exports",
        "SetupDiEnumDeviceInfo,SetupDiGetINFClassA,SetupDiGetClassDevsA,SetupDiDestroyDeviceInfoList,"
        "SetupDiCallClassInstaller,SetupDiGetDeviceRegistryPropertyA,SetupDiCreateDeviceInfoA,"
        "SetupDiCreateDeviceInfoList,SetupDiSetDeviceRegistryPropertyA,SetupOpenInfFileA,SetupCloseInfFile,"
        "SetupDiOpenDevRegKey");
    EXPECT_FALSE(device()->isSetupApiUsable());
    // The vectors are compared in order, so this also fixes the order in which the constructor
    // looks the functions up.
    EXPECT_EQ(log_->take(), (std::vector<std::string>{
                                "Device::ctor: no SetupDiEnumDeviceInfo function!",
                                "Device::ctor: no SetupDiGetINFClassA function!",
                                "Device::ctor: no SetupDiGetClassDevsA function!",
                                "Device::ctor: no SetupDiDestroyDeviceInfoListA function!",
                                "Device::ctor: no SetupDiCallClassInstallerA function!",
                                "Device::ctor: no SetupDiGetDeviceRegistryPropertyA function!",
                                "Device::ctor: no SetupDiCreateDeviceInfoW function!",
                                "Device::ctor: no SetupDiCreateDeviceInfoList function!",
                                "Device::ctor: no SetupDiSetDeviceRegistryProperty function!",
                                "Device::ctor: no SetupOpenInfFile function!",
                                "Device::ctor: no SetupCloseInfFile function!",
                                "Device::ctor: no SetupDiOpenDevRegKey function!",
                            }));
    // missing_exports is still set, yet one line is expected: without the library, the functions
    // are not reported one by one.
    tm_->machine().setSetting("missing_libraries", "setupapi.dll");
    EXPECT_FALSE(device()->isSetupApiUsable());
    EXPECT_EQ(log_->take(), std::vector<std::string>{"Device::ctor: Could not load SetupApi.dll!"});
}

// The number picks the key DeviceN in product.ini, and the ID is the text after the comma. The
// last three cases attach a device that would count as connected, so their false comes from the
// entry alone: no comma, nothing after it, or no such key.
TEST_F(DeviceTest, ConnectedMeansAPresentNonRootCarrierWhoseStatusCanBeRead) {
    auto absent = node("USBPRINT\\VENDOR1234\\2", "Printer", {kId}, "USBPRINT", false);
    auto silent = node("USBPRINT\\VENDOR1234\\3", "Printer", {kId}, "USBPRINT");
    silent.statusReadable = false;
    const struct {
        const char* name;
        std::vector<plat::DeviceNode> devices;
        unsigned number;
        bool connected;
    } cases[] = {
        {"present carrier", {node("USBPRINT\\VENDOR1234\\1", "Printer", {kId}, "USBPRINT")}, 1, true},
        {"ID second in the list", {node("USBPRINT\\VENDOR1234\\1", "Printer", {"X", "usbprint\\vendor1234"}, "USBPRINT")}, 1, true},
        {"root carrier", {node("ROOT\\PRINTER\\0000", "Printer", {kId}, "ROOT")}, 1, false},
        {"absent carrier", {absent}, 1, false},
        {"status unreadable", {silent}, 1, false},
        {"value without comma", {node("USBPRINT\\VENDOR1234\\1", "Printer", {kId}, "USBPRINT")}, 2, false},
        {"empty second field", {node("USBPRINT\\VENDOR1234\\1", "Printer", {kId}, "USBPRINT")}, 3, false},
        {"missing key", {node("USBPRINT\\VENDOR1234\\1", "Printer", {kId}, "USBPRINT")}, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start("xp");
        tm_->writeFile("C:\\Program Files\\Vendor\\Config\\product.ini",
                       "[Devices]\r\nDevice1=Vendor Printer,USBPRINT\\Vendor1234\r\nDevice2=USBPRINT\\Vendor1234\r\n"
                       "Device3=Vendor Printer,\r\n");
        for (const auto& n : c.devices) ASSERT_TRUE(plat::addDevice(n));
        // No hardware ID is set on this object; isConnected() has to take it from product.ini.
        Device d;
        EXPECT_EQ(d.isConnected(c.number), c.connected);
    }
}

TEST_F(DeviceTest, HardwareIdPropertyIsReadWhole) {
    ASSERT_TRUE(plat::addDevice(node("USBPRINT\\VENDOR1234\\1", "Printer", {kId, "Vendor1234"}, "USBPRINT")));
    Device d;
    plat::DevInfo set = plat::setupDiGetClassDevs(nullptr, nullptr, nullptr, plat::kDigcfAllClasses);
    plat::DeviceInfoData data;
    ASSERT_TRUE(plat::setupDiEnumDeviceInfo(set, 0, data));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(d.getRegistryProperty(set, data, plat::kSpdrpHardwareId, bytes));
    // The list is a run of NUL-ended strings closed by one more NUL: 19 + 1 + 10 + 1 + 1 = 32
    // bytes. The length is passed because a string built from the literal alone would end at the
    // first NUL.
    const std::string expected("USBPRINT\\Vendor1234\0Vendor1234\0\0", 32);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    EXPECT_FALSE(d.getRegistryProperty(set, data, plat::kSpdrpDeviceDesc, bytes)) << "the device has no description";
    plat::setupDiDestroyDeviceInfoList(set);
}

// Absent carriers count here, unlike in isConnected(). The third carrier has no PortName and
// leaves no empty field between the bars, and the device with another ID is left out.
TEST_F(DeviceTest, PortNamesOfEveryCarrierAreJoined) {
    auto first = node("USBPRINT\\VENDOR1234\\1", "Printer", {kId}, "USBPRINT");
    first.values = {{"PortName", "USB001"}};
    auto second = node("USBPRINT\\VENDOR1234\\2", "Printer", {kId}, "USBPRINT", false);
    second.values = {{"PortName", "USB002"}};
    auto other = node("USBPRINT\\OTHER\\1", "Printer", {"OTHER"}, "USBPRINT");
    other.values = {{"PortName", "USB003"}};
    for (const auto& n : {first, other, node("USBPRINT\\VENDOR1234\\3", "Printer", {kId}, "USBPRINT"), second})
        ASSERT_TRUE(plat::addDevice(n));
    Device d;
    EXPECT_EQ(d.getPortNames(kId), "USB001|USB002");
    EXPECT_EQ(d.getPortName(kId), "USB001");
    EXPECT_EQ(d.getPortNames("NONE"), "");
}

// The three carriers, attached, absent and root, all go, and the device with another ID stays. Of
// the two INFs only oem7.inf names the device, so it is deleted together with its PNF while oem8
// keeps both files.
TEST_F(DeviceTest, UninstallRemovesEveryCarrierAndTheStoresInf) {
    for (const char* profile : {"xp", "vista"}) {
        SCOPED_TRACE(profile);
        start(profile);
        tm_->writeFile("C:\\WINDOWS\\inf\\oem8.inf", "[Version]\r\nClass=Printer\r\n[Manufacturer]\r\nOther=Other\r\n");
        tm_->writeFile("C:\\WINDOWS\\inf\\oem8.PNF", "other");
        tm_->writeFile("C:\\WINDOWS\\inf\\oem7.inf", kInf);
        tm_->writeFile("C:\\WINDOWS\\inf\\oem7.PNF", "pnf");
        ASSERT_TRUE(plat::addDevice(node("USBPRINT\\VENDOR1234\\1", "Printer", {kId}, "USBPRINT")));
        ASSERT_TRUE(plat::addDevice(node("USBPRINT\\VENDOR1234\\2", "Printer", {kId}, "USBPRINT", false)));
        ASSERT_TRUE(plat::addDevice(node("ROOT\\PRINTER\\0000", "Printer", {kId}, "ROOT")));
        ASSERT_TRUE(plat::addDevice(node("USBPRINT\\OTHER\\1", "Printer", {"OTHER"}, "USBPRINT")));
        EXPECT_FALSE(device()->uninstall());
        EXPECT_EQ(instances(), std::vector<std::string>{"USBPRINT\\OTHER\\1"});
        const auto lines = log_->take();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Device was removed successfully: ") + kId), 3);
        EXPECT_FALSE(std::filesystem::exists(tm_->host("C:\\WINDOWS\\inf\\oem7.inf")));
        EXPECT_FALSE(std::filesystem::exists(tm_->host("C:\\WINDOWS\\inf\\oem7.PNF")));
        EXPECT_TRUE(std::filesystem::exists(tm_->host("C:\\WINDOWS\\inf\\oem8.inf")));
        EXPECT_TRUE(std::filesystem::exists(tm_->host("C:\\WINDOWS\\inf\\oem8.PNF")));
        // The file is gone on both systems, but this log line is expected on vista only.
        EXPECT_EQ(contains(lines, "OEM inf was removed: oem7.inf"), std::string(profile) == "vista");
    }
}
