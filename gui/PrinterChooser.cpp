/*
 * Lists the printers, local ones and connections, while the base dialog is being constructed, so
 * the list is a snapshot that later spooler changes do not alter.
 */
#include "gui/PrinterChooser.h"

#include "platform/Spooler.h"
#include "services/PrinterOp.h"

namespace {

std::vector<CStdString> printerNames() {
    std::vector<plat::PrinterInfo> printers;
    PrinterOp::ListPrinters(plat::kPrinterEnumLocal | plat::kPrinterEnumConnections, printers);
    std::vector<CStdString> names;
    for (const plat::PrinterInfo& printer : printers) names.emplace_back(printer.name);
    return names;
}

}  // namespace

PrinterChooser::PrinterChooser(wxWindow* parent, const CStdString& title)
    : NameChooser(parent, title, printerNames()) {}
