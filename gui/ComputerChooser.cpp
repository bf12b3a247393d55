/*
 * Reads the names of the network's computers once, as the dialog is constructed, and hands them to
 * NameChooser in listing order.
 */
#include "gui/ComputerChooser.h"

#include "platform/Network.h"

namespace {

std::vector<CStdString> computerNames() {
    std::vector<CStdString> names;
    for (const plat::NetworkComputer& computer : plat::networkComputers()) names.emplace_back(computer.name);
    return names;
}

}  // namespace

ComputerChooser::ComputerChooser(wxWindow* parent, const CStdString& title)
    : NameChooser(parent, title, computerNames()) {}
