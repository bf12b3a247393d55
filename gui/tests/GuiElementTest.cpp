/*
 * Feeds XML window descriptions to the GUI element parser and compares the result, written out as
 * one line of text per item, with the expected lines. Whole documents go through a build that
 * fills a map of templates, one per window plus ROOT for the top level, while single elements are
 * parsed into one item. Include files and pictures have to be written to the test machine before
 * the build that reads them. The log is part of the result: each reading is expected to hold just
 * the lines written since the one before, so a stray message fails a test. The last tests call
 * entry parsing, scaling, window measuring and the control data classes directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gui/tests/TemplateDescribe.h"
#include "gui/tests/TemplateTestSupport.h"

namespace {

using guitest::describeItem;
using guitest::describeTemplates;
using guitest::TemplateTest;
using Lines = std::vector<std::string>;

// Starts the messages of the build itself. Those from item image entries, the language table and
// the XML reader have their own beginnings and are spelled out where expected.
const std::string kPrefix = "Parsing GUI elements: ";

struct GuiElementTest : TemplateTest {
    // The descriptions of the templates, built from the text; the log lines it wrote.
    Lines templatesOf(const std::string& xml, bool expectBuilt = true) {
        // The map is described even when the build fails, so a test can see what had been stored
        // up to the failure.
        TemplateMap templates;
        EXPECT_EQ(build(xml, templates), expectBuilt);
        return describeTemplates(templates);
    }
    // The parser and the item are new on each call, so no setting passes from one case to the
    // next. The item is described after a failed parse too, which shows the fields set before the
    // error.
    std::string itemOf(const std::string& xml, bool expectParsed = true) {
        GuiElement parser;
        TemplateItem item;
        EXPECT_EQ(parse(parser, xml, item), expectParsed);
        return describeItem(item);
    }
};

// A window shows up twice: as an item in the template that holds it, and as a template of its own
// under its ID in capitals. Windows of an included file get a template but no ROOT entry, so EXTRA
// is there and ROOT lists just Main. A control outside a window in the included file, the Include
// inside Main and the unknown element all leave no trace.
TEST_F(GuiElementTest, WindowsAndIncludedFilesMakeTheTemplateMap) {
    config("extra.xml",
           "<Secondary>"
           "  <StaticText ID='Stray'><CAPTION>x</CAPTION></StaticText>"
           "  <Window ID='Extra'>"
           "    <CheckBox ID='Keep'><CAPTION>%Two%</CAPTION><EXSTYLE>XP2K_WS_EX_RTLREADING</EXSTYLE></CheckBox>"
           "  </Window>"
           "</Secondary>");
    const Lines built = templatesOf(
        "<GUI>"
        "  <Window ID='Main'>"
        "    <PROPERTIES><POSITION>10,20</POSITION><SIZE>400,300</SIZE><TITLE>%Welcome%</TITLE>"
        "      <BGCOLOR>1,2,3</BGCOLOR></PROPERTIES>"
        "    <Button ID='Next'><CAPTION>%Ok%</CAPTION><POSITION>300,260</POSITION><SIZE>80,24</SIZE>"
        "      <STYLE>NO_BORDER</STYLE></Button>"
        "    <EditBox ID='Name'><MASK>999</MASK><MAXSIZE>8</MAXSIZE><CAPTION>abc</CAPTION></EditBox>"
        "    <Include>ignored-here.xml</Include>"
        "  </Window>"
        "  <Include>extra.xml</Include>"
        "  <Unknown ID='u'/>"
        "</GUI>");
    // Templates come in alphabetical order of their keys, items in document order. A position,
    // size or style that the XML leaves out stays at -1, printed as ffffffff for the style. Main
    // has no STYLE either, yet gets 20400e40, because that window name has a style of its own.
    EXPECT_EQ(built,
              (Lines{"[EXTRA]",
                     "Keep kind=3 at=-1,-1 size=-1,-1 style=ffffffff ex=2000 | Control 'Second' max=0",
                     "[MAIN]",
                     "Next kind=2 at=300,260 size=80,24 style=200000 ex=0 | Button 'OK'",
                     "Name kind=8 at=-1,-1 size=-1,-1 style=ffffffff ex=0 mask=999 | Control 'abc' max=8",
                     "[ROOT]",
                     "Main kind=20 at=10,20 size=400,300 style=20400e40 ex=0 | Window 'Welcome to Acme' name=Main "
                     "bg=1,2,3 fg=255,255,255"}));
    EXPECT_EQ(logLines(), Lines{});
}

// Tag and attribute names are matched ignoring case. Empty holds no items, so it is listed in ROOT
// but has no template. Outer and outer share the key OUTER, and the later window replaces the
// earlier one's template instead of adding to it: Again is there and Middle is gone. ROOT keeps
// both windows, each with its own spelling.
TEST_F(GuiElementTest, WindowsNestAndTemplatesNeedItems) {
    const Lines built = templatesOf(
        "<gui>"
        "  <WINDOW ID='Outer'><window id='Middle'><Window ID='Inner'><gauge ID='Bar'/></Window></window></WINDOW>"
        "  <Window ID='Empty'><PROPERTIES><SIZE>5,5</SIZE></PROPERTIES></Window>"
        "  <Window ID='outer'><StaticBox ID='Again'><CAPTION>box</CAPTION></StaticBox></Window>"
        "</gui>");
    EXPECT_EQ(built,
              (Lines{"[INNER]", "Bar kind=10 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Control 'gauge' max=0",
                     "[MIDDLE]",
                     "Inner kind=20 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Window '' name=Inner bg=0,0,0 fg=255,255,255",
                     "[OUTER]", "Again kind=19 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Control 'box' max=0", "[ROOT]",
                     "Outer kind=20 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Window '' name=Outer bg=0,0,0 fg=255,255,255",
                     "Empty kind=20 at=-1,-1 size=5,5 style=ffffffff ex=0 | Window '' name=Empty bg=0,0,0 fg=255,255,255",
                     "outer kind=20 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Window '' name=outer bg=0,0,0 fg=255,255,255"}));
    EXPECT_EQ(logLines(), Lines{});
}

// One document with everything it should leave behind: the result of the build, the templates
// stored and the log lines.
struct FailureCase {
    const char* name;
    std::string xml;
    // Not the same as an empty log: a repeated or broken include is logged, yet the build still
    // succeeds.
    bool built;
    Lines templates;
    Lines log;
};

// A level's items are stored before its windows are opened. In the first case the bad position
// ends the ROOT level, so ROOT holds W and Bar, After is never reached, and W has no template
// though it comes first. When the first item of a level fails, nothing is stored for that level,
// as with the missing background.
TEST_F(GuiElementTest, RejectedElementsStopTheBuildWithTheirLogLines) {
    config("noid.xml", "<Secondary><Window><Button ID='b'/></Window></Secondary>");
    // The file names itself twice, once directly and once by a detour in another case. Both must
    // be recognised as the file being read, or the includes would never end; window S after them
    // is still taken.
    config("self.xml", "<Secondary><Include>self.xml</Include><Include>sub\\..\\SELF.xml</Include>"
                       "<Window ID='S'><Gauge ID='g'/></Window></Secondary>");
    // Its root element is GUI and not Secondary, so as an include it is passed over without a log
    // line, just like a file that does not exist.
    config("gui.xml", "<GUI><Window ID='G'><Gauge ID='g'/></Window></GUI>");
    // Window C is never closed. The text is 65 characters long, so the reader reports the end at
    // column 66; window B, complete by then, still becomes a template.
    config("broken.xml", "<Secondary><Window ID='B'><Gauge ID='g'/></Window><Window ID='C'>");
    const std::string images = std::string(guitest::kImages) + "\\";
    // Seventy windows, each inside the one before and each with a gauge, all properly closed, so
    // that depth is the one thing that can stop the build.
    std::string nested;
    for (int i = 0; i < 70; ++i) nested += "<Window ID='N" + std::to_string(i) + "'><Gauge ID='g'/>";
    for (int i = 0; i < 70; ++i) nested += "</Window>";

    const FailureCase cases[] = {
        {"MalformedPositionOfTheThirdChild",
         "<GUI><Window ID='W'><Gauge ID='g'/></Window><Gauge ID='Bar'/>"
         "<EditBox ID='E'><POSITION>5</POSITION></EditBox><Gauge ID='After'/></GUI>",
         false,
         {"[ROOT]",
          "W kind=20 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Window '' name=W bg=0,0,0 fg=255,255,255",
          "Bar kind=10 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Control 'Gauge' max=0"},
         {kPrefix + "Position property is not defined correctly."}},
        {"IncludedWindowWithoutId", "<GUI><Gauge ID='g'/><Include>noid.xml</Include></GUI>", false,
         {"[ROOT]", "g kind=10 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Control 'Gauge' max=0"},
         {kPrefix + "Missing id attribute for a Window Element."}},
        {"ControlWithoutId", "<GUI><Gauge ID='g'/><StaticBox/></GUI>", false,
         {"[ROOT]", "g kind=10 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Control 'Gauge' max=0"},
         {kPrefix + "Missing id attribute for a Window Element."}},
        {"BrowseButtonWithoutEditBox", "<GUI><Window ID='W'><Button ID='Find' TYPE='FileBrowse'/></Window></GUI>",
         false,
         {"[ROOT]", "W kind=20 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Window '' name=W bg=0,0,0 fg=255,255,255"},
         {kPrefix + "Missing an editBoxId attribute for a browse type button element."}},
        {"GifBackground", "<GUI><Window ID='W'><PROPERTIES><IMAGE>back.gif</IMAGE></PROPERTIES></Window></GUI>", false,
         {}, {kPrefix + "Image format not supported: GIF(Filename: back.gif)"}},
        {"MissingBackground", "<GUI><Window ID='W'><PROPERTIES><IMAGE>back.jpg</IMAGE></PROPERTIES></Window></GUI>",
         false, {}, {kPrefix + "Image file not found: " + images + "back.jpg"}},
        {"MissingTextFile", "<GUI><StaticText ID='T'><TEXTFILE>none.txt</TEXTFILE></StaticText></GUI>", false, {},
         {kPrefix + "Text file not found:none.txt"}},
        {"IncludeThatIncludesItself", "<GUI><Include>self.xml</Include></GUI>", true,
         {"[S]", "g kind=10 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Control 'Gauge' max=0"},
         {kPrefix + "Include file already read: " + std::string(guitest::kConfig) + "\\self.xml",
          kPrefix + "Include file already read: " + std::string(guitest::kConfig) + "\\sub\\..\\SELF.xml"}},
        {"IncludesThatAreNoSecondaryFiles", "<GUI><Include>gui.xml</Include><Include>none.xml</Include></GUI>", true,
         {}, {}},
        {"BrokenIncludeCountsWhatWasRead", "<GUI><Include>broken.xml</Include></GUI>", true,
         {"[B]", "g kind=10 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Control 'Gauge' max=0"},
         {"XmlDocument::Parse: " + std::string(guitest::kConfig) + "\\broken.xml (line 1, column 66): no element found"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper checks the build result as well, so the log has to be read after it and
        // before the next case.
        EXPECT_EQ(templatesOf(c.xml, c.built), c.templates);
        EXPECT_EQ(logLines(), c.log);
    }

    // Windows in windows beyond reason end the build instead of the stack.
    TemplateMap templates;
    EXPECT_FALSE(build("<GUI>" + nested + "</GUI>", templates));
    // ROOT and N0 to N63 make 65 templates. N64 is still an item in N63's template, but opening it
    // is refused.
    EXPECT_EQ(templates.size(), 65u);
    EXPECT_EQ(logLines(), Lines{kPrefix + "Window elements nested too deeply: N64"});
}

// Each row gives one element and the item it must become. Settings a kind has no use for are
// dropped without an error, such as the caption of a gauge or the DATA of a printer list. An
// unknown TYPE falls back to the plain control, as with 'nosuch' and 'other'.
TEST_F(GuiElementTest, EachKindTakesItsOwnSettings) {
    // The first row names this picture as its background; without the file that row would fail as
    // an image not found.
    picture(std::string(guitest::kImages) + "\\back.bmp", 8, 6);
    struct Case {
        std::string xml;
        std::string item;
        // Defaults to true, so a row states it only when the parse must fail.
        bool parsed = true;
    };
    // Some rules are easy to miss here. Only the first PROPERTIES of a window counts, while
    // several DATA or COLUMNS blocks add up. DEFAULT marks a button by being present, even when
    // empty. A file name without a path is placed in the Bin folder, a full path is kept. In the
    // last row the size set before the bad position survives and the caption is not applied.
    const Case cases[] = {
        {"<Window ID='main'><PROPERTIES><TITLE>T</TITLE><IMAGE>back.bmp</IMAGE></PROPERTIES>"
         "<PROPERTIES><TITLE>second</TITLE></PROPERTIES><Gauge ID='g'><SIZE>1,1</SIZE></Gauge></Window>",
         "main kind=20 at=-1,-1 size=-1,-1 style=20400e40 ex=0 | Window 'T' name=main bg=0,0,0 fg=255,255,255 image"},
        {"<Window ID='Window2'><PROPERTIES><FGCOLOR>0,0,0</FGCOLOR></PROPERTIES></Window>",
         "Window2 kind=20 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Window '' name=Window2 bg=0,0,0 fg=0,0,0"},
        {"<Splitter ID='Split'><SASH>150</SASH><MODE>split_vertical</MODE><Button ID='inside'/>"
         "<TITLE>%Ok%</TITLE><STYLE>SP_NOSASH</STYLE></Splitter>",
         "Split kind=18 at=-1,-1 size=-1,-1 style=10 ex=0 | Splitter 'OK' name=Split sash=150 mode=2"},
        {"<Splitter ID='MAIN'/>", "MAIN kind=18 at=-1,-1 size=-1,-1 style=20400e40 ex=0 | Splitter '' name=MAIN sash=0 mode=-1"},
        {"<ComboBox ID='C'><DATA><i>%One%</i><i>%Two%</i></DATA><DATA><i>%Three%</i></DATA>"
         "<COLUMNS><c>%Name%,120</c><c>Size</c></COLUMNS><COLUMNS><c>Kind,wide</c></COLUMNS>"
         "<ItemImages><i>Off,off.bmp</i><i>On</i><i>a,b,c</i></ItemImages><SKIPHIGHLIGHT>true</SKIPHIGHLIGHT></ComboBox>",
         "C kind=4 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Box items=First|Second|Third col=Name:120 col=Size:-1 "
         "col=Kind:0 img=Off:off.bmp img=: img=: skip"},
        {"<ListBox ID='P' TYPE='printer'><DATA><i>unused</i></DATA></ListBox>",
         "P kind=13 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Box items="},
        {"<ListBox ID='L' TYPE='nosuch'><DATA><i>a|b</i></DATA><STYLE>LC_REPORT</STYLE></ListBox>",
         "L kind=13 at=-1,-1 size=-1,-1 style=20 ex=0 | Box items=a|b"},
        {"<MENU ID='M'><STYLE>TE_READONLY</STYLE><DATA><i>%One%</i><i>-</i></DATA></MENU>",
         "M kind=15 at=-1,-1 size=-1,-1 style=10 ex=0 | Box items=First|-"},
        {"<gauge ID='G'><CAPTION>unused</CAPTION></gauge>",
         "G kind=10 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Control 'gauge' max=0"},
        {"<StaticText ID='S'><CAPTION>%Ok%</CAPTION><FORCEHTML>true</FORCEHTML></StaticText>",
         "S kind=21 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Text 'OK' html"},
        {"<Tree ID='T' ROOTNAME='All'><CAPTION>c</CAPTION></Tree>",
         "T kind=22 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Tree 'c' root=All"},
        {"<Tree ID='T'/>", "T kind=22 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Tree '' root="},
        {"<Grid ID='G' TYPE='langmismatch'><COLUMNS><c>%Name%,50</c></COLUMNS><MASK>m</MASK><MAXSIZE>3</MAXSIZE>"
         "<CAPTION>g</CAPTION></Grid>",
         "G kind=11 at=-1,-1 size=-1,-1 style=ffffffff ex=0 mask=m | Grid 'g' max=3 col=Name:50"},
        {"<AviWindow ID='A'><FILENAME>clip.avi</FILENAME><MASK>m</MASK></AviWindow>",
         "A kind=1 at=-1,-1 size=-1,-1 style=ffffffff ex=0 mask=m | Avi '' file=C:\\Program Files\\Acme\\Bin\\clip.avi"},
        {"<AviWindow ID='A'><FILENAME>D:\\clips\\clip.avi</FILENAME></AviWindow>",
         "A kind=1 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Avi '' file=D:\\clips\\clip.avi"},
        {"<IPAddressBox ID='IP'><MASK>Subnet</MASK><MAXSIZE>15</MAXSIZE></IPAddressBox>",
         "IP kind=7 at=-1,-1 size=-1,-1 style=ffffffff ex=0 mask=Subnet | Control '' max=15"},
        {"<RadioButton ID='R'><CAPTION>r</CAPTION><POSITION>1,2</POSITION></RadioButton>",
         "R kind=17 at=1,2 size=-1,-1 style=ffffffff ex=0 | Control 'r' max=0"},
        {"<Button ID='B' DEFAULT='' FORMAT='nonsimple'><CAPTION>b</CAPTION><CAPTIONSELECTED>s</CAPTIONSELECTED>"
         "<CAPTIONDISABLED>d</CAPTIONDISABLED></Button>",
         "B kind=2 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Button 'b' default nonsimple s1='s' s4='d'"},
        {"<Button ID='B' TYPE='other' FORMAT='simple'/>", "B kind=2 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Button ''"},
        {"<Button ID='F' TYPE='filebrowse' EDITBOXID='Path' DEFAULT='1' FORMAT='NONSIMPLE'><CAPTION>...</CAPTION>"
         "</Button>",
         "F kind=9 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Browse '...' edit=Path wildcard=*.*"},
        {"<Button ID='D' TYPE='DirBrowse' EDITBOXID='P'><WILDCARD>*.txt</WILDCARD></Button>",
         "D kind=6 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Browse '' edit=P wildcard=*.txt"},
        {"<Button ID='P' TYPE='PRINTERBROWSE' EDITBOXID='P'/>",
         "P kind=16 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Browse '' edit=P wildcard=*.*"},
        {"<Button ID='C' TYPE='computerbrowse' EDITBOXID='P'/>",
         "C kind=5 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Browse '' edit=P wildcard=*.*"},
        {"<CheckBox ID='K'><SIZE>9,9</SIZE><POSITION>bad</POSITION><CAPTION>not applied</CAPTION></CheckBox>",
         "K kind=3 at=-1,-1 size=9,9 style=ffffffff ex=0 | Control '' max=0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(itemOf(c.xml, c.parsed), c.item);
    }
    // The log is read once for the whole table, so the lines stand in the order of the rows that
    // caused them: two from the ComboBox, one from the Grid and one from the final CheckBox.
    EXPECT_EQ(logLines(), (Lines{"GuiElement::ParseItemImageInfoError Parsing On",
                                 "GuiElement::ParseItemImageInfoError Parsing a,b,c",
                                 // the language-mismatch grid fills at once, from a table this machine lacks
                                 "LanguageBoxData::GetLanguageSupported: CLM file does not exist: File = "
                                 "C:\\Program Files\\Acme\\Config\\install.clm",
                                 kPrefix + "Position property is not defined correctly."}));
}

// Settings read for one element stay in force for later ones of the same window. The MASK of E
// shows on both buttons and on F, and the WILDCARD of B2 reaches F, which has none itself.
// Captions do not carry over: B2 has no disabled caption although B1 set one, and F's caption is
// empty.
TEST_F(GuiElementTest, TheRecordAndTheItemCarryOverWithinOneWindow) {
    const Lines built = templatesOf(
        "<GUI>"
        "<EditBox ID='E'><MASK>999</MASK></EditBox>"
        "<Button ID='B1'><CAPTION>one</CAPTION><CAPTIONDISABLED>off</CAPTIONDISABLED></Button>"
        "<Button ID='B2'><CAPTION>two</CAPTION><WILDCARD>*.ini</WILDCARD></Button>"
        "<Button ID='F' TYPE='FileBrowse' EDITBOXID='E'/>"
        "<IPAddressBox ID='IP'/>"
        "<Window ID='W'><PROPERTIES><LISTSIZE>4</LISTSIZE></PROPERTIES>"
        "  <ImageListBox ID='L1'><LISTSIZE>3</LISTSIZE></ImageListBox><ImageListBox ID='L2'/></Window>"
        "<Window ID='V'><ImageListBox ID='L3'/></Window>"
        "</GUI>");
    // IP ends the chain, as an address box without a MASK shows none. The row count 3 of L1 passes
    // to L2, but L3 is in another window and is back at the default of 10.
    EXPECT_EQ(built, (Lines{"[ROOT]",
                            "E kind=8 at=-1,-1 size=-1,-1 style=ffffffff ex=0 mask=999 | Control '' max=0",
                            "B1 kind=2 at=-1,-1 size=-1,-1 style=ffffffff ex=0 mask=999 | Button 'one' s4='off'",
                            "B2 kind=2 at=-1,-1 size=-1,-1 style=ffffffff ex=0 mask=999 | Button 'two'",
                            "F kind=9 at=-1,-1 size=-1,-1 style=ffffffff ex=0 mask=999 | Browse '' edit=E wildcard=*.ini",
                            "IP kind=7 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Control '' max=0",
                            "W kind=20 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Window '' name=W bg=0,0,0 fg=255,255,255",
                            "V kind=20 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Window '' name=V bg=0,0,0 fg=255,255,255",
                            "[V]", "L3 kind=12 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Images max=0 rows=10",
                            "[W]", "L1 kind=12 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Images max=0 rows=3",
                            "L2 kind=12 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Images max=0 rows=3"}));
}

// A picture counts as a language when its name is two letters, or two and two joined by an
// underscore, with the extension bmp in either case. That drops english, ptxBR and fr.txt.
TEST_F(GuiElementTest, LanguagePicturesAreTheShortBitmapNamesOfTheFolder) {
    const std::string folder = "C:\\Program Files\\Acme\\Lang";
    // The width is 3 plus the length of the file name, so each picture can be recognised by its
    // size: "en.bmp" is 9 pixels wide and "pt_BR.bmp" is 12.
    for (const char* name : {"en.bmp", "pt_BR.bmp", "de.BMP", "english.bmp", "xx.bmp", "fr.txt", "ptxBR.bmp"})
        picture(folder + "\\" + name, 3 + static_cast<int>(std::string(name).size()), 5);
    // Exceptions are compared as whole names: xx is left out, while EN_US does not remove en.
    // Names are given in lower case whatever the file is called.
    EXPECT_EQ(itemOf("<ImageListBox ID='Lang' TYPE='language'><IMAGEDIR>Acme\\Lang</IMAGEDIR>"
                     "<IMAGEEXCEPTION>xx|EN_US</IMAGEEXCEPTION><MAXSIZE>2</MAXSIZE></ImageListBox>"),
              "Lang kind=12 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Images max=2 rows=10 de en pt_br");
    // Without TYPE='language' the folder is not turned into a list.
    EXPECT_EQ(itemOf("<ImageListBox ID='Lang'><IMAGEDIR>Acme\\Lang</IMAGEDIR></ImageListBox>"),
              "Lang kind=12 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Images max=0 rows=10");
    // A folder that does not exist gives an empty list; the parse succeeds and, as checked below,
    // nothing is logged.
    EXPECT_EQ(itemOf("<ImageListBox ID='Lang' TYPE='Language'><IMAGEDIR>Acme\\None</IMAGEDIR></ImageListBox>"),
              "Lang kind=12 at=-1,-1 size=-1,-1 style=ffffffff ex=0 | Images max=0 rows=10");
    EXPECT_EQ(logLines(), Lines{});

    // The picture sizes of what loaded.
    LangBitmapList list;
    EXPECT_TRUE(list.Load(folder, {"en", "pt_br"}));
    // The widest is pt_BR with 3 + 9 = 12 pixels; all the pictures are 5 high.
    EXPECT_EQ(list.GetWidest(), 12);
    EXPECT_EQ(list.GetTallest(), 5);
    EXPECT_EQ(list.IndexOf("PT_BR"), 1);
    // Loading replaces the earlier list and stops at the first name that fails: de is kept, zz has
    // no picture, and en is not tried although its file exists. The list is therefore partly
    // filled after a failure, and callers must look at the result.
    EXPECT_FALSE(list.Load(folder, {"de", "zz", "en"}));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.IndexOf("en"), -1);
}

// The two kinds of entry treat a wrong number of parts differently. A column ignores a third part
// and does without a second, while an item image needs exactly two or both its fields are emptied.
TEST_F(GuiElementTest, ColumnAndItemImageEntries) {
    // Without a comma the width is -1; with one that is not followed by a number it is 0. Blanks
    // around the parts are removed, so " %Name% , -3 , x" gives "Name" and -3.
    const std::tuple<const char*, const char*, int> columns[] = {
        {"Name,120", "Name", 120}, {"Name", "Name", -1}, {"Name,wide", "Name", 0},
        {" %Name% , -3 , x", "Name", -3}, {"", "", -1}, {",7", "", 7},
    };
    for (const auto& [entry, heading, width] : columns) {
        SCOPED_TRACE(entry);
        // Starts with old values, so a field the parser fails to overwrite is noticed.
        ColumnInfo column{"old", 9};
        GuiElement::ParseColumnInfo(entry, column);
        EXPECT_EQ(column.heading, heading);
        EXPECT_EQ(column.width, width);
    }
    const std::tuple<const char*, const char*, const char*> images[] = {
        {"Off,check.bmp", "Off", "check.bmp"}, {" On , %Name%.bmp ", "On", "Name.bmp"},
        {"Off", "", ""}, {"a,b,c", "", ""},
    };
    for (const auto& [entry, state, file] : images) {
        SCOPED_TRACE(entry);
        // The rejected entries must clear these values too, not leave them standing.
        ItemImageInfo image{"old", "old"};
        GuiElement::ParseItemImageInfo(entry, image);
        EXPECT_EQ(image.state, state);
        EXPECT_EQ(image.file, file);
    }
}

// Each number is multiplied by ppi / 96 and cut towards zero: at 120, 10 becomes 12.5 and so 12,
// and 25 becomes 31; at 72, -10 becomes -7.5 and so -7. The value -1 means not set and passes
// through unscaled, field by field, so "-1,5" at 100 stays "-1,5" while a width of 100 becomes
// 104.
TEST_F(GuiElementTest, GeometryIsScaledToTheScreen) {
    struct Case {
        int ppi;
        std::array<int, 2> position;
        std::array<int, 2> size;
        const char* expected;
    };
    const Case cases[] = {
        {120, {10, 10}, {100, 25}, "12,12 125,31"},
        {120, {-1, -1}, {-1, -1}, "-1,-1 -1,-1"},
        {100, {-1, 5}, {100, -1}, "-1,5 104,-1"},
        {72, {-10, 3}, {99, 7}, "-7,2 74,5"},
        {96, {10, 10}, {100, 25}, "10,10 100,25"},
    };
    for (const Case& c : cases) {
        // Has to come before the scaling, which reads the resolution from here.
        setFixedDisplayMetrics(c.ppi);
        TemplateItem item;
        scaleGeometry(item, c.position, c.size);
        EXPECT_EQ(std::to_string(item.x) + "," + std::to_string(item.y) + " " + std::to_string(item.width) + "," +
                      std::to_string(item.height),
                  c.expected)
            << c.ppi;
    }
}

// The largest window the description shows by itself, in its own pixels: its windows' own
// sizes (the last SIZE of the first PROPERTIES), not those of the controls in them, nor of a
// window inside a window or an included file's.
TEST_F(GuiElementTest, TheLargestWindowIsTakenFromTheWindowsOwnSizes) {
    config("more.xml", "<Secondary><Window ID='Big'><PROPERTIES><SIZE>2000,2000</SIZE></PROPERTIES></Window></Secondary>");
    config("test.xml",
           "<GUI>"
           "  <Window ID='Main'><PROPERTIES><SIZE>10,10</SIZE><SIZE>640,406</SIZE></PROPERTIES>"
           "    <Button ID='Wide'><SIZE>3000,20</SIZE></Button>"
           "    <Window ID='Inner'><PROPERTIES><SIZE>900,900</SIZE></PROPERTIES></Window>"
           "  </Window>"
           "  <Window ID='Tall'><PROPERTIES><SIZE>300,500</SIZE></PROPERTIES><PROPERTIES><SIZE>999,999</SIZE></PROPERTIES></Window>"
           "  <Window ID='Unsized'><PROPERTIES><TITLE>x</TITLE></PROPERTIES></Window>"
           "  <Window ID='Bare'/>"
           "  <Button ID='Root'><SIZE>5000,5000</SIZE></Button>"
           "  <Include>more.xml</Include>"
           "</GUI>");
    XmlDocument document(std::string(guitest::kConfig) + "\\test.xml");
    const XmlElement* root = document.Parse();
    ASSERT_NE(root, nullptr);
    // Width and height are maxima of their own: 640 comes from Main and 500 from Tall, so no
    // single window need have the size returned. Main's earlier 10,10 is overruled by its later
    // SIZE, and Tall's second PROPERTIES with 999,999 is not read.
    EXPECT_EQ(GuiElement(*root).LargestWindow(), (std::array<int, 2>{640, 500}));
    config("none.xml", "<GUI><Button ID='Only'><SIZE>50,20</SIZE></Button></GUI>");
    XmlDocument none(std::string(guitest::kConfig) + "\\none.xml");
    const XmlElement* buttonOnly = none.Parse();
    ASSERT_NE(buttonOnly, nullptr);
    // With no window at all the result is 0,0; the size of the button does not stand in for it.
    EXPECT_EQ(GuiElement(*buttonOnly).LargestWindow(), (std::array<int, 2>{0, 0}));
}

// Uses no fixture, so it sets the display metrics itself and sets them to 0 again at the end.
TEST(ControlDataTest, ButtonCaptionsFallBackToTheTextAndBrowseButtonsHaveTheirColours) {
    setFixedDisplayMetrics(96);
    ButtonData button;
    button.SetCaption(0, "normal");
    button.SetCaption(2, "pressed");
    EXPECT_EQ(button.GetText(), "normal");
    // States 1, 5 and -1 were given no caption and must return that of state 0, so a caller can
    // ask for any of these without checking first.
    const std::pair<int, const char*> captions[] = {{0, "normal"}, {1, "normal"}, {2, "pressed"}, {5, "normal"}, {-1, "normal"}};
    for (const auto& [state, text] : captions) EXPECT_EQ(button.GetCaption(state), text) << state;
    // A plain button has no face colour unless one is set, whereas the browse button below brings
    // its own face and focus colours.
    EXPECT_FALSE(button.faceColour.IsOk());

    BrowseButtonData browse;
    EXPECT_TRUE(browse.simple);
    EXPECT_FALSE(browse.isDefault);
    EXPECT_EQ(guitest::colourText(browse.faceColour), "212,208,200");
    EXPECT_EQ(guitest::colourText(browse.focusColour), "10,36,106");
    EXPECT_EQ(guitest::colourText(browse.outlineColour), "unset");
    // An empty wildcard turns back into "*.*", so the file pattern is not left blank.
    browse.SetWildcard("");
    EXPECT_EQ(browse.GetWildcard(), "*.*");

    BoxData box;
    box.AddItem("a");
    box.AddItem("a");
    box.Fill();
    box.SetParameters({"x"});
    // Equal items are kept, and in the plain box neither Fill nor SetParameters changes the list.
    EXPECT_EQ(box.GetItems(), (std::vector<CStdString>{"a", "a"}));
    setFixedDisplayMetrics(0);
}

}  // namespace
