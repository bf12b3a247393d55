/*
 * Checks the actions that change the registry and the environment variables, above all what they
 * must refuse to delete. Table-driven tests seed a simulated registry, perform an action and
 * compare the values left, the uninstall records and the log lines. The guard tests also fill the
 * uninstall log with the records of a second product, since a deletion is judged by Windows' own
 * names and by what those records name. The last test goes the whole way, from lines of a CIF
 * section through the factory to a performed action set.
 */
#include "engine/CustomFactory.h"
#include "engine/Killer.h"
#include "engine/RegistryAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "engine/tests/ComponentTestSupport.h"
#include "foundation/Registry.h"

namespace {

// The kind can be set to kExpandText, the type in which the tests seed environment variables.
RegistryValue text(const char* t, std::int32_t kind = RegistryValue::kText) {
    RegistryValue v;
    v.kind = kind;
    v.text = t;
    return v;
}

// A number comes back as decimal text, so the tables can compare both types as strings.
std::string read(const char* root, const char* key, const char* name) { return Registry().ReadString(root, key, name); }

}  // namespace

class RegistryActionTest : public ActionTest {};

TEST_F(RegistryActionTest, AddAppendDeleteWipeOut) {
    // The rows with a separator show how APPEND decides: ";c:\\tools" split at ";" is already an
    // entry of "C:\\A;C:\\Tools", whatever its case, so nothing changes. Without a separator there
    // are no entries to compare, and "x" appended to "x" gives "xx".
    struct Case {
        const char* name;
        Fields fields;
        std::vector<std::pair<const char*, RegistryValue>> before;  // values under HKLM Software\X
        bool result;
        // Null has a second meaning for an APPEND that succeeds: the value is then expected to be
        // the appended "d".
        const char* valueAfter;  // of "V" (null: missing)
        // Only the ADD rows expect a record. APPEND, DELETE and WIPEOUT leave the uninstall log
        // alone, and the exact comparison below proves it.
        std::vector<std::string> records;
        const char* logLine;
    } cases[] = {
        {"add a text", {"ADD", "HKLM", "Software\\X", "V", "STR", "hello"}, {}, true, "hello", {"HKLM,Software\\X,V"},
         nullptr},
        {"add a number from its leading digits", {"ADD", "HKLM", "Software\\X", "V", "DWORD", " 12abc"}, {}, true, "12",
         {"HKLM,Software\\X,V"}, nullptr},
        {"add with an empty type writes a number", {"add", "HKLM", "Software\\X", "V", "", "7"}, {}, true, "7",
         {"HKLM,Software\\X,V"}, nullptr},
        {"append a missing entry", {"APPEND", "HKLM", "Software\\X", "V", "STRX", ";C:\\Tools", ";"},
         {{"V", text("C:\\A", RegistryValue::kExpandText)}}, true, "C:\\A;C:\\Tools", {}, nullptr},
        {"append an entry that is there", {"APPEND", "HKLM", "Software\\X", "V", "STRX", ";c:\\tools", ";"},
         {{"V", text("C:\\A;C:\\Tools")}}, true, "C:\\A;C:\\Tools", {},
         "RegistryAction::appendValue(Environment variable): Value already exists under the key V."},
        {"append without a separator always appends", {"APPEND", "HKLM", "Software\\X", "V", "STR", "x"},
         {{"V", text("x")}}, true, "xx", {}, nullptr},
        {"append to a missing value writes the data", {"APPEND", "HKLM", "Software\\New", "V", "STR", "d"}, {}, true,
         nullptr, {}, nullptr},
        {"append without creating", {"APPEND", "HKLM", "Software\\X", "V", "STR", "d", "", "SP_APPEND_NOT_CREATE"}, {},
         false, nullptr, {},
         "RegistryAction::appendKey: Using specialFlag: SP_APPEND_NOT_CREATE. mKey= HKLM, mSubKey= Software\\X, "
         "mValueName= V."},
        {"append to a number is refused", {"APPEND", "HKLM", "Software\\X", "V", "STR", "5"}, {{"V", [] {
             // Built in place because text() makes values with text only. The refused append must
             // leave the 12 as it was.
             RegistryValue v;
             v.kind = RegistryValue::kNumber;
             v.number = 12;
             return v;
         }()}},
         false, "12", {}, "RegistryAction::appendValue(Environment variable): Could not write the value of key Software\\X."},
        {"delete the last value removes the key", {"DELETE", "HKLM", "Software\\X", "V"}, {{"V", text("x")}}, true,
         nullptr, {}, nullptr},
        {"delete of a missing value still succeeds", {"DELETE", "HKLM", "Software\\X", "W"}, {{"V", text("x")}}, true,
         "x", {}, "RegistryAction::deleteKey: Could not delete the value W."},
        {"wipe out", {"WIPEOUT", "HKLM", "Software\\X"}, {{"V", text("x")}}, true, nullptr, {}, nullptr},
        {"a root is never wiped out", {"WIPEOUT", "HKLM", ""}, {{"V", text("x")}}, false, "x", {},
         "Registry::DeleteKey: refused to delete the whole root key HKLM"},
        {"an unknown word does nothing", {"RENAME", "HKLM", "Software\\X", "V"}, {{"V", text("x")}}, false, "x", {},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives every row a fresh machine and log. The order keeps the calls paired with the
        // framework's own SetUp before the loop and TearDown after it.
        TearDown();
        SetUp();
        Registry registry;
        // Rows without values start without the key, so ADD has to create it, and the
        // SP_APPEND_NOT_CREATE row has nothing to append to.
        if (!c.before.empty()) {
            ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\X"));
        }
        for (const auto& [name, value] : c.before) ASSERT_TRUE(registry.WriteValue("HKLM", "Software\\X", name, value));
        RegistryAction action(c.fields);
        EXPECT_EQ(action.getWeight(), 1);
        EXPECT_EQ(action.Perform(), c.result);
        // One row works on a key that is not seeded, to show that APPEND creates the key as well
        // as the value.
        const char* key = c.fields[2] == "Software\\New" ? "Software\\New" : "Software\\X";
        if (c.valueAfter) {
            EXPECT_EQ(read("HKLM", key, "V"), c.valueAfter);
        } else if (c.fields[0] == "APPEND" && c.result) {
            EXPECT_EQ(read("HKLM", key, "V"), "d");
        } else {
            // Covers the deletions and the append that was forbidden to create. Rows that keep
            // their value name it in valueAfter and were compared above.
            EXPECT_FALSE(registry.ValueExists("HKLM", key, "V"));
        }
        EXPECT_EQ(recorded(kUnstRegValue), c.records);
        if (c.logLine) {
            EXPECT_TRUE(logged(c.logLine)) << debugLog();
        }
    }
}

TEST_F(RegistryActionTest, EnvironmentVariables) {
    Registry registry;
    // The fields are the operation, the variable, its data, the scope and, for an append, the
    // separator.
    EnvVariableAction update(Fields{"UPDATE", "DEMO_HOME", "C:\\Demo", "CurrentUser"});
    ASSERT_TRUE(update.Perform());
    RegistryValue value;
    // The scope picks the registry place: "CurrentUser" is HKCU\\Environment, "AllUsers" the
    // Session Manager key under HKLM.
    ASSERT_TRUE(registry.ReadValue("HKCU", "Environment", "DEMO_HOME", value));
    EXPECT_EQ(value.kind, RegistryValue::kExpandText);
    EXPECT_EQ(value.text, "C:\\Demo");
    EXPECT_EQ(recorded(kUnstRegValue), std::vector<std::string>{"HKCU,Environment,DEMO_HOME"});

    const char* system = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
    registry.WriteValue("HKLM", system, "Path", text("C:\\WINDOWS", RegistryValue::kExpandText));
    // The leading ";" belongs to the data and the last field names the separator, so the result
    // has one ";" between the entries and not two.
    EnvVariableAction append(Fields{"append", "Path", ";C:\\Demo\\bin", "AllUsers", ";"});
    ASSERT_TRUE(append.Perform());
    EXPECT_EQ(registry.ReadString("HKLM", system, "Path"), "C:\\WINDOWS;C:\\Demo\\bin");
    ASSERT_TRUE(append.Perform());  // already there: unchanged
    EXPECT_EQ(registry.ReadString("HKLM", system, "Path"), "C:\\WINDOWS;C:\\Demo\\bin");

    EnvVariableAction clear(Fields{"CLEAR", "DEMO_HOME", "", "currentuser"});
    ASSERT_TRUE(clear.Perform());
    EXPECT_FALSE(registry.ValueExists("HKCU", "Environment", "DEMO_HOME"));

    // Another scope names no registry place: the write fails with its own line.
    EnvVariableAction elsewhere(Fields{"UPDATE", "X", "1", "Machine"});
    EXPECT_FALSE(elsewhere.Perform());
    EXPECT_TRUE(logged("Could not update the value of the variable X."));
    // An operation word other than those above is refused, even with a valid scope.
    EXPECT_FALSE(EnvVariableAction(Fields{"SET", "X", "1", "AllUsers"}).Perform());

    // Each change that went through told the running programs.
    int broadcasts = 0;
    for (const auto& [kind, entry] : tm().machine().journalEntries("broadcast")) {
        EXPECT_EQ(entry, "WM_SETTINGCHANGE Environment");
        ++broadcasts;
    }
    // One for UPDATE, two for the append performed twice and one for CLEAR. The second append
    // counts although it changed nothing; the failed UPDATE and SET do not.
    EXPECT_EQ(broadcasts, 4);

    // Operation, name, data and scope are all compared without regard to case.
    EXPECT_TRUE(update.isSame(EnvVariableAction(Fields{"update", "demo_home", "c:\\demo", "CURRENTUSER"})));
    // The two would write the same value to the same place, but an environment action and a
    // registry action are not the same.
    EXPECT_FALSE(update.isSame(RegistryAction(Fields{"ADD", "HKCU", "Environment", "DEMO_HOME", "STRX", "C:\\Demo"})));
}

// CLEAR takes the named variable whoever set it (APPEND records nothing; another component, an
// earlier version or something before the product set it), but never one Windows sets itself nor
// one another product's records name; a RegistryEntry DELETE of a variable and the removal of a
// recorded UPDATE are judged alike. Each refusal is one line, and the action succeeds.
TEST_F(RegistryActionTest, ClearTakesTheVariableButWindowsAndOtherProductsOnes) {
    const char* const system = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
    // The reason that ends a refusal line; the Killer check at the end of the test expects the
    // same words.
    const std::string windows = " (a variable Windows sets itself)";
    Registry registry;
    UninstallLog& log = getUninstallLog();
    // This append creates the variable without a record, so the first row proves that CLEAR does
    // not depend on one.
    ASSERT_TRUE(EnvVariableAction(Fields{"APPEND", "DEMO_APPENDED", "C:\\Demo", "CurrentUser", ";"}).Perform());
    ASSERT_TRUE(EnvVariableAction(Fields{"UPDATE", "DEMO_HOME", "C:\\Demo", "CurrentUser"}).Perform());
    ASSERT_TRUE(EnvVariableAction(Fields{"UPDATE", "Path", "C:\\Demo\\bin", "AllUsers"}).Perform());  // careless
    // Written straight to the registry, as if by something else, so Demo has no record of these.
    for (const char* name : {"DEMO_TOOLS", "TEMP", "OTHER_HOME", "DEMO_X", "TMP"})
        ASSERT_TRUE(registry.WriteValue("HKCU", "Environment", name, text("x", RegistryValue::kExpandText)));
    for (const char* name : {"DEMO_BEFORE", "OTHER_HOME", "windir", "PROCESSOR_LEVEL", "ComSpec"})
        ASSERT_TRUE(registry.WriteValue("HKLM", system, name, text("x", RegistryValue::kExpandText)));
    // A second component beside Demo, and DEMO_TOOLS is recorded as its value; clearing it is
    // still allowed.
    log.AddComponent("Tools", "Install", false);
    log.addItem(kUnstRegValue, "Tools", "HKCU,Environment,DEMO_TOOLS");
    log.SetValue("Install", "Viewer,P2", "1");
    // Viewer's record spells root, key and name differently from the CLEAR row, so the match has
    // to work on normalised names.
    log.SetValue("Viewer_Reg,P2", "HKEY_CURRENT_USER,\\environment\\,other_home", "1");

    const struct Case {
        const char* name;
        const char* keyword;
        Fields fields;
        const char* root;
        const char* key;
        const char* variable;
        // Whether the variable must still exist afterwards; the action returns true either way.
        bool stays;
        // Empty means that the log is not checked for this row, not that it has to be silent.
        std::string logLine;
    } cases[] = {
        {"set by APPEND",
         "EnvVariable",
         {"CLEAR", "DEMO_APPENDED", "", "CurrentUser"},
         "HKCU",
         "Environment",
         "DEMO_APPENDED",
         false,
         ""},
        {"set by UPDATE",
         "EnvVariable",
         {"clear", "demo_home", "", "currentuser"},
         "HKCU",
         "Environment",
         "DEMO_HOME",
         false,
         ""},
        {"set by another component",
         "EnvVariable",
         {"CLEAR", "DEMO_TOOLS", "", "CurrentUser"},
         "HKCU",
         "Environment",
         "DEMO_TOOLS",
         false,
         ""},
        {"set before the product",
         "EnvVariable",
         {"CLEAR", "DEMO_BEFORE", "", "AllUsers"},
         "HKLM",
         system,
         "DEMO_BEFORE",
         false,
         ""},
        {"another product's name in another scope",
         "EnvVariable",
         {"CLEAR", "OTHER_HOME", "", "AllUsers"},
         "HKLM",
         system,
         "OTHER_HOME",
         false,
         ""},
        {"a RegistryEntry DELETE of a variable",
         "RegistryEntry",
         {"DELETE", "HKCU", "Environment", "DEMO_X"},
         "HKCU",
         "Environment",
         "DEMO_X",
         false,
         ""},
        {"Path",
         "EnvVariable",
         {"CLEAR", "PATH", "", "AllUsers"},
         "HKLM",
         system,
         "Path",
         true,
         "RegistryAction::deleteKey: refusing to delete the value PATH of HKLM\\" + std::string(system) + windows},
        {"TEMP",
         "EnvVariable",
         {"CLEAR", "TEMP", "", "CurrentUser"},
         "HKCU",
         "Environment",
         "TEMP",
         true,
         "RegistryAction::deleteKey: refusing to delete the value TEMP of HKCU\\Environment" + windows},
        {"a processor's",
         "EnvVariable",
         {"CLEAR", "PROCESSOR_LEVEL", "", "AllUsers"},
         "HKLM",
         system,
         "PROCESSOR_LEVEL",
         true,
         ""},
        {"windir by RegistryEntry",
         "RegistryEntry",
         {"DELETE", "HKLM", system, "windir"},
         "HKLM",
         system,
         "windir",
         true,
         ""},
        {"ComSpec in another spelling of the key",
         "RegistryEntry",
         {"DELETE", "HKEY_LOCAL_MACHINE", "system\\\\currentcontrolset\\control\\session manager\\environment\\",
          "comspec"},
         "HKLM",
         system,
         "ComSpec",
         true,
         ""},
        {"another product's",
         "EnvVariable",
         {"CLEAR", "OTHER_HOME", "", "CurrentUser"},
         "HKCU",
         "Environment",
         "OTHER_HOME",
         true,
         "RegistryAction::deleteKey: refusing to delete the value OTHER_HOME of HKCU\\Environment (another product's "
         "records name it or what it holds)"},
    };
    // The rows share one machine and log, so each aims at a variable of its own. OTHER_HOME
    // appears twice, but in different scopes: Viewer's record protects the one under HKCU only.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal must not look like a failure to the caller, so true is expected even where the
        // variable stays.
        EXPECT_TRUE(performAction(c.keyword, c.fields));
        EXPECT_EQ(registry.ValueExists(c.root, c.key, c.variable), c.stays);
        if (!c.logLine.empty()) {
            EXPECT_TRUE(logged(c.logLine + "\r\n")) << c.logLine << "\n" << debugLog();
        }
    }
    // TMP once more, and the removal of the product's records: its careless UPDATE of Path stays.
    EXPECT_TRUE(performAction("EnvVariable", Fields{"CLEAR", "tmp", "", "CurrentUser"}));
    EXPECT_TRUE(registry.ValueExists("HKCU", "Environment", "TMP"));
    // The UPDATE of Path was recorded for Demo, so removing Demo's records would delete the
    // system's Path if the same rule did not apply here.
    Killer(&log, "Demo", nullptr).run();
    // What stays is the value that the UPDATE wrote; the earlier content is not brought back.
    EXPECT_EQ(registry.ReadString("HKLM", system, "Path"), "C:\\Demo\\bin");
    EXPECT_TRUE(logged("Killer::removeLoggedRegistry: not removing HKLM," + std::string(system) + ",Path" + windows));
}

// A component's uninstall lines that aim at Windows' keys and another product's, as a run
// performs them: Windows' keys are never wiped and keep what the product does not record as its
// own; nothing another product's records name (in any spelling), nor a key holding it, goes.
// The product's own keys and values still go.
class RegistryGuardTest : public ComponentTest {
protected:
    // A spot in the registry that a row expects to stay or go.
    struct Place {
        const char* root;
        std::string key;
        const char* value;  // null: the key
    };
    // A null value asks for the key itself, so a key without any values still counts as there.
    bool there(const Place& p) {
        Registry registry;
        return p.value ? registry.ValueExists(p.root, p.key, p.value) : registry.KeyExists(p.root, p.key);
    }
};

TEST_F(RegistryGuardTest, UninstallLinesNeverTakeWhatWindowsAndOtherProductsKeep) {
    const std::string run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    // One set of places serves for seeding and for the expectations, so both use the same
    // spelling. Those with a null value stand for whole keys.
    const Place bootExecute{"HKLM", "SYSTEM\\CurrentControlSet\\Control\\Session Manager", "BootExecute"},
        programFiles{"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"},
        wallpaper{"HKCU", "Control Panel\\Desktop", "Wallpaper"}, otherRun{"HKLM", run, "OtherViewer"},
        ownRun{"HKLM", run, "DemoStat"}, otherKey{"HKLM", "SOFTWARE\\Other Viewer", "InstallDir"},
        otherBelowVendor{"HKLM", "SOFTWARE\\Demo Imaging\\Other Viewer", "Path"},
        ownKey{"HKLM", "SOFTWARE\\Demo Imaging\\Demo Suite", nullptr}, acmeValue{"HKLM", "SOFTWARE\\Acme", "V"},
        acmeOthers{"HKLM", "SOFTWARE\\Acme\\Empty", nullptr}, acmeEmpty{"HKLM", "SOFTWARE\\Acme\\Gone", nullptr},
        acmeTwo{"HKLM", "SOFTWARE\\Acme Two", nullptr};
    const std::string others = " (another product's records name it or what it holds)";
    // In the second row one record of Viewer's below SOFTWARE\\Demo Imaging blocks the wipe of the
    // whole vendor key, so Demo's own key there stays as well. In the last row that own key is
    // wiped by itself, and Viewer's key beside it is untouched.
    const struct Case {
        const char* name;
        // The lines of the uninstall section as a CIF file holds them, performed in one run, so a
        // refused line must not stop those after it.
        std::string lines;
        // In the last row deleting V, the only value of SOFTWARE\\Acme, also takes the empty
        // subkey Gone. The equally empty subkey Empty stays because Viewer's records name it.
        std::vector<Place> kept, gone;
        // One line for each refusal, quoting the key as the CIF line spelt it. The list is empty
        // where everything may go.
        std::vector<std::string> logLines;
    } cases[] = {
        {"Windows' keys",
         "RegistryEntry, WIPEOUT, HKLM, SYSTEM\r\nRegistryEntry, WIPEOUT, HKLM, SOFTWARE\\Microsoft\r\n"
         "RegistryEntry, WIPEOUT, HKLM, software\\\\microsoft\\\r\nRegistryEntry, WIPEOUT, HKCU, Control Panel\r\n"
         "RegistryEntry, WIPEOUT, HKLM, SOFTWARE\r\n",
         {bootExecute, programFiles, wallpaper, otherRun, ownRun},
         {},
         {"RegistryAction::wipeOut: refusing to wipe HKLM\\SYSTEM (a key of Windows')",
          "RegistryAction::wipeOut: refusing to wipe HKLM\\SOFTWARE\\Microsoft (a key of Windows')",
          "RegistryAction::wipeOut: refusing to wipe HKLM\\software\\\\microsoft\\ (a key of Windows')",
          "RegistryAction::wipeOut: refusing to wipe HKCU\\Control Panel (a key of Windows')",
          "RegistryAction::wipeOut: refusing to wipe HKLM\\SOFTWARE (a key of Windows')"}},
        {"another product's key, its value below a vendor's key and its Run value",
         "RegistryEntry, WIPEOUT, HKLM, SOFTWARE\\Other Viewer\r\nRegistryEntry, WIPEOUT, HKLM, SOFTWARE\\Demo "
         "Imaging\r\n"
         "RegistryEntry, DELETE, HKLM, " +
             run +
             ", OtherViewer\r\n"
             "RegistryEntry, DELETE, HKLM, SOFTWARE\\Demo Imaging\\Other Viewer, Path\r\n",
         {otherKey, otherBelowVendor, otherRun, ownKey},
         {},
         {"RegistryAction::wipeOut: refusing to wipe HKLM\\SOFTWARE\\Other Viewer" + others,
          "RegistryAction::wipeOut: refusing to wipe HKLM\\SOFTWARE\\Demo Imaging" + others,
          "RegistryAction::deleteKey: refusing to delete the value OtherViewer of HKLM\\" + run + others,
          "RegistryAction::deleteKey: refusing to delete the value Path of HKLM\\SOFTWARE\\Demo Imaging\\Other "
          "Viewer" +
              others}},
        {"in Windows' keys the product's own values only",
         "RegistryEntry, DELETE, HKLM, " + run +
             ", DemoStat\r\n"
             "RegistryEntry, DELETE, HKLM, SOFTWARE\\Microsoft\\Windows\\CurrentVersion, ProgramFilesDir\r\n",
         {programFiles, otherRun},
         {ownRun},
         {"RegistryAction::deleteKey: refusing to delete the value ProgramFilesDir of "
          "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion (a key of Windows')"}},
        {"the product's own keys, and empty keys nobody else records",
         "RegistryEntry, WIPEOUT, HKLM, SOFTWARE\\Demo Imaging\\Demo Suite\r\nRegistryEntry, DELETE, HKLM, "
         "SOFTWARE\\Acme, V\r\nRegistryEntry, WIPEOUT, HKLM, SOFTWARE\\Acme Two\r\n",
         {otherBelowVendor, acmeOthers},
         {ownKey, acmeValue, acmeEmpty, acmeTwo},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each row: the rows delete from the same places, and one row's
        // leftovers would decide the next.
        TearDown();
        SetUp();
        Registry registry;
        RegistryValue one;
        one.kind = RegistryValue::kText;
        one.text = "1";
        // ProgramFilesDir is not written here although rows expect it to stay, so a fresh machine
        // has to bring it along. Demo Suite and Acme Two get a value each, because their places
        // name only the key.
        for (const Place& p : {bootExecute, wallpaper, otherRun, ownRun, otherKey, otherBelowVendor, acmeValue,
                               Place{"HKLM", "SOFTWARE\\Demo Imaging\\Demo Suite", "Version"},
                               Place{"HKLM", "SOFTWARE\\Acme Two", "X"}}) {
            ASSERT_TRUE(registry.CreateKey(p.root, p.key));
            ASSERT_TRUE(registry.WriteValue(p.root, p.key, p.value, one));
        }
        // Both keys are created without values and differ only in that Viewer's records name the
        // first.
        for (const Place& p : {acmeOthers, acmeEmpty}) ASSERT_TRUE(registry.CreateKey(p.root, p.key));
        UninstallLog& log = getUninstallLog();
        // This record is what lets the DELETE of DemoStat through inside Windows' Run key;
        // ProgramFilesDir has none and is refused.
        log.addItem(kUnstRegValue, "Demo", "HKLM," + run + ",DemoStat");
        log.addItem(kUnstRegValue, "Demo", "HKLM,SOFTWARE\\Demo Imaging\\Demo Suite,Version");
        log.SetValue("Install", "Viewer,P2", "1");
        // Viewer's records mix long and short root names, letter case, doubled and trailing
        // backslashes. Compared as plain text they would miss the places above, and the deletions
        // would go through.
        log.SetValue("Viewer_Reg,P2", "HKEY_LOCAL_MACHINE,software\\other viewer\\", "2");
        log.SetValue("Viewer_Reg,P2", "hklm,Software\\Microsoft\\Windows\\CurrentVersion\\\\Run\\,otherviewer", "1");
        log.SetValue("Viewer_Reg,P2", "HKLM,SOFTWARE\\Demo Imaging\\Other Viewer,Path", "1");
        // Names a key and no value, and so protects a key that holds nothing.
        log.SetValue("Viewer_Reg,P2", "HKLM,SOFTWARE\\Acme\\Empty", "2");
        ASSERT_TRUE(log.Save());
        cifFile_ = cif("[Comp_Uninstall]\r\n" + c.lines);
        ActionSet set;
        // Reads the section into a list of actions; an assertion here keeps the checks below from
        // passing on a run that did nothing.
        ASSERT_TRUE(CustomFactory().getActionList(set, "Comp", "_Uninstall", *cifFile_, true)) << debugLog();
        // Performs the list for Demo, so Demo's records count as the product's own and Viewer's as
        // another's.
        set.Thaw("Demo", false);
        // Existence is all that is compared. The seeded content is the same "1" everywhere and
        // says nothing about which place it came from.
        for (const Place& p : c.kept)
            EXPECT_TRUE(there(p)) << p.root << "\\" << p.key << "," << (p.value ? p.value : "");
        for (const Place& p : c.gone)
            EXPECT_FALSE(there(p)) << p.root << "\\" << p.key << "," << (p.value ? p.value : "");
        for (const auto& line : c.logLines) EXPECT_TRUE(logged(line + "\r\n")) << line << "\n" << debugLog();
    }
}
