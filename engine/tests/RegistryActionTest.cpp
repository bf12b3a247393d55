#include "engine/RegistryAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "foundation/Registry.h"

namespace {

RegistryValue text(const char* t, std::int32_t kind = RegistryValue::kText) {
    RegistryValue v;
    v.kind = kind;
    v.text = t;
    return v;
}

std::string read(const char* root, const char* key, const char* name) { return Registry().ReadString(root, key, name); }

}  // namespace

class RegistryActionTest : public ActionTest {};

TEST_F(RegistryActionTest, AddAppendDeleteWipeOut) {
    struct Case {
        const char* name;
        Fields fields;
        std::vector<std::pair<const char*, RegistryValue>> before;  // values under HKLM Software\X
        bool result;
        const char* valueAfter;  // of "V" (null: missing)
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
        TearDown();
        SetUp();
        Registry registry;
        if (!c.before.empty()) {
            ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\X"));
        }
        for (const auto& [name, value] : c.before) ASSERT_TRUE(registry.WriteValue("HKLM", "Software\\X", name, value));
        RegistryAction action(c.fields);
        EXPECT_EQ(action.getWeight(), 1);
        EXPECT_EQ(action.Perform(), c.result);
        const char* key = c.fields[2] == "Software\\New" ? "Software\\New" : "Software\\X";
        if (c.valueAfter) {
            EXPECT_EQ(read("HKLM", key, "V"), c.valueAfter);
        } else if (c.fields[0] == "APPEND" && c.result) {
            EXPECT_EQ(read("HKLM", key, "V"), "d");
        } else {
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
    EnvVariableAction update(Fields{"UPDATE", "DEMO_HOME", "C:\\Demo", "CurrentUser"});
    ASSERT_TRUE(update.Perform());
    RegistryValue value;
    ASSERT_TRUE(registry.ReadValue("HKCU", "Environment", "DEMO_HOME", value));
    EXPECT_EQ(value.kind, RegistryValue::kExpandText);
    EXPECT_EQ(value.text, "C:\\Demo");
    EXPECT_EQ(recorded(kUnstRegValue), std::vector<std::string>{"HKCU,Environment,DEMO_HOME"});

    const char* system = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
    registry.WriteValue("HKLM", system, "Path", text("C:\\WINDOWS", RegistryValue::kExpandText));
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
    EXPECT_FALSE(EnvVariableAction(Fields{"SET", "X", "1", "AllUsers"}).Perform());

    // Each change that went through told the running programs.
    int broadcasts = 0;
    for (const auto& [kind, entry] : tm().machine().journalEntries("broadcast")) {
        EXPECT_EQ(entry, "WM_SETTINGCHANGE Environment");
        ++broadcasts;
    }
    EXPECT_EQ(broadcasts, 4);

    EXPECT_TRUE(update.isSame(EnvVariableAction(Fields{"update", "demo_home", "c:\\demo", "CURRENTUSER"})));
    EXPECT_FALSE(update.isSame(RegistryAction(Fields{"ADD", "HKCU", "Environment", "DEMO_HOME", "STRX", "C:\\Demo"})));
}
