/*
 * Records a printed document as one tab-separated journal entry and, when pictures are wanted,
 * picks the file name for the page's picture. The printer is checked first, so a refused document
 * leaves no entry and does not count in the work meter.
 */
#include "platform/PrintSink.h"

#include <filesystem>

#include "platform/Errors.h"
#include "platform/Machine.h"
#include "platform/Spooler.h"
#include "platform/WorkMeter.h"

namespace plat {

namespace {

// Tabs separate the entry's fields, so a tab or line break inside a title would shift those after
// it.
std::string oneLine(const std::string& value) {
    std::string out;
    for (char c : value) out.push_back((c == '\r' || c == '\n' || c == '\t') ? ' ' : c);
    return out;
}

}  // namespace

bool printDocument(const PrintedDocument& document, std::string* picturePath) {
    if (picturePath) picturePath->clear();
    Machine* machine = Machine::current();
    if (!machine) return fail(kErrorInvalidFunction);
    // Opened only to learn whether the spooler accepts the printer; nothing is sent through the
    // handle.
    PrinterHandle printer = openPrinter(document.printer, kPrinterAccessUse);
    if (!printer) return false;  // 1801 unknown, 1722 the spooler is not running
    closePrinter(printer);

    std::string entry = oneLine(document.printer) + "\t" + oneLine(document.title) + "\t" +
                        oneLine(document.paper) + "\t" + std::to_string(document.quality);
    if (picturePath && machine->settingInt("print_pictures") != 0) {
        const std::filesystem::path folder = machine->root() / "printed";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // Counted before this document's own entry is written: with two entries there, the picture
        // is page-3.png.
        const std::size_t number = machine->journalEntries("print").size() + 1;
        *picturePath = (folder / ("page-" + std::to_string(number) + ".png")).string();
        entry += "\tpicture=" + *picturePath;
    }
    if (!machine->journal("print", entry)) return fail(kErrorAccessDenied);
    ++threadWorkMeter().documentsPrinted;
    return succeed();
}

}  // namespace plat
