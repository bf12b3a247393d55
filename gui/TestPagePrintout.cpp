/*
 * Prints a single page holding an image, scaled to fit and centred. installTestPagePrinter
 * registers printTestPageOnMachine, which turns the settings into print data and has a
 * MachinePrinter run a PrintTestPage. Its OnPrintPage loads the image, takes scale and origin from
 * testPageGeometry and draws.
 */
#include "gui/TestPagePrintout.h"

#include <wx/dc.h>
#include <wx/image.h>

#include <algorithm>

#include "foundation/DebugLog.h"
#include "gui/MachineImage.h"
#include "gui/MachinePrinter.h"

TestPageGeometry testPageGeometry(int imageWidth, int imageHeight, int pageWidth, int pageHeight) {
    // Single precision, as the page has always been computed.
    const float maxX = static_cast<float>(imageWidth) + 100.0f;
    const float maxY = static_cast<float>(imageHeight) + 100.0f;
    const float w = static_cast<float>(pageWidth);
    const float h = static_cast<float>(pageHeight);
    TestPageGeometry geometry;
    // The smaller ratio lets both sides fit. An image of 300 by 100 on a page of 800 by 800 gives
    // min(800 / 400, 800 / 200) = 2, originX 100 + 0 = 100 and originY 100 + 200 = 300. The added
    // 100 also keeps the divisor above zero when there is no image.
    geometry.scale = std::min(w / maxX, h / maxY);
    geometry.originX = static_cast<int>(50.0f * geometry.scale + (w - maxX * geometry.scale) / 2.0f);
    geometry.originY = static_cast<int>(50.0f * geometry.scale + (h - maxY * geometry.scale) / 2.0f);
    return geometry;
}

PrintTestPage::PrintTestPage(const CStdString& title, const CStdString& imagePath)
    : wxPrintout(title.ToWxString()), imagePath_(imagePath) {}

PrintTestPage::~PrintTestPage() = default;

bool PrintTestPage::HasPage(int page) { return page >= 1 && page <= pageCount_; }

void PrintTestPage::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    *minPage = 1;
    *maxPage = pageCount_;
    *pageFrom = 1;
    *pageTo = pageCount_;
}

bool PrintTestPage::OnPrintPage(int) {
    wxDC* dc = GetDC();
    if (!dc) {
        getDebugLog() << "PrintOut::OnPrintPage: Invalid Printer" << std::endl;
        return false;
    }
    wxImage image;
    wxBitmap bitmap;
    // A failed load leaves the bitmap invalid and both sizes 0; the page still counts as printed.
    if (loadMachineImage(imagePath_, image, wxBITMAP_TYPE_BMP)) bitmap = wxBitmap(image);
    const int imageWidth = bitmap.IsOk() ? bitmap.GetWidth() : 0;
    const int imageHeight = bitmap.IsOk() ? bitmap.GetHeight() : 0;
    int pageWidth = 0, pageHeight = 0;
    dc->GetSize(&pageWidth, &pageHeight);
    const TestPageGeometry geometry = testPageGeometry(imageWidth, imageHeight, pageWidth, pageHeight);
    dc->SetUserScale(geometry.scale, geometry.scale);
    // The origin is in device units, which the user scale does not touch; that is why
    // testPageGeometry multiplies the margin by the scale itself.
    dc->SetDeviceOrigin(geometry.originX, geometry.originY);
    if (bitmap.IsOk()) dc->DrawBitmap(bitmap, 0, 0, false);
    return true;
}

wxPrintData testPagePrintData(const TestPageSettings& settings) {
    wxPrintData data;
    data.SetPrinterName(settings.printer.ToWxString());
    data.SetQuality(settings.quality);
    // For the default paper neither form nor size is set, so the toolkit's own default stands.
    if (settings.paperId != kPaperDefault) {
        data.SetPaperId(static_cast<wxPaperSize>(settings.paperId));
        data.SetPaperSize(wxSize(settings.paperWidthMm, settings.paperHeightMm));
    }
    return data;
}

PrintOutcome printTestPageOnMachine(const TestPageSettings& settings, const CStdString& title,
                                    const CStdString& image) {
    wxPrintDialogData dialogData(testPagePrintData(settings));
    MachinePrinter printer(dialogData);
    PrintTestPage printout(title, image);
    // The false suppresses the print dialog; the settings alone decide.
    if (printer.Print(nullptr, &printout, false)) return PrintOutcome::kPrinted;
    // The last error is asked for only after a failed print, and anything other than
    // wxPRINTER_ERROR is reported as cancelled.
    return MachinePrinter::GetLastError() == wxPRINTER_ERROR ? PrintOutcome::kPrinterError : PrintOutcome::kCancelled;
}

void installTestPagePrinter() { setTestPagePrinter(printTestPageOnMachine); }
