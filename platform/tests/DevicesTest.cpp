/*
 * Drives the device, INF store and cabinet-expansion functions the way an installer or uninstaller
 * would, and then the machine tool from a second process. Each test makes its own machine, which
 * must stay alive while the calls run, since most of them take no machine and act on the current
 * one. Devices are stored first, then read back through a device list, the registry or the store's
 * own listing. Failures come as false or null with the number in the last error, so that is
 * checked directly after the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Devices.h"
#include "platform/Errors.h"
#include "platform/Expand.h"
#include "platform/Files.h"
#include "platform/InfStore.h"
#include "platform/Process.h"
#include "platform/TestArchives.h"
#include "platform/TestMachine.h"
#include "platform/tests/ChildProcess.h"

using plat::TestMachine;

namespace {

// Also compared with text made from a parsed GUID, so the braces and upper case matter.
const char* const kPrinterGuid = "{4D36E979-E325-11CE-BFC1-08002BE10318}";

// Builds the node without storing it. Tests change fields such as the presence or the flags first
// and then pass it to addDevice.
plat::DeviceNode usbPrinter(const std::string& instance, std::vector<std::string> ids) {
    plat::DeviceNode node;
    node.instanceId = instance;
    node.className = "Printer";
    node.classGuid = kPrinterGuid;
    node.hardwareIds = std::move(ids);
    node.enumerator = "USBPRINT";
    node.description = "Vendor Printer";
    return node;
}

// The devices of all classes, as a program walks them.
std::vector<plat::DeviceInfoData> walk(plat::DevInfo set) {
    // Asks for index 0, 1, 2 and so on until a call fails. The failure must be "no more items"; a
    // walk broken off by another error would otherwise look like a short list.
    std::vector<plat::DeviceInfoData> devices;
    plat::DeviceInfoData data;
    for (std::uint32_t i = 0; plat::setupDiEnumDeviceInfo(set, i, data); ++i) devices.push_back(data);
    EXPECT_EQ(plat::lastError(), plat::kErrorNoMoreItems);
    return devices;
}

// Reads a property by asking for its size, then with a buffer one byte short, then with the exact
// one. The result is the raw bytes, terminators included, or "error N" when the property cannot be
// read.
std::string property(plat::DevInfo set, const plat::DeviceInfoData& device, std::uint32_t code,
                     std::uint32_t* type = nullptr) {
    std::uint32_t needed = 0;
    // A call without a buffer may not succeed; "?" matches none of the expected values, so the
    // caller's comparison fails.
    if (plat::setupDiGetDeviceRegistryProperty(set, device, code, type, nullptr, 0, &needed)) return "?";
    if (plat::lastError() != plat::kErrorInsufficientBuffer) return "error " + std::to_string(plat::lastError());
    // The filler is not zero, so a terminator the call forgets to write shows up in the
    // comparison.
    std::string bytes(needed, '\x7f');
    // One byte short still fails and says the same size.
    std::uint32_t again = 0;
    // For the class "Printer" 8 bytes are needed: 7 are offered, the call fails and must still
    // answer 8.
    EXPECT_FALSE(plat::setupDiGetDeviceRegistryProperty(set, device, code, type,
                                                        reinterpret_cast<unsigned char*>(bytes.data()), needed - 1,
                                                        &again));
    EXPECT_EQ(again, needed);
    EXPECT_TRUE(plat::setupDiGetDeviceRegistryProperty(set, device, code, type,
                                                       reinterpret_cast<unsigned char*>(bytes.data()), needed,
                                                       &again));
    return bytes;
}

}  // namespace

TEST(Devices, PropertiesAreReadWithTheSizeProtocolAsTheirBytes) {
    TestMachine tm("xp");
    auto node = usbPrinter("USBPRINT\\VENDOR1234\\7&1&0&USB001", {"USBPRINT\\Vendor1234", "Vendor1234"});
    // Comes back as the four bytes 00 04 00 00, the lowest byte first.
    node.configFlags = 0x00000400;
    ASSERT_TRUE(plat::addDevice(node));
    plat::DevInfo set = plat::setupDiGetClassDevs(nullptr, nullptr, nullptr, plat::kDigcfAllClasses);
    ASSERT_NE(set, nullptr);
    const auto devices = walk(set);
    ASSERT_EQ(devices.size(), 1u);
    // Lengths are given because the values contain zero bytes. The hardware ids take 19 + 1 and 10
    // + 1 bytes and one more zero that ends the list, 32 in all.
    const struct {
        std::uint32_t code;
        std::string bytes;
        std::uint32_t type;
    } cases[] = {
        {plat::kSpdrpHardwareId, std::string("USBPRINT\\Vendor1234\0Vendor1234\0\0", 32), plat::kRegMultiSz},
        {plat::kSpdrpDeviceDesc, std::string("Vendor Printer\0", 15), plat::kRegSz},
        {plat::kSpdrpClass, std::string("Printer\0", 8), plat::kRegSz},
        {plat::kSpdrpEnumeratorName, std::string("USBPRINT\0", 9), plat::kRegSz},
        {plat::kSpdrpConfigFlags, std::string("\0\x04\0\0", 4), plat::kRegDword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::uint32_t type = 0;
        EXPECT_EQ(property(set, devices[0], c.code, &type), c.bytes);
        EXPECT_EQ(type, c.type);
    }
    // The node was given no driver. That is an error of its own, not an empty string.
    EXPECT_EQ(property(set, devices[0], plat::kSpdrpDriver), "error 13");
    EXPECT_TRUE(plat::setupDiDestroyDeviceInfoList(set));
}

TEST(Devices, ListsFollowClassPresenceAndEnumerator) {
    TestMachine tm("xp");
    ASSERT_TRUE(plat::addDevice(usbPrinter("USBPRINT\\A\\1", {"A"})));
    auto absent = usbPrinter("USBPRINT\\B\\1", {"B"});
    // Has to be set before the node is added, since addDevice is what stores it.
    absent.present = false;
    ASSERT_TRUE(plat::addDevice(absent));
    plat::DeviceNode scanner;
    scanner.instanceId = "USB\\VID_1&PID_2\\1";
    scanner.className = "Image";
    scanner.classGuid = plat::knownClassGuid("Image");
    scanner.hardwareIds = {"USB\\VID_1&PID_2"};
    scanner.enumerator = "USB";
    ASSERT_TRUE(plat::addDevice(scanner));
    // An instance id can be stored once; the refused second add must not raise the counts below.
    EXPECT_FALSE(plat::addDevice(scanner));
    EXPECT_EQ(plat::lastError(), plat::kErrorDevinstAlreadyExists);

    plat::Guid printer;
    ASSERT_TRUE(plat::parseGuid(kPrinterGuid, printer));
    // Two printers, one of them absent, and a present scanner give the counts: 3 in all, 2
    // present, 2 printers, 1 present printer. The enumerator "usb" matches "USB" in any case but
    // not "USBPRINT", which merely begins with it.
    const struct {
        const char* name;
        const plat::Guid* guid;
        const char* enumerator;
        std::uint32_t flags;
        std::size_t count;
    } cases[] = {
        {"all", nullptr, nullptr, plat::kDigcfAllClasses, 3},
        {"present", nullptr, nullptr, plat::kDigcfAllClasses | plat::kDigcfPresent, 2},
        {"printers", &printer, nullptr, 0, 2},
        {"present printers", &printer, nullptr, plat::kDigcfPresent, 1},
        {"enumerator", nullptr, "usb", plat::kDigcfAllClasses, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::DevInfo set = plat::setupDiGetClassDevs(c.guid, c.enumerator, nullptr, c.flags);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(walk(set).size(), c.count);
        plat::setupDiDestroyDeviceInfoList(set);
    }
    // With neither a class nor the all-classes flag the request does not say what to list, so it
    // is refused instead of giving an empty list.
    EXPECT_EQ(plat::setupDiGetClassDevs(nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(plat::lastError(), plat::kErrorInvalidParameter);
}

TEST(Devices, RootDeviceIsCreatedRegisteredAndRemovedWithItsKey) {
    TestMachine tm("xp");
    plat::Guid printer;
    ASSERT_TRUE(plat::parseGuid(kPrinterGuid, printer));
    // The list starts empty and is tied to the printer class; devices are created in it before the
    // machine knows them.
    plat::DevInfo set = plat::setupDiCreateDeviceInfoList(&printer, nullptr);
    plat::DeviceInfoData device;
    // With a generated id the name is only a stem: "Printer" becomes ROOT\PRINTER\0000.
    ASSERT_TRUE(plat::setupDiCreateDeviceInfo(set, "Printer", printer, nullptr, nullptr, plat::kDicdGenerateId, &device));
    // Eleven letters, the string's zero and the list's closing zero make the 13 bytes passed
    // below.
    const std::string ids("VENDOR_ROOT\0\0", 13);
    // Set on the device while it exists in the list alone; the registration below carries the ids
    // into the stored node.
    ASSERT_TRUE(plat::setupDiSetDeviceRegistryProperty(set, device, plat::kSpdrpHardwareId,
                                                       reinterpret_cast<const unsigned char*>(ids.data()), 13));
    EXPECT_TRUE(plat::listDevices().empty()) << "nothing is stored before the device is registered";
    ASSERT_TRUE(plat::setupDiCallClassInstaller(plat::kDifRegisterDevice, set, &device));
    plat::DeviceNode stored;
    ASSERT_TRUE(plat::findDevice("ROOT\\PRINTER\\0000", stored));
    EXPECT_EQ(stored.enumerator, "ROOT");
    EXPECT_EQ(stored.hardwareIds, std::vector<std::string>{"VENDOR_ROOT"});

    plat::RegKey key;
    // Registering does not make this key openable, and opening does not create it. It opens once a
    // value has been written under the device's path.
    EXPECT_FALSE(plat::setupDiOpenDevRegKey(set, device, plat::kDicsFlagGlobal, 0, plat::kDiregDev, plat::kRegRead, key));
    ASSERT_TRUE(plat::regPutString(plat::RegRoot::LocalMachine, plat::deviceKeyPath("ROOT\\PRINTER\\0000"), "PortName", "USB001"));
    ASSERT_TRUE(plat::setupDiOpenDevRegKey(set, device, plat::kDicsFlagGlobal, 0, plat::kDiregDev, plat::kRegRead, key));
    // The size goes in as the room in the buffer, 16 bytes.
    std::uint32_t type = 0, size = 16;
    char port[16] = {};
    ASSERT_TRUE(plat::regQueryValue(key, "PortName", &type, port, &size));
    EXPECT_STREQ(port, "USB001");
    // Looked up afresh, because the earlier copy was taken before the value was written. The
    // node's values come from its registry key.
    ASSERT_TRUE(plat::findDevice("ROOT\\PRINTER\\0000", stored));
    EXPECT_EQ(stored.values, (std::vector<std::pair<std::string, std::string>>{{"PortName", "USB001"}}));

    // A second generated device takes the next number.
    plat::DeviceInfoData second;
    // Number 0000 is taken by the registered device, so the same name now gives 0001.
    ASSERT_TRUE(plat::setupDiCreateDeviceInfo(set, "Printer", printer, nullptr, nullptr, plat::kDicdGenerateId, &second));
    ASSERT_TRUE(plat::setupDiCallClassInstaller(plat::kDifRegisterDevice, set, &second));
    EXPECT_TRUE(plat::findDevice("ROOT\\PRINTER\\0001", stored));

    ASSERT_TRUE(plat::setupDiCallClassInstaller(plat::kDifRemove, set, &device));
    EXPECT_FALSE(plat::findDevice("ROOT\\PRINTER\\0000", stored));
    plat::RegKey root, gone;
    // Opens the registry directly instead of going through the device list, to prove that the key
    // itself went with the node.
    ASSERT_TRUE(plat::regOpenComputerRoot("", plat::RegRoot::LocalMachine, false, root));
    EXPECT_FALSE(plat::regOpenKey(root, "SYSTEM\\CurrentControlSet\\Enum\\ROOT\\PRINTER\\0000", plat::kRegRead, gone));
    // The list still holds the entry after the removal, but the device behind it is gone, so a
    // second removal has to fail.
    EXPECT_FALSE(plat::setupDiCallClassInstaller(plat::kDifRemove, set, &device));
    EXPECT_EQ(plat::lastError(), plat::kErrorNoSuchDevinst);
    plat::setupDiDestroyDeviceInfoList(set);
}

TEST(Devices, InfClassComesFromTheVersionSection) {
    TestMachine tm("xp");
    // A class name may come through a string of the [Strings] section, with section names in any
    // case and comments cut off. Without a ClassGUID the GUID follows from a known name and is all
    // zeros for an unknown one, which still succeeds. A Class line in another section does not
    // count, and a malformed GUID fails the call although the name is good.
    const struct {
        const char* name;
        std::string text;
        bool ok;
        std::uint32_t error;
        std::string className;
        std::string guid;
    } cases[] = {
        {"both", "[Version]\r\nClass=Printer\r\nClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\n", true, 0,
         "Printer", kPrinterGuid},
        {"name from strings, guid known", "[version]\nClass=%C% ; comment\n[Strings]\nC=\"Image\"\n", true, 0, "Image",
         "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}"},
        {"unknown name", "[Version]\nClass=Gadget\n", true, 0, "Gadget", "{00000000-0000-0000-0000-000000000000}"},
        {"no class", "[Version]\nSignature=x\n[Other]\nClass=Printer\n", false, plat::kErrorInvalidClass, "", ""},
        {"bad guid", "[Version]\nClass=Printer\nClassGUID={123}\n", false, plat::kErrorInvalidClass, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is rewritten in each round, so the answer must follow the file's present
        // text.
        tm.writeFile("C:\\drv\\x.inf", c.text);
        plat::Guid guid;
        std::uint32_t needed = 0;
        // Without a buffer the call fails for good and bad files alike; the last error tells
        // "buffer too small" from a real refusal.
        const bool sized = plat::setupDiGetINFClass("C:\\drv\\x.inf", guid, nullptr, 0, &needed);
        EXPECT_FALSE(sized);
        if (!c.ok) {
            EXPECT_EQ(plat::lastError(), c.error);
            continue;
        }
        ASSERT_EQ(plat::lastError(), plat::kErrorInsufficientBuffer);
        // The size includes the terminator: 8 for "Printer".
        EXPECT_EQ(needed, c.className.size() + 1);
        std::vector<char> name(needed);
        ASSERT_TRUE(plat::setupDiGetINFClass("C:\\drv\\x.inf", guid, name.data(), needed, &needed));
        EXPECT_EQ(std::string(name.data()), c.className);
        EXPECT_EQ(plat::guidText(guid), c.guid);
    }
    plat::Guid guid;
    // The size pointer may be null as well; the missing file is still what gets reported.
    EXPECT_FALSE(plat::setupDiGetINFClass("C:\\drv\\missing.inf", guid, nullptr, 0, nullptr));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
}

TEST(Devices, NodeStatusIsReadableOnlyForPresentDevices) {
    TestMachine tm("xp");
    auto present = usbPrinter("USBPRINT\\A\\1", {"A"});
    auto absent = usbPrinter("USBPRINT\\B\\1", {"B"});
    absent.present = false;
    auto silent = usbPrinter("USBPRINT\\C\\1", {"C"});
    // Present, but its status cannot be read. The answer is the same as for an absent device, so a
    // caller cannot tell the two apart by it.
    silent.statusReadable = false;
    for (const auto& node : {present, absent, silent}) ASSERT_TRUE(plat::addDevice(node));
    // The present-only flag is left out on purpose: the absent device must be in the list to have
    // a number to ask about.
    plat::DevInfo set = plat::setupDiGetClassDevs(nullptr, nullptr, nullptr, plat::kDigcfAllClasses);
    const auto devices = walk(set);
    ASSERT_EQ(devices.size(), 3u);
    std::uint32_t status = 0, problem = 0;
    // The indexes rely on the walk giving A, B and C in that order.
    EXPECT_EQ(plat::cmGetDevNodeStatus(&status, &problem, devices[0].devInst, 0), plat::kCrSuccess);
    EXPECT_EQ(plat::cmGetDevNodeStatus(&status, &problem, devices[1].devInst, 0), plat::kCrNoSuchDevnode);
    EXPECT_EQ(plat::cmGetDevNodeStatus(&status, &problem, devices[2].devInst, 0), plat::kCrNoSuchDevnode);
    plat::setupDiDestroyDeviceInfoList(set);
}

TEST(InfStore, CopiesNumberInfsAndAnswerIdenticalOnesWithTheStoredName) {
    TestMachine tm("xp");
    tm.writeFile("C:\\drv\\a.inf", "[Version]\r\nClass=Printer\r\n");
    tm.writeFile("C:\\drv\\b.inf", "[Version]\r\nClass=Image\r\n");
    // Takes number 0 with a file no copy made, so the first copy has to become oem1.inf.
    tm.writeFile("C:\\WINDOWS\\inf\\oem0.inf", "someone else's\r\n");
    std::string name;
    ASSERT_TRUE(plat::setupCopyOEMInf("C:\\drv\\a.inf", "", plat::kSpostPath, plat::kSpCopyNoOverwrite, name));
    EXPECT_EQ(name, "C:\\WINDOWS\\inf\\oem1.inf");
    EXPECT_EQ(tm.readFile("C:\\WINDOWS\\inf\\oem1.inf"), "[Version]\r\nClass=Printer\r\n");
    // The copy also leaves a precompiled companion of the same number next to the INF.
    EXPECT_TRUE(std::filesystem::exists(tm.host("C:\\WINDOWS\\inf\\oem1.PNF")));

    // The same content is already stored. With the no-overwrite flag that is a failure, yet the
    // stored name is still filled in, so a caller can go on with it.
    EXPECT_FALSE(plat::setupCopyOEMInf("C:\\drv\\a.inf", "", plat::kSpostPath, plat::kSpCopyNoOverwrite, name));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileExists);
    EXPECT_EQ(name, "C:\\WINDOWS\\inf\\oem1.inf");
    // Without the flag the same situation is a success, and again no new number is used up.
    EXPECT_TRUE(plat::setupCopyOEMInf("C:\\drv\\a.inf", "", plat::kSpostPath, 0, name));
    EXPECT_EQ(name, "C:\\WINDOWS\\inf\\oem1.inf");
    // A location passed here is recorded as the source; with an empty one the INF's own folder is,
    // as the listing below shows.
    ASSERT_TRUE(plat::setupCopyOEMInf("C:\\drv\\b.inf", "D:\\media", plat::kSpostPath, 0, name));
    EXPECT_EQ(name, "C:\\WINDOWS\\inf\\oem2.inf");
    EXPECT_FALSE(plat::setupCopyOEMInf("C:\\drv\\none.inf", "", plat::kSpostPath, 0, name));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);

    const auto stored = plat::listInfStore();
    // The file put there by hand and two copies: the repeated and the failed calls added nothing.
    // The first entry has no precompiled companion.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_FALSE(stored[0].precompiled);
    EXPECT_EQ(stored[1].source, "C:\\drv");
    EXPECT_EQ(stored[2].source, "D:\\media");
}

TEST(InfStore, UninstallRefusesAnInfInUseUnlessForced) {
    TestMachine tm("vista");
    tm.writeFile("C:\\drv\\a.inf", "[Version]\r\nClass=Printer\r\n");
    auto node = usbPrinter("USBPRINT\\A\\1", {"USBPRINT\\Vendor1234"});
    ASSERT_TRUE(plat::addDevice(node));
    // Starts as true so that the check below proves the call wrote its answer.
    bool reboot = true;
    // The hardware id matches in any case. The update also copies the INF into the store, under
    // the free name oem0.inf, and notes that name in the device; this is what makes the INF count
    // as in use.
    ASSERT_TRUE(plat::updateDriverForPlugAndPlayDevices(nullptr, "usbprint\\vendor1234", "C:\\drv\\a.inf", 0, &reboot));
    EXPECT_FALSE(reboot);
    plat::DeviceNode updated;
    ASSERT_TRUE(plat::findDevice("USBPRINT\\A\\1", updated));
    EXPECT_EQ(updated.driverInf, "oem0.inf");

    EXPECT_FALSE(plat::setupUninstallOEMInf("oem0.inf", 0, nullptr));
    EXPECT_EQ(plat::lastError(), plat::kErrorInfInUseByDevices);
    // A name that leads out of the INF folder is refused even when forced, so the force flag
    // overrides just the in-use check.
    EXPECT_FALSE(plat::setupUninstallOEMInf("..\\win.ini", plat::kSuoiForceDelete, nullptr));
    EXPECT_EQ(plat::lastError(), plat::kErrorInvalidParameter);
    // The stored name matches in any case, and the precompiled companion must go along with the
    // INF.
    ASSERT_TRUE(plat::setupUninstallOEMInf("OEM0.INF", plat::kSuoiForceDelete, nullptr));
    EXPECT_FALSE(std::filesystem::exists(tm.host("C:\\WINDOWS\\inf\\oem0.inf")));
    EXPECT_FALSE(std::filesystem::exists(tm.host("C:\\WINDOWS\\inf\\oem0.PNF")));
    EXPECT_FALSE(plat::setupUninstallOEMInf("oem0.inf", plat::kSuoiForceDelete, nullptr));
    EXPECT_EQ(plat::lastError(), plat::kErrorFileNotFound);
}

TEST(Devices, DriverUpdateFailsWithTheNumbersCallersTest) {
    TestMachine tm("xp");
    tm.writeFile("C:\\drv\\a.inf", "[Version]\r\nClass=Printer\r\n");
    auto absent = usbPrinter("USBPRINT\\A\\1", {"ID_ABSENT"});
    // The one device with this id is absent, so no row below finds a device to update.
    absent.present = false;
    ASSERT_TRUE(plat::addDevice(absent));
    // The first row has two reasons to fail, no INF and no present device, and the INF is
    // reported. In the last two rows the number in the machine's setting, 1796 or 1223, wins over
    // the missing device.
    const struct {
        const char* name;
        const char* id;
        const char* inf;
        const char* error;
        std::uint32_t expected;
    } cases[] = {
        {"missing INF", "ID_ABSENT", "C:\\drv\\none.inf", "", plat::kErrorFileNotFound},
        {"no present carrier", "ID_ABSENT", "C:\\drv\\a.inf", "", plat::kErrorNoSuchDevinst},
        {"unknown port", "ID_ABSENT", "C:\\drv\\a.inf", "1796", plat::kErrorUnknownPort},
        {"cancelled", "ID_ABSENT", "C:\\drv\\a.inf", "1223", plat::kErrorCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written in each round, empty where no error is forced, so that no number is left from
        // the round before.
        tm.machine().setSetting("update_driver_error", c.error);
        bool reboot = false;
        EXPECT_FALSE(plat::updateDriverForPlugAndPlayDevices(nullptr, c.id, c.inf, 0, &reboot));
        EXPECT_EQ(plat::lastError(), c.expected);
    }
    // An update that fails must not leave its INF behind, though three of the rows name a file
    // that exists.
    EXPECT_TRUE(plat::listInfStore().empty());
}

TEST(Expand, TakesMatchingFilesOutOfACabinetAndRefusesNamesLeavingTheFolder) {
    TestMachine tm("xp");
    tm.writeFile("C:\\src\\driver.cab", plat::makeMszipCabinet({{"unidrv.dll", "UNIDRV"}, {"unires.dll", "UNIRES"},
                                                                {"pscript5.dll", "PS5"}}));
    // The harmless file comes first: an expansion that wrote files while reading would leave it
    // behind before it met the refused name.
    tm.writeFile("C:\\src\\evil.cab", plat::makeMszipCabinet({{"ok.dll", "OK"}, {"..\\boot.ini", "EVIL"}}));
    ASSERT_TRUE(plat::createDirectory("C:\\out"));
    // Arguments are the cabinet, the pattern after "-F:" and the target folder. No match, a
    // missing cabinet, a missing folder and a refused name all end with 1 and write nothing.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> written;
    } cases[] = {
        {"one file", {"C:\\src\\driver.cab", "-F:unidrv.dll", "C:\\out"}, 0, {"unidrv.dll"}},
        {"a pattern", {"C:\\src\\driver.cab", "-F:uni*.dll", "C:\\out"}, 0, {"unidrv.dll", "unires.dll"}},
        {"no match", {"C:\\src\\driver.cab", "-F:none.dll", "C:\\out"}, 1, {}},
        {"missing cabinet", {"C:\\src\\none.cab", "-F:*", "C:\\out"}, 1, {}},
        {"missing folder", {"C:\\src\\driver.cab", "-F:*", "C:\\nowhere"}, 1, {}},
        {"refused name", {"C:\\src\\evil.cab", "-F:*", "C:\\out"}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts with an empty folder, so what is found there comes from this row
        // alone.
        std::filesystem::remove_all(tm.host("C:\\out"));
        ASSERT_TRUE(plat::createDirectory("C:\\out"));
        std::string output;
        EXPECT_EQ(plat::runStandInExpand(c.args, output), c.exitCode) << output;
        // Lists everything in the folder, not just the expected names, so leftovers count as a
        // failure. Directory order is unspecified, hence the sorting on both sides.
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(tm.host("C:\\out")))
            written.push_back(entry.path().filename().string());
        std::sort(written.begin(), written.end());
        auto expected = c.written;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected) << "no private folder or refused file is left behind";
    }
    // This is where "..\boot.ini" would land when joined to C:\out.
    EXPECT_FALSE(std::filesystem::exists(tm.host("C:\\boot.ini")));
    // Holds for the refused cabinet because its row is the last one, and the folder is not emptied
    // after it.
    EXPECT_FALSE(std::filesystem::exists(tm.host("C:\\out\\ok.dll"))) << "a cabinet with a refused name writes nothing";
}

TEST(Expand, RunsAsTheMachinesExpandProgramOnNtOnly) {
    {
        // Lives in a block of its own, so this machine is gone before the next one is made.
        TestMachine tm("xp");
        tm.writeFile("C:\\src\\driver.cab", plat::makeMszipCabinet({{"unidrv.dll", "UNIDRV"}}));
        ASSERT_TRUE(plat::createDirectory("C:\\out"));
        plat::Process process;
        // Goes through process creation with a quoted command line, so the program's place on the
        // machine and the splitting of its arguments are tested along with the expansion.
        ASSERT_TRUE(plat::createProcess("C:\\WINDOWS\\system32\\expand.exe \"C:\\src\\driver.cab\" -F:unidrv.dll \"C:\\out\"",
                                        {}, process));
        // Starts at 99, so the 0 expected below must come from the process.
        std::uint32_t exitCode = 99;
        // The largest value means waiting without a limit.
        ASSERT_TRUE(plat::waitProcess(process, 0xFFFFFFFF, exitCode));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_EQ(tm.readFile("C:\\out\\unidrv.dll"), "UNIDRV");
    }
    TestMachine tm("98");
    EXPECT_EQ(plat::getFileAttributes("C:\\WINDOWS\\SYSTEM\\expand.exe"), plat::kInvalidAttributes);
}

TEST(Devices, TheMachineToolAddsAndShowsDevicesTheStoreAndTheDriverCache) {
    plat::TestMachine tm("xp");
    // Runs the machine tool as a separate process and returns its exit code. The word "DIR" stands
    // for the machine's folder on the host and is replaced wherever it occurs, so no other
    // argument may be that word.
    const auto run = [&](std::vector<std::string> words, std::string* out = nullptr) {
        std::vector<std::string> args{childprocess::machineTool()};
        for (const auto& w : words) args.push_back(w == "DIR" ? tm.root().string() : w);
        return childprocess::runChild(args, out, {}, nullptr);
    };
    EXPECT_EQ(run({"device", "DIR", "add", "USBPRINT\\VENDOR1234\\1", "--hardware-id", "USBPRINT\\Vendor1234",
                   "--hardware-id", "Vendor1234", "--class", "Printer", "--value", "PortName=USB001"}),
              0);
    // Exit code 2 marks arguments that make no sense, here a malformed GUID and then a value
    // without "=". A request that is well formed but refused by the machine gives 1.
    EXPECT_EQ(run({"device", "DIR", "add", "USB\\X\\1", "--class-guid", "{123}"}), 2);
    EXPECT_EQ(run({"device", "DIR", "add", "USB\\X\\1", "--value", "no-equals"}), 2);
    EXPECT_EQ(run({"device", "DIR", "add", "USBPRINT\\VENDOR1234\\1"}), 1) << "the id is taken";
    std::string shown;
    EXPECT_EQ(run({"show", "DIR", "devices"}, &shown), 0);
    // The tool was given just the class name and the id: the GUID follows from the class and the
    // enumerator from the first part of the id. No driver was given, so that field stays empty.
    EXPECT_EQ(shown,
              "USBPRINT\\VENDOR1234\\1 class=Printer {4D36E979-E325-11CE-BFC1-08002BE10318} enumerator=USBPRINT "
              "ids=USBPRINT\\Vendor1234,Vendor1234 driver= \"\"\n\tPortName=USB001\n");
    // Removed as the device manager removes one: the node and its Enum key go.
    EXPECT_EQ(run({"device", "DIR", "remove", "usbprint\\vendor1234\\1"}), 0);
    EXPECT_EQ(run({"device", "DIR", "remove", "USBPRINT\\VENDOR1234\\1"}), 1) << "gone already";
    // Asked in this process, which must see the removal the tool made in another one.
    EXPECT_TRUE(plat::listDevices().empty());
    // A removed id is free again, and a class is not required.
    EXPECT_EQ(run({"device", "DIR", "add", "USBPRINT\\VENDOR1234\\1", "--hardware-id", "Vendor1234"}), 0);

    EXPECT_EQ(run({"driver-cache", "DIR"}), 0);
    EXPECT_TRUE(std::filesystem::exists(tm.host("C:\\WINDOWS\\Driver Cache\\i386\\driver.cab")));
    tm.writeFile("C:\\drv\\a.inf", "[Version]\r\nClass=Printer\r\n");
    std::string stored;
    // Now the other direction: this process stores the INF and the tool, run afterwards, has to
    // list it.
    ASSERT_TRUE(plat::setupCopyOEMInf("C:\\drv\\a.inf", "", plat::kSpostPath, 0, stored));
    EXPECT_EQ(run({"show", "DIR", "infs"}, &shown), 0);
    // The output replaces the earlier text in the string. The source shown is the INF's folder,
    // since no other location was passed.
    EXPECT_EQ(shown, "oem0.inf from C:\\drv\n");
}
