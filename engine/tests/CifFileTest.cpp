/*
 * Runs whole CIF files through reading, define loading, requirements and action lists, on machines
 * of several Windows versions. SuiteFile loads the test suite's own file with answers, and
 * TextFile loads a few lines written in the test. Both read the file first and then load the
 * defines, since the values, action lines and requirements handed out afterwards have those
 * defines filled in. Labels tie the parts together: they come from the system, from the defines
 * and from evaluated requirements, and they select the action lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/CifFile.h"
#include "engine/tests/CifTestSupport.h"
#include "foundation/BuiltinVariables.h"

namespace {

using Lines = std::vector<CStdString>;

// The test suite's CIF file read from the machine, its defines loaded with an answers file
// that names the printer's install folder and the selections ReadIsf reads.
struct SuiteFile {
    // The order matters: the package and the CIF file have to be on the machine before Read, and
    // the answers have to be filled before loadDefines, which evaluates the definitions that use
    // them.
    explicit SuiteFile(const plat::TestMachine& tm) {
        cif_test::seedPackage(tm);
        tm.writeFile("C:\\Pkg\\Config\\Suite.cif", cif_test::readSource("Suite.cif"));
        answers.SetValue("Printers", "A", "1");
        // Not chosen, so it is missing from the list "A|C" that the RunProgram line expects.
        answers.SetValue("Printers", "B", "0");
        answers.SetValue("Drivers", "C", "yes");
        answers.SetValue("Printer", "InstallDir", "C:\\Apps\\");
        file.SetFileName("C:\\Pkg\\Config\\Suite.cif");
        file.Read(file.GetFileName());
        file.loadDefines(&answers);
        // Definitions built on the install folder are evaluated for this component. With
        // Suite.Printer they lead to C:\Apps, the answer given above without its trailing
        // backslash.
        file.setComponent("Suite.Printer");
    }
    // Declared before the file, so it is destroyed after the define table that was given its
    // address.
    IniFile answers;
    CifFile file;
};

// Expected text with {SYS} and {WIN} standing for the machine's system and Windows folders.
CStdString onMachine(CStdString text) {
    text.Replace("{SYS}", getVariableValue("SYSTEM_DIR").c_str());
    text.Replace("{WIN}", getVariableValue("WINDOWS_DIR").c_str());
    // {PF} stands for the Program Files folder, the root of an install folder that no answer
    // names.
    text.Replace("{PF}", getVariableValue("PROGRAMFILES_DIR").c_str());
    return text;
}

// What one Windows version has to produce from the same CIF file. The actions are the complete
// list in its order, so a line too many fails as well as a missing one.
struct MachineCase {
    const char* profile;
    std::vector<const char*> actions;
    std::vector<const char*> labels;
    const char* requiresValue;  // null: getConditionalValue is false
    // Null has the same meaning as for requiresValue.
    const char* extra;
};

// Runs once for each MachineCase, so a further Windows version needs just another row.
class SuiteOnMachine : public ::testing::TestWithParam<MachineCase> {};

// Kept apart because xp and 2000 expect the same line. It gathers the results of many define
// functions, so a change in one of them shows up here.
const char* const kRunLine =
    "RunProgram, {WIN}\\Temp\\setup.exe, b, 5.1.2600.0, C:\\Data\\driver.dll, printsrv, A|C, none, TRUE, TRUE, 2.5";

// The rows differ where labels decide: xp.dll is copied on xp but not on 2000, and the Requires
// value exists on 2000 alone. The extra value is the same on xp and xp64, so it follows the
// Windows version and not the processor.
INSTANTIATE_TEST_SUITE_P(
    Profiles, SuiteOnMachine,
    ::testing::Values(
        MachineCase{"xp",
                    {"File, COPY, C:\\Data\\common.dll, C:\\Apps\\bin\\common.dll",
                     "File, COPY, C:\\Data\\xp.dll, {SYS}\\xp.dll",
                     "RegistryEntry, ADD, HKLM, Software\\Acme\\Printer copy, Title, Acme\\, Suite",
                     "Shortcut, ADD, C:\\Acme\\Suite.lnk",
                     "File, COPY, C:\\Data\\Lang\\en\\acmeps.inf, C:\\Apps\\bin", kRunLine},
                    {"ARCH_X86", "TOKEN_OK"},
                    nullptr,
                    "C:\\Data\\xp"},
        MachineCase{"2000",
                    {"File, COPY, C:\\Data\\common.dll, C:\\Apps\\bin\\common.dll",
                     "RegistryEntry, ADD, HKLM, Software\\Acme\\Printer copy, Title, Acme\\, Suite",
                     "Shortcut, ADD, C:\\Acme\\Suite.lnk",
                     "File, COPY, C:\\Data\\Lang\\en\\acmeps.inf, C:\\Apps\\bin", kRunLine},
                    {"ARCH_X86", "TOKEN_OK"},
                    "W2KDriver",
                    nullptr},
        MachineCase{"xp64",
                    {"File, COPY, C:\\Data\\x64.dll, C:\\Apps\\bin\\x64.dll",
                     "File, COPY, C:\\Data\\arch.dll, C:\\Apps\\bin"},
                    {"ARCH_X64", "TOKEN_OK"},
                    nullptr,
                    "C:\\Data\\xp"}),
    [](const auto& info) { return std::string("on_") + info.param.profile; });

TEST_P(SuiteOnMachine, RequirementsActionsInstallFolderAndConditionalValues) {
    const MachineCase& c = GetParam();
    cif_test::LoggedMachine m(c.profile);
    SuiteFile suite(m.tm);

    CifExtReq* requirements = suite.file.getExtReq("Printer", "_ExtReq");
    // Stops the test here, because the pointer is used in the lines that follow.
    ASSERT_NE(requirements, nullptr);
    EXPECT_TRUE(requirements->isValid()) << m.log();
    // Evaluated before the actions are fetched, because labels set by requirement statements count
    // for the action lines from then on.
    EXPECT_EQ(requirements->IsExtReqSatisfied(), 0) << m.log();
    Lines labels;
    requirements->getLabels(labels);
    EXPECT_EQ(labels, Lines(c.labels.begin(), c.labels.end()));

    Lines actions;
    ASSERT_TRUE(suite.file.GetActions("Printer", "_Actions", actions, true));
    Lines expected;
    for (const char* line : c.actions) expected.push_back(onMachine(line));
    // Has to stop the test on a difference, as the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(actions.size(), expected.size()) << ::testing::PrintToString(actions);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actions[i], expected[i]) << "line " << i + 1;

    EXPECT_EQ(suite.file.getInstallDir("Suite.Printer"), "C:\\Apps");
    // The answers have no InstallDir for Scanner, so the folder under Program Files is used.
    EXPECT_EQ(suite.file.getInstallDir("Suite.Scanner"), onMachine("{PF}\\AcmeSuite"));

    CifSection* main = suite.file.getSection("Printer");
    ASSERT_NE(main, nullptr);
    CStdString value;
    // False means that the name has no value for this machine, which is an expected outcome for
    // some rows and not a fault in the file.
    EXPECT_EQ(main->getConditionalValue("Requires", value), c.requiresValue != nullptr);
    if (c.requiresValue) {
        EXPECT_EQ(value, c.requiresValue);
    }
    // Empties what the first request may have left, so that the next comparison cannot pass on an
    // old value.
    value.clear();
    EXPECT_EQ(main->getConditionalValue("extra", value), c.extra != nullptr);
    if (c.extra) {
        EXPECT_EQ(value, c.extra);
    }
    EXPECT_FALSE(main->getConditionalValue("Missing", value));
}

// Compares the table as loaded with what the same defines give once a component is known.
TEST(CifFileTest, DefinesOfTheSuiteAtLoadAndForAComponent) {
    cif_test::LoggedMachine m("xp");
    SuiteFile suite(m.tm);
    // Mutable definitions are not stored; the others are, with the built-in defines.
    const std::pair<const char*, const char*> expected[] = {
        {"$SUB$", "<not stored>"},   {"$WHO$", "<not stored>"},      {"$HAS_DLL$", "<not stored>"},
        {"$INSTALL_DIR$", "<not stored>"}, {"$TITLE$", "Acme\\, Suite"}, {"$ROOT$", "C:\\Acme"},
        {"$PS_INF$", "acmeps.inf"},  {"$HOST$", "printsrv"},          {"$LANGDIR$", "en"},
        {"$PRODUCT_KEY$", "AcmeSuite"}, {"$OEM$", "Acme OEM"},       {"$IS_OS_NT$", "FALSE"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(cif_test::stored(*suite.file.getDefines(), name), value) << name;

    // The request form Section#Name: CURRENT_COMP is the name, the install folder is searched
    // under the path's dotted parts.
    CifDefine& defines = *suite.file.getDefines();
    CStdString value;
    // The part behind the "#" is the current component, so WHO gives "Copy2 copy" and not "Printer
    // copy".
    EXPECT_TRUE(defines.lookup("Suite.Printer#Copy2", "$WHO$", value));
    EXPECT_EQ(value, "Copy2 copy");
    // Blanks inside the signs do not belong to the name.
    EXPECT_TRUE(defines.lookup("Suite.Printer#Copy2", "$ CURRENT_COMP $", value));
    EXPECT_EQ(value, "Copy2");
    // The answers have nothing for Copy2, so the folder comes from the Printer part of the path.
    EXPECT_EQ(suite.file.getInstallDir("Suite.Printer#Copy2"), "C:\\Apps");
    // The definition is evaluated now, with the folder of Scanner.
    EXPECT_TRUE(defines.lookup("Suite.Scanner", "$HAS_DLL$", value));
    EXPECT_EQ(value, "FALSE");
    // Without a component there is no folder to fill in, and the marker comes back as a successful
    // result.
    EXPECT_TRUE(defines.lookup("", "$SUB$", value));
    EXPECT_EQ(value, "MUTABLE_DEF");
}

// A CIF file has a language of its own for the texts in its defines, and loading them must not
// switch the language of the user interface.
TEST(CifFileTest, DefinesAreEvaluatedInTheFilesLanguageWithoutChangingTheInterfaceLanguage) {
    cif_test::LoggedMachine m("xp");
    cif_test::seedPackage(m.tm);
    CifFile file;
    EXPECT_EQ(file.getLanguage(), "en");
    file.SetValue("Defines", "TITLE", "%Setup.Title%");
    // Has to come before loadDefines, which is where the text is fetched.
    file.setLanguage("de");
    file.setLanguage("");  // changes nothing
    file.loadDefines(nullptr);
    EXPECT_EQ(file.getDefines()->resolvedDefines().at("$TITLE$"), "Acme Paket");
    EXPECT_EQ(NlsFile::GetLanguage(), "en");
    // Read directly, the text has no backslash before its comma. That one is added when a text
    // goes into a define.
    EXPECT_EQ(NlsFile::GetString("Setup.Title"), "Acme, Suite");
}

// A CIF file made from text, its defines loaded without an answers file.
struct TextFile {
    // The defines are already evaluated when the constructor returns. A test that changes what
    // they read, such as the registry, has to call loadDefines again.
    TextFile(const plat::TestMachine& tm, const std::string& text) {
        tm.writeFile("C:\\t.cif", text);
        file.SetFileName("C:\\t.cif");
        file.Read("C:\\t.cif");
        file.loadDefines(nullptr);
    }
    CifFile file;
};

// A line may begin with labels in square brackets and is handed out, without them, if they match
// the current labels.
TEST(CifFileTest, LabelPrefixesSelectLines) {
    struct Case {
        const char* profile;
        std::vector<const char*> lines;
    };
    // FLAG compares the Windows folder with C:\WINNT, so it is TRUE on xp, where H appears, and
    // FALSE on 2000. E appears once although two lines have it, because the lowercase [true] does
    // not match, and neither does [xp]. Empty brackets select the line on both systems.
    const Case cases[] = {
        {"xp", {"A", "B", "C", "E", "G", "H"}},
        {"2000", {"A", "C", "E", "G"}},
    };
    for (const Case& c : cases) {
        cif_test::LoggedMachine m(c.profile);
        TextFile t(m.tm,
                   "[Defines]\r\nFLAG=<SetLabel, $WINDOWS_DIR$, NE, C:\\WINNT>\r\n"
                   "[P_ExtReq]\r\nx, EQ, x, , USE_NET\r\nError:No network\r\n"
                   "[P_Actions]\r\nA\r\n[XP]B\r\n[2K,XP]C\r\n[FALSE]D\r\n[TRUE]E\r\n[true]E\r\n"
                   "[XP,USE_NET]F\r\n[]G\r\n[$FLAG$]H\r\n[xp]I\r\n[98SE]J\r\n");
        Lines lines;
        ASSERT_TRUE(t.file.GetActions("P", "_Actions", lines, true));
        EXPECT_EQ(lines, Lines(c.lines.begin(), c.lines.end())) << c.profile;

        // A label that a requirement statement set counts once the requirements were evaluated.
        ASSERT_EQ(t.file.getExtReq("P", "_ExtReq")->IsExtReqSatisfied(), 0);
        // The count below is meant for the second call alone.
        lines.clear();
        ASSERT_TRUE(t.file.GetActions("P", "_Actions", lines, true));
        const bool xp = std::string(c.profile) == "xp";
        // USE_NET now holds on both machines, but the line also asks for XP, so it stays away on
        // 2000.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "F"), xp ? 1 : 0) << c.profile;
    }
}

// The labels of a line fall into two groups, systems and plain ones. Within a group one match is
// enough, and each group that is present needs its match: 2K and XP pass through XP, whereas XP
// with OTHER fails for want of a plain match.
TEST(CifFileTest, LabelsMatchTable) {
    const Lines trueLabels{"TRUE", "XP", "NT_XP", "X86", "98SE", "USE_NET"};
    struct Case {
        Lines labels;
        bool match;
    };
    const Case cases[] = {
        {{}, true},
        {{"XP"}, true},
        {{"2K", "XP"}, true},
        {{"2K"}, false},
        {{"xp"}, false},                 // an OS label is found with its case
        {{"XP", "USE_NET"}, true},
        {{"XP", "OTHER"}, false},        // both kinds must hold
        {{"2K", "USE_NET"}, false},
        {{"OTHER", "USE_NET"}, true},    // plain labels are alternatives
        {{"98SE"}, true},                // a plain label, although it is an OS tag
        {{"X86"}, true},
        {{"X64"}, false},                // an OS label of another system
    };
    for (const Case& c : cases) EXPECT_EQ(labelsMatch(c.labels, trueLabels), c.match) << ::testing::PrintToString(c.labels);
}

// One bad line spoils the whole result: neither the good line A before it nor the caller's earlier
// entries are left. The log counts actions from one, so "[XP" is number 2.
TEST(CifFileTest, UnclosedLabelEmptiesTheListAndFails) {
    cif_test::LoggedMachine m("xp");
    TextFile t(m.tm, "[P_Actions]\r\nA\r\n[XP\r\nB\r\n");
    Lines lines{"from an earlier call"};
    EXPECT_FALSE(t.file.GetActions("P", "_Actions", lines, true));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(m.logged(
        "CifFile::GetActions: Incorrect Action format for action #2 ; Component=P, Section=_Actions, CIF=C:\\t.cif"));
}

// On a 64-bit system the section ending in _64 takes the place of the plain one and is not added
// to it. If there is none, the plain section is used.
TEST(CifFileTest, SectionChoice) {
    const char* const both = "[P_Actions]\r\nplain\r\n[P_Actions_64]\r\nwide\r\n";
    const char* const plainOnly = "[P_Actions]\r\nplain\r\n";
    struct Case {
        const char* profile;
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"xp", both, "plain"}, {"xp64", both, "wide"}, {"xp64", plainOnly, "plain"}, {"vista64", plainOnly, "plain"}};
    for (const Case& c : cases) {
        cif_test::LoggedMachine m(c.profile);
        TextFile t(m.tm, c.text);
        Lines lines;
        EXPECT_TRUE(t.file.GetActions("P", "_Actions", lines, true));
        EXPECT_EQ(lines, Lines{c.line}) << c.profile;
    }

    cif_test::LoggedMachine m("xp");
    TextFile t(m.tm, plainOnly);
    Lines lines;
    // Loading may have logged something, and the log is compared as a whole below.
    m.clearLog();
    EXPECT_TRUE(t.file.GetActions("Q", "_Actions", lines, true));  // no section: nothing, no line
    // The last argument says how the section is named: true appends the name to the component,
    // false takes it as the full name. A full name that does not exist is logged, yet the call
    // still succeeds with nothing added.
    EXPECT_TRUE(t.file.GetActions("P", "Spliced", lines, false));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(m.log(), "CifFile::GetActions: Invalid section Spliced in Component P\r\n");
    // Section names are found without regard to case.
    EXPECT_TRUE(t.file.GetActions("P", "P_ACTIONS", lines, false));
    EXPECT_EQ(lines, Lines{"plain"});
}

// Signs are paired from the left in a single pass, and what a value brings in is not searched
// again.
TEST(CifFileTest, ValuesReplaceDefinePairsFromLeftToRightOnce) {
    cif_test::LoggedMachine m("xp");
    TextFile t(m.tm,
               "[Defines]\r\nX=ex\r\nY=$ONE$\r\nREG=<ReadReg, HKLM, Software\\T, V>\r\n"
               "[S]\r\npair=a$b $X$\r\nunknown=$NOPE$-$X$\r\nnested=$Y$\r\nsign=$REG$ and $X$\r\n"
               "blank=$ X $\r\nlone=cost $5\r\n");
    // The constructor above evaluated REG before this value existed, hence the second loadDefines.
    cif_test::writeRegText("Software\\T", "V", "$X$ 100%");
    t.file.loadDefines(nullptr);

    const std::map<std::string, std::string> expected = {
        {"pair", "aX$"},               // "$b $" pairs first; the last sign has no partner
        {"unknown", "-ex"},            // nothing knows NOPE: an empty value without answers file
        {"nested", ""},                // ONE is undefined: empty inside a definition
        {"sign", "$X$ 100% and ex"},   // a sign that a value brings in is text
        {"blank", "ex"},               // blanks inside the signs are ignored
        {"lone", "cost $5"},
    };
    CifSection* s = t.file.getSection("S");
    for (const auto& [name, value] : expected) {
        CStdString got;
        ASSERT_TRUE(s->GetValue(name, got));
        EXPECT_EQ(got, value) << name;
    }
    // The walk hands out values with their defines; the repeated-names walk as written.
    CStdString name, value;
    // The walk follows the order of the file, so pair comes first and unknown second.
    ASSERT_TRUE(s->First() && s->GetCurrentValue(name, value));
    EXPECT_EQ(value, "aX$");
    s->Next();
    ASSERT_TRUE(s->GetCurrentValue(name, value));
    EXPECT_EQ(value, "-ex");
    // Reads the same entry as the call before it, without a step in between, so the two forms of
    // one value can be compared.
    ASSERT_TRUE(s->GetCurrentValueWithDups(name, value));
    EXPECT_EQ(value, "$NOPE$-$X$");
}

// The file builds a requirement object at the first request and keeps it. For a missing or empty
// section it returns null and remembers nothing, so a section filled later is still found.
TEST(CifFileTest, RequirementsAreBuiltOnceAndOnlyForAFilledSection) {
    cif_test::LoggedMachine m("xp");
    TextFile t(m.tm, "[Defines]\r\nV=5.1\r\n[P_ExtReq]\r\n$V$, GTE:VER, 5.0\r\nError:old\r\n[E_ExtReq]\r\n");
    EXPECT_EQ(t.file.getExtReq("Q", "_ExtReq"), nullptr);
    EXPECT_EQ(t.file.getExtReq("E", "_ExtReq"), nullptr);
    // KEY#001 is the name under which the first line without a name of its own is kept.
    t.file.SetValue("Q_ExtReq", "KEY#001", "a, EQ, a");
    EXPECT_NE(t.file.getExtReq("Q", "_ExtReq"), nullptr);  // nothing was cached for it

    // The pointer belongs to the file, which hands out the same object again below, so a caller
    // must not delete it.
    CifExtReq* first = t.file.getExtReq("P", "_ExtReq");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->IsExtReqSatisfied(), 0);
    // Drops the define table and the loaded state but keeps the sections and the requirement
    // object, so a pointer fetched earlier stays valid.
    t.file.reset();
    EXPECT_FALSE(t.file.isLoaded());
    EXPECT_EQ(t.file.getExtReq("P", "_ExtReq"), first);
    EXPECT_EQ(t.file.getDefines(), nullptr);
    CStdString value;
    ASSERT_TRUE(t.file.getSection("P_ExtReq")->GetValue("KEY#001", value));
    EXPECT_EQ(value, "$V$, GTE:VER, 5.0");  // no define table: the value as written
}

}  // namespace
