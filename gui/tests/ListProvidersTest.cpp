/*
 * Checks the objects that supply list box and grid contents: manufacturers and printer models from
 * a catalogue, computer names, rows from a loadable library, and components by language. The
 * fixture tests write catalogue and language files to a simulated Windows machine before loading
 * them, then build a list object, give it items or parameters, call Fill where it has a source,
 * and compare exact item texts. The catalogue, debug log name and page script are shared by the
 * whole process, so the fixture clears the first two around each test and the script host restores
 * its predecessor.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/DebugLog.h"
#include "foundation/NlsFile.h"
#include "foundation/Registry.h"
#include "gui/BoxData.h"
#include "gui/ListProviders.h"
#include "gui/PageScript.h"
#include "gui/tests/MessageBoxRecorder.h"
#include "gui/tests/TestFiles.h"
#include "platform/HostNames.h"
#include "platform/SystemFolders.h"
#include "platform/TestMachine.h"
#include "services/DriversIni.h"
#include "BuildPaths.h"

namespace {

using Items = std::vector<CStdString>;

constexpr const char* kProgram = "C:\\Program Files\\Demo\\Bin\\uninst.exe";
constexpr const char* kLog = "C:\\debug.log";

// A script host that resolves "#Name" to "value of Name" and leaves other texts alone.
class NamingScript : public PageScript {
public:
    // Registers itself for its own lifetime and keeps the host it replaced. Nested instances must
    // therefore end in reverse order, which local variables do by themselves.
    NamingScript() : previous_(getPageScript()) { setPageScript(this); }
    ~NamingScript() override { setPageScript(previous_); }
    bool runWindowInit(const CStdString&) override { return false; }
    bool runWindowLoad(const CStdString&) override { return false; }
    bool runEnableControls(const CStdString&) override { return false; }
    bool runWindowClose(const CStdString&) override { return false; }
    bool runControlEvent(const CStdString&, const CStdString&, const CStdString&) override { return false; }
    bool runPending(wxWindow*) override { return true; }
    bool resolveString(const CStdString& input, CStdString& output) override {
        // The test for empty text comes first because front() on an empty string is undefined.
        // "#Prefix" becomes "value of Prefix", while a path such as "C:\Config\Drivers.ini" passes
        // through unchanged.
        output = !input.empty() && input.front() == '#' ? "value of " + input.substr(1) : std::string(input);
        return true;
    }

private:
    PageScript* previous_;
};

// Fixture that gives each test a fresh machine, English texts, a debug log and no loaded
// catalogue. The machine is a member, so it already exists when the constructor body writes files
// and still exists while the destructor body runs.
class ListProvidersTest : public ::testing::Test {
protected:
    ListProvidersTest() {
        plat::setModuleFileName(kProgram);
        // The language file has to be written before LoadFile reads it. Later tests expect these
        // texts as the caption of a library list and as the message box for the local computer.
        machine_.writeFile("C:\\NLS\\en.nls", "[Global]\r\nListBoxSearching=Searching...\r\n"
                                              "AddRemoteError=That is this computer.\r\nAddRemoteErrorTitle=Add\r\n");
        NlsFile::LoadFile("C:\\NLS\\en.nls", "en");
        getDebugLog().setFileName(kLog);
        resetCatalogue();
    }
    ~ListProvidersTest() override {
        getDebugLog().setFileName("");
        resetCatalogue();
    }

    // The loaded catalogue and its name cache outlive a test, so both are emptied together.
    // Clearing only the file could leave cached names from the previous catalogue.
    static void resetCatalogue() {
        DriversIni::globalFile().Clear();
        DriversIni::globalNameCache().clear();
    }
    void catalogue(const std::string& text) {
        machine_.writeFile("C:\\Config\\Drivers.ini", text);
        // A failed ASSERT returns from this helper only. The calling test carries on, so its later
        // expectations can fail as a consequence.
        ASSERT_TRUE(DriversIni::Initialize("C:\\Config\\Drivers.ini"));
    }
    void demoCatalogue() {
        // Read from the source tree on the host, so editing the demo catalogue can change the
        // results expected below.
        catalogue(guitest::readHostFile(std::filesystem::path(UNINSTALLER_SOURCE_DIR) / "demo/Config/Drivers.ini"));
    }
    // The sample provider library in the program folder.
    void installProvider() {
        const std::filesystem::path target = machine_.host("C:\\Program Files\\Demo\\Bin\\listprov.dll");
        // copy_file does not create folders, so the parent has to exist first.
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(LISTPROV_DLL, target, std::filesystem::copy_options::overwrite_existing);
    }
    // Returns only the lines added since the previous call. After a call that saw 3 lines, a log
    // of 5 lines gives the last 2. The min keeps the start iterator within range should the log
    // have become shorter.
    std::vector<std::string> logLines() {
        std::vector<std::string> lines = guitest::machineFileLines(machine_, kLog);
        std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, lines.size())),
                                       lines.end());
        seen_ = lines.size();
        return fresh;
    }

    plat::TestMachine machine_;
    std::size_t seen_ = 0;
};

// A bar inside quotes, single or double, does not split, and the quotes themselves are dropped. A
// leading bar gives an empty first field, so later fields keep their positions.
TEST(ItemFields, SplitAtBarsWithQuotedFields) {
    const struct {
        const char* item;
        Items fields;
    } cases[] = {
        {"a|b|c", {"a", "b", "c"}},
        {"\"x|y\"|Label", {"x|y", "Label"}},
        {"'p|q'|r", {"p|q", "r"}},
        {"|x", {"", "x"}},
        {"c", {"c"}},
        {"", {}},
        {"\"open|rest", {"\"open", "rest"}},  // no closing quote: the quote is text
    };
    for (const auto& c : cases) EXPECT_EQ(splitItemFields(c.item), c.fields) << c.item;
}

TEST(PlainBoxData, KeepsDuplicatesAndHasNoSourceToFillFrom) {
    BoxData list;
    list.AddItem("a");
    list.AddItem("a");
    list.SetParameters({"x"});
    list.Fill();
    EXPECT_EQ(list.GetItems(), (Items{"a", "a"}));
    EXPECT_FALSE(list.IsAsync());
}

TEST_F(ListProvidersTest, TheDemoCatalogueListsItsManufacturerAndModels) {
    demoCatalogue();
    ManufacturerBoxData manufacturers;
    EXPECT_EQ(manufacturers.GetItems(), Items{"Demo Imaging"});
    manufacturers.SetItems({});  // "RemoveData" hands the rest back: the full list returns
    EXPECT_EQ(manufacturers.GetItems(), Items{"Demo Imaging"});

    // True asks for one item per model, using its default stream; false asks for one item per
    // stream. The five fields are model, display text, stream, driver name and "Printer" with the
    // position of the stream within its model.
    PrinterBoxData models(true);
    models.Fill();
    EXPECT_EQ(models.GetItems(), (Items{"Demo Laser 4000||PS|Demo Laser 4000 PS|Printer0",
                                        "Demo Jet 200||GDI|Demo Jet 200|Printer0"}));
    PrinterBoxData streams(false);
    // The name is matched without regard to letter case: the catalogue has "Demo Imaging".
    streams.AddItem("demo imaging");  // "AddValue": the manufacturer, not an item
    EXPECT_TRUE(streams.GetItems().empty());
    streams.Fill();
    EXPECT_EQ(streams.GetItems(), (Items{"Demo Laser 4000||PS|Demo Laser 4000 PS|Printer0",
                                         "Demo Laser 4000||PCL|Demo Laser 4000 PCL|Printer1",
                                         "Demo Jet 200||GDI|Demo Jet 200|Printer0"}));
    // An unknown manufacturer must empty the list on Fill, not leave the three streams from
    // before.
    streams.AddItem("Nobody");
    streams.Fill();
    EXPECT_TRUE(streams.GetItems().empty());
}

TEST_F(ListProvidersTest, ModelsFollowTheIncludeAndExcludeParametersAndTheDefaultStreamLeads) {
    // There is no [Manufacturer] section here, and the manufacturer list then consists of the
    // section name "Printer". The model names differ in the case of "fax" so that the filters
    // below can be told apart.
    catalogue("[Printer]\r\n1=Alpha One\r\n2=alpha two\r\n3=Beta Fax\r\n4=Beta fax Plus\r\n"
              "[Alpha One]\r\nStreams=S1,S2\r\nDefaultDriver=S2\r\nS1.INF=s1.inf\r\nS2.INF=s2.inf\r\n"
              "S1Name=One S1\r\nS2Name=One S2\r\nS2Display=Second stream\r\n"
              "[alpha two]\r\nStreams=S1,S3\r\nDefaultDriver=S2\r\nS1.INF=s1.inf\r\nS3.INF=s3.inf\r\n"
              "[Beta Fax]\r\nStreams=S1\r\nDefaultDriver=S1\r\nS1.INF=s1.inf\r\n"
              "[Beta fax Plus]\r\nStreams=S1\r\nDefaultDriver=S1\r\nS1.INF=s1.inf\r\n");
    ManufacturerBoxData manufacturers;
    EXPECT_EQ(manufacturers.GetItems(), Items{"Printer"});

    PrinterBoxData streams(false);
    // An empty parameter and a lone "~" are dropped. Other texts starting with "~" exclude, and
    // the rest include. "ALPHA ONE" finds "Alpha One" despite its case. "Beta Fax" is included by
    // name but contains "Fax", so the exclusion wins. "Beta fax Plus" is missing because an
    // included name must match the whole model name.
    streams.SetParameters({"", "ALPHA ONE", "~", "~Fax", "Beta Fax"});
    EXPECT_EQ(streams.includeNames(), (Items{"ALPHA ONE", "Beta Fax"}));
    EXPECT_EQ(streams.excludeTexts(), Items{"Fax"});
    streams.Fill();
    EXPECT_EQ(streams.GetItems(), (Items{"Alpha One|Second stream|S2|One S2|Printer0", "Alpha One||S1|One S1|Printer1"}));

    // The new parameters replace the old ones, and with no included names left every model is a
    // candidate. Only "Beta fax Plus" contains the lower-case "fax", so it alone drops out.
    streams.SetParameters({"~fax"});  // exclusions keep their letter case: "Beta Fax" stays
    streams.Fill();
    Items models;
    // Fields 0 and 4 are the model and its numbered printer. The numbering starts again at
    // Printer0 for each model.
    for (const CStdString& item : streams.GetItems()) models.push_back(splitItemFields(item)[0] + "|" +
                                                                          splitItemFields(item)[4]);
    // "alpha two": its default driver is not supported, so only its own streams are listed.
    EXPECT_EQ(models, (Items{"Alpha One|Printer0", "Alpha One|Printer1", "alpha two|Printer0", "alpha two|Printer1",
                             "Beta Fax|Printer0"}));

    PrinterBoxData perModel(true);
    perModel.Fill();  // "alpha two" has no INF for its default driver: no item
    EXPECT_EQ(perModel.GetItems().size(), 3u);
}

TEST_F(ListProvidersTest, ComputersAreAddedOncePerAddressAndNeverTheLocalOne) {
    guitest::MessageBoxRecorder boxes;
    plat::addHostName(plat::localHostName(), "10.0.0.1");
    plat::addHostName("printsrv", "10.0.0.5");
    plat::addHostName("files.corp", "10.0.0.7");
    ComputerBoxData computers;
    const struct {
        const char* item;
        bool added;
    } steps[] = {
        {"printsrv|Print server", true},
        {"PRINTSRV|other text", false},  // same address, silently refused
        {"10.0.0.5|by address", false},
        {"10.0.0.9|unknown but dotted", true},
        {"files.corp|Files", true},
        {"unknownhost|x", true},           // no address: matches nothing
        {"otherunknown|y", true},
        {"10.0.0.8", true},                // dotted without "|": an empty address
        {"10.0.0.1|me", false},            // the local computer
    };
    Items expected;
    for (const auto& step : steps) {
        computers.AddItem(step.item);
        if (step.added) expected.push_back(step.item);
        // Compared after each step, so a refused item must leave the list exactly as it was.
        EXPECT_EQ(computers.GetItems(), expected) << step.item;
    }
    const auto shown = boxes.boxes();
    // Eight of the nine steps show no box. Only the local computer causes a message; duplicates
    // are dropped without one.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Add");
    EXPECT_EQ(shown[0].text, "That is this computer.");
    EXPECT_EQ(shown[0].style, wxOK | wxICON_HAND);

    ComputerBoxData empty;  // the local computer is refused on an empty list too
    empty.AddItem(CStdString(plat::localHostName()) + "|me");
    EXPECT_TRUE(empty.GetItems().empty());
    // The recorder keeps the earlier box, so the total is one from the steps plus one from here.
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

// The demo's list: the sample library reads the catalogue on the machine it finds as the
// program's own libraries do.
TEST_F(ListProvidersTest, TheSampleLibraryListsACataloguesModelsByManufacturer) {
    NamingScript script;
    installProvider();
    demoCatalogue();
    machine_.writeFile("C:\\Config\\Other.ini", "[Manufacturer]\r\n1=Acme\r\n2=Nobody\r\n[Acme]\r\n1=Acme 200\r\n");
    ::setenv("UNINSTALLER_MACHINE", machine_.root().c_str(), 1);
    const struct {
        const char* catalogue;
        Items models;
    } cases[] = {
        {"C:\\Config\\Drivers.ini", {"Demo Laser 4000|Demo Imaging", "Demo Jet 200|Demo Imaging"}},
        // A manufacturer without a section of its models has none.
        {"C:\\Config\\Other.ini", {"Acme 200|Acme"}},
        {"C:\\Config\\missing.ini", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        DllBoxData models("listprov.dll", "ListModels", c.catalogue);
        // The old item shows that Fill replaces the contents. Without it, the cases that expect an
        // empty list would pass even if Fill did nothing.
        models.AddItem("old");
        models.Fill();
        // EXPECT lets the loop reach the unsetenv below. A failing ASSERT would return first and
        // leave the variable set for later tests in the process.
        EXPECT_EQ(models.GetItems(), c.models) << c.catalogue;
    }
    ::unsetenv("UNINSTALLER_MACHINE");
}

TEST_F(ListProvidersTest, ALibraryListIsLoadedFromTheProgramFolderAndFilledFromItsFunction) {
    NamingScript script;
    installProvider();
    // The parameter text is split at the bar and each part goes through the page script, so the
    // script host must exist before this object. The library function then receives "2" and "value
    // of Prefix" and gives two numbered rows.
    DllBoxData rows("listprov.dll", "ListRows", "2|#Prefix");
    EXPECT_TRUE(rows.IsAsync());
    EXPECT_EQ(rows.GetCaption(), "Searching...");
    EXPECT_EQ(rows.parameters(), (Items{"2", "value of Prefix"}));
    rows.Fill();
    EXPECT_EQ(rows.GetItems(), (Items{"value of Prefix 1|Detail 1", "value of Prefix 2|Detail 2"}));

    DllBoxData log("C:\\Program Files\\Demo\\Bin\\listprov.dll", "ListDebugLog", "");
    EXPECT_TRUE(log.parameters().empty());
    log.Fill();
    EXPECT_EQ(log.GetItems(), Items{kLog});  // SetupDebugLog was told the log's name

    DllBoxData nothing("listprov.dll", "ListNothing", "");
    nothing.AddItem("old");
    nothing.Fill();
    EXPECT_TRUE(nothing.GetItems().empty());
    // Called only to move the read position past the lines logged so far, so that the comparison
    // at the end sees just the two failures that follow.
    logLines();

    // A missing function does not make construction fail. The object stays usable, and Fill gives
    // an empty list.
    DllBoxData noFunction("listprov.dll", "NoSuchList", "a|b");
    EXPECT_FALSE(noFunction.hasListFunction());
    EXPECT_EQ(noFunction.parameters(), (Items{"a", "b"}));  // taken all the same
    noFunction.Fill();
    EXPECT_TRUE(noFunction.GetItems().empty());
    // Without a folder the library is looked for in the program folder only.
    machine_.writeFile("C:\\Windows\\system32\\other.dll", "not a library");
    // The file of the same name in system32 must not be picked up.
    DllBoxData missing("other.dll", "ListRows", "");
    missing.Fill();
    EXPECT_TRUE(missing.GetItems().empty());
    // One line for each failed construction and none from the Fill calls. Windows uses 127 for a
    // function not found and 126 for a module not found.
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "DllBoxData::ctor: GetProcAddress failed.  Function: NoSuchList (Error code: 127)",
                              "DllBoxData::ctor: DLL not loaded: C:\\Program Files\\Demo\\Bin\\other.dll (Error code: 126)"}));
}

TEST_F(ListProvidersTest, TheLanguageGridListsComponentsWithoutTheInterfaceLanguage) {
    // The Languages entry of a component's own section supplies its languages; [Scan] has none, so
    // the "fr" from [Components] is used. A SkipFlag needs root, key and value name: [Scan] names
    // no value and stays, while [Skipped] names all three, with blanks around them, and drops out.
    machine_.writeFile("C:\\Program Files\\Demo\\Config\\install.clm",
                       "[Components]\r\nCore=en,de\r\nHelp=\r\nFax=\r\nScan=fr\r\nGone=\r\nSkipped=\r\nOne=\r\n"
                       "[Core]\r\n[Help]\r\nLanguages=DE , fr,it\r\n[Fax]\r\nLanguages=EN\r\n"
                       "[Scan]\r\nSkipFlag=HKLM,Software\\Demo\r\n"
                       "[Skipped]\r\nLanguages=de\r\nSkipFlag=HKLM, Software\\Demo , Skip\r\n"
                       "[One]\r\nLanguages=de\r\n");
    // A component's name is its language text, or the name itself when the language has none.
    machine_.writeFile("C:\\NLS\\de.nls", "[Components]\r\nFax=Faxmodul\r\n");
    machine_.writeFile("C:\\NLS\\en.nls", "[Components]\r\nHelp=Help files\r\nOne=%Product.Short% tools\r\n"
                                          "[Product]\r\nShort=Demo\r\n");
    // Makes German the interface language. The English file rewritten above takes effect only when
    // it is loaded again further down.
    NlsFile::LoadFile("C:\\NLS\\de.nls", "de");
    Registry registry;
    ASSERT_TRUE(registry.CreateKey("HKLM", "Software\\Demo"));
    RegistryValue one;
    one.kind = RegistryValue::kText;
    one.text = "1";
    // This is the value that the SkipFlag of [Skipped] points to, and it is what keeps that
    // component out of the list.
    ASSERT_TRUE(registry.WriteValue("HKLM", "Software\\Demo", "Skip", one));

    std::vector<CStdString> supported;
    LanguageBoxData::GetLanguageSupported(supported);
    // The empty section [Core] gives no entry, as Gone's missing one gives none.
    EXPECT_EQ(supported, (Items{"Help=DE , fr,it", "Fax=EN", "Scan=fr", "One=de"}));
    LanguageGridData grid;
    grid.Fill();
    // A component that already has the interface language is left out altogether, not just
    // stripped of that language. Help has "DE" and One has "de", so both go, whatever the letter
    // case or blanks. A row holds the shown name, the languages joined by bars, and the
    // component's key.
    EXPECT_EQ(grid.GetRows(), (Items{"Faxmodul;English;Fax", "Scan;French;Scan"}));

    NlsFile::LoadFile("C:\\NLS\\en.nls", "en");
    grid.Fill();
    // With English active, Fax drops out because of its "EN", and Help and One come in.
    // "%Product.Short% tools" becomes "Demo tools" through the Short entry of [Product].
    EXPECT_EQ(grid.GetRows(), (Items{"Help files;German|French|Italian;Help", "Scan;French;Scan",
                                      "Demo tools;German;One"}));
}

}  // namespace
