#pragma once
// What the script fuzz targets share: message boxes answered No without a screen, and the
// input loaded as a script file into a section store.

#include <cstddef>
#include <cstdint>

#include "gui/MessageDialog.h"
#include "platform/fuzz/FuzzMachine.h"
#include "script/CGFFile.h"

inline bool loadFuzzScript(const std::uint8_t* data, std::size_t size, CGFFile& file) {
    static const bool quiet = [] {
        MessageDialog::setPresenter([](const MessageBoxRequest&) { return static_cast<int>(wxID_NO); });
        return true;
    }();
    (void)quiet;
    plat::writeFuzzFile("C:\\fuzz\\input.cgf", data, size);
    return file.Load("C:\\fuzz\\input.cgf");
}
