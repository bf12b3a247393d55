/*
 * Checks which encoding, charset and font language a language code leads to, and which installed
 * face a font is then made from. The fixture swaps the system's font list for a small map and
 * records each query, so its tests do not depend on the fonts of the machine, while the fontconfig
 * test asks the real system. Language texts reach the code as NLS files written to the test
 * machine and loaded from there. The interface fonts are state shared by the whole process, so the
 * fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "foundation/NlsFile.h"
#include "gui/Fonts.h"
#include "platform/TestMachine.h"

namespace {

// Case is ignored, and a full code has its own row ahead of the bare language: "ZH_HK" gives code
// page 950, while "zh_TWN" equals no full code and falls to the "zh" row with 936. A code without
// a row gets the default encoding and Windows-1252, and its font language is the part before the
// underscore, so "pt_BR" gives "pt".
TEST(FontsByLanguage, CodePageCharsetAndFontLanguageFollowTheFirstMatchingRow) {
    struct Case {
        const char* language;
        wxFontEncoding encoding;
        const char* charset;
        const char* fontLanguage;
    } cases[] = {
        {"ja", wxFONTENCODING_CP932, "Shift-JIS", "ja"},
        {"JA_jp", wxFONTENCODING_CP932, "Shift-JIS", "ja"},
        {"zh_TW", wxFONTENCODING_CP950, "Windows-950", "zh-tw"},
        {"ZH_HK", wxFONTENCODING_CP950, "Windows-950", "zh-tw"},
        {"zh_CN", wxFONTENCODING_CP936, "Windows-936", "zh-cn"},
        {"zh_TWN", wxFONTENCODING_CP936, "Windows-936", "zh-cn"},  // whole codes only
        {"ko", wxFONTENCODING_CP949, "Windows-949", "ko"},
        {"th_TH", wxFONTENCODING_CP874, "Windows-874", "th"},
        {"ru", wxFONTENCODING_CP1251, "Windows-1251", "ru"},
        {"bg", wxFONTENCODING_CP1251, "Windows-1251", "bg"},
        {"Pl", wxFONTENCODING_CP1250, "Windows-1250", "pl"},
        {"cs", wxFONTENCODING_CP1250, "Windows-1250", "cs"},
        {"hu", wxFONTENCODING_CP1250, "Windows-1250", "hu"},
        {"ro", wxFONTENCODING_CP1250, "Windows-1250", "ro"},
        {"sl", wxFONTENCODING_CP1250, "Windows-1250", "sl"},
        {"el", wxFONTENCODING_CP1253, "Windows-1253", "el"},
        {"he", wxFONTENCODING_CP1255, "Windows-1255", "he"},
        {"ar_SA", wxFONTENCODING_CP1256, "windows-1256", "ar"},
        {"tr", wxFONTENCODING_CP1254, "windows-1254", "tr"},
        // The older Hebrew code matches no row.
        {"iw", wxFONTENCODING_DEFAULT, "Windows-1252", "iw"},
        {"en", wxFONTENCODING_DEFAULT, "Windows-1252", "en"},
        {"pt_BR", wxFONTENCODING_DEFAULT, "Windows-1252", "pt"},
        {"", wxFONTENCODING_DEFAULT, "Windows-1252", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodingForLanguage(c.language), c.encoding) << c.language;
        EXPECT_EQ(charsetForLanguage(c.language), c.charset) << c.language;
        EXPECT_EQ(fontLanguageForLanguage(c.language), c.fontLanguage) << c.language;
    }
}

// Needs a machine with at least one font that covers English. An empty language must give an empty
// list, not every installed face.
TEST(FontsByLanguage, FontconfigListsEachFaceOnce) {
    const std::vector<std::string> faces = fontconfigFaces("en");
    ASSERT_FALSE(faces.empty()) << "no font covers English on this machine";
    for (const std::string& face : faces) EXPECT_EQ(std::count(faces.begin(), faces.end(), face), 1) << face;
    EXPECT_TRUE(fontconfigFaces("").empty());
}

// Installed faces by fontconfig language, in the order the "system" reports them.
class FontsTest : public ::testing::Test {
protected:
    // The source is installed before the reset, so fonts left by an earlier test are dropped and
    // new ones are made from this map.
    FontsTest() {
        setFontFaceSource([this](const std::string& fontLanguage) {
            asked.push_back(fontLanguage);
            auto it = installed.find(fontLanguage);
            return it == installed.end() ? std::vector<std::string>{} : it->second;
        });
        resetInterfaceFontsForTests();
    }
    // The source captures this, so it has to be taken out before the members it reads are
    // destroyed.
    ~FontsTest() override {
        setFontFaceSource({});
        resetInterfaceFontsForTests();
    }

    // The texts are "Name=value" lines ending in \r\n; they land in the [Global] section, where
    // the face names are looked up.
    void language(const std::string& code, const std::string& texts) {
        machine_.writeFile("C:\\NLS\\" + code + ".nls", "[Global]\r\n" + texts);
        NlsFile::LoadFile("C:\\NLS\\" + code + ".nls", code);
    }

    // Order matters: the first face is the fallback. For "en" the fallback "DejaVu Sans" differs
    // from "Arial", so a test can tell which of the two rules chose the face.
    std::map<std::string, std::vector<std::string>> installed{
        {"ja", {"IPAGothic", "MS Gothic", "MS Mincho"}},
        {"en", {"DejaVu Sans", "Arial", "Courier New"}},
        {"he", {"DejaVu Sans"}},
    };
    std::vector<std::string> asked;
    plat::TestMachine machine_;
};

// An empty face becomes "Arial" before the lookup, which is why "en" gives "Arial" and not its
// first face. For "ja" the same "Arial" is missing from the list, so "IPAGothic" is used.
TEST_F(FontsTest, AFaceIsUsedOnlyWhenInstalledForTheLanguageElseTheFirstFaceOfIt) {
    struct Case {
        const char* language;
        const char* face;
        const char* made;  // null: no font
    } cases[] = {
        {"ja", "MS Gothic", "MS Gothic"},
        {"ja", "ms gothic", "ms gothic"},    // found ignoring case
        {"ja", "Arial", "IPAGothic"},        // installed, but not for Japanese
        {"ja", "", "IPAGothic"},             // "Arial" when empty
        {"en", "", "Arial"},
        {"en", "Tahoma", "DejaVu Sans"},
        {"he", "Arial", "DejaVu Sans"},
        {"ko", "Gulim", nullptr},            // nothing covers Korean
    };
    for (const Case& c : cases) {
        auto font = makeFontForLanguage(c.language, c.face, 12);
        if (!c.made) {
            EXPECT_FALSE(font) << c.language << "/" << c.face;
            continue;
        }
        // Has to be an assertion that ends the test, as the lines below dereference the font.
        ASSERT_TRUE(font && font->IsOk()) << c.language << "/" << c.face;
        EXPECT_EQ(font->GetFaceName().utf8_string(), c.made) << c.language << "/" << c.face;
        EXPECT_EQ(font->GetPointSize(), 12);
        EXPECT_EQ(font->GetStyle(), wxFONTSTYLE_NORMAL);
        EXPECT_EQ(font->GetWeight(), wxFONTWEIGHT_NORMAL);
        EXPECT_FALSE(font->GetUnderlined());
    }
}

TEST_F(FontsTest, InterfaceFontsAreMadeOnceFromTheLanguageTexts) {
    language("ja", "DefaultFont=MS Mincho\r\nFixedFont=MS Gothic\r\n");
    initInterfaceFonts();
    EXPECT_EQ(defaultFaceName(), "MS Mincho");
    EXPECT_EQ(fixedFaceName(), "MS Gothic");
    EXPECT_EQ(interfaceDefaultFont().GetFaceName(), "MS Mincho");
    EXPECT_EQ(interfaceDefaultFont().GetPointSize(), 10);
    // The fixed font is made from "Courier New", not from FixedFont; Japanese lacks it.
    EXPECT_EQ(interfaceFixedFont().GetFaceName(), "IPAGothic");
    // One query for each of the two fonts; reading the face names asks for nothing.
    EXPECT_EQ(asked, (std::vector<std::string>{"ja", "ja"}));

    // A later language keeps what the first template made.
    language("en", "DefaultFont=Arial\r\n");
    initInterfaceFonts();
    EXPECT_EQ(defaultFaceName(), "MS Mincho");
    EXPECT_EQ(interfaceDefaultFont().GetFaceName(), "MS Mincho");
}

// Both ends must be hash signs and the text longer than one character to count as not set. The
// empty default face then follows the "Arial" rule.
TEST_F(FontsTest, AFaceTextStillEnclosedInHashSignsCountsAsNotSet) {
    language("en", "DefaultFont=#DefaultFont#\r\nFixedFont=#\r\n");
    initInterfaceFonts();
    EXPECT_EQ(defaultFaceName(), "");
    EXPECT_EQ(fixedFaceName(), "#");  // one character is a name
    EXPECT_EQ(interfaceDefaultFont().GetFaceName(), "Arial");
    EXPECT_EQ(interfaceFixedFont().GetFaceName(), "Courier New");
}

// The map has no "ko" entry, so no font can be made. The face name is still kept, and the
// accessors return an invalid wxFont that callers can test with IsOk.
TEST_F(FontsTest, ALanguageWithoutInstalledFacesKeepsTheToolkitsFont) {
    language("ko", "DefaultFont=Gulim\r\n");
    initInterfaceFonts();
    EXPECT_EQ(defaultFaceName(), "Gulim");
    EXPECT_FALSE(interfaceDefaultFont().IsOk());
    EXPECT_FALSE(interfaceFixedFont().IsOk());
}

}  // namespace
