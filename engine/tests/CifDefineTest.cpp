/*
 * Builds define tables from name and definition pairs and checks what they store at construction,
 * what a later lookup evaluates, and which log line a failure leaves. The first tests read the
 * stored values through cif_test::stored and then ask lookup, which takes a component path, for
 * whatever could not be stored. The later ones hand single function definitions to getDefine, row
 * by row, with a fresh table for each row. Every test has its own LoggedMachine. Files, texts and
 * registry values that a definition reads have to be on that machine before the table is built,
 * because construction already evaluates the definitions.
 */
#include <gtest/gtest.h>

#include "engine/CifDefine.h"
#include "engine/CifFile.h"
#include "engine/tests/CifTestSupport.h"
#include "foundation/BuiltinVariables.h"
#include "foundation/IniFile.h"

namespace {

// Stands for a name that the table has not stored, so that this differs from a define stored with
// an empty value.
const CStdString kNotStored = "<not stored>";
using cif_test::stored;

// The name order decides what is stored: Z comes first and is kept, M fails, and A is then left
// out although its own definition can be evaluated.
TEST(CifDefineTest, DefinesAreEvaluatedByDescendingNameAndAFailureStopsStoring) {
    cif_test::LoggedMachine m;
    // "M" fails (StopOnFail on a missing value); "Z" comes before it, "A" after it.
    CifDefine defines({{"A", "a-$Z$"},
                       {"M", "<ReadReg, HKLM, Software\\Missing, V, StopOnFail>"},
                       {"Z", "zed"}},
                      nullptr);
    EXPECT_EQ(stored(defines, "$Z$"), "zed");
    EXPECT_EQ(stored(defines, "$M$"), kNotStored);
    EXPECT_EQ(stored(defines, "$A$"), kNotStored);
    EXPECT_EQ(stored(defines, "$WINDOWS_DIR$"), kNotStored);  // the built-in defines are skipped too
    EXPECT_TRUE(m.logged("CifDefine::getDefine: <ReadReg> define function failed for(HKLM, Software\\Missing, V)"));

    // What was not stored is evaluated at each lookup; the failing one fails again.
    CStdString value;
    // A gets its value here from the stored Z, so a define that is missing from the store can
    // still be looked up with success.
    EXPECT_TRUE(defines.lookup("", "$A$", value));
    EXPECT_EQ(value, "a-zed");
    EXPECT_FALSE(defines.lookup("", "$M$", value));
    value = "untouched";
    // True does not prove that a value was written: for a name the table cannot answer, lookup
    // returns true and leaves the caller's text as it was. The preset text makes that visible, and
    // a caller has to preset its own variable for the same reason.
    EXPECT_TRUE(defines.lookup("", "$WINDOWS_DIR$", value));  // not answered by the built-ins now
    EXPECT_EQ(value, "untouched");

    // The counterpart without a failing definition: A is stored as well, and the built-in defines
    // come with it.
    CifDefine fine({{"A", "a"}, {"Z", "zed"}}, nullptr);
    EXPECT_EQ(stored(fine, "$A$"), "a");
    EXPECT_EQ(stored(fine, "$WINDOWS_DIR$"), getVariableValue("WINDOWS_DIR"));
}

// Goes through the ways a definition can be written: language texts between percent signs,
// functions between angle brackets, references to other defines, and mixtures of these with plain
// text.
TEST(CifDefineTest, DefinitionForms) {
    cif_test::LoggedMachine m;
    cif_test::seedPackage(m.tm);
    m.tm.writeFile("C:\\Pkg\\Config\\en.nls", "[Setup]\r\nTitle=Acme, Suite\r\nOff=50% off\r\n");
    NlsFile::InitializeFromFiles("C:\\Pkg\\Config", "en");
    // The registry value holds both kinds of sign, and PART is a real define below. A second pass
    // over the result would therefore turn $PART$ into Title and be noticed.
    cif_test::writeRegText("Software\\T", "V", "50% $PART$");
    // USE sorts behind REG, so in descending order it is evaluated first and its reference has to
    // be resolved before REG has had its own turn. KEYED, in contrast, finds PART already
    // evaluated.
    CifDefine defines({{"LANG", "%Setup.Title%"},
                       {"REG", "<ReadReg, HKLM, Software\\T, V>"},
                       {"USE", "$REG$ %Setup.Title%"},
                       {"MIXED", "%Setup.Title% and more"},
                       {"HALF", "%Setup.Title"},
                       {"FUNC", "   <Foo, a>"},
                       {"DIR", "$WINDOWS_DIR$\\Temp"},
                       {"COMPUTER", "$COMPUTER_NAME$"},
                       {"OFF", "%Setup.Off%%Setup.Title%"},
                       {"KEYED", "x%Setup.$PART$%"},
                       {"PART", "Title"}},
                      nullptr);
    // The comma of the text gets a backslash, so that a line or function which takes the value in
    // does not split there: "Acme, Suite" becomes "Acme\, Suite".
    EXPECT_EQ(stored(defines, "$LANG$"), "Acme\\, Suite");
    EXPECT_EQ(stored(defines, "$MIXED$"), "Acme\\, Suite and more");
    // Without a closing percent sign there is no text key, and the definition stays as written.
    EXPECT_EQ(stored(defines, "$HALF$"), "%Setup.Title");
    // An unknown function is no failure: the leading blanks and the angle brackets go, and what
    // stood between them is the value.
    EXPECT_EQ(stored(defines, "$FUNC$"), "Foo, a");
    EXPECT_EQ(stored(defines, "$DIR$"), getVariableValue("WINDOWS_DIR") + "\\Temp");
    EXPECT_EQ(stored(defines, "$COMPUTER$"), getVariableValue("COMPUTER_NAME"));
    EXPECT_EQ(stored(defines, "$OFF$"), "50% offAcme\\, Suite");  // a sign from a text is text
    EXPECT_EQ(stored(defines, "$USE$"), "50% $PART$ Acme\\, Suite");  // signs from the registry are text
    EXPECT_EQ(stored(defines, "$KEYED$"), "xAcme\\, Suite");  // a key may be made with a define

    // A value refers to the defines and the built-in defines only, not to every variable.
    CStdString value = "untouched";
    // The same name did resolve inside the definition of COMPUTER above. Asked for directly it is
    // neither a define nor a built-in define, so the text stays untouched.
    EXPECT_TRUE(defines.lookup("", "$COMPUTER_NAME$", value));
    EXPECT_EQ(value, "untouched");
}

// Definitions that depend on the install folder or on the current component have no single value,
// so they are not stored but evaluated at each lookup for the component given.
TEST(CifDefineTest, MutableDefinesFollowTheComponent) {
    cif_test::LoggedMachine m;
    cif_test::seedPackage(m.tm);
    IniFile answers;
    // The trailing backslash is there on purpose: it has to go before "\bin" is added, or SUB
    // would come out as C:\Apps\\bin.
    answers.SetValue("Driver", "InstallDir", "C:\\Apps\\");
    answers.SetValue("Driver", "Color", "blue");
    // Gives Copy2 a section that has neither Color nor InstallDir. A missing name in an existing
    // section is a different case from a missing section.
    answers.SetValue("Copy2", "Other", "x");

    const CifDefineMap definitions{{"SUB", "$INSTALL_DIR$\\bin"}, {"WHO", "$CURRENT_COMP$!"}};
    CifDefine defines(definitions, &answers);
    EXPECT_EQ(stored(defines, "$SUB$"), kNotStored);
    // The component is a dotted path, with "#name" behind it for a named copy. The name after the
    // sign becomes CURRENT_COMP, otherwise the last part of the path does.
    struct Case {
        const char* component;
        const char* name;
        bool found;
        const char* value;
    };
    // Without a component a mutable define answers with the marker MUTABLE_DEF and still counts as
    // found. Suite.Other has no InstallDir in the answers under either part of its path, so it
    // gets the folder under Program Files.
    const Case cases[] = {
        {"", "$SUB$", true, "MUTABLE_DEF"},
        {"Suite.Driver", "$SUB$", true, "C:\\Apps\\bin"},
        {"Suite.Other", "$SUB$", true, "C:\\Program Files\\AcmeSuite\\bin"},
        {"Suite.Driver", "$WHO$", true, "Driver!"},
        {"Suite.Driver#Copy2", "$WHO$", true, "Copy2!"},
        {"Suite.Driver", "$CURRENT_COMP$", true, "Driver"},
        {"Suite.Driver", "$Color$", true, "blue"},       // the component's answers section
        {"Suite.Driver#Copy2", "$Color$", false, ""},   // its section exists without the name
        {"Suite.Nothing", "$Color$", true, ""},         // no section: an empty value
        {"Suite.Driver#Copy2", "$INSTALL_DIR$", true, "C:\\Apps"},  // parts Driver, then Suite
        {"Suite.Other", "$INSTALL_DIR$", true, "C:\\Program Files\\AcmeSuite"},
    };
    for (const Case& c : cases) {
        CStdString value;
        EXPECT_EQ(defines.lookup(c.component, c.name, value), c.found) << c.component << " " << c.name;
        // A row that is not found has just a filler as its value, so the text is compared for
        // found rows alone.
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.component << " " << c.name;
        }
    }

    // Set after the table was built and found all the same, so the table reads the answers at
    // lookup time and the IniFile has to outlive it. The Install section is asked before the
    // Program Files folder is used.
    answers.SetValue("Install", "InstallDir", "D:\\Fallback");
    CStdString value;
    EXPECT_TRUE(defines.lookup("Suite.Other", "$INSTALL_DIR$", value));
    EXPECT_EQ(value, "D:\\Fallback");

    // A defined install folder is not mutable and loses one trailing backslash.
    CifDefine fixed({{"INSTALL_DIR", "C:\\Fixed\\\\"}, {"SUB", "$INSTALL_DIR$\\bin"}}, &answers);
    EXPECT_FALSE(fixed.isMutableDefine("INSTALL_DIR"));
    // The definition ends in two backslashes and one of them is left.
    EXPECT_EQ(stored(fixed, "$INSTALL_DIR$"), "C:\\Fixed\\");
    // SUB is evaluated before INSTALL_DIR, by descending name, and takes the definition in before
    // the backslash is cut: two from the definition and one in front of bin make three.
    EXPECT_EQ(stored(fixed, "$SUB$"), "C:\\Fixed\\\\\\bin");
}

// A and B refer to each other, and SELF refers to itself from within a function argument. Both
// kinds of loop have to end in a logged failure and not in endless recursion.
TEST(CifDefineTest, DefinesThatReachThemselvesFail) {
    cif_test::LoggedMachine m;
    CifDefine defines({{"A", "x$B$"}, {"B", "y$A$"}, {"SELF", "<GetToken, $SELF$, 0>"}, {"ZZ", "fine"}}, nullptr);
    EXPECT_EQ(stored(defines, "$ZZ$"), "fine");  // evaluated before the first failure
    EXPECT_EQ(stored(defines, "$A$"), kNotStored);
    EXPECT_TRUE(m.logged("CifDefine::resolveStrDefine: String define -- $SELF$ -- could not be resolved for $SELF$"));
    // The quoted text y$A$ is the definition of B, followed by the reference in it that could not
    // be resolved.
    EXPECT_TRUE(m.logged("CifDefine::resolveStrDefine: String define -- y$A$ -- could not be resolved for $A$"));

    // A long chain of references and a define used many times over are evaluated, not refused.
    CifDefineMap chain;
    // Each of the forty defines is its successor written twice, so the length doubles per step.
    // All the names have three digits, which makes the order by name the order by number: D140 is
    // evaluated first, and each define finds its successor done.
    for (int i = 0; i < 40; ++i)
        chain["D" + std::to_string(100 + i)] = "$D" + std::to_string(101 + i) + "$$D" + std::to_string(101 + i) + "$";
    chain["D140"] = "x";
    CifDefine doubled(chain, nullptr);
    // Ten doublings of the single "x" in D140 give 1024 characters, still uncut.
    EXPECT_EQ(stored(doubled, "$D130$").size(), 1024u);
    // Forty doublings would give 2^40 characters. The cut keeps the size bounded, and the define
    // is still stored.
    EXPECT_EQ(stored(doubled, "$D100$").size(), 43008u);  // texts are cut where formatting cuts them
}

// One definition and its outcome. The value counts just where ok is true, and an empty logLine
// means that the log is not looked at, not that it has to be empty.
struct FunctionCase {
    const char* definition;
    bool ok;
    const char* value;
    const char* logLine;  // "" when the function logs nothing of its own
};

// Shares the package, the answers and the registry values among the function tables. GoogleTest
// makes a new fixture for each test, so a test may change them freely.
class DefineFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        cif_test::seedPackage(m.tm);
        // The selections differ in what ReadIsf makes of them: "1" and "yes" count as chosen, " 0
        // " counts as not chosen despite its blanks, and D has no value at all.
        answers.SetValue("Printers", "A", "1");
        answers.SetValue("Printers", "B", " 0 ");
        answers.SetValue("Drivers", "C", "yes");
        answers.SetValue("Drivers", "D", "");
        // A section whose single entry is not chosen, so it exists but yields no names.
        answers.SetValue("Empty", "E", "0");
        Registry registry;
        RegistryValue number;
        // A number in the registry, to show that ReadReg hands it out as the decimal text "42".
        number.kind = RegistryValue::kNumber;
        number.number = 42;
        registry.WriteValue("HKLM", "Software\\Acme\\Suite", "Count", number);
    }

    // Evaluates each row with a table of its own, so that no row depends on an earlier one. Pass
    // null as answerFile for the case without an answers file.
    void check(const FunctionCase* cases, std::size_t count, IniFile* answerFile) {
        for (std::size_t i = 0; i < count; ++i) {
            const FunctionCase& c = cases[i];
            m.clearLog();
            CifDefine defines({{"LIST", "x,y,z"}, {"PATH", "C:\\Data"}, {"MUT", "$INSTALL_DIR$"}}, answerFile);
            // Building the table may log too. Clearing here leaves the lines of the getDefine call
            // below as the ones searched.
            m.clearLog();
            // getDefine takes the definition in and gives the result back through the same
            // variable, so each row needs its own copy.
            CStdString value = c.definition;
            // The component is empty, which is why rows that reach $INSTALL_DIR$ expect
            // MUTABLE_DEF.
            EXPECT_EQ(defines.getDefine("TEST", value, ""), c.ok) << c.definition;
            if (c.ok) {
                EXPECT_EQ(value, c.value) << c.definition;
            }
            if (*c.logLine) {
                EXPECT_TRUE(m.logged(c.logLine)) << c.definition << "\n" << m.log();
            }
        }
    }

    cif_test::LoggedMachine m;
    IniFile answers;
};

// The word after the required arguments decides what a missing value does. StopOnFail makes the
// define fail and logs the arguments, SetOnFail puts the next argument in its place, and with
// another word or none the result is empty but successful. A wrong number of arguments fails in
// most functions whatever that word is.
TEST_F(DefineFunctionTest, ValuesAndFailureLines) {
    // A mutable argument makes the whole result MUTABLE_DEF, because the function cannot be
    // answered without a component. GetToken counts from zero, so index 1 of "a;b;c" is b, while 3
    // and -1 give an empty text and no failure. The Exist functions and SetLabel answer TRUE or
    // FALSE, and a SetLabel without its right operand is FALSE. VerifyHostName gives the name when
    // it belongs to the address and otherwise the address, also when the name cannot be resolved.
    const FunctionCase cases[] = {
        {"<ReadReg, HKLM, Software\\Acme\\Suite, Version>", true, "2.5", ""},
        {"<readreg, HKLM, Software\\Acme\\Suite, Count>", true, "42", ""},
        {"<ReadReg, HKLM, Software\\X, Missing, SetOnFail, none>", true, "none", ""},
        {"<ReadReg, HKLM, Software\\X, Missing, SetOnFail, $PATH$>", true, "C:\\Data", ""},
        {"<ReadReg, HKLM, Software\\X, Missing, SetOnFail, none, extra>", false, "", ""},
        {"<ReadReg, HKLM, Software\\X, Missing, NoStopOnFail, none>", true, "", ""},
        {"<ReadReg, HKLM, Software\\X, Missing, StopOnFail>", false, "",
         "CifDefine::getDefine: <ReadReg> define function failed for(HKLM, Software\\X, Missing)"},
        {"<ReadReg, HKLM, $MUT$\\X, V>", true, "MUTABLE_DEF", ""},
        {"<ReadIni, $PATH$\\settings.ini, Paths, Root>", true, "C:\\Acme", ""},
        {"<ReadIni, $PATH$\\settings.ini, Paths, Nope>", true, "", ""},
        {"<ReadIni, C:\\none.ini, Paths, Root, StopOnFail>", false, "",
         "CifDefine::getDefine: <ReadIni> define function failed for (C:\\none.ini, Paths, Root)"},
        {"<ReadIni, a, b>", false, "", "CifDefine::getDefine: Wrong number of parms for <ReadIni> define function."},
        {"<ReadFileVer, $PATH$\\driver.dll>", true, "5.1.2600.0", ""},
        {"<ReadFileVer, C:\\none.dll>", true, "", ""},
        {"<ReadFileVer>", false, "", "CifDefine::getDefine: Wrong number of parms for <ReadFileVer> define function."},
        {"<ReadEnv, $PATH$>", true, "$PATH$", ""},
        {"<ReadEnv, a, b>", false, "", "CifDefine::getDefine: Wrong number of parms for <ReadFileEnv> define function."},
        {"<ExistFile, $PATH$\\driver.dll>", true, "TRUE", ""},
        {"<ExistFile, C:\\none.dll>", true, "FALSE", ""},
        {"<ExistFile, $INSTALL_DIR$\\a.dll>", true, "MUTABLE_DEF", ""},
        {"<ExistFile>", false, "", "CifDefine::getDefine: Wrong number of parms for <ExistFile> define function."},
        {"<GetPrinterInfo, Acme 100, InfFile>", true, "acmeps.inf", ""},
        {"<GetPrinterInfo, Acme 100, InfFile, StopOnFail, PS>", true, "acmeps.inf", ""},
        {"<GetPrinterInfo, Acme 100, Name>", true, "", ""},
        {"<GetPrinterInfo, Acme 900, InfFile, StopOnFail>", false, "",
         "CifDefine::getDefine: <GetPrinterInfo> define function failed for(Acme 900, InfFile)"},
        {"<GetPrinterInfo, Model>", false, "",
         "CifDefine::getDefine: Wrong number of parms for <GetPrinterInfo> define function."},
        {"<ExistReg, HKLM, Software\\Acme\\Suite>", true, "TRUE", ""},
        {"<ExistReg, HKLM, Software\\Acme\\Suite, Version>", true, "TRUE", ""},
        {"<ExistReg, HKLM, Software\\Acme\\Suite, Missing>", true, "FALSE", ""},
        {"<ExistReg, HKLM, Software\\Nothing>", true, "FALSE", ""},
        {"<ExistReg, HKLM>", false, "", "CifDefine::getDefine: Wrong number of parms for <ExistReg> define function."},
        {"<SetLabel, $OS_ARCH$, EQ, x86>", true, "TRUE", ""},
        {"<SetLabel, 5.1, GTE:VER, 5.0.9>", true, "TRUE", ""},
        {"<SetLabel, a, EQ>", true, "FALSE", ""},
        {"<SetLabel, $INSTALL_DIR$, EQ, x>", true, "MUTABLE_DEF", ""},
        {"<GetToken, a;b;c, 1, ;>", true, "b", ""},
        {"<GetToken, a;b;c, 3, ;>", true, "", ""},
        {"<GetToken, a;b;c, -1, ;>", true, "", ""},
        {"<GetToken, $LIST$, 2>", true, "z", ""},  // an empty delimiter: commas a define brought in
        {"<GetToken, , 0, ;>", true, "", ""},
        {"<ShortName, $PATH$\\driver.dll>", true, "C:\\Data\\driver.dll", ""},
        {"<ShortName, C:\\none.dll>", true, "C:\\none.dll", "CifDefine::getDefine: GetShortPathName failed with code 2"},
        {"<ShortName, a, b>", false, "", "CifDefine::getDefine: Wrong number of parms for <ShortName> define function."},
        {"<VerifyHostName, 10.0.0.5, printsrv>", true, "printsrv", ""},
        {"<VerifyHostName, 10.0.0.5, PRINTSRV.acme>", true, "PRINTSRV.acme", ""},
        {"<VerifyHostName, FE80:0000:0000:0000:0204:61ff:fe9d:f156, v6host>", true, "v6host", ""},
        {"<VerifyHostName, 10.0.0.6, printsrv>", true, "10.0.0.6", ""},
        {"<VerifyHostName, 10.0.0.5>", false, "",
         "CifDefine::getDefine: Wrong number of parms for <VerifyHostName> define function."},
        {"<VerifyHostName, 10.0.0.5, unknown>", true, "10.0.0.5", "ResolveHostName failed with error code : 11001"},
        {"<GetLanguageDir, $PATH$\\Lang>", true, "en", ""},
        {"<GetLanguageDir, C:\\Nothing>", true, "en", ""},
        {"<GetLanguageDir>", false, "", "CifDefine::getDefine: Wrong number of parms for <GetLanguageDir> define function."},
        {"<Foo, a>", true, "Foo, a", ""},
        {"<>", true, "", ""},
    };
    check(cases, std::size(cases), &answers);

    CifDefine defines({}, &answers);
    // ReadEnv expands names between percent signs, whereas the table has a row where it leaves
    // $PATH$ as written. This one stands outside the table because its result depends on the
    // machine's Windows folder.
    CStdString value = "<ReadEnv, %WINDIR%\\x>";
    ASSERT_TRUE(defines.getDefine("E", value, ""));
    EXPECT_EQ(value, getVariableValue("WINDOWS_DIR") + "\\x");
}

TEST_F(DefineFunctionTest, AnswersFileFunction) {
    // Sections are joined with "|" and read in that order. AllKeyNames collects the names of
    // chosen entries: A and C, but not B with " 0 " or the empty D. AllKeys collects the values
    // and keeps " 0 ", leaving out just the empty one. A section that is missing or yields nothing
    // also discards what was gathered before it: Printers|Missing|Drivers gives C without A, and
    // Printers|Empty gives nothing, which StopOnFail turns into a failure.
    const FunctionCase withAnswers[] = {
        {"<ReadIsf, Printers|Drivers, AllKeyNames>", true, "A|C", ""},
        {"<ReadIsf, Drivers|Printers, allkeys>", true, "yes|1| 0 ", ""},
        {"<ReadIsf, Printers, A>", true, "1", ""},
        {"<ReadIsf, Printers|Missing|Drivers, AllKeyNames>", true, "C", ""},
        {"<ReadIsf, Printers|Empty, AllKeyNames>", true, "", ""},
        {"<ReadIsf, Printers|Empty, AllKeyNames, StopOnFail>", false, "",
         "CifDefine::getDefine: <ReadIsf> define function failed for (Printers|Empty, AllKeyNames)"},
        {"<ReadIsf, Printers, Z, StopOnFail>", false, "",
         "CifDefine::getDefine: <ReadIsf> define function failed for (Printers, Z)"},
        {"<ReadIsf, Printers>", false, "", "CifDefine::getDefine: Wrong number of parms for <ReadIsf> define function."},
    };
    check(withAnswers, std::size(withAnswers), &answers);

    // Without an answers file the result is empty and successful, even for a call that has too few
    // arguments.
    const FunctionCase withoutAnswers[] = {
        {"<ReadIsf, Printers, A>", true, "", ""},
        {"<ReadIsf>", true, "", ""},  // empty before the count is checked
    };
    check(withoutAnswers, std::size(withoutAnswers), nullptr);
}

// A library that cannot be found does not make the define fail: the address comes back as it was
// given, and the log says where the search took place.
TEST_F(DefineFunctionTest, HostNameLibraryMissing) {
    // SetUp has already laid out the package, so the file is taken away here, before the first
    // evaluation.
    std::filesystem::remove(m.tm.host("C:\\Pkg\\Common\\x86\\hosthcp.dll"));
    const FunctionCase cases[] = {
        {"<VerifyHostName, 10.0.0.5, printsrv>", true, "10.0.0.5", "Can't locate *hcp.dll in : C:\\Pkg\\Common\\x86"},
        {"<VerifyHostName, 10.0.0.5, $NOTHING$>", true, "10.0.0.5", ""},
    };
    check(cases, std::size(cases), &answers);
}

}  // namespace
