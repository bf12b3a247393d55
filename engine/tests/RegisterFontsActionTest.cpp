/*
 * Builds small TrueType fonts, registers them through the action and checks each place the action
 * touches: the copy in the fonts folder, the registry value, the loaded font resources and the
 * uninstall records. The registry name is read from inside the font file, so the tests vary the
 * name records and not just the file names. Other cases cover patterns, failures that must leave
 * no trace, and when two actions count as the same.
 */
#include "engine/RegisterFontsAction.h"
#include "engine/tests/ActionTestSupport.h"
#include "foundation/Registry.h"
#include "platform/Fonts.h"
#include "platform/TestFonts.h"

namespace {

// The key expected for the "xp" and "2000" profiles; "98" and "me" use the one without "NT".
const char* const kNtFonts = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char* const k9xFonts = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts";

std::string fontValue(const char* key, const char* name) { return Registry().ReadString("HKLM", key, name); }

}  // namespace

class RegisterFontsActionTest : public ActionTest {
protected:
    std::vector<std::string> loaded() { return plat::loadedFontResources(tm().machine()); }
};

// The registered name: the family, and the subfamily unless it is "Regular" in any case.
TEST_F(RegisterFontsActionTest, FontsAreRegisteredUnderTheNameInTheFile) {
    // The expected name joins family and subfamily with a blank: "Demo Sans" and "Bold" give "Demo
    // Sans Bold", while "REGULAR" leaves "Demo Sans".
    struct Case {
        const char* profile;
        std::string font;
        const char* key;
        const char* name;
    } cases[] = {
        {"xp", plat::makeTrueTypeFont("Demo Sans", "Bold"), kNtFonts, "Demo Sans Bold"},
        {"xp", plat::makeTrueTypeFont("Demo Sans", "REGULAR"), kNtFonts, "Demo Sans"},
        {"2000", plat::makeTrueTypeFont("Demo Sans", "Bold Italic"), kNtFonts, "Demo Sans Bold Italic"},
        {"98", plat::makeTrueTypeFont("Demo Sans", "regular"), k9xFonts, "Demo Sans"},
        {"me", plat::makeTrueTypeFont("Demo Sans", "Italic"), k9xFonts, "Demo Sans Italic"},
        // The first record with 8-bit text wins, whatever its platform.
        {"xp", plat::makeTrueTypeFont({{3, 1, 0x409, 1, plat::utf16be("Wide")}, {1, 0, 0, 1, "Narrow"},
                                       {1, 0, 0, 1, "Later"}, {1, 0, 0, 2, "Bold"}}),
         kNtFonts, "Narrow Bold"},
        // No subfamily at all: no trailing blank.
        {"xp", plat::makeTrueTypeFont({{1, 0, 0, 1, "Plain"}}), kNtFonts, "Plain"},
    };
    for (const auto& c : cases) {
        // Every case starts a machine of its own profile, so the single-entry lists compared below
        // hold nothing from the case before.
        start(c.profile);
        // This compares pointers, not texts. It works because the table stores the two constants
        // themselves; a key written out as a literal there might not match.
        const std::string fonts = c.key == kNtFonts ? "C:\\WINDOWS\\Fonts\\" : "C:\\WINDOWS\\FONTS\\";
        // The file is spelt differently from the source path given to the action, to tell the
        // spelling on disk from the one asked for.
        tm().writeFile("C:\\src\\DemoB.ttf", c.font);
        RegisterFontsAction action({"C:\\SRC\\demob.TTF", fonts});
        EXPECT_EQ(action.getWeight(), 1);
        ASSERT_TRUE(action.Perform()) << c.name << "\n" << debugLog();
        EXPECT_EQ(action.getFontName(), c.name);
        // The value names the file as it is spelt on disk, which Windows finds in its fonts folder.
        EXPECT_EQ(fontValue(c.key, c.name), "DemoB.ttf") << c.name;
        EXPECT_EQ(tm().readFile(fonts + "DemoB.ttf"), c.font) << c.name;
        // The resource is listed under the source path as the action was given it, unlike the
        // registry value, which has the spelling on disk.
        EXPECT_EQ(loaded(), std::vector<std::string>{"C:\\SRC\\demob.TTF"}) << c.name;
        // A record for a registry value is root, key and name joined by commas.
        EXPECT_EQ(recorded(kUnstRegValue), std::vector<std::string>{std::string("HKLM,") + c.key + "," + c.name});
        ASSERT_EQ(recorded(kUnstFile).size(), 1u) << c.name;
        // The record's letter case is left open; folder and file name have to match.
        EXPECT_TRUE(CStdString(recorded(kUnstFile)[0]).EqualsNoCase(fonts + "DemoB.ttf")) << c.name;
    }
}

TEST_F(RegisterFontsActionTest, APatternRegistersEveryFontItCanRead) {
    tm().writeFile("C:\\src\\a.ttf", plat::makeTrueTypeFont("Alpha", "Regular"));
    tm().writeFile("C:\\src\\b.ttf", plat::makeTrueTypeFont("Beta", "Bold"));
    // Its only name record is 16-bit text, which the action does not read as a name.
    tm().writeFile("C:\\src\\wide.ttf", plat::makeTrueTypeFont({{3, 1, 0x409, 1, plat::utf16be("Wide")}}));
    tm().writeFile("C:\\src\\notes.ttf", "not a font at all");
    // Writing a file below sub.ttf makes that a folder, which matches the pattern but must not be
    // taken for a font.
    tm().writeFile("C:\\src\\sub.ttf\\inner.txt", "a folder whose name matches");
    RegisterFontsAction action({"C:\\src\\*.ttf", "C:\\WINDOWS\\Fonts\\"});
    // The pattern succeeds although two of the files it matches have no readable name.
    ASSERT_TRUE(action.Perform()) << debugLog();
    EXPECT_EQ(fontValue(kNtFonts, "Alpha"), "a.ttf");
    EXPECT_EQ(fontValue(kNtFonts, "Beta Bold"), "b.ttf");
    EXPECT_EQ(loaded(), (std::vector<std::string>{"C:\\src\\a.ttf", "C:\\src\\b.ttf"}));
    // Fonts without a readable name are copied with the others but not registered under a blank.
    for (const char* unreadable : {"notes.ttf", "wide.ttf"})
        EXPECT_TRUE(logged(std::string("RegisterFontsAction::GetFontName: could not read the name of the font C:\\src\\") +
                           unreadable + "."))
            << debugLog();
    // An empty family and an empty subfamily joined by a blank would give exactly this value name.
    EXPECT_FALSE(Registry().ValueExists("HKLM", kNtFonts, " "));
    // Two values for a.ttf and b.ttf, but four files: wide.ttf and notes.ttf were copied too, and
    // the folder was not.
    EXPECT_EQ(recorded(kUnstRegValue).size(), 2u);
    EXPECT_EQ(recorded(kUnstFile).size(), 4u);
}

TEST_F(RegisterFontsActionTest, FailuresLeaveNothingRegistered) {
    tm().writeFile("C:\\src\\wide.ttf", plat::makeTrueTypeFont({{3, 1, 0x409, 1, plat::utf16be("Wide")}}));
    tm().writeFile("C:\\src\\text.ttf", "plain text");
    struct Case {
        const char* source;
        const char* line;
        bool copied;
    } cases[] = {
        {"C:\\src\\*.fon", "RegisterFontsAction::Perform: Source path is invalid: C:\\src\\*.fon", false},
        {"C:\\src\\missing.ttf", "RegisterFontsAction::RegisterFont: failed to add font resource.", false},
        {"C:\\src\\wide.ttf", "RegisterFontsAction::GetFontName: could not read the name of the font C:\\src\\wide.ttf.",
         false},
        {"C:\\src\\text.ttf", "RegisterFontsAction::GetFontName: could not read the name of the font C:\\src\\text.ttf.",
         false},
    };
    // The cases share one machine, so something left behind by one failure would also fail the
    // cases after it.
    for (const auto& c : cases) {
        RegisterFontsAction action({c.source, "C:\\WINDOWS\\Fonts\\"});
        EXPECT_FALSE(action.Perform()) << c.source;
        EXPECT_TRUE(logged(c.line)) << c.source << "\n" << debugLog();
        EXPECT_TRUE(recorded(kUnstRegValue).empty()) << c.source;
        // With no font registered there is no file record either, unlike the pattern above, where
        // unreadable fonts are recorded beside good ones.
        EXPECT_TRUE(recorded(kUnstFile).empty()) << c.source;
        EXPECT_TRUE(loaded().empty()) << c.source;
    }
    // Not even the key may appear, so it must not be created before a font's name is known.
    EXPECT_FALSE(Registry().KeyExists("HKLM", kNtFonts));
}

TEST_F(RegisterFontsActionTest, EmptyPathIsRefusedWithoutEndingTheLine) {
    RegisterFontsAction action({"", ""});
    // The old content shows whether the output is emptied on failure and not just left alone.
    CStdString out = "stale";
    EXPECT_FALSE(action.GetFontInfoFromFile("", 1, out));
    EXPECT_TRUE(out.empty());
    // The message has no line end of its own, so "next" lands on the same line, and the expected
    // text spans both.
    getDebugLog() << "next" << std::endl;
    EXPECT_TRUE(logged("RegisterFontsAction::GetFontInfoFromFile: fontFile is NULL.  Can't continue. next\r\n"));
}

TEST_F(RegisterFontsActionTest, SameSourceAndFontNameIgnoringCase) {
    tm().writeFile("C:\\src\\a.ttf", plat::makeTrueTypeFont("Alpha", "Bold"));
    // The target folders differ, yet the actions are the same: only the source, in any case, and
    // the font name count.
    RegisterFontsAction a({"C:\\src\\a.ttf", "C:\\WINDOWS\\Fonts\\"}), b({"c:\\SRC\\A.TTF", "D:\\other\\"});
    EXPECT_TRUE(a.isSame(b));
    ASSERT_TRUE(a.Perform());
    EXPECT_FALSE(a.isSame(b));  // a now has its font's name
    // Once b has read the same font, both carry "Alpha Bold" and compare equal again.
    ASSERT_TRUE(b.Perform());
    EXPECT_TRUE(a.isSame(b));
    EXPECT_FALSE(a.isSame(RegisterFontsAction({"C:\\src\\b.ttf", ""})));
    // The registry value it wrote does not make it a registry action.
    const RegistryAction value({"ADD", "HKLM", kNtFonts, "Alpha Bold", "STR", "a.ttf"});
    EXPECT_FALSE(a.isSame(value));
    EXPECT_FALSE(value.isSame(a));
}
