/*
 * Implements three script built-ins for printers and enters them by name in a function registry. A
 * built-in receives its arguments as a list and answers -1 when their number is wrong;
 * GetModelItem returns its text through the results. The image test page goes through a
 * process-wide hook, which setTestPagePrinter must have filled beforehand. Its paper depends on
 * the user's locale, and the chosen printer becomes the Windows default on the way.
 */
#include "services/PrinterFunctions.h"

#include <atomic>

#include "foundation/DebugLog.h"
#include "foundation/LanguageCodes.h"
#include "platform/Errors.h"
#include "platform/Spooler.h"
#include "services/DriversIni.h"
#include "services/PrinterOp.h"

namespace {

const char* const kLetterLocales[] = {
    "en_US", "en_JM", "en_CA", "en_029", "en_TT", "fr_CA", "es_MX", "es_GT", "es_CR", "es_PA", "es_DO",
    "es_VE", "es_CO", "es_AR", "es_CL", "es_UY", "es_PY", "es_BO", "es_SV", "es_HN", "es_NI", "es_PR",
};

// Atomic, so the hook may be set on one thread and read on another; null means that no printout is
// available.
std::atomic<TestPagePrinter>& testPagePrinter() {
    static std::atomic<TestPagePrinter> printer{nullptr};
    return printer;
}

}  // namespace

void setTestPagePrinter(TestPagePrinter printer) { testPagePrinter().store(printer); }

// Compares the whole name, so "en_us" matches while "en" and "en_GB" do not.
bool usesLetterPaper(const CStdString& locale) {
    for (const char* name : kLetterLocales)
        if (locale.EqualsNoCase(name)) return true;
    return false;
}

// For "es_MX" this gives Letter at 215 x 279 mm; for "de_DE" the struct's initial values stay:
// paper id 0 and 210 x 297 mm.
TestPageSettings testPageSettings(const CStdString& printer) {
    TestPageSettings settings;
    settings.printer = printer;
    settings.quality = kPrintQualityLow;
    if (usesLetterPaper(GetUserLocaleName())) {
        settings.paperId = kPaperLetter;
        settings.paperWidthMm = 215;
        settings.paperHeightMm = 279;
    }
    return settings;
}

bool setWindowsDefaultPrinter(const CStdString& printer) {
    if (plat::setDefaultPrinter(printer)) return true;
    getDebugLog() << "SetDefaultPrinter: the spooler did not make '" << printer << "' the default printer, error "
                  << plat::lastError() << std::endl;
    return false;
}

PrintOutcome printImageTestPage(const CStdString& printer, const CStdString& image) {
    const TestPageSettings settings = testPageSettings(printer);
    setWindowsDefaultPrinter(printer);
    // Loaded once into a local, so the null test and the call use the same pointer even if the
    // hook is replaced meanwhile.
    const TestPagePrinter print = testPagePrinter().load();
    if (!print) {
        getDebugLog() << "PrintTestPage: no printout is available to print the test page on " << printer << std::endl;
        return PrintOutcome::kPrinterError;
    }
    return print(settings, printer, image);
}

int builtinPrintTestPage(std::vector<CStdString>& arguments, BuiltinResults&) {
    if (arguments.empty() || arguments.size() > 2) return -1;
    const bool image = arguments.size() == 2;
    // Fills in a missing image as an empty string, in the caller's own list. The image flag has to
    // be taken first, because the size is 2 from here on.
    arguments.resize(2);
    if (!image) {
        PrinterOp::PrintWindowsTestPage(arguments[0]);
        return 0;
    }
    return printImageTestPage(arguments[0], arguments[1]) == PrintOutcome::kPrinterError ? -1 : 0;
}

int builtinSetDefaultPrinter(std::vector<CStdString>& arguments, BuiltinResults&) {
    if (arguments.size() != 1) return -1;
    setWindowsDefaultPrinter(arguments[0]);
    return 0;
}

int builtinGetModelItem(std::vector<CStdString>& arguments, BuiltinResults& results) {
    if (arguments.size() != 2) return -1;
    const CStdString& model = arguments[0];
    const CStdString& item = arguments[1];
    CStdString text;
    if (item.EqualsNoCase("Streams") || item.EqualsNoCase("Driver")) {
        const bool names = item.EqualsNoCase("Driver");
        const CStdString defaultStream = DriversIni::getDefaultDriver(model);
        // One name serves every call: a stream without a display name repeats the one before.
        CStdString name;
        if (names) DriversIni::getStreamDisplayName(model, defaultStream, name);
        text = names ? name : defaultStream;
        std::vector<CStdString> streams;
        DriversIni::getSupportedStreams(model, streams);
        for (const CStdString& stream : streams) {
            // The default already stands first and must not be listed twice: the default "PCL"
            // with the streams "PS" and "PCL" gives "PCL|PS".
            if (stream.EqualsNoCase(defaultStream)) continue;
            if (names) DriversIni::getStreamDisplayName(model, stream, name);
            text += "|" + (names ? name : stream);
        }
    } else if (item.EqualsNoCase("Model") && model.EqualsNoCase("All")) {
        std::vector<CStdString> models;
        DriversIni::getModels(models, CStdString());
        for (std::size_t i = 0; i < models.size(); ++i) text += (i ? "|" : "") + models[i];
    }
    results.insert({"retrievedInfo", text});
    return 0;
}

bool registerPrinterFunctions(BuiltinFunctionRegistry& registry) {
    registry.insert({"PrintTestPage", builtinPrintTestPage});
    registry.insert({"SetDefaultPrinter", builtinSetDefaultPrinter});
    registry.insert({"GetModelItem", builtinGetModelItem});
    return true;
}
