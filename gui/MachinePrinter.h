#pragma once
// A printer of the machine for wxWidgets printouts: draws each page onto a bitmap in device
// units and hands the document to the stand-in machine's own print sink (platform/PrintSink.h),
// with a PNG picture of the first page when the machine keeps pictures. It takes the place of
// wxPrinter, which would reach the host's printing system.
//
// Device resolution by print quality: high 600, medium 300, low 150, draft 75 dots per inch;
// a positive quality is the resolution itself (at most 600).

#include <wx/bitmap.h>
#include <wx/cmndata.h>
#include <wx/print.h>

#include "foundation/CStdStr.h"

class MachinePrinter {
public:
    explicit MachinePrinter(const wxPrintDialogData& data);

    // Prints without a dialog; the parent and prompt are taken as wxPrinter takes them and
    // change nothing here. False with the last error: wxPRINTER_ERROR for an unknown
    // printer, a stopped spooler or a page that could not be drawn, wxPRINTER_CANCELLED when
    // the printout has no pages.
    bool Print(wxWindow* parent, wxPrintout* printout, bool prompt = false);
    static wxPrinterError GetLastError() { return lastError_; }

    // The pages of the last print, in device units.
    const std::vector<wxBitmap>& pages() const { return pages_; }
    // The paper's name as the print sink records it ("Letter", "A4", "100 x 200 mm") and size.
    static CStdString paperName(const wxPrintData& data);
    static wxSize paperSizeMm(const wxPrintData& data);
    static int dotsPerInch(int quality);

private:
    wxPrintDialogData data_;
    std::vector<wxBitmap> pages_;
    static wxPrinterError lastError_;
};
