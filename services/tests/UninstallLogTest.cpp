#include "services/UninstallLog.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/KeptFolders.h"
#include "foundation/StringTokenizer.h"
#include "foundation/tests/IniFileTestSupport.h"
#include "services/UninstallLogIndex.h"
#include "services/tests/UninstallLogTestSupport.h"
#include "platform/Files.h"
#include "platform/TestMachine.h"

namespace {

using Str = CStdString;
using Names = std::vector<Str>;

Names children(const UninstallLog& log, const char* component, bool all) {
    Names out;
    log.getChildren(component, out, all);
    return out;
}

class UninstallLogTest : public ::testing::Test {
protected:
    plat::TestMachine tm{"xp"};
    DebugLogCatcher capture{tm};
    UninstallLog log{2};
};

}  // namespace

TEST_F(UninstallLogTest, ItemsGoToTheSectionOfTheirTypeAndOwner) {
    log.SetProductKey("P1");
    EXPECT_TRUE(log.addItem(kUnstFile, "c", "C:\\a.dll"));
    EXPECT_TRUE(log.addItem(kUnstFolder, "c", "C:\\dir"));
    EXPECT_TRUE(log.addItem(kUnstRegKey, "c", "HKLM,Software\\Q"));
    EXPECT_TRUE(log.addItem(kUnstSpecial, "c", "Flag"));
    EXPECT_TRUE(log.addItem(kUnstFile, "Install", "C:\\root.txt"));
    log.setCurrentComponent("cur");
    EXPECT_TRUE(log.addItem(kUnstService, "", "Svc"));
    EXPECT_EQ(dumpIni(log),
              "[c_Files,P1] C:\\a.dll=1 C:\\dir=2\n"
              "[c_Reg,P1] HKLM,Software\\Q=2\n"
              "[c_Special,P1] Flag=\n"
              "[Install_Files] C:\\root.txt=1\n"
              "[cur_Service,P1] Svc=1\n");

    // Only Shared read as the number 1, in the section without owner, makes a component shared.
    struct Case {
        const char* shared;
        const char* section;
    } cases[] = {{"1", "s_Files"}, {"01", "s_Files"}, {"2", "s_Files,P1"}, {"x", "s_Files,P1"}};
    for (const Case& c : cases) {
        UninstallLog l(2);
        l.SetProductKey("P1");
        l.SetValue("s_Special", "Shared", c.shared);
        l.addItem(kUnstFile, "s", "f");
        EXPECT_NE(l.GetSection(c.section), nullptr) << c.shared;
    }

    // A component that becomes shared, or stops being shared, has its sections named anew.
    EXPECT_EQ(log.getSection(kUnstFile, "s"), "s_Files,P1");
    log.AddComponent("s", "Install", true);
    EXPECT_EQ(log.getSection(kUnstFile, "s"), "s_Files");
    log.SetValue("s_Special", "Shared", "0");
    EXPECT_EQ(log.getSection(kUnstFile, "s"), "s_Files,P1");
    log.SetProductKey("P2");
    EXPECT_EQ(log.getSection(kUnstFile, "s"), "s_Files,P2");

    UninstallLog anonymous(2);
    EXPECT_EQ(anonymous.getSection(kUnstRegValue, "c"), "c_Reg");
}

TEST_F(UninstallLogTest, ItemsAreReadByKindAndRemovedWithTheirEmptySection) {
    log.SetProductKey("P1");
    log.addItem(kUnstRegValue, "c", "HKLM,K,v");
    log.addItem(kUnstRegKey, "c", "HKLM,K");
    log.addItem(kUnstFile, "c", "f1");
    CStdStringList values(CStdStringList::kRejectDuplicates), keys(CStdStringList::kRejectDuplicates);
    log.getItems(kUnstRegValue, "c", values);
    log.getItems(kUnstRegKey, "c", keys);
    EXPECT_EQ(Names(values.begin(), values.end()), Names{"HKLM,K,v"});
    EXPECT_EQ(Names(keys.begin(), keys.end()), Names{"HKLM,K"});
    EXPECT_TRUE(log.hasItem(kUnstFolder, "c", "F1"));  // any entry of the section, any case

    EXPECT_TRUE(log.removeItem(kUnstFile, "c", "F1"));
    EXPECT_EQ(log.GetSection("c_Files,P1"), nullptr);
    EXPECT_FALSE(log.removeItem(kUnstFile, "c", "f1"));
    EXPECT_TRUE(log.removeItem(kUnstRegKey, "c", "HKLM,K"));
    EXPECT_NE(log.GetSection("c_Reg,P1"), nullptr);

    // The kind of an entry is its value read as a number, as strtol reads it.
    for (const char* value : {"2", " 2", "\t+2", "002", "2x", "2 1", "-2", "20", "0x2", "", "1", "+1", "01.5", "x1",
                              "99999999999999999999", "-99999999999999999999"}) {
        UninstallLog l(2);
        l.SetProductKey("P1");
        l.AddComponent("k", "Install", false);
        l.SetValue("k_Files,P1", "C:\\k", value);
        l.SetValue("k_Reg,P1", "HKLM,K,v", value);
        const long kind = std::strtol(value, nullptr, 10);
        for (unsigned type : {kUnstFile, kUnstFolder, kUnstRegValue, kUnstRegKey}) {
            CStdStringList items(CStdStringList::kRejectDuplicates);
            l.getItems(type, "k", items);
            EXPECT_EQ(items.size(), kind == (type == kUnstFolder || type == kUnstRegKey ? 2 : 1) ? 1u : 0u)
                << "\"" << value << "\" " << type;
        }
        // A registry record names a key's place or a value's by its kind.
        EXPECT_EQ(l.countItemReferences(kUnstRegKey, "HKLM,K,v"), kind == 2 ? 1 : 0) << value;
    }

    // An unknown type is logged and touches nothing.
    const std::string before = dumpIni(log);
    EXPECT_FALSE(log.addItem(9, "c", "x"));
    EXPECT_FALSE(log.removeItem(9, "c", "HKLM,K,v"));
    EXPECT_EQ(dumpIni(log), before);
    EXPECT_TRUE(capture.has("UninstallLog::getSection: invalid item type 9"));
}

TEST_F(UninstallLogTest, CommaListsInSettings) {
    struct Case {
        const char* op;  // "+" add, "-" remove
        const char* before;
        const char* item;
        const char* after;  // null: the setting was not written
    } cases[] = {
        {"+", "a, b", "B", nullptr}, {"+", "a, b", "c", "a, b,c"}, {"+", "a,", "c", "a,c"}, {"+", "", "c", "c"},
        {"-", "a,b,a", "a", "b"},    {"-", "a", "a", ""},          {"-", "a,b", "x", nullptr},
    };
    for (const Case& c : cases) {
        UninstallLog l(2);
        l.SetProductKey("P1");
        if (*c.before) l.setSpecial("c", "L", c.before);
        if (*c.op == '+') {
            l.addToList("c", "L", c.item);
        } else {
            l.removeFromList("c", "L", c.item);
        }
        const Str expected = c.after ? c.after : c.before;
        EXPECT_EQ(l.getSpecial("c", "L"), expected) << c.op << c.before << " " << c.item;
        EXPECT_EQ(l.isInList("c", "L", "A"), expected.find('a') != std::string::npos) << c.before;
    }

    log.SetProductKey("P1");
    EXPECT_FALSE(log.isInstalledByOthers("c"));
    log.setSpecial("c", "InstalledBy", "p1");
    EXPECT_FALSE(log.isInstalledByOthers("c"));
    log.setSpecial("c", "InstalledBy", "P1,P2");
    EXPECT_TRUE(log.isInstalledByOthers("c"));

    log.setSpecial("c", "RequiredBy", "Tool A, ,Tool B,");
    Names required{"first"};
    log.getRequiredBy("c", required);
    EXPECT_EQ(required, (Names{"first", "Tool A", "Tool B"}));
}

// getRequiredBy finds the settings section through an index of the sections; it must read the
// section getSpecial reads, for every owner and after the log's sections change.
TEST_F(UninstallLogTest, RequirementsAreReadFromTheSectionGetSpecialReads) {
    auto addSection = [&](const char* name, const char* requiredBy, const char* shared) {
        auto* section = new IniSection(name);
        if (shared) section->AddValue("Shared", shared);
        section->AddValue("RequiredBy", requiredBy);
        log.AddSection(section);
    };
    addSection("S_Special", "from plain", "1");
    addSection("S_Special,P1", "not read: S is shared", nullptr);
    addSection("A_Special", "read without owner", nullptr);
    addSection("a_special,p1", "from owned", nullptr);
    addSection("N_Special", "Shared=2 is not shared", "2");
    addSection("Install_Special", "root", nullptr);
    addSection("E_Special,P1", "first", nullptr);
    addSection("e_SPECIAL,P1", "hidden behind the first", nullptr);
    addSection("F,G_Special,P1", "a comma in the name", nullptr);
    addSection("X_Special,P1_Special", "the owner's name ends alike", nullptr);
    addSection("X_Special", "X", nullptr);

    auto viaGetSpecial = [&](const char* component) {
        Names expected;
        StringTokenizer(log.getSpecial(component, "RequiredBy"), ',', StringTokenizer::kTrim).getAllTokens(expected);
        expected.erase(std::remove(expected.begin(), expected.end(), Str()), expected.end());
        return expected;
    };
    const char* components[] = {"S", "s", "A", "N", "install", "E", "F,G", "X", "X_Special,P1", "missing", ""};
    struct Step {
        const char* owner;
        std::function<void()> change;
    } steps[] = {
        {"P1", [] {}},
        {"", [] {}},
        {"p1", [] {}},
        {"P1_Special", [] {}},
        {"P1", [&] { log.RemoveSection("E_Special,P1", false); }},             // the second one shows
        {"P1", [&] { log.setSpecial("missing", "RequiredBy", "new, one"); }},  // a section added
        {"P1", [&] { log.setSpecial("A", "RequiredBy", "changed"); }},         // a value changed
        {"P1", [&] { log.SetValue("N_Special", "Shared", "1"); }},
        {"P1", [&] { log.setCurrentComponent("A"); }},
        {"P1", [&] { log.Clear(); }},
    };
    for (const Step& step : steps) {
        step.change();
        log.SetProductKey(step.owner);
        for (const char* component : components) {
            Names required{"kept"};
            log.getRequiredBy(component, required);
            Names expected{"kept"};
            for (Str& element : viaGetSpecial(component)) expected.push_back(element);
            EXPECT_EQ(required, expected) << "owner " << step.owner << ", component " << component;
        }
    }

    // A few answers spelled out, so that the comparison above is not of two equal faults.
    UninstallLog small(2);
    small.SetProductKey("P1");
    small.SetValue("S_Special", "Shared", "1");
    small.SetValue("S_Special", "RequiredBy", "Viewer,Fonts");
    small.SetValue("S_Special,P1", "RequiredBy", "Wrong");
    small.SetValue("A_Special,p1", "RequiredBy", " Tools");
    Names required;
    small.getRequiredBy("s", required);
    small.getRequiredBy("a", required);
    EXPECT_EQ(required, (Names{"Viewer", "Fonts", "Tools"}));
}

TEST_F(UninstallLogTest, TwoProductsShareAComponent) {
    log.SetProductKey("P1");
    EXPECT_TRUE(log.AddComponent("A", "Install", false));
    EXPECT_EQ(dumpIni(log), "[Install] A,P1=1\n");
    EXPECT_TRUE(log.AddComponent("B", "A", false));
    EXPECT_TRUE(log.AddComponent("S", "Install", true));
    log.SetProductKey("P2");
    EXPECT_TRUE(log.AddComponent("S", "Install", true));
    EXPECT_TRUE(log.AddComponent("A", "Install", false));
    EXPECT_EQ(dumpIni(log),
              "[Install] A,P1=1 S=1 A,P2=1\n"
              "[A,P1] B,P1=1\n"
              "[S_Special] Shared=1 InstalledBy=P1,P2\n");

    EXPECT_EQ(children(log, "Install", false), (Names{"A", "S"}));
    log.SetProductKey("P1");
    EXPECT_EQ(children(log, "Install", false), (Names{"A", "S"}));
    EXPECT_EQ(children(log, "A", false), Names{"B"});
    log.SetProductKey("P3");
    EXPECT_EQ(children(log, "Install", false), Names{});
    EXPECT_EQ(children(log, "Install", true), (Names{"A", "A", "S"}));
    CStdStringList unique(CStdStringList::kRejectDuplicates);
    log.getChildren("Install", unique, true);
    EXPECT_EQ(Names(unique.begin(), unique.end()), (Names{"A", "S"}));

    log.SetProductKey("P1");
    EXPECT_TRUE(log.isLogged("B", true));
    EXPECT_FALSE(log.isLogged("X", false));
    CStdStringList owners(0);
    log.getOwners(owners);
    EXPECT_EQ(Names(owners.begin(), owners.end()), (Names{"", "P1", "P2"}));

    // P1 drops out of the shared component; P2 still has it.
    EXPECT_TRUE(log.isInstalledByOthers("S"));
    EXPECT_TRUE(log.RemoveComponent("S", true));
    EXPECT_EQ(log.getSpecial("S", "InstalledBy"), "P2");
    EXPECT_EQ(children(log, "Install", false), Names{"A"});

    EXPECT_FALSE(log.AddComponent("install", "Install", false));
    EXPECT_TRUE(capture.has("UninstallLog::AddComponent: install: cannot be the same as its parent"));
    const std::string before = dumpIni(log);
    EXPECT_TRUE(log.AddComponent("Z", "", false));
    EXPECT_EQ(dumpIni(log), before);
}

TEST_F(UninstallLogTest, RemoveComponentDeletesExactlyItsOwnSections) {
    log.SetProductKey("P2");
    log.AddComponent("C", "Install", false);
    log.addItem(kUnstFile, "C", "f");
    log.SetProductKey("P1");
    log.AddComponent("A", "Install", false);
    log.AddComponent("C", "A", false);
    log.AddComponent("C_X", "A", false);
    log.AddComponent("Sub", "C", false);
    log.AddComponent("Sub2", "C_X", false);
    for (const char* component : {"C", "C_X"}) {
        for (unsigned type : {kUnstFile, kUnstRegValue, kUnstStartLink, kUnstSpecial, kUnstService}) {
            log.addItem(type, component, "i");
        }
    }
    log.SetValue("C_Files", "unsuffixed", "1");  // another owner's view of C, not P1's

    EXPECT_TRUE(log.RemoveComponent("C", false));
    EXPECT_EQ(dumpIni(log),
              "[Install] C,P2=1 A,P1=1\n"
              "[C_Files,P2] f=1\n"
              "[A,P1] C_X,P1=1\n"
              "[C_X,P1] Sub2,P1=1\n"
              "[C_X_Files,P1] i=1\n"
              "[C_X_Reg,P1] i=1\n"
              "[C_X_Start,P1] i=1\n"
              "[C_X_Special,P1] i=\n"
              "[C_X_Service,P1] i=1\n"
              "[C_Files] unsuffixed=1\n");

    EXPECT_TRUE(log.RemoveComponent("C_X", false));
    EXPECT_EQ(dumpIni(log),
              "[Install] C,P2=1 A,P1=1\n"
              "[C_Files,P2] f=1\n"
              "[A,P1]\n"
              "[C_Files] unsuffixed=1\n");
    EXPECT_TRUE(capture.has("- Component: C_X"));

    // Not linked anywhere, or no root at all: nothing changes.
    const std::string before = dumpIni(log);
    EXPECT_FALSE(log.RemoveComponent("Nowhere", false));
    EXPECT_EQ(dumpIni(log), before);
    UninstallLog empty(2);
    EXPECT_FALSE(empty.RemoveComponent("C", false));
}

TEST_F(UninstallLogTest, BuiltInMoveTakesGlyphmereOutOfAnEmptiedToolsGroup) {
    log.SetProductKey("P1");
    log.AddComponent("Tools", "Install", false);
    log.AddComponent("Glyphmere", "Tools", false);
    log.addItem(kUnstFile, "Glyphmere", "g.exe");
    log.setSpecial("Tools", "BaseDir", "C:\\Tools");
    log.applyComponentMoves();
    EXPECT_EQ(dumpIni(log), "[Install] Glyphmere,P1=1\n[Glyphmere_Files,P1] g.exe=1\n");
    EXPECT_TRUE(capture.has("UninstallLog::ChangeComponent: need to remove Tools"));

    const std::string before = dumpIni(log);
    log.applyComponentMoves();  // nothing under Tools any more
    EXPECT_FALSE(log.ChangeComponent("Glyphmere", "Tools", "Install", true));
    EXPECT_EQ(dumpIni(log), before);
}

// A removal counts the item's references right after taking its record out, in any spelling and
// as a file or a folder: what is left, every time.
TEST_F(UninstallLogTest, ACountRightAfterARemovalSeesWhatIsLeft) {
    log.SetProductKey("P1");
    log.AddComponent("X", "Install", false);
    log.AddComponent("Y", "Install", false);
    const struct {
        unsigned type;
        const char* ofX;
        const char* ofY;  // the same place, as Y records it
    } records[] = {{kUnstFile, "C:\\P\\f.dll", "C:\\P\\f.dll"},
                   {kUnstFile, "C:\\P\\g.dll", "c:/p/G.DLL"},
                   {kUnstFolder, "C:\\P\\Sub", "C:\\P\\Sub\\"},
                   {kUnstRegValue, "HKLM,Software\\P,v", "HKEY_LOCAL_MACHINE,SOFTWARE\\p\\,V"}};
    for (const auto& r : records) {
        log.addItem(r.type, "X", r.ofX);
        log.addItem(r.type == kUnstFolder ? kUnstFile : r.type, "Y", r.ofY);  // a folder's place recorded as a file
    }
    for (const auto& r : records) {
        EXPECT_EQ(log.countItemReferences(r.type, r.ofX), 2) << r.ofX;
        log.removeItem(r.type, "X", r.ofX);
        EXPECT_EQ(log.countItemReferences(r.type, r.ofX), 1) << r.ofX;
        EXPECT_EQ(log.countItemReferences(r.type, r.ofY), 1) << r.ofX;
        log.removeItem(r.type == kUnstFolder ? kUnstFile : r.type, "Y", r.ofY);
        EXPECT_EQ(log.countItemReferences(r.type, r.ofX), 0) << r.ofX;
    }
    // Held by more than two: each removal takes one holder out.
    log.AddComponent("Z", "Install", false);
    for (const char* component : {"X", "Y", "Z"}) log.addItem(kUnstFile, component, "C:\\P\\h.dll");
    int left = 3;
    for (const char* component : {"X", "Z", "Y"}) {
        EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\P\\h.dll"), left) << component;
        log.removeItem(kUnstFile, component, "C:\\P\\h.dll");
        EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\P\\h.dll"), --left) << component;
    }
    // A registry value and a key of the same text are two places.
    log.addItem(kUnstRegValue, "X", "HKLM,Software\\P,w");
    log.addItem(kUnstRegKey, "Y", "HKLM,Software\\P,w");
    log.removeItem(kUnstRegValue, "X", "HKLM,Software\\P,w");
    EXPECT_EQ(log.countItemReferences(kUnstRegValue, "HKLM,Software\\P,w"), 0);
    EXPECT_EQ(log.countItemReferences(kUnstRegKey, "HKLM,Software\\P,w"), 1);
    EXPECT_EQ(log.checkIndexes(), "");
}

TEST_F(UninstallLogTest, ReferenceCountsAcrossOwners) {
    // A,P1 and A,P2 both record the file; S is shared by both owners.
    log.SetProductKey("P1");
    log.AddComponent("A", "Install", false);
    log.AddComponent("S", "Install", true);
    log.addItem(kUnstFile, "A", "C:\\both.dll");
    log.addItem(kUnstFile, "S", "C:\\shared.dll");
    log.SetProductKey("P2");
    log.AddComponent("A", "Install", false);
    log.AddComponent("S", "Install", true);
    log.addItem(kUnstFile, "A", "C:\\both.dll");
    log.SetProductKey("P1");

    EXPECT_EQ(log.countItemReferences(kUnstFile, "c:\\BOTH.dll"), 2);
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\shared.dll"), 2);
    EXPECT_EQ(log.countItemReferences(kUnstFolder, "C:\\shared.dll"), 2);  // same section, any value
    EXPECT_EQ(log.countItemReferences(kUnstRegValue, "C:\\shared.dll"), 0);
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\nowhere.dll"), 0);
    EXPECT_EQ(log.getOwner(), "P1");

    // As the removal does it: take one record out, then count what is left.
    log.removeItem(kUnstFile, "A", "C:\\both.dll");
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\both.dll"), 1);
    log.SetProductKey("P2");
    log.removeItem(kUnstFile, "A", "C:\\both.dll");
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\both.dll"), 0);

    // A component reached along two links counts twice; unlinking it counts it once less.
    log.AddComponent("B", "A", false);
    log.AddComponent("C", "A", false);
    log.AddComponent("D", "B", false);
    log.AddComponent("D", "C", false);
    log.addItem(kUnstFile, "D", "C:\\d.dll");
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\d.dll"), 2);
    log.addItem(kUnstFile, "B", "C:\\d.dll");
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\d.dll"), 3);
    EXPECT_TRUE(log.RemoveComponent("B", false));
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\d.dll"), 1);
}

// Another product's record of the file in another spelling counts as a record of it: "/",
// ".", trailing dots, "\\?\" and a drive letter mapped onto the folder.
TEST_F(UninstallLogTest, ReferenceCountsCompareRecordsAsPlaces) {
    ASSERT_TRUE(plat::addDrive('S', tm.host("C:\\Shared").string(), "fixed"));
    const std::vector<std::pair<std::string, std::string>> files = {
        {"C:\\Shared\\a.dll", "C:/Shared/a.dll"},          {"C:\\Shared\\b.dll", "C:\\Shared\\.\\b.dll"},
        {"C:\\Shared\\c.dll", "C:\\Shared\\c.dll. "},      {"C:\\Shared\\d.dll", "S:\\D.DLL"},
        {"C:\\Shared\\e.dll", "\\\\?\\C:\\Shared\\e.dll"}, {"\\\\srv\\share\\f.dll", "\\\\?\\UNC\\srv\\share\\f.dll"},
    };
    log.SetProductKey("P2");
    log.AddComponent("Viewer", "Install", false);
    for (const auto& [plain, spelling] : files) log.addItem(kUnstFile, "Viewer", spelling);
    log.SetProductKey("P1");
    log.AddComponent("A", "Install", false);
    for (const auto& [plain, spelling] : files) {
        log.addItem(kUnstFile, "A", plain);
        EXPECT_EQ(log.countItemReferences(kUnstFile, plain), 2) << spelling;
        log.removeItem(kUnstFile, "A", plain);
        EXPECT_EQ(log.countItemReferences(kUnstFile, plain), 1) << spelling;
    }
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\Shared\\a.dl"), 0);
    // Links and registry values and keys the same way: a root by what it stands for, case,
    // doubled and trailing backslashes.
    const struct {
        unsigned type;
        const char* plain;
        const char* spelling;
    } others[] = {
        {kUnstStartLink, "C:\\Menu\\Tool.lnk", "c:/menu/./TOOL.LNK"},
        {kUnstRegValue, "HKLM,SOFTWARE\\Acme,Path", "HKEY_LOCAL_MACHINE,software\\\\acme\\,PATH"},
        {kUnstRegValue, "HKCR,.acme,", "HKLM,Software\\Classes\\.ACME,"},
        {kUnstRegKey, "HKCU,Software\\Acme", "HKEY_CURRENT_USER,\\Software\\Acme\\"},
    };
    log.SetProductKey("P2");
    for (const auto& item : others) log.addItem(item.type, "Viewer", item.spelling);
    log.SetProductKey("P1");
    for (const auto& item : others) {
        log.addItem(item.type, "A", item.plain);
        EXPECT_EQ(log.countItemReferences(item.type, item.plain), 2) << item.spelling;
    }
    // A value and a key of one name are two places.
    EXPECT_EQ(log.countItemReferences(kUnstRegKey, "HKLM,SOFTWARE\\Acme\\Path"), 0);
    EXPECT_EQ(log.countItemReferences(kUnstRegValue, "HKCU,Software\\Acme,"), 0);
    EXPECT_EQ(log.checkIndexes(), "");

    // A plain full path takes a short way to its place: the same place PlaceKeys gives.
    for (const char* path : {"C:\\Shared\\a.dll",
                             "s:\\D.DLL",
                             "C:\\Program Files\\x y\\z",
                             "C:\\a\\b.",
                             "C:\\a\\ b",
                             "C:\\a\\\\b",
                             "C:\\a\\..\\b",
                             "C:\\a\\b\\",
                             "C:\\a|b",
                             "c:\\\xe9t\xe9\\f.txt",
                             "Q:\\nowhere\\f",
                             "C:\\a/b\\c",
                             "C:\\a\x7F\\b",
                             "C:\\.\\b",
                             "C:\\x\\.y",
                             "C:\\x\\y..",
                             "D:\\Tab\tName",
                             "C:\\a:b",
                             "C:\\",
                             "C:x\\y",
                             "C:\\\\lead",
                             "C:\\PROGRAM FILES\\BIG PRODUCT\\PART12\\FILE7.DAT",
                             "C:\\ABCDEFG\\HIJKLMN\\OPQRSTU\\V",
                             "C:\\ABCDEFGHIJKLMNOPQRSTU.\\V",
                             "C:\\ABCDEFGHIJKLMNOPQRSTU\\V<W",
                             "C:\\\xe9\xe8\xc0" "BCDEFGHIJKLMN\\OPQRSTUVWXYZ[]",
                             "C:\\ABCDEFGHIJKLMNO\\\\X"}) {
        const std::string key = PlaceKeys().key(path);
        EXPECT_EQ(log.placeOf(kUnstFile, path), key.empty() ? std::string(path) : key) << path;  // no place: the text
    }
    // Which paths are plain: names as Windows takes them, after a drive and a separator.
    const struct {
        const char* path;
        bool plain;
    } plainCases[] = {
        {"C:\\Shared\\a.dll", true},
        {"s:\\D.DLL", true},
        {"C:\\Program Files\\Big Product\\Part12\\file7.dat", true},
        {"c:\\\xe9t\xe9\\f.txt", true},
        {"C:\\x\\.y", true},
        {"C:\\", false},
        {"C:\\\\lead", false},
        {"C:\\a\\\\b", false},
        {"C:\\a\\b\\", false},
        {"C:\\a\\b.", false},
        {"C:\\a \\b", false},
        {"C:\\.\\b", false},
        {"C:\\Program Files\\Big Product\\Part12\\file7|dat", false},
        {"C:\\Program Files\\Big/Product\\file7.dat", false},
        {"D:\\Tab\tName", false},
        {"C:\\a\x7F", false},
        {"C:x\\y", false},
        {"1:\\y", false},
        // Where sixteen bytes end and the next sixteen begin.
        {"C:\\\xe9\xe8\xc0" "BCDEFGHIJKLMN\\OPQRSTUVWXYZ", true},
        {"C:\\ABCDEFGHIJKLMNO\\\\X", false},
        {"C:\\ABCDEFGHIJKLMNO.\\X", false},
        {"C:\\ABCDEFGHIJKLMNO \\X", false},
        {"C:\\ABCDEFGHIJKLMNOP\\X", true},
        {"C:\\AB<DEFGHIJKLMNOPQRS", false},
        {"C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ\x1F", false},
        {"C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZABCD\\", false},
    };
    for (const auto& c : plainCases) EXPECT_EQ(isPlainPath(c.path), c.plain) << c.path;
}

// Every mix of names, separators, dots, blanks and refused bytes, at every length across the
// sixteen-byte blocks the check reads, is judged as a byte-by-byte reading of the rule judges it.
TEST(PlainPathTest, EveryMixIsJudgedAsTheRuleSays) {
    const auto byRule = [](const std::string& path) {
        if (path.size() < 4 || path[1] != ':' || path[2] != '\\' || !std::isalpha(static_cast<unsigned char>(path[0])))
            return false;
        bool nameEnded = true;  // after a separator, a dot or a blank
        for (std::size_t i = 3; i < path.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(path[i]);
            if (c < 0x20 || c == 0x7F || std::string_view("/<>:\"|").find(static_cast<char>(c)) != std::string_view::npos)
                return false;
            if (c == '\\' && nameEnded) return false;
            nameEnded = c == '\\' || c == '.' || c == ' ';
        }
        return !nameEnded;
    };
    const std::string alphabet = std::string("aZ\\. /|\x1F\xE9\x7F", 11);
    std::uint32_t seed = 12345;
    for (int round = 0; round < 20000; ++round) {
        seed = seed * 1103515245u + 12345u;
        std::string path = "C:\\";
        const std::size_t size = (seed >> 8) % 48;
        for (std::size_t i = 0; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Mostly name bytes, as real paths have them.
            const std::uint32_t pick = (seed >> 16) % 24;
            path += pick < alphabet.size() ? alphabet[pick] : static_cast<char>('a' + pick);
        }
        ASSERT_EQ(isPlainPath(path), byRule(path)) << path;
    }
}

// The sixteen-byte checks read the path's own bytes only, never one before or after it (the
// last block is read over bytes already checked, not past the end), and give what the byte-
// by-byte rule gives: a path is put flush against an unreadable page on either side.
TEST(PlainPathTest, BlocksReadOnlyThePathsOwnBytes) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    char* const pages =
        static_cast<char*>(::mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(::mprotect(pages, page, PROT_NONE), 0);
    ASSERT_EQ(::mprotect(pages + 2 * page, page, PROT_NONE), 0);
    char* const first = pages + page;      // a path starting here has nothing readable before it
    char* const last = pages + 2 * page;  // one ending here nothing after it
    unstlog::PathPlaces paths;
    std::string key;
    for (std::size_t size = 4; size <= 70; ++size) {
        // Names of every length across the blocks, a dot at each name's start, and one ending
        // badly or a refused byte at the last place.
        for (const char* end : {"x", ".", " ", "\\", "|"}) {
            std::string path = "C:\\";
            for (std::size_t i = 3; path.size() < size; ++i) path += i % 7 == 0 ? '\\' : (i % 7 == 1 ? '.' : static_cast<char>('A' + i % 26));
            path.back() = end[0];
            const bool plain = isPlainPath(path);
            for (char* at : {first, last - size}) {
                std::memcpy(at, path.data(), size);
                const std::string_view view(at, size);
                EXPECT_EQ(isPlainPath(view), plain) << path;
                // The place key a plain path's record makes in blocks is the one every path gets.
                unstlog::recordKey(paths, unstlog::Places::kPaths, view, false, key);
                if (plain) {
                    EXPECT_EQ(key, PlaceKeys().key(Str(path))) << path;
                }
            }
        }
    }
    ::munmap(pages, 3 * page);
}

// Which places other products' records name, and which they hold something in, follow the
// owner, the records and which components are shared by whom.
TEST_F(UninstallLogTest, OtherProductsRecordsNameTheirPlacesAndWhatHoldsThem) {
    log.SetProductKey("P2");
    log.AddComponent("Viewer", "Install", false);
    log.addItem(kUnstFile, "Viewer", "C:\\Prog\\Viewer\\viewer.exe");
    log.addItem(kUnstStartLink, "Viewer", "C:\\Menu\\Vendor\\Viewer.lnk");
    log.addItem(kUnstRegValue, "Viewer", "HKLM,SOFTWARE\\Vendor\\Viewer,Path");
    log.AddComponent("Fonts", "Install", true);
    log.addItem(kUnstFile, "Fonts", "C:\\Fonts\\bar.ttf");
    log.SetProductKey("P1");
    log.AddComponent("Tools", "Install", false);
    log.addItem(kUnstFile, "Tools", "C:\\Prog\\Tools\\tool.exe");
    const auto named = [&](unsigned type, const char* item) { return log.othersName(log.placeOf(type, item)); };
    const auto within = [&](unsigned type, const char* item) { return log.othersNameWithin(log.placeOf(type, item)); };
    EXPECT_TRUE(named(kUnstFile, "c:/prog/viewer/VIEWER.EXE"));
    EXPECT_TRUE(named(kUnstFile, "C:\\Menu\\Vendor\\viewer.LNK"));  // a link is a path like any file
    EXPECT_TRUE(named(kUnstRegValue, "HKEY_LOCAL_MACHINE,Software\\Vendor\\Viewer\\,path"));
    EXPECT_FALSE(named(kUnstRegKey, "HKLM,SOFTWARE\\Vendor\\Viewer"));
    EXPECT_TRUE(within(kUnstRegKey, "HKLM,SOFTWARE\\Vendor\\Viewer"));
    EXPECT_TRUE(within(kUnstRegKey, "HKLM,SOFTWARE\\Vendor"));
    EXPECT_TRUE(within(kUnstFolder, "C:\\Menu"));
    EXPECT_FALSE(within(kUnstFolder, "C:\\Prog\\Tools"));
    EXPECT_FALSE(named(kUnstFile, "C:\\Prog\\Tools\\tool.exe"));
    // A shared component P2 installed alone is P2's; once P1 installs it too it is P1's as well,
    // and still another product's; once P2 leaves it, P1's alone.
    EXPECT_TRUE(named(kUnstFile, "C:\\Fonts\\bar.ttf"));
    log.AddComponent("Fonts", "Install", true);
    EXPECT_TRUE(named(kUnstFile, "C:\\Fonts\\bar.ttf"));
    log.SetProductKey("P2");
    log.RemoveComponent("Fonts", true);
    log.SetProductKey("P1");
    EXPECT_FALSE(named(kUnstFile, "C:\\Fonts\\bar.ttf"));
    EXPECT_EQ(log.checkIndexes(), "");
    // Records going and coming.
    log.SetProductKey("P2");
    log.removeItem(kUnstFile, "Viewer", "C:\\Prog\\Viewer\\viewer.exe");
    log.SetProductKey("P1");
    EXPECT_FALSE(named(kUnstFile, "C:\\Prog\\Viewer\\viewer.exe"));
    EXPECT_FALSE(within(kUnstFolder, "C:\\Prog"));
    log.RemoveComponent("Tools", false);
    EXPECT_EQ(log.checkIndexes(), "");
    // Seen from P2, P1's records are another product's.
    log.SetProductKey("P2");
    EXPECT_FALSE(named(kUnstRegValue, "HKLM,SOFTWARE\\Vendor\\Viewer,Path"));
    EXPECT_TRUE(named(kUnstFile, "C:\\Fonts\\bar.ttf"));
}

// The records of services and settings are found by the sections that hold them: this product's
// or another's, of one component or of any, a section hidden behind an earlier one of its name
// not read, the log's changes followed.
TEST_F(UninstallLogTest, RecordsOfServicesAndSettingsAreFoundAsTheLogChanges) {
    log.SetProductKey("P2");
    log.AddComponent("Viewer", "Install", false);
    log.addItem(kUnstService, "Viewer", "OtherSvc");
    log.addItem(kUnstSpecial, "PortsToRemove", "IP_2");
    log.SetProductKey("P1");
    log.AddComponent("Tools", "Install", false);
    log.addItem(kUnstService, "Tools", "ToolSvc");
    log.addItem(kUnstSpecial, "PortsToRemove", "IP_1");
    log.SetValue("Tools_Files,P1", "Spooler", "1");  // a record of another kind names no service
    IniSection* hidden = new IniSection("Tools_Service,P1");
    hidden->AddValue("Hidden", "1");
    log.AddSection(hidden);
    const struct {
        unsigned type;
        const char* component;
        const char* item;
        bool others, found;
    } cases[] = {
        {kUnstService, "", "othersvc", true, true},       {kUnstService, "", "OtherSvc", false, false},
        {kUnstService, "", "TOOLSVC", false, true},       {kUnstService, "", "ToolSvc", true, false},
        {kUnstService, "Tools", "ToolSvc", false, true},  {kUnstService, "Viewer", "ToolSvc", false, false},
        {kUnstService, "Viewer", "OtherSvc", true, true}, {kUnstService, "", "Spooler", false, false},
        {kUnstService, "", "Hidden", false, false},       {kUnstSpecial, "PortsToRemove", "ip_2", true, true},
        {kUnstSpecial, "PortsToRemove", "IP_1", true, false}, {kUnstSpecial, "PortsToRemove", "IP_1", false, true},
        {kUnstSpecial, "Ports", "IP_1", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log.recordsText(c.type, c.component, c.item, c.others), c.found) << c.item << " " << c.component;
    log.removeItem(kUnstService, "Tools", "ToolSvc");
    EXPECT_FALSE(log.recordsText(kUnstService, "", "ToolSvc", false));
    log.addItem(kUnstService, "Tools", "toolsvc");
    EXPECT_TRUE(log.recordsText(kUnstService, "Tools", "ToolSvc", false));
    // Seen from P2, P1's records are another product's.
    log.SetProductKey("P2");
    EXPECT_TRUE(log.recordsText(kUnstService, "", "ToolSvc", true));
    EXPECT_FALSE(log.recordsText(kUnstService, "", "OtherSvc", true));
    EXPECT_EQ(log.checkIndexes(), "");
}

// What lies at any depth in a folder, key or link folder another product's records name is that
// product's; the record's own place, what holds it, and what lies by a file or value record are
// not. A record that changes kind (file or folder) changes what it keeps.
TEST_F(UninstallLogTest, OtherProductsFoldersAndKeysHoldWhatLiesInThem) {
    log.SetProductKey("P2");
    log.AddComponent("Viewer", "Install", false);
    log.addItem(kUnstFolder, "Viewer", "C:\\Prog\\Viewer\\Data");
    log.addItem(kUnstFile, "Viewer", "C:\\Prog\\Viewer\\viewer.exe");
    log.addItem(kUnstStartFolder, "Viewer", "C:\\Menu\\Viewer");
    log.addItem(kUnstRegKey, "Viewer", "HKLM,SOFTWARE\\Vendor\\Viewer");
    log.addItem(kUnstRegValue, "Viewer", "HKLM,SOFTWARE\\Vendor\\Other,Path");
    log.AddComponent("Fonts", "Install", true);
    log.SetProductKey("P1");
    log.AddComponent("Tools", "Install", false);
    log.addItem(kUnstFolder, "Tools", "C:\\Prog\\Tools");
    const auto above = [&](unsigned type, const char* item) {
        return log.othersNameAbove(type, log.placeOf(type, item));
    };
    EXPECT_TRUE(above(kUnstFile, "c:/prog/viewer/DATA/./sub/album.db"));
    EXPECT_TRUE(above(kUnstFolder, "C:\\Prog\\Viewer\\Data\\Sub"));
    EXPECT_TRUE(above(kUnstStartLink, "C:\\Menu\\Viewer\\Help.lnk"));
    EXPECT_TRUE(above(kUnstRegValue, "HKLM,SOFTWARE\\Vendor\\Viewer,"));
    EXPECT_TRUE(above(kUnstRegKey, "HKEY_LOCAL_MACHINE,software\\\\vendor\\viewer\\settings\\deep\\"));
    EXPECT_FALSE(above(kUnstFolder, "C:\\Prog\\Viewer\\Data"));
    EXPECT_FALSE(above(kUnstFile, "C:\\Prog\\Viewer\\viewer.ini"));
    EXPECT_FALSE(above(kUnstFile, "C:\\Prog\\Viewer\\viewer.exe\\x"));
    EXPECT_FALSE(above(kUnstRegValue, "HKLM,SOFTWARE\\Vendor\\Other\\Path,x"));
    EXPECT_FALSE(above(kUnstRegKey, "HKLM,SOFTWARE\\Vendor"));
    EXPECT_FALSE(above(kUnstFile, "C:\\Prog\\Tools\\tool.exe"));  // the owner's own folder
    // The shared component P2 installed alone is P2's: its records change under P1's eyes.
    log.addItem(kUnstFile, "Fonts", "C:\\Fonts\\bar");
    EXPECT_FALSE(above(kUnstFile, "C:\\Fonts\\bar\\x"));
    log.addItem(kUnstFolder, "Fonts", "C:\\Fonts\\bar");
    EXPECT_TRUE(above(kUnstFile, "C:\\Fonts\\bar\\x"));
    EXPECT_EQ(log.checkIndexes(), "");
    log.addItem(kUnstFile, "Fonts", "C:\\Fonts\\bar");
    EXPECT_FALSE(above(kUnstFile, "C:\\Fonts\\bar\\x"));
    log.SetProductKey("P2");
    log.removeItem(kUnstFolder, "Viewer", "C:\\Prog\\Viewer\\Data");
    log.SetProductKey("P1");
    EXPECT_FALSE(above(kUnstFile, "C:\\Prog\\Viewer\\Data\\album.db"));
    EXPECT_EQ(log.checkIndexes(), "");
    // Seen from P2, P1's folder keeps what lies in it.
    log.SetProductKey("P2");
    EXPECT_TRUE(above(kUnstFile, "C:\\Prog\\Tools\\tool.exe"));
}

TEST_F(UninstallLogTest, ReferenceCountErrsTowardsStillReferenced) {
    // "Install" lists only the shared S: no owner has a link of its own, so no owner's walk
    // reaches S, yet S still records the file and both products have it installed.
    for (const char* owner : {"P1", "P2"}) {
        log.SetProductKey(owner);
        log.AddComponent("S", "Install", true);
    }
    log.addItem(kUnstFile, "S", "C:\\shared.dll");
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\shared.dll"), 1);

    // A link made by one owner under another owner's component is still a reference.
    log.SetProductKey("P1");
    log.AddComponent("A", "Install", false);
    log.SetValue("A,P1", "X,P2", "1");
    log.SetValue("X_Reg,P2", "HKLM,K", "2");
    EXPECT_EQ(log.countItemReferences(kUnstRegKey, "HKLM,K"), 1);
    log.SetValue("X,P2", "S,P2", "1");  // the shared S once more, by a tagged link
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\shared.dll"), 2);
}

// Each owner a shared component's list names walks it once, however often and in whatever
// case the list names it; an owner without a link in "Install" walks nothing.
TEST_F(UninstallLogTest, ReferenceCountsWalkEachOwnerOfASharedComponentOnce) {
    log.SetProductKey("P1");
    const char* const records[][3] = {
        {"Install", "A,P1", "1"},        {"Install", "B,P2", "1"},
        {"Install", "S", "1"},           {"A,P1", "S", "1"},
        {"S", "T", "1"},                 {"S_Special", "Shared", "1"},
        {"S_Special", "InstalledBy", " P1 ,p1,P2,P9"},
        {"T_Special", "Shared", "1"},    {"T_Special", "InstalledBy", "P2,P1,P2"},
        {"S_Files", "C:\\s.dll", "1"}, {"T_Files", "C:\\t.dll", "1"},
    };
    for (const auto& record : records) log.SetValue(record[0], record[1], record[2]);
    // P1 reaches S from "Install" and through A, P2 from "Install": three walks' paths.
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\s.dll"), 3);
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\t.dll"), 3);
    log.SetValue("T_Special", "InstalledBy", "P2");
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\t.dll"), 2);  // the links' walk: two paths
    EXPECT_EQ(log.checkIndexes(), "");
}

// The log's indexes (references, settings, other products' places, the components the owner's
// walk reaches) follow the model through every kind of change: after each, they are what indexes
// built afresh from the model would be.
TEST_F(UninstallLogTest, TheIndexesStayThoseOfTheModelThroughEveryChange) {
    auto useIndexes = [&] {
        for (const char* item : {"C:\\a.dll", "C:\\s.dll", "HKLM,K"}) log.countItemReferences(kUnstFile, item);
        log.othersName(log.placeOf(kUnstFile, "C:\\a.dll"));
        log.isLogged("A", true);
        Names required;
        log.getRequiredBy("S", required);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a component", [&] { log.AddComponent("A", "Install", false); }},
        {"an item", [&] { log.addItem(kUnstFile, "A", "C:\\a.dll"); }},
        {"a shared component", [&] { log.AddComponent("S", "A", true); }},
        {"an item of it", [&] { log.addItem(kUnstFile, "S", "C:\\s.dll"); }},
        {"another owner", [&] { log.SetProductKey("P2"); log.AddComponent("S", "Install", true); }},
        {"a second record", [&] { log.addItem(kUnstFile, "S", "C:\\a.dll"); }},
        {"a setting", [&] { log.setSpecial("S", "RequiredBy", "A"); }},
        {"an owner taken out", [&] { log.RemoveComponent("S", true); }},
        {"a link moved", [&] { log.SetProductKey("P1"); log.ChangeComponent("S", "A", "Install", false); }},
        {"a flag dropped", [&] { log.setSpecial("S", "Shared", "0"); }},
        {"a flag back", [&] { log.setSpecial("S", "Shared", "1"); }},
        {"a registry value", [&] { log.addItem(kUnstRegValue, "S", "HKLM,K"); }},
        {"that became a key", [&] { log.addItem(kUnstRegKey, "S", "HKLM,K"); }},
        {"a section emptied", [&] { log.removeItem(kUnstFile, "A", "C:\\a.dll"); }},
        {"a repeated name", [&] { log.AddSection(new IniSection("B_Files,P1")); log.AddComponent("B", "A", false); }},
        {"its items", [&] { log.addItem(kUnstFile, "B", "C:\\a.dll"); log.addItem(kUnstRegKey, "B", "HKLM,K"); }},
        {"the first of two", [&] {
             IniSection* second = new IniSection("B_Files,P1");
             second->AddValue("C:\\s.dll", "1");
             log.AddSection(second);
             log.removeItem(kUnstFile, "B", "C:\\a.dll");
         }},
        {"a merged section", [&] {
             IniSection older("A_Reg,P1");
             older.AddValue("HKLM,K", "2");
             log.mergeSection("A_Reg,P1", older, false);
         }},
        {"a component removed", [&] { log.RemoveComponent("B", false); }},
        {"a value set", [&] { log.SetValue("A,P1", "S", "1"); }},
        {"the moves", [&] { log.applyComponentMoves(); }},
        {"cleared", [&] { log.Clear(); }},
    };
    log.SetProductKey("P1");
    for (const Step& step : steps) {
        useIndexes();
        step.change();
        EXPECT_EQ(log.checkIndexes(), "") << step.what;
        useIndexes();
        EXPECT_EQ(log.checkIndexes(), "") << step.what;
    }
}

TEST_F(UninstallLogTest, CyclesInComponentLinksEndWithALogLine) {
    log.SetProductKey("P1");
    log.AddComponent("A", "Install", false);
    log.AddComponent("B", "A", false);
    log.AddComponent("A", "B", false);  // B,P1 links back to A,P1
    log.addItem(kUnstFile, "B", "f");

    EXPECT_EQ(log.countItemReferences(kUnstFile, "f"), 1);
    EXPECT_FALSE(log.isLogged("Missing", false));
    EXPECT_TRUE(log.isLogged("B", true));
    EXPECT_FALSE(log.RemoveComponent("Missing", false));
    EXPECT_TRUE(capture.has("UninstallLog::countItemReferences: component links form a cycle at A,P1"));
    EXPECT_TRUE(capture.has("UninstallLog::isDescendant: component links form a cycle at A"));
    EXPECT_TRUE(capture.has("UninstallLog::RemoveComponent: component links form a cycle at A,P1"));
}

TEST_F(UninstallLogTest, SaveAndLoadReplaceTheFileAndTheModelWhole) {
    log.SetProductKey("P1");
    ASSERT_TRUE(log.Load(false, false));  // no file yet: a new log
    log.AddComponent("A", "Install", false);
    log.addItem(kUnstFile, "A", "C:\\a.dll");
    ASSERT_TRUE(log.Save());
    EXPECT_EQ(tm.readFile(systemFilePath("QenFiles.ulf")), "[Install]\r\nA,P1=1\r\n\r\n[A_Files,P1]\r\nC:\\a.dll=1\r\n\r\n");

    UninstallLog loaded(0);
    EXPECT_EQ(dumpIni(loaded), dumpIni(log));
    loaded.SetProductKey("P1");
    EXPECT_EQ(loaded.countItemReferences(kUnstFile, "C:\\a.dll"), 1);

    // What only the model held is gone after a load: the file is the truth.
    log.addItem(kUnstFile, "A", "C:\\memory-only.dll");
    log.removeItem(kUnstFile, "A", "C:\\a.dll");
    EXPECT_TRUE(log.Load(false, false));
    EXPECT_EQ(dumpIni(log), dumpIni(loaded));
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\memory-only.dll"), 0);
    EXPECT_EQ(log.countItemReferences(kUnstFile, "C:\\a.dll"), 1);

    // A save that cannot be written completely leaves the old file as it was.
    for (int i = 0; i < 40000; ++i) log.addItem(kUnstFile, "A", Str("C:\\big\\file") + std::to_string(i));
    {
        FileSizeLimit limit(256 * 1024);
        EXPECT_FALSE(log.Save());
    }
    EXPECT_EQ(tm.readFile(systemFilePath("QenFiles.ulf")), "[Install]\r\nA,P1=1\r\n\r\n[A_Files,P1]\r\nC:\\a.dll=1\r\n\r\n");

    // Emptied log: saving deletes the file, and succeeds again when there is none. The file is
    // as this model read it: its model goes as it is, nothing is made again on the file.
    log.RemoveComponent("A", false);
    EXPECT_FALSE(log.hasComponents());
    log.setDeleteOnSave(true);
    EXPECT_TRUE(log.Save());
    EXPECT_FALSE(capture.has("UninstallLog::Save: " + UninstallLog::getFilePath() +
                             " changed since it was read; this log's own changes are made to it."));
    EXPECT_FALSE(std::filesystem::exists(tm.host(systemFilePath("QenFiles.ulf"))));
    EXPECT_TRUE(log.Save());
}

// A file that gives no tree is someone's data we cannot read: it is never written over or
// deleted, even as an empty log; a missing file is simply a new log.
TEST_F(UninstallLogTest, ALogFileThatDidNotLoadIsNeverWrittenOrDeleted) {
    const std::string path = systemFilePath("QenFiles.ulf");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01\x02", 16)},
        {"no Install section", "[Tools_Files,P1]\r\nC:\\a.dll=1\r\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tm.writeFile(path, c.bytes);
        log.SetProductKey("P1");
        EXPECT_FALSE(log.Load(false, false));
        EXPECT_TRUE(log.loadFailed());
        EXPECT_FALSE(log.isWritable());
        log.AddComponent("A", "Install", false);
        EXPECT_FALSE(log.Save());
        log.setDeleteOnSave(true);
        EXPECT_FALSE(log.Save());
        log.setDeleteOnSave(false);
        EXPECT_EQ(tm.readFile(path), c.bytes);
    }
    EXPECT_TRUE(capture.has("UninstallLog::Save: not touching C:\\WINDOWS\\system32\\QenFiles.ulf: it did not load."));

    std::filesystem::remove(tm.host(path));
    EXPECT_TRUE(log.Load(false, false));
    EXPECT_TRUE(log.isWritable());
    log.AddComponent("A", "Install", false);
    EXPECT_TRUE(log.Save());
    EXPECT_EQ(tm.readFile(path), "[Install]\r\nA,P1=1\r\n\r\n");

    // A read-only log loads but cannot be written.
    ASSERT_TRUE(plat::setFileAttributes(path, plat::kAttrReadOnly));
    EXPECT_TRUE(log.Load(false, false));
    EXPECT_FALSE(log.isWritable());
}

// The file holds every product's records: a model that did not come from it (never loaded,
// cleared, or read from another file) makes its own changes again on the file as it is at the
// save, so that what another writer did meanwhile stays; then it holds the file.
// A large product's removal is many changes: all of them are made again on a file another
// writer changed meanwhile.
TEST_F(UninstallLogTest, ManyChangesAreMadeAgainOnAFileChangedMeanwhile) {
    const std::string path = systemFilePath("QenFiles.ulf");
    tm.writeFile(path, "[Install]\r\nB,P2=1\r\n\r\n");
    UninstallLog model(2);
    model.SetProductKey("P1");
    ASSERT_TRUE(model.Load(false, false));
    model.AddComponent("A", "Install", false);
    const auto file = [](int i) {
        return "C:\\Program Files\\A Rather Long Product Name\\file" + std::to_string(i) + ".dat";
    };
    for (int i = 0; i < 3000; ++i) model.addItem(kUnstFile, "A", file(i));
    for (int i = 0; i < 3000; i += 2) model.removeItem(kUnstFile, "A", file(i));
    tm.writeFile(path, "[Install]\r\nB,P2=1\r\nC,P3=1\r\n\r\n");
    ASSERT_TRUE(model.Save());
    UninstallLog saved(2);
    saved.SetProductKey("P1");
    ASSERT_TRUE(saved.Load(false, false));
    EXPECT_TRUE(saved.isLogged("C", false));
    CStdStringList items(CStdStringList::kRejectDuplicates);
    saved.getItems(kUnstFile, "A", items);
    EXPECT_EQ(items.size(), 1500u);
    for (int i = 0; i < 3000; ++i) EXPECT_EQ(saved.hasItem(kUnstFile, "A", file(i)), i % 2 == 1) << i;
}

TEST_F(UninstallLogTest, AModelNotLoadedFromTheFileSavesItsOwnChangesOnTheFileAsItIs) {
    const std::string path = systemFilePath("QenFiles.ulf");
    const std::string products =
        "[Install]\r\nA,P1=1\r\nB,P2=1\r\nE,P2=1\r\n\r\n[A_Files,P1]\r\nC:\\a.dll=1\r\nC:\\a.txt=1\r\n\r\n"
        "[B_Files,P2]\r\nC:\\b.dll=1\r\n\r\n";
    // Another writer's removal after the model was made: E,P2 goes.
    const std::string removedMeanwhile =
        "[Install]\r\nA,P1=1\r\nB,P2=1\r\n\r\n[A_Files,P1]\r\nC:\\a.dll=1\r\nC:\\a.txt=1\r\n\r\n"
        "[B_Files,P2]\r\nC:\\b.dll=1\r\n\r\n";
    tm.writeFile("C:\\other.ulf", "[Install]\r\nC,P3=1\r\n\r\n");
    struct Case {
        const char* name;
        std::function<void(UninstallLog&)> prepare;
        const char* install;  // the saved file's Install section
    };
    const Case cases[] = {
        {"never loaded", [](UninstallLog&) {}, "[Install]\r\nA,P1=1\r\nB,P2=1\r\nD,P1=1\r\n\r\n"},
        {"cleared after loading",
         [](UninstallLog& l) {
             l.Load(false, false);
             l.Clear();
         },
         "[Install]\r\nA,P1=1\r\nB,P2=1\r\nD,P1=1\r\n\r\n"},
        // What it read is its own change like any other.
        {"read from another file",
         [](UninstallLog& l) {
             l.Load(false, false);
             l.Read("C:\\other.ulf");
         },
         "[Install]\r\nA,P1=1\r\nB,P2=1\r\nC,P3=1\r\nD,P1=1\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tm.writeFile(path, products);
        UninstallLog model(2);
        model.SetProductKey("P1");
        c.prepare(model);
        model.AddComponent("D", "Install", false);
        model.addItem(kUnstFile, "D", "C:\\d.dll");
        model.addItem(kUnstFile, "D", "C:\\gone.dll");
        model.removeItem(kUnstFile, "D", "C:\\gone.dll");
        // Its own removals are made on the file too; a section it emptied goes only when empty there.
        model.addItem(kUnstFile, "A", "C:\\a.txt");
        model.removeItem(kUnstFile, "A", "C:\\a.txt");
        EXPECT_FALSE(model.isLoaded());
        EXPECT_TRUE(model.isWritable());
        // Nor written there by name as it is, however the name is spelt.
        for (const char* spelling :
             {"c:\\windows\\SYSTEM32\\qenfiles.ulf", "C:/WINDOWS/inf/../System32/./QenFiles.ulf"})
            EXPECT_FALSE(model.Write(spelling)) << spelling;
        EXPECT_EQ(tm.readFile(path), products);

        tm.writeFile(path, removedMeanwhile);
        // Delete-on-save deletes only a file without components.
        model.setDeleteOnSave(true);
        ASSERT_TRUE(model.Save());
        const std::string saved = std::string(c.install) + "[A_Files,P1]\r\nC:\\a.dll=1\r\n\r\n" +
                                  "[B_Files,P2]\r\nC:\\b.dll=1\r\n\r\n[D_Files,P1]\r\nC:\\d.dll=1\r\n\r\n";
        EXPECT_EQ(tm.readFile(path), saved);
        EXPECT_TRUE(model.isLoaded());
        EXPECT_EQ(model.checkIndexes(), "");
        // Holding the file now, it saves its model as it is.
        model.setDeleteOnSave(false);
        model.addItem(kUnstFile, "D", "C:\\d2.dll");
        ASSERT_TRUE(model.Save());
        EXPECT_NE(tm.readFile(path).find("C:\\d.dll=1\r\nC:\\d2.dll=1\r\n"), std::string::npos);
    }
    EXPECT_TRUE(
        capture.has("UninstallLog::Save: C:\\WINDOWS\\system32\\QenFiles.ulf still lists components; it is "
                    "written, not deleted."));

    // Nothing of its own to save: the file stays as it is, and is not made when missing.
    UninstallLog idle(2);
    idle.setDeleteOnSave(true);
    ASSERT_TRUE(idle.Save());
    EXPECT_TRUE(idle.isLoaded());
    EXPECT_NE(tm.readFile(path).find("[B_Files,P2]"), std::string::npos);
    std::filesystem::remove(tm.host(path));
    UninstallLog fresh(2);
    ASSERT_TRUE(fresh.Save());
    EXPECT_FALSE(std::filesystem::exists(tm.host(path)));
    // Then it holds the missing file as an empty log; a model whose changes leave no component
    // on the file deletes it.
    fresh.SetProductKey("P1");
    fresh.AddComponent("D", "Install", false);
    ASSERT_TRUE(fresh.Save());
    EXPECT_EQ(tm.readFile(path), "[Install]\r\nD,P1=1\r\n\r\n");
    UninstallLog remover(2);
    remover.SetProductKey("P1");
    remover.Clear();
    remover.SetValue("Install", "D,P1", "1");
    remover.RemoveSection("Install", false);
    remover.setDeleteOnSave(true);
    ASSERT_TRUE(remover.Save());
    EXPECT_FALSE(std::filesystem::exists(tm.host(path)));

    // Reading the log's own file is loading it.
    tm.writeFile(path, products);
    UninstallLog reread(2);
    ASSERT_TRUE(reread.readFrom(PathObject(UninstallLog::getFilePath())));
    EXPECT_TRUE(reread.isLoaded());
}

// A model loaded from the file writes it whole while the file is as it read or wrote it; when
// another writer changed it meanwhile (the engine library between two programs a wizard run
// waits for), its own changes since are made on the file as it is, so the other's stay.
TEST_F(UninstallLogTest, ALoadedModelKeepsWhatAnotherWriterChangedAfterItsLoad) {
    const std::string path = systemFilePath("QenFiles.ulf");
    tm.writeFile(path, "[Install]\r\nA,P1=1\r\nB,P2=1\r\n\r\n[A_Files,P1]\r\nC:\\a.dll=1\r\n\r\n"
                       "[B_Files,P2]\r\nC:\\b.dll=1\r\n\r\n");
    UninstallLog model(2);
    model.SetProductKey("P1");
    ASSERT_TRUE(model.Load(false, false));
    model.AddComponent("D", "Install", false);
    model.addItem(kUnstFile, "D", "C:\\d.dll");
    ASSERT_TRUE(model.Save());
    const std::string own = "[Install]\r\nA,P1=1\r\nB,P2=1\r\nD,P1=1\r\n\r\n[A_Files,P1]\r\nC:\\a.dll=1\r\n\r\n"
                            "[B_Files,P2]\r\nC:\\b.dll=1\r\n\r\n[D_Files,P1]\r\nC:\\d.dll=1\r\n\r\n";
    EXPECT_EQ(tm.readFile(path), own);

    // The other writer removes product P2 and a file of A's.
    tm.writeFile(path, "[Install]\r\nA,P1=1\r\nD,P1=1\r\n\r\n[A_Files,P1]\r\n\r\n[D_Files,P1]\r\nC:\\d.dll=1\r\n\r\n");
    model.addItem(kUnstFile, "D", "C:\\d2.dll");
    ASSERT_TRUE(model.Save());
    EXPECT_EQ(tm.readFile(path), "[Install]\r\nA,P1=1\r\nD,P1=1\r\n\r\n[A_Files,P1]\r\n\r\n"
                                 "[D_Files,P1]\r\nC:\\d.dll=1\r\nC:\\d2.dll=1\r\n\r\n");
    EXPECT_TRUE(capture.has("UninstallLog::Save: C:\\WINDOWS\\system32\\QenFiles.ulf changed since it was read; "
                            "this log's own changes are made to it."));
    // It holds the file as it is now, and writes it whole again.
    EXPECT_TRUE(model.isLoaded());
    EXPECT_EQ(model.checkIndexes(), "");
    EXPECT_FALSE(model.GetSection("B_Files,P2"));
    model.removeItem(kUnstFile, "D", "C:\\d.dll");
    ASSERT_TRUE(model.Save());
    EXPECT_EQ(tm.readFile(path), "[Install]\r\nA,P1=1\r\nD,P1=1\r\n\r\n[A_Files,P1]\r\n\r\n"
                                 "[D_Files,P1]\r\nC:\\d2.dll=1\r\n\r\n");
}

// Another product's header behind bytes that show nothing or a control character (in front,
// or inside the line before it): unseen, its records would join the section before it and go
// with that component's removal. A log with a line that may still hide a header is read but
// never written: nothing of it goes.
TEST_F(UninstallLogTest, ARemovalKeepsTheRecordsOfAProductWhoseHeaderFollowsAStrayByte) {
    using namespace std::string_literals;
    const std::string path = systemFilePath("QenFiles.ulf");
    const std::string others = "B_Files,P2]\r\nC:\\b.dll=1\r\nC:\\b\\b.txt=1\r\n\r\n";
    // What stands between A's last record and the other product's "[".
    const std::string readable[] = {
        "\r\n\0"s,  "\r\n\xEF\xBB\xBF",          "\r\n\xFF\xFE", "\r\n\xFE\xFF", "\r\n\x1A",
        "\r\n\xA0", "\r\n\x7F\xA0 \x1A\xFF\xFE", "\r",           "\x1A",         "\x0C\x1B"};
    for (const std::string& stray : readable) {
        SCOPED_TRACE(::testing::PrintToString(stray));
        tm.writeFile(path, "[Install]\r\nA,P1=1\r\nB,P2=1\r\n\r\n[A_Files,P1]\r\nC:\\a.dll=1" + stray + "[" + others);
        log.SetProductKey("P1");
        ASSERT_TRUE(log.Load(false, false));
        ASSERT_TRUE(log.RemoveComponent("A", false));
        ASSERT_TRUE(log.Save());
        EXPECT_EQ(tm.readFile(path), "[Install]\r\nB,P2=1\r\n\r\n[" + others);
    }
    for (const std::string hiding : {"\r\nx", "\r\n?", "\r\n\xDC", "\r\n\xA0x\xA0"}) {
        SCOPED_TRACE(::testing::PrintToString(hiding));
        const std::string text =
            "[Install]\r\nA,P1=1\r\nB,P2=1\r\n\r\n[A_Files,P1]\r\nC:\\a.dll=1" + hiding + "[" + others;
        tm.writeFile(path, text);
        log.SetProductKey("P1");
        EXPECT_FALSE(log.Load(false, false));
        log.RemoveComponent("A", false);
        EXPECT_FALSE(log.Save());
        EXPECT_EQ(tm.readFile(path), text);
        EXPECT_TRUE(
            capture.has("UninstallLog::Load: C:\\WINDOWS\\system32\\QenFiles.ulf line 7 may hide a section "
                        "header; it will not be written."));
    }
    // Nor is a log written that would hold such a line: a record or component whose name the
    // reader doubts (an INI file of another kind is written with it as it is).
    const std::string before = "[Install]\r\nA,P1=1\r\n\r\n[A_Files,P1]\r\nC:\\a.dll=1\r\n\r\n";
    for (const bool component : {false, true}) {
        SCOPED_TRACE(component ? "component" : "record");
        tm.writeFile(path, before);
        log.SetProductKey("P1");
        ASSERT_TRUE(log.Load(false, false));
        if (component) {
            ASSERT_TRUE(log.AddComponent("[Evil", "Install", false));
        } else {
            ASSERT_TRUE(log.addItem(kUnstFile, "A", "[Evil_Files,P2"));
        }
        EXPECT_FALSE(log.Save());
        EXPECT_EQ(tm.readFile(path), before);
        EXPECT_TRUE(capture.has(
            std::string("UninstallLog::Save: not writing C:\\WINDOWS\\system32\\QenFiles.ulf: the line \"") +
            (component ? "[Evil,P1=1" : "[Evil_Files,P2=1") + "\" may hide a section header."));
    }
}

// Every writer saves through one way: another writer's change since this model read the file
// stays, also through a staging file (renamed over the log, its attributes kept); a loaded
// model whose file vanished or lost its tree writes itself whole; nothing ever writes a stub
// without an "Install" section, and a file with a line that may hide a header is not touched.
TEST_F(UninstallLogTest, EverySaveKeepsOtherWritersChangesAndNeverWritesAStub) {
    const std::string path = systemFilePath("QenFiles.ulf");
    const std::string staging = path + ".P1";
    const std::string both =
        "[Install]\r\nA,P1=1\r\nB,P2=1\r\n\r\n[A_Files,P1]\r\nC:\\a.dll=1\r\n\r\n"
        "[B_Files,P2]\r\nC:\\b.dll=1\r\n\r\n";
    const std::string onlyB = "[Install]\r\nB,P2=1\r\n\r\n[B_Files,P2]\r\nC:\\b.dll=1\r\n\r\n";
    const auto loaded = [&](UninstallLog& model) {
        tm.writeFile(path, both);
        model.SetProductKey("P1");
        ASSERT_TRUE(model.Load(false, false));
        model.RemoveComponent("A", false);
    };

    // Through a staging file, with P2 gone and P3 come meanwhile.
    {
        UninstallLog model(2);
        loaded(model);
        tm.writeFile(staging, "what was staged earlier");
        tm.writeFile(path,
                     "[Install]\r\nA,P1=1\r\nC,P3=1\r\n\r\n[A_Files,P1]\r\nC:\\a.dll=1\r\n\r\n"
                     "[C_Files,P3]\r\nC:\\c.dll=1\r\n\r\n");
        ASSERT_TRUE(plat::setFileAttributes(path, plat::kAttrHidden | plat::kAttrSystem));
        ASSERT_TRUE(model.SaveThrough(staging));
        EXPECT_EQ(tm.readFile(path), "[Install]\r\nC,P3=1\r\n\r\n[C_Files,P3]\r\nC:\\c.dll=1\r\n\r\n");
        EXPECT_FALSE(std::filesystem::exists(tm.host(staging)));
        EXPECT_EQ(plat::getFileAttributes(path) & (plat::kAttrHidden | plat::kAttrSystem),
                  plat::kAttrHidden | plat::kAttrSystem);
        EXPECT_TRUE(model.isLoaded());
        // Unchanged since, it goes through the staging file as it is.
        model.addItem(kUnstFile, "C", "C:\\own.dll");
        ASSERT_TRUE(model.SaveThrough(staging));
        EXPECT_NE(tm.readFile(path).find("C:\\own.dll=1"), std::string::npos);
    }

    // The file vanished or lost its tree: the loaded model is written whole, never a stub.
    const std::pair<const char*, const char*> lost[] = {
        {"vanished", nullptr}, {"empty", ""}, {"a stub", "[PortsToRemove_Special,P1]\r\nIP_1=\r\n\r\n"}};
    for (const auto& [what, bytes] : lost) {
        SCOPED_TRACE(what);
        UninstallLog model(2);
        loaded(model);
        model.addItem(kUnstSpecial, "PortsToRemove", "IP_2");
        if (bytes) {
            tm.writeFile(path, bytes);
        } else {
            std::filesystem::remove(tm.host(path));
        }
        ASSERT_TRUE(model.Save());
        EXPECT_EQ(tm.readFile(path), onlyB + "[PortsToRemove_Special,P1]\r\nIP_2=\r\n\r\n");
        EXPECT_TRUE(
            capture.has("UninstallLog::Save: C:\\WINDOWS\\system32\\QenFiles.ulf is gone or holds no "
                        "\"Install\" section since it was read; this log is written whole."));
    }

    // A file with a line that may hide a header, at the save: untouched.
    {
        UninstallLog model(2);
        loaded(model);
        const std::string hiding = both + "x[C_Files,P3]\r\nC:\\c.dll=1\r\n";
        tm.writeFile(path, hiding);
        EXPECT_FALSE(model.Save());
        EXPECT_FALSE(model.SaveThrough(staging));
        EXPECT_EQ(tm.readFile(path), hiding);
    }

    // A model that did not come from the file never writes one without a tree.
    std::filesystem::remove(tm.host(path));
    UninstallLog stray(2);
    stray.SetProductKey("P1");
    stray.addItem(kUnstSpecial, "PortsToRemove", "IP_1");
    EXPECT_FALSE(stray.Save());
    EXPECT_FALSE(std::filesystem::exists(tm.host(path)));
    EXPECT_TRUE(
        capture.has("UninstallLog::Save: not writing C:\\WINDOWS\\system32\\QenFiles.ulf: it would hold no "
                    "\"Install\" section."));
    // Nor does a loaded one: a new log that records no component yet is not made.
    UninstallLog fresh(2);
    fresh.SetProductKey("P1");
    ASSERT_TRUE(fresh.Load(false, false));
    EXPECT_TRUE(fresh.Save());
    fresh.addItem(kUnstSpecial, "PortsToRemove", "IP_1");
    EXPECT_FALSE(fresh.Save());
    EXPECT_FALSE(std::filesystem::exists(tm.host(path)));

    // Writing the loaded log's own file by name is a save too: another writer's change stays.
    UninstallLog model(2);
    loaded(model);
    tm.writeFile(path, both + "[C_Files,P3]\r\nC:\\c.dll=1\r\n\r\n");
    ASSERT_TRUE(model.Write("c:/windows/./system32/QENFILES.ULF"));
    EXPECT_EQ(tm.readFile(path), onlyB + "[C_Files,P3]\r\nC:\\c.dll=1\r\n\r\n");
}

TEST_F(UninstallLogTest, TheProcessWideLogIsOneObject) {
    EXPECT_EQ(&getUninstallLog(), &getUninstallLog());
    EXPECT_EQ(getUninstallLog().getDeleteOnSave(), false);
}
