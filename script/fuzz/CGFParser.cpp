// A script file of the newer language from outside, loaded and run by the script host with
// one driver, section by section as windows run them (FuzzScriptFile.h). Loops stop early.

#include <cstddef>
#include <cstdint>

#include "script/CGFControl.h"
#include "script/fuzz/FuzzScriptFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CGFControl driver;
    driver.setRoundLimit(1000);
    fuzzscript::runFuzzScript(data, size, "1.0", &driver);
    cgfResults().clear();
    return 0;
}
