// A script file of the newer language from outside: read into the section store, and every
// section scanned, parsed and run by one driver, as the host hands sections over. The
// wizard's commands and conditions run without windows; message boxes are answered No, and
// loops stop early so that an input's time stays small.

#include <cstddef>
#include <cstdint>

#include "script/CGFControl.h"
#include "script/CGFFile.h"
#include "script/fuzz/FuzzScriptFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CGFFile file;
    if (!loadFuzzScript(data, size, file)) return 0;
    VariableMap variables{{"Mode", "silent"}, {"ExitApp", "1"}};
    CGFControl driver;
    driver.setRoundLimit(1000);
    driver.Initialize(variables);
    for (const auto& section : file.GetSections()) driver.Parse(section->GetLines());
    cgfResults().clear();
    return 0;
}
