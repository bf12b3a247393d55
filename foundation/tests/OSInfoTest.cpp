/*
 * Checks how OSInfo works out the Windows type, version, bitness and tag list. One test runs over
 * whole machine profiles, two write single registry values over one profile, and the last builds
 * OSInfo from a bare type number. OSInfo reads the registry while it is being constructed, so each
 * case writes its values first and creates a new object afterwards. The simulated machine has to
 * exist before the log capture and before any registry access.
 */
#include "foundation/OSInfo.h"

#include <gtest/gtest.h>

#include "IniFileTestSupport.h"
#include "foundation/Registry.h"
#include "platform/TestMachine.h"

namespace {

using Tags = std::vector<CStdString>;

// GetOsTags appends to the list it is given, so a new list is used to get the tags of this object
// alone.
Tags tagsOf(const OSInfo& os) {
    Tags tags;
    os.GetOsTags(tags);
    return tags;
}

const char* const kWindowsKey = "Software\\Microsoft\\Windows\\CurrentVersion";
const char* const kNtKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";

// The ASSERT lines leave only this helper: after a failed write the calling test is marked as
// failed but still runs on. The key is created on each call, so CreateKey has to succeed for a key
// that already exists.
void writeText(const char* path, const char* name, const char* text) {
    Registry registry;
    RegistryValue value;
    value.kind = RegistryValue::kText;
    value.text = text;
    ASSERT_TRUE(registry.CreateKey("HKLM", path));
    ASSERT_TRUE(registry.WriteValue("HKLM", path, name, value));
}

}  // namespace

TEST(OSInfo, EveryMachineProfile) {
    struct Case {
        const char* profile;
        int type;
        unsigned major, minor;
        bool is64;
        Tags tags;
    };
    // Tags are compared as ordered lists, so a tag that moves fails the test as surely as one that
    // is missing. The service pack tag comes last in each row. The "98" and "98se" rows share
    // version 4.10 and differ only in the type and the extra "98SE" tag.
    const Case cases[] = {
        {"95", OSInfo::kWin95, 4, 0, false, {"95", "9X", "X86", "NOSP"}},
        {"98", OSInfo::kWin98, 4, 10, false, {"98", "9X", "X86", "NOSP"}},
        {"98se", OSInfo::kWin98SE, 4, 10, false, {"98", "98SE", "9X", "X86", "NOSP"}},
        {"me", OSInfo::kWinME, 4, 90, false, {"ME", "9X", "X86", "NOSP"}},
        {"nt4", OSInfo::kWinNT4, 4, 0, false, {"NT", "NT_XP", "NT_VISTA", "X86", "NTSP6"}},
        {"2000", OSInfo::kWin2000, 5, 0, false,
         {"2K", "2K_ONLY", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86", "2KNOSP"}},
        {"xp", OSInfo::kWinXP, 5, 1, false,
         {"XP", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86", "XPX86", "XPSP2"}},
        {"xp64", OSInfo::kWinXP, 5, 1, true,
         {"XP", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X64", "XPX64", "XPSP2"}},
        {"2003", OSInfo::kWin2003, 5, 2, false,
         {"2K", "2K3", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X86", "2K3SP1"}},
        {"200364", OSInfo::kWin2003, 5, 2, true,
         {"2K", "2K3", "NT_XP", "2K_XP", "NT_VISTA", "2K_VISTA", "X64", "2K3X64", "2K3SP1"}},
        {"vista", OSInfo::kWinVista, 6, 0, false, {"VISTA", "NT_VISTA", "2K_VISTA", "X86", "VISTANOSP"}},
        {"vista64", OSInfo::kWinVista, 6, 0, true, {"VISTA", "NT_VISTA", "2K_VISTA", "VISTA64", "X64", "VISTANOSP"}},
    };
    for (const auto& c : cases) {
        // Machine, log and OSInfo live for one pass. They are destroyed in reverse order, so the
        // log goes before the machine it was built on.
        plat::TestMachine tm(c.profile);
        LogCapture log(tm);
        OSInfo os;
        EXPECT_EQ(os.GetType(), c.type) << c.profile;
        EXPECT_EQ(os.GetMajorVersion(), c.major) << c.profile;
        EXPECT_EQ(os.GetMinorVersion(), c.minor) << c.profile;
        EXPECT_EQ(os.Is64Bit(), c.is64) << c.profile;
        EXPECT_EQ(isWow64Process(), c.is64) << c.profile;
        EXPECT_EQ(tagsOf(os), c.tags) << c.profile;
        // A recognised system must not log anything.
        EXPECT_EQ(log.text(), "") << c.profile;
    }
}

TEST(OSInfo, NineXVersionNumbers) {
    plat::TestMachine tm("98");
    LogCapture log(tm);
    struct Case {
        const char* version;
        const char* sub;
        int type;
        const char* logged;
    };
    // The sub-version letter counts only for 4.10: " A " and " a" both give 98SE, so spaces and
    // case are ignored, while the same " A " with 4.00 stays 95. A version without a dot, "4", is
    // read as minor 0.
    const Case cases[] = {
        {"4.10.2222", " A ", OSInfo::kWin98SE, ""},
        {"4.10.2222", " a", OSInfo::kWin98SE, ""},
        {"4.10.2222", " ", OSInfo::kWin98, ""},
        {"4.10.2222", " B ", OSInfo::kWin98, ""},
        {"4.00.950", " A ", OSInfo::kWin95, ""},
        {"4.90.3000", "", OSInfo::kWinME, ""},
        {"4", "", OSInfo::kWin95, ""},
        {"5.0", "", OSInfo::kUnknown, "OSInfo::initialize: invalid 9X version (major: 5, minor: 0)\r\n"},
    };
    for (const auto& c : cases) {
        writeText(kWindowsKey, "VersionNumber", c.version);
        writeText(kWindowsKey, "SubVersionNumber", c.sub);
        // The log grows over all the cases. Its length is noted just before OSInfo is built, so
        // the substr below leaves only what this case logged.
        std::string before = log.text();
        OSInfo os;
        EXPECT_EQ(os.GetType(), c.type) << c.version << "/" << c.sub;
        EXPECT_EQ(log.text().substr(before.size()), c.logged) << c.version;
        // This holds for the 5.0 row too: on a 9x machine, major 5 does not make the system NT.
        EXPECT_FALSE(os.IsNT());
    }
}

TEST(OSInfo, NtVersionsAndServicePacks) {
    plat::TestMachine tm("xp64");
    LogCapture log(tm);
    struct Case {
        const char* version;
        const char* product;
        const char* csd;
        int type;
        bool is64;  // majors 5 and 6 take the machine's 64-bit flag (this machine has it)
        const char* lastTag;
        const char* logged;
    };
    // For 5.2 the product name decides between XP and 2003, ignoring case and trailing text
    // ("server 2003x"). The pack number is the first one found: "Service Pack 1, v.1830" gives
    // SP1, "6a" gives SP6, and no digit gives NOSP. Both 5.3 and 7.0 are unknown types, but 5.3
    // logs nothing and still gets a bare "SP3", whereas 7.0 is logged and ends in "NOSP" in spite
    // of its pack 3.
    const Case cases[] = {
        {"5.2", "Microsoft Windows XP", "Service Pack 2", OSInfo::kWinXP, true, "XPSP2", ""},
        {"5.2", "Microsoft Windows Server 2003", "Service Pack 1, v.1830", OSInfo::kWin2003, true, "2K3SP1", ""},
        {"5.2", "Microsoft Windows server 2003x", "", OSInfo::kWin2003, true, "2K3NOSP", ""},
        {"5.0", "", "Service Pack", OSInfo::kWin2000, true, "2KNOSP", ""},
        {"5.0", "", "4", OSInfo::kWin2000, true, "2KSP4", ""},
        {"4.0", "", "Service Pack 6a", OSInfo::kWinNT4, false, "NTSP6", ""},
        {"6.1", "", "Service Pack 1", OSInfo::kWinVista, true, "VISTASP1", ""},
        {"5.3", "", "Service Pack 3", OSInfo::kUnknown, true, "SP3", ""},
        {"7.0", "", "Service Pack 3", OSInfo::kUnknown, false, "NOSP",
         "OSInfo::initialize: invalid NT version (major: 7, minor 0)\r\n"},
    };
    for (const auto& c : cases) {
        writeText(kNtKey, "CurrentVersion", c.version);
        writeText(kNtKey, "ProductName", c.product);
        writeText(kNtKey, "CSDVersion", c.csd);
        std::string before = log.text();
        OSInfo os;
        EXPECT_EQ(os.GetType(), c.type) << c.version << " " << c.product;
        Tags tags = tagsOf(os);
        // Calling back() on an empty vector is undefined, so the test stops here if there are no
        // tags.
        ASSERT_FALSE(tags.empty());
        EXPECT_EQ(tags.back(), c.lastTag) << c.version << " " << c.csd;
        EXPECT_EQ(log.text().substr(before.size()), c.logged) << c.version;
        EXPECT_EQ(os.Is64Bit(), c.is64) << c.version;
    }

    Registry registry;
    // Product name and service pack are still there from the last case. Without CurrentVersion
    // they are not enough to identify the system.
    ASSERT_TRUE(registry.DeleteValue("HKLM", kNtKey, "CurrentVersion"));
    std::string before = log.text();
    OSInfo missing;
    EXPECT_EQ(missing.GetType(), OSInfo::kUnknown);
    EXPECT_EQ(log.text().substr(before.size()), "OSInfo::initialize: could not locate version info in the registry!\r\n");
}

TEST(OSInfo, TypeConstructorAndPredicates) {
    struct Case {
        int type;
        bool is9x, isNT, is2000, isXP, isVista, is64;
    };
    // The predicates build on each other: 6 is XP or later and therefore also 2000 or later and
    // NT. Type 8 belongs to neither family and sets only the 64-bit flag, and -1 answers no to
    // everything.
    const Case cases[] = {
        {-1, false, false, false, false, false, false}, {0, true, false, false, false, false, false},
        {3, true, false, false, false, false, false},   {4, false, true, false, false, false, false},
        {5, false, true, true, false, false, false},    {6, false, true, true, true, false, false},
        {7, false, true, true, true, false, false},     {8, false, false, false, false, false, true},
        {9, false, true, true, true, true, false},
    };
    for (const auto& c : cases) {
        OSInfo os(c.type);
        EXPECT_EQ(os.Is9x(), c.is9x) << c.type;
        EXPECT_EQ(os.IsNT(), c.isNT) << c.type;
        EXPECT_EQ(os.Is2000OrLater(), c.is2000) << c.type;
        EXPECT_EQ(os.IsXPOrLater(), c.isXP) << c.type;
        EXPECT_EQ(os.IsVista(), c.isVista) << c.type;
        EXPECT_EQ(os.Is64Bit(), c.is64) << c.type;
        // Building from a type number does not fill in a version number.
        EXPECT_EQ(os.GetMajorVersion(), 0u);
    }
    // For type 8, "X64" serves both as the architecture tag and as the prefix of the service pack
    // tag. Type -1 gets no architecture tag at all.
    EXPECT_EQ(tagsOf(OSInfo(8)), (Tags{"X64", "X64NOSP"}));
    EXPECT_EQ(tagsOf(OSInfo(-1)), (Tags{"NOSP"}));
    // Shows that existing entries are kept and the new tags follow them.
    Tags appended{"first"};
    OSInfo(1).GetOsTags(appended);
    EXPECT_EQ(appended, (Tags{"first", "98", "9X", "X86", "NOSP"}));
}
