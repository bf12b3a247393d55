// A script file of the block language from outside, loaded and run by the script host
// section by section as windows run them (FuzzScriptFile.h): each section parsed, its
// conditions evaluated and its command lines run.

#include <cstddef>
#include <cstdint>

#include "script/fuzz/FuzzScriptFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzscript::runFuzzScript(data, size, "0.1", nullptr);
    return 0;
}
