#pragma once
// The printer browse button's dialog: the printers of the stand-in machine as its spooler
// lists them, its own and its connections to printers of network computers ("\\HOST\name").
// The machine's network holds computers and their folder shares but no printers of theirs,
// so a computer's shared printers appear only once the machine is connected to them. A
// stopped spooler lists nothing.

#include "gui/NameChooser.h"

class PrinterChooser : public NameChooser {
public:
    PrinterChooser(wxWindow* parent, const CStdString& title);
};
