#include "gui/ComputerChooser.h"

#include "platform/Network.h"

namespace {

std::vector<CStdStr<char>> computerNames() {
    std::vector<CStdStr<char>> names;
    for (const plat::NetworkComputer& computer : plat::networkComputers()) names.emplace_back(computer.name);
    return names;
}

}  // namespace

ComputerChooser::ComputerChooser(wxWindow* parent, const CStdStr<char>& title)
    : NameChooser(parent, title, computerNames()) {}
