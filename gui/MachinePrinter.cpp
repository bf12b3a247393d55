/*
 * Plays a printout's pages into off-screen bitmaps, then reports the finished document to the
 * print sink. Print makes the printout's calls itself in the order wxPrintout expects: device and
 * sizes, preparation, page range, begin, pages, end. Resolution and paper size come first, because
 * together they fix the bitmap's pixels. The pages stay in the object until its next print, while
 * the last error is shared by all objects.
 */
#include "gui/MachinePrinter.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>

#include "foundation/DebugLog.h"
#include "gui/WxText.h"
#include "platform/Errors.h"
#include "platform/PrintSink.h"

wxPrinterError MachinePrinter::lastError_ = wxPRINTER_NO_ERROR;

namespace {

// Limits bitmap size: A4 at 600 dots per inch is already 4961 x 7016 pixels, about 104 million
// bytes at 24 bits, and every drawn page is kept.
constexpr int kMaxDotsPerInch = 600;
constexpr double kMmPerInch = 25.4;

bool savePicture(const wxBitmap& page, const std::string& hostPath) {
    // The toolkit takes ownership of the handler, so it is added only when missing and not deleted
    // here.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxLogNull quiet;
    return page.ConvertToImage().SaveFile(wxString::FromUTF8(hostPath), wxBITMAP_TYPE_PNG);
}

}  // namespace

MachinePrinter::MachinePrinter(const wxPrintDialogData& data) : data_(data) {}

int MachinePrinter::dotsPerInch(int quality) {
    // The toolkit's named qualities are negative, so they cannot collide with a positive
    // resolution: 1200 is cut to 600, and 0 gives 300.
    switch (quality) {
        case wxPRINT_QUALITY_HIGH: return 600;
        case wxPRINT_QUALITY_MEDIUM: return 300;
        case wxPRINT_QUALITY_LOW: return 150;
        case wxPRINT_QUALITY_DRAFT: return 75;
        default: return quality > 0 ? std::min(quality, kMaxDotsPerInch) : 300;
    }
}

wxSize MachinePrinter::paperSizeMm(const wxPrintData& data) {
    const wxSize size = data.GetPaperSize();
    if (size.x > 0 && size.y > 0) return size;
    if (data.GetPaperId() == wxPAPER_LETTER) return wxSize(216, 279);
    return wxSize(210, 297);  // the settings' default paper
}

CStdString MachinePrinter::paperName(const wxPrintData& data) {
    switch (data.GetPaperId()) {
        case wxPAPER_LETTER: return "Letter";
        case wxPAPER_A4:
        case wxPAPER_NONE: return "A4";
        default: break;
    }
    const wxSize size = paperSizeMm(data);
    CStdString name;
    name.Format("%d x %d mm", size.x, size.y);
    return name;
}

bool MachinePrinter::Print(wxWindow* parent, wxPrintout* printout, bool prompt) {
    (void)parent;
    (void)prompt;
    // Cleared before any check, so a failed print does not show the previous one's pages; pages
    // drawn before a failure do remain.
    pages_.clear();
    lastError_ = wxPRINTER_NO_ERROR;
    if (!printout) {
        lastError_ = wxPRINTER_ERROR;
        return false;
    }
    const wxPrintData& print = data_.GetPrintData();
    const int dpi = dotsPerInch(print.GetQuality());
    const wxSize mm = paperSizeMm(print);
    // Millimetres to dots: A4 at 300 dots per inch gives 210 * 300 / 25.4 = 2480 wide and 3508
    // high.
    const int width = static_cast<int>(std::lround(mm.x * dpi / kMmPerInch));
    const int height = static_cast<int>(std::lround(mm.y * dpi / kMmPerInch));

    wxBitmap page(width, height, 24);
    wxMemoryDC dc(page);
    printout->SetDC(&dc);
    printout->SetPPIScreen(96, 96);
    printout->SetPPIPrinter(dpi, dpi);
    printout->SetPageSizePixels(width, height);
    printout->SetPaperRectPixels(wxRect(0, 0, width, height));
    printout->SetPageSizeMM(mm.x, mm.y);
    printout->OnPreparePrinting();
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout->GetPageInfo(&minPage, &maxPage, &from, &to);
    bool drawn = maxPage > 0;
    if (!drawn) lastError_ = wxPRINTER_CANCELLED;
    if (drawn) {
        printout->OnBeginPrinting();
        drawn = printout->OnBeginDocument(from, to);
        for (int number = from; drawn && number <= to && printout->HasPage(number); ++number) {
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.StartPage();
            drawn = printout->OnPrintPage(number);
            dc.EndPage();
            // Each page keeps its own bitmap; the next one is drawn on a fresh one.
            dc.SelectObject(wxNullBitmap);
            if (drawn) pages_.push_back(page);
            page = wxBitmap(width, height, 24);
            dc.SelectObject(page);
            // Undoes scaling or shifting done by the page just drawn, which would otherwise carry
            // over to the next.
            dc.SetUserScale(1, 1);
            dc.SetDeviceOrigin(0, 0);
        }
        // The closing calls also run when a page or OnBeginDocument failed, so the printout can
        // release what it set up.
        printout->OnEndDocument();
        printout->OnEndPrinting();
        if (!drawn) lastError_ = wxPRINTER_ERROR;
    }
    dc.SelectObject(wxNullBitmap);
    // The device context is local to this call; the printout must not keep its address.
    printout->SetDC(nullptr);
    if (!drawn) return false;

    plat::PrintedDocument document;
    document.printer = FromWxString(print.GetPrinterName());
    document.title = FromWxString(printout->GetTitle());
    document.paper = paperName(print);
    document.quality = print.GetQuality();
    std::string picture;
    if (!plat::printDocument(document, &picture)) {
        getDebugLog() << "MachinePrinter::Print: printer " << document.printer << " did not take the document, error "
                      << plat::lastError() << std::endl;
        lastError_ = wxPRINTER_ERROR;
        return false;
    }
    // A range without pages counts as drawn, so front() needs the check for an empty vector. A
    // picture that cannot be written is only logged, as the sink has already taken the document.
    if (!picture.empty() && !pages_.empty() && !savePicture(pages_.front(), picture))
        getDebugLog() << "MachinePrinter::Print: could not write the page picture " << picture << std::endl;
    return true;
}
