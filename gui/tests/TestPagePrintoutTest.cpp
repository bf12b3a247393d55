// The image test page: its page geometry, and printing it on the machine's printers.

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/DebugLog.h"
#include "gui/MachinePrinter.h"
#include "gui/TestPagePrintout.h"
#include "platform/Services.h"
#include "platform/Spooler.h"
#include "platform/TestMachine.h"

namespace {

// A machine with one printer, "Printer1", and one picture, "C:\img.bmp". Each test gets its own,
// so the print journal starts empty.
class TestPagePrintoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::seedPrinter({.name = "Printer1"}));
        // A 100 x 50 red picture.
        wxImage image(100, 50);
        // Pure red cannot be mistaken for the white paper or for a new image's black, so single
        // pixels tell where the picture landed.
        image.SetRGB(wxRect(0, 0, 100, 50), 255, 0, 0);
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(tm_.host("C:\\img.bmp").string()), wxBITMAP_TYPE_BMP));
        installTestPagePrinter();
    }
    // Takes back the printer SetUp installed, so that it does not outlast this test's machine. The
    // framework calls this also when an ASSERT in SetUp failed.
    void TearDown() override { setTestPagePrinter(nullptr); }

    // Prints the test page as the printer built-in does and gives the printed page.
    wxImage printedPage(const TestPageSettings& settings, const CStdString& image) {
        MachinePrinter printer{wxPrintDialogData(testPagePrintData(settings))};
        PrintTestPage printout(settings.printer, image);
        // Printed without a dialog. A failed print or a page count other than one gives an invalid
        // image, so callers check IsOk() before reading pixels.
        if (!printer.Print(nullptr, &printout, false) || printer.pages().size() != 1) return wxImage();
        return printer.pages().front().ConvertToImage();
    }

    static bool isRed(const wxImage& page, int x, int y) {
        return page.GetRed(x, y) == 255 && page.GetGreen(x, y) == 0 && page.GetBlue(x, y) == 0;
    }
    static bool isWhite(const wxImage& page, int x, int y) {
        return page.GetRed(x, y) == 255 && page.GetGreen(x, y) == 255 && page.GetBlue(x, y) == 255;
    }

    // Made before SetUp runs and gone after TearDown, so both work on this machine.
    plat::TestMachine tm_{"xp"};
};

std::string defaultPrinter() {
    std::string name;
    return plat::getDefaultPrinter(name) ? name : "(none)";
}

}  // namespace

// The expected numbers add 100 to each side of the picture, and the smaller ratio wins. For 1000 x
// 500 on 4800 x 6600 these are 4800 / 1100 = 4.36 and 6600 / 600 = 11, so 4.36 is the scale. The
// picture alone is then centred: (4800 - 4363.6) / 2 gives 218 and (6600 - 2181.8) / 2 gives 2209,
// both cut to whole numbers.
TEST(TestPageGeometry, ScalesTheImageWithItsMarginToThePageAndCentresIt) {
    const struct {
        int imageWidth, imageHeight, pageWidth, pageHeight;
        float scale;
        int originX, originY;
    } cases[] = {
        {1000, 500, 4800, 6600, 4800.0f / 1100.0f, 218, 2209},
        // A picture that could not be loaded counts as 0 x 0: an empty page for 100 x 100.
        {0, 0, 1000, 2000, 10.0f, 500, 1000},
        // Wide page, tall picture: the height decides and the picture is centred across.
        {100, 400, 3000, 1000, 2.0f, 1400, 100},
    };
    for (const auto& c : cases) {
        const TestPageGeometry g = testPageGeometry(c.imageWidth, c.imageHeight, c.pageWidth, c.pageHeight);
        EXPECT_FLOAT_EQ(g.scale, c.scale) << c.imageWidth << "x" << c.imageHeight;
        EXPECT_EQ(g.originX, c.originX) << c.imageWidth << "x" << c.imageHeight;
        EXPECT_EQ(g.originY, c.originY) << c.imageWidth << "x" << c.imageHeight;
    }
}

TEST(TestPagePrintout, HasOnePageAndNeedsADeviceContext) {
    // Made directly and not by a printer, so it has no device context; that is what OnPrintPage
    // reports further down.
    PrintTestPage page("Printer1", "C:\\img.bmp");
    EXPECT_EQ(page.GetTitle(), "Printer1");
    EXPECT_FALSE(page.HasPage(0));
    EXPECT_TRUE(page.HasPage(1));
    EXPECT_FALSE(page.HasPage(2));
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    page.GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(minPage, 1);
    EXPECT_EQ(maxPage, 1);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 1);

    // The machine has to exist before the log is given a name, because the log file is read back
    // from its drive.
    plat::TestMachine tm("xp");
    getDebugLog().setFileName("C:\\debug.log");
    EXPECT_FALSE(page.OnPrintPage(1));
    // The log's name is shared by the whole process; cleared here, it does not carry over into
    // later tests.
    getDebugLog().setFileName("");
    EXPECT_EQ(tm.readFile("C:\\debug.log"), "PrintOut::OnPrintPage: Invalid Printer\r\n");
}

// The origins follow from the 100 x 50 picture: on Letter the scale is 1270 / 200 = 6.35, the
// picture becomes 635 x 317.5, and it starts at (1270 - 635) / 2 = 317 and (1648 - 317.5) / 2 =
// 665.
TEST_F(TestPagePrintoutTest, ThePageLandsInThePrintSinkOnLetterOrA4ByTheUsersLocale) {
    const struct {
        const char* locale;
        const char* paper;
        int width, height;    // device units at 150 dots per inch
        int originX, originY;  // where the picture starts
    } cases[] = {
        {"es-MX", "Letter", 1270, 1648, 317, 665},
        {"de-DE", "A4", 1240, 1754, 310, 721},
    };
    // With this setting the journal entry ends in the path of a picture of the page, which the
    // checks below load.
    ASSERT_TRUE(tm_.machine().setSetting("print_pictures", "1"));
    for (const auto& c : cases) {
        ASSERT_TRUE(tm_.machine().setSetting("locale_name", c.locale));
        // Cleared in each round, so that the default printer left by the round before cannot
        // satisfy the check after printing.
        ASSERT_TRUE(plat::setDefaultPrinter(""));
        // The journal grows from round to round, so the new entry is found by comparing counts and
        // is the last one.
        const std::size_t before = tm_.machine().journalEntries("print").size();
        EXPECT_EQ(printImageTestPage("Printer1", "C:\\img.bmp"), PrintOutcome::kPrinted) << c.locale;
        EXPECT_EQ(defaultPrinter(), "Printer1");
        const auto entries = tm_.machine().journalEntries("print");
        ASSERT_EQ(entries.size(), before + 1);
        const std::string& entry = entries.back().second;
        const std::string expected = std::string("Printer1\tPrinter1\t") + c.paper + "\t-3\tpicture=";
        // Must stop the test when it fails: taking the rest of an entry shorter than the expected
        // start would throw.
        ASSERT_EQ(entry.substr(0, expected.size()), expected) << c.locale;

        // The picture the sink kept is the page in device units, the red image placed and
        // scaled on white paper.
        const std::string picture = entry.substr(expected.size());
        wxImage page;
        ASSERT_TRUE(page.LoadFile(wxString::FromUTF8(picture), wxBITMAP_TYPE_PNG)) << picture;
        EXPECT_EQ(page.GetWidth(), c.width);
        EXPECT_EQ(page.GetHeight(), c.height);
        // Samples two pixels to either side of the edges, so that rounding or smoothing there does
        // not matter. On Letter the picture ends at 317.5 + 635 = 952.5, and the last sample, at
        // 1270 - 317 + 2 = 955, is paper again.
        EXPECT_TRUE(isWhite(page, c.originX - 2, c.originY - 2)) << c.locale;
        EXPECT_TRUE(isRed(page, c.originX + 2, c.originY + 2)) << c.locale;
        EXPECT_TRUE(isRed(page, c.width / 2, c.height / 2)) << c.locale;
        EXPECT_TRUE(isWhite(page, c.width - c.originX + 2, c.height / 2)) << c.locale;
        if (const char* shots = std::getenv("GUI_SHOTS_DIR")) {
            // The copy is only for people to look at: its error is taken here and ignored, so a
            // failed copy does not fail the test.
            std::error_code ec;
            std::filesystem::copy_file(picture, std::filesystem::path(shots) / ("test-page-" + std::string(c.paper) + ".png"),
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
}

TEST_F(TestPagePrintoutTest, AnUnknownPrinterOrAStoppedSpoolerIsAPrinterErrorAndAMissingPictureAnEmptyPage) {
    EXPECT_EQ(printImageTestPage("Nobody", "C:\\img.bmp"), PrintOutcome::kPrinterError);
    // Read right after the failed print, since it is a static value and not tied to one printer
    // object.
    EXPECT_EQ(MachinePrinter::GetLastError(), wxPRINTER_ERROR);
    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceStopped));
    EXPECT_EQ(printImageTestPage("Printer1", "C:\\img.bmp"), PrintOutcome::kPrinterError);
    EXPECT_TRUE(tm_.machine().journalEntries("print").empty());
    // The last print of this test needs the spooler running again.
    ASSERT_TRUE(plat::setServiceState("Spooler", plat::kServiceRunning));

    TestPageSettings settings;
    settings.printer = "Printer1";
    const wxImage page = printedPage(settings, "C:\\missing.bmp");
    ASSERT_TRUE(page.IsOk());
    // Samples a coarse grid instead of reading every pixel; the page has to be blank, not missing.
    for (int y = 0; y < page.GetHeight(); y += 97)
        for (int x = 0; x < page.GetWidth(); x += 89) ASSERT_TRUE(isWhite(page, x, y)) << x << "," << y;
    // This one entry is the empty page's, as the two failed prints left none.
    EXPECT_EQ(tm_.machine().journalEntries("print").size(), 1u);
}
