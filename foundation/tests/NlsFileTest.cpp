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
    const CStdStr<char> cycle = resolveText("%Main.A% %Main.Ok%");
    EXPECT_NE(cycle.find("%Main."), std::string::npos);
    EXPECT_NE(cycle.find(" fine"), std::string::npos);
    EXPECT_EQ(NlsFile::GetString("Main.Ok"), "fine");
}

TEST(NlsFile, AnotherSourceOfKeys) {
    plat::TestMachine tm("xp");
    struct Fixed : Resolver {
        CStdStr<char> lookup(const CStdStr<char>& key) override {
            if (key == "name") return "printer";
            if (key == "outer") return "[%name%]";
            return "";
        }
    } fixed;
    EXPECT_EQ(resolveTextWith("%outer% %name% %other%", fixed), "[printer] printer %other%");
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
