#pragma once
// Where the machine's printers put what programs print: no page ever reaches a host printer.
// A printed document is a journal entry; when the machine keeps pictures (setting
// print_pictures), the printing program also leaves a PNG picture of each page.

#include <string>

namespace plat {

struct PrintedDocument {
    std::string printer;
    std::string title;
    std::string paper;  // "Letter", "A4", or "W x H mm"
    int quality = 0;    // the print quality: -1 high, -2 medium, -3 low, -4 draft, or dots per inch
};

// Takes a document for a printer: the spooler must be running (else 1722) and know the printer
// (else 1801). Writes the journal entry "print" (printer, title, paper and quality separated
// by tabs; "\tpicture=" and the host path when pictures are kept). `picturePath` gets the host
// path the caller writes the page's picture to, or is emptied when none is wanted. False with
// the last error.
bool printDocument(const PrintedDocument& document, std::string* picturePath);

}  // namespace plat
