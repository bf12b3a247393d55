#pragma once
// The computer browse button's dialog: the computers of the stand-in machine's network, in
// the order the network lists them.

#include "gui/NameChooser.h"

class ComputerChooser : public NameChooser {
public:
    ComputerChooser(wxWindow* parent, const CStdString& title);
};
