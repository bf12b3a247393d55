#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/NlsFile.h"
#include "foundation/Resolver.h"
#include "foundation/DebugLog.h"
#include "platform/TestMachine.h"

namespace {

// The debug log caught in a file of the test machine.
class LogCapture {
public:
    explicit LogCapture(const plat::TestMachine& tm) : tm_(tm) { getDebugLog().setFileName("C:\\debug.log"); }
    ~LogCapture() { getDebugLog().setFileName(""); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string text() const { return tm_.readFile("C:\\debug.log"); }

private:
    const plat::TestMachine& tm_;
};

const char* const kFolder = "C:\\Program Files\\Quenbar\\Config\\NLS";

std::string inFolder(const std::string& name) {
    return std::string(kFolder) + "\\" + name;
}

std::vector<std::string> items(const CStdStringList& list) {
    return std::vector<std::string>(list.begin(), list.end());
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

// de.nls, en.nls, ja.nls and the shared files, as a product ships them.
void writeProductFiles(const plat::TestMachine& tm) {
    tm.writeFile(inFolder("de.nls"),
                 "[Global]\r\nTitle=Deinstallation\r\n.Title=Punkt\r\n[Main]\r\nShared=de\r\nOnlyDe=nur de\r\n"
                 "Caption.Text=Beschriftung\r\nLines=Zeile 1\\nZeile 2\r\n");
    tm.writeFile(inFolder("en.nls"), "[Global]\r\nTitle=Uninstall\r\n[Main]\r\nShared=en\r\n");
    tm.writeFile(inFolder("ja.nls"), "[Global]\r\nTitle=JA\r\n");
    // Spelled differently from how the program names them: found all the same.
    tm.writeFile(inFolder("COMMON.nls"), "[Main]\r\nShared=common\r\nCommonOnly=c\r\nOemOverCommon=common\r\n");
    tm.writeFile(inFolder("oem.NLS"), "[Main]\r\nOemOverCommon=oem\r\n");
}

}  // namespace

TEST(NlsFile, ChoosesTheLanguageAmongTheFilesFound) {
    plat::TestMachine tm("xp");
    writeProductFiles(tm);
    tm.machine().setSetting("user_langid", "0x0C07");
    tm.machine().setSetting("locale_name", "de-AT");
    const struct {
        const char* wanted;
        const char* language;
        const char* code;
        const char* title;
    } cases[] = {
        {"de_CH", "de", "0007", "Deinstallation"},
        {"", "de", "0007", "Deinstallation"},      // the user's locale, de_AT
        {"1041", "ja", "0011", "JA"},              // a LANGID: ja_JP
        {" +1031x", "de", "0007", "Deinstallation"},  // read as a "%d" scan reads it
        {"fr_FR", "en", "0009", "Uninstall"},      // not available: English
        {"EN", "EN", "0009", "Uninstall"},         // the wanted spelling stays
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(NlsFile::InitializeFromFiles(kFolder, c.wanted));
        EXPECT_EQ(NlsFile::GetLanguage(), c.language) << c.wanted;
        EXPECT_EQ(NlsFile::GetLanguageCode(), c.code) << c.wanted;
        EXPECT_EQ(NlsFile::GetString("Title"), c.title) << c.wanted;
        EXPECT_EQ(items(NlsFile::GetLanguageList()), (std::vector<std::string>{"de", "en", "ja"})) << c.wanted;
    }
}

TEST(NlsFile, WithoutLanguageFilesTheTableIsEmptyAndEnglish) {
    plat::TestMachine tm("xp");
    EXPECT_TRUE(NlsFile::InitializeFromFiles(kFolder, "de"));
    EXPECT_EQ(NlsFile::GetLanguage(), "en");
    EXPECT_EQ(NlsFile::GetLanguageCode(), "0009");
    EXPECT_TRUE(NlsFile::GetLanguageList().empty());
    EXPECT_EQ(NlsFile::GetString("Title"), "");
}

TEST(NlsFile, LangConvMapsTheWantedLanguage) {
    plat::TestMachine tm("xp");
    LogCapture log(tm);
    tm.writeFile(inFolder("zh_TW.nls"), "[Global]\r\nTitle=TW\r\n");
    tm.writeFile(inFolder("en.nls"), "[Global]\r\nTitle=Uninstall\r\n");
    tm.writeFile(inFolder("LangConv.ini"), "[Conversion]\r\nzh_SG=zh_TW\r\n1041=en\r\n");
    NlsFile::InitializeFromFiles(kFolder, "zh_SG");
    EXPECT_EQ(NlsFile::GetLanguage(), "zh_TW");
    EXPECT_EQ(NlsFile::GetLanguageCode(), "0404");
    EXPECT_EQ(NlsFile::GetString("Title"), "TW");
    EXPECT_NE(log.text().find("- Passed in language: zh_SG, using language zh_TW\r\n"), std::string::npos);
    // The conversion comes before the LANGID rule.
    NlsFile::InitializeFromFiles(kFolder, "1041");
    EXPECT_EQ(NlsFile::GetLanguage(), "en");
}

TEST(NlsFile, TextKeysAndTheFileOrder) {
    plat::TestMachine tm("xp");
    writeProductFiles(tm);
    NlsFile::InitializeFromFiles(kFolder, "de");
    const std::map<std::string, std::string> cases = {
        {"Title", "Deinstallation"},           // no dot: "Global"
        {".Title", "Punkt"},                   // dot first: the whole key in "Global"
        {"Global.Title", "Deinstallation"},
        {"main.caption.text", "Beschriftung"},  // section and name ignoring case, split at the first dot
        {"Main.Lines", "Zeile 1\nZeile 2"},
        {"Main.Shared", "common"},             // Common.nls over the language file
        {"Main.OemOverCommon", "oem"},         // OEM.nls over Common.nls
        {"Main.OnlyDe", "nur de"},
        {"Main.CommonOnly", "c"},
        {"Main.Missing", ""},
        {"Nowhere.Title", ""},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(NlsFile::GetString(key), text) << key;
}

TEST(NlsFile, ResolvesKeysBetweenPercentSigns) {
    plat::TestMachine tm("xp");
    tm.writeFile(inFolder("en.nls"),
                 "[Main]\r\nKey=resolved\r\nNested=<%Main.Key%>\r\nPercent=50%\r\nTwice=%Main.Key%+%Main.Key%\r\n"
                 "Lang=$HEX_LANG$\r\n");
    NlsFile::InitializeFromFiles(kFolder, "en");
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"%Main.Key%", "resolved"},
        {"a %Main.Nested% b", "a <resolved> b"},
        {"%Main.Twice%", "resolved+resolved"},
        {"%Main.Key% and %Main.Key%", "resolved and resolved"},
        {"%Unknown.Key%", "%Unknown.Key%"},
        {"50% done %Main.Key%", "50% done %Main.Key%"},  // the first two signs pair up: key " done "
        {"%Main.Percent% of %Main.Key%", "50% of resolved"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"Lang %Main.Lang% $hex_lang$", "Lang 0x409 0x409"},  // keys first, then variables
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(resolveText(c.text), c.result) << c.text;
}

TEST(NlsFile, KeysThatReferToThemselvesStopWithALogLine) {
    plat::TestMachine tm("xp");
    LogCapture log(tm);
    tm.writeFile(inFolder("en.nls"), "[Main]\r\nSelf=<%Main.Self%>\r\nA=a%Main.B%\r\nB=b%Main.A%\r\nOk=fine\r\n");
    NlsFile::InitializeFromFiles(kFolder, "en");
    EXPECT_EQ(resolveText("%Main.Self%"), "<%Main.Self%>");
    EXPECT_EQ(count(log.text(), "resolveTextWith: text key %Main.Self% refers to itself; left unresolved\r\n"), 1u);
    const CStdString cycle = resolveText("%Main.A% %Main.Ok%");
    EXPECT_NE(cycle.find("%Main."), std::string::npos);
    EXPECT_NE(cycle.find(" fine"), std::string::npos);
    EXPECT_EQ(NlsFile::GetString("Main.Ok"), "fine");
}

TEST(NlsFile, AnotherSourceOfKeys) {
    plat::TestMachine tm("xp");
    struct Fixed : Resolver {
        CStdString lookup(const CStdString& key) override {
            if (key == "name") return "printer";
            if (key == "outer") return "[%name%]";
            return "";
        }
    } fixed;
    EXPECT_EQ(resolveTextWith("%outer% %name% %other%", fixed), "[printer] printer %other%");
}

// Keys from a fixed table.
struct TableResolver : Resolver {
    std::map<std::string, std::string> texts;
    int lookups = 0;
    CStdString lookup(const CStdString& key) override {
        ++lookups;
        auto found = texts.find(key);
        return found == texts.end() ? CStdString() : CStdString(found->second);
    }
};

// Replacing every place of each key in the order the scan meets it, on the whole result:
// where no resolved text holds a percent sign, nothing inserted can be met again, and the
// one-pass resolution must give exactly this.
std::string replaceAllInScanOrder(const std::string& text, Resolver& resolver) {
    CStdString result = text;
    for (std::size_t pos = 0;;) {
        const std::size_t open = text.find('%', pos);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos) break;
        const std::string key = text.substr(open + 1, close - open - 1);
        const CStdString value = resolver.lookup(key);
        if (!value.empty()) result.Replace(("%" + key + "%").c_str(), value.c_str());
        pos = close + 1;
    }
    return result;
}

TEST(NlsFile, OnePassResolutionGivesWhatReplacingEveryPlaceGives) {
    plat::TestMachine tm("xp");
    TableResolver table;
    table.texts = {{"A", "1"}, {"B", "22"}, {"AB", "<ab>"}, {" ", "_"}, {"x", "X"}};
    const char alphabet[] = {'%', '%', '%', 'A', 'B', 'x', ' '};
    unsigned seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        seed = seed * 1103515245u + 12345u;
        const std::size_t length = (seed >> 16) % 14;
        for (std::size_t i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % sizeof alphabet];
        }
        ASSERT_EQ(resolveTextWith(text, table), replaceAllInScanOrder(text, table)) << "'" << text << "'";
    }
    // Places that share a sign: the key met first wins it, then the leftmost of one key.
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"%A%B%A%", "1B1"},         // A's places take both outer signs
        {"%B%A%%A%", "22A%%A%"},    // scan: B, then "%%" (an empty key): A is never met
        {"%B%%A%B%", "22%A22"},     // B, met first, takes the sign that A's place needs
        {"%A%%%A%", "1%1"},         // A's second place is replaced although the scan paired it otherwise
        {"%x%A%x%B%", "XAXB%"},     // x first: its two places, leaving B's only sign pair broken
    };
    for (const auto& c : cases) EXPECT_EQ(resolveTextWith(c.text, table), c.result) << c.text;
}

TEST(NlsFile, ATextOfManyKeysLooksEachUpOnce) {
    plat::TestMachine tm("xp");
    TableResolver table;
    std::string text;
    for (int i = 0; i < 20; ++i) {
        table.texts["K" + std::to_string(i)] = "<" + std::to_string(i) + ">";
        text += "%K" + std::to_string(i) + "% ";
    }
    text += "%K3%%K12%%K3% %unknown% %K19%";
    EXPECT_EQ(resolveTextWith(text, table), replaceAllInScanOrder(text, table));
    table.lookups = 0;
    resolveTextWith(text, table);
    EXPECT_EQ(table.lookups, 21);
}

TEST(NlsFile, ResolutionDoesNotRewriteWhatItInserted) {
    plat::TestMachine tm("xp");
    LogCapture log(tm);
    // Each place's text used to be replaced again by every later place of the same key, so
    // sixteen places grew the text to a million copies.
    TableResolver table;
    table.texts = {{"X", "%X%%X%"}};
    std::string text, expected;
    for (int i = 0; i < 16; ++i) {
        text += "%X%";
        expected += "%X%%X%";
    }
    EXPECT_EQ(resolveTextWith(text, table), expected);
    EXPECT_EQ(table.lookups, 1);
    EXPECT_EQ(count(log.text(), "resolveTextWith: text key %X% refers to itself; left unresolved\r\n"), 1u);

    // The same through the language table.
    tm.writeFile(inFolder("en.nls"), "[Main]\r\nX=%Main.X%%Main.X%\r\nY=(%Main.X%)\r\n");
    NlsFile::InitializeFromFiles(kFolder, "en");
    std::string viaTable;
    for (int i = 0; i < 16; ++i) viaTable += "%Main.Y%";
    EXPECT_LT(resolveText(viaTable).size(), 1000u);
}

TEST(NlsFile, SwitchLanguage) {
    plat::TestMachine tm("xp");
    LogCapture log(tm);
    writeProductFiles(tm);
    tm.writeFile(inFolder("fr.nls"), "[Global]\r\nTitle=Desinstallation\r\n");
    NlsFile::InitializeFromFiles(kFolder, "de");

    EXPECT_FALSE(NlsFile::SwitchLanguage("de"));
    EXPECT_EQ(log.text().find("SwitchLanguage"), std::string::npos);

    EXPECT_TRUE(NlsFile::SwitchLanguage("fr"));
    EXPECT_EQ(NlsFile::GetLanguage(), "fr");
    EXPECT_EQ(NlsFile::GetString("Title"), "Desinstallation");
    EXPECT_EQ(NlsFile::GetString("Main.OemOverCommon"), "oem");  // shared files again
    EXPECT_NE(log.text().find("NlsFile::SwitchLanguage: Language changed from 'de' to 'fr'.\r\n"), std::string::npos);

    EXPECT_TRUE(NlsFile::SwitchLanguage("ja"));
    EXPECT_TRUE(NlsFile::SwitchLanguage(""));  // back to the first language
    EXPECT_EQ(NlsFile::GetLanguage(), "de");
    EXPECT_EQ(NlsFile::GetString("Title"), "Deinstallation");
    EXPECT_NE(log.text().find("NlsFile::SwitchLanguage: Language changed from 'ja' to 'de'.\r\n"), std::string::npos);
    EXPECT_FALSE(NlsFile::SwitchLanguage(""));  // already there

    // A switch to a language without a file falls back like the start does; it still counts.
    EXPECT_TRUE(NlsFile::SwitchLanguage("it"));
    EXPECT_EQ(NlsFile::GetLanguage(), "en");
}

TEST(NlsFile, HashEnclosedTexts) {
    const struct {
        const char* text;
        bool notEnclosed;
    } cases[] = {
        {"#Arial#", false}, {"##", false}, {"#", true}, {"", true}, {"Arial", true}, {"#Arial", true}, {"Arial#", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isNotHashEnclosed(c.text), c.notEnclosed) << c.text;
}
