/*
 * Exercises Registry against an emulated machine, checking return values, stored data and the
 * exact text of the debug log. The fixture builds the machine, attaches a log capture to it and
 * adds a Registry for the local computer. Tests seed keys from registry text or through Registry
 * itself, then read back through Registry or the lower-level plat calls. Messages gather over the
 * calls of a test, so a log comparison also covers earlier steps, and an empty log proves that
 * their failures were silent.
 */
#include "foundation/Registry.h"

#include <gtest/gtest.h>

#include "IniFileTestSupport.h"
#include "platform/Errors.h"
#include "platform/Network.h"
#include "platform/RegFile.h"
#include "platform/TestMachine.h"

namespace {

const char* const kKey = "Software\\Test";

class RegistryTest : public ::testing::Test {
protected:
    explicit RegistryTest(const char* profile = "xp") : tm_(profile), log_(tm_) {}

    // Puts the REGEDIT4 header in front, so bodies start directly with a key line. A failed
    // ASSERT_TRUE returns from this helper only: the test is marked as failed but keeps running.
    void import(const std::string& body) {
        std::string error;
        ASSERT_TRUE(plat::importRegText(tm_.machine(), "REGEDIT4\n" + body, error)) << error;
    }
    // Failures come back as marker texts, so a mismatch shows whether the key was missing or its
    // security unreadable. The size goes in as the buffer's capacity and comes out as the length
    // used for the result.
    std::string security(const CStdString& root, const CStdString& path) {
        plat::RegKey key;
        if (!registry_.openKey(root, path, plat::kRegRead, key)) return "<missing>";
        char buffer[128];
        std::uint32_t size = sizeof buffer;
        if (!plat::regGetKeySecurity(key, buffer, &size)) return "<error>";
        return std::string(buffer, size);
    }
    std::string log() const { return log_.text(); }

    // Members are built in this order and destroyed in reverse. The log capture takes the machine,
    // so it has to stay below it.
    plat::TestMachine tm_;
    LogCapture log_;
    Registry registry_;
};

class Registry98Test : public RegistryTest {
protected:
    Registry98Test() : RegistryTest("98") {}
};

}  // namespace

TEST_F(RegistryTest, RootNamesAndClassesRoot) {
    ASSERT_TRUE(registry_.CreateKey("hkcr", ".fix"));
    RegistryValue text;
    text.kind = RegistryValue::kText;
    text.text = "fixfile";
    ASSERT_TRUE(registry_.WriteValue("HKCR", ".fix", "", text));
    // The value written through HKCR turns up below HKLM's Software\Classes, and neither root
    // names nor key paths depend on case.
    EXPECT_EQ(registry_.ReadString("hklm", "software\\classes\\.FIX", ""), "fixfile");
    EXPECT_TRUE(registry_.KeyExists("Hkcu", "Software"));
    EXPECT_TRUE(registry_.CreateKey("HKU", ".DEFAULT\\Software"));
    EXPECT_TRUE(registry_.KeyExists("hku", ".default\\software"));
    EXPECT_TRUE(registry_.KeyExists("HKCC", "Software"));

    EXPECT_FALSE(registry_.KeyExists("HKXX", "Software"));
    EXPECT_EQ(log(), "Registry::getRootKey: invalid root key HKXX\r\n");
}

TEST_F(RegistryTest, RemoteComputers) {
    // The two entries differ in name and flag only. PC1's registry can be opened below, PC2's
    // cannot.
    ASSERT_TRUE(plat::addNetworkComputer({"PC1", true, "admin"}, "pw"));
    ASSERT_TRUE(plat::addNetworkComputer({"PC2", false, "admin"}, "pw"));
    import("[\\\\PC1\\HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion]\n\"SystemRoot\"=\"D:\\\\WINNT\"\n");

    Registry remote("PC1");
    EXPECT_EQ(remote.ReadString("HKLM", "Software\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot"), "D:\\WINNT");
    // The current user and configuration exist only locally: no handle, and nothing logged.
    EXPECT_FALSE(remote.KeyExists("HKCU", "Software"));
    EXPECT_FALSE(remote.CreateKey("HKCC", "Software\\X"));
    EXPECT_EQ(log(), "");

    remote.setComputerName("pc1");  // the same computer: the handles stay
    EXPECT_TRUE(remote.KeyExists("HKLM", "Software\\Microsoft"));
    remote.setComputerName("PC2");
    // The result alone looks like a missing key; only the log tells that the computer was out of
    // reach. It also shows that the handles of PC1, where Software exists, are no longer used.
    EXPECT_FALSE(remote.KeyExists("HKLM", "Software"));
    EXPECT_EQ(log(), "Registry::getRemoteKey: could not access computer PC2 (error 53)\r\n");
    // An empty name leads back to the local registry, hence C:\WINDOWS instead of PC1's D:\WINNT.
    remote.setComputerName("");
    EXPECT_EQ(remote.ReadString("HKLM", "Software\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot"),
              "C:\\WINDOWS");
}

TEST_F(RegistryTest, ReadsEveryKindAndLogsUnsupportedOnes) {
    import("[HKLM\\Software\\Test]\n"
           "\"Text\"=\"hello\"\n"
           "\"Expand\"=hex(2):25,54,45,4d,50,25,00,6a,75,6e,6b,00\n"
           "\"Number\"=dword:ffffffff\n"
           "\"List\"=hex(7):61,00,00,62,00,00\n"
           "\"Bin\"=hex:01,02\n"
           "\"Short\"=hex(4):01,02\n"
           "\"Empty\"=hex(1):\n");
    RegistryValue v;
    // The bytes 61 00, 00, 62 00, 00 are "a", an empty string, "b" and the final terminator. The
    // empty string neither ends the list nor appears in it.
    ASSERT_TRUE(registry_.ReadValue("HKLM", kKey, "List", v));
    EXPECT_EQ(v.kind, RegistryValue::kStringList);
    EXPECT_EQ(v.list, (std::vector<CStdString>{"a", "b"}));

    // Text stops at the first zero byte, so "junk" after %TEMP% is dropped, and the variable is
    // not expanded. Numbers print as signed: ffffffff gives -1. Each list entry gets a leading
    // bar. The two bytes 01 02 are little-endian, 0x0201 = 513.
    const std::pair<const char*, const char*> asText[] = {
        {"Text", "hello"}, {"Expand", "%TEMP%"}, {"Number", "-1"}, {"List", "|a|b"},
        {"Short", "513"},  // two bytes of a number: only those two are read
        {"Missing", ""},   {"Empty", ""},      {"Bin", ""},
    };
    for (const auto& [name, expected] : asText) EXPECT_EQ(registry_.ReadString("HKLM", kKey, name), expected) << name;
    // Missing, Empty and Bin all read as an empty text, but only the unsupported type is logged.
    EXPECT_EQ(log(), "Registry::ReadValue: registry entry Bin had unsupported data type 3\r\n");

    // v still holds the list read above, so kNone proves that a failed read resets the kind.
    EXPECT_FALSE(registry_.ReadValue("HKLM", kKey, "Bin", v));
    EXPECT_EQ(v.kind, RegistryValue::kNone);
    EXPECT_TRUE(registry_.ValueExists("HKLM", kKey, "Text"));
    EXPECT_FALSE(registry_.ValueExists("HKLM", kKey, "Empty"));  // exists, but without data
    EXPECT_FALSE(registry_.ValueExists("HKLM", kKey, "Missing"));
}

TEST_F(RegistryTest, WritesNumbersTextsAndHexText) {
    ASSERT_TRUE(registry_.CreateKey("HKLM", kKey));
    // Digits are taken in pairs. In "zz0f" the pair without a valid digit becomes 00 and
    // conversion goes on with 0F. An empty text still writes a value, one of zero bytes.
    const std::pair<const char*, std::vector<unsigned char>> hex[] = {
        {"ABC", {0xAB, 0xC0}},  // an odd digit gets a "0" at its end
        {"1g", {0x01}},         // one valid leading digit
        {"zz0f", {0x00, 0x0F}},
        {"", {}},
    };
    // The raw key is needed because ReadValue refuses binary data. It is opened once and sees each
    // later write to the same value.
    plat::RegKey key;
    ASSERT_TRUE(registry_.openKey("HKLM", kKey, plat::kRegRead, key));
    for (const auto& [text, bytes] : hex) {
        RegistryValue v;
        v.kind = RegistryValue::kBinary;
        v.text = text;
        ASSERT_TRUE(registry_.WriteValue("HKLM", kKey, "Bin", v)) << text;
        std::uint32_t type = 0;
        std::vector<unsigned char> data;
        ASSERT_TRUE(plat::regGetValue(key, "Bin", type, data));
        EXPECT_EQ(type, plat::kRegBinary);
        EXPECT_EQ(data, bytes) << text;
    }
    RegistryValue number, expand, list, odd;
    number.kind = RegistryValue::kNumber;
    // The top bit is set, so reading it back as signed text gives 2147483649 - 4294967296 =
    // -2147483647.
    number.number = 0x80000001u;
    expand.kind = RegistryValue::kExpandText;
    expand.text = "%SystemRoot%\\x";
    list.kind = RegistryValue::kStringList;
    odd.kind = 9;
    ASSERT_TRUE(registry_.WriteValue("HKLM", kKey, "N", number));
    ASSERT_TRUE(registry_.WriteValue("HKLM", kKey, "E", expand));
    EXPECT_EQ(registry_.ReadString("HKLM", kKey, "N"), "-2147483647");
    RegistryValue back;
    ASSERT_TRUE(registry_.ReadValue("HKLM", kKey, "E", back));
    EXPECT_EQ(back.kind, RegistryValue::kExpandText);
    EXPECT_EQ(back.text, "%SystemRoot%\\x");

    // Lists can be read but not written. The kind alone decides this, and the log names it, while
    // an unknown kind such as 9 is logged by its number.
    EXPECT_FALSE(registry_.WriteValue("HKLM", kKey, "L", list));
    EXPECT_FALSE(registry_.WriteValue("HKLM", kKey, "O", odd));
    EXPECT_FALSE(registry_.WriteValue("HKLM", "Software\\NoSuchKey", "N", number));  // the key is not made
    EXPECT_FALSE(registry_.KeyExists("HKLM", "Software\\NoSuchKey"));
    // Value names ignore case, so "n" removes "N" and the second call finds nothing. Unlike the
    // write to a missing key above, this failure is logged.
    EXPECT_TRUE(registry_.DeleteValue("HKLM", kKey, "n"));
    EXPECT_FALSE(registry_.DeleteValue("HKLM", kKey, "N"));
    EXPECT_EQ(log(),
              "Registry::WriteValue: unsupported registry type Reg_Multi_String\r\n"
              "Registry::WriteValue: unsupported registry type 9\r\n"
              "Registry::DeleteValue: RegDeleteValue returned error code2\r\n");
}

TEST_F(RegistryTest, CreateKeyWalksThePath) {
    // Missing parents are made on the way, and one trailing backslash is accepted.
    EXPECT_TRUE(registry_.CreateKey("HKLM", "Software\\A\\B\\"));
    EXPECT_TRUE(registry_.KeyExists("HKLM", "Software\\A\\B"));
    EXPECT_TRUE(registry_.CreateKey("HKLM", "software\\a\\b"));
    plat::RegKey a;
    ASSERT_TRUE(registry_.openKey("HKLM", "Software\\A", plat::kRegRead, a));
    std::string name;
    // A has exactly one subkey, still spelled "B": the lower-case call opened the existing key,
    // and the trailing backslash made no extra one.
    ASSERT_TRUE(plat::regEnumKey(a, 0, name));
    EXPECT_EQ(name, "B");
    EXPECT_FALSE(plat::regEnumKey(a, 1, name));
    // A doubled backslash ends the walk there.
    EXPECT_TRUE(registry_.CreateKey("HKLM", "Software\\C\\\\D"));
    EXPECT_TRUE(registry_.KeyExists("HKLM", "Software\\C"));
    EXPECT_FALSE(registry_.KeyExists("HKLM", "Software\\C\\D"));
    EXPECT_EQ(log(), "");
    // Opening is stricter than creating. A doubled backslash is an error that gets logged, whereas
    // the merely absent C\D above was silent.
    EXPECT_FALSE(registry_.KeyExists("HKLM", "Software\\\\C"));
    EXPECT_EQ(log(), "Registry::openKey: could not open key Software\\\\C (error code 161)\r\n");
}

TEST_F(RegistryTest, KeySecurityIsInheritedUnlessEveryoneIsAskedFor) {
    ASSERT_TRUE(registry_.CreateKey("HKLM", "Software\\Plain", false));
    // Sub needs its Everyone list before Copied is created below it, because Copied takes over the
    // list its parent has.
    ASSERT_TRUE(registry_.CreateKey("HKLM", "Software\\Open\\Sub", false, true));
    ASSERT_TRUE(registry_.CreateKey("HKLM", "Software\\Open\\Sub\\Copied"));
    ASSERT_TRUE(registry_.CreateKey("HKLM", "Software\\Open\\Sub\\Plain", false));
    ASSERT_TRUE(registry_.CreateKey("HKLM", "Software\\Copied"));
    // The fourth argument applies to each key made on the way, so Open gets the Everyone list as
    // well as Sub. With false as third argument a key just inherits, even below Sub.
    // Software\Copied copies too, but from a parent without such a list.
    const std::pair<const char*, const char*> cases[] = {
        {"Software\\Plain", plat::kKeySecurityInherited},
        {"Software\\Open", plat::kKeySecurityEveryoneFull},
        {"Software\\Open\\Sub", plat::kKeySecurityEveryoneFull},
        {"Software\\Open\\Sub\\Copied", plat::kKeySecurityEveryoneFull},  // the parent's list, copied
        {"Software\\Open\\Sub\\Plain", plat::kKeySecurityInherited},
        {"Software\\Copied", plat::kKeySecurityInherited},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(security("HKLM", path), expected) << path;
    EXPECT_EQ(log(), "");
}

TEST_F(Registry98Test, NoKeySecurityOnNineX) {
    // Asking for access for everyone still creates the key on this system; only the special
    // permission is left out, with a message. The plain CreateKey below adds none.
    ASSERT_TRUE(registry_.CreateKey("HKLM", "Software\\Open", false, true));
    EXPECT_TRUE(registry_.KeyExists("HKLM", "Software\\Open"));
    ASSERT_TRUE(registry_.CreateKey("HKLM", "Software\\Inherit"));
    // The expected text ends with a line break, which this supplies after CreateKey's message.
    getDebugLog() << std::endl;
    EXPECT_EQ(log(),
              "Registry::CreateKey: Can't find ADVAPI32.dll on the system.  Can't create key with special "
              "permission. \r\n");
}

TEST_F(RegistryTest, DeleteEmptyKeyClimbsWhileParentsBecomeEmpty) {
    import("[HKLM\\Software\\A\\B]\n@=\"only the default\"\n[HKLM\\Software\\X\\Y]\n[HKLM\\Software\\X\\Z]\n");
    // A default value does not count as content, but a subkey does, which is why A is not empty.
    EXPECT_TRUE(registry_.isKeyEmpty("HKLM", "Software\\A\\B"));
    EXPECT_FALSE(registry_.isKeyEmpty("HKLM", "Software\\A"));
    EXPECT_FALSE(registry_.DeleteEmptyKey("HKLM", "", true));

    // Once B is gone A has no subkeys left and goes too.
    EXPECT_TRUE(registry_.DeleteEmptyKey("HKLM", "Software\\A\\B", true));
    EXPECT_FALSE(registry_.KeyExists("HKLM", "Software\\A"));
    EXPECT_TRUE(registry_.KeyExists("HKLM", "Software"));  // not empty: the walk stops there
    // Y goes, but its sibling Z keeps X in place.
    EXPECT_TRUE(registry_.DeleteEmptyKey("HKLM", "Software\\X\\Y", true));
    EXPECT_TRUE(registry_.KeyExists("HKLM", "Software\\X\\Z"));
    // With false the walk does not climb, so X stays although it has just become empty.
    EXPECT_TRUE(registry_.DeleteEmptyKey("HKLM", "Software\\X\\Z", false));
    EXPECT_TRUE(registry_.KeyExists("HKLM", "Software\\X"));
    EXPECT_FALSE(registry_.DeleteEmptyKey("HKLM", "Software\\Missing", true));
    EXPECT_EQ(log(), "");
}

TEST_F(RegistryTest, CleanKeyKeepsWhatHoldsValuesDeleteKeyRemovesAll) {
    const char* tree = "[HKLM\\Software\\T\\Keep]\n\"named\"=\"1\"\n[HKLM\\Software\\T\\Empty\\Deeper]\n";
    import(tree);
    // False means that the key itself survived, not that nothing changed: Empty and Deeper are
    // gone, while Keep and its parent T stay because of the named value.
    EXPECT_FALSE(registry_.CleanKey("HKLM", "Software\\T"));
    EXPECT_TRUE(registry_.KeyExists("HKLM", "Software\\T\\Keep"));
    EXPECT_FALSE(registry_.KeyExists("HKLM", "Software\\T\\Empty"));

    import("[HKLM\\Software\\T\\Keep]\n\"named\"=-\n");
    // The import above removed the named value, so nothing holds the tree any more and T goes as
    // well.
    EXPECT_TRUE(registry_.CleanKey("HKLM", "Software\\T\\"));
    EXPECT_FALSE(registry_.KeyExists("HKLM", "Software\\T"));

    import(tree);
    // Unlike CleanKey, this removes Keep together with its value.
    EXPECT_TRUE(registry_.DeleteKey("HKLM", "Software\\T\\"));
    EXPECT_FALSE(registry_.KeyExists("HKLM", "Software\\T"));
    EXPECT_TRUE(registry_.KeyExists("HKLM", "Software"));
    EXPECT_EQ(log(), "");
}

TEST_F(RegistryTest, WholeRootsAreNeverDeletedOrCleaned) {
    import("[HKCU\\Software\\Keep]\n");
    // A path of nothing but backslashes means the root itself, just like an empty one.
    for (const char* path : {"", "\\", "\\\\\\"}) {
        EXPECT_FALSE(registry_.DeleteKey("HKCU", path));
        EXPECT_FALSE(registry_.CleanKey("HKCU", path));
    }
    EXPECT_TRUE(registry_.KeyExists("HKCU", "Software\\Keep"));
    std::string expected;
    // Each of the three paths logs a pair, the delete before the clean, in the order of the calls
    // above.
    for (int i = 0; i < 3; ++i)
        expected += "Registry::DeleteKey: refused to delete the whole root key HKCU\r\n"
                    "Registry::CleanKey: refused to clean the whole root key HKCU\r\n";
    EXPECT_EQ(log(), expected);
}

TEST_F(RegistryTest, DeleteKeyLogsWhatItCannotDelete) {
    EXPECT_FALSE(registry_.DeleteKey("HKLM", "Software\\Missing"));
    EXPECT_EQ(log(), "");
    import("[HKLM\\Software\\T]\n");
    // One trailing backslash is accepted elsewhere, but two make the path invalid. The key stays,
    // and the path is logged as it was passed.
    EXPECT_FALSE(registry_.DeleteKey("HKLM", "Software\\T\\\\"));
    EXPECT_TRUE(registry_.KeyExists("HKLM", "Software\\T"));
    EXPECT_EQ(log(), "Registry::openKey: could not open key Software\\T\\\\ (error code 161)\r\n");
}
