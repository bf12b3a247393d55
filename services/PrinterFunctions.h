#pragma once
// The script language's printer built-ins: a test page of an image or the printer's own
// Windows test page, the user's default printer, and questions about a model of the driver
// catalogue. The image test page is a printout the GUI draws; this layer prepares what it
// prints with and hands it over through a hook the GUI fills.

#include <vector>

#include "foundation/CStdStr.h"
#include "services/BuiltinFunctionRegistry.h"

// Print qualities as the GUI library numbers them (positive values are dots per inch).
constexpr int kPrintQualityHigh = -1;
constexpr int kPrintQualityLow = -3;

// Paper ids of the GUI library: none (the settings' default, A4) and Letter.
constexpr int kPaperDefault = 0;
constexpr int kPaperLetter = 1;

// What the image test page is printed with.
struct TestPageSettings {
    CStdString printer;
    int quality = kPrintQualityLow;
    int paperId = kPaperDefault;
    int paperWidthMm = 210;
    int paperHeightMm = 297;
};

enum class PrintOutcome { kPrinted, kCancelled, kPrinterError };

// Prints a one-page printout of the image, titled so, with the settings, without a dialog and
// without a parent window.
using TestPagePrinter = PrintOutcome (*)(const TestPageSettings& settings, const CStdString& title,
                                         const CStdString& image);
void setTestPagePrinter(TestPagePrinter printer);

// Whether a locale name ("es_MX") is one of those that use North American paper, ignoring case.
bool usesLetterPaper(const CStdString& locale);
// The printer's settings for the user's locale: low quality; Letter (215 x 279 mm) in the
// American locales, else the default paper.
TestPageSettings testPageSettings(const CStdString& printer);

// Makes the printer the Windows default printer. The spooler's answer is logged when it
// refuses; callers go on either way.
bool setWindowsDefaultPrinter(const CStdString& printer);

// The image test page: the settings for the user's locale, the printer made the default
// printer (also when printing then fails; the previous default is not restored), and the
// printout of the image titled with the printer's name. Without a printout hook nothing
// prints and the result is a printer error.
PrintOutcome printImageTestPage(const CStdString& printer, const CStdString& image);

// The built-ins; each returns -1 for a wrong argument count, without a log line.
// "PrintTestPage" (printer [, image]): one argument the Windows test page (0 whatever
// happens); two the image test page: 0, or -1 when the printer failed (a cancelled job is 0).
int builtinPrintTestPage(std::vector<CStdString>& arguments, BuiltinResults& results);
// "SetDefaultPrinter" (printer): 0 whatever the spooler answers.
int builtinSetDefaultPrinter(std::vector<CStdString>& arguments, BuiltinResults& results);
// "GetModelItem" (model, item): "retrievedInfo" := for the item "Streams" the default stream
// and the other supported streams, for "Driver" their display names, for "Model" with the
// model "All" every model of the catalogue; each joined with "|", else empty. 0.
int builtinGetModelItem(std::vector<CStdString>& arguments, BuiltinResults& results);

// Adds the three built-ins under their names (a name already there keeps its function).
bool registerPrinterFunctions(BuiltinFunctionRegistry& registry);
