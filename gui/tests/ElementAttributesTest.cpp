/*
 * Feeds name and value pairs from dialog templates to GuiElement::ParseAttributes and compares
 * three results: the value returned, the fields of the element's ElementAttributes record and the
 * lines written to the log. Most tests are tables of cases over the fixture's single element, so
 * the record is reset before a case whose expected values rest on the starting state. A Reset does
 * not clear everything, which the last test pins down and which makes one test build a new element
 * per case. The style table is also filled directly, once for each of several Windows systems.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/StyleNameTable.h"
#include "gui/tests/TemplateTestSupport.h"

namespace {

using guitest::TemplateTest;
using Lines = std::vector<std::string>;

// Stands before the messages checked here, so the tables give only the part that differs.
const std::string kPrefix = "Parsing GUI elements: ";

// Each test starts from Reset(false): position, size, style and mode then hold -1, which marks
// them as not set, while the text position and focus rectangle start at 0.
struct AttributesTest : TemplateTest {
    AttributesTest() { element.record().Reset(false); }
    ElementAttributes& record() { return element.record(); }
    // Hands back the parser's own verdict. In these tests that is false for a bad POSITION, an
    // unusable IMAGE and a missing TEXTFILE; other bad values, and names nobody knows, still give
    // true.
    bool apply(const std::string& name, const std::string& value) { return element.ParseAttributes(name, value); }

    GuiElement element;
};

// Leaves alpha out, so two colours that differ only there compare equal.
std::string rgb(const wxColour& colour) {
    return std::to_string(colour.Red()) + "," + std::to_string(colour.Green()) + "," + std::to_string(colour.Blue());
}

// Each row states all four geometry fields, so a setting that wrote into a neighbour's field would
// fail its row.
struct PairCase {
    const char* name;
    const char* value;
    bool result;
    std::array<int, 2> position;
    std::array<int, 2> size;
    std::array<int, 2> textPosition;
    std::array<int, 4> focusRect;
    const char* logLine;  // after the prefix; empty for none
};

// The four settings treat a value with too few parts differently. POSITION logs and returns false,
// BUTTONTEXTPOSITION and BUTTONFOCUSRECT log but return true, and SIZE keeps its old value without
// a word.
TEST_F(AttributesTest, PairsTakeTheirFirstPartsOrKeepTheirValues) {
    // Values split at commas, blanks around a part do not count and surplus parts are dropped, so
    // " 10 , 20 ,30" gives 10 and 20. A part is read up to its first character that is no digit:
    // "x" gives 0, "-7y" gives -7, and 99999999999 stops at 2147483647. An empty part counts as
    // missing, which is why "10," is refused like "10".
    const PairCase cases[] = {
        {"POSITION", "10,20", true, {10, 20}, {-1, -1}, {0, 0}, {0, 0, 0, 0}, ""},
        {"position", " 10 , 20 ,30", true, {10, 20}, {-1, -1}, {0, 0}, {0, 0, 0, 0}, ""},
        {"POSITION", "10", false, {-1, -1}, {-1, -1}, {0, 0}, {0, 0, 0, 0}, "Position property is not defined correctly."},
        {"POSITION", "10,", false, {-1, -1}, {-1, -1}, {0, 0}, {0, 0, 0, 0}, "Position property is not defined correctly."},
        {"POSITION", "x,-7y", true, {0, -7}, {-1, -1}, {0, 0}, {0, 0, 0, 0}, ""},
        {"POSITION", "99999999999,+5", true, {2147483647, 5}, {-1, -1}, {0, 0}, {0, 0, 0, 0}, ""},
        {"SIZE", "100,25", true, {-1, -1}, {100, 25}, {0, 0}, {0, 0, 0, 0}, ""},
        {"SIZE", "100", true, {-1, -1}, {-1, -1}, {0, 0}, {0, 0, 0, 0}, ""},
        {"SIZE", "", true, {-1, -1}, {-1, -1}, {0, 0}, {0, 0, 0, 0}, ""},
        {"BUTTONTEXTPOSITION", "4,5", true, {-1, -1}, {-1, -1}, {4, 5}, {0, 0, 0, 0}, ""},
        {"BUTTONTEXTPOSITION", "4", true, {-1, -1}, {-1, -1}, {0, 0}, {0, 0, 0, 0},
         "Button Text Position property is not defined correctly."},
        {"BUTTONFOCUSRECT", "1,2,3,4,5", true, {-1, -1}, {-1, -1}, {0, 0}, {1, 2, 3, 4}, ""},
        {"BUTTONFOCUSRECT", "1,2,3", true, {-1, -1}, {-1, -1}, {0, 0}, {0, 0, 0, 0},
         "Button Focus Rect property is not defined correctly."},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // A refused value leaves the field as it was; without the reset the row for "10" would
        // still show the 10,20 of the row before it.
        record().Reset(false);
        EXPECT_EQ(apply(c.name, c.value), c.result);
        EXPECT_EQ(record().GetPosition(), c.position);
        EXPECT_EQ(record().GetSize(), c.size);
        EXPECT_EQ(record().GetTextPosition(), c.textPosition);
        EXPECT_EQ(record().GetFocusRect(), c.focusRect);
        // Rows that log nothing follow rows that do, so this relies on logLines() giving just the
        // lines added since it was last called.
        EXPECT_EQ(logLines(), std::string(c.logLine).empty() ? Lines{} : Lines{kPrefix + c.logLine});
    }
}

// Fewer than three numbers give the field its fallback, which need not be the value it had after
// Reset: BUTTONCOLORFOCUS "1,2" moves the focus colour from 64,64,64 to the highlight 10,36,106.
// BUTTONCOLORALL sets face, focus, shadow and outline together, and with an unusable value each of
// the four takes its own fallback.
TEST_F(AttributesTest, ColoursKeepTheLowEightBitsAndFallBackPerField) {
    // Components are cut to eight bits, not clamped: 300 becomes 300 - 256 = 44 and -1 becomes
    // 255. A fourth number is ignored.
    struct Case {
        const char* name;
        const char* value;
        const char* background;
        const char* foreground;
        const char* face;
        const char* focus;
        const char* shadow;
        const char* outline;
    };
    // The classic scheme: face 212,208,200; highlight 10,36,106; shadow 128,128,128;
    // button highlight 255,255,255; 3-D dark shadow 64,64,64.
    const Case cases[] = {
        {"BGCOLOR", "255,0,0", "255,0,0", "255,255,255", "212,208,200", "64,64,64", "128,128,128", "255,255,255"},
        {"BGCOLOR", "300,0,-1,9", "44,0,255", "255,255,255", "212,208,200", "64,64,64", "128,128,128", "255,255,255"},
        {"BGCOLOR", "red", "0,0,0", "255,255,255", "212,208,200", "64,64,64", "128,128,128", "255,255,255"},
        {"FGCOLOR", "", "0,0,0", "255,255,255", "212,208,200", "64,64,64", "128,128,128", "255,255,255"},
        {"FGCOLOR", "1,2,3", "0,0,0", "1,2,3", "212,208,200", "64,64,64", "128,128,128", "255,255,255"},
        {"BUTTONCOLORFOCUS", "1,2", "0,0,0", "255,255,255", "212,208,200", "10,36,106", "128,128,128", "255,255,255"},
        {"BUTTONCOLOROUTLINE", "x", "0,0,0", "255,255,255", "212,208,200", "64,64,64", "128,128,128", "255,255,255"},
        {"BUTTONCOLORALL", "1,2,3", "0,0,0", "255,255,255", "1,2,3", "1,2,3", "1,2,3", "1,2,3"},
        {"buttoncolorall", "none", "0,0,0", "255,255,255", "212,208,200", "10,36,106", "128,128,128", "255,255,255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        record().Reset(false);
        EXPECT_TRUE(apply(c.name, c.value));
        EXPECT_EQ(rgb(record().GetBackgroundColour()), c.background);
        EXPECT_EQ(rgb(record().GetForegroundColour()), c.foreground);
        EXPECT_EQ(rgb(record().GetButtonFaceColour()), c.face);
        EXPECT_EQ(rgb(record().GetButtonFocusColour()), c.focus);
        EXPECT_EQ(rgb(record().GetButtonShadowColour()), c.shadow);
        EXPECT_EQ(rgb(record().GetButtonOutlineColour()), c.outline);
    }
    // A later setting for the same field wins.
    record().Reset(false);
    // The order matters: the second call overwrites the face alone, and the shadow keeps what the
    // first one gave it.
    apply("BUTTONCOLORALL", "1,2,3");
    apply("BUTTONCOLORFACE", "7,8,9");
    EXPECT_EQ(rgb(record().GetButtonFaceColour()), "7,8,9");
    EXPECT_EQ(rgb(record().GetButtonShadowColour()), "1,2,3");
    EXPECT_EQ(logLines(), Lines{});
}

// Names are joined with "|", matched without regard to case, and their bits combined. Unknown
// names are skipped without a log line.
TEST_F(AttributesTest, StylesAndModesAreLookedUpByName) {
    struct Case {
        const char* name;
        const char* value;
        std::int32_t style;
        std::int32_t exStyle;
        int mode;
    };
    // TE_MULTILINE 0x20 and TE_READONLY 0x10 make 0x30. A STYLE with no known name ends at 0, not
    // at the unset -1, whereas an unknown MODE leaves -1 in place. The extended style starts at 0,
    // and names of another Windows family than the test machine's add nothing to it.
    const Case cases[] = {
        {"STYLE", "te_multiline | TE_READONLY", 0x30, 0, -1},
        {"STYLE", "NOSUCH", 0, 0, -1},
        {"STYLE", "SIMPLE_BORDER|nosuch|TE_PASSWORD", 0x2000800, 0, -1},
        {"STYLE", "DOUBLE_BORDER|CAPTION|DEFAULT_FRAME_STYLE", 0x30400E40, 0, -1},
        {"EXSTYLE", "XP2K_WS_EX_LAYOUTRTL|XP2K_WS_EX_NOINHERITLAYOUT", -1, 0x500000, -1},
        {"EXSTYLE", "9X_WS_EX_LAYOUTRTL|NT_WS_EX_RIGHT", -1, 0, -1},
        {"MODE", "split_vertical", -1, 0, 2},
        {"MODE", "SPLIT_HORIZONTAL", -1, 0, 1},
        {"MODE", "sideways", -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        record().Reset(false);
        EXPECT_TRUE(apply(c.name, c.value));
        EXPECT_EQ(record().style, c.style);
        EXPECT_EQ(record().exStyle, c.exStyle);
        EXPECT_EQ(record().mode, c.mode);
    }
    // The flag picks the starting style: true gives a complete set of frame bits where false gives
    // -1.
    record().Reset(true);
    EXPECT_EQ(record().style, 0x20400E40);
    // Style names may come from the language files.
    config("NLS\\en.nls", "[Global]\r\nBorder=SUNKEN_BORDER\r\n");
    // The file has to be written and loaded before the next call, which looks up %Border% while it
    // parses.
    NlsFile::LoadFile(std::string(guitest::kConfig) + "\\NLS\\en.nls", "en");
    // The reference is replaced before the names are looked up, so this reads
    // SUNKEN_BORDER|TE_NUMBER, 0x8000000 and 0x1. The result replaces the frame bits left by
    // Reset(true) rather than adding to them.
    apply("STYLE", "%Border%|TE_NUMBER");
    EXPECT_EQ(record().style, 0x8000001);
    EXPECT_EQ(logLines(), Lines{});
}

// XP and Vista share the XP2K names, while 98 and NT 4 have prefixes of their own. A template can
// thus list the names of several families and get the bits of the running one.
TEST(StyleNameTableTest, EachWindowsFamilyHasOnlyItsOwnRightToLeftNames) {
    struct Case {
        const char* os;
        const char* present;
        const char* absent;
    };
    const Case cases[] = {
        {"98", "9X_WS_EX_LAYOUTRTL", "XP2K_WS_EX_LAYOUTRTL"},
        {"xp", "XP2K_WS_EX_LAYOUTRTL", "NT_WS_EX_LAYOUTRTL"},
        {"vista", "xp2k_ws_ex_rtlreading", "9X_WS_EX_RTLREADING"},
        {"nt4", "NT_WS_EX_RIGHT", "XP2K_WS_EX_RIGHT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.os);
        // The machine must exist before the table is filled, because its system decides which
        // names go in.
        plat::TestMachine machine(c.os);
        StyleNameTable table;
        fillStyleNameTable(table);
        std::uint32_t value = 0;
        EXPECT_TRUE(table.lookup(c.present, value));
        EXPECT_FALSE(table.lookup(c.absent, value));
        // Names outside the right-to-left groups are present on each of the four systems.
        EXPECT_TRUE(table.lookup("jpg", value));
        EXPECT_EQ(value, 17u);
    }
}

// At 92 and 100 pixels per inch the value stays 200. Further away it is multiplied by ppi / 96 and
// cut to a whole number: at 91, 200 * 91 / 96 = 189.58 gives 189, and at 120 it gives 250.
TEST_F(AttributesTest, SashIsScaledOnlyAwayFromNinetySixPixelsPerInch) {
    const std::pair<int, int> cases[] = {{96, 200}, {100, 200}, {92, 200}, {91, 189}, {120, 250}, {72, 150}, {144, 300}};
    for (const auto& [ppi, expected] : cases) {
        SCOPED_TRACE(ppi);
        // Has to come before the value is applied, since the record stores the number already
        // scaled.
        setFixedDisplayMetrics(ppi);
        EXPECT_TRUE(apply("SASH", "200"));
        EXPECT_EQ(record().sash, expected);
    }
}

TEST_F(AttributesTest, NumbersAndSwitches) {
    struct Case {
        const char* name;
        const char* value;
        int listSize;
        int maxSize;
        bool mouseOverFocus;
        bool skipHighlight;
    };
    // Text without a leading number gives 0, so LISTSIZE "abc" replaces the default 10. Negative
    // sizes are kept as given. A switch is turned on by the word "true" in either case, not by
    // "1".
    const Case cases[] = {
        {"LISTSIZE", "12x", 12, 0, false, false},  {"LISTSIZE", "abc", 0, 0, false, false},
        {"MAXSIZE", "-5", 10, -5, false, false},   {"MOUSEOVERFOCUS", "TRUE", 10, 0, true, false},
        {"MOUSEOVERFOCUS", "1", 10, 0, false, false}, {"SKIPHIGHLIGHT", "True", 10, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // A new element for each case, because Reset keeps the list size: the 12 of the first row
        // would otherwise show up in later rows that expect 10.
        GuiElement fresh;
        fresh.record().Reset(false);
        EXPECT_TRUE(fresh.ParseAttributes(c.name, c.value));
        EXPECT_EQ(fresh.record().listSize, c.listSize);
        EXPECT_EQ(fresh.record().maxSize, c.maxSize);
        EXPECT_EQ(fresh.record().mouseOverFocus, c.mouseOverFocus);
        EXPECT_EQ(fresh.record().skipHighlight, c.skipHighlight);
    }
}

// MASK and IMAGEDIR store the text exactly as given, percent signs included, whereas captions,
// title and wildcard have their references replaced, also in the middle of a text as in "%Ok%!".
// Blanks before a caption are dropped. An unknown setting is accepted without a log line.
TEST_F(AttributesTest, TextsAreResolvedBelowTheUpperGroupOnly) {
    EXPECT_TRUE(apply("MASK", "%Product%"));
    EXPECT_TRUE(apply("CAPTION", "   %Welcome%"));
    EXPECT_TRUE(apply("title", "%Ok%"));
    EXPECT_TRUE(apply("CAPTIONDISABLED", "%Ok%!"));
    EXPECT_TRUE(apply("FUNCTION", "%Name%"));
    EXPECT_TRUE(apply("IMAGEDIR", "%Name%"));
    EXPECT_TRUE(apply("NOSUCHSETTING", "whatever"));
    EXPECT_EQ(record().GetMask(), "%Product%");
    EXPECT_EQ(record().GetCaption(), "Welcome to Acme");
    EXPECT_EQ(record().GetTitle(), "OK");
    EXPECT_EQ(record().GetCaptionDisabled(), "OK!");
    EXPECT_EQ(record().GetFunction(), "Name");
    EXPECT_EQ(record().GetImageDir(), "%Name%");
    EXPECT_TRUE(apply("WILDCARD", "*.%Ok%"));
    EXPECT_EQ(record().GetWildcard(), "*.OK");
    EXPECT_EQ(logLines(), Lines{});
}

// Nothing is created for anim.gif, missing.bmp or up.gif, so the expected messages also show which
// check runs first.
TEST_F(AttributesTest, ImagesMustBeBmpOrJpgFilesOfTheImageFolder) {
    picture(std::string(guitest::kImages) + "\\banner", 4, 4);
    picture(std::string(guitest::kImages) + "\\a.b.jpg", 4, 4);
    picture(std::string(guitest::kImages) + "\\up.bmp", 4, 4);
    const std::string images = std::string(guitest::kImages) + "\\";
    struct Case {
        const char* value;
        bool result;
        std::string imagePath;
        std::vector<std::string> log;
    };
    // A name without an extension passes the format check, and "a.b.jpg" is judged by what follows
    // its last dot. For IMAGE the format is checked before the file is looked for, so anim.gif
    // logs one line although it does not exist either.
    const Case cases[] = {
        {"banner", true, images + "banner", {}},
        {"a.b.jpg", true, images + "a.b.jpg", {}},
        {"anim.gif", false, "", {kPrefix + "Image format not supported: GIF(Filename: anim.gif)"}},
        {"missing.bmp", false, "", {kPrefix + "Image file not found: " + images + "missing.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        record().Reset(false);
        EXPECT_EQ(apply("IMAGE", c.value), c.result);
        EXPECT_EQ(record().GetImagePathText(), c.imagePath);
        EXPECT_EQ(logLines(), c.log);
    }

    // Button images are only logged; a known file of another format is still taken.
    record().Reset(false);
    // Set first to show that the button images below, failing or not, leave the main image path
    // alone.
    apply("IMAGE", "banner");
    EXPECT_TRUE(apply("BUTTONUPIMAGE", "missing.bmp"));
    EXPECT_TRUE(apply("BUTTONDOWNIMAGE", "up.bmp"));
    // Here the format message does not end the work: the file is still looked for, so up.gif logs
    // two lines and the path stays empty because the file is missing.
    EXPECT_TRUE(apply("BUTTONFOCUSIMAGE", "up.gif"));
    EXPECT_EQ(record().GetUpImage(), "");
    EXPECT_EQ(record().GetDownImage(), images + "up.bmp");
    EXPECT_EQ(record().GetFocusImage(), "");
    EXPECT_EQ(record().GetImagePathText(), images + "banner");
    EXPECT_EQ(logLines(), (Lines{kPrefix + "Image file not found: " + images + "missing.bmp",
                                 kPrefix + "Image format not supported: GIF(Filename: up.gif)",
                                 kPrefix + "Image file not found: " + images + "up.gif"}));
}

TEST_F(AttributesTest, TextFilesComeFromConfigOrTheLanguageFolder) {
    machine_.writeFile(std::string(guitest::kBase) + "\\en\\readme.txt", "line one\r\nline two\r\n");
    machine_.writeFile(std::string(guitest::kConfig) + "\\both.txt", "from config");
    machine_.writeFile(std::string(guitest::kBase) + "\\en\\both.txt", "from language");
    // UTF-16 text, little-endian, behind its byte order mark. The length 10 is given because the
    // bytes contain zeros, at which a plain C string would end. The literal is split after \xFE,
    // as the following "a" would otherwise be read as another hex digit.
    machine_.writeFile("C:\\texts\\wide.txt", std::string("\xFF\xFE" "a\0b\0\r\0\n\0", 10));

    EXPECT_TRUE(apply("TEXTFILE", "readme.txt"));
    EXPECT_EQ(record().GetCaption(), "line one\nline two\n");
    EXPECT_TRUE(apply("TEXTFILE", "both.txt"));
    EXPECT_EQ(record().GetCaption(), "from config\n");
    EXPECT_TRUE(apply("TEXTFILE", "C:\\texts\\wide.txt"));
    EXPECT_EQ(record().GetCaption(), "ab\n");
    // A later caption replaces the text read.
    EXPECT_TRUE(apply("CAPTION", "typed"));
    EXPECT_EQ(record().GetCaption(), "typed");
    EXPECT_EQ(logLines(), Lines{});

    // A bare name that is found nowhere keeps the caption, but a full path that cannot be read
    // empties it. Both return false and log.
    EXPECT_FALSE(apply("TEXTFILE", "missing.txt"));
    EXPECT_EQ(record().GetCaption(), "typed");
    EXPECT_FALSE(apply("TEXTFILE", "C:\\texts\\missing.txt"));
    EXPECT_EQ(record().GetCaption(), "");
    EXPECT_EQ(logLines(), (Lines{kPrefix + "Text file not found:missing.txt",
                                 kPrefix + "Text file not found:C:\\texts\\missing.txt"}));
}

// Whatever an element leaves out of the settings kept here comes from the element before it, so
// moving a field into or out of Reset changes how existing templates read.
TEST_F(AttributesTest, ResetKeepsTheSourceSettingsOfTheElementBefore) {
    GuiElement fresh;
    EXPECT_EQ(fresh.record().listSize, 10);
    for (const char* name : {"FILENAME", "FUNCTION", "FUNCTIONPARMS", "WILDCARD", "IMAGEDIR", "IMAGEEXCEPTION"})
        EXPECT_TRUE(apply(name, "kept"));
    // Kept over the reset: the record shows 4 afterwards, not the 10 of a new element. The next
    // three settings are cleared by it.
    apply("LISTSIZE", "4");
    apply("CAPTIONDISABLED", "gone");
    apply("MASK", "gone");
    apply("FORCEHTML", "true");
    record().Reset(false);
    EXPECT_EQ(record().GetFileName(), "kept");
    EXPECT_EQ(record().GetFunction(), "kept");
    EXPECT_EQ(record().GetFunctionParms(), "kept");
    EXPECT_EQ(record().GetWildcard(), "kept");
    EXPECT_EQ(record().GetImageDir(), "kept");
    EXPECT_EQ(record().GetImageException(), "kept");
    EXPECT_EQ(record().listSize, 4);
    EXPECT_EQ(record().GetCaptionDisabled(), "");
    EXPECT_EQ(record().GetMask(), "");
    EXPECT_FALSE(record().forceHtml);
}

}  // namespace
