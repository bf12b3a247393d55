#pragma once
// The image test page: a one-page printout that scales a bitmap, with a margin of 50 image
// pixels on every side, to the printable area of the page and centres it. Printed on the
// machine's printers (MachinePrinter.h), never on the host's.

#include <wx/cmndata.h>
#include <wx/print.h>

#include "foundation/CStdStr.h"
#include "services/PrinterFunctions.h"

// Where and how large the image is drawn on a page of W x H device units.
struct TestPageGeometry {
    float scale = 0;
    int originX = 0;  // device origin, cut to an integer
    int originY = 0;
};
// The image's width and height are 0 when it could not be loaded.
TestPageGeometry testPageGeometry(int imageWidth, int imageHeight, int pageWidth, int pageHeight);

class PrintTestPage : public wxPrintout {
public:
    PrintTestPage(const CStdString& title, const CStdString& imagePath);
    ~PrintTestPage() override;

    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    // Draws the image (a Windows bitmap file on the machine); a file that cannot be loaded
    // gives an empty page. False without a device context.
    bool OnPrintPage(int page) override;

private:
    int pageCount_ = 1;
    CStdString imagePath_;
};

// The print settings of the toolkit for the test page's settings.
wxPrintData testPagePrintData(const TestPageSettings& settings);

// The test-page hook of the printer built-ins: prints a PrintTestPage with the settings on
// the machine's printer of that name.
PrintOutcome printTestPageOnMachine(const TestPageSettings& settings, const CStdString& title,
                                    const CStdString& image);
// Hands printTestPageOnMachine to the printer built-ins.
void installTestPagePrinter();
